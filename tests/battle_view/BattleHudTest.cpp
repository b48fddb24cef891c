/*
 * Drives the kill feed, the battle HUD and its hints through hand-built states, with no battle
 * running. hudPlayers usually fills a ClientBattleState; the test then changes scores, kill lists
 * or objects in place, calls one of the HUD's update steps with a chosen frame time, and reads the
 * HUD's public fields and recorded sounds. Because the HUD compares a state with what it last saw,
 * several tests first run one update to set the starting values and only then make the change they
 * look at. Callbacks such as playSound and scheduleVoice are lambdas that record the calls.
 */
#include <gtest/gtest.h>

#include "HudPlayers.h"

#include <array>
#include <memory>
#include <vector>

#include "battle/BattleSnapshot.h"
#include "battle/ObjectRow.h"
#include "battle_view/hud/BattleHud.h"
#include "battle_view/hud/KillFeed.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/state/ObjectSet.h"
#include "battle_view/view/CharacterVisual.h"
#include "battle_view/view/TileMapView.h"
#include "core/LocalizedText.h"
#include "ui/ClipInit.h"
#include "data/CsvSection.h"
#include "data/CsvTable.h"
#include "data/GameData.h"

namespace ql::test {
namespace {


// Frames of 50 ms until the feed's first entry leaves; the seconds it was shown.
float secondsUntilFirstLeaves(KillFeed& feed, const KillFeedContext& context) {
    // The entry is recognised by its address, so the feed must not be given new entries while this
    // loop runs.
    const KillFeedEntry* first = feed.front();
    for (int frame = 1; frame < 400; ++frame) {
        feed.update(0.05f, context);
        // Two ways of leaving: another entry has moved to the front, or the queue has run empty
        // because the shown entry was the only one.
        if (feed.front() != first || feed.queued() == 0) {
            return frame * 0.05f;
        }
    }
    // Reached after 399 frames, or 19.95 s. The negative value lies outside the tolerance of the
    // expected times, so an entry that never leaves fails the test instead of hanging it.
    return -1.0f;
}

TEST(KillFeedTest, EntriesShowInOrderAndWaitingOnesHurryTheShownOne) {
    ClientBattleState state;
    hudPlayers(state);
    KillFeedContext context;
    context.state = &state;
    context.gameMode = 1;
    // In the hurried case the entry runs 0.3 s until 3.0 s are left, is cut to 1.2 s, and so shows
    // for 1.5 s in all. The entry with 0.7 s left is already below 1.2 s, and a cut to that value
    // would lengthen it.
    const struct {
        const char* what;
        float firstTime;
        int32_t queued;
        float shownSeconds;
    } cases[] = {
        {"alone: the full 3.3 s", KillFeedEntry::kShowSeconds, 1, 3.3f},
        // Fully in after 0.25 s; the next frame cuts 3.0 s left to 1.2 s.
        {"another waits: hurried", KillFeedEntry::kShowSeconds, 2, 1.5f},
        // Too little left to hurry.
        {"another waits, nearly done", 0.7f, 2, 0.7f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KillFeed feed(true, 160.0f);
        for (int32_t i = 0; i < c.queued; ++i) {
            KillFeedEntry entry;
            entry.killer = 2 + i;
            entry.victim = i;
            // Just the first entry gets the time of the case; a waiting one keeps its full time,
            // which does not run down before it is shown.
            entry.timeLeft = i == 0 ? c.firstTime : KillFeedEntry::kShowSeconds;
            feed.add(entry);
        }
        // The measured time is a whole number of 50 ms frames, so the tolerance is one frame and a
        // little for rounding.
        EXPECT_NEAR(secondsUntilFirstLeaves(feed, context), c.shownSeconds, 0.051f);
        EXPECT_FALSE(feed.banner().visible); // hidden between entries
        // The frame that removed the first entry left the banner hidden, so one more update is
        // needed to bring the second one up. The shown entry still counts as queued, which is why
        // the queue holds 1 and not 0.
        if (c.queued > 1) {
            feed.update(0.05f, context);
            ASSERT_EQ(feed.queued(), 1);
            EXPECT_EQ(feed.front()->victim, 1); // the next in order
            EXPECT_EQ(feed.banner().victimName, String("101"));
            EXPECT_EQ(feed.shownCount(), 2);
        }
    }
}

TEST(KillFeedTest, TheBannerSlidesInFromItsSideAndFadesAtTheEnd) {
    ClientBattleState state;
    hudPlayers(state);
    KillFeedContext context;
    context.state = &state;
    for (const bool fromLeft : {true, false}) {
        SCOPED_TRACE(fromLeft);
        KillFeed feed(fromLeft, 500.0f);
        // Killer, victim and value, in that order: player 2 takes out player 0 for a value of 1.
        feed.add({2, 0, 1});
        // A frame of almost no length starts the entry but hardly moves it, so the position read
        // is the starting one: 500 - 300 = 200 from the left, 500 + 300 = 800 from the right.
        feed.update(0.0001f, context);
        EXPECT_NEAR(feed.banner().x, fromLeft ? 200.0f : 800.0f, 1.0f); // starts 300 units out
        // Ten frames make 0.5 s, past the end of the slide but well before the fade, so the banner
        // stands at its resting place with full alpha.
        for (int i = 0; i < 10; ++i) {
            feed.update(0.05f, context);
        }
        EXPECT_NEAR(feed.banner().x, 500.0f, 0.01f);
        EXPECT_TRUE(feed.banner().timelinePlayed);
        EXPECT_FLOAT_EQ(feed.banner().alpha, 1.0f);
        // Stops inside the fade. The alpha is twice the time left, so the fade covers the last 0.5
        // s: with 0.3 s left it is 0.6.
        while (feed.front()->timeLeft > 0.3f) {
            feed.update(0.05f, context);
        }
        EXPECT_NEAR(feed.banner().alpha, 2.0f * feed.front()->timeLeft, 1e-5f);
    }
}

TEST(KillFeedTest, TheBannerShowsNamesValueAndColoursByMode) {
    ClientBattleState state;
    hudPlayers(state);
    const uint32_t colours[5] = {0x0000FF, 0xFF0000, 0x00FF00, 0xFFFF00, 0xFF00FF};
    // In mode 9 the victim's colour follows the team relation with or without the flag: player 1
    // is on the local team and takes entry 0 of the colours. The flag decides over value and
    // badge. Badge 2 equals the icon index of the killer's team 1 seen from team 0, and -1 means
    // no badge.
    const struct {
        const char* what;
        int32_t mode;
        bool hideInMode9;
        KillFeedEntry entry;
        const char* killerName;
        bool killerSide;
        const char* value;
        int32_t leftBadge;
        uint32_t victimColour;
    } cases[] = {
        {"a kill worth 2", 1, false, {2, 0, 2}, "102", true, "2", -1, 0xFF0000},
        {"no killer", 1, false, {-1, 0, -1}, "", false, "", -1, 0xFF0000},
        {"mode 28 shows no value", 28, false, {2, 0, 3}, "102", true, "", -1, 0xFF0000},
        {"mode 9 hides values: badges, team colours", 9, true, {2, 1, 1}, "102", true, "", 2, 0x0000FF},
        {"mode 9 without the flag", 9, false, {2, 1, 1}, "102", true, "1", -1, 0x0000FF},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KillFeedContext context;
        context.state = &state;
        context.gameMode = c.mode;
        context.hideValuesInMode9 = c.hideInMode9;
        context.relativeColours = colours;
        int32_t sounds = 0;
        // The argument is ignored; what counts is that one entry asks for one sound, also when it
        // has no killer.
        context.playKillSound = [&sounds](bool) { ++sounds; };
        KillFeed feed(true, 160.0f);
        feed.add(c.entry);
        feed.update(0.05f, context);
        const KillFeedBanner& banner = feed.banner();
        ASSERT_TRUE(banner.visible);
        EXPECT_EQ(banner.killerName, String(c.killerName));
        EXPECT_EQ(banner.killerSideVisible, c.killerSide);
        EXPECT_EQ(banner.valueText, String(c.value));
        EXPECT_EQ(banner.leftBadgeFrame, c.leftBadge);
        EXPECT_EQ(banner.victimColour, c.victimColour);
        EXPECT_EQ(sounds, 1);
    }
}

TEST(KillFeedTest, TeamRelationsSeenFromEachLocalTeam) {
    // Relation 0 is the own team. Other teams are numbered from 2 in team order with the own team
    // left out, so from team 2, team 0 is 2 and team 1 is 3. Relation 1 is the fallback for a team
    // outside the range on either side, such as -1, 5 or 7.
    const struct {
        int32_t local, team, relation;
    } cases[] = {{0, 0, 0}, {0, -1, 1}, {0, 1, 2}, {0, 2, 3}, {0, 3, 4}, {0, 7, 1}, {1, 0, 2}, {2, 1, 3},
                 {3, 0, 2}, {4, 2, 4},  {3, 3, 0}, {5, 0, 1}, {-1, 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.local << " sees " << c.team);
        EXPECT_EQ(teamRelation(c.local, c.team), c.relation);
        EXPECT_EQ(teamIconIndex(c.local, c.team), c.relation);
    }
    for (int32_t mode = 0; mode < 30; ++mode) {
        // Spelled out, the raised modes are 11, 17, 20, 21, 24, 25, 26 and 27; the loop also
        // proves that the other modes below 30 are not raised.
        const bool raised = mode == 11 || mode == 17 || (mode >= 20 && mode <= 27 && mode != 22 && mode != 23);
        EXPECT_EQ(isBannerRaisedMode(mode), raised) << mode;
    }
}

TEST(BattleHudTest, KillListsOfANewSnapshotFillTheTwoFeedsOnce) {
    ClientBattleState state;
    hudPlayers(state);
    // The feed takes the kill lists of one tick once, so the tick has to differ from the one the
    // HUD starts with, or the lists below would not be read.
    state.tick = 10;
    // A kill list belongs to the killer and holds pairs of victim and value. player() gives a
    // const entry, and the cast lets the test write what a snapshot would bring.
    const_cast<BattlePlayerEntry*>(state.player(2))->killList = {{0, 1}, {1, 1}}; // two of the local team
    const_cast<BattlePlayerEntry*>(state.player(0))->killList = {{3, 1}};
    const_cast<BattlePlayerEntry*>(state.player(1))->killList = {{2, -1}};       // no player brought it about
    BattleHud hud;
    hud.updateKillFeed(state, BattleHudFrame{}, 0.05f);
    // The victim's team picks the feed: players 0 and 1 go to the own deaths, players 3 and 2 to
    // the team's kills. Lists are read in player order, so player 0's kill stands before the one
    // from player 1's list.
    EXPECT_EQ(hud.killEntriesAdded, 4);
    EXPECT_EQ(hud.ownDeathFeed.queued(), 2);
    EXPECT_EQ(hud.teamKillFeed.queued(), 2);
    EXPECT_EQ(hud.teamKillFeed.front()->killer, 0);
    EXPECT_EQ(hud.killVoicesScheduled, 1); // the local player's kill
    // The same snapshot again adds nothing.
    hud.updateKillFeed(state, BattleHudFrame{}, 0.05f);
    EXPECT_EQ(hud.killEntriesAdded, 4);
    // A step of 4 s is longer than an entry's 3.3 s, so the first entry leaves and the one without
    // a killer, stored as -1, comes to the front.
    hud.teamKillFeed.update(4.0f, {});
    EXPECT_EQ(hud.teamKillFeed.front()->killer, -1);
}

TEST(BattleHudTest, TheKillSoundStaysSilentWhileTheSoundEffectsAreOff) {
    // Muting must stop only the sound. The kill is read and its banner shown in both cases, so a
    // muted player still sees the feed.
    const struct {
        bool muted;
        size_t sounds;
    } cases[] = {{false, 1u}, {true, 0u}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.muted ? "muted" : "sound on");
        ClientBattleState state;
        hudPlayers(state);
        state.tick = 10;
        const_cast<BattlePlayerEntry*>(state.player(2))->killList = {{0, 1}}; // one kill of the local team
        BattleHud hud;
        std::vector<String> played;
        hud.playSound = [&played](const char* name) { played.push_back(String(name)); };
        BattleHudFrame frame;
        frame.muted = c.muted;
        hud.updateKillFeed(state, frame, 0.05f);
        EXPECT_TRUE(hud.teamKillFeed.banner().visible || hud.ownDeathFeed.banner().visible)
            << "the banner shows either way";
        EXPECT_EQ(played.size(), c.sounds);
        for (const String& name : played) {
            // Which of the two sounds belongs to which side is left open here; the check is that
            // nothing but a kill sound was asked for.
            EXPECT_TRUE(name == String("kill_enemy") || name == String("kill_ally"));
        }
    }
}

TEST(BattleHudTest, AnnouncementMessagesRecogniseStreaksAndTheFirstScore) {
    // Mode 25 counts team scores; the scorer is player 0 of the local team, at display tick 1000.
    const struct {
        const char* what;
        std::vector<int32_t> earlierTicks; // the scorer's shown entries
        std::vector<int32_t> scores;
        int32_t points;
        const char* key;
        uint32_t colour;
    } cases[] = {
        {"three in 6 s, not two in 3 s", {980, 920}, {3, 0, 0, 0}, 1, "TID_HUD_STREAK_THREE_TEAM", 0x99000099u},
        {"two in 3 s", {980}, {2, 0, 0, 0}, 1, "TID_HUD_STREAK_TWO", 0x99000099u},
        {"four in 9 s", {980, 920, 840}, {4, 0, 0, 0}, 1, "TID_HUD_STREAK_FOUR", 0x99000099u},
        {"too old to count", {900, 800}, {1, 0, 0, 0}, 1, "TID_HUD_FIRST_SCORE", 0x99000099u},
        {"no rule: empty", {}, {5, 0, 3, 0}, 1, "", 0x99000099u},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClientBattleState state;
        hudPlayers(state, c.scores);
        state.gameMode = 25;
        state.displayTick = 1000;
        BattleHud hud;
        for (int32_t tick : c.earlierTicks) {
            // The current score is not part of the history, so a streak of three needs two earlier
            // entries here.
            hud.scoreEventHistory.push_back({String("100"), 0, 1, tick, 0});
        }
        hud.scoreEvents.push_back({String("100"), 0, c.points, 1000, 0});
        uint32_t colour = 0;
        // The target of 10 is passed directly and no team is close to it, which keeps messages
        // about the target out of these cases.
        EXPECT_EQ(hud.buildAnnouncementText(state, 25, 10, false, colour), String(c.key));
        EXPECT_EQ(colour, c.colour);
        // The sound goes with the message: an announcement without text is silent as well.
        EXPECT_EQ(hud.soundsPlayed.size(), c.key[0] != 0 ? 1u : 0u);
    }
}

TEST(BattleHudTest, ACollectedScoreStartsItsAnnouncementAtOnceAndTheNextFollowsInTheFrameOneEnds) {
    ClientBattleState state;
    hudPlayers(state);
    state.gameMode = 16;
    BattleHud hud;
    BattleHudFrame frame;
    frame.remainingSeconds = 100;
    // An entry's shown score is unset at first, and the first update only takes the current score
    // over. Without this call the changes below would be swallowed as starting values and no event
    // would arise.
    hud.update(state, frame, 0.05f); // the scores as they stand are no events
    EXPECT_EQ(hud.announcementTime, 0.0f);
    const_cast<BattlePlayerEntry*>(state.player(0))->score = 2;
    const_cast<BattlePlayerEntry*>(state.player(2))->score = 1;
    // (frame time, the announcement's time after it, entries waiting, entries shown)
    const struct {
        float dt, time;
        size_t waiting, history;
    } steps[] = {
        {0.05f, 0.06f, 2, 0},   // collected: started at 0.01, and this frame's time runs on it
        {3.0f, 3.06f, 2, 0},
        {0.5f, 0.001f, 1, 1},   // the first ends; the second starts in the same frame
        {0.05f, 0.051f, 1, 1},
        {3.5f, 0.0f, 0, 2},     // the last ends: none runs
        {0.05f, 0.0f, 0, 2},
    };
    for (size_t i = 0; i < std::size(steps); ++i) {
        hud.update(state, frame, steps[i].dt);
        EXPECT_NEAR(hud.announcementTime, steps[i].time, 1e-4f) << "step " << i;
        EXPECT_EQ(hud.scoreEvents.size(), steps[i].waiting) << "step " << i;
        EXPECT_EQ(hud.scoreEventHistory.size(), steps[i].history) << "step " << i;
    }
    // One for each of the two players who scored; the two idle steps at the end start nothing.
    EXPECT_EQ(hud.announcementsShown, 2);
}

TEST(BattleHudTest, AnnouncementsRunOneAtATimeAndAnEmptyOneEndsAtOnce) {
    ClientBattleState state;
    hudPlayers(state);
    state.gameMode = 16; // a mode that announces scores
    BattleHud hud;
    BattleHudFrame frame;
    frame.remainingSeconds = 100;
    // Takes the scores of 0 as shown, so that the changes below count as gains.
    hud.update(state, frame, 0.05f);
    EXPECT_TRUE(hud.scoreEvents.empty());
    // Two players score in the same frame: two events, shown one after the other.
    const_cast<BattlePlayerEntry*>(state.player(0))->score = 2;
    const_cast<BattlePlayerEntry*>(state.player(2))->score = 1;
    hud.update(state, frame, 0.05f);
    // Events come in player order, so player 0's two points stand first. Both are queued in this
    // frame, but just one announcement has started.
    ASSERT_EQ(hud.scoreEvents.size(), 2u);
    EXPECT_EQ(hud.scoreEvents[0].points, 2);
    EXPECT_EQ(hud.announcementsShown, 1);
    // 80 frames are 4 s: the first announcement has ended after 3.5 s and the second is still
    // running, so its text for the other team stands in the centre.
    for (int i = 0; i < 80; ++i) {
        hud.update(state, frame, 0.05f);
    }
    EXPECT_EQ(hud.scoreEventHistory.size(), 1u);
    EXPECT_EQ(hud.announcementsShown, 2);
    EXPECT_EQ(hud.centreMessage, String("TID_HUD_ANNOUNCE_OTHER"));

    // Mode 25 with no rule matching: the announcement ends in the frame it would show.
    ClientBattleState quiet;
    hudPlayers(quiet, {5, 0, 3, 0});
    quiet.gameMode = 25;
    BattleHud other;
    // Needed for the same reason as above: a score of 5 that is there from the start must not be
    // announced.
    other.update(quiet, frame, 0.05f); // the scores as they stand are no events
    // The gain from 5 to 6 is neither a streak nor the first score, so its message is empty. The
    // event still passes into the history, which keeps it from blocking a later one.
    const_cast<BattlePlayerEntry*>(quiet.player(0))->score = 6;
    other.update(quiet, frame, 0.05f);
    other.update(quiet, frame, 0.05f);
    EXPECT_TRUE(other.scoreEvents.empty());
    EXPECT_EQ(other.scoreEventHistory.size(), 1u);
    // The same frame shows the centre as without an announcement: with 100 s left, nothing.
    EXPECT_FALSE(other.centreVisible);
    EXPECT_TRUE(other.centreMessage.isEmpty());
}

TEST(BattleHudTest, ScorePanelsShowTheTeamValuesLeadAndPulse) {
    // A leading panel shows frame 1 and switches to 2 once 15 s are left; a panel that is behind
    // stays at 0. Mode 15 counts in whole millions, so 2500000 becomes 2, and its panel keeps
    // frame 0 although it leads.
    const struct {
        const char* what;
        int32_t mode;
        std::vector<int32_t> scores;
        int32_t remaining;
        int32_t ownValue, otherValue;
        int32_t ownFrame;
    } cases[] = {
        {"mode 5 leading, 16 s left", 5, {2, 1, 2, 0}, 16, 3, 2, 1},
        {"mode 5 leading, 15 s left", 5, {2, 1, 2, 0}, 15, 3, 2, 2},
        {"mode 5 behind", 5, {0, 1, 2, 0}, 15, 1, 2, 0},
        {"mode 15 in millions", 15, {2500000, 0, 1000000, 0}, 60, 2, 1, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClientBattleState state;
        hudPlayers(state, c.scores);
        state.gameMode = c.mode;
        BattleHud hud;
        BattleHudFrame frame;
        frame.remainingSeconds = c.remaining;
        frame.targetScore = 10;
        hud.updatePanels(state, frame, 0.05f);
        EXPECT_EQ(hud.panels[0].value, c.ownValue);
        EXPECT_EQ(hud.panels[1].value, c.otherValue);
        EXPECT_EQ(hud.panels[0].valueText, String::valueOf(c.ownValue));
        EXPECT_EQ(hud.panels[0].stateFrame, c.ownFrame);
        EXPECT_EQ(hud.panels[0].leads, c.ownValue > c.otherValue);
        // Integer division rounds down, and the frames are counted from 0, so a full score of 10
        // would reach the last frame, kScoreBarFrames - 1.
        EXPECT_EQ(hud.panels[0].scoreBarFrame, c.ownValue * (BattleHud::kScoreBarFrames - 1) / 10);
    }
    // A rise restarts the pulse (the value grows, then settles); a fall stops it at once.
    ClientBattleState state;
    hudPlayers(state, {3, 0, 0, 0});
    state.gameMode = 1;
    BattleHud hud;
    // The panel has shown no score yet, so the first 3 points already count as a rise and start
    // the pulse.
    hud.updatePanels(state, {}, 0.05f);
    EXPECT_GT(hud.panels[0].valueScale, 2.0f);
    // Twenty frames are 1 s, enough for the value to return to its normal size.
    for (int i = 0; i < 20; ++i) {
        hud.updatePanels(state, {}, 0.05f);
    }
    EXPECT_FLOAT_EQ(hud.panels[0].valueScale, 1.0f);
    const_cast<BattlePlayerEntry*>(state.player(0))->score = 5;
    hud.updatePanels(state, {}, 0.05f);
    // The pulse counts down from its start, so after one frame of 0.05 s nearly all of it must be
    // left.
    EXPECT_GT(hud.panels[0].pulse, 2.9f);
    const_cast<BattlePlayerEntry*>(state.player(0))->score = 1;
    hud.updatePanels(state, {}, 0.05f);
    EXPECT_EQ(hud.panels[0].pulse, 0.0f);
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

TEST(BattleHintsTest, OpeningAndLeadingHintsByModeTimeAndScore) {
    // Each case sets one input just inside or outside its limit. The lead hint needs both 20 s or
    // less and a real lead, so 21 s left or a tie of 2 to 2 falls back to the opening hint. In
    // mode 3 a second opening text follows, seen at 35 s and gone at 41 s.
    const struct {
        const char* what;
        int32_t mode;
        float hintTime;
        int32_t remaining;
        std::vector<int32_t> scores;
        const char* first;
    } cases[] = {
        {"mode 3, 20 s left, leading", 3, 5.0f, 20, {3, 0, 2, 0}, "TID_HUD_HINT_LEADING"},
        {"mode 3, 21 s left: the opening hint", 3, 5.0f, 21, {3, 0, 2, 0}, "TID_HUD_HINT_OPENING_3"},
        {"mode 3, 20 s left, tied", 3, 5.0f, 20, {2, 0, 2, 0}, "TID_HUD_HINT_OPENING_3"},
        {"mode 3 after 35 s", 3, 35.0f, 100, {0, 0, 0, 0}, "TID_HUD_HINT_OPENING_3_SECOND"},
        {"mode 3 after 41 s, no character: cleared", 3, 41.0f, 100, {0, 0, 0, 0}, ""},
        {"opening at exactly 30 s", 2, 30.0f, 100, {0, 0, 0, 0}, "TID_HUD_HINT_OPENING_2_TEAM0"},
        {"no opening at 30.01 s", 2, 30.01f, 100, {0, 0, 0, 0}, ""},
        {"mode 6 after 45 s", 6, 45.0f, 100, {0, 0, 0, 0}, "TID_HUD_HINT_SURVIVE"},
        {"mode 1 has none", 1, 0.0f, 100, {0, 0, 0, 0}, ""},
        {"mode 10 without a character", 10, 0.0f, 100, {0, 0, 0, 0}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClientBattleState state;
        hudPlayers(state, c.scores);
        state.gameMode = c.mode;
        BattleHud hud;
        hud.hintLines[1] = String("old");
        // The hint is chosen by the time before this frame's 0.05 s is added: at exactly 30 s the
        // opening hint still shows, which it would not at 30.05 s.
        hud.hintTime = c.hintTime;
        BattleHudFrame frame;
        frame.remainingSeconds = c.remaining;
        hud.updateHints(state, frame, 0.05f);
        EXPECT_EQ(hud.hintLines[0], String(c.first));
    }
}

TEST(BattleHintsTest, TheWarmUpKeysPerModeAndTheScoreMessagesInTheirColourOrder) {
    // Unknown modes such as -1 and 99 give an empty list, as do modes 1 and 16, so a caller can
    // pass any of these without a check of its own.
    const struct {
        int32_t mode;
        size_t hints;
    } cases[] = {{0, 9}, {2, 2}, {3, 10}, {5, 4}, {22, 4}, {6, 3}, {9, 4}, {8, 2}, {29, 2}, {10, 2}, {18, 2},
                 {17, 1}, {21, 3}, {23, 3}, {16, 0}, {1, 0}, {-1, 0}, {99, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        const std::vector<const char*> keys = battleHintKeys(c.mode);
        EXPECT_EQ(keys.size(), c.hints);
        for (const char* key : keys) {
            // The start hint of mode 29 shows at most once in a battle, so its key must not turn
            // up in any list.
            EXPECT_STRNE(key, "TID_HUD_HINT_COUNT_START") << "the one-time start hint is not warmed";
        }
    }
    // Game mode 17: the two plain messages, the tie, then the lead and trailing (blue), the two teams' (red).
    const std::vector<String> zone = battleScoreMessageKeys(17, nullptr);
    // The comparison goes by index, so a key moved to another place fails even if the set of keys
    // stays the same.
    const char* zoneKeys[] = {"TID_HUD_ANNOUNCE_OWN",      "TID_HUD_ANNOUNCE_OTHER",    "TID_HUD_ANNOUNCE_TIED",
                              "TID_HUD_ANNOUNCE_LEADING",  "TID_HUD_ANNOUNCE_TRAILING", "TID_HUD_ANNOUNCE_OWN_TEAM",
                              "TID_HUD_ANNOUNCE_OTHER_TEAM"};
    ASSERT_EQ(zone.size(), std::size(zoneKeys));
    for (size_t i = 0; i < zone.size(); ++i) {
        EXPECT_STREQ(zone[i].c_str(), zoneKeys[i]) << i;
    }
    // Another mode without a row: the plain messages the HUD shows in place of the row's four.
    const std::vector<String> plain = battleScoreMessageKeys(3, nullptr);
    // The first two keys come back in third and fourth place: once as the plain messages, once
    // standing in for the row's score texts. The duplicates are part of the expected list, so the
    // six entries must not be merged.
    const char* plainKeys[] = {"TID_HUD_ANNOUNCE_OWN", "TID_HUD_ANNOUNCE_OTHER", "TID_HUD_ANNOUNCE_OWN",
                               "TID_HUD_ANNOUNCE_OTHER", "TID_HUD_ANNOUNCE_OWN_FINAL", "TID_HUD_ANNOUNCE_OTHER_FINAL"};
    ASSERT_EQ(plain.size(), std::size(plainKeys));
    for (size_t i = 0; i < plain.size(); ++i) {
        EXPECT_STREQ(plain[i].c_str(), plainKeys[i]) << i;
    }
}

TEST(BattleHintsTest, TheSameHintKeepsItsPopAndTheHintsWaitForTheIntro) {
    ClientBattleState state;
    hudPlayers(state);
    state.gameMode = 2;
    BattleHud hud;
    BattleHudFrame frame;
    // Until the intro is done an update neither sets a hint nor counts a change, so the first hint
    // comes with the next call.
    frame.introDone = false;
    hud.updateHints(state, frame, 0.05f);
    EXPECT_EQ(hud.hintsChanged, 0);
    frame.introDone = true;
    hud.updateHints(state, frame, 0.05f);
    EXPECT_EQ(hud.hintsChanged, 1);
    // The pop starts in the same update that sets the text, and that frame's time already runs on
    // it.
    EXPECT_NEAR(hud.hintPop, BattleHud::kHintPopStart - 0.05f, 1e-5f);
    // Shown again each frame, the same text neither counts as a change nor restarts the pop; after the
    // 0.18 s delay the line pops at twice its size and shrinks back along the exponential pulse the other
    // HUD pulses share (1 + 2^(10 (2 (pop - 0.5) - 1)) with pop the time left), to its breathing size.
    const struct {
        int frame; // frames of 0.05 s since the hint came
        float scale;
    } pops[] = {{4, 1.7579f}, {6, 1.1895f}, {8, 1.0474f}, {10, 1.0118f}};
    // Starts at 1 because the update that brought the hint was already its first frame. The
    // counter goes on across the cases, so each one adds just the frames it still lacks.
    int shownFrames = 1;
    for (const auto& p : pops) {
        for (; shownFrames < p.frame; ++shownFrames) {
            hud.updateHints(state, frame, 0.05f);
        }
        EXPECT_NEAR(hud.hintLineScale[0], p.scale, 1e-3f) << "after " << p.frame << " frames";
    }
    EXPECT_EQ(hud.hintsChanged, 1);
    // Ten frames of 0.05 s in all. A restart of the pop would leave more than this.
    EXPECT_NEAR(hud.hintPop, BattleHud::kHintPopStart - 0.5f, 1e-5f);
    for (int i = 0; i < 40; ++i) {
        hud.updateHints(state, frame, 0.05f);
    }
    // Two seconds later the pop is over and the line only breathes, so a range from about 0.999 to
    // 1.031 is accepted and not one value.
    EXPECT_NEAR(hud.hintLineScale[0], 1.015f, 0.016f);
    // The result is known: the hints stop.
    state.battleOutcome = 0;
    // An outcome of 0 is a known result and not an unset one. The clock standing still shows that
    // the update returned before doing any hint work.
    const float time = hud.hintTime;
    hud.updateHints(state, frame, 0.05f);
    EXPECT_EQ(hud.hintTime, time);
}

TEST(BattleHintsTest, TheReviveCountdownOfMode9) {
    ClientBattleState state;
    hudPlayers(state);
    state.gameMode = 9;
    BattleHud hud;
    // With an opening hint out of the way, the first line can only be filled by the countdown.
    hud.hintTime = 100.0f; // past the opening hints
    BattleHudFrame frame;
    frame.reviveDelay = 4.35f;
    // The armed flag makes the next update start the countdown from the frame's reviveDelay;
    // without it the delay alone shows nothing.
    hud.reviveArmed = true; // the last teammate just left
    hud.updateHints(state, frame, 0.05f); // 4.3 s left: shows int(2.3 + 0.99) = 3
    EXPECT_EQ(hud.hintLines[0], String("TID_HUD_HINT_REVIVE"));
    EXPECT_TRUE(hud.hintShown);
    // The hint goes when less than 2 s are left: 4.3 - 2.0 = 2.3 still shows, 2.3 - 0.31 = 1.99 no
    // longer does. The number shown is counted down to that moment and not to 0.
    const struct {
        float dt;
        bool shown;
    } steps[] = {{2.0f, true}, {0.31f, false}};
    for (const auto& s : steps) {
        hud.updateHints(state, frame, s.dt);
        EXPECT_EQ(hud.hintShown, s.shown) << hud.reviveTime;
        EXPECT_EQ(hud.hintLines[0].length() != 0, s.shown);
    }
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

TEST(BattleHudTest, TheFinalCountdownSpeaksEachSecondFromFifteenAndEnds) {
    ClientBattleState state;
    hudPlayers(state, {3, 0, 1, 0});
    state.gameMode = 0;
    state.modeTuningB = 18;
    // The deadline is a tick. The expected times fit (998 - tick) / 20 seconds: tick 600 gives
    // 19.9, tick 678 gives 16.0 and tick 698 gives 15.0.
    state.leadDeadlineTick = 1000;
    BattleHud hud;
    std::vector<String> heard;
    hud.playSound = [&heard](const char* name) { heard.push_back(String(name)); };
    // Between ticks 698 and 978 one number falls due every 20 ticks, from 15 down to 1, which
    // makes 15 voices by tick 981. The end at tick 1000 changes the message but speaks nothing
    // more.
    const struct {
        int32_t tick;
        int32_t voices;
        const char* message;
    } steps[] = {
        {600, 0, ""},                        // 19.9 s: no countdown yet
        {678, 0, ""},                        // 16.0 s: pulses, speaks and shows nothing
        {698, 1, "TID_HUD_FINAL_COUNTDOWN"}, // 15.0 s speaks 15
        {981, 15, "TID_HUD_FINAL_COUNTDOWN"},
        {1000, 15, "TID_HUD_ENDED"},
    };
    // The tick is kept outside the loop over the steps, so the HUD sees every tick from 590 to
    // 1000 once, each with the 0.05 s that one tick lasts.
    int32_t tick = 590;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.tick);
        for (; tick <= s.tick; ++tick) {
            state.tick = tick;
            hud.updatePanels(state, {}, 0.05f);
        }
        EXPECT_EQ(hud.countdownVoices, s.voices);
        EXPECT_EQ(hud.centreMessage, String(s.message));
        EXPECT_TRUE(hud.panels[0].leadMarker); // the local team leads: its panel goes on
        EXPECT_FALSE(hud.panels[1].leadMarker);
    }
    // Each number, then the timer's tick.
    ASSERT_EQ(heard.size(), 30u);
    EXPECT_EQ(heard[0], String("countdown_15"));
    EXPECT_EQ(heard[1], String("battle_timer_tick"));
    EXPECT_EQ(heard[28], String("countdown_1"));
    EXPECT_EQ(heard[29], String("battle_timer_tick"));
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

TEST(BattleHudTest, TheScoreRaceShowsEachSidesStateAndFill) {
    // The states mean different things by mode. In modes 25 and 27 a lead gives 1, and a lead one
    // point from the target or in the last 29 s gives 2. In mode 28 a lead counts for nothing: 5
    // to 2 stays 0, one point from the target gives 1 and the last seconds give 2.
    const struct {
        const char* what;
        int32_t mode;
        std::vector<int32_t> scores;
        int32_t remaining;
        int32_t ownState, otherState;
        bool otherShown;
        int32_t ownFill;
    } cases[] = {
        {"level", 25, {2, 0, 2, 0}, 100, 0, 0, true, 16},
        {"ahead", 25, {5, 0, 2, 0}, 100, 1, 0, true, 10},
        {"one from the target", 25, {9, 0, 2, 0}, 100, 2, 0, true, 2},
        {"ahead in the last 29 s", 27, {5, 0, 2, 0}, 29, 2, 0, true, 10},
        {"mode 28: own side only", 28, {5, 0, 2, 0}, 100, 0, 0, false, 10},
        {"mode 28 near the target", 28, {9, 0, 2, 0}, 100, 1, 0, false, 2},
        {"mode 28, last 29 s", 28, {1, 0, 2, 0}, 20, 2, 0, false, 18},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClientBattleState state;
        hudPlayers(state, c.scores);
        state.gameMode = c.mode;
        BattleHud hud;
        BattleHudFrame frame;
        frame.targetScore = 10;
        frame.remainingSeconds = c.remaining;
        hud.updateScoreRace(state, frame);
        EXPECT_TRUE(hud.race[0].shown);
        EXPECT_EQ(hud.race[0].state, c.ownState);
        EXPECT_EQ(hud.race[1].shown, c.otherShown);
        // In mode 28 the other side is not shown, so its state is left unchecked.
        if (c.otherShown) {
            EXPECT_EQ(hud.race[1].state, c.otherState);
        }
        // The fill runs backwards, from empty at the high frames to full at 0. With a target of 10
        // each point takes off two frames: 1 gives 18, 2 gives 16, 5 gives 10 and 9 gives 2.
        EXPECT_EQ(hud.race[0].fillFrame, c.ownFill);
    }
    // Fill rules: a target of 0 gives the last-but-one frame; percentages stay within the clip.
    EXPECT_EQ(raceFillFrame(3, 0, 21), 19);
    EXPECT_EQ(raceFillFrame(30, 10, 21), 0);
    // With ten frames 55 percent leaves 45 open: 9 * 45 / 100 = 4.05, cut to 4. Values of -20 and
    // 250 are held to 0 and 100 first, so the frame stays between 0 and 9.
    const struct {
        int32_t percent, frame;
    } fills[] = {{100, 0}, {0, 9}, {55, 4}, {-20, 9}, {250, 0}};
    for (const auto& f : fills) {
        EXPECT_EQ(percentFillFrame(f.percent, 10), f.frame) << f.percent;
    }
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

TEST(BattleHudTest, ThePlacingFlashesWhiteWhenItImprovesAndRedWhenItDrops) {
    ClientBattleState state;
    // The rivals' scores of 5 and 3 stay fixed, so the own score alone decides the placing: 1 is
    // third, 4 is second, 9 is first and 2 is third again.
    hudPlayers(state, {0, 5, 3, 0});
    state.gameMode = 14;
    BattleHud hud;
    hud.updateCounters(state, 0.05f);
    EXPECT_EQ(hud.rankText, String("TID_HUD_NO_PLACING")); // below one point: no placing
    // The first placing after none does not count as an improvement, so it flashes red like a
    // drop. First place has a text colour of its own.
    const struct {
        int32_t ownScore;
        int32_t placing;
        bool improved;
        uint32_t colour;
    } steps[] = {{1, 3, false, 0xff44ee44u}, {4, 2, true, 0xff44ee44u}, {9, 1, true, 0xff8888ffu}, {2, 3, false, 0xff44ee44u}};
    for (const auto& s : steps) {
        SCOPED_TRACE(s.ownScore);
        const_cast<BattlePlayerEntry*>(state.player(0))->score = s.ownScore;
        // A frame of no length, so the flash is read at its full strength before any of it has
        // faded.
        hud.updateCounters(state, 0.0f);
        EXPECT_EQ(hud.lastRank, s.placing);
        EXPECT_EQ(hud.rankImproved, s.improved);
        EXPECT_EQ(hud.rankColour, s.colour);
        EXPECT_FLOAT_EQ(hud.rankAdd[0], 0.7f);
        // The first channel is raised in every flash, the second only on an improvement; that
        // difference makes the flash white or red.
        EXPECT_FLOAT_EQ(hud.rankAdd[1], s.improved ? 0.7f : 0.0f);
    }
    // The pop settles back to scale 1 and no added colour.
    for (int i = 0; i < 20; ++i) {
        hud.updateCounters(state, 0.05f);
    }
    EXPECT_FLOAT_EQ(hud.rankScale, 1.0f);
    EXPECT_FLOAT_EQ(hud.rankAdd[0], 0.0f);
    // The placing belongs to modes such as 14; after a change to mode 1 the update has to hide it
    // and not leave the old one standing.
    state.gameMode = 1;
    hud.updateCounters(state, 0.05f);
    EXPECT_FALSE(hud.rankShown);
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

TEST(BattleHintsTest, CounterHintsOfModes8And29HoldFiveSecondsAfterEachRise) {
    // Mode 8: the newest snapshot message's counter, its flag choosing the text and the sound.
    {
        ClientBattleState state;
        hudPlayers(state);
        state.gameMode = 8;
        state.currentSet = std::make_unique<ObjectSet>();
        BattleHud hud;
        // Past the opening hints, so the first line holds nothing but the counter's hint.
        hud.hintTime = 100.0f;
        BattleHudFrame frame;
        state.snapshotValue = 2;
        state.snapshotFlag = true;
        // The first value of 2 already counts as a rise, and this frame's 0.5 s is part of the 5 s
        // hold.
        hud.updateHints(state, frame, 0.5f);
        EXPECT_EQ(hud.hintLines[0], String("TID_HUD_HINT_COUNTER_FLAG"));
        ASSERT_EQ(hud.soundsPlayed.size(), 1u);
        EXPECT_EQ(hud.soundsPlayed[0], String("counter_rise_flag"));
        for (int i = 0; i < 8; ++i) {
            hud.updateHints(state, frame, 0.5f); // 4.5 s held in all
        }
        EXPECT_EQ(hud.hintLines[0], String("TID_HUD_HINT_COUNTER_FLAG"));
        // The tenth half second completes the hold of 5 s and the line is cleared in that same
        // update.
        hud.updateHints(state, frame, 0.5f);
        EXPECT_EQ(hud.hintLines[0], String());
        // The same counter again is no rise; a higher one shows again, without the flag's text.
        hud.updateHints(state, frame, 0.5f);
        EXPECT_EQ(hud.hintLines[0], String());
        // Only a higher value counts: the line stayed empty while the counter was still 2, and 3
        // starts a new hold. The flag is read again at each rise.
        state.snapshotValue = 3;
        state.snapshotFlag = false;
        hud.updateHints(state, frame, 0.5f);
        EXPECT_EQ(hud.hintLines[0], String("TID_HUD_HINT_COUNTER"));
        EXPECT_EQ(hud.soundsPlayed.back(), String("counter_rise"));
    }
    // Mode 29: the start hint once while no objective shows, then the first and further counts.
    {
        ClientBattleState state;
        hudPlayers(state);
        state.gameMode = 29;
        state.currentSet = std::make_unique<ObjectSet>();
        state.currentSet->modeValueA = 0;
        BattleHud hud;
        BattleHudFrame frame;
        hud.updateHints(state, frame, 0.1f);
        EXPECT_EQ(hud.hintLines[0], String("TID_HUD_HINT_COUNT_START"));
        state.snapshotValue = 1; // counted while the start hint holds: shown once the hold ends
        // Each pass of the loop runs 6 * 0.9 = 5.4 s, a little more than one hold of 5 s, so the
        // three passes see the start hint, the first count and then nothing, in turn.
        const char* shown[] = {"TID_HUD_HINT_COUNT_START", "TID_HUD_HINT_COUNT_FIRST", ""};
        for (const char* text : shown) {
            for (int i = 0; i < 6; ++i) {
                hud.updateHints(state, frame, 0.9f);
            }
            EXPECT_EQ(hud.hintLines[0], String(text)) << hud.hintHold;
        }
        // A jump from 1 to 3 gives a single hint. The wording depends on the count reached: 1 has
        // its own text, higher values share the other.
        state.snapshotValue = 3;
        hud.updateHints(state, frame, 0.1f);
        EXPECT_EQ(hud.hintLines[0], String("TID_HUD_HINT_COUNT_MORE"));
        EXPECT_EQ(hud.hintCounter, 3);
        EXPECT_TRUE(hud.hintOnce);
    }
}

TEST(BattleHintsTest, NewWavesAndObjectiveCountsStartTheObjectiveBanner) {
    // Modes 10 and 18: each new wave restarts the 5 s banner; wave 3 brings the overtime music.
    {
        ClientBattleState state;
        hudPlayers(state);
        state.gameMode = 18;
        BattleHud hud;
        BattleHudFrame frame;
        frame.waveIndex = 1;
        hud.updateHints(state, frame, 0.1f);
        // The banner's clock starts at 0.01 and not at 0, since 0 means that no banner runs. The
        // frame that starts it adds no time.
        EXPECT_FLOAT_EQ(hud.objectiveBannerTime, 0.01f);
        EXPECT_EQ(hud.soundsPlayed.back(), String("wave_start"));
        // 49 frames bring the clock to 0.01 + 4.9 = 4.91; the next one passes 5 s and resets it to
        // 0.
        for (int i = 0; i < 49; ++i) {
            hud.updateHints(state, frame, 0.1f);
        }
        EXPECT_GT(hud.objectiveBannerTime, 4.8f);
        hud.updateHints(state, frame, 0.1f);
        EXPECT_EQ(hud.objectiveBannerTime, 0.0f); // ran its 5 s
        // The wave goes from 1 straight to 3, so the HUD has to react to the new index and not
        // wait for each step between.
        frame.waveIndex = 3;
        hud.updateHints(state, frame, 0.1f);
        EXPECT_FLOAT_EQ(hud.objectiveBannerTime, 0.01f);
        EXPECT_EQ(hud.soundsPlayed.back(), String("overtime"));
        ASSERT_EQ(hud.musicStarted.size(), 1u);
        EXPECT_EQ(hud.lastWave, 3);
    }
    // Mode 11: a rise of either side's objective counter, seen from the local team (here team 1).
    {
        ClientBattleState state;
        hudPlayers(state);
        // With the local team set to 1 the counters swap sides: a rise of team 1 is event 0, the
        // own side's, and a rise of team 0 is event 1.
        state.localTeam = 1;
        state.gameMode = 11;
        state.currentSet = std::make_unique<ObjectSet>();
        BattleHud hud;
        BattleHudFrame frame;
        frame.remainingSeconds = 100;
        state.currentSet->setTeamObjectiveCount(1, 2);
        hud.update(state, frame, 0.1f);
        EXPECT_EQ(hud.objectiveEvent, 0);
        EXPECT_EQ(hud.objectiveEventValue, 2);
        EXPECT_FALSE(hud.waveCountdownPanel.shown); // the banner takes the wave countdown's place
        EXPECT_EQ(hud.centreMessage, localizedTextOr("TID_HUD_BANNER_WAVE_OWN", "Your team took <N>!").replace(String("<N>"), String("2")));
        // The other side's rise while the banner runs waits until it has ended.
        state.currentSet->setTeamObjectiveCount(0, 1);
        // Six seconds cover the rest of the first 5 s banner and the start of the second, so the
        // event waiting behind it is the one read below.
        for (int i = 0; i < 60; ++i) {
            hud.update(state, frame, 0.1f);
        }
        EXPECT_EQ(hud.objectiveEvent, 1);
        EXPECT_EQ(hud.objectiveEventValue, 1);
        EXPECT_EQ(hud.enemyObjectiveCount, 1);
        EXPECT_EQ(hud.soundsPlayed.back(), String("objective_other"));
    }
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

// A shown set holding the local character (id 1, at 1000, 1000) and, when `named`, an area object whose
// row has a name, at (x, y); an unnamed one lies beside the character.
struct AreaHintSet {
    // Text with a line of names, a line of types and one data row; 28 is its length in characters.
    // It is declared first and so destroyed last, because named is attached to a row of this
    // table.
    std::unique_ptr<CsvSection> rows =
        std::make_unique<CsvSection>("Name,Kind\nString,Int\nzone,1\n", 28, String("areas.csv"));
    ClientBattleState state;
    GameData named{nullptr};
    GameData unnamed{nullptr}; // a row without a name

    AreaHintSet(int32_t mode, bool withNamed, int32_t x, int32_t y) {
        // Row 0 is the line starting with zone, the first one after names and types, which is what
        // gives this object's data a name.
        named.attachRow(rows->getTable()->getRow(0), 1);
        hudPlayers(state);
        state.gameMode = mode;
        state.currentSet = std::make_unique<ObjectSet>();
        auto character = std::make_unique<ClientCharacterObject>();
        character->id = 1;
        character->x = character->y = 1000;
        state.currentSet->objects.push_back(std::move(character));
        state.ownObjectId = 1;
        // An unnamed area at the character's own position, distance 0. A check that forgot to look
        // at the name would find it in every test using this struct.
        auto beside = std::make_unique<ClientGameObjectType2>(&unnamed);
        beside->x = beside->y = 1000;
        state.currentSet->objects.push_back(std::move(beside));
        if (withNamed) {
            auto area = std::make_unique<ClientGameObjectType2>(&named);
            area->x = x;
            area->y = y;
            state.currentSet->objects.push_back(std::move(area));
        }
    }
};

TEST(BattleHintsTest, Mode17OpeningHintEndsNearANamedObject) {
    // The objects differ only in x, so the distance is x - 1000. The radius is 1050 and belongs to
    // the near side: 2050 ends the hint, 2051 does not.
    const struct {
        const char* what;
        bool named;
        int32_t x;
        float hintTime;
        const char* first;
    } cases[] = {
        {"no named object: the opening hint", false, 0, 5.0f, "TID_HUD_HINT_OPENING_17"},
        {"named object 1051 away", true, 2051, 5.0f, "TID_HUD_HINT_OPENING_17"},
        {"named object exactly at the radius", true, 2050, 5.0f, ""},
        {"past the opening time", false, 0, 30.5f, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AreaHintSet set(17, c.named, c.x, 1000);
        BattleHud hud;
        hud.hintLines[0] = String("old");
        hud.hintTime = c.hintTime;
        BattleHudFrame frame;
        hud.updateHints(set.state, frame, 0.1f);
        EXPECT_EQ(hud.hintLines[0], String(c.first));
        // The hint clock runs on whether or not a hint shows, unlike in mode 21 below.
        EXPECT_FLOAT_EQ(hud.hintTime, c.hintTime + 0.1f);
    }
}

TEST(BattleHintsTest, Mode21HintsFollowWhoCarriesTheObjectiveAndTheOpeningTimeStandsStill) {
    // The carried objects point at this row, so it stands outside the loop and outlives each
    // case's state.
    ObjectRow carrierRow;
    carrierRow.kind = kCarrierRowKind;
    // Two hints do not depend on the opening time, those for the own character and for a teammate
    // carrying the objective; the teammate's is tested at 31 s to show it. When the other team
    // carries it, or nobody does, the opening hint is left, and that one ends with its time.
    const struct {
        const char* what;
        int32_t carrierTeam; // -1: nobody carries it; -2: no carried objective in the set
        int32_t localTeam;
        bool ownCharacterCarries;
        float hintTime;
        const char* first;
    } cases[] = {
        {"free: the opening hint", -1, 0, false, 5.0f, "TID_HUD_HINT_OPENING_21"},
        {"free, past the opening time: nothing", -1, 0, false, 31.0f, ""},
        {"the own character carries it", 0, 0, true, 5.0f, "TID_HUD_HINT_CARRIER"},
        {"a teammate carries it", 1, 1, false, 31.0f, "TID_HUD_HINT_ALLY_CARRIER"},
        {"the other team carries it", 1, 0, false, 5.0f, "TID_HUD_HINT_OPENING_21"},
        {"no carried objective: nothing", -2, 0, false, 5.0f, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClientBattleState state;
        hudPlayers(state);
        state.gameMode = 21;
        state.localTeam = c.localTeam;
        state.currentSet = std::make_unique<ObjectSet>();
        auto own = std::make_unique<ClientCharacterObject>();
        own->id = 1;
        own->team = c.localTeam;
        // The own character carrying is read from its count and not from the objective's team,
        // which only tells the side.
        own->carriedCount = c.ownCharacterCarries ? 1 : 0;
        state.currentSet->objects.push_back(std::move(own));
        state.ownObjectId = 1;
        // Leaving the object out differs from a team of -1: without an objective in the set even
        // the opening hint is withheld.
        if (c.carrierTeam != -2) {
            auto carried = std::make_unique<ClientCharacterObject>();
            carried->id = 2;
            carried->objectRow = &carrierRow;
            carried->team = c.carrierTeam;
            state.currentSet->objects.push_back(std::move(carried));
        }
        BattleHud hud;
        hud.hintLines[0] = String("old");
        hud.hintTime = c.hintTime;
        hud.updateHints(state, BattleHudFrame{}, 0.5f);
        EXPECT_EQ(hud.hintLines[0], String(c.first));
        // The update was given 0.5 s and the clock has not moved. The opening time in this mode
        // has to come from elsewhere, so the test sets it directly.
        EXPECT_EQ(hud.hintTime, c.hintTime);
    }
}

TEST(BattleHintsTest, Mode23HintsByTheHalfTheObjectIsIn) {
    // With a map height of 3000 the middle lies at 1500, so y = 100 is the upper half and 2000 the
    // lower. The upper half is team 1's own and the lower one team 0's, which turns the same
    // position into opposite hints.
    const struct {
        const char* what;
        bool started;
        bool named;
        int32_t y;
        int32_t localTeam;
        const char* first;
    } cases[] = {
        {"not started: cleared", false, true, 100, 1, ""},
        {"upper half, local team 1: own half", true, true, 100, 1, "TID_HUD_HINT_OWN_HALF"},
        {"upper half, local team 0: other half", true, true, 100, 0, "TID_HUD_HINT_OTHER_HALF"},
        {"lower half, local team 0: own half", true, true, 2000, 0, "TID_HUD_HINT_OWN_HALF"},
        {"no named object: the opening hint", true, false, 0, 0, "TID_HUD_HINT_OPENING_23"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        AreaHintSet set(23, c.named, 500, c.y);
        set.state.localTeam = c.localTeam;
        // Checked before the position: until the set has started, the old hint is cleared even
        // though a named object lies on the map.
        set.state.currentSet->playStarted = c.started;
        BattleHud hud;
        hud.hintLines[0] = String("old");
        BattleHudFrame frame;
        frame.mapHeightUnits = 3000;
        hud.updateHints(set.state, frame, 0.1f);
        EXPECT_EQ(hud.hintLines[0], String(c.first));
    }
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

TEST(BattleHintsTest, TheFinalPhaseOfMode11StartsTheThirdBannerOnceAndWaitsForARunningOne) {
    ClientBattleState state;
    hudPlayers(state);
    state.gameMode = 11;
    state.currentSet = std::make_unique<ObjectSet>();
    BattleHud hud;
    BattleHudFrame frame;
    frame.remainingSeconds = 100;
    // The first update takes the counters as they stand; no banner may start from that.
    hud.update(state, frame, 0.1f);
    EXPECT_EQ(hud.objectiveBannerTime, 0.0f);
    // The flag turns on while the own team's banner runs: its banner follows once that one has ended.
    state.currentSet->setTeamObjectiveCount(0, 1);
    hud.update(state, frame, 0.1f);
    EXPECT_EQ(hud.objectiveEvent, 0);
    state.currentSet->objectiveFlag = true;
    // The flag is already on, but the own team's banner has 5 s to run and is not replaced. The
    // rise must be remembered until then.
    hud.update(state, frame, 0.1f);
    EXPECT_EQ(hud.objectiveEvent, 0);
    EXPECT_EQ(hud.finalPhaseBanners, 0);
    // Ends as soon as the third banner starts. The limit of 60 frames, 6 s, is longer than the
    // running banner and keeps the loop finite if none comes.
    for (int i = 0; i < 60 && hud.finalPhaseBanners == 0; ++i) {
        hud.update(state, frame, 0.1f);
    }
    EXPECT_EQ(hud.objectiveEvent, 2);
    EXPECT_EQ(hud.finalPhaseBanners, 1);
    EXPECT_TRUE(hud.lastObjectiveFlag);
    // The flag staying on starts no further banner.
    for (int i = 0; i < 120; ++i) {
        hud.update(state, frame, 0.1f);
    }
    EXPECT_EQ(hud.finalPhaseBanners, 1);
    EXPECT_EQ(hud.objectiveBannersStarted, 2);
}

// Game modes 20 and 24: the round results, the round index and the two round flags as a snapshot gives
// them, with players 0 and 1 on team 0 and players 2 and 3 on team 1.
void roundState(ClientBattleState& state, int32_t mode, std::vector<int32_t> results, int32_t round, bool resultShown) {
    hudPlayers(state);
    state.gameMode = mode;
    state.roundResults = std::move(results);
    // The state's names differ from the words used here: modeSelectedIndex carries the round index
    // and modePhaseOutside the flag that the result is being shown.
    state.modeSelectedIndex = round;
    state.modePhaseOutside = resultShown;
}

TEST(BattleHudTest, Mode20RoundMarkersShowEachRoundFromTheLocalTeamsSide) {
    // A result is the winning team, 100 for a draw or -1 for a round not yet played. The round
    // index marks an unplayed round as current, but not once the battle is over, when it stays
    // pending. Entries missing from a short list count as unplayed.
    const struct {
        const char* what;
        int32_t localTeam;
        std::vector<int32_t> results;
        int32_t round;
        bool over;
        const char* labels[3];
    } cases[] = {
        {"first round running", 0, {-1, -1, -1}, 0, false, {"current", "pending", "pending"}},
        {"won, then lost, third running", 0, {0, 1, -1}, 2, false, {"won", "lost", "current"}},
        {"the same seen from team 1", 1, {0, 1, -1}, 2, false, {"lost", "won", "current"}},
        {"a draw, and the battle over before the third", 0, {100, 0, -1}, 2, true, {"draw", "won", "pending"}},
        {"a short list", 0, {1}, 1, false, {"lost", "current", "pending"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClientBattleState state;
        roundState(state, 20, c.results, c.round, true);
        state.localTeam = c.localTeam;
        state.overFlag = c.over;
        BattleHud hud;
        BattleHudFrame frame;
        frame.introDone = true;
        hud.updateRoundMarkers(state, frame);
        EXPECT_TRUE(hud.roundMarkersShown);
        // There are three markers whatever the length of the result list, so the HUD must not read
        // the list past its end.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(hud.roundMarkers[i].label, String(c.labels[i])) << i;
        }
    }
    // Before the intro has ended, and in other modes, nothing shows.
    ClientBattleState state;
    roundState(state, 20, {0, -1, -1}, 1, true);
    BattleHud hud;
    BattleHudFrame frame;
    // The round is under way in the state; the intro alone holds both the markers and the side
    // panels back.
    frame.introDone = false;
    hud.updateRoundMarkers(state, frame);
    EXPECT_FALSE(hud.roundMarkersShown);
    EXPECT_FALSE(hud.roundSides[0].shown);
    frame.introDone = true;
    state.gameMode = 11;
    hud.updateRoundMarkers(state, frame);
    EXPECT_FALSE(hud.roundMarkersShown);
}

TEST(BattleHudTest, Mode20SidePanelsMarkThePlayersOutOfTheRoundWhileTheResultShows) {
    ClientBattleState state;
    roundState(state, 20, {-1, -1, -1}, 0, true);
    // The alive flag decides between the two labels. One player of each team is taken out so that
    // both sides show a mix.
    state.players[1]->alive = false;
    state.players[2]->alive = false;
    BattleHud hud;
    BattleHudFrame frame;
    frame.introDone = true;
    hud.updateRoundMarkers(state, frame);
    ASSERT_TRUE(hud.roundSides[0].shown && hud.roundSides[1].shown);
    EXPECT_TRUE(hud.roundSides[0].local);
    EXPECT_FALSE(hud.roundSides[1].local);
    // Side 0: players 0 (in) and 1 (out); side 1: players 2 (out) and 3 (in); no third player on a side.
    EXPECT_EQ(hud.roundSides[0].markers[0].label, String("alive"));
    EXPECT_FALSE(hud.roundSides[0].markers[0].playsOnce);
    EXPECT_EQ(hud.roundSides[0].markers[1].label, String("out"));
    // Only the out marker plays its clip once.
    EXPECT_TRUE(hud.roundSides[0].markers[1].playsOnce);
    EXPECT_EQ(hud.roundSides[1].markers[0].label, String("out"));
    EXPECT_EQ(hud.roundSides[1].markers[1].label, String("alive"));
    EXPECT_TRUE(hud.roundSides[1].markers[2].label.isEmpty());
    // Without the result flag the markers keep what they showed.
    state.players[1]->alive = true;
    // Player 1 is back, but with the flag off the labels are frozen, so the round's result stays
    // readable after the players have been reset.
    state.modePhaseOutside = false;
    hud.updateRoundMarkers(state, frame);
    EXPECT_EQ(hud.roundSides[0].markers[1].label, String("out"));
}

TEST(BattleHudTest, Mode24SideMarkersCountTheOtherSidesWinsAndTheDraws) {
    // A side's markers fill with the rounds it did not win, so {1, 100} gives side 0 two (a loss
    // and a draw) and side 1 one (the draw). The first free marker is next and the rest are open;
    // with three filled there is no next.
    const struct {
        const char* what;
        std::vector<int32_t> results;
        bool resultShown;
        const char* side0[3];
        const char* side1[3];
        bool plays0;
    } cases[] = {
        {"nothing played", {-1, -1, -1, -1, -1}, true, {"next", "open", "open"}, {"next", "open", "open"}, false},
        {"side 1 won once, a draw", {1, 100, -1, -1, -1}, true, {"taken", "taken", "next"}, {"taken", "next", "open"}, true},
        {"side 0 won three", {0, 0, 0, -1, -1}, true, {"next", "open", "open"}, {"taken", "taken", "taken"}, false},
        {"without the result flag", {1, -1, -1, -1, -1}, false, {"", "next", "open"}, {"next", "open", "open"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClientBattleState state;
        // Without the result flag the place of a lost round is already counted, since next moves
        // to the second marker, but the marker itself gets no label yet. It is empty here because
        // this HUD never showed another.
        roundState(state, 24, c.results, 0, c.resultShown);
        BattleHud hud;
        BattleHudFrame frame;
        frame.introDone = true;
        hud.updateRoundMarkers(state, frame);
        EXPECT_FALSE(hud.roundMarkersShown);
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(hud.roundSides[0].markers[i].label, String(c.side0[i])) << i;
            EXPECT_EQ(hud.roundSides[1].markers[i].label, String(c.side1[i])) << i;
        }
        // The clip plays only where the first marker has been set to taken.
        EXPECT_EQ(hud.roundSides[0].markers[0].playsOnce, c.plays0);
    }
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

TEST(BattleHudTest, ScoreEventsAreTakenOnlyInTheScoringModesAgainstTheShownScores) {
    // Modes 16 and 28 need no set at all. Modes 5 and 23 take scores while a set is there and not
    // running. Mode 22 without a set takes none, so a missing set does not count as one that is
    // not running.
    const struct {
        const char* what;
        int32_t mode;
        bool withSet;
        bool playStarted;
        size_t events;
    } cases[] = {
        {"mode 1 announces no scores", 1, true, false, 0},
        {"mode 16 always", 16, false, false, 1},
        {"mode 28 always", 28, false, false, 1},
        {"mode 5 while the set is not running", 5, true, false, 1},
        {"mode 5 while it runs", 5, true, true, 0},
        {"mode 22 without a set", 22, false, false, 0},
        {"mode 23 before the set runs", 23, true, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClientBattleState state;
        hudPlayers(state);
        state.gameMode = c.mode;
        if (c.withSet) {
            state.currentSet->playStarted = c.playStarted;
        } else {
            // hudPlayers has put a set into the state, so the cases without one must remove it.
            state.currentSet.reset();
        }
        BattleHud hud;
        BattleHudFrame frame;
        hud.update(state, frame, 0.05f); // the shown scores are set, no event
        const_cast<BattlePlayerEntry*>(state.player(2))->score = 3;
        hud.update(state, frame, 0.05f);
        ASSERT_EQ(hud.scoreEvents.size(), c.events);
        if (c.events > 0) {
            EXPECT_EQ(hud.scoreEvents[0].points, 3);
            EXPECT_EQ(hud.scoreEvents[0].playerIndex, 2);
            // Taking the event moves the shown score up to the real one; otherwise the same gain
            // would be announced again in the next frame.
            EXPECT_EQ(state.player(2)->displayedScore, 3);
        }
    }
    // The gain counts from the entry's shown score: one the state took over while the snapshots stalled
    // is no event, an unset one (-1) only takes the score.
    ClientBattleState state;
    hudPlayers(state, {0, 0, 4, 0});
    state.gameMode = 16;
    BattleHud hud;
    BattlePlayerEntry* scorer = const_cast<BattlePlayerEntry*>(state.player(2));
    hud.collectScoreEvents(state);
    EXPECT_TRUE(hud.scoreEvents.empty());
    EXPECT_EQ(scorer->displayedScore, 4);
    // The gain is measured from the shown score: 6 - 5 = 1, not 6 - 4 = 2, because the shown one
    // has moved on to 5 in the meantime.
    scorer->score = 6;
    scorer->displayedScore = 5;
    hud.collectScoreEvents(state);
    ASSERT_EQ(hud.scoreEvents.size(), 1u);
    EXPECT_EQ(hud.scoreEvents[0].points, 1);
    // Outside the score-event modes a collect takes nothing and leaves the shown scores where they were,
    // whatever the set's running flag.
    for (int32_t mode : {0, 1, 3, 15, 21}) {
        SCOPED_TRACE(mode);
        state.gameMode = mode;
        state.currentSet->playStarted = false;
        scorer->score = 9;
        scorer->displayedScore = 6;
        BattleHud other;
        other.collectScoreEvents(state);
        EXPECT_TRUE(other.scoreEvents.empty());
        EXPECT_EQ(scorer->displayedScore, 6);
        EXPECT_FALSE(collectsScoreEvents(state));
    }
}

// The entries taken are those below the state's player count: a slot past it (a player the setup did not
// count) and an empty slot below it make no event, and each event names its entry's slot.
TEST(BattleHudTest, ScoreEventsCountTheEntriesBelowThePlayerCount) {
    ClientBattleState state;
    // Makes room for five slots, while the count follows the three players appended below. Slots
    // and count must be kept apart, as the rest of this test depends on the difference.
    state.resetPlayers(5);
    for (int32_t i = 0; i < 3; ++i) {
        auto entry = std::make_unique<BattlePlayerEntry>();
        entry->index = i;
        entry->team = i % 2;
        entry->name = String::valueOf(100 + i);
        state.appendPlayer(std::move(entry));
    }
    state.players[1].reset();                           // an empty slot below the count
    state.players[4] = std::make_unique<BattlePlayerEntry>(); // held past the count
    state.players[4]->index = 4;
    state.gameMode = 25;
    state.displayTick = 77;
    BattleHud hud;
    // The result is the player count with the empty slot included, not the number of entries
    // found. The call also sets the shown scores, so no event arises yet.
    EXPECT_EQ(hud.collectScoreEvents(state), 3);
    ASSERT_TRUE(hud.scoreEvents.empty());
    // Slots 0, 2 and 4 now have 2, 4 and 6 points. Slot 4 lies past the count of 3, so two events
    // remain, of 2 and 4 points.
    for (int32_t i : {0, 2, 4}) {
        state.players[static_cast<size_t>(i)]->score = 2 + i;
    }
    EXPECT_EQ(hud.collectScoreEvents(state), 3);
    ASSERT_EQ(hud.scoreEvents.size(), 2u);
    // Slot 1 is empty, so the second event has to carry slot 2 and not its own position in the
    // list.
    const int32_t slots[] = {0, 2};
    for (size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        const ScoreAnnouncement& event = hud.scoreEvents[k];
        EXPECT_EQ(event.playerIndex, slots[k]);
        EXPECT_EQ(event.name, String::valueOf(100 + slots[k]));
        EXPECT_EQ(event.team, slots[k] % 2);
        EXPECT_EQ(event.points, 2 + slots[k]);
        EXPECT_EQ(event.tick, 77);
    }
    EXPECT_EQ(state.players[4]->displayedScore, -1) << "the entry past the count is left alone";
    // Outside the score-event modes the count is still given.
    state.gameMode = 1;
    EXPECT_EQ(hud.collectScoreEvents(state), 3);
    EXPECT_EQ(hud.scoreEvents.size(), 2u);
}

// One text: the name key of a bot.
class BotNameTexts : public ITextTable {
public:
    // find hands out this string's address, so the table object must live as long as it is
    // installed.
    String rookie{"Rookie"};
    int getLoadedCount() const override { return 1; }
    int findLanguageIndex(const String&) const override { return 0; }
    // An empty Lookup tells the caller that the key has no text.
    Lookup find(std::string_view key, int) override { return key == "TID_BOT_NAME_7" ? Lookup{&rookie, 0} : Lookup{}; }
    // The pointer is the one find gave out, the address of a String passed as void, so the cast
    // back is valid for such a pointer only.
    const String& getUnescapedString(void* text, int) override { return *static_cast<String*>(text); }
};

TEST(BattleHudTest, AScorerNamedByATextKeyIsAnnouncedByItsText) {
    BotNameTexts texts;
    // Table and language are global, and the new table lives on this function's stack. Both are
    // saved here and put back at the end, or later code would read through a pointer to a dead
    // object.
    ITextTable* const installed = getTextTable();
    const int language = getCurrentLanguageIndex();
    setTextTable(&texts);
    setCurrentLanguageIndex(0);
    const struct {
        const char* name;
        const char* shown;
    } cases[] = {
        {"TID_BOT_NAME_7", "Rookie"},
        {"TID_", "TID_"},       // too short to be a key
        {"Tidewater", "Tidewater"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ClientBattleState state;
        hudPlayers(state);
        state.gameMode = 16;
        BattlePlayerEntry* scorer = const_cast<BattlePlayerEntry*>(state.player(3));
        scorer->name = c.name;
        BattleHud hud;
        // Sets the shown score of 0, so that the second call sees a gain of 2.
        hud.collectScoreEvents(state);
        scorer->score = 2;
        hud.collectScoreEvents(state);
        ASSERT_EQ(hud.scoreEvents.size(), 1u);
        // The name is translated while the event is made. A name without a text of its own passes
        // through unchanged, and the entry in the state keeps its key for other readers.
        EXPECT_EQ(hud.scoreEvents[0].name, String(c.shown));
        EXPECT_EQ(scorer->name, String(c.name)) << "the entry keeps its key";
    }
    setTextTable(installed);
    setCurrentLanguageIndex(language);
}

// The name over a character: a bot's text-key name (the display flag) shows its localized text in the
// player-name format as it is, any other name loses the line-break markup and is fitted to its field.
TEST(BattleHudTest, TheBarsNameFieldsShowATextKeyNameByItsText) {
    // The same global table and language as in the test before, and they are saved and restored
    // for the same reason.
    BotNameTexts texts;
    ITextTable* const installed = getTextTable();
    const int language = getCurrentLanguageIndex();
    setTextTable(&texts);
    setCurrentLanguageIndex(0);
    const struct {
        const char* name;
        const char* shown;
        bool fitted;
    } cases[] = {
        {"TID_BOT_NAME_7", "Rookie", false},
        {"Ann<br>a", "Anna", true},
        {"TID", "TID", true}, // too short to be a key
        {"<br>", "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const String name(c.name);
        // Starts as the opposite of the expected value, so the check below passes only if
        // barNameText has written the flag.
        bool fitted = !c.fitted;
        EXPECT_EQ(CharacterVisual::barNameText(name, isLocalizationKeyName(name), fitted), String(c.shown));
        EXPECT_EQ(fitted, c.fitted);
    }
    setTextTable(installed);
    setCurrentLanguageIndex(language);
}

TEST(BattleHudTest, OneSecondIntoAnAnnouncementTheArenasScoreTextsTakeBothTeamsScores) {
    // The local team (0) has 2 + 3, the other 4.
    ClientBattleState state;
    hudPlayers(state, {2, 3, 4, 0});
    state.gameMode = 16;
    TileMapView view;
    view.layers().resize(4, 4);
    // Two tiles for the own score, one for the enemy's and a rock that must stay without text.
    for (const char* model : {TileMapView::kOwnScoreKey, TileMapView::kEnemyScoreKey, "rock", TileMapView::kOwnScoreKey}) {
        TileMapVisual visual;
        visual.model = model;
        view.layers().place(visual);
    }
    BattleHud hud;
    std::vector<std::pair<int32_t, int32_t>> shown;
    // Joins the HUD to the tile view as well as recording the call; the HUD itself only passes the
    // two team sums on.
    hud.showArenaScores = [&](int32_t own, int32_t enemy) {
        shown.emplace_back(own, enemy);
        view.showScores(own, enemy);
    };
    hud.scoreEvents.push_back({String("a"), 0, 1, 0, 0});
    hud.scoreEvents.push_back({String("b"), 1, 1, 0, 2});
    BattleHudFrame frame;
    // (frame time, calls after it): the first announcement starts, reaches 1 s, ends at 3.5 s; the second
    // starts at once and reaches its own second.
    const struct {
        float dt;
        size_t calls;
    } steps[] = {{0.0f, 0}, {0.9f, 0}, {0.2f, 1}, {2.0f, 1}, {0.5f, 1}, {0.0f, 1}, {1.0f, 2}, {3.0f, 2}};
    for (size_t i = 0; i < std::size(steps); ++i) {
        hud.update(state, frame, steps[i].dt);
        EXPECT_EQ(shown.size(), steps[i].calls) << "step " << i;
    }
    ASSERT_EQ(shown.size(), 2u);
    // The local team's sum is 2 + 3 = 5 and the other's 4 + 0 = 4. These are total scores, not the
    // points of the announcement.
    EXPECT_EQ(shown[0], std::make_pair(5, 4));
    EXPECT_EQ(hud.arenaScoreShows, 2);
    EXPECT_EQ(view.shownScores[0], String("5"));
    EXPECT_EQ(view.shownScores[1], String("4"));
    EXPECT_EQ(view.scoreTextsWritten, 6) << "three score texts, twice";
    int32_t own = 0, enemy = 0, other = 0;
    view.layers().forEachVisual([&](const TileMapVisual& v) {
        own += v.scoreText == String("5") ? 1 : 0;
        enemy += v.scoreText == String("4") ? 1 : 0;
        other += v.model == String("rock") && !v.scoreText.isEmpty() ? 1 : 0;
    });
    EXPECT_EQ(own, 2);
    EXPECT_EQ(enemy, 1);
    EXPECT_EQ(other, 0);
}

TEST(BattleHintsTest, TheHintsSettingOffSkipsTheOpeningHints) {
    const struct {
        int32_t mode;
        const char* opening;
    } cases[] = {
        {0, "TID_HUD_HINT_OPENING_0"},
        {2, "TID_HUD_HINT_OPENING_2_TEAM0"},
        {5, "TID_HUD_HINT_OPENING_5"},
        {6, "TID_HUD_HINT_OPENING_6"},
    };
    for (const auto& c : cases) {
        // Both settings run on equal states, so the empty line with hints off can only come from
        // the setting.
        for (const bool on : {true, false}) {
            SCOPED_TRACE(testing::Message() << "mode " << c.mode << (on ? " hints on" : " hints off"));
            ClientBattleState state;
            hudPlayers(state);
            state.gameMode = c.mode;
            BattleHud hud;
            BattleHudFrame frame;
            frame.remainingSeconds = 100;
            frame.hintsOn = on;
            hud.updateHints(state, frame, 0.05f);
            EXPECT_EQ(hud.hintLines[0], on ? String(c.opening) : String());
        }
    }
}

TEST(BattleHintsTest, TheSuperHintNeedsAReadySuperInADeviceBattleOfKind2) {
    // Both conditions are needed, and each of the last two cases drops just one of them.
    const struct {
        bool ready;
        int32_t deviceKind;
        const char* first;
    } cases[] = {
        {true, 2, "TID_HUD_HINT_SUPER"},
        {true, 1, ""},
        {false, 2, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ready << " kind " << c.deviceKind);
        ClientBattleState state;
        hudPlayers(state);
        state.gameMode = 6;
        state.currentSet = std::make_unique<ObjectSet>();
        auto own = std::make_unique<ClientCharacterObject>();
        own->id = 7;
        own->ownerIndex = 0;
        state.currentSet->objects.push_back(std::move(own));
        state.ownObjectId = 7;
        // Without a character row the player's ready byte decides.
        const_cast<BattlePlayerEntry*>(state.player(0))->superReady = c.ready;
        EXPECT_EQ(superReadyTest(state, *state.getLocalCharacter()), c.ready);
        BattleHud hud;
        // Late enough that neither the opening hint of mode 6 nor its survive hint, seen at 45 s,
        // takes the line.
        hud.hintTime = 61.0f;
        hud.hintLines[1] = String("second");
        BattleHudFrame frame;
        // The frame carries the answer to the hints, so it is filled from the same function that
        // was checked above.
        frame.superReady = superReadyTest(state, *state.getLocalCharacter());
        frame.deviceBattleKind = c.deviceKind;
        hud.updateHints(state, frame, 0.05f);
        EXPECT_EQ(hud.hintLines[0], String(c.first));
        // The hint has one line, so older text in the second line must go in all three cases.
        EXPECT_TRUE(hud.hintLines[1].isEmpty());
    }
}

TEST(BattleHudTest, TheLocalPlayersKillAsksForItsCharactersKillVoice) {
    // The count follows the scheduler's answer: a refusal gives 0, and with no scheduler set the
    // voice counts as asked for.
    const struct {
        const char* what;
        bool withScheduler;
        bool schedules;
        int32_t counted;
    } cases[] = {
        {"no sound system: counted", false, false, 1},
        {"scheduled", true, true, 1},
        {"refused (no voice row, or one pending)", true, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClientBattleState state;
        hudPlayers(state);
        state.tick = 10;
        // Three kills of the other team's players, but only the first one has the local player as
        // its killer, so one request is expected.
        const_cast<BattlePlayerEntry*>(state.player(0))->killList = {{2, 1}, {3, -1}}; // the second has no killer
        const_cast<BattlePlayerEntry*>(state.player(1))->killList = {{3, 1}};          // a teammate's kill
        BattleHud hud;
        std::vector<std::array<int32_t, 3>> asked;
        if (c.withScheduler) {
            hud.scheduleVoice = [&asked, &c](int32_t sound, int32_t minMs, int32_t maxMs) {
                asked.push_back({sound, minMs, maxMs});
                return c.schedules;
            };
        }
        hud.updateKillFeed(state, BattleHudFrame{}, 0.05f);
        EXPECT_EQ(hud.killVoicesScheduled, c.counted);
        if (c.withScheduler) {
            ASSERT_EQ(asked.size(), 1u);
            // The voice is asked for with a delay between 800 and 1100 ms, while the leader's
            // voice further down is asked for with 0 and 0.
            EXPECT_EQ(asked[0], (std::array<int32_t, 3>{BattleHud::kKillVoiceSound, 800, 1100}));
        }
    }
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

TEST(KillFeedTest, AFlaggedPlayersSymbolNameShowsInItsFormatOthersAreFitted) {
    // A name is wrapped only if the player is flagged and the whole name is one symbol from the
    // range; an added letter, a star outside it or an empty name goes the usual way. The literal
    // is split before the a because a hex escape would otherwise take that letter as a further
    // digit.
    const struct {
        const char* what;
        const char* name;
        bool flagged;
        bool fitted;
        bool wrapped;
    } cases[] = {
        {"a symbol on a flagged player", "\xEE\x80\x81", true, false, true}, // U+E001
        {"the same symbol unflagged", "\xEE\x80\x81", false, true, false},
        {"a symbol and a letter", "\xEE\x80\x81" "a", true, true, false},
        {"a plain letter", "a", true, true, false},
        {"a character outside the range", "\xE2\x98\x85", true, true, false}, // U+2605
        {"the empty name", "", true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClientBattleState state;
        hudPlayers(state);
        BattlePlayerEntry* killer = const_cast<BattlePlayerEntry*>(state.player(0));
        killer->name = String(c.name);
        killer->flagged = c.flagged;
        KillFeed feed(true, 160.0f);
        KillFeedEntry entry;
        entry.killer = 0;
        entry.victim = 2;
        feed.add(entry);
        KillFeedContext context;
        context.state = &state;
        feed.update(0.05f, context);
        const KillFeedBanner& banner = feed.banner();
        EXPECT_EQ(banner.killerNameFitted, c.fitted);
        // If there is no text for the format, the fallback is the bare name, and the wrapped and
        // the plain result look alike. The fitted flag then tells which way was taken.
        const String wrapped = localizedTextOr(kSymbolNameFormat, "<NAME>").replace(String("<NAME>"), String(c.name));
        EXPECT_EQ(banner.killerName, c.wrapped ? wrapped : String(c.name));
        // The victim is not flagged and keeps the usual fitting, whatever the killer's name is.
        EXPECT_TRUE(banner.victimNameFitted);
        EXPECT_EQ(banner.victimName, String("102"));
    }
    // A missing player: an empty name.
    bool fitted = false;
    // Starts as false, so the next line shows that the flag is written for a missing player too.
    EXPECT_TRUE(killFeedName(nullptr, fitted).isEmpty());
    EXPECT_TRUE(fitted);
}

// The shown set's voice flag rises with the first snapshot that names the viewer leader (a later one that
// names it again does not raise it); the kill feed's update then asks for the own character's second voice
// at once and clears the flag, except in a guided battle or while the local player is out of the round.
TEST(BattleHudTest, BeingNamedLeaderHasTheSecondVoiceSayItOnce) {
    // Type 8 is treated like a plain battle; type 5, or a local player who is not present, leaves
    // the flag raised and asks for nothing.
    const struct {
        const char* what;
        int32_t battleType;
        bool localPresent;
        bool asked;
    } cases[] = {
        {"a plain battle", 0, true, true},
        {"a training battle", 8, true, true},
        {"a guided battle keeps the flag", 5, true, false},
        {"the local player out of the round keeps the flag", 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClientBattleState state;
        hudPlayers(state);
        state.battleType = c.battleType;
        const_cast<BattlePlayerEntry*>(state.player(0))->present = c.localPresent;
        BattleSnapshot named;
        named.leader = true;
        // The first fill has no leader bit, so the second one is a change from not leading to
        // leading, and it is the change that raises the flag.
        state.currentSet->fill(BattleSnapshot{}, 9);
        EXPECT_FALSE(state.currentSet->voiceFlag) << "no leader bit yet";
        state.currentSet->fill(named, 10);
        EXPECT_TRUE(state.currentSet->voiceFlag);
        BattleHud hud;
        std::vector<std::array<int32_t, 3>> asked;
        hud.scheduleVoice = [&asked](int32_t sound, int32_t minMs, int32_t maxMs) {
            asked.push_back({sound, minMs, maxMs});
            return true;
        };
        hud.updateKillFeed(state, BattleHudFrame{}, 0.05f);
        // The flag is cleared only when the voice has been asked for, so a request held back now
        // is not lost.
        EXPECT_EQ(state.currentSet->voiceFlag, !c.asked);
        ASSERT_EQ(asked.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(asked[0], (std::array<int32_t, 3>{BattleHud::kSecondVoiceSound, 0, 0}));
            EXPECT_EQ(hud.secondVoicesAsked, 1);
            // Named again: the viewer already leads, no second call.
            state.currentSet->fill(named, 11);
            // The last snapshot named the same leader as before, so the flag has stayed down and
            // this update has nothing to ask.
            hud.updateKillFeed(state, BattleHudFrame{}, 0.05f);
            EXPECT_FALSE(state.currentSet->voiceFlag);
            EXPECT_EQ(asked.size(), 1u);
        }
    }
}

} // namespace
} // namespace ql::test
