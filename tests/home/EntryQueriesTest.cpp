#include <gtest/gtest.h>

#include <vector>

#include "home/EntryQueries.h"

#include <memory>

#include "data/GameData.h"
#include "home/HomeModel.h"
#include "home/ThemeEntry.h"

namespace ql {
namespace {

TEST(EntryQueriesTest, TeamAndDuoModesAndPairedKinds) {
    for (int32_t mode = -2; mode <= 40; ++mode) {
        const bool team = mode == 6 || mode == 14 || mode == 15 || mode == 24 || mode == 28;
        EXPECT_EQ(isTeamMode(mode), team) << mode;
        EXPECT_EQ(isDuoMode(mode), mode == 9) << mode;
        // The team modes and 7 start no room battle.
        EXPECT_EQ(modeAllowsStart(mode), !team && mode != 7) << mode;
    }
    EXPECT_FALSE(isTeamMode(-2147483647 - 1));
    EXPECT_TRUE(modeAllowsStart(-2147483647 - 1));
    EXPECT_TRUE(modeAllowsStart(2147483647));
    const struct {
        int32_t kind, paired;
    } pairs[] = {{2, 5}, {10, 11}, {14, 15}, {5, -1}, {0, -1}, {15, -1}};
    for (const auto& p : pairs) {
        EXPECT_EQ(pairedEntryKind(p.kind), p.paired) << p.kind;
    }
}

TEST(EntryQueriesTest, TheKindOfAModeIsTheFirstEntrysAndFourWithoutOne) {
    const std::vector<EntryFacts> entries = {{3, 7}, {12, 9}, {13, 7}};
    EXPECT_EQ(entryKindForMode(entries, 7), 3);
    EXPECT_EQ(entryKindForMode(entries, 9), 12);
    EXPECT_EQ(entryKindForMode(entries, 1), 4);
    EXPECT_EQ(entryKindForMode({}, 7), 4);
}

// The switches of a default home: extra kinds and map kinds on, the duo kind and the group kinds off.
TEST(EntryQueriesTest, TheNotificationFiltersFollowTheKindsAndTheSwitches) {
    const NotifySwitches defaults;
    NotifySwitches allOn;
    allOn.duoKind = true;
    allOn.groupKinds = true;
    NotifySwitches allOff;
    allOff.extraKinds = allOff.mapKinds = allOff.pairedKinds = false;
    const struct {
        EntryFacts entry;
        const NotifySwitches* switches;
        bool now, later;
    } cases[] = {
        {{1, 3}, &defaults, true, true},
        {{8, 3}, &defaults, true, true},    {{8, 3}, &allOff, false, false},
        {{9, 3}, &defaults, false, false},  {{9, 3}, &allOn, true, true},
        {{20, 3}, &defaults, true, true},   {{20, 3}, &allOff, false, false},
        {{21, 3}, &defaults, true, false},  // later: kinds 21 to 29 never
        {{14, 3}, &defaults, true, true},   {{14, 3}, &allOff, false, false},
        {{15, 3}, &allOn, false, false},    // kind 15 never
        {{16, 3}, &defaults, false, false}, {{16, 3}, &allOn, true, true},
        {{1, 9}, &defaults, false, false},  // a duo mode entry of an ordinary kind
        {{20, 9}, &defaults, true, true},   {{12, 9}, &defaults, false, true}, // now: only kind 20 of a duo mode
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.entry.kind << " mode " << c.entry.modeId);
        EXPECT_EQ(entryIsNotifiable(&c.entry, *c.switches, false), c.now);
        EXPECT_EQ(entryIsNotifiableLater(&c.entry, *c.switches), c.later);
    }
    EXPECT_FALSE(entryIsNotifiable(nullptr, defaults, false));
    EXPECT_FALSE(entryIsNotifiableLater(nullptr, defaults));
}

// The strict form: kinds outside the always-listed ones need list state 7, and an entry of its kind found
// refuses it.
TEST(EntryQueriesTest, TheStrictFilterNeedsTheListedStateAndNoEntryOfItsKind) {
    const NotifySwitches defaults;
    const struct {
        EntryFacts entry;
        bool passes;
    } cases[] = {{{1, 3, 0, false}, false}, {{1, 3, 7, false}, true}, {{1, 3, 7, true}, false},
                 {{12, 3, 0, false}, true}, {{8, 3, 7, false}, true}};
    for (const auto& c : cases) {
        EXPECT_EQ(entryIsNotifiable(&c.entry, defaults, true), c.passes) << c.entry.kind << "/" << c.entry.listState;
    }
}

// A model of entries by id: map entries with their widths, entry 20 with the player's count.
class EntryModelTest : public ::testing::Test {
protected:
    ProfileEntry* add(int32_t id, int32_t width = 0, int32_t storedKind = -1) {
        auto entry = std::make_unique<ProfileEntry>(id);
        entry->width = width;
        entry->storedKind = storedKind;
        ProfileEntry* added = entry.get();
        model.addProfileEntry(std::move(entry));
        return added;
    }
    HomeModel model;
};

// The map entries follow one another from 0 in the model's order, each as wide as its width; the one whose
// range holds entry 20's count is current; the steps left are the limit less entry 20's stage.
TEST_F(EntryModelTest, TheCurrentMapEntryAndTheStepsLeft) {
    EXPECT_EQ(currentMapEntry(model), nullptr);
    model.configValues.push_back({map_entries::kLimitValue, 3});
    EXPECT_EQ(mapStepsLeft(model), 3) << "the limit alone without entry 20";
    ProfileEntry* first = add(20, 2);
    add(7, 50); // not a map entry: takes no range
    ProfileEntry* second = add(21, 3);
    ProfileEntry* third = add(22, 0);
    const struct {
        int32_t count;
        const ProfileEntry* current;
    } cases[] = {{0, first}, {1, first}, {2, second}, {4, second}, {5, nullptr}, {-1, nullptr}};
    for (const auto& c : cases) {
        first->count = c.count;
        EXPECT_EQ(currentMapEntry(model), c.current) << c.count;
        EXPECT_EQ(isCurrentMapEntry(model, second), c.current == second) << c.count;
    }
    EXPECT_FALSE(isCurrentMapEntry(model, third));
    EXPECT_FALSE(isCurrentMapEntry(model, nullptr));
    setThemeValue(*first, ThemeValue::kStage, 3);
    EXPECT_EQ(mapStepsLeft(model), 0);
    EXPECT_FALSE(hasMapStepLeft(model));
    first->flag = 1;
    EXPECT_TRUE(hasMapStepLeft(model)) << "entry 20's flag";
    first->flag = 0;
    setThemeValue(*first, ThemeValue::kStage, 1);
    EXPECT_TRUE(hasMapStepLeft(model));
}

// The entry of a mode: the first one not locked that its kind's rule lets through.
TEST_F(EntryModelTest, TheEntryOfAModeSkipsLockedEntriesAndFollowsTheKindsRules) {
    ProfileEntry* duo = add(9, 0, 5);
    ProfileEntry* extra = add(10, 0, 5);
    ProfileEntry* plain = add(3, 0, 5);
    ProfileEntry* map = add(20, 1, 7);
    const KindLockTest none;
    EXPECT_EQ(findEntryForMode(model, 5, none), extra) << "kind 9 needs value 35 at 0";
    model.configValues.push_back({35, 0});
    EXPECT_EQ(findEntryForMode(model, 5, none), duo);
    EXPECT_EQ(findEntryForMode(model, 5, [](int32_t kind) { return kind == 9; }), extra);
    model.configValues.insert(model.configValues.begin(), {22, 0});
    EXPECT_EQ(findEntryForMode(model, 5, [](int32_t kind) { return kind == 9; }), plain);
    EXPECT_EQ(findEntryForMode(model, 6, none), nullptr);
    // The map entry: its mode (7) must lie below the map limit and the entry be current.
    EXPECT_EQ(findEntryForMode(model, 7, none), nullptr) << "the limit is 0";
    model.configValues.push_back({map_entries::kLimitValue, 8});
    EXPECT_EQ(findEntryForMode(model, 7, none), map);
    map->count = 1;
    EXPECT_EQ(findEntryForMode(model, 7, none), nullptr) << "past the entry's range";
    map->count = 0;
    model.configValues.insert(model.configValues.begin(), {36, 1});
    EXPECT_EQ(findEntryForMode(model, 7, none), nullptr) << "value 36 turns the maps off";
}

TEST(EntryQueriesTest, LinkedRecordsByRowModeAndValue) {
    const GameData row(nullptr);
    const GameData other(nullptr);
    ProfileEntry entry(3);
    entry.storedKind = 6;
    const std::vector<LinkedRecord> records = {
        {&row, 6, 1, false}, {nullptr, -1, 2, false}, {&other, 6, 3, true}, {&row, 8, 4, false}};
    const struct {
        const GameData* row;
        int32_t value;
        bool hidden;
        bool found;
    } cases[] = {{&row, 1, false, true},    {&other, 1, false, false}, {&other, 2, false, true},
                 {&other, 3, false, false}, {&other, 3, true, true},   {&row, 4, true, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(hasLinkedRecordFor(records, c.hidden, c.row, &entry, c.value), c.found) << c.value;
    }
    EXPECT_FALSE(hasLinkedRecordFor(records, true, nullptr, &entry, 2));
    EXPECT_FALSE(hasLinkedRecordFor(records, true, &row, nullptr, 2));
    EXPECT_EQ(countLinkedRecordsForMode(records, false, &entry), 1);
    EXPECT_EQ(countLinkedRecordsForMode(records, true, &entry), 2);
    EXPECT_TRUE(hasLinkedRecordForMode(records, false, &entry));
    entry.storedKind = -1;
    EXPECT_FALSE(hasLinkedRecordForMode(records, true, &entry)) << "mode -1 matches no record";
    EXPECT_FALSE(hasLinkedRecordForMode(records, true, nullptr));
}

} // namespace
} // namespace ql
