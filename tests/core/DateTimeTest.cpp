/*
 * Checks a calendar in which day 0 is 1 January 2011, every fourth year is a leap year and the
 * last day is 31 December 2100. The tests turn day numbers into dates and compare them with fixed
 * tables and the C library, then read times from a byte stream, move them by seconds or minutes
 * and measure the distance between them. Date mismatches and bad arguments show up as debug-log
 * lines, so many checks count those lines as well as the resulting fields.
 */
#include "core/DateTime.h"

#include <gtest/gtest.h>

#include <climits>
#include <ctime>
#include <vector>

#include "core/ByteStream.h"
#include "core/Log.h"

namespace ql {
namespace {

// Runs f and returns how many debug-log lines it wrote (their printed lines are swallowed).
template <typename F>
int debugLinesDuring(F&& f) {
    // The result is a difference of the running log count, so lines logged earlier don't matter.
    // Calls must not be nested, because GoogleTest allows only one stdout capture at a time.
    const int before = getDebugLogCount();
    ::testing::internal::CaptureStdout();
    f();
    ::testing::internal::GetCapturedStdout();
    return getDebugLogCount() - before;
}

// Builds a time whose calendar fields come from the day number. There is no separate seconds
// value: millis covers the whole minute, so 30'500 means 30.5 seconds.
DateTime at(int dayNumber, int hour, int minute, int millis) {
    DateTime time;
    time.dayNumber = dayNumber;
    time.setFromDayNumber(dayNumber);
    time.hour = hour;
    time.minute = minute;
    time.millis = millis;
    return time;
}

// Counts the days from 1 January 2011 to the start of the year, and years up to 2011 give 0. For
// 2013 that is 365 + 366 = 731.
TEST(DateTimeTest, DaysBeforeYear) {
    const struct {
        int year;
        int days;
    } cases[] = {
        {INT_MIN, 0}, {2000, 0}, {2011, 0}, {2012, 365}, {2013, 731}, {2017, 2192},
        {2021, 3653}, {2100, 32507}, {2101, 32873}, {INT_MAX, INT_MAX}, // saturates instead of wrapping
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DateTime::daysBeforeYear(c.year), c.days) << c.year;
    }
}

TEST(DateTimeTest, YearLengthsAndSeconds) {
    EXPECT_EQ(DateTime::daysInYear(2100), 366) << "no century rule";
    EXPECT_EQ(DateTime::daysInYear(2019), 365);
    EXPECT_EQ(DateTime::daysInYear(2012), 366);
    EXPECT_EQ(DateTime::daysToSeconds(1), 86'400);
    EXPECT_EQ(DateTime::daysToSeconds(-1), -86'400);
    // 24,856 * 86,400 is 2,147,558,400, just above INT_MAX; taking off 2^32 gives the expected
    // value. 24,855 days is the last count that fits.
    EXPECT_EQ(DateTime::daysToSeconds(24'856), -2'147'408'896) << "wraps as signed 32-bit";
}

// Day numbers and their split at month, leap day and year ends. Day 424 is 365 days of 2011 plus
// 59, so it is the 60th day of 2012, 29 February. Day 32566 is 29 February 2100, which the
// Gregorian calendar doesn't have.
TEST(DateTimeTest, DayNumbersToCalendarDates) {
    const struct {
        int dayNumber;
        int year, month, day, dayOfYear;
    } cases[] = {
        {0, 2011, 1, 1, 1},        {30, 2011, 1, 31, 31},     {31, 2011, 2, 1, 32},
        {58, 2011, 2, 28, 59},     {59, 2011, 3, 1, 60},      {364, 2011, 12, 31, 365},
        {365, 2012, 1, 1, 1},      {424, 2012, 2, 29, 60},    {425, 2012, 3, 1, 61},
        {730, 2012, 12, 31, 366},  {731, 2013, 1, 1, 1},      {32507, 2100, 1, 1, 1},
        {32566, 2100, 2, 29, 60},  {32872, 2100, 12, 31, 366},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dayNumber);
        DateTime time;
        EXPECT_EQ(debugLinesDuring([&] { time.setFromDayNumber(c.dayNumber); }), 0);
        EXPECT_EQ(time.year, c.year);
        EXPECT_EQ(time.month, c.month);
        EXPECT_EQ(time.day, c.day);
        EXPECT_EQ(time.dayOfYear, c.dayOfYear);
    }
}

TEST(DateTimeTest, AgreesWithTheCLibraryUpTo2099) {
    // Until 2100 the every-fourth-year rule is the Gregorian one, so timegm/gmtime_r are an oracle.
    std::tm first{};
    first.tm_year = 2011 - 1900;
    first.tm_mday = 1;
    // timegm works in UTC, so each day is exactly 86,400 seconds and no daylight saving shift can
    // move a date.
    const std::time_t start = timegm(&first);
    for (int n = 0; n < DateTime::daysBeforeYear(2100); ++n) {
        const std::time_t moment = start + static_cast<std::time_t>(n) * 86'400;
        std::tm expected{};
        ASSERT_NE(gmtime_r(&moment, &expected), nullptr);
        DateTime time;
        time.setFromDayNumber(n);
        // struct tm counts years from 1900 and months and days of the year from 0, hence the added
        // offsets.
        ASSERT_EQ(time.year, expected.tm_year + 1900) << n;
        ASSERT_EQ(time.month, expected.tm_mon + 1) << n;
        ASSERT_EQ(time.day, expected.tm_mday) << n;
        ASSERT_EQ(time.dayOfYear, expected.tm_yday + 1) << n;
        // The way back from the date to the day number: for 29 February 2012 it is 365 + 60 - 1 =
        // 424.
        ASSERT_EQ(DateTime::daysBeforeYear(time.year) + time.dayOfYear - 1, n);
    }
}

TEST(DateTimeTest, DaysOutsideTheCalendarGive2100AndALogLine) {
    // 32873 is the first day after 31 December 2100, so it and -1 sit right at the two edges.
    const int outside[] = {-1, 32873, INT_MIN, INT_MAX};
    for (int n : outside) {
        SCOPED_TRACE(n);
        DateTime time;
        EXPECT_GE(debugLinesDuring([&] { time.setFromDayNumber(n); }), 1);
        EXPECT_EQ(time.year, 2100);
    }
}

// These helpers count months and days from 0, unlike the month, day and dayOfYear fields. Day 59
// is the 29th of February in a leap year (month 1, day 28) and the 1st of March otherwise.
TEST(DateTimeTest, MonthHelpers) {
    EXPECT_EQ(DateTime::monthLength(1, true), 29);
    EXPECT_EQ(DateTime::monthLength(1, false), 28);
    EXPECT_EQ(DateTime::monthLength(11, false), 31);
    EXPECT_EQ(DateTime::monthOfDay(59, true), 1);
    EXPECT_EQ(DateTime::monthOfDay(59, false), 2);
    EXPECT_EQ(DateTime::dayOfMonth(59, true), 28);

    int month = 0;
    int day = -1;
    int length = -1;
    // Each of the next three arguments is one past its last valid value. Each call logs one line
    // and returns a fallback: the last month, or 0 for the day and the length.
    EXPECT_EQ(debugLinesDuring([&] { month = DateTime::monthOfDay(366, true); }), 1);
    EXPECT_EQ(debugLinesDuring([&] { day = DateTime::dayOfMonth(365, false); }), 1);
    EXPECT_EQ(debugLinesDuring([&] { length = DateTime::monthLength(12, false); }), 1);
    EXPECT_EQ(month, 11);
    EXPECT_EQ(day, 0);
    EXPECT_EQ(length, 0);
}

// The stream form: int year, five bytes, int day of year, int milliseconds.
void encodeTime(ByteStream& stream, int year, int month, int extra, int day, int hour, int minute, int dayOfYear,
                int millis) {
    stream.writeInt(year);
    stream.writeByte(month);
    stream.writeByte(extra);
    stream.writeByte(day);
    stream.writeByte(hour);
    stream.writeByte(minute);
    stream.writeInt(dayOfYear);
    stream.writeInt(millis);
    // Without the rewind a reader would not begin at the year.
    stream.rewindForReading();
}

TEST(DateTimeTest, ReadSetsTheDayNumberAndChecksTheDate) {
    ByteStream stream;
    // Day 60 of 2012 gives day number 424, which is 29 February, so the encoded month and day
    // agree and nothing is logged.
    encodeTime(stream, 2012, 2, 7, 29, 13, 45, 60, 31'500);
    DateTime time;
    EXPECT_EQ(debugLinesDuring([&] { time.read(stream); }), 0);
    EXPECT_FALSE(stream.hasFailed());
    EXPECT_EQ(time.dayNumber, 424);
    EXPECT_EQ(time.extra, 7);
    EXPECT_EQ(time.hour, 13);
    EXPECT_EQ(time.minute, 45);
    EXPECT_EQ(time.millis, 31'500);
}

TEST(DateTimeTest, ReadKeepsTheRecomputedDateAndLogsEachDifference) {
    // Day 60 of 2012 is 29 February, not 3 April.
    ByteStream stream;
    encodeTime(stream, 2012, 4, 0, 3, 0, 0, 60, 0);
    DateTime time;
    // One line for the month and one for the day.
    EXPECT_EQ(debugLinesDuring([&] { time.read(stream); }), 2);
    EXPECT_EQ(time.month, 2);
    EXPECT_EQ(time.day, 29);
}

TEST(DateTimeTest, ReadOfHostileValuesEndsQuickly) {
    ByteStream stream;
    encodeTime(stream, INT_MAX, -1, -1, -1, -1, -1, INT_MIN, INT_MAX);
    DateTime time;
    // The count is ignored here; the helper only keeps the log output off the console.
    debugLinesDuring([&] { time.read(stream); });
    EXPECT_EQ(time.year, 2100);
    debugLinesDuring([&] { time.addSeconds(INT_MIN); }); // out-of-range fields: no overflow, no hang
}

TEST(DateTimeTest, ReadOfTruncatedBytesFailsTheStream) {
    // The full form takes 4 + 5 + 4 + 4 = 17 bytes. The cuts fall inside fields and also right
    // between them, at 4 and 9.
    const int lengths[] = {0, 3, 4, 8, 9, 12, 16};
    for (int length : lengths) {
        SCOPED_TRACE(length);
        ByteStream whole;
        encodeTime(whole, 2015, 6, 0, 1, 0, 0, 152, 0);
        ByteStream stream(whole.getData(), length);
        DateTime time;
        time.read(stream);
        EXPECT_TRUE(stream.hasFailed());
    }
}

// Moves in both directions, with carries through minute, hour, day and year. In the last row, day
// 1000 at 01:01:01 goes back two days and an hour to day 998 at 00:01:01, and 62 seconds more lead
// to day 997 at 23:59:59.
TEST(DateTimeTest, AddSecondsCarries) {
    const struct {
        const char* what;
        DateTime start;
        int seconds;
        DateTime expected;
    } cases[] = {
        {"into the next hour", at(10, 12, 59, 30'000), 59, at(10, 13, 0, 29'000)},
        {"back over midnight", at(10, 0, 0, 0), -60, at(9, 23, 59, 0)},
        {"back over a year end", at(365, 0, 0, 0), -1, at(364, 23, 59, 59'000)},
        {"over a leap day", at(424, 23, 0, 0), 3'600, at(425, 0, 0, 0)},
        {"a whole leap year", at(365, 6, 30, 15'000), 366 * 86'400, at(731, 6, 30, 15'000)},
        {"days and parts back", at(1000, 1, 1, 1'000), -(2 * 86'400 + 3'600 + 62), at(997, 23, 59, 59'000)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DateTime time = c.start;
        EXPECT_EQ(debugLinesDuring([&] { time.addSeconds(c.seconds); }), 0) << "the move checks out";
        EXPECT_EQ(time.dayNumber, c.expected.dayNumber);
        EXPECT_EQ(time.year, c.expected.year);
        EXPECT_EQ(time.month, c.expected.month);
        EXPECT_EQ(time.day, c.expected.day);
        EXPECT_EQ(time.dayOfYear, c.expected.dayOfYear);
        EXPECT_EQ(time.hour, c.expected.hour);
        EXPECT_EQ(time.minute, c.expected.minute);
        EXPECT_EQ(time.millis, c.expected.millis);
    }
}

TEST(DateTimeTest, AddMinutesAndZero) {
    DateTime time = at(10, 0, 0, 0);
    time.addMinutes(-1);
    EXPECT_EQ(time.dayNumber, 9);
    EXPECT_EQ(time.hour, 23);
    EXPECT_EQ(time.minute, 59);

    DateTime unchanged = at(10, 5, 6, 7);
    unchanged.extra = 3;
    EXPECT_EQ(debugLinesDuring([&] { unchanged.addSeconds(0); }), 0);
    EXPECT_EQ(unchanged.compare(at(10, 5, 6, 7)), 0);
    // Checked apart from compare, which ignores differences within one second.
    EXPECT_EQ(unchanged.millis, 7);
    EXPECT_EQ(unchanged.clone()->extra, 3);
}

TEST(DateTimeTest, CompareAndDifferences) {
    const DateTime time = at(10, 8, 0, 30'500);
    EXPECT_EQ(time.compare(10, 8, 0, 30'999), 0) << "milliseconds within one second are equal";
    EXPECT_EQ(time.compare(10, 8, 0, 31'000), -1);
    // The day outweighs the clock time: 23:59 on day 9 is still earlier than 08:00 on day 10.
    EXPECT_EQ(time.compare(9, 23, 59, 0), 1);
    EXPECT_EQ(time.compare(10, 7, 59, 59'999), 1);
    EXPECT_EQ(time.compare(at(10, 8, 1, 0)), -1);

    EXPECT_EQ(time.secondsUntil(10, 8, 1, 0), 30);
    // The last number is in whole seconds here, whereas compare takes milliseconds in that place.
    // The same clock time a day earlier is therefore exactly -86,400.
    EXPECT_EQ(time.secondsUntil(9, 8, 0, 30), -86'400);
    // Both sides are cut to whole seconds first, 31 and 30, so the half second doesn't count.
    EXPECT_EQ(time.secondsUntil(at(11, 8, 0, 31'000)), 86'401);
    EXPECT_EQ(time.secondsUntil(at(10, 7, 0, 0)), -3'630);
    EXPECT_EQ(time.minutesUntil(10, 8, 1), 0);
    EXPECT_EQ(time.minutesUntil(10, 8, 0), 0) << "-30 seconds truncate to 0";
    // The target is 07:59:00, 90 seconds back, and -1.5 minutes truncates toward zero.
    EXPECT_EQ(time.minutesUntil(10, 7, 59), -1);
    EXPECT_EQ(time.minutesUntil(11, 8, 0), 1439);
}

} // namespace
} // namespace ql
