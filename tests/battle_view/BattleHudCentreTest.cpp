/*
 * Drives the HUD's per-frame update with hand-set battle states and reads back the centre's
 * fields. Each test fills a ClientBattleState, presets on the BattleHud the timers or last values
 * its case depends on, calls updatePanels with a filled or default frame and compares the results.
 * The HUD keeps values from one call to the next, so most tables build fresh objects for each row,
 * while other steps reuse one HUD to follow a change. A step of zero seconds is passed where a
 * preset time has to be judged as it was set.
 */
#include <gtest/gtest.h>

#include "HudPlayers.h"

#include <memory>
#include <vector>

#include "battle_view/hud/BattleHud.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ClientBattleState.h"
#include "core/LocalizedText.h"

// The centre message between the team panels as the HUD sets it each frame: what it says (the time left,
// the end of the battle, the overtime, the round results, the objective banner, the running score
// announcement), when it hides, its scale, colour and markup, and the lead markers it shows with it.

namespace ql::test {
namespace {


TEST(BattleHudCentreTest, TheCentreSaysTheTimeTheEndTheOvertimeOrTheRoundsResult) {
    constexpr float kTimer = 1.5f; // the timer panel's scale this frame
    const struct {
        const char* what;
        int32_t mode;
        int32_t remaining;
        int32_t outcome;
        bool overtimeStart, endedByScore;
        float bannerTime;
        bool roundOver, roundResultShown;
        // The newest decided entry picks the round's message: {1, 0, -1} ends its decided part in
        // 0 and reads as won, {0, 1, -1} ends it in 1 and reads as lost. An entry of -1 is a round
        // without a result.
        std::vector<int32_t> roundResults;
        // Visible does not imply a text: the centre is also up with an empty message when the time
        // is out but no result is known, and in the mode 10 row.
        bool visible;
        String message;
        // Worked from a timer scale of 1.5: the last seconds and the round messages add 0.38 to
        // make 1.88, the timeout, end and overtime messages add 0.18 to make 1.68, and a round won
        // or lost shrinks 1.88 by 0.7 to 1.316.
        float scale;
    } cases[] = {
        {"plenty of time: nothing to say", 1, 100, -1, false, false, 0.0f, false, false, {}, false, String(), 0.0f},
        {"unknown time left counts as plenty", 1, -1, -1, false, false, 0.0f, false, false, {}, false, String(), 0.0f},
        {"the last 15 s count down", 1, 15, -1, false, false, 0.0f, false, false, {}, true, String("15"), kTimer + 0.38f},
        {"time up, the result not known yet", 1, 0, -1, false, false, 0.0f, false, false, {}, true, String(), kTimer + 0.18f},
        {"time up, the result known", 1, 0, 0, false, false, 0.0f, false, false, {}, true, String("TID_HUD_ENDED"),
         kTimer + 0.18f},
        {"ended by score before the time", 1, 40, 1, false, true, 0.0f, false, false, {}, true, String("TID_HUD_ENDED"),
         kTimer + 0.18f},
        {"the overtime starts", 1, 0, -1, true, false, 0.0f, false, false, {}, true,
         localizedTextOr("TID_HUD_OVERTIME", "Overtime!"), kTimer + 0.18f},
        {"the overtime's banner runs", 1, 58, -1, false, false, 2.0f, false, false, {}, true,
         localizedTextOr("TID_HUD_OVERTIME", "Overtime!"), kTimer + 0.18f},
        {"modes 8, 10, 18 and 29 end silently", 10, 0, 0, false, false, 0.0f, false, false, {}, true, String(),
         kTimer + 0.18f},
        {"the showdown's own end", 6, 0, 1, false, false, 0.0f, false, false, {}, true, String("TID_HUD_SHOWDOWN_OVER"),
         kTimer + 0.18f},
        {"a single round over", 20, 100, 0, false, false, 0.0f, true, true, {0}, true, String("TID_HUD_ENDED"),
         kTimer + 0.38f},
        {"between rounds, no result yet", 20, 100, -1, false, false, 0.0f, true, false, {0, -1, -1}, true,
         String("TID_HUD_ROUND_RUNNING"), kTimer + 0.38f},
        {"a round won", 20, 100, -1, false, false, 0.0f, true, true, {1, 0, -1}, true, String("TID_HUD_ROUND_WON"),
         0.7f * (kTimer + 0.38f)},
        {"a round lost", 20, 100, -1, false, false, 0.0f, true, true, {0, 1, -1}, true, String("TID_HUD_ROUND_LOST"),
         0.7f * (kTimer + 0.38f)},
        {"the last round won, the battle over", 20, 100, 0, false, false, 0.0f, true, true, {1, 0, 0}, true,
         String("TID_HUD_LAST_ROUND_WON"), 0.7f * (kTimer + 0.38f)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClientBattleState state;
        hudPlayers(state, {2, 0, 1, 0});
        state.gameMode = c.mode;
        state.battleOutcome = c.outcome;
        state.modePhaseActive = c.roundOver;
        // While this flag is false a finished round gives the running text, even though the first
        // entry of the results is already filled.
        state.modePhaseOutside = c.roundResultShown;
        state.roundResults = c.roundResults;
        BattleHud hud;
        BattleHudFrame frame;
        frame.remainingSeconds = c.remaining;
        frame.overtimeStart = c.overtimeStart;
        frame.endedByScore = c.endedByScore;
        frame.bannerTime = c.bannerTime;
        frame.timerPanelScale = kTimer;
        hud.updatePanels(state, frame, 0.05f);
        EXPECT_EQ(hud.centreVisible, c.visible);
        // The local team leads: its marker shows with every message, and neither shows without one.
        EXPECT_EQ(hud.panels[0].leadMarker, c.visible);
        EXPECT_FALSE(hud.panels[1].leadMarker);
        if (c.visible) {
            EXPECT_EQ(hud.centreMessage, c.message);
            EXPECT_NEAR(hud.centreScale, c.scale, 1e-5f);
            EXPECT_EQ(hud.centreColour, 0x99000000u);
            EXPECT_TRUE(hud.centreMarkup);
            EXPECT_FALSE(hud.centreCountdown);
        }
    }
}

TEST(BattleHudCentreTest, AnAnnouncementTakesTheCentreInItsColourWithoutMarkupAndItsSummaryAfterTheEnd) {
    ClientBattleState state;
    hudPlayers(state, {3, 0, 1, 0});
    state.gameMode = 17;
    BattleHud hud;
    // The announcement takes its scale from the timer text, so this has to be set before the
    // update: 1.2 plus 0.18 gives 1.38.
    hud.timerTextScale = 1.2f;
    hud.scoreEvents.push_back({String("103"), 1, 1, 0, 3});
    hud.announcementTime = 1.0f;
    BattleHudFrame frame;
    frame.remainingSeconds = 100;
    hud.updatePanels(state, frame, 0.05f);
    EXPECT_TRUE(hud.centreVisible);
    EXPECT_EQ(hud.centreMessage, String("TID_HUD_ANNOUNCE_OTHER_TEAM"));
    EXPECT_EQ(hud.centreColour, 0x99660000u);
    EXPECT_FALSE(hud.centreMarkup);
    EXPECT_NEAR(hud.centreScale, 1.38f, 1e-5f); // held at the timer text's scale + 0.18
    EXPECT_TRUE(hud.panels[0].leadMarker);

    // Popping in over its first third of a second and out over its last.
    const struct {
        float time, scale;
    } steps[] = {{0.0f, 0.0f}, {3.5f, 0.0f}, {2.0f, 1.38f}};
    for (const auto& step : steps) {
        // The start is probed at 0.0001 s, which keeps the time above zero. The scale there may
        // sit slightly above 0, and the tolerance of 2e-3 allows for it.
        hud.announcementTime = step.time > 0.0f ? step.time : 0.0001f;
        hud.updatePanels(state, frame, 0.0f);
        EXPECT_NEAR(hud.centreScale, step.scale, 2e-3f) << step.time;
    }

    // The battle ended by score while the announcement runs: the summary of the standing, in its colour.
    state.battleOutcome = 0;
    frame.endedByScore = true;
    frame.remainingSeconds = 30;
    // The event moves to team 0, and the expected colour moves with it from 0x99660000 to
    // 0x99000055.
    hud.scoreEvents.back().team = 0;
    hud.announcementTime = 1.0f;
    // With the battle over, the expected 1.18 is this panel scale of 1.0 plus 0.18; the text scale
    // of 1.2 set at the start would give 1.38.
    frame.timerPanelScale = 1.0f;
    hud.updatePanels(state, frame, 0.05f);
    EXPECT_EQ(hud.centreMessage, String("TID_HUD_ANNOUNCE_LEADING"));
    EXPECT_EQ(hud.centreColour, 0x99000055u);
    EXPECT_FALSE(hud.centreMarkup);
    EXPECT_NEAR(hud.centreScale, 1.18f, 1e-5f);
}

TEST(BattleHudCentreTest, TheObjectiveBannerShowsOnlyWithPlentyOfTimeAndNoOtherMessage) {
    const struct {
        const char* what;
        int32_t remaining;
        float objectiveTime;
        float bannerTime;
        bool shown;
        // A value of -1 marks a pop still under way, for which only an upper bound is checked; a
        // positive value multiplies the full scale of 1.0 + 0.18. Rows that expect no banner leave
        // it at 0 and do not read it.
        float k; // the banner's pop
    } cases[] = {
        {"popping in", 100, 0.1f, 0.0f, true, -1.0f},
        {"held", 100, 2.0f, 0.0f, true, 1.0f},
        {"not started", 100, 0.001f, 0.0f, false, 0.0f},
        {"the last 15 s take the centre", 15, 2.0f, 0.0f, false, 0.0f},
        {"the overtime's banner takes the centre", 100, 2.0f, 1.0f, false, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClientBattleState state;
        hudPlayers(state, {0, 0, 1, 0}); // the other team leads
        state.gameMode = 9;
        BattleHud hud;
        hud.timerTextScale = 1.0f;
        hud.objectiveBannerTime = c.objectiveTime;
        BattleHudFrame frame;
        frame.remainingSeconds = c.remaining;
        frame.bannerTime = c.bannerTime;
        hud.updatePanels(state, frame, 0.0f);
        // The banner is recognised by its text, since a visible centre can also hold the 15-second
        // count or the overtime message.
        const bool banner = hud.centreMessage == String("TID_HUD_BANNER_SHOWDOWN");
        EXPECT_EQ(banner, c.shown);
        if (c.shown) {
            EXPECT_TRUE(hud.centreVisible);
            EXPECT_TRUE(hud.panels[0].leadMarker); // the local panel writes the banner
            EXPECT_TRUE(hud.panels[1].leadMarker); // the other one leads
            if (c.k > 0.0f) {
                EXPECT_NEAR(hud.centreScale, 1.18f * c.k, 1e-5f);
            } else {
                EXPECT_LT(hud.centreScale, 1.18f);
            }
        }
    }
}

TEST(BattleHudCentreTest, TheFinalCountdownTitlesAndTintsTheLeadingSideAndStartsThePanelOnce) {
    const struct {
        const char* what;
        std::vector<int32_t> scores;
        bool ownMarker, otherMarker;
        const char* side;
        const char* sideText; // without loaded texts
        int32_t tint[3];
    } cases[] = {
        {"the local team leads", {3, 0, 1, 0}, true, false, "TID_HUD_SIDE_OWN", "Your team", {55, 227, 247}},
        {"the other team leads", {0, 0, 2, 0}, false, true, "TID_HUD_SIDE_OTHER", "Enemy team", {255, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClientBattleState state;
        hudPlayers(state, c.scores);
        state.gameMode = 0;
        state.modeTuningB = 18;
        state.leadDeadlineTick = 1000;
        BattleHud hud;
        // These ticks take the countdown from 16 to 15: (1000 - 690) x 50 - 100 is 15400 ms,
        // rounded up to 16, and tick 700 gives 14900 ms, rounded up to 15. Crossing a second must
        // not restart the panel.
        for (int32_t tick = 690; tick <= 700; ++tick) {
            state.tick = tick;
            hud.updatePanels(state, {}, 0.05f);
        }
        EXPECT_TRUE(hud.centreCountdown);
        EXPECT_EQ(hud.messagePanelRestarts, 1); // one countdown: the panel started once
        EXPECT_EQ(hud.panels[0].leadMarker, c.ownMarker);
        EXPECT_EQ(hud.panels[1].leadMarker, c.otherMarker);
        EXPECT_EQ(hud.centreTitle, localizedTextOr("TID_HUD_FINAL_COUNTDOWN_TITLE", "Final countdown"));
        EXPECT_EQ(hud.centreSideText, localizedTextOr(c.side, c.sideText));
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(hud.centreSideTint[i], c.tint[i]);
        }
        // A new deadline is a new countdown; its end leaves the title and side line empty.
        state.leadDeadlineTick = 1400;
        // The tick is still 700, so only the changed deadline can cause the second restart.
        hud.updatePanels(state, {}, 0.05f);
        EXPECT_EQ(hud.messagePanelRestarts, 2);
        // A deadline of 0 ends the countdown even though the scores, and so the lead, have not
        // changed.
        state.leadDeadlineTick = 0;
        hud.updatePanels(state, {}, 0.05f);
        EXPECT_FALSE(hud.centreCountdown);
        EXPECT_TRUE(hud.centreTitle.isEmpty());
        EXPECT_TRUE(hud.centreSideText.isEmpty());
    }
}

TEST(BattleHudCentreTest, TheFinalCountdownSpeaksFromFifteenPulsesAtSixteenAndIsSilentBelowOne) {
    // ms = (deadline - tick) x 50 - 100, in steps of 50 ms: the ticks nearest the edges, each entered from
    // the second before it. Just under 16 s speaks 15, 16 s only pulses, just under 1 s only pulses.
    const struct {
        int32_t ms;
        bool speaks;
        const char* voice;
    } cases[] = {{15950, true, "countdown_15"}, {16000, false, ""}, {1000, true, "countdown_1"}, {950, false, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ms);
        ClientBattleState state;
        hudPlayers(state, {3, 0, 1, 0});
        state.gameMode = 0;
        state.modeTuningB = 18;
        state.leadDeadlineTick = 100000;
        BattleHud hud;
        // Solves the formula for the tick: 15950 ms gives (15950 + 100) / 50 = 321 ticks before
        // the deadline, and putting that back yields 15950 again. The division is exact because
        // the rows are multiples of 50.
        const int32_t tick = 100000 - (c.ms + 100) / 50;
        const int32_t ms = (100000 - tick) * 50 - 100;
        // The pulse follows seconds rounded up, the voice whole seconds: 15950 ms has s = 15 + 1 =
        // 16 yet speaks 15, and 950 ms has s = 1 but a whole part of 0, so nothing is spoken. Only
        // full tenths round up; a leftover of 50 ms is dropped.
        const int32_t s = ms / 1000 + ((ms / 100) % 10 > 0 ? 1 : 0);
        hud.lastFinalSeconds = s + 1; // the second before
        state.tick = tick;
        hud.updatePanels(state, {}, 0.0f);
        EXPECT_EQ(hud.countdownVoices, c.speaks ? 1 : 0) << "ms " << ms;
        if (c.speaks) {
            // The size is asserted first since both entries are read next; the voice has to come
            // before the tick sound.
            ASSERT_EQ(hud.soundsPlayed.size(), 2u);
            EXPECT_EQ(hud.soundsPlayed[0], String(c.voice));
            EXPECT_EQ(hud.soundsPlayed[1], String("battle_timer_tick"));
        } else {
            EXPECT_TRUE(hud.soundsPlayed.empty());
        }
        EXPECT_FLOAT_EQ(hud.finalPulse, 1.0f); // every new second pulses
        // This is set in the silent rows too, so the flag does not tell whether a voice was
        // played.
        EXPECT_TRUE(hud.finalCountdownVoiced);
    }
}

} // namespace
} // namespace ql::test
