#pragma once

#include <cstdint>
#include <memory>

namespace ql {

class ByteStream;

// A date and time of day of the program's calendar, whose day 0 is 1 January 2011. The calendar counts
// every year divisible by 4 as a leap year (no century rule) and covers the years 2011 to 2100.
//
// The fields are a plain record. The day number is the master value; year, month, day and dayOfYear are
// derived from it (setFromDayNumber). Times of day are hour, minute and the milliseconds within the minute
// (seconds held as multiples of 1000). Inconsistencies are written to the debug log and the computation
// goes on with the clamped or recomputed value; nothing is reported as an error.
//
// Arithmetic on the fields wraps as signed 32-bit values, so fields read from outside bytes can never
// cause undefined behaviour; the results are meaningful for fields in range.
class DateTime {
public:
    static constexpr int32_t kFirstYear = 2011;
    static constexpr int32_t kLastYear = 2100;
    static constexpr int32_t kSecondsPerDay = 86'400;

    int32_t year = kFirstYear;  // 2011..2100
    int32_t month = 1;          // 1..12
    int32_t extra = 0;          // read and kept; nothing derives it
    int32_t day = 1;            // day of the month, 1-based
    int32_t hour = 0;           // 0..23
    int32_t minute = 0;         // 0..59
    int32_t dayOfYear = 1;      // 1-based
    int32_t millis = 0;         // milliseconds within the minute, 0..59,999
    int32_t dayNumber = 0;      // days since 1 January 2011

    // Reads year (int32), month, extra, day, hour, minute (one signed byte each), dayOfYear and millis
    // (int32), sets dayNumber from dayOfYear and year, then recomputes year, month, day and dayOfYear from
    // it and logs each that differs from what was read (the recomputed value stays). When the stream fails
    // (ByteStream::hasFailed) the fields keep what was read and nothing is recomputed.
    void read(ByteStream& stream);

    // Derives year, dayOfYear, month and day from day n (dayNumber itself is not changed).
    void setFromDayNumber(int32_t n);

    // Moves the time by a number of seconds (minutes), carrying into minutes, hours and days; every carry
    // step corrects by one unit, so the fields must be in range before the call. The move is checked and a
    // disagreement logged. Zero changes nothing.
    void addSeconds(int32_t seconds);
    void addMinutes(int32_t minutes);

    std::unique_ptr<DateTime> clone() const { return std::make_unique<DateTime>(*this); }

    // -1, 0 or 1: this record against the moment, compared by day number, hour, minute and whole seconds
    // (milliseconds / 1000, truncated) in that order.
    int compare(int32_t otherDay, int32_t otherHour, int32_t otherMinute, int32_t otherMilliseconds) const;
    int compare(const DateTime& other) const;
    // Seconds from this record to the moment (signed 32-bit arithmetic).
    int32_t secondsUntil(int32_t otherDay, int32_t otherHour, int32_t otherMinute, int32_t otherSecond) const;
    int32_t secondsUntil(const DateTime& other) const;
    // Whole minutes from this record to the moment, truncated toward zero.
    int32_t minutesUntil(int32_t otherDay, int32_t otherHour, int32_t otherMinute) const;

    static constexpr bool isLeapYear(int32_t y) { return y % 4 == 0; }
    // 366 when y is divisible by 4, else 365.
    static constexpr int32_t daysInYear(int32_t y) { return isLeapYear(y) ? 366 : 365; }
    // Days from 1 January 2011 to 1 January of y: 0 for 2011 and earlier; saturates at INT32_MAX.
    static int32_t daysBeforeYear(int32_t y);
    // days * 86,400, wrapping as signed 32-bit.
    static constexpr int32_t daysToSeconds(int32_t days) {
        return static_cast<int32_t>(static_cast<uint32_t>(days) * static_cast<uint32_t>(kSecondsPerDay));
    }
    // The year 2011..2100 that holds day n; outside that range a debug line and 2100.
    static int32_t yearOfDay(int32_t n);
    // Zero-based month of a zero-based day of the year; past December a debug line and 11.
    static int32_t monthOfDay(int32_t zeroBasedDayOfYear, bool leap);
    // Zero-based day of the month of a zero-based day of the year; past December a debug line and 0.
    static int32_t dayOfMonth(int32_t zeroBasedDayOfYear, bool leap);
    // Days of month index 0..11 (February 29 in a leap year); another index gives 0 and a debug line.
    static int32_t monthLength(int32_t monthIndex, bool leap);
};

} // namespace ql
