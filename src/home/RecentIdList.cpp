/*
 * Remembers ids with the time of their last marking and a pin, in a plain list searched from the
 * front. Marking reuses an existing entry, so each id appears once and keeps its position.
 */
#include "home/RecentIdList.h"

#include "core/String.h"
#include "data/rows/DataTable09.h"
#include "home/HomeClock.h"

namespace ql {

const RecentIdEntry* RecentIdList::find(const LongId& id) const {
    for (const auto& entry : entries_) {
        if (entry->id->high == id.high && entry->id->low == id.low) {
            return entry.get();
        }
    }
    return nullptr;
}

int32_t RecentIdList::markedAt(const LongId& id) const {
    const RecentIdEntry* entry = find(id);
    return entry != nullptr ? entry->markedAt : -1;
}

bool RecentIdList::isRecentAt(const LongId& id, int32_t now, int32_t limit) const {
    const RecentIdEntry* entry = find(id);
    if (entry == nullptr) {
        return false;
    }
    // A pin outranks age; the time comparison only matters after unpin().
    if (entry->pinned) {
        return true;
    }
    // The limit is inclusive: marked at 100 with limit 30, an id is recent at 130 and not at 131.
    // The subtraction is 64-bit so that distant times cannot overflow.
    return static_cast<int64_t>(now) - entry->markedAt <= limit;
}

void RecentIdList::markAt(const LongId& id, int32_t now) {
    auto* entry = const_cast<RecentIdEntry*>(find(id));
    if (entry == nullptr) {
        auto made = std::make_unique<RecentIdEntry>();
        made->id = std::make_unique<LongId>(id);
        // Stays valid after the move below, and when the vector grows, because the entry itself
        // lives on the heap.
        entry = made.get();
        entries_.push_back(std::move(made));
    }
    entry->markedAt = now;
    entry->pinned = true;
}

bool RecentIdList::unpin(const LongId& id) {
    auto* entry = const_cast<RecentIdEntry*>(find(id));
    if (entry == nullptr) {
        return false;
    }
    entry->pinned = false;
    return true;
}

int32_t RecentIdList::recentLimit() {
    DataTable09* settings = DataTable09::getRegistered();
    return settings != nullptr ? settings->getIntSetting(String(kRecentIdLimitSetting), kDefaultRecentIdLimit)
                               : kDefaultRecentIdLimit;
}

bool RecentIdList::isRecent(const LongId& id) const { return isRecentAt(id, currentAdjustedCount(), recentLimit()); }

int32_t RecentIdList::touchById(const LongId& id) {
    // The 0 is a placeholder: this call makes sure a pinned entry exists, so the find() below
    // cannot return null, and the clock then fills in the time.
    markAt(id, 0);
    auto* entry = const_cast<RecentIdEntry*>(find(id));
    storeAdjustedCount(&entry->markedAt);
    return entry->markedAt;
}

} // namespace ql
