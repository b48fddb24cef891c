#include "core/LongId.h"

namespace ql {

bool LongId::equalsIndirect(const LongId* const* a, const LongId* const* b) {
    if (a == nullptr || b == nullptr || *a == nullptr || *b == nullptr) {
        return false;
    }
    return **a == **b;
}

} // namespace ql
