#include "app/GroupState.h"

#include <algorithm>

namespace ql {

GroupState& GroupState::getInstance() {
    static GroupState state;
    return state;
}

int32_t GroupState::getOwnGroupEntryDelta() const {
    if (record_ == nullptr) {
        return 0;
    }
    const int64_t delta = int64_t{record_->entryValue} - record_->referenceValue;
    return static_cast<int32_t>(std::clamp<int64_t>(delta, INT32_MIN, INT32_MAX));
}

} // namespace ql
