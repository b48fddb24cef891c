/*
 * Delivers progress changes to subscribed callbacks and counts them per kind. The notify variants
 * all end in notify(), which carries two ints; anything more is put in a member first, read by
 * callbacks through its accessor, and reset when notify() returns. Those pointers are borrowed for
 * the call, so a callback that needs the data later must take its own copy.
 */
#include "home/ProgressRecord.h"

#include <algorithm>
#include <climits>

#include "data/GameData.h"

namespace ql {

void HomeProgressRecord::add(const void* owner, Callback callback) {
    // An empty std::function is dropped here, because calling one in notify() would throw.
    if (callback) {
        entries_.push_back(Entry{owner, std::move(callback)});
    }
}

void HomeProgressRecord::removeOwner(const void* owner) {
    std::erase_if(entries_, [owner](const Entry& entry) { return entry.owner == owner; });
}

void HomeProgressRecord::notify(ProgressChange change, int32_t a, int32_t b) {
    const auto index = static_cast<size_t>(change);
    // A negative kind becomes a huge index in the cast, so this one comparison rejects both ends,
    // kCount included.
    if (index >= counts_.size()) {
        return;
    }
    // Counted before the callbacks run, so count() inside a callback already includes this change.
    if (counts_[index] < INT32_MAX) {
        ++counts_[index];
    }
    // Copies: a callback may add or remove subscribers (its own included) while it runs.
    std::vector<std::pair<const void*, Callback>> current;
    current.reserve(entries_.size());
    for (const Entry& entry : entries_) {
        current.emplace_back(entry.owner, entry.callback);
    }
    for (auto& [owner, callback] : current) {
        // Checked again before each call: an owner removed by an earlier callback is skipped, as
        // its object may be gone by now.
        const bool stillThere = std::any_of(entries_.begin(), entries_.end(),
                                            [owner = owner](const Entry& e) { return e.owner == owner; });
        if (stillThere) {
            callback(change, a, b);
        }
    }
}

void HomeProgressRecord::notifyText(const String& line) {
    text_ = line;
    notify(ProgressChange::kText);
    text_.clearToEmpty();
}

void HomeProgressRecord::notifyRowAdded(const GameData* row) {
    row_ = row;
    notify(ProgressChange::kRowAdded, row != nullptr ? row->getGlobalId() : 0);
    row_ = nullptr;
}

void HomeProgressRecord::notifyRowShort(const GameData* row, int32_t amount, int32_t a, int32_t b) {
    row_ = row;
    detail_ = b;
    // The callback has room for two values, so b travels through detail(). For (row, 50, 3, 7)
    // callbacks get 50 and 3, and detail() returns 7.
    notify(ProgressChange::kRowShort, amount, a);
    row_ = nullptr;
    detail_ = 0;
}

void HomeProgressRecord::notifyRowChanged(const GameData* row) {
    row_ = row;
    notify(ProgressChange::kRowChanged, row != nullptr ? row->getGlobalId() : 0);
    row_ = nullptr;
}

void HomeProgressRecord::notifyCommand(int32_t type, int32_t value, const GameData* row) {
    row_ = row;
    notify(ProgressChange::kCommandApplied, type, value);
    row_ = nullptr;
}

void HomeProgressRecord::notifyRow(ProgressChange change, const GameData* row, int32_t b) {
    row_ = row;
    notify(change, row != nullptr ? row->getGlobalId() : 0, b);
    row_ = nullptr;
}

void HomeProgressRecord::notifyTierKept(int32_t kind, const RewardEntry* reward, int32_t tier) {
    reward_ = reward;
    notify(ProgressChange::kTierKept, kind, tier);
    reward_ = nullptr;
}

void HomeProgressRecord::notifyClaimCounter(int32_t type, int32_t amount, void* target) {
    target_ = target;
    notify(ProgressChange::kClaimCounter, type, amount);
    target_ = nullptr;
}

int32_t HomeProgressRecord::count(ProgressChange change) const {
    const auto index = static_cast<size_t>(change);
    return index < counts_.size() ? counts_[index] : 0;
}

} // namespace ql
