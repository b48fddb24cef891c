#include "core/CachedLongId.h"

#include <utility>

namespace ql {

const LongId* CachedLongId::get() {
    if (countdown_ < kRefreshBelow) {
        if (pending_ != nullptr) {
            cached_ = std::move(pending_); // the pending id becomes the shown one
            countdown_ = kShowSeconds;
        } else if (countdown_ < 0.0f) {
            cached_.reset();
        }
    }
    return cached_.get();
}

} // namespace ql
