/*
 * Checks small core helpers against fixed inputs, mostly through tables of cases that hold the
 * expected result in the same row. Calls whose error reports matter run in a lambda under
 * errorsDuring, which returns how many errors were reported, while the lambda stores the result
 * outside for the next check. The crash note and start parameter tests work on state shared by the
 * program, so they set it before a case and reset it at the end.
 */
#include <gtest/gtest.h>

#include <memory>

#include <climits>
#include <vector>

#include "LogCapture.h"
#include "core/ActionSequence.h"
#include "core/LongId.h"
#include "core/Rect.h"
#include "core/ValueChecks.h"

namespace ql {
namespace {

using test::errorsDuring;

TEST(RectTest, SizesAndZeroing) {
    Rect rect{10.0f, 20.0f, 40.0f, 60.0f};
    EXPECT_EQ(rect.getWidth(), 30.0f);
    EXPECT_EQ(rect.getHeight(), 40.0f);
    zeroSixteenBytes(rect);
    // Four fields of 0.0f add up to exactly 0.0f, so no tolerance is used.
    EXPECT_EQ(rect.left + rect.top + rect.right + rect.bottom, 0.0f);
}

TEST(LongIdTest, NullableAndListComparisons) {
    const LongId a(1, 2);
    const LongId same(1, 2);
    const LongId other(2, 1);
    EXPECT_TRUE(LongId::equalsNullable(nullptr, nullptr));
    EXPECT_FALSE(LongId::equalsNullable(&a, nullptr));
    EXPECT_FALSE(LongId::equalsNullable(nullptr, &a));
    // The two are separate objects with equal values, so this passes by comparing contents and not
    // addresses.
    EXPECT_TRUE(LongId::equalsNullable(&a, &same));
    EXPECT_FALSE(LongId::equalsNullable(&a, &other));

    struct Case {
        std::vector<const LongId*> left;
        std::vector<const LongId*> right;
        bool equal;
    };
    const Case cases[] = {
        {{&a, nullptr}, {&same, nullptr}, true}, // null at the same place
        {{&a, nullptr}, {nullptr, &a}, false},
        {{&a}, {&a, &a}, false},                 // counts differ
        {{&a, &other}, {&same, &a}, false},
        {{}, {}, true},
    };
    // data() of an empty vector may be null, so the last row needs listEquals to accept two lists
    // of count 0 without reading them.
    for (const Case& c : cases) {
        EXPECT_EQ(LongId::listEquals(c.left.data(), static_cast<int>(c.left.size()), c.right.data(),
                                     static_cast<int>(c.right.size())),
                  c.equal);
    }
}

TEST(ValueChecksTest, RangeChecksReportWhatTheyRefuse) {
    struct Case {
        int64_t value;
        int64_t nonNegative;
        int nonNegativeReports;
        int negativeReports;
    };
    // In these rows exactly one of the two checks reports: checkNegativeInt for 0 to INT32_MAX,
    // checkNonNegativeInt for the values outside. 2147483648, one above INT32_MAX, therefore falls
    // on the same side as -5.
    const Case cases[] = {
        {0, 0, 0, 1},
        {5, 5, 0, 1},
        {INT32_MAX, INT32_MAX, 0, 1},
        {int64_t{1} << 31, 0, 1, 0},
        {-5, 0, 1, 0},
        {INT64_MIN, 0, 1, 0},
    };
    for (const Case& c : cases) {
        // The table expects no -1 from checkNonNegativeInt, so a call that stored nothing would
        // show.
        int64_t result = -1;
        EXPECT_EQ(errorsDuring([&] { result = checkNonNegativeInt(c.value); }), c.nonNegativeReports) << c.value;
        EXPECT_EQ(result, c.nonNegative) << c.value;
        EXPECT_EQ(errorsDuring([&] { result = checkNegativeInt(c.value); }), c.negativeReports) << c.value;
        // checkNegativeInt hands the value back even when it reports it: 5 gives one report and
        // still returns 5. checkNonNegativeInt replaces what it refuses by 0.
        EXPECT_EQ(result, c.value) << c.value;
    }
    // The footprint depends on the machine and the moment, so just its sign can be tested.
    EXPECT_GT(getMemoryFootprintMb(), 0);
}

// Stands in for a program class: the name check accepts pointers to this local type, which offers
// getName().
struct Named {
    const char* name;
    const char* getName() const { return name; }
};

TEST(ValueChecksTest, NamesInUseAreReported) {
    Named first{"alpha"};
    Named second{"beta"};
    // The null entry stands before "beta", so finding that name needs a search that passes over
    // null without reading through it.
    const std::vector<Named*> items = {&first, nullptr, &second};
    EXPECT_EQ(errorsDuring([&] { EXPECT_TRUE(checkNameUnused(items, "gamma")); }), 0);
    EXPECT_EQ(errorsDuring([&] { EXPECT_FALSE(checkNameUnused(items, "beta")); }), 1);
    // A null name counts as unused; how many errors this call reports is not checked.
    EXPECT_TRUE(checkNameUnused(items, nullptr));
}

TEST(ActionSequenceTest, ValuesAreSetNowOrWhenTheirActionRuns) {
    ActionSequence sequence;
    int32_t member = 7;
    // With the flag true the value is stored during the call and nothing is queued.
    setValueNowOrLater(sequence, &member, true, 3);
    EXPECT_EQ(member, 3);
    EXPECT_TRUE(sequence.isEmpty());

    setValueNowOrLater(sequence, &member, false, 1);
    EXPECT_EQ(member, 0); // cleared at once
    int32_t other = 9;
    setValueNowOrLater(sequence, &other, false, 0);
    EXPECT_EQ(other, 9); // a later 0 does not clear first
    EXPECT_EQ(sequence.count(), 2);
    // One step with no elapsed time is enough to run both queued actions.
    EXPECT_TRUE(sequence.step(0.0f));
    EXPECT_EQ(member, 1);
    EXPECT_EQ(other, 0);
    // A null target adds no action, so the sequence is as empty as the step above left it.
    setValueNowOrLater(sequence, nullptr, false, 4);
    EXPECT_TRUE(sequence.isEmpty());
}

// The value action through the action interface: it takes no signal, finishing it stores nothing, it is
// instant, and stepping it stores the value and finishes; the base interface takes no signal and is not
// instant.
TEST(ActionSequenceTest, TheValueActionAnswersTheActionOperations) {
    int32_t member = 5;
    std::unique_ptr<UiAction> action = std::make_unique<SetValueAction>(&member, 8);
    EXPECT_FALSE(action->signal(1));
    // finish() comes before step() so that the unchanged 5 proves it stores nothing; the action
    // can still be stepped afterwards.
    action->finish();
    EXPECT_EQ(member, 5);
    EXPECT_TRUE(action->isInstant());
    EXPECT_TRUE(action->step(0.0f));
    EXPECT_EQ(member, 8);

    // Overrides step() and nothing else, so the calls through base below reach UiAction's own
    // signal(), finish() and isInstant().
    struct Waiting final : UiAction {
        bool step(float) override { return false; }
    } waiting;
    UiAction& base = waiting;
    EXPECT_FALSE(base.signal(1));
    base.finish();
    EXPECT_FALSE(base.isInstant());
}

} // namespace
} // namespace ql

