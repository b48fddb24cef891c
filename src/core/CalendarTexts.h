#pragma once

// The fixed texts of the calendar helpers (core/DateTime.h, core/Calendar.h), kept in one place.

namespace ql::calendar_texts {

// Debug lines of DateTime.
inline constexpr const char kDayOutsideCalendar[] = "DateTime: day number %d lies outside 2011..2100";
inline constexpr const char kDayPastDecemberMonth[] = "DateTime: month of day: %d days left after December, leap %d";
inline constexpr const char kDayPastDecemberDay[] = "DateTime: day of month: %d days left after December, leap %d";
inline constexpr const char kBadMonthIndex[] = "DateTime: month index %d outside 0..11";
inline constexpr const char kYearMismatch[] = "DateTime: year read %d, recomputed %d";
inline constexpr const char kMonthMismatch[] = "DateTime: month read %d, recomputed %d";
inline constexpr const char kDayMismatch[] = "DateTime: day read %d, recomputed %d";
inline constexpr const char kDayOfYearMismatch[] = "DateTime: day of year read %d, recomputed %d";
inline constexpr const char kAddSecondsMismatch[] = "DateTime: adding %d seconds moved the time by another amount";

// Reports of the UTC+8 calendar.
inline constexpr const char kTimeOutOfRange[] = "Calendar: time %lld cannot be broken down; the epoch is used";

} // namespace ql::calendar_texts
