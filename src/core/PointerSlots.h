#pragma once

#include "core/Log.h"

// Stores into pointer members that game objects set once while they are built.

namespace ql {

namespace pointer_slot_texts {
constexpr const char* kSlotAlreadySet = "pointer slot set twice";
constexpr const char* kNullPointer = "null pointer stored";
} // namespace pointer_slot_texts

// Stores value into slot; a slot that was already set is reported, and the new pointer is kept.
template <class T>
void setChildOnce(T*& slot, T* value) {
    if (slot != nullptr) {
        reportError(pointer_slot_texts::kSlotAlreadySet, true);
    }
    slot = value;
}

// Stores value into slot; a null value is reported (and stored).
template <class T>
void setCheckedPointer(T*& slot, T* value) {
    if (value == nullptr) {
        reportError(pointer_slot_texts::kNullPointer, true);
    }
    slot = value;
}

} // namespace ql
