#include <gtest/gtest.h>

#include <vector>

#include "battle_view/state/BattleGuide.h"
#include "battle/BattleSnapshot.h"
#include "battle_view/state/ClientBattleObject.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/state/ObjectSet.h"
#include "data/GameData.h"
#include "net/ClientEvent.h"

// The client's player entries (scores, ranks, the watched player), the team counters and the guide's
// opening of the controls.

namespace ql::test {
namespace {

struct PlayerShape {
    int32_t team;
    int32_t score;
    int32_t second;
    bool present;
};

// Entries at indices 0.. (a team of -2 leaves the entry null).
void fillPlayers(ClientBattleState& state, const std::vector<PlayerShape>& shapes) {
    state.resetPlayers(static_cast<int32_t>(shapes.size()));
    for (size_t i = 0; i < shapes.size(); ++i) {
        if (shapes[i].team == -2) {
            state.appendPlayer(nullptr);
            continue;
        }
        auto entry = std::make_unique<BattlePlayerEntry>();
        entry->index = static_cast<int32_t>(i);
        entry->team = shapes[i].team;
        entry->score = shapes[i].score;
        entry->secondValue = shapes[i].second;
        entry->present = shapes[i].present;
        state.appendPlayer(std::move(entry));
    }
}

TEST(BattlePlayersTest, AFreshStateKnowsNothingYet) {
    ClientBattleState state;
    EXPECT_EQ(state.battleOutcome, -1);
    EXPECT_EQ(state.ownObjectId, -1);
    EXPECT_EQ(state.localPlayerIndex, -1);
    EXPECT_EQ(state.firstClockOffsetMs, -1);
    EXPECT_EQ(state.decodedEarlierTick, -1);
    EXPECT_EQ(state.lastSnapshotTick, -1);
    EXPECT_TRUE(state.pendingMoveTurn);
    EXPECT_FALSE(state.isBattleOver());
    EXPECT_EQ(state.getLocalCharacter(), nullptr);
    EXPECT_EQ(state.localRankByScoreAndTime(), 0);
    EXPECT_EQ(state.localRankByScore(), 1);
    EXPECT_EQ(state.outcomeText(), String("-"));
}

TEST(BattlePlayersTest, RanksByScoreThenSecondValueThenIndex) {
    const struct {
        const char* what;
        std::vector<PlayerShape> players;
        int32_t local;
        int32_t byScore, byScoreAndTime;
    } cases[] = {
        {"alone", {{0, 5, 0, true}}, 0, 1, 1},
        {"two ahead", {{0, 3, 0, true}, {1, 5, 0, true}, {2, 9, 0, true}}, 0, 3, 3},
        {"tie broken by the lower second value", {{0, 4, 10, true}, {1, 4, 7, true}}, 0, 1, 2},
        {"tie on both broken by the index", {{0, 4, 7, true}, {1, 4, 7, true}}, 1, 1, 2},
        {"tie on both, the lower index", {{0, 4, 7, true}, {1, 4, 7, true}}, 0, 1, 1},
        {"null entries count for nothing", {{-2, 0, 0, true}, {1, 2, 0, true}, {2, 9, 0, true}}, 1, 2, 2},
        {"the local entry missing", {{0, 3, 0, true}, {-2, 0, 0, true}}, 1, 2, 0},
        {"the local index outside", {{0, 3, 0, true}}, 4, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClientBattleState state;
        fillPlayers(state, c.players);
        state.localPlayerIndex = c.local;
        EXPECT_EQ(state.localRankByScore(), c.byScore);
        EXPECT_EQ(state.localRankByScoreAndTime(), c.byScoreAndTime);
    }
}

TEST(BattlePlayersTest, TeamScoresFromCountersOrPlayers) {
    ClientBattleState state;
    fillPlayers(state, {{0, 3, 0, true}, {1, 4, 0, true}, {0, 5, 0, true}, {-2, 0, 0, true}});
    EXPECT_EQ(state.getTeamScore(0), 8);
    EXPECT_EQ(state.getTeamScore(1), 4);
    // Counted by slot: a missing slot counts 0.
    state.slotCount = 2;
    state.setTeamCounter(0, 0, 6);
    EXPECT_EQ(state.getTeamScore(0), 6);
    EXPECT_EQ(state.getTeamScore(1), 0);
    state.setTeamCounter(1, 5, 9);
    ASSERT_EQ(state.teamCounters[1].size(), 6u);
    EXPECT_EQ(state.getTeamCounter(1, 5), 9);
    EXPECT_EQ(state.getTeamCounter(1, 4), 0);
    EXPECT_EQ(state.getTeamCounter(1, 6), 0);
    // Out of range: nothing stored, nothing read.
    state.setTeamCounter(2, 0, 1);
    state.setTeamCounter(0, ClientBattleState::kMaxTeamSlots, 1);
    state.setTeamCounter(0, -1, 1);
    EXPECT_EQ(state.teamCounters[0].size(), 1u);
    EXPECT_EQ(state.getTeamCounter(-1, 0), 0);
    // More entries than were made room for are not taken.
    state.appendPlayer(std::make_unique<BattlePlayerEntry>());
    EXPECT_EQ(state.getPlayerCount(), 4);
}

TEST(BattlePlayersTest, TheWatchedPlayerMovesOnInOrder) {
    // Entries: 0 own team (the viewer), 1 null, 2 own team, 3 other team, 4 own team but gone.
    const std::vector<PlayerShape> players = {
        {0, 0, 0, true}, {-2, 0, 0, true}, {0, 0, 0, true}, {1, 0, 0, true}, {0, 0, 0, false}};
    const struct {
        const char* what;
        bool teammatesOnly;
        int32_t localTeam;
        int32_t start;
        std::vector<int32_t> sequence;
    } cases[] = {
        {"everyone present", false, 0, -1, {0, 2, 3, -1, 0}},
        {"teammates only, never the viewer", true, 0, -1, {2, -1, 2}},
        {"no teammate: the first entry, then nobody", true, 5, -1, {0, -1, 0}},
        {"from the last one", false, 0, 3, {-1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ClientBattleState state;
        fillPlayers(state, players);
        state.localPlayerIndex = 0;
        state.localTeam = c.localTeam;
        state.watchedPlayerIndex = c.start;
        for (int32_t expected : c.sequence) {
            state.selectNextWatchedPlayer(c.teammatesOnly);
            EXPECT_EQ(state.watchedPlayerIndex, expected);
        }
    }
    // Every entry null: the last index.
    ClientBattleState empty;
    fillPlayers(empty, {{-2, 0, 0, true}, {-2, 0, 0, true}});
    empty.selectNextWatchedPlayer(false);
    EXPECT_EQ(empty.watchedPlayerIndex, 1);
    // No entries: nothing moves.
    ClientBattleState none;
    none.watchedPlayerIndex = 3;
    none.selectNextWatchedPlayer(false);
    EXPECT_EQ(none.watchedPlayerIndex, 3);
}

TEST(BattlePlayersTest, OutcomeTextAndBattleOver) {
    const struct {
        int32_t mode, outcome;
        const char* text;
    } cases[] = {{0, 0, "won"}, {1, 1, "lost"}, {0, 2, "draw"}, {6, 3, "placed 3"}, {28, 1, "placed 1"}, {0, 7, "-"}};
    for (const auto& c : cases) {
        ClientBattleState state;
        state.setGameMode(c.mode);
        state.battleOutcome = c.outcome;
        EXPECT_EQ(state.outcomeText(), String(c.text)) << c.mode << " " << c.outcome;
        EXPECT_TRUE(state.isBattleOver());
    }
    // Without an outcome: the running state of modes 5, 22 and 23, or the mode's over flag.
    ClientBattleState state;
    state.setGameMode(22);
    state.currentSet->running = false;
    EXPECT_TRUE(state.isBattleOver());
    state.setGameMode(0);
    EXPECT_FALSE(state.isBattleOver());
    state.overFlag = true;
    EXPECT_TRUE(state.isBattleOver());
}

TEST(BattlePlayersTest, PlaybackDelayRemembersTheLargest) {
    ClientBattleState state;
    state.elapsedSeconds = 2.0f;
    state.clockOffsetMs = 500;
    state.playbackMs = 1200;
    EXPECT_EQ(state.playbackDelay(), 300);
    state.playbackMs = 1400;
    EXPECT_EQ(state.playbackDelay(), 100);
    EXPECT_EQ(state.maxPlaybackDelay, 300);
}

TEST(BattleGuideTest, ControlsOpenAsTheStepsAreReached) {
    GuideStep move;
    move.startDelay = 1.0f;
    move.endKind = 1;
    GuideStep wait; // ends by its delay alone
    wait.startDelay = 0.5f;
    GuideStep attack;
    attack.startDelay = 0.8f;
    attack.endKind = 2;
    attack.opensAttack = true;
    BattleGuide guide({move, wait, attack});
    EXPECT_FALSE(guide.isAttackOpen());
    EXPECT_FALSE(guide.isSuperOpen()); // no step opens it: closed for the whole battle
    guide.reportAction(1);             // before the step started: not yet
    EXPECT_EQ(guide.currentIndex(), 0);
    guide.update(nullptr, 1.0f);
    guide.reportAction(2); // the wrong action
    EXPECT_EQ(guide.currentIndex(), 0);
    guide.reportAction(1);
    EXPECT_EQ(guide.currentIndex(), 1);
    EXPECT_FALSE(guide.isAttackOpen());
    // One long frame: the waiting step ends and the attack step is updated in the same frame, with the
    // same frame time.
    guide.update(nullptr, 0.6f);
    EXPECT_EQ(guide.currentIndex(), 2);
    EXPECT_FALSE(guide.isAttackOpen()); // 0.2 s of its own delay left
    EXPECT_TRUE(guide.isAtAimStep());
    guide.update(nullptr, 0.25f);
    EXPECT_TRUE(guide.isAttackOpen());
    guide.reportAction(2);
    EXPECT_TRUE(guide.isDone());
    EXPECT_TRUE(guide.isAttackOpen()); // stays open once the guide is through
    EXPECT_FALSE(guide.isAtAimStep());
    // A guide without steps reports its start and opens nothing.
    BattleGuide empty;
    empty.update(nullptr, 0.1f);
    EXPECT_TRUE(empty.startReported());
    EXPECT_TRUE(empty.isDone());
    EXPECT_FALSE(empty.isAttackOpen());
}

// The guide reports its start once, then every step with a report text as it is done: two steps done in
// one frame are both reported in that frame. Empty report texts send nothing.
TEST(BattleGuideTest, ReportsItsStartOnceAndEachReportedStepAsItIsDone) {
    GuideStep first; // ends by its delay alone
    first.startDelay = 0.2f;
    first.reportText = String("first");
    first.reportDetail = String("shown");
    GuideStep silent = first;
    silent.reportText = String();
    GuideStep last = first;
    last.reportText = String("last");
    last.endKind = 3;
    last.altHintMark = true;
    BattleGuide guide({first, silent, last});
    std::vector<String> sent;
    guide.sendEvent = [&](std::unique_ptr<ClientEvent> event) {
        EXPECT_EQ(event->name, String(BattleGuide::kEventName));
        sent.push_back(event->paramsText());
    };
    int finished = 0;
    guide.host.guideFinished = [&] { ++finished; };
    guide.update(nullptr, 0.1f);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], String("{\"step\":\"start\",\"steps\":\"3\"}"));
    guide.update(nullptr, 0.5f); // the first two run out in this frame
    EXPECT_EQ(guide.currentIndex(), 2);
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[1], String("{\"step\":\"first\",\"detail\":\"shown\"}"));
    EXPECT_TRUE(guide.isAtFlaggedStep());
    EXPECT_TRUE(guide.isAtKind3Step());
    EXPECT_FALSE(guide.isAtAimStep()); // the other hint mark is no aim step
    guide.update(nullptr, 0.3f);
    guide.reportAction(3);
    EXPECT_TRUE(guide.isDone());
    EXPECT_FALSE(guide.isAtFlaggedStep());
    EXPECT_FALSE(guide.isAtKind3Step());
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[2], String("{\"step\":\"last\",\"detail\":\"shown\"}"));
    EXPECT_EQ(finished, 0);
    guide.update(nullptr, 0.1f);
    guide.update(nullptr, 0.1f);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(guide.eventsSent(), 3); // the start is not sent again

