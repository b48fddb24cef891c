#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The schedules of the home's timed entries: for an entry id, a state (2 or 3 are running), the seconds
// the schedule lasts and the tick it started at (getTimeTicks). The home screen's entry timer and its
// play button show the time left. One store for the process; main thread only.

namespace ql {

struct EntrySchedule {
    int32_t entryId = 0;
    int32_t state = 0;
    int32_t seconds = 0;
    int64_t startTicks = 0;

    // The seconds left at `nowTicks`: the schedule's seconds less the whole seconds since its start, never
    // below 0 (a start in the future counts as no time passed).
    int32_t remainingSeconds(int64_t nowTicks) const;
};

class EntrySchedules {
public:
    static EntrySchedules& instance();

    // The schedule of the entry id (null: none).
    const EntrySchedule* find(int32_t entryId) const;
    // Adds the schedule, or replaces the one of its entry id.
    void set(const EntrySchedule& schedule);
    void remove(int32_t entryId);
    void clear() { schedules_.clear(); }
    size_t size() const { return schedules_.size(); }

private:
    std::vector<EntrySchedule> schedules_;
};

} // namespace ql
