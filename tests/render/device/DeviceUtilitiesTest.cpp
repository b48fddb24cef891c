/*
 * Checks the small helpers around the render device: a recycling object pool, a name registry, a
 * rest-day calendar, interned lists and name queries over object collections. The tests do not
 * depend on each other, but the scope names and interned lists live in state shared by the
 * process. The registry test therefore measures against the count it finds at the start, and the
 * list test clears the shared table before and after its work. Sharing is checked by comparing
 * pointers, contents by comparing values.
 */
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "render/device/GpuObjectPool.h"
#include "core/Hash.h"
#include "render/device/InternedLists.h"
#include "render/device/ObjectQueries.h"
#include "render/device/RestDayCalendar.h"
#include "render/device/ScopeNameRegistry.h"

namespace ql {
namespace {

TEST(GpuObjectPoolTest, FreedObjectsComeBackFirstInFirstOut) {
    GpuObjectPool<int> pool(4);
    int made = 0;
    auto make = [&made] { return std::make_unique<int>(++made); };
    auto first = pool.acquire(make);
    auto second = pool.acquire(make);
    auto third = pool.acquire(make);
    const int* firstStorage = first.get();
    const int* secondStorage = second.get();
    // third stays held throughout, so just two objects are free. Release order decides reuse: the
    // next acquire must return the storage of first, the one after that the storage of second.
    first.reset(); // released in the order first, second
    second.reset();
    bool reused = false;
    auto again = pool.acquire(make, &reused);
    EXPECT_TRUE(reused);
    EXPECT_EQ(again.get(), firstStorage) << "the longest-released object is taken first";
    auto next = pool.acquire(make, &reused);
    EXPECT_EQ(next.get(), secondStorage);
    // Both released objects are in use again, so the factory has to run once more. That takes made
    // from 3 to 4, which also shows that the two reused objects never went through make.
    auto fresh = pool.acquire(make, &reused);
    EXPECT_FALSE(reused);
    EXPECT_EQ(made, 4);
    EXPECT_EQ(pool.createdCount(), 4u);
}

TEST(ScopeNameRegistryTest, NamesGetDenseIdsAndComeBack) {
    // Other code in the process may have registered names already, so ids are checked relative to
    // this count. Both names below must still be new at this point. With a count of 5,
    // "frame-test" gets 6, "frame" gets 7 and the count ends at 7.
    const uint32_t before = scopeNameCount();
    const uint32_t frame = registerScopeName("frame-test");
    EXPECT_EQ(frame, before + 1);
    EXPECT_EQ(registerScopeName("frame-test"), frame);
    const uint32_t prefix = registerScopeName("frame");
    EXPECT_NE(prefix, frame); // a prefix is another name
    EXPECT_EQ(scopeNameCount(), before + 2);
    EXPECT_EQ(scopeName(frame), "frame-test");
    // Ids start at 1, so the count is itself the last valid id. 0 and count + 1 lie just outside
    // the range on either side and give the unknown name.
    EXPECT_EQ(scopeName(scopeNameCount()), "frame");
    EXPECT_EQ(scopeName(0), kUnknownScopeName);
    EXPECT_EQ(scopeName(scopeNameCount() + 1), kUnknownScopeName);
}

// Builds a time from calendar fields read as UTC. std::tm counts years from 1900 and months from
// 0, so March 2024 becomes 124 and 2. timegm, unlike mktime, ignores the time zone of the machine,
// which keeps the day checks the same everywhere.
std::time_t utc(int year, int month, int day, int hour, int minute) {
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    return timegm(&tm);
}

TEST(RestDayCalendarTest, WeekendsAndListedDaysDecide) {
    // 04:00 UTC is noon in UTC+8, so these three times fall on the same date in both zones. The
    // Friday one does not: 23:30 UTC is 07:30 on Saturday there.
    const std::time_t sunday = utc(2024, 3, 10, 4, 0);
    const std::time_t saturday = utc(2024, 3, 9, 4, 0);
    const std::time_t wednesday = utc(2024, 3, 13, 4, 0);
    const std::time_t fridayLate = utc(2024, 3, 8, 23, 30); // already Saturday in UTC+8
    const int32_t sat = calendarDayKey(&saturday);
    const int32_t wed = calendarDayKey(&wednesday);
    // The cases fix the order of precedence: the rest list wins over the work list, and the work
    // list wins over the weekend. A Saturday in both lists is therefore a rest day, while one
    // listed just as work is not.
    const struct {
        std::time_t t;
        std::vector<int32_t> rest, work;
        bool isRest;
    } cases[] = {
        {sunday, {}, {}, true},       {saturday, {}, {sat}, false}, {saturday, {sat}, {sat}, true},
        {wednesday, {wed}, {}, true}, {wednesday, {}, {wed}, false}, {fridayLate, {}, {}, true},
    };
    for (const auto& c : cases) {
        // 9 is neither of the expected results, so the check below fails if the call leaves the
        // output unwritten.
        uint8_t rest = 9;
        EXPECT_EQ(chooseByRestDay(1, 2, &c.t, c.rest, c.work, &rest), c.isRest ? 2 : 1) << c.t;
        EXPECT_EQ(rest, c.isRest ? 1 : 0);
    }
    // The key sat was taken from Saturday noon in UTC+8, yet it matches this Friday evening in
    // UTC: a key names a day in UTC+8, not a moment.
    EXPECT_TRUE(isListedDay(&fridayLate, {sat}));
    EXPECT_FALSE(isListedDay(&wednesday, {}));
    // Leap days are not counted: 31 December 2024 and 1 January 2025 share one key.
    const std::time_t lastDay = utc(2024, 12, 31, 4, 0);
    const std::time_t firstDay = utc(2025, 1, 1, 4, 0);
    EXPECT_EQ(calendarDayKey(&lastDay), calendarDayKey(&firstDay));
}

struct Item : InternedObject {
    explicit Item(uint32_t i) : id(i) {}
    uint32_t internId() const override { return id; }
    uint32_t id;
};

TEST(InternedListsTest, EqualListsShareAndDifferentOnesDoNot) {
    // The table outlives a single test, so it is emptied first to keep lists from elsewhere out of
    // these checks.
    resetInternedLists();
    const InternedStringList* a = internStringList({"x", "y"});
    EXPECT_EQ(internStringList({"x", "y"}), a);
    // The hash runs over the concatenated bytes, so equal concatenations share it; the contents still
    // decide, so they stay different lists (sharing the first one stored would hand back other strings).
    EXPECT_EQ(internedStringListHash({"ab", "c"}), internedStringListHash({"a", "bc"}));
    EXPECT_EQ(internedStringListHash({"ab", "c"}), fnv1a64("abc", 3, 0xCBF29CE484222325ull));
    // An empty string adds no bytes and no separator is hashed, so its position makes no
    // difference.
    EXPECT_EQ(internedStringListHash({"", "x"}), internedStringListHash({"x", ""}));
    const InternedStringList* ab = internStringList({"ab", "c"});
    const InternedStringList* bc = internStringList({"a", "bc"});
    EXPECT_NE(ab, bc);
    EXPECT_EQ(*ab, (InternedStringList{"ab", "c"}));
    EXPECT_EQ(*bc, (InternedStringList{"a", "bc"}));
    // With no bytes to mix in, the seed comes back unchanged.
    EXPECT_EQ(internedStringListHash({}), 0xCBF29CE484222325ull);

    InternedListOwner first;
    InternedListOwner second;
    first.setSingleString("one");
    second.setSingleString("one");
    EXPECT_EQ(first.strings, second.strings);
    // Both owners point at the same list here, so appending must move first to another list and
    // leave the shared one as it is; second still reads just "one".
    first.appendString("two");
    EXPECT_EQ(*second.strings, (InternedStringList{"one"}));
    EXPECT_EQ(*first.strings, (InternedStringList{"one", "two"}));

    Item i1(1), i2(2);
    // first has no object list yet. Appending to nothing must give the very list that setting
    // {&i1} gives.
    first.appendObject(&i1);
    second.setObjectList({&i1});
    EXPECT_EQ(first.objects, second.objects);
    second.appendObject(&i2);
    EXPECT_EQ(first.objects->size(), 1u);
    // Done while i1 and i2 are still in scope, so the table is cleared before the objects whose
    // addresses were interned go away.
    resetInternedLists();
}

struct Named : NamedObject {
    Named(const char* n, const void* l = nullptr, NamedObject* linked = nullptr) : name(n), link(l), other(linked) {}
    const String& objectName() const override { return name; }
    const void* linkValue() const override { return link; }
    NamedObject* linkedObject() const override { return other; }
    String name;
    const void* link;
    NamedObject* other;
};

// Ignores the argument and returns the pointers in the order they were set, which the expected
// results below rely on. It owns none of them.
struct Collection : NamedObjectCollection {
    std::vector<NamedObject*> objects;
    std::vector<NamedObject*> listObjects(const String&) const override { return objects; }
};

TEST(ObjectQueriesTest, PatternsLinksAndExclusions) {
    // A star matches a run of characters, the empty one included. Without a star at an end the
    // pattern is tied to that end, so "*_ok" rejects "btn_ok2". Case counts.
    const struct {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"**", "anything", true},      {"*", "", true},           {"button", "button", true},
        {"button", "Button", false},   {"*_ok", "btn_ok", true},  {"*_ok", "btn_ok2", false},
        {"btn*", "btn_cancel", true},  {"*ok*", "look", true},    {"*ok*", "lo_k", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(matchesNamePattern(String(c.pattern), String(c.name)), c.match) << c.pattern << " " << c.name;
    }
    int tag = 0;
    Named a("btn_ok", &tag);
    Named b("btn_cancel", nullptr, &a);
    Named c("label");
    Collection collection;
    collection.objects = {&a, &b, &c};
    EXPECT_EQ(findAllByPattern(collection, String("btn*")), (std::vector<NamedObject*>{&a, &b}));
    EXPECT_EQ(findFirstByPattern(collection, String("*cancel")), &b);
    EXPECT_EQ(findFirstByPattern(collection, String("missing")), nullptr);
    // Links are compared by address: a carries &tag, while b and c carry null.
    EXPECT_EQ(findByLink(collection, &tag), (std::vector<NamedObject*>{&a}));
    // b is the one object that links to another, so the result holds its target a, and null links
    // are left out.
    EXPECT_EQ(collectLinkedObjects(collection), (std::vector<NamedObject*>{&a}));
    EXPECT_EQ(listExcept(collection, {&b}), (std::vector<NamedObject*>{&a, &c}));
}

} // namespace
} // namespace ql
