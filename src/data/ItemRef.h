#pragma once

#include <cstdint>

namespace ql {

// A small reference to an item: its kind, and either the object itself or its index in a list.
struct ItemRef {
    int32_t kind = 0;
    void* target = nullptr;
    int32_t index = -1;

    ItemRef() = default;
    ItemRef(void* targetObject, int32_t itemKind) : kind(itemKind), target(targetObject), index(-1) {}
    ItemRef(int32_t itemIndex, int32_t itemKind) : kind(itemKind), target(nullptr), index(itemIndex) {}

    // The same kind and target; a reference with a target drops its index.
    ItemRef clone() const {
        ItemRef copy = *this;
        if (copy.target != nullptr) {
            copy.index = -1;
        }
        return copy;
    }
    void clear() {
        kind = 0;
        target = nullptr;
        index = 0;
    }
};

} // namespace ql
