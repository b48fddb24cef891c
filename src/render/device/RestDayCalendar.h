#pragma once

#include <cstdint>
#include <ctime>
#include <vector>

// Rest-day checks of a working-day calendar kept in UTC+8: Saturdays and Sundays are rest days unless
// listed as make-up working days, weekdays are working days unless listed as public rest days. Days are
// named by day keys: (year - 1970) * 365 + day of the year (from 0), leap days not counted, so 31 December
// of a leap year and 1 January after it share a key (lists made elsewhere use the same keys).
// Safe from any thread: the UTC+8 breakdown is kept per thread (core/Calendar).

namespace ql {

// The day key of the time (null: now) in UTC+8.
int32_t calendarDayKey(const std::time_t* t);
bool isListedDay(const std::time_t* t, const std::vector<int32_t>& days);
// restValue on a rest day, else workValue; *isRest (when given) receives 1 or 0.
int32_t chooseByRestDay(int32_t workValue, int32_t restValue, const std::time_t* t, const std::vector<int32_t>& restDays,
                        const std::vector<int32_t>& workDays, uint8_t* isRest);

} // namespace ql
