#include "render/device/RestDayCalendar.h"

#include <algorithm>

#include "core/Calendar.h"

namespace ql {

namespace {
// years since 1900 x 365 + day of the year - 25550: (year - 1970) x 365 + day, leap days not counted.
int32_t restDayKeyOf(const std::tm& tm) { return tm.tm_year * 365 + tm.tm_yday - 25550; }
} // namespace

int32_t calendarDayKey(const std::time_t* t) {
    const std::tm* tm = utc8CalendarTime(t);
    return tm != nullptr ? restDayKeyOf(*tm) : 0;
}

bool isListedDay(const std::time_t* t, const std::vector<int32_t>& days) {
    const int32_t key = calendarDayKey(t);
    return std::find(days.begin(), days.end(), key) != days.end();
}

int32_t chooseByRestDay(int32_t workValue, int32_t restValue, const std::time_t* t, const std::vector<int32_t>& restDays,
                        const std::vector<int32_t>& workDays, uint8_t* isRest) {
    const std::tm* tm = utc8CalendarTime(t);
    const int weekday = tm != nullptr ? tm->tm_wday : 1;
    const int32_t key = tm != nullptr ? restDayKeyOf(*tm) : 0; // one breakdown: weekday and key of one moment
    const auto listed = [key](const std::vector<int32_t>& days) {
        return std::find(days.begin(), days.end(), key) != days.end();
    };
    bool rest;
    if ((weekday == 0 || weekday == 6) && !listed(workDays)) {
        rest = true;
    } else {
        rest = listed(restDays);
    }
    if (isRest != nullptr) {
        *isRest = rest ? 1 : 0;
    }
    return rest ? restValue : workValue;
}

} // namespace ql
