/*
 * Keeps at most one schedule per entry id in a small vector searched linearly, and computes the
 * time left from a start tick instead of counting down.
 */
#include "app/EntrySchedule.h"

#include <algorithm>
#include <cmath>

#include "core/Time.h"

namespace ql {

int32_t EntrySchedule::remainingSeconds(int64_t nowTicks) const {
    const double elapsedMs = elapsedMilliseconds(startTicks, nowTicks);
    // Only whole seconds count: with 90 seconds scheduled and 30500 ms elapsed, 30 have passed and
    // 60 are left.
    const int64_t passed = elapsedMs > 0.0 ? static_cast<int64_t>(std::floor(elapsedMs / 1000.0)) : 0;
    const int64_t left = int64_t{seconds} - passed;
    return static_cast<int32_t>(std::clamp<int64_t>(left, 0, INT32_MAX));
}

EntrySchedules& EntrySchedules::instance() {
    static EntrySchedules schedules;
    return schedules;
}

const EntrySchedule* EntrySchedules::find(int32_t entryId) const {
    for (const EntrySchedule& schedule : schedules_) {
        if (schedule.entryId == entryId) {
            // The pointer leads into the vector, so a later set, remove or clear can invalidate
            // it.
            return &schedule;
        }
    }
    return nullptr;
}

void EntrySchedules::set(const EntrySchedule& schedule) {
    for (EntrySchedule& held : schedules_) {
        if (held.entryId == schedule.entryId) {
            held = schedule;
            return;
        }
    }
    schedules_.push_back(schedule);
}

void EntrySchedules::remove(int32_t entryId) {
    std::erase_if(schedules_, [entryId](const EntrySchedule& s) { return s.entryId == entryId; });
}

} // namespace ql
