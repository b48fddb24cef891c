/*
 * Compares two pair lists, sizes first, so that one index is valid in both during the loop.
 */
#include "ui/ValueWatcher.h"

#include <cstddef>

namespace ql {

bool ValueWatcher::pairsDiffer(const Pairs& old, const Pairs& now) const {
    if (old.size() != now.size()) {
        return true;
    }
    for (size_t i = 0; i < old.size(); ++i) {
        if (old[i] != now[i]) {
            return true;
        }
    }
    return false;
}

} // namespace ql
