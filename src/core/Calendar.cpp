/*
 * Shifts a moment by eight hours and breaks it down with the UTC routine, so the fields read as
 * UTC+8. The weekday and window checks all read that one per-thread record.
 */
#include "core/Calendar.h"

#include <limits>

#include "core/CalendarTexts.h"
#include "core/Log.h"
#include "core/String.h"

namespace ql {

int64_t currentTimeSeconds() { return static_cast<int64_t>(std::time(nullptr)); }


const std::tm* utc8CalendarTime(const std::time_t* t) {
    thread_local std::tm record;
    const std::time_t moment = t != nullptr ? *t : std::time(nullptr);
    std::time_t shifted = 0;
    bool broken = false;
    // Tested before adding, since the sum would overflow a signed time near its maximum.
    if (moment <= std::numeric_limits<std::time_t>::max() - kUtc8OffsetSeconds) {
        shifted = moment + kUtc8OffsetSeconds;
        broken = gmtime_r(&shifted, &record) != nullptr;
    }
    if (!broken) {
        reportError(String::format(calendar_texts::kTimeOutOfRange, static_cast<long long>(moment)));
        // The fallback is not shifted: it reads as Thursday 00:00:00, so weekday 4.
        const std::time_t epoch = 0;
        gmtime_r(&epoch, &record);
    }
    return &record;
}

int utc8Weekday(const std::time_t* t) {
    return utc8CalendarTime(t)->tm_wday;
}

bool isUtc8Weekend(const std::time_t* t) {
    const int weekday = utc8Weekday(t);
    return weekday == 6 || weekday == 0;
}

bool isInUtc8DailyWindow(const std::time_t* t, int startSecond, int endSecond) {
    const std::tm* time = utc8CalendarTime(t);
    const int s = time->tm_hour * 3600 + time->tm_min * 60 + time->tm_sec;
    // Equal ends give an empty window. A window from 79,200 to 21,600 wraps, so 82,800 is inside.
    if (startSecond <= endSecond) {
        return startSecond < s && s < endSecond;
    }
    return s > startSecond || s < endSecond;
}

} // namespace ql
