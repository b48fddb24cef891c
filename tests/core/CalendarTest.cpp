/*
 * Checks the calendar functions of core/Calendar.h, which split a moment, given in seconds since
 * 1970, into date and time fields for a clock eight hours ahead of UTC. Moments are built through
 * utc(), so the expected values do not depend on the machine's time zone. One table of moments
 * serves two tests, the second of which repeats it under several TZ settings. The others cover a
 * null moment, weekdays, daily windows, the record kept per thread and the two ends of the time_t
 * range.
 */
#include "core/Calendar.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <limits>
#include <string>
#include <thread>

#include "core/Log.h"

namespace ql {
namespace {

// Seconds since 1970 of a UTC date and time.
std::time_t utc(int year, int month, int day, int hour, int minute, int second) {
    // std::tm counts years from 1900 and months from 0, so January 2021 goes in as 121 and 0.
    // timegm reads the fields as UTC, where mktime would apply the local zone.
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    return timegm(&fields);
}

struct Broken {
    int year, month, day, hour, minute, second, weekday, dayOfYear;
};

void expectFields(const std::tm& actual, const Broken& expected) {
    EXPECT_EQ(actual.tm_year + 1900, expected.year);
    EXPECT_EQ(actual.tm_mon + 1, expected.month);
    EXPECT_EQ(actual.tm_mday, expected.day);
    EXPECT_EQ(actual.tm_hour, expected.hour);
    EXPECT_EQ(actual.tm_min, expected.minute);
    EXPECT_EQ(actual.tm_sec, expected.second);
    EXPECT_EQ(actual.tm_wday, expected.weekday);
    EXPECT_EQ(actual.tm_yday, expected.dayOfYear);
}

struct Case {
    const char* what;
    std::time_t moment;
    Broken expected;
};

// Each moment is moved forward by 8 hours before it is split. For the leap day, 28 February 2020
// 16:00 UTC becomes 29 February 00:00, a Saturday (6, with Sunday as 0), and its day of the year
// is 31 + 28 = 59, counted from 0.
const Case kCases[] = {
    {"the epoch", 0, {1970, 1, 1, 8, 0, 0, 4, 0}},
    {"one second before the epoch", -1, {1970, 1, 1, 7, 59, 59, 4, 0}},
    {"UTC+8 midnight of the epoch day", -28'800, {1970, 1, 1, 0, 0, 0, 4, 0}},
    {"the day before", -28'801, {1969, 12, 31, 23, 59, 59, 3, 364}},
    {"Friday 16:00 UTC is Saturday", utc(2021, 1, 1, 16, 0, 0), {2021, 1, 2, 0, 0, 0, 6, 1}},
    {"a leap day", utc(2020, 2, 28, 16, 0, 0), {2020, 2, 29, 0, 0, 0, 6, 59}},
    {"new year", utc(2020, 12, 31, 16, 0, 0), {2021, 1, 1, 0, 0, 0, 5, 0}},
    {"last second of a leap year", utc(2024, 12, 31, 15, 59, 59), {2024, 12, 31, 23, 59, 59, 2, 365}},
    {"past 2038", utc(2040, 6, 30, 20, 0, 0), {2040, 7, 1, 4, 0, 0, 0, 182}},
};

TEST(CalendarTest, BreaksMomentsDownInUtc8) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        expectFields(*utc8CalendarTime(&c.moment), c.expected);
    }
}

TEST(CalendarTest, DoesNotDependOnTheProcessTimeZone) {
    const char* saved = std::getenv("TZ");
    // setenv may overwrite the storage that getenv points into, so the value is copied; afterwards
    // the pointer only tells whether TZ was set.
    const std::string savedValue = saved != nullptr ? saved : "";
    const char* zones[] = {"America/New_York", "Asia/Kolkata", "UTC"};
    for (const char* zone : zones) {
        SCOPED_TRACE(zone);
        setenv("TZ", zone, 1);
        tzset();
        for (const Case& c : kCases) {
            expectFields(*utc8CalendarTime(&c.moment), c.expected);
        }
    }
    if (saved != nullptr) {
        setenv("TZ", savedValue.c_str(), 1);
    } else {
        // An empty TZ is not the same as none, so a variable that was absent is removed again.
        unsetenv("TZ");
    }
    tzset();
}

TEST(CalendarTest, NullMeansNow) {
    const std::time_t before = std::time(nullptr);
    std::tm now = *utc8CalendarTime(nullptr);
    const std::time_t after = std::time(nullptr);
    // timegm takes the UTC+8 fields for UTC and comes out 8 hours ahead; subtracting the offset
    // gives the real moment. Equality with either clock reading is allowed because they count
    // whole seconds.
    const std::time_t moment = timegm(&now) - kUtc8OffsetSeconds;
    EXPECT_GE(moment, before);
    EXPECT_LE(moment, after);
    // The wall clock in seconds since 1970, not a monotonic or local-time count.
    const int64_t seconds = currentTimeSeconds();
    EXPECT_GE(seconds, static_cast<int64_t>(before));
    EXPECT_LE(seconds, static_cast<int64_t>(std::time(nullptr)));
}

TEST(CalendarTest, WeekdaysAndWeekends) {
    const struct {
        std::time_t moment;
        int weekday;
        bool weekend;
    } cases[] = {
        {utc(2021, 1, 1, 15, 59, 59), 5, false}, // Friday 23:59:59 in UTC+8
        {utc(2021, 1, 1, 16, 0, 0), 6, true},
        {utc(2021, 1, 3, 15, 59, 59), 0, true},  // Sunday 23:59:59
        {utc(2021, 1, 3, 16, 0, 0), 1, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(utc8Weekday(&c.moment), c.weekday) << c.moment;
        EXPECT_EQ(isUtc8Weekend(&c.moment), c.weekend) << c.moment;
    }
}

TEST(CalendarTest, DailyWindows) {
    // UTC+8 times of day on 1 January 2021.
    const auto atUtc8 = [](int hour, int minute, int second) {
        // Goes from midnight UTC back to midnight in UTC+8, which is 16:00 UTC on 31 December.
        // Hour 23 then gives 15:00 UTC on 1 January.
        return utc(2021, 1, 1, 0, 0, 0) - kUtc8OffsetSeconds + hour * 3600 + minute * 60 + second;
    };
    // The ends are seconds of the UTC+8 day. In the window 0 to 86'400, 23:59:59 is second 86'399
    // and lies inside, while midnight is second 0, equals the start and lies outside.
    const struct {
        int start, end;
        int hour, minute, second;
        bool inside;
    } cases[] = {
        {79'200, 7'200, 23, 0, 0, true},  // 22:00 to 02:00 wraps over midnight
        {79'200, 7'200, 1, 0, 0, true},
        {79'200, 7'200, 12, 0, 0, false},
        {79'200, 7'200, 22, 0, 0, false}, // the ends are outside
        {79'200, 7'200, 2, 0, 0, false},
        {36'000, 36'000, 10, 0, 0, false}, // an empty window
        {36'000, 36'000, 10, 0, 1, false},
        {0, 86'400, 0, 0, 1, true},
        {0, 86'400, 23, 59, 59, true},
        {0, 86'400, 0, 0, 0, false},       // open at every second but midnight
        {3'600, 7'200, 1, 30, 0, true},
    };
    for (const auto& c : cases) {
        const std::time_t moment = atUtc8(c.hour, c.minute, c.second);
        EXPECT_EQ(isInUtc8DailyWindow(&moment, c.start, c.end), c.inside)
            << c.start << ".." << c.end << " at " << c.hour << ':' << c.minute << ':' << c.second;
    }
}

TEST(CalendarTest, EachThreadHasItsOwnRecord) {
    const std::time_t epoch = 0;
    // The pointer is kept, not the fields: were the record shared, the other thread's call would
    // change its hour from 8 to 20. The join makes sure that call is over before the hour is read.
    const std::tm* mine = utc8CalendarTime(&epoch);
    std::thread other([] {
        const std::time_t later = 12 * 3600;
        EXPECT_EQ(utc8CalendarTime(&later)->tm_hour, 20);
    });
    other.join();
    EXPECT_EQ(mine->tm_hour, 8);
}

TEST(CalendarTest, MomentsTooFarOutAreReportedAndGiveTheEpoch) {
    const std::time_t extremes[] = {std::numeric_limits<std::time_t>::max(), std::numeric_limits<std::time_t>::min()};
    for (std::time_t moment : extremes) {
        // The count is cumulative, so its rise is checked: one error for each moment.
        const int before = getErrorCount();
        ::testing::internal::CaptureStdout();
        const std::tm fields = *utc8CalendarTime(&moment);
        ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(getErrorCount(), before + 1);
        EXPECT_EQ(fields.tm_year, 70);
        EXPECT_EQ(fields.tm_yday, 0);
    }
}

} // namespace
} // namespace ql
