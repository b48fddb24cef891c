#include "app/GroupState.h"

#include <algorithm>
#include <chrono>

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


void GroupState::setPresence(const LongId& id, const GroupPresence& presence) {
    for (auto& entry : presences_) {
        if (entry.first == id) {
            entry.second = presence;
            return;
        }
    }
    presences_.emplace_back(id, presence);
}

void GroupState::clearPresence(const LongId& id) {
    std::erase_if(presences_, [&id](const auto& entry) { return entry.first == id; });
}

const GroupPresence* GroupState::findPresence(const LongId& id) const {
    for (const auto& entry : presences_) {
        if (entry.first == id) {
            return &entry.second;
        }
    }
    return nullptr;
}

bool GroupState::isListed(const LongId& id) const {
    for (const LongId& listed : listed_) {
        if (listed == id) {
            return true;
        }
    }
    return false;
}

int64_t GroupState::now() const {
    if (clock_) {
        return clock_();
    }
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

} // namespace ql
