#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/LongId.h"

// Player ids remembered with the home-logic time (home/HomeClock.h) of their last marking. An id counts as
// recent while it is pinned (every marking pins it), or when it was marked no longer ago than the limit of
// the settings table (table 9, kRecentIdLimitSetting, in seconds). Entries keep the order of first
// marking. Main thread only.

namespace ql {

struct RecentIdEntry {
    std::unique_ptr<LongId> id; // a copy of the marked id
    int32_t markedAt = 0;
    bool pinned = false;
};

class RecentIdList {
public:
    static constexpr const char* kRecentIdLimitSetting = "RecentIdLimitSeconds";
    static constexpr int32_t kDefaultRecentIdLimit = 30;

    // Against the current home-logic time and the settings table's limit.
    bool isRecent(const LongId& id) const;
    void mark(const LongId& id) { touchById(id); }
    // Finds or appends the id's entry, stamps it with the current home-logic time and pins it; returns
    // the stamp.
    int32_t touchById(const LongId& id);

    // The same at a given time and limit.
    bool isRecentAt(const LongId& id, int32_t now, int32_t limit) const;
    void markAt(const LongId& id, int32_t now);
    // Clears the pin of the id's entry, so that its age decides; false when the id has no entry.
    bool unpin(const LongId& id);

    const RecentIdEntry* find(const LongId& id) const;
    // The time of the id's last marking; -1 when it was never marked.
    int32_t markedAt(const LongId& id) const;
    size_t size() const { return entries_.size(); }
    // The limit of the settings table (the default without the table or the row).
    static int32_t recentLimit();

private:
    std::vector<std::unique_ptr<RecentIdEntry>> entries_;
};

} // namespace ql