    BattleGuide empty;
    empty.sendEvent = [&](std::unique_ptr<ClientEvent>) {};
    empty.update(nullptr, 0.1f);
    empty.update(nullptr, 0.1f);
    EXPECT_EQ(empty.eventsSent(), 1);
}

// What the guide does with a let-go attack control at each kind of step: which shots it refuses, and the
// text and sound that tell why.
TEST(BattleGuideTest, RefusesTheShotsItsStepDoesNotTeach) {
    struct Case {
        const char* what;
        int32_t endKind;
        bool altHintMark;
        bool aimed, superSelected, superReady;
        bool refused;
        int32_t text; // the refusal text shown, -1 none
    };
    const Case cases[] = {
        {"aimed at an aim step", 2, false, true, false, false, false, -1},
        {"a tap at an aim step", 2, false, false, false, false, true, 1},
        {"a tap at a flagged step", 2, true, false, false, false, false, -1},
        {"aimed at a flagged step", 2, true, true, false, false, true, 0},
        {"aimed at a flagged super step", 3, true, true, true, true, true, 2},
        {"a tap at a super step", 3, false, false, false, true, true, 2},
        {"the aimed super at a super step", 3, false, true, true, true, false, -1},
        {"an aimed main attack once the super is ready", 3, false, true, false, true, true, 2},
        {"an aimed main attack charging the super", 3, false, true, false, false, false, -1},
        {"a tap at a move step", 1, false, false, false, false, true, -1},
        {"aimed at a move step", 1, false, true, false, false, false, -1},
    };
    for (const Case& c : cases) {
        GuideStep step;
        step.endKind = c.endKind;
        step.altHintMark = c.altHintMark;
        BattleGuide guide({step});
        std::vector<String> texts, sounds;
        guide.host.showFloatingText = [&](const String& text) { texts.push_back(text); };
        guide.host.playSound = [&](const String& name) { sounds.push_back(name); };
        EXPECT_EQ(guide.refusesRelease(c.aimed, c.superSelected, c.superReady), c.refused) << c.what;
        EXPECT_EQ(guide.releasesRefused, c.refused ? 1 : 0) << c.what;
        EXPECT_EQ(guide.tapsRefusedAtAimStep, c.refused && c.text == 1 ? 1 : 0) << c.what;
        if (c.text < 0) {
            EXPECT_TRUE(texts.empty()) << c.what;
            EXPECT_TRUE(sounds.empty()) << c.what;
        } else {
            EXPECT_EQ(texts, std::vector<String>{guide.refusalTexts[c.text]}) << c.what;
            EXPECT_EQ(sounds, std::vector<String>{guide.refusalSoundName}) << c.what;
        }
    }
    // Through: nothing is refused any more.
    BattleGuide done;
    EXPECT_FALSE(done.refusesRelease(false, false, false));
    EXPECT_FALSE(done.refusesRelease(true, false, true));
}

// The idle warning comes up once when the countdown is below -1.2 s and is dismissed every frame below -4 s.
TEST(BattleGuideTest, CountdownCuesShowTheIdleWarningOnceThenDismissIt) {
    BattleGuide guide({GuideStep{}});
    guide.sendEvent = [](std::unique_ptr<ClientEvent>) {};
    float countdown = 2.0f;
    std::vector<float> shown;
    int dismissed = 0;
    guide.host.introTimeLeft = [&] { return countdown; };
    guide.host.showIdleWarning = [&](float shift) { shown.push_back(shift); };
    guide.host.dismissIdleWarning = [&] { ++dismissed; };
    for (float t : {2.0f, -1.2f, -1.3f, -2.0f, -4.0f}) {
        countdown = t;
        guide.update(nullptr, 0.0f);
    }
    EXPECT_EQ(shown, std::vector<float>{-220.0f});
    EXPECT_TRUE(guide.introCueShown());
    EXPECT_EQ(dismissed, 0);
    countdown = -4.1f;
    guide.update(nullptr, 0.0f);
    guide.update(nullptr, 0.0f);
    EXPECT_EQ(dismissed, 2);
    EXPECT_EQ(shown.size(), 1u);
}

TEST(BattleGuideTest, AStepEndsByItsConditionOnceItRuns) {
    struct Case {
        const char* what;
        int32_t endKind;
        GuideWorld world;
        int32_t ownX;
        bool ends;
    };
    GuideWorld enemies;
    enemies.liveOtherTeamObjects = 2;
    enemies.itemObjects = 3;
    GuideWorld cleared = enemies;
    cleared.liveOtherTeamObjects = 0;
    GuideWorld flagged = enemies;
    flagged.battleFlag = true;
    GuideWorld ownFlag = enemies;
    ownFlag.ownObjectFlag = true;
    GuideWorld fewItems = enemies;
    fewItems.itemObjects = 1;
    const Case cases[] = {
        {"timer 0 ends in the first running frame", 0, enemies, 0, true},
        {"own object on the end circle", 1, enemies, 500, true},
        {"own object outside the end circle", 1, enemies, 501, false},
        {"other teams still live", 2, enemies, 0, false},
        {"no live object of another team", 2, cleared, 0, true},
        {"battle flag unset", 3, enemies, 0, false},
        {"battle flag set", 3, flagged, 0, true},
        {"own object's flag set", 4, ownFlag, 0, true},
        {"more items than the count", 5, enemies, 0, false},
        {"items down to the count", 5, fewItems, 0, true},
        {"an unknown end kind", 6, cleared, 500, false},
    };
    ClientCharacterObject own;
    own.y = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GuideStep step;
        step.endKind = c.endKind;
        step.endRadius = 500;
        step.highlightCount = 1;
        own.x = c.ownX;
        EXPECT_TRUE(step.update(&own, 0, 0.1f, &c.world));
        EXPECT_EQ(step.state, c.ends ? GuideStep::kDone : GuideStep::kRunning);
        EXPECT_FALSE(step.update(&own, 0, 0.1f, &c.world)); // started once only
    }
}

