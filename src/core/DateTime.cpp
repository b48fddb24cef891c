/*
 * Keeps a calendar record in step with its day number. Reading and adding time both settle
 * dayNumber first and then pass it to setFromDayNumber, which finds the year by walking the
 * calendar and the month and day by subtracting month lengths. Comparisons and differences use
 * dayNumber, hour, minute and millis alone, so changing year, month or day by hand has no effect
 * on them. Sums are formed in 64 bits and cut back to 32 at the end.
 */
#include "core/DateTime.h"

#include <limits>

#include "core/ByteStream.h"
#include "core/CalendarTexts.h"
#include "core/Log.h"
#include "core/String.h"

namespace ql {

namespace texts = calendar_texts;

namespace {

constexpr int32_t kMonthLengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

// The low 32 bits of a 64-bit value as a signed int (the result of the same sum in wrapping 32-bit
// arithmetic).
constexpr int32_t wrap32(int64_t value) {
    return static_cast<int32_t>(value);
}

// Truncates toward zero, so 59,999 gives 59 and -500 gives 0. The 64-bit result keeps the callers'
// sums wide.
int64_t wholeSeconds(int32_t milliseconds) {
    return milliseconds / 1000;
}

int sign(int64_t difference) {
    return difference < 0 ? -1 : (difference > 0 ? 1 : 0);
}

} // namespace

int32_t DateTime::daysBeforeYear(int32_t y) {
    if (y <= kFirstYear) {
        return 0;
    }
    // 365 a year, plus one for each multiple of 4 in 2011..y-1 (2012 is the first).
    const int64_t years = int64_t{y} - kFirstYear;
    // For 2013 this is 2012 / 4 - 2010 / 4 = 503 - 502 = 1, which makes 2 * 365 + 1 = 731 days.
    const int64_t leapYears = (int64_t{y} - 1) / 4 - (kFirstYear - 1) / 4;
    const int64_t days = years * 365 + leapYears;
    // A far-off year would otherwise turn into a negative day count in the cast.
    return days > std::numeric_limits<int32_t>::max() ? std::numeric_limits<int32_t>::max()
                                                       : static_cast<int32_t>(days);
}

int32_t DateTime::yearOfDay(int32_t n) {
    int32_t start = 0;
    // 2011 covers days 0 to 364, so day 365 falls to 2012. A negative n matches no year and ends
    // at the fallback, like a day after 2100.
    for (int32_t y = kFirstYear; y <= kLastYear; ++y) {
        const int32_t length = daysInYear(y);
        if (n >= start && n < start + length) {
            return y;
        }
        start += length;
    }
    debugLog(String::format(texts::kDayOutsideCalendar, n));
    return kLastYear;
}

int32_t DateTime::monthLength(int32_t monthIndex, bool leap) {
    if (monthIndex < 0 || monthIndex > 11) {
        debugLog(String::format(texts::kBadMonthIndex, monthIndex));
        return 0;
    }
    return monthIndex == 1 && leap ? 29 : kMonthLengths[monthIndex];
}

// Takes month lengths off until the rest fits into a month. Day 59 leaves 28 after January: in a
// leap year that is still February (index 1), otherwise it is used up by February's 28 days and
// gives March (index 2).
int32_t DateTime::monthOfDay(int32_t zeroBasedDayOfYear, bool leap) {
    int32_t d = zeroBasedDayOfYear;
    for (int32_t m = 0; m < 12; ++m) {
        const int32_t length = monthLength(m, leap);
        if (d < length) {
            return m;
        }
        d -= length;
    }
    debugLog(String::format(texts::kDayPastDecemberMonth, d, leap ? 1 : 0));
    return 11;
}

// Makes the same walk as monthOfDay but returns the rest instead of the index; both must use the
// same lengths or month and day would disagree.
int32_t DateTime::dayOfMonth(int32_t zeroBasedDayOfYear, bool leap) {
    int32_t d = zeroBasedDayOfYear;
    for (int32_t m = 0; m < 12; ++m) {
        const int32_t length = monthLength(m, leap);
        if (d < length) {
            return d;
        }
        d -= length;
    }
    debugLog(String::format(texts::kDayPastDecemberDay, d, leap ? 1 : 0));
    return 0;
}

// Day 400 lies in 2012, which starts at day 365. The offset 35 gives dayOfYear 36 and, less
// January's 31, the zero-based day 4 of February: 5 February 2012.
void DateTime::setFromDayNumber(int32_t n) {
    year = yearOfDay(n);
    const int32_t before = daysBeforeYear(year);
    const bool leap = isLeapYear(year);
    // n may lie outside the calendar (yearOfDay then gave 2100): the differences wrap, never overflow.
    dayOfYear = wrap32(int64_t{n} - before + 1);
    month = monthOfDay(wrap32(int64_t{n} - before), leap) + 1;
    day = dayOfMonth(wrap32(int64_t{dayOfYear} - 1), leap) + 1;
}

void DateTime::read(ByteStream& stream) {
    year = stream.readInt();
    month = stream.readByte();
    extra = stream.readByte();
    day = stream.readByte();
    hour = stream.readByte();
    minute = stream.readByte();
    dayOfYear = stream.readInt();
    millis = stream.readInt();
    // On this path dayNumber keeps its earlier value and need not match the fields just read.
    if (stream.hasFailed()) {
        return;
    }
    // Only dayOfYear and year decide the day; the month and day read are merely checked below.
    // dayOfYear 36 of 2012 gives 35 + 365 = 400.
    dayNumber = wrap32(int64_t{dayOfYear} - 1 + daysBeforeYear(year));

    // Saved first because setFromDayNumber overwrites all four fields.
    const int32_t readYear = year;
    const int32_t readMonth = month;
    const int32_t readDay = day;
    const int32_t readDayOfYear = dayOfYear;
    setFromDayNumber(dayNumber);
    if (year != readYear) {
        debugLog(String::format(texts::kYearMismatch, readYear, year));
    }
    if (month != readMonth) {
        debugLog(String::format(texts::kMonthMismatch, readMonth, month));
    }
    if (day != readDay) {
        debugLog(String::format(texts::kDayMismatch, readDay, day));
    }
    if (dayOfYear != readDayOfYear) {
        debugLog(String::format(texts::kDayOfYearMismatch, readDayOfYear, dayOfYear));
    }
}

void DateTime::addSeconds(int32_t seconds) {
    if (seconds == 0) {
        return;
    }
    // Kept for the check at the end, which needs the time before the move.
    const DateTime before = *this;

    // Integer division and remainder truncate toward zero; each carry corrects by one unit.
    const int32_t withinDay = seconds % kSecondsPerDay;
    // Adding -1 at 00:00:00 makes newMillis -1000. It is corrected to 59,000 with a borrow of 1,
    // which then passes through minute 59 and hour 23 to the previous day.
    int64_t carry = withinDay % 3600; // seconds within the hour
    int64_t newMillis = int64_t{millis} + (carry % 60) * 1000;
    carry /= 60; // minutes
    // With the field at most 59,999 and at most 59,000 added, the sum stays below 120,000, so one
    // correction is enough.
    if (newMillis > 59'999) {
        newMillis -= 60'000;
        ++carry;
    } else if (newMillis < 0) {
        newMillis += 60'000;
        --carry;
    }
    millis = wrap32(newMillis);

    int64_t newMinute = int64_t{minute} + carry;
    // The minutes' carry is already in newMinute, so the variable can be reused for the hours.
    carry = withinDay / 3600; // hours
    if (newMinute >= 60) {
        newMinute -= 60;
        ++carry;
    } else if (newMinute < 0) {
        newMinute += 60;
        --carry;
    }
    minute = wrap32(newMinute);

    int64_t newHour = int64_t{hour} + carry;
    carry = seconds / kSecondsPerDay; // days
    if (newHour > 23) {
        newHour -= 24;
        ++carry;
    } else if (newHour < 0) {
        newHour += 24;
        --carry;
    }
    hour = wrap32(newHour);

    dayNumber = wrap32(int64_t{dayNumber} + carry);
    setFromDayNumber(dayNumber);

    // Works the distance out again from the changed fields. The part of millis below a second does
    // not change, so whole seconds are enough for an exact comparison.
    const int32_t moved = wrap32(((int64_t{hour} - before.hour) * 60 + (int64_t{minute} - before.minute)) * 60 +
                                 (int64_t{dayNumber} - before.dayNumber) * kSecondsPerDay +
                                 wholeSeconds(millis) - wholeSeconds(before.millis));
    if (moved != seconds) {
        debugLog(String::format(texts::kAddSecondsMismatch, seconds));
    }
}

void DateTime::addMinutes(int32_t minutes) {
    addSeconds(wrap32(int64_t{minutes} * 60));
}

// The first field that differs decides. Within a second the moments count as equal: 1,000 and
// 1,999 milliseconds give 0.
int DateTime::compare(int32_t otherDay, int32_t otherHour, int32_t otherMinute, int32_t otherMilliseconds) const {
    if (dayNumber != otherDay) {
        return sign(int64_t{dayNumber} - otherDay);
    }
    if (hour != otherHour) {
        return sign(int64_t{hour} - otherHour);
    }
    if (minute != otherMinute) {
        return sign(int64_t{minute} - otherMinute);
    }
    return sign(wholeSeconds(millis) - wholeSeconds(otherMilliseconds));
}

int DateTime::compare(const DateTime& other) const {
    return compare(other.dayNumber, other.hour, other.minute, other.millis);
}

// The last argument is in seconds, unlike that of compare, which takes milliseconds.
int32_t DateTime::secondsUntil(int32_t otherDay, int32_t otherHour, int32_t otherMinute, int32_t otherSecond) const {
    return wrap32((int64_t{otherDay} - dayNumber) * kSecondsPerDay +
                  (int64_t{otherHour} * 3600 + int64_t{otherMinute} * 60 + otherSecond) -
                  (int64_t{hour} * 3600 + int64_t{minute} * 60) - wholeSeconds(millis));
}

int32_t DateTime::secondsUntil(const DateTime& other) const {
    return wrap32((int64_t{other.dayNumber} - dayNumber) * kSecondsPerDay +
                  ((int64_t{other.hour} * 60 + other.minute) - (int64_t{hour} * 60 + minute)) * 60 +
                  wholeSeconds(other.millis) - wholeSeconds(millis));
}

int32_t DateTime::minutesUntil(int32_t otherDay, int32_t otherHour, int32_t otherMinute) const {
    const int32_t seconds = wrap32((int64_t{otherDay} - dayNumber) * kSecondsPerDay +
                                   ((int64_t{otherHour} * 60 + otherMinute) - (int64_t{hour} * 60 + minute)) * 60 -
                                   wholeSeconds(millis));
    // 90 seconds give 1 and -90 give -1; less than a minute in either direction gives 0.
    return seconds / 60;
}

} // namespace ql
