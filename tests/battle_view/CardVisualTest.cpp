#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/CardVisual.h"
#include "battle_view/view/TimedEntryList.h"

namespace ql {
namespace {

// Two stand-in owners (only their addresses are compared).
const GameData* const kArcher = reinterpret_cast<const GameData*>(0x1000);
const GameData* const kKnight = reinterpret_cast<const GameData*>(0x2000);

TEST(VisualRowSearch, FindsTheOwnRowOrTheKindsDefault) {
    // 0: archer's own kind-0 row; 1: an ownerless kind-1 row without flag (the stand-in);
    // 2: the kind-1 default; 3: knight's kind-1 row; 4: a later kind-1 default; 5: an ownerless kind-0
    // row with its flag.
    const std::vector<VisualRowFacts> rows = {
        {0, kArcher, false}, {1, nullptr, false}, {1, nullptr, true}, {1, kKnight, true}, {1, nullptr, true},
        {0, nullptr, true},
    };
    struct Case {
        const char* name;
        int32_t kind;
        const GameData* owner;
        bool ownFirst;
        int32_t expected;
    };
    const Case cases[] = {
        {"own row first for kind 1", 1, kArcher, true, 0},
        {"own row only with ownFirst", 1, kArcher, false, 4},
        {"own row only for kind 1", 4, kArcher, true, 1},
        {"no own row: the last default of the kind", 1, kKnight, true, 4},
        {"null owner takes an ownerless kind-0 row with its flag", 1, nullptr, true, 5},
        {"no default of the kind: the first ownerless row", 7, kArcher, false, 1},
        {"kind 0 default", 0, kKnight, false, 5},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(findVisualRowIndex(rows, c.kind, c.owner, c.ownFirst), c.expected) << c.name;
    }
}

TEST(VisualRowSearch, StandInOnlyUntilADefaultIsSeenAndNoneWhenAllOwned) {
    // The default comes before another ownerless row: that row does not stand in over it.
    const std::vector<VisualRowFacts> defaultFirst = {{2, kArcher, true}, {3, nullptr, true}, {2, nullptr, false}};
    EXPECT_EQ(findVisualRowIndex(defaultFirst, 3, kKnight, false), 1);
    const std::vector<VisualRowFacts> allOwned = {{1, kArcher, true}, {0, kKnight, true}};
    EXPECT_EQ(findVisualRowIndex(allOwned, 1, nullptr, false), -1);
    EXPECT_EQ(findVisualRowIndex({}, 1, kArcher, true), -1);
    // A kind-0 row of the owner without ownFirst is just an owned row.
    EXPECT_EQ(findVisualRowIndex(allOwned, 1, kKnight, false), -1);
}

// An entry that runs for a number of milliseconds and notes when it was advanced.
struct TimedMark {
    TimedMark(int32_t life, std::vector<std::string>& log, std::string name)
        : left(life), log(log), name(std::move(name)) {}
    bool advance(int32_t ms) {
        log.push_back(name + ":" + std::to_string(ms));
        left -= ms;
        return left <= 0;
    }
    int32_t left;
    std::vector<std::string>& log;
    std::string name;
};

TEST(TimedEntryListTest, AdvancesFromTheLastAndDropsFinishedEntries) {
    std::vector<std::string> log;
    TimedEntryList<TimedMark> list;
    list.add(std::make_unique<TimedMark>(20, log, "a"));
    list.add(std::make_unique<TimedMark>(50, log, "b"));
    list.add(nullptr);
    list.add(std::make_unique<TimedMark>(10, log, "c"));
    ASSERT_EQ(list.count(), 3);

    list.update(0.0166f); // 16 ms: c finishes
    EXPECT_EQ(log, (std::vector<std::string>{"c:16", "b:16", "a:16"}));
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list.at(0)->name, "a");
    EXPECT_EQ(list.at(1)->name, "b");

    list.update(0.004f); // a finishes, b keeps its place
    ASSERT_EQ(list.count(), 1);
    EXPECT_EQ(list.at(0)->name, "b");
    EXPECT_EQ(list.at(1), nullptr);

    // A backwards or broken clock advances by nothing.
    log.clear();
    list.update(-1.0f);
    list.update(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(log, (std::vector<std::string>{"b:0", "b:0"}));
    EXPECT_EQ(TimedEntryList<TimedMark>::toMilliseconds(1.0e30f), INT32_MAX);
    list.update(1.0f);
    EXPECT_TRUE(list.empty());
}

} // namespace
} // namespace ql