TEST(BattleGuideTest, APlacedStepStartsOnItsCircleAndATimedStepRunsOutItsTimer) {
    GuideStep placed;
    placed.startDelay = 0.2f;
    placed.startKind = 1;
    placed.startPoint[0] = 300;
    placed.startRadius = 400;
    placed.endKind = 0;
    placed.endTimer = 1.0f;
    ClientCharacterObject own;
    own.x = 300;
    own.y = 401;
    BattleGuide guide({placed});
    guide.update(&own, 0.3f);
    EXPECT_EQ(guide.currentIndex(), 0); // delay over, but a unit outside the circle
    own.y = -400;                       // exactly on the circle
    int32_t startedAt = -1;
    guide.stepStarted = [&](const GuideStep&, int32_t index) { startedAt = index; };
    guide.update(&own, 0.5f); // the timer runs from the frame the step starts
    EXPECT_EQ(startedAt, 0);
    EXPECT_FALSE(guide.isDone());
    guide.update(&own, 0.5f);
    EXPECT_TRUE(guide.isDone());
}

// The aim's questions to the guide: whether the current step waits for the super (end kind 3) or carries
// the alternative hint mark; a guide that is through answers no to both.
TEST(BattlePlayersTest, TheGuideTellsTheAimWhatItsCurrentStepWaitsFor) {
    GuideStep flagged;
    flagged.endKind = 1;
    flagged.altHintMark = true;
    GuideStep super;
    super.endKind = 3;
    BattleGuide guide({flagged, super});
    guide.update(nullptr, 0.1f);
    EXPECT_TRUE(guide.isAtFlaggedStep());
    EXPECT_FALSE(guide.isAtKind3Step());
    guide.reportAction(1);
    EXPECT_FALSE(guide.isAtFlaggedStep());
    EXPECT_TRUE(guide.isAtKind3Step());
    guide.update(nullptr, 0.1f);
    guide.reportAction(3);
    ASSERT_TRUE(guide.isDone());
    EXPECT_FALSE(guide.isAtKind3Step());
    EXPECT_FALSE(guide.isAtFlaggedStep());
}