#include <cerrno>

#include "core/Array.h"
#include "core/CrashScope.h"
#include "core/IntLists.h"
#include "core/LinkParameters.h"
#include "port/crashreport/RecordingCrashReporter.h"

namespace ql {
namespace {

TEST(CrashScopeTest, FailedFileOperationsLeaveANote) {
    struct Case {
        const char* path;
        const char* file;
    };
    // The note ends with the separator, the file name, the line and the terminator.
    const Case cases[] = {{"/data/saves/slot1.bin", ")slot1.bin:42."},
                          {"C:\\saves\\slot2.bin", ")slot2.bin:42."},
                          {"src/win\\mixed.cpp", ")win\\mixed.cpp:42."}, // a '/' is there: '\\' does not cut
                          {"dir\\sub/plain.txt", ")plain.txt:42."},
                          {"plain.txt", ")plain.txt:42."}};
    RecordingCrashReporter reporter;
    setCrashReporter(&reporter);
    for (const Case& c : cases) {
        clearCrashScopeValues();
        reporter.clearBreadcrumbs();
        // The note starts with the text for errno, so errno is set right before the call and
        // checked right after it, before other library calls can change it.
        errno = ENOENT;
        reportFileError(String(c.path), 42);
        EXPECT_EQ(errno, ENOENT); // left for the caller
        const std::string note(getCrashScopeValue(String(kFileErrorScopeKey)).view());
        // The same line goes into the crash report's breadcrumb trail.
        const std::vector<Breadcrumb> trail = reporter.getBreadcrumbs();
        // This is an ASSERT because trail[0] is read next. The trail is cleared for each case, so
        // one report must give exactly one entry.
        ASSERT_EQ(trail.size(), 1u) << c.path;
        EXPECT_EQ(trail[0].message, note);
        // rfind from position 0 can match only at the start, which makes this a prefix test.
        EXPECT_EQ(note.rfind(std::strerror(ENOENT), 0), 0u) << note;
        const std::string thread = " (thread " + std::string(threadIdText().view());
        // The ')' at the start of c.file closes the thread bracket, so the first case reads: error
        // text, " (thread ", the id, ")slot1.bin:42.".
        EXPECT_EQ(note, std::string(std::strerror(ENOENT)) + thread + c.file) << note;
        EXPECT_EQ(note.substr(note.size() - std::strlen(c.file)), c.file) << note;
    }
    // The reporter is a local object, so it is unset while it still exists; a pointer kept past
    // this function would dangle.
    setCrashReporter(nullptr);
    clearCrashScopeValues();
    EXPECT_TRUE(getCrashScopeValue(String(kFileErrorScopeKey)).isEmpty());
}

TEST(LinkParametersTest, LinksOfTheProgramCarryTheStartNumber) {
    struct Case {
        const char* url;
        int32_t number;
    };
    // A program link without a usable number gives 0, a text with another scheme or none gives -1.
    // Of 99999999999 nine digits are kept, as a tenth would make 9999999999, above INT32_MAX.
    const Case cases[] = {
        {"qlclient://open/battle?start=42&x=1", 42},
        {"qlclient://open?x=1&start=7#top", 7},
        {"qlclient://open?start=abc", 0},
        {"qlclient://open", 0},
        {"qlclient://open?start=99999999999", 999999999}, // digits past the range stop the number
        {"https://example.invalid/?start=5", -1},
        {"no scheme at all", -1},
        {"", -1},
    };
    for (const Case& c : cases) {
        // No row expects -99, so it works as a marker: a foreign link must leave it in place, a
        // program link must overwrite it, if need be with 0.
        setStartParameter(-99);
        EXPECT_EQ(readLinkNumber(String(c.url)), c.number) << c.url;
        EXPECT_EQ(getStartParameter(), c.number >= 0 ? c.number : -99) << c.url;
    }
    setStartParameter(0);
    const struct {
        const char* url;
        const char* scheme;
        const char* host;
        const char* path;
        const char* query;
    } splits[] = {
        {"scheme://host:8/a/b?q=1#f", "scheme", "host:8", "/a/b", "q=1"},
        {"mailto:x", "", "mailto:x", "", ""}, // no "://": no scheme
        {"host/p?z", "", "host", "/p", "z"},
        {"", "", "", "", ""},
    };
    // The port stays with the host, the path keeps its leading '/', and the query ends before '#'.
    // Without "://" the text begins with the host, so "mailto:x" is host as a whole.
    for (const auto& c : splits) {
        UrlParts parts;
        splitUrl(String(c.url), parts);
        EXPECT_EQ(parts.scheme, c.scheme) << c.url;
        EXPECT_EQ(parts.host, c.host) << c.url;
        EXPECT_EQ(parts.path, c.path) << c.url;
        EXPECT_EQ(parts.query, c.query) << c.url;
    }
    const struct {
        const char* url;
        const char* name;
        const char* value;
    } params[] = {
        {"a=1&b=&c", "b", ""},
        {"a=1&b=2", "a", "1"},
        {"x://h/p?ID=AbC&z=1", "id", "AbC"}, // the name in another case; the value as written
        {"x://h/p?q=1", "start", ""},
    };
    // A missing name and an empty value both give "", so a caller cannot tell them apart. Text
    // without '?' is searched as a bare query.
    for (const auto& c : params) {
        EXPECT_EQ(queryParameter(String(c.url), c.name), c.value) << c.url;
    }
}

TEST(IntListsTest, ListFromIntsAppends) {
    Array<int32_t> out;
    out.add(1);
    const int32_t list[] = {4, 5, 6};
    // The three values go behind the existing 1, which makes 4 elements. A null list with count 3
    // and a valid list with count 0 add nothing.
    listFromInts(list, 3, out);
    listFromInts(nullptr, 3, out);
    listFromInts(list, 0, out);
    ASSERT_EQ(out.count(), 4);
    EXPECT_EQ(out[3], 6);
}

} // namespace
} // namespace ql
