/*
 * Builds battle states by hand, runs the HUD's update calls on them and checks the fields those
 * calls leave behind, so nothing here is drawn. Mode values mostly go in through decodeModeValues,
 * which fills the state's current object set from a snapshot, while objects, players and ticks are
 * written straight onto the state. updateTeamBars, updateModeCounters, updateTeamFlags and
 * updatePanels then read that state together with a BattleHudFrame of clock and target figures.
 * The pointer tests go round the HUD: objectivePointerTarget picks a point in the battle, and
 * placeObjectivePointer turns two screen points into a place and angle near the edge. Tests that
 * reuse one BattleHud do so on purpose, because pulses, restarts and the score bar depend on what
 * the previous update saw.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "battle/BattleSnapshot.h"
#include "battle/ObjectRow.h"
#include "battle_view/hud/BattleHud.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/state/ObjectSet.h"

// The HUD's mode objective widgets fed from decoded snapshots: team bars, their pulses, the objective bar,
// the side flags, the waves and next-event countdowns.

namespace ql::test {
namespace {

// A state of the game mode whose current set is decoded from a snapshot carrying the mode values.
void decodeModeValues(ClientBattleState& state, int32_t mode, std::vector<int32_t> values, int32_t tick = 0) {
    // The mode is set twice, here and in the decode context below: the HUD reads the state's,
    // while the set is told through the context how to read the values. If the two differed, a
    // test would check one mode's widgets against values decoded for another.
    state.gameMode = mode;
    // An existing set is filled again rather than replaced, so a test can call this repeatedly to
    // play successive snapshots into one state, as the pulse test does with 100, 90, 80 and 70.
    if (state.currentSet == nullptr) {
        state.currentSet = std::make_unique<ObjectSet>();
    }
    BattleSnapshot snapshot;
    snapshot.modeValues = std::move(values);
    ObjectSetDecodeContext context;
    context.gameMode = mode;
    state.currentSet->fill(snapshot, tick, nullptr, context);
}

// Each row gets a fresh state and HUD, so no pulse or old value leaks into the next. The expected
// frames follow (100 - value) / 5, capped at 19: 40 gives 60 / 5 = 12, 35 gives 13, and 0 would
// give 20 but stays on 19. The first bar is the local team's own where both sides have one, which
// is why the two "both safes" rows swap their values.
TEST(ObjectiveWidgetsTest, TeamBarsShowTheModesValuesFromTheSnapshot) {
    const struct {
        const char* what;
        int32_t mode;
        std::vector<int32_t> values;
        int32_t localTeam;
        bool firstShown;
        bool firstLocalColour;
        int32_t firstValue, firstFrame;
        bool secondShown;
        int32_t secondValue;
        bool subPanel;
    } cases[] = {
        {"both safes, seen by team 0", 2, {100, 0}, 0, true, true, 100, 0, true, 0, false},
        {"both safes, seen by team 1: its own first", 2, {100, 0}, 1, true, true, 0, 19, true, 100, false},
        {"mode 19 scores", 19, {40, 55}, 0, true, true, 40, 12, true, 55, false},
        {"one bar of the boss: side 1's health", 10, {35}, 0, true, false, 35, 13, false, 0, false},
        {"mode 7 shows its bar to team 0 only", 7, {60}, 1, false, false, 60, 8, false, 0, false},
        {"mode 8 in the local colour with side 0's value", 8, {70, 3, 0}, 0, true, true, 70, 6, false, 0, false},
        {"mode 29, objective shown, 8 s left", 29, {1, 900, 1200, 45, 8, 3, 0}, 0, true, false, 45, 11, false, 0, true},
        {"mode 29 without an objective, 20 s left", 29, {0, 20, 3, 0}, 0, true, false, 0, 19, false, 0, false},
        {"a short snapshot leaves the values at their default", 19, {}, 0, true, true, 0, 19, true, 0, false},
        {"no bars in the team battle", 1, {}, 0, false, true, 0, 0, false, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClientBattleState state;
        state.localTeam = c.localTeam;
        decodeModeValues(state, c.mode, c.values);
        BattleHud hud;
        hud.updateTeamBars(state, BattleHudFrame());
        EXPECT_EQ(hud.teamBars[0].shown, c.firstShown);
        // The value is compared even for a hidden bar: the mode 7 row seen by team 1 still expects
        // 60. Colour, frame and text are compared only when the bar is shown, so those columns are
        // mere fillers in the hidden rows.
        EXPECT_EQ(hud.teamBars[0].value, c.firstValue);
        if (c.firstShown) {
            EXPECT_EQ(hud.teamBars[0].localColour, c.firstLocalColour);
            EXPECT_EQ(hud.teamBars[0].fillFrame, c.firstFrame);
            EXPECT_EQ(hud.teamBars[0].valueText, String::valueOf(c.firstValue) + "%");
        }
        EXPECT_EQ(hud.teamBars[1].shown, c.secondShown);
        if (c.secondShown) {
            EXPECT_FALSE(hud.teamBars[1].localColour);
            EXPECT_EQ(hud.teamBars[1].value, c.secondValue);
        }
        EXPECT_EQ(hud.teamBars[0].subPanelShown, c.subPanel);
        EXPECT_FALSE(hud.objectiveHealthBar.shown);
    }
}

// This mode's percentages come from the per-slot counters rather than from mode values:
// setTeamCounter takes the team, the slot and the count, and a side's slots are summed before
// being set against the frame's target.
TEST(ObjectiveWidgetsTest, ModeSeventeenBarsAreTheSlotTotalsAgainstTheTarget) {
    ClientBattleState state;
    state.gameMode = 17;
    state.localTeam = 0;
    state.slotCount = 2;
    state.setTeamCounter(0, 0, 3), state.setTeamCounter(0, 1, 4);   // 7 of 20: 35 %
    state.setTeamCounter(1, 0, 13), state.setTeamCounter(1, 1, 0);  // 13 of 20: 65 %
    BattleHudFrame frame;
    frame.targetScore = 20;
    frame.remainingSeconds = 100;
    BattleHud hud;
    // A pulse starts at pi, so -7 serves as a marker that no start could produce. Finding it
    // unchanged after an update proves that the update started nothing on that side.
    hud.barPulse[0] = hud.barPulse[1] = -7.0f;
    hud.updateTeamBars(state, frame);
    EXPECT_EQ(hud.teamBars[0].value, 35);
    EXPECT_EQ(hud.teamBars[1].value, 65);
    // Side 1 leads but below 75 % with time to go: no pulse; in the last 30 s its bar pulses.
    EXPECT_FLOAT_EQ(hud.barPulse[1], -7.0f);
    // Only the clock changes between the two updates. The scores stay at 35 and 65, so the pulse
    // that follows comes from the remaining time and not from a changed value.
    frame.remainingSeconds = 29;
    hud.updateTeamBars(state, frame);
    EXPECT_FLOAT_EQ(hud.barPulse[1], 3.14159265f);
    EXPECT_FLOAT_EQ(hud.barPulse[0], -7.0f); // the trailing side never pulses
    // Without a target the bars stay empty instead of dividing by zero.
    frame.targetScore = 0;
    hud.updateTeamBars(state, frame);
    EXPECT_EQ(hud.teamBars[0].value, 0);
}

TEST(ObjectiveWidgetsTest, AChangedValueRestartsItsBarsPulseOnceTheLastHasRunOut) {
    ClientBattleState state;
    state.localTeam = 1;
    decodeModeValues(state, 2, {100, 100});
    BattleHud hud;
    const BattleHudFrame frame;
    // The first update gives the HUD its values to compare with and must not count as a change. If
    // it started a pulse, that one would still be running when the hit arrives, and the hit could
    // not set the phase back to pi.
    hud.updateTeamBars(state, frame);
    hud.updateBarPulses(state, 0.1f);
    decodeModeValues(state, 2, {90, 100}); // side 0's safe is hit
    hud.updateTeamBars(state, frame);
    // Pulses are indexed by side, but the bars by display order with the local team's first. For
    // local team 1, barPulse[0] therefore drives teamBars[1]; mixing up the two indices would
    // animate the wrong bar.
    EXPECT_FLOAT_EQ(hud.barPulse[0], 3.14159265f);
    hud.updateBarPulses(state, 0.1f);
    // Side 0's bar is the second one for local team 1: it swells and brightens, the first stays plain.
    const float s = std::sin(3.14159265f - 1.2f);
    EXPECT_NEAR(hud.teamBars[1].scale, 1.0f + 0.03f * s, 1e-5f);
    EXPECT_NEAR(hud.teamBars[1].additive, 0.7f * s, 1e-5f);
    EXPECT_FLOAT_EQ(hud.teamBars[0].scale, 1.0f);
    // A further hit while the pulse runs does not restart it.
    decodeModeValues(state, 2, {80, 100});
    // After the first 0.1 s the phase stands near 1.94. A restart would put it back to 3.14, so
    // staying below 3 shows that the hit from 90 to 80 left the running pulse alone.
    hud.updateTeamBars(state, frame);
    EXPECT_LT(hud.barPulse[0], 3.0f);
    // Run out, the bar is plain again and the next change pulses anew.
    for (int i = 0; i < 4; ++i) {
        // From 1.94 the steps lead to 0.74 and then below zero, so the pulse ends on the second
        // one. The remaining steps check that an ended pulse stays plain and does not swing into
        // the negative half of the sine.
        hud.updateBarPulses(state, 0.1f);
    }
    EXPECT_FLOAT_EQ(hud.teamBars[1].scale, 1.0f);
    EXPECT_FLOAT_EQ(hud.teamBars[1].additive, 0.0f);
    decodeModeValues(state, 2, {70, 100});
    hud.updateTeamBars(state, frame);
    EXPECT_FLOAT_EQ(hud.barPulse[0], 3.14159265f);
    // The two starts are the changes to 90 and to 70. Neither the first fill nor the hit that
    // landed during the running pulse is counted.
    EXPECT_EQ(hud.barPulsesStarted, 2);
}

// The bar's value is the larger share of hit points among the living objectives, but its colour is
// the local one whenever the own side has an objective at all. With 20 and 60 of 200 the shares
// are 10 and 30, so the bar reads 30, in the own colour although the enemy's objective supplies
// the number.
TEST(ObjectiveWidgetsTest, TheObjectiveBarShowsTheStrongerSidesObjective) {
    ObjectRow objectiveRow;
    objectiveRow.kind = 12;
    ObjectRow fighterRow;
    fighterRow.kind = 0;
    const struct {
        const char* what;
        // Both objectives are added in every row, so 0 means an objective with no hit points left
        // rather than a missing object. Such an objective must not show the bar or claim its
        // colour.
        int32_t hp0, hp1; // the objectives' hit points of 200 (0: none of that side)
        bool shown;
        bool localColour;
        int32_t value;
    } cases[] = {
        {"own objective only", 150, 0, true, true, 75},
        {"the enemy's only", 0, 60, true, false, 30},
        {"both: the larger share in the own colour", 20, 60, true, true, 30},
        {"a scratch of health still counts as 1", 0, 1, true, false, 1},
        {"none", 0, 0, false, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClientBattleState state;
        state.localTeam = 0;
        decodeModeValues(state, 11, {100, 100, 0, 0, 0, 0, 0, 0, 0});
        const auto add = [&](const ObjectRow& row, int32_t team, int32_t hp) {
            auto character = std::make_unique<ClientCharacterObject>();
            // The object keeps the address of the row, not a copy. Rows must be named variables
            // that outlive the state, which is why both are declared ahead of the loop; a
            // temporary passed here would leave a dangling pointer.
            character->objectRow = &row;
            character->team = team;
            character->hitPoints = hp;
            character->maxHitPoints = 200;
            state.currentSet->objects.push_back(std::move(character));
        };
        // The fighter stands first in the set with full health. If the row kind were not checked,
        // it would put the bar at 100 for side 0 in every row.
        add(fighterRow, 0, 200);
        add(objectiveRow, 0, c.hp0);
        add(objectiveRow, 1, c.hp1);
        BattleHud hud;
        hud.updateTeamBars(state, BattleHudFrame());
        EXPECT_EQ(hud.objectiveHealthBar.shown, c.shown);
        if (c.shown) {
            EXPECT_EQ(hud.objectiveHealthBar.localColour, c.localColour);
            EXPECT_EQ(hud.objectiveHealthBar.value, c.value);
            // The title takes one of two fixed colours, chosen by the same own-or-enemy decision
            // as the bar itself, so the two cannot disagree.
            EXPECT_EQ(hud.objectiveHealthBar.titleColour, c.localColour ? 0x998888ffu : 0x99dd3333u);
        }
        // The objective banner hides the bar while it runs.
        hud.objectiveBannerTime = 1.0f;
        hud.updateTeamBars(state, BattleHudFrame());
        EXPECT_FALSE(hud.objectiveHealthBar.shown);
    }
}

TEST(ObjectiveWidgetsTest, WavesAndNextEventsCountDownOnTheBattleClock) {
    const struct {
        const char* what;
        int32_t mode;
        int32_t stage;
        int32_t elapsed;
        const char* label;
        const char* time;
    } cases[] = {
        {"before the clock starts the first wave waits 25 s, not 29", 11, 0, 5, "Next wave", "0:25"},
        {"the first wave", 11, 0, 20, "Next wave", "0:14"},
        {"the second wave", 11, 0, 60, "Next wave", "0:24"},
        {"the final wave", 11, 0, 100, "Final wave", "0:34"},
        {"past the final wave", 11, 0, 135, "", ""},
        {"mode 10, stage 2: the first strike", 10, 2, 40, "First strike", "1:00"},
        {"mode 10, stage 2 past 100 s: nothing", 10, 2, 150, "", ""},
        {"mode 10, stage 6, late", 10, 6, 390, "Last strike", "0:10"},
        {"mode 18 closes the arena from stage 4", 18, 4, 6, "The arena closes", "2:00"},
        {"mode 18 below stage 4", 18, 3, 6, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClientBattleState state;
        state.stageValue = c.stage;
        decodeModeValues(state, c.mode, {100, 100, 0, 0, 0, 0, 0, 0, 0});
        BattleHud hud;
        BattleHudFrame frame;
        frame.elapsedSeconds = c.elapsed;
        // The wave rows fit a clock that starts 9 s into the battle, with waves 25, 75 and 125 s
        // after that. At 20 s the wait is 25 - 11 = 14, at 60 s it is 75 - 51 = 24, and at 100 s
        // it is 125 - 91 = 34. At 5 s the clock still stands at zero, so the full 25 s are shown;
        // at 135 s it reads 126 and no wave is left.
        frame.startOffsetTicks = 182;
        hud.updateModeCounters(state, frame);
        // Mode 11 writes its countdown to a panel of its own and the other modes here share the
        // next-event panel. With nothing to announce, both label and time are expected to be
        // empty.
        const ModeTextPanel& panel = c.mode == 11 ? hud.waveCountdownPanel : hud.nextEventPanel;
        EXPECT_EQ(panel.label, String(c.label));
        EXPECT_EQ(panel.value, String(c.time));
    }
}

// A counter of 0 means there is none, and then the flag alone moves nothing in the wave panel: the
// mode 16 row has the flag set but keeps the wave countdown at 10. Its lower hint line goes with
// the mode. Only a counter together with the flag selects frame 1 and shifts both positions.
TEST(ObjectiveWidgetsTest, TheSnapshotCounterMovesTheWaveCountdownAndTheHintLine) {
    const struct {
        const char* what;
        int32_t mode;
        int32_t counter;
        bool flag;
        bool shown;
        const char* text;
        int32_t panelFrame;
        float waveY, hintY;
    } cases[] = {
        {"no counter", 11, 0, false, false, "", 0, 10.0f, 0.0f},
        {"no counter in mode 16: the hint line sits lower", 16, 0, true, false, "", 0, 10.0f, 20.0f},
        {"a counter", 11, 7, false, true, "7", 0, 10.0f, 0.0f},
        {"a flagged counter pushes both down", 11, 7, true, true, "7", 1, 25.0f, 10.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClientBattleState state;
        decodeModeValues(state, c.mode, {});
        state.snapshotValue = c.counter;
        state.snapshotFlag = c.flag;
        BattleHud hud;
        // The odd starting height shows that the update writes the position every time, including
        // the rows where it ends up at its resting place of 10.
        hud.waveCountdownPanel.y = 99.0f;
        hud.updateModeCounters(state, BattleHudFrame());
        EXPECT_EQ(hud.modeCounterPanelShown, c.shown);
        if (c.shown) {
            EXPECT_EQ(hud.modeCounterText, String(c.text));
            EXPECT_EQ(hud.modeCounterFrame, c.panelFrame);
        }
        EXPECT_FLOAT_EQ(hud.waveCountdownPanel.y, c.waveY);
        EXPECT_FLOAT_EQ(hud.firstHintLineY, c.hintY);
        // The counter is remembered even when its panel is hidden, so 0 is stored as well and a
        // later update has the true previous value.
        EXPECT_EQ(hud.lastCounterValue, c.counter);
    }
}

// Modes 5, 22 and 23 read a holder from the set, and only while play has started: the mode 23 row
// names side 1 but shows no flag. Mode 16 ignores both fields and uses the two event ticks, one
// per side. A flag stays up while fewer than 40 ticks have passed: 500 - 461 = 39 shows it, 500 -
// 460 = 40 does not.
TEST(ObjectiveWidgetsTest, SideFlagsFollowTheModesState) {
    const struct {
        const char* what;
        int32_t mode;
        bool started;
        int32_t stateValue;
        std::vector<int32_t> eventTicks;
        int32_t displayTick;
        bool a, b;
    } cases[] = {
        {"mode 5 running, side 0 holds it", 5, true, 0, {}, 0, true, false},
        {"mode 22 running, side 1 holds it", 22, true, 1, {}, 0, false, true},
        {"mode 23 not running", 23, false, 1, {}, 0, false, false},
        {"mode 16: side 1 scored 39 ticks ago", 16, false, 0, {0, 461}, 500, false, true},
        {"mode 16: 40 ticks is too long ago", 16, false, 0, {460, 0}, 500, false, false},
        {"other modes have no flags", 1, true, 0, {}, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClientBattleState state;
        decodeModeValues(state, c.mode, c.eventTicks);
        state.currentSet->playStarted = c.started;
        state.currentSet->startValue = c.stateValue;
        state.displayTick = c.displayTick;
        BattleHud hud;
        hud.updateTeamFlags(state);
        EXPECT_EQ(hud.teamFlagA, c.a);
        EXPECT_EQ(hud.teamFlagB, c.b);
    }
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

// Arguments in order are the state, the local team, the own character, the pointer's index and
// three outputs. Distances are measured from the own character at (1000, 1000), so the objects
// below are placed mostly along one line, where the gaps are easy to read off.
TEST(ObjectivePointerTest, TheTargetFollowsTheModesObjective) {
    ObjectRow boss, fighter, gem, crate;
    boss.kind = 16, fighter.kind = 0, gem.kind = 45, crate.kind = 44;
    ClientCharacterObject own;
    own.x = 1000, own.y = 1000;
    // The kind picks the class to create, while the row carries the kind the modes look for, so
    // the two can be combined freely. Objects are appended, which makes the order of the calls the
    // set order that decides ties. The row's address is kept, so rows must outlive the state.
    const auto addObject = [](ClientBattleState& state, int32_t kind, const ObjectRow& row, int32_t x, int32_t y) {
        std::unique_ptr<ClientBattleObject> object;
        if (kind == ClientBattleObject::kItem) {
            object = std::make_unique<ClientGameObjectType3>();
        } else if (kind == ClientBattleObject::kAreaEffect) {
            object = std::make_unique<ClientGameObjectType2>();
        } else {
            object = std::make_unique<ClientCharacterObject>();
        }
        object->objectRow = &row;
        object->x = x, object->y = y;
        state.currentSet->objects.push_back(std::move(object));
    };
    int32_t x = 0, y = 0, frame = 0;
    {
        SCOPED_TRACE("mode 7: the snapshot's mode point, only with an own character");
        ClientBattleState state;
        decodeModeValues(state, 7, {50});
        state.currentSet->hasModePoint = true, state.currentSet->modePointX = 4000, state.currentSet->modePointY = 500;
        // Without an own character there is no target even though the snapshot supplies a point,
        // so callers must test the result before they use the outputs.
        EXPECT_FALSE(objectivePointerTarget(state, 0, nullptr, 0, x, y, frame));
        ASSERT_TRUE(objectivePointerTarget(state, 0, &own, 0, x, y, frame));
        EXPECT_EQ(x, 4000);
        EXPECT_EQ(y, 500);
        EXPECT_EQ(frame, -1);
    }
    {
        SCOPED_TRACE("mode 28: the focus character the snapshot places, then the nearest gem (a tie to the later)");
        ClientBattleState state;
        decodeModeValues(state, 28, {1, 3, 7000, 8000});
        // The gems at 1300 and 700 are both 300 away, and the later one wins. The crate is only 1
        // away but has another row kind, so it catches a search that takes any item. Pointer 0
        // uses the position in the last two mode values, pointer 1 the gems.
        addObject(state, ClientBattleObject::kItem, gem, 1300, 1000);
        addObject(state, ClientBattleObject::kItem, crate, 1001, 1000);
        addObject(state, ClientBattleObject::kItem, gem, 700, 1000);
        addObject(state, ClientBattleObject::kItem, gem, 5000, 1000);
        ASSERT_TRUE(objectivePointerTarget(state, 0, &own, 0, x, y, frame));
        EXPECT_EQ(x, 7000);
        EXPECT_EQ(y, 8000);
        ASSERT_TRUE(objectivePointerTarget(state, 0, &own, 1, x, y, frame));
        EXPECT_EQ(x, 700);
        EXPECT_EQ(y, 1000);
        // With a leading 0 the snapshot places no focus character, and pointer 0 has no target. It
        // does not fall back to the gems, which belong to pointer 1.
        decodeModeValues(state, 28, {0});
        EXPECT_FALSE(objectivePointerTarget(state, 0, &own, 0, x, y, frame));
    }
    {
        SCOPED_TRACE("mode 27: the nearest character of row kind 20 or area of row kind 31");
        ObjectRow target, zone, otherZone;
        target.kind = 20, zone.kind = 31, otherZone.kind = 30;
        ClientBattleState state;
        decodeModeValues(state, 27, {0});
        addObject(state, ClientBattleObject::kCharacter, target, 3000, 1000);
        addObject(state, ClientBattleObject::kAreaEffect, zone, 1600, 1000);
        addObject(state, ClientBattleObject::kAreaEffect, otherZone, 1100, 1000);
        // Class and row kind must match together. This character is 50 away and the area of kind
        // 30 is 100 away, both nearer than the valid area at 600, so the result of 1600 shows that
        // each was passed over.
        addObject(state, ClientBattleObject::kCharacter, zone, 1050, 1000); // a character of kind 31 is no objective
        EXPECT_FALSE(objectivePointerTarget(state, 0, nullptr, 0, x, y, frame));
        ASSERT_TRUE(objectivePointerTarget(state, 0, &own, 0, x, y, frame));
        EXPECT_EQ(x, 1600);
        // At 400 this character is 600 from the own one, exactly as far as the area at 1600. The
        // later object wins a tie, so the comparison has to accept equal distances.
        addObject(state, ClientBattleObject::kCharacter, target, 400, 1000); // as near as the area, and later
        ASSERT_TRUE(objectivePointerTarget(state, 0, &own, 0, x, y, frame));
        EXPECT_EQ(x, 400);
    }
    {
        SCOPED_TRACE("other pointing modes: the first character of row kind 1 or 16");
        ClientBattleState state;
        decodeModeValues(state, 10, {80});
        // These modes take the first match in set order, not the nearest object. The fighter comes
        // first and is still skipped, because its row kind is neither 1 nor 16.
        addObject(state, ClientBattleObject::kCharacter, fighter, 10, 10);
        addObject(state, ClientBattleObject::kCharacter, boss, 6000, 200);
        ASSERT_TRUE(objectivePointerTarget(state, 1, &own, 1, x, y, frame));
        EXPECT_EQ(x, 6000);
        EXPECT_EQ(y, 200);
        state.gameMode = 1; // the team battle points at nothing
        EXPECT_FALSE(objectivePointerTarget(state, 1, &own, 1, x, y, frame));
    }
}

TEST(ObjectivePointerTest, ACarriedObjectiveIsPointedAtBySideAndFramedByItsCarrier) {
    // A carried objective (team -1 while free, else its carrier's) stands before a boss in set order.
    ObjectRow carried, boss;
    carried.kind = kCarrierRowKind, boss.kind = 16;
    ClientCharacterObject own;
    own.x = own.y = 1000;
    // Pointer 0 follows the carried objective while it is free or with the own team, pointer 1
    // while the other team has it. The pointer that does not follow it goes to the boss instead,
    // with frame -1. Own and other are relative to the local team: carrier team 1 gives frame 2 to
    // team 0 but frame 1 to team 1.
    const struct {
        int32_t carrierTeam, localTeam, pointer;
        bool atCarried; // else the boss behind it
        int32_t frame;
    } cases[] = {
        {-1, 0, 0, true, 0},  {-1, 0, 1, false, -1}, // free: the own side's pointer
        {0, 0, 0, true, 1},   {0, 0, 1, false, -1},  // carried by the own team
        {1, 0, 1, true, 2},   {1, 0, 0, false, -1},  // carried by the other team
        {1, 1, 0, true, 1},   {0, 1, 1, true, 2},    // the same seen from team 1
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "carrier team " << c.carrierTeam << ", local team " << c.localTeam
                                        << ", pointer " << c.pointer);
        ClientBattleState state;
        decodeModeValues(state, 21, {0, 0});
        for (const ObjectRow* row : {&carried, &boss}) {
            auto object = std::make_unique<ClientCharacterObject>();
            object->objectRow = row;
            object->team = row == &carried ? c.carrierTeam : 1 - c.localTeam;
            object->x = row == &carried ? 2000 : 5000;
            object->y = 700;
            state.currentSet->objects.push_back(std::move(object));
        }
        // Starting the frame at 7, a value no row expects, reveals a call that finds a target but
        // forgets to write the frame.
        int32_t x = 0, y = 0, frame = 7;
        ASSERT_TRUE(objectivePointerTarget(state, c.localTeam, &own, c.pointer, x, y, frame));
        EXPECT_EQ(x, c.atCarried ? 2000 : 5000);
        EXPECT_EQ(frame, c.frame);
    }
}

// The line runs from (500, 300) on a screen of 1024 by 576, and the pointer stops 60 points inside
// the edge, so at 964 on the right and 516 below. Towards (-300, -300) the height of 60 is reached
// after 0.4 of the way, where x is 500 - 320 = 180; the left limit would come only at 0.55. Angles
// run clockwise from straight up, which makes that direction 307.
TEST(ObjectivePointerTest, AnOffScreenTargetPlacesThePointerInsideTheEdge) {
    const struct {
        const char* what;
        float toX, toY;
        bool placed;
        float x, y;
        int32_t angle;
    } cases[] = {
        {"inside the screen", 900.0f, 300.0f, false, 0.0f, 0.0f, 0},
        {"an objective short of the 10-point margin counts as on the screen", 1010.0f, 300.0f, false, 0.0f, 0.0f, 0},
        {"one past the margin is off the screen", 1015.0f, 300.0f, true, 964.0f, 300.0f, 90},
        {"off to the right", 1500.0f, 300.0f, true, 964.0f, 300.0f, 90},
        {"off below", 500.0f, 900.0f, true, 500.0f, 516.0f, 180},
        {"off above and left: the top edge is met first", -300.0f, -300.0f, true, 180.0f, 60.0f, 307},
        {"a target thrown far off by a wild position still points the right way", 3.0e9f, 300.0f, true, 964.0f, 300.0f, 90},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ObjectivePointer pointer;
        pointer.alpha = 0.4f;
        placeObjectivePointer(pointer, 500.0f, 300.0f, c.toX, c.toY, 0.0f, 0.0f, 1024.0f, 576.0f);
        // Each call counts either as a placement or as an on-screen frame, not as both. A
        // placement also restores full opacity at once; the on-screen case leaves the alpha for
        // the fade.
        EXPECT_EQ(pointer.placements, c.placed ? 1 : 0);
        EXPECT_EQ(pointer.onScreenFrames, c.placed ? 0 : 1);
        if (c.placed) {
            EXPECT_FLOAT_EQ(pointer.alpha, 1.0f);
            EXPECT_NEAR(pointer.x, c.x, 1.0f);
            EXPECT_NEAR(pointer.y, c.y, 1.0f);
            EXPECT_EQ(pointer.angle, c.angle);
        } else {
            EXPECT_FLOAT_EQ(pointer.alpha, 0.4f); // left where it was, fading
        }
    }
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

// Players 0 (local) and 1 on team 0, players 2 and 3 on team 1, with their scores.
void panelPlayers(ClientBattleState& state, std::vector<int32_t> scores) {
    // The player list is reset before the entries are appended in index order, so player(i) can be
    // used to reach player i later. The scores are indexed without a check, so callers must pass
    // at least four.
    state.resetPlayers(4);
    for (int32_t i = 0; i < 4; ++i) {
        auto entry = std::make_unique<BattlePlayerEntry>();
        entry->index = i;
        entry->team = i < 2 ? 0 : 1;
        entry->score = scores[static_cast<size_t>(i)];
        state.appendPlayer(std::move(entry));
    }
    state.localPlayerIndex = 0;
    state.localTeam = 0;
}

// The leader follows from the summed scores, 3 against 1 at first and 3 against 5 after the
// change. The HUD is kept across all the updates, since the restart count only means something
// against the countdown it has already shown.
TEST(TeamScorePanelTest, TheFinalCountdownNamesTheLeadingSideInItsColour) {
    ClientBattleState state;
    panelPlayers(state, {3, 0, 1, 0});
    state.gameMode = 0;
    state.modeTuningB = 18;
    state.leadDeadlineTick = 1000;
    state.tick = 900;
    BattleHud hud;
    hud.updatePanels(state, {}, 0.05f);
    EXPECT_EQ(hud.centreTitle, String("Final countdown"));
    EXPECT_EQ(hud.centreSideText, String("Your team"));
    EXPECT_EQ(hud.centreSideTint[0], 55);
    EXPECT_EQ(hud.centreSideTint[1], 227);
    EXPECT_EQ(hud.centreSideTint[2], 247);
    EXPECT_EQ(hud.messagePanelRestarts, 1);
    hud.updatePanels(state, {}, 0.05f); // the same countdown runs on: the panel is not restarted
    EXPECT_EQ(hud.messagePanelRestarts, 1);
    // The enemy takes the lead: a new countdown, told in red.
    const_cast<BattlePlayerEntry*>(state.player(2))->score = 5;
    state.leadDeadlineTick = 1200;
    hud.updatePanels(state, {}, 0.05f);
    EXPECT_EQ(hud.centreSideText, String("Enemy team"));
    EXPECT_EQ(hud.centreSideTint[0], 255);
    EXPECT_EQ(hud.centreSideTint[1], 0);
    EXPECT_EQ(hud.centreSideTint[2], 0);
    EXPECT_EQ(hud.messagePanelRestarts, 2);
    EXPECT_TRUE(hud.centreMarkup);
}

// The steps share one HUD and must run in this order, because each is judged against the score
// before it. An unchanged 5 keeps the bar playing, the fall to 3 stops it on that frame, and 14 of
// 10 is held at the last frame, 10.
TEST(TeamScorePanelTest, TheScoreBarPlaysForwardOnARiseAndStopsOnAFall) {
    ClientBattleState state;
    panelPlayers(state, {2, 0, 0, 0});
    state.gameMode = 1;
    BattleHudFrame frame;
    frame.targetScore = 10; // 11 frames: a point is a frame
    BattleHud hud;
    const struct {
        int32_t ownScore;
        int32_t frame;
        bool playing;
    } steps[] = {{2, 2, true}, {5, 5, true}, {5, 5, true}, {3, 3, false}, {14, 10, true}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.ownScore);
        const_cast<BattlePlayerEntry*>(state.player(0))->score = s.ownScore;
        hud.updatePanels(state, frame, 0.05f);
        EXPECT_EQ(hud.panels[0].scoreBarFrame, s.frame);
        EXPECT_EQ(hud.panels[0].scoreBarPlaying, s.playing);
    }
}

TEST(TeamScorePanelTest, ModeEighteensAreaPanelShowsTheArenaStillToTake) {
    const struct {
        int32_t remaining, tiles;
        const char* text;
        int32_t frame;
    } cases[] = {{37, 120, "31%", 70}, {120, 120, "100%", 0}, {0, 120, "0%", 100}, {1, 1000, "1%", 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.remaining);
        ClientBattleState state;
        panelPlayers(state, {0, 0, 0, 0});
        decodeModeValues(state, 18, {90, c.remaining});
        BattleHudFrame frame;
        frame.tileCount = c.tiles;
        BattleHud hud;
        hud.updatePanels(state, frame, 0.05f);
        ASSERT_TRUE(hud.areaPanelShown);
        EXPECT_EQ(hud.areaPanelText, String(c.text));
        EXPECT_EQ(hud.areaBarFrame, c.frame);
        EXPECT_FLOAT_EQ(hud.panels[0].valueBoxY, 70.0f);
    }
    // Without the arena's size nothing is divided: the panel stays hidden.
    ClientBattleState state;
    decodeModeValues(state, 18, {90, 5});
    BattleHud hud;
    hud.updatePanels(state, BattleHudFrame(), 0.05f);
    EXPECT_FALSE(hud.areaPanelShown);
}

// In mode 11 the event number is the side that took the wave, read against local team 0 from
// panelPlayers, and 2 announces the last wave. Mode 18 goes by the frame's wave index instead,
// where 1 has its own text and 3 the general one. A null text in the table marks the row that must
// fall back to the plain banner.
TEST(TeamScorePanelTest, TheObjectiveBannerSaysWhatTheModesEventWas) {
    const struct {
        const char* what;
        int32_t mode, event, value, wave;
        const char* text;
        int32_t fontSize;
    } cases[] = {
        {"mode 11, own team took the wave (event 0)", 11, 0, 4, 0, "Your team took 4!", 30},
        {"mode 11, the enemy took it (event 1)", 11, 1, 2, 0, "The enemy took 2!", 30},
        {"mode 11, the last wave", 11, 2, 0, 0, "The final wave is here!", 30},
        {"mode 18, first wave", 18, -1, 0, 1, "The arena starts to close!", 0},
        {"mode 18, a later wave", 18, -1, 0, 3, "The arena closes further!", 0},
        {"mode 10 without a text for its wave: the plain objective banner", 10, -1, 0, 7, nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClientBattleState state;
        panelPlayers(state, {0, 0, 0, 0});
        state.gameMode = c.mode;
        BattleHud hud;
        hud.objectiveEvent = c.event;
        hud.objectiveEventValue = c.value;
        // The banner has to be running when the panels are updated, and one step of 0.05 s does
        // not use up its 1 s.
        hud.objectiveBannerTime = 1.0f;
        BattleHudFrame frame;
        frame.waveIndex = c.wave;
        frame.remainingSeconds = 100;
        hud.updatePanels(state, frame, 0.05f);
        // The texts are the sample language's when loaded, else the built-in ones (the same words).
        EXPECT_EQ(hud.centreMessage, c.text != nullptr ? String(c.text) : battleHudText("TID_HUD_BANNER_OBJECTIVE"));
        EXPECT_EQ(hud.centreFontSize, c.fontSize);
        EXPECT_TRUE(hud.centreMarkup);
    }
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

// The pointer takes the turn its character's visual measured on the screen; a turn outside 0..359 (or
// none) leaves it to the line between the screen points, and a target on the screen turns nothing.
TEST(ObjectivePointerTest, APointerTakesTheTurnItsCharacterSeesOnTheScreen) {
    // The turned cases are chosen so that the given turn differs from the line on the screen: 75
    // against 90 to the right, and 0 against 180 below. A given 0 must be accepted, so the check
    // cannot treat zero as missing. Both -1 and 360 fall outside the range and leave the screen
    // line in charge.
    const struct {
        const char* what;
        float toX, toY;
        int32_t given;
        int32_t angle;
        int32_t placements;
    } cases[] = {
        {"the visual's turn is taken over the screen line", 1500.0f, 300.0f, 75, 75, 1},
        {"a turn of 0 is a turn", 500.0f, 900.0f, 0, 0, 1},
        {"none: along the screen line", 500.0f, 900.0f, -1, 180, 1},
        {"a full circle is no turn of its own", 1500.0f, 300.0f, 360, 90, 1},
        {"on the screen the pointer keeps its old turn", 900.0f, 300.0f, 75, 12, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ObjectivePointer pointer;
        // The old turn of 12 matches none of the other expected angles, so the last row can tell a
        // pointer that was left alone from one that was turned.
        pointer.angle = 12;
        placeObjectivePointer(pointer, 500.0f, 300.0f, c.toX, c.toY, 0.0f, 0.0f, 1024.0f, 576.0f, c.given);
        EXPECT_EQ(pointer.placements, c.placements);
        EXPECT_EQ(pointer.angle, c.angle);
    }
}

} // namespace
} // namespace ql::test