TEST(BattlePlayersTest, AnAppliedSnapshotStoresThePlayersValuesAndTakesVotesApart) {
    struct Case {
        const char* what;
        int32_t emote;
        int32_t vote;
        int32_t lastEmote;
    };
    const Case cases[] = {
        {"an emote", 3, -1, 3},
        {"a vote for", 6, 1, -1},
        {"a vote against", 7, 0, -1},
    };
    for (const Case& c : cases) {
        ClientBattleState state;
        fillPlayers(state, {{0, 0, 0, true}, {1, 0, 0, true}});
        state.localPlayerIndex = 1;
        SnapshotLayout layout;
        layout.mode = 0;
        layout.slots = {{0, false}, {1, false}};
        layout.localPlayerIndex = 1;
        BattleSnapshot snapshot;
        snapshot.players.resize(2);
        for (SnapshotPlayerRecord& p : snapshot.players) {
            p.hasEmote = true;
            p.emote = c.emote;
            p.emoteTick = 40;
            p.emoteCooling = true;
            p.hasTeamOverride = true;
            p.teamOverride = 2;
            p.hasControlled = true;
            p.controlledId = 2000004;
            p.superCharge = 700;
            p.hasHit = true;
            p.hitLevel = 2;
            p.hitTick = 38;
        }
        snapshot.leadDeadlineTick = 900;
        snapshot.markerValue = 3;
        snapshot.endTick = 1200;
        state.takeSnapshotPlayerValues(snapshot, layout);
        state.applySnapshotPlayers(snapshot, layout);
        for (int32_t i = 0; i < 2; ++i) {
            const BattlePlayerEntry& entry = *state.player(i);
            EXPECT_EQ(entry.emoteVote, c.vote) << c.what;
            EXPECT_EQ(entry.lastEmote, c.lastEmote) << c.what;
            EXPECT_EQ(entry.emoteCooling, c.vote == -1) << c.what; // a vote leaves the emote state alone
            EXPECT_EQ(entry.teamOverride, 2);
            EXPECT_EQ(entry.controlledObjectId, 2000004);
            // Only the local player's own block is taken.
            EXPECT_EQ(entry.superCharge, i == 1 ? 700 : 0);
            EXPECT_EQ(entry.hitTick, i == 1 ? 38 : 0);
        }
        EXPECT_EQ(state.leadDeadlineTick, 900);
        EXPECT_EQ(state.markerValue, 3);
        EXPECT_EQ(state.endTick, 1200);
        snapshot.markerValue = 5; // the first marker value stays
        state.applySnapshotPlayers(snapshot, layout);
        EXPECT_EQ(state.markerValue, 3);
    }
}

