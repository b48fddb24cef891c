#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

// Small checks that report what they refuse (reportError, with the error hook) and go on.

namespace ql {

// The value when it lies in [0, 2^31); else it is reported and 0 is returned.
int64_t checkNonNegativeInt(int64_t value);
// The value unchanged; a value in [0, 2^31) is reported first (the caller expected a negative one).
int64_t checkNegativeInt(int64_t value);

// The memory the process uses (its resident set) in MiB; 0 when the system does not tell.
int64_t getMemoryFootprintMb();

// Reports a name that is taken already (checkNameUnused).
void reportNameTaken(const char* name);

// Whether none of the items is named `name` (each item gives its name through getName() as a C string);
// a taken name is reported. Null items are skipped; a null name is never taken.
template <typename Item>
bool checkNameUnused(const std::vector<Item*>& items, const char* name) {
    if (name == nullptr) {
        return true;
    }
    for (const Item* item : items) {
        const char* itemName = item != nullptr ? item->getName() : nullptr;
        if (itemName != nullptr && std::strcmp(itemName, name) == 0) {
            reportNameTaken(name);
            return false;
        }
    }
    return true;
}

} // namespace ql
