#include <gtest/gtest.h>

#include <vector>

#include "screens/home/EntryQueries.h"

namespace ql {
namespace {

TEST(EntryQueriesTest, TeamAndDuoModesAndPairedKinds) {
    for (int32_t mode = -2; mode <= 40; ++mode) {
        const bool team = mode == 6 || mode == 14 || mode == 15 || mode == 24 || mode == 28;
        EXPECT_EQ(isTeamMode(mode), team) << mode;
        EXPECT_EQ(isDuoMode(mode), mode == 9) << mode;
    }
    EXPECT_FALSE(isTeamMode(-2147483647 - 1));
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

} // namespace
} // namespace ql