// The applied snapshots carry a player's score as it is; one that falls back to 0 sends no value and the
// player's score is 0 again.
TEST(BattlePlayersTest, AnAppliedSnapshotsScoreFallsBackToZero) {
    ClientBattleState state;
    fillPlayers(state, {{0, 0, 0, true}});
    SnapshotLayout layout;
    layout.slots = {{0, false}};
    layout.localPlayerIndex = 0;
    const struct {
        bool sent;
        int32_t score;
    } steps[] = {{true, 5}, {false, 0}, {true, 2}};
    for (const auto& step : steps) {
        BattleSnapshot snapshot;
        snapshot.players.resize(1);
        snapshot.players[0].hasScore = step.sent;
        snapshot.players[0].score = step.score;
        state.applySnapshotPlayers(snapshot, layout);
        EXPECT_EQ(state.player(0)->score, step.score);
    }
}

TEST(BattlePlayersTest, EveryDecodeStoresTheLoadoutPickedItemAndTheLocalKills) {
    ClientBattleState state;
    fillPlayers(state, {{0, 0, 0, true}, {1, 0, 0, true}});
    state.localPlayerIndex = 0;
    SnapshotLayout layout;
    layout.slots = {{0, false}, {1, false}};
    BattleSnapshot snapshot;
    snapshot.players.resize(2);
    for (SnapshotPlayerRecord& p : snapshot.players) {
        p.loadout = 2;
        p.hasPickedItem = true;
        p.pickedItemRow = 29000004;
        p.kills = 3;
        p.alive = false;
    }
    state.takeSnapshotPlayerValues(snapshot, layout);
    for (int32_t i = 0; i < 2; ++i) {
        EXPECT_EQ(state.player(i)->loadout, 2);
        EXPECT_EQ(state.player(i)->pickedItemRow, 29000004);
        EXPECT_EQ(state.player(i)->kills, i == 0 ? 3 : 0);
        EXPECT_TRUE(state.player(i)->alive); // kept for the shown decode
    }
}

