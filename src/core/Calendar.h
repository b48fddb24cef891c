#pragma once

#include <cstdint>
#include <ctime>

namespace ql {

// The server calendar: UTC shifted by a fixed 8 hours, without daylight saving. Day-based schedules read
// its year, day of the year and weekday. Nothing here depends on the process's locale or time zone.

constexpr int64_t kUtc8OffsetSeconds = 28'800;

// The wall clock: whole seconds since 1970-01-01 00:00 UTC.
int64_t currentTimeSeconds();

// The UTC+8 calendar time of the moment *t (seconds since 1970-01-01 00:00 UTC), or of the current time
// when t is null. The record belongs to the calling thread and is overwritten by its next call; read the
// fields at once. A moment too far out to break down is reported and the epoch's fields are given.
const std::tm* utc8CalendarTime(const std::time_t* t);

// The UTC+8 weekday of the moment, 0 Sunday to 6 Saturday.
int utc8Weekday(const std::time_t* t);
// Saturday or Sunday in UTC+8.
bool isUtc8Weekend(const std::time_t* t);

// Whether the UTC+8 time of day s (0..86,399 seconds) lies inside the daily window. With
// startSecond <= endSecond: startSecond < s < endSecond. With endSecond < startSecond the window wraps
// over midnight: s > startSecond or s < endSecond. Both ends are outside the window.
bool isInUtc8DailyWindow(const std::time_t* t, int startSecond, int endSecond);

} // namespace ql
