#pragma once

#include <cstdint>

#include "core/Log.h"

// Stores into pointer members that game objects set once while they are built, and the checked holders
// of a pointer that must not be null.

namespace ql {

namespace pointer_slot_texts {
constexpr const char* kNullPointer = "null pointer stored";
constexpr const char* kAttachedNothing = "attached object gave no value";
constexpr const char* kPlaceholderCalled = "placeholder operation called";
} // namespace pointer_slot_texts

// Stores value into slot; a slot that was already set is reported (with an empty text), and the new
// pointer is kept.
template <class T>
void setChildOnce(T*& slot, T* value) {
    if (slot != nullptr) {
        reportError("", true);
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

// A record of a data pointer and two ints; made with a null data pointer it reports (with an empty text)
// and keeps it all the same.
template <class T>
struct CheckedDataRecord {
    T* data = nullptr;
    int32_t first = 0;
    int32_t second = 0;

    CheckedDataRecord(T* d, int32_t a, int32_t b) : data(d), first(a), second(b) {
        if (data == nullptr) {
            reportError("", true);
        }
    }
};

// What an attached object gives its holder (the operation after its destructor).
class IAttachedValue {
public:
    virtual ~IAttachedValue() = default;
    virtual void* attachedValue() = 0;
};

// Asks the object for its value: a null value is reported; the holder keeps the value the object gives
// (asked again, as the object may make it on the first request).
inline void attachChecked(void*& holder, IAttachedValue& object) {
    if (object.attachedValue() == nullptr) {
        reportError(pointer_slot_texts::kAttachedNothing, true);
    }
    holder = object.attachedValue();
}

// An operation that must not be reached: reported, and 42.
inline int32_t placeholderOperation() {
    reportError(pointer_slot_texts::kPlaceholderCalled, true);
    return 42;
}

} // namespace ql