// A snapshot naming another loadout than the player's gives it that loadout's gadget, afresh; the same
// loadout again leaves the gadget as it is. Without the loadouts' gadgets the row stays.
TEST(BattlePlayersTest, ANamedLoadoutRebuildsThePlayersGadget) {
    GameData bolt(nullptr);
    GameData shield(nullptr);
    struct Step {
        int32_t loadout;
        const GameData* row;
        int32_t kind;
        int32_t uses; // after the step (the gadget's uses were 5 before it)
    };
    const Step steps[] = {
        {0, &bolt, 3, 5},    // the loadout the player has: nothing changes
        {1, nullptr, 0, 0},  // no gadget with the second one
        {2, &shield, 7, 0},  // the third one's gadget, no use seen of it yet
        {2, &shield, 7, 5},
        {3, nullptr, 0, 0},  // a loadout the player does not have: none
    };
    ClientBattleState state;
    fillPlayers(state, {{0, 0, 0, true}});
    BattlePlayerEntry& entry = *state.players[0];
    entry.loadoutGadgetRows = {&bolt, nullptr, &shield};
    entry.loadoutGadgetKinds = {3, 0, 7};
    entry.gadgetRow = &bolt;
    entry.gadgetKind = 3;
    SnapshotLayout layout;
    layout.slots = {{0, false}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.loadout);
        entry.gadgetUses = 5;
        entry.gadgetRecorded = true;
        BattleSnapshot snapshot;
        snapshot.players.resize(1);
        snapshot.players[0].loadout = step.loadout;
        state.takeSnapshotPlayerValues(snapshot, layout);
        EXPECT_EQ(entry.loadout, step.loadout);
        EXPECT_EQ(entry.gadgetRow, step.row);
        EXPECT_EQ(entry.gadgetKind, step.kind);
        EXPECT_EQ(entry.gadgetUses, step.uses);
        EXPECT_EQ(entry.gadgetRecorded, step.uses != 0);
    }
    // An entry that does not know its loadouts' gadgets keeps its row.
    entry.loadoutGadgetRows.clear();
    entry.loadoutGadgetKinds.clear();
    BattleSnapshot snapshot;
    snapshot.players.resize(1);
    snapshot.players[0].loadout = 1;
    state.takeSnapshotPlayerValues(snapshot, layout);
    EXPECT_EQ(entry.gadgetRow, nullptr); // as the last step left it
    entry.gadgetRow = &bolt;
    snapshot.players[0].loadout = 0;
    state.takeSnapshotPlayerValues(snapshot, layout);
    EXPECT_EQ(entry.gadgetRow, &bolt);
}

// The local player's hit marker: within one tick only a stronger level replaces it; a new tick always does;
// a snapshot without a hit clears it.
TEST(BattlePlayersTest, TheHitMarkerKeepsTheStrongerLevelWithinATick) {
    struct Step {
        bool hasHit;
        int32_t level, tick;
        int32_t expectedLevel, expectedTick;
    };
    const Step steps[] = {
        {true, 2, 38, 2, 38}, {true, 1, 38, 2, 38}, {true, 2, 38, 2, 38}, {true, 3, 38, 3, 38},
        {true, 1, 40, 1, 40}, {false, 0, 0, 0, 0},  {true, 0, 0, 0, 0},   {true, 1, 0, 1, 0},
    };
    ClientBattleState state;
    fillPlayers(state, {{0, 0, 0, true}});
    state.localPlayerIndex = 0;
    SnapshotLayout layout;
    layout.slots = {{0, false}};
    layout.localPlayerIndex = 0;
    for (const Step& step : steps) {
        BattleSnapshot snapshot;
        snapshot.players.resize(1);
        snapshot.players[0].hasHit = step.hasHit;
        snapshot.players[0].hitLevel = step.level;
        snapshot.players[0].hitTick = step.tick;
        state.applySnapshotPlayers(snapshot, layout);
        EXPECT_EQ(state.player(0)->hitLevel, step.expectedLevel) << step.level << " at " << step.tick;
        EXPECT_EQ(state.player(0)->hitTick, step.expectedTick) << step.level << " at " << step.tick;
    }
}

TEST(BattlePlayersTest, AnAppliedSnapshotStoresItsModesOwnValues) {
    ClientBattleState state;
    fillPlayers(state, {{0, 0, 0, true}});
    SnapshotLayout layout;
    layout.slots = {{0, false}};
    BattleSnapshot snapshot;
    snapshot.players.resize(1);
    snapshot.pairValues = {{3, 4}, {5, 6}};
    snapshot.modePlayers[0] = 2;
    snapshot.modePlayers[1] = 5;
    snapshot.modeTimer = 400;
    snapshot.selectedIndex = 2;
    snapshot.slotValues = {1, -1, 3};
    for (const int32_t mode : {17, 19, 20}) {
        layout.mode = mode;
        state.applySnapshotPlayers(snapshot, layout);
    }
    EXPECT_EQ(state.modePairsFirst, (std::vector<int32_t>{3, 5}));
    EXPECT_EQ(state.modePairsSecond, (std::vector<int32_t>{4, 6}));
    EXPECT_EQ(state.modePlayers, (std::vector<int32_t>{2, 5}));
    EXPECT_EQ(state.modeTimer, 400);
    EXPECT_EQ(state.modeSelectedIndex, 2);
    EXPECT_EQ(state.modeSlotValues, (std::vector<int32_t>{1, -1, 3}));
    // Another mode leaves them as they are.
    snapshot.modeTimer = 9;
    layout.mode = 1;
    state.applySnapshotPlayers(snapshot, layout);
    EXPECT_EQ(state.modeTimer, 400);
}

TEST(BattlePlayersTest, ARoundModeSnapshotGivesTheRoundResultsAndFlags) {
    const struct {
        int32_t mode;
        std::vector<int32_t> sent;
        bool phaseActive, phaseOutside, decided;
        std::vector<int32_t> results;
    } cases[] = {
        {20, {-1, -1, -1}, false, true, false, {-1, -1, -1}},
        {20, {0, 2, -1}, true, false, false, {0, 100, -1}},                  // 2: a drawn round
        {24, {1, 0, 1, 1, -1}, true, true, true, {1, 0, 1, 1, -1}},
        {24, {-28, 1, -1, -1, -1}, true, true, false, {100, 1, -1, -1, -1}}, // no team: a draw
    };
    for (const auto& c : cases) {
        ClientBattleState state;
        fillPlayers(state, {{0, 0, 0, true}});
        SnapshotLayout layout;
        layout.slots = {{0, false}};
        layout.mode = c.mode;
        state.gameMode = c.mode;
        BattleSnapshot snapshot;
        snapshot.players.resize(1);
        snapshot.selectedIndex = 1;
        snapshot.phaseActive = c.phaseActive;
        snapshot.phaseOutside = c.phaseOutside;
        snapshot.modeFlag = c.decided;
        snapshot.slotValues = c.sent;
        state.applySnapshotPlayers(snapshot, layout);
        EXPECT_EQ(state.roundResults, c.results) << c.mode;
        EXPECT_EQ(state.currentRoundIndex(), 1);
        EXPECT_EQ(state.roundOver(), c.phaseActive);
        EXPECT_EQ(state.roundResultShown(), c.phaseOutside);
        EXPECT_EQ(state.isBattleOver(), c.decided);
    }
}

TEST(BattlePlayersTest, AViewKeepsTheSnapshotsOwnValues) {
    ObjectSet set;
    BattleSnapshot first;
    first.hasStat47 = true;
    first.stat47 = 4;
    first.leader = true;
    first.displayValue = 95;
    first.rule16 = 12;
    first.traps = {{3, 7, 1, 0}};
    set.fill(first, 10);
    EXPECT_EQ(set.statistic47, 4);
    EXPECT_TRUE(set.leader);
    EXPECT_EQ(set.displayValue, 5); // sent as the value + 90
    EXPECT_EQ(set.rule16, 12);
    ASSERT_EQ(set.traps.size(), 1u);
    EXPECT_EQ(set.traps[0].column, 3);
    EXPECT_EQ(set.traps[0].row, 7);
    EXPECT_EQ(set.traps[0].team, 1);
    BattleSnapshot second; // no leader bit, no display value, no traps
    set.fill(second, 11);
    EXPECT_TRUE(set.leader); // stored only when the bit is 1
    EXPECT_EQ(set.statistic47, 0);
    EXPECT_EQ(set.displayValue, 0);
    EXPECT_TRUE(set.traps.empty());
}

// A gadget use shows as the uses left falling: the player's special counter grows by as many uses as
// fell, and a refill or an unchanged record leaves it.
TEST(BattlePlayersTest, TheSpecialCounterGrowsByTheUsesSeenFalling) {
    ClientBattleState state;
    fillPlayers(state, {{0, 0, 0, true}});
    SnapshotLayout layout;
    layout.mode = 0;
    layout.slots = {{0, false}};
    layout.localPlayerIndex = 0;
    BattleSnapshot snapshot;
    snapshot.players.resize(1);
    const struct {
        int32_t usesLeft, counter;
    } steps[] = {{3, 0}, {2, 1}, {2, 1}, {0, 3}, {3, 3}, {1, 5}, {-4, 10}};
    for (const auto& step : steps) {
        snapshot.players[0].gadget.a = step.usesLeft;
        state.applySnapshotPlayers(snapshot, layout);
        EXPECT_EQ(state.player(0)->specialCounter, step.counter) << "uses left " << step.usesLeft;
    }
}

// The special is charged while the player has a gadget with a use left that it may use now.
TEST(BattlePlayersTest, TheSpecialIsChargedWithAUseLeftThatMayBeUsed) {
    const GameData gadget(nullptr);
    const struct {
        const char* what;
        const GameData* row;
        int32_t uses;
        bool active, cooling, charged;
    } cases[] = {
        {"a use left", &gadget, 1, false, false, true},
        {"no gadget", nullptr, 3, false, false, false},
        {"no use left", &gadget, 0, false, false, false},
        {"a use running", &gadget, 2, true, false, false},
        {"cooling down", &gadget, 2, false, true, false},
    };
    for (const auto& c : cases) {
        BattlePlayerEntry entry;
        entry.gadgetRow = c.row;
        entry.gadgetUses = c.uses;
        entry.gadgetActive = c.active;
        entry.itemCooling = c.cooling;
        EXPECT_EQ(entry.specialCharged(), c.charged) << c.what;
    }
}

} // namespace
} // namespace ql::test
