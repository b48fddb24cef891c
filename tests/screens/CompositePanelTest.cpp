#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "AppFixtures.h"
#include "IntCellOverride.h"
#include "BuiltScreenTest.h"
#include "LogCapture.h"
#include "MemoryTexts.h"
#include "ScopeExit.h"
#include "TestPopupManager.h"
#include "TestSupport.h"
#include "app/CompanionHolder.h"
#include "app/HomeUiContext.h"
#include "app/ListUpdateState.h"
#include "app/NoticeText.h"
#include "app/SystemAlerts.h"
#include "battle_view/hud/BattleResultPopup.h"
#include "battle_view/state/BattleMessageHandler.h"
#include "core/ActionSequence.h"
#include "core/LocalizedText.h"
#include "files/StandardDirectories.h"
#include "files/TextPaths.h"
#include "home/PlayerState.h"
#include "net/BattleResultMessage.h"
#include "net/CatalogueMessage.h"
#include "net/EmbeddedHomeRecord.h"
#include "home/HomeSettings.h"
#include "home/PayloadRecords.h"
#include "ui/ProgressBar.h"
#include "screens/rewards/RewardItemView.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table29Data.h"
#include "net/FieldTable.h"
#include "app/ModelViewportDisplay.h"
#include "scene3d/ModelHolder.h"
#include "screens/panels/CompositePanel.h"
#include "screens/panels/EventBadge.h"
#include "screens/home/HomePanelSet.h"
#include "screens/panels/ResultFields.h"
#include "screens/panels/ResultPlayerConfirmPopup.h"
#include "ui/PopupParts.h"
#include "screens/panels/ResultPlayerRow.h"
#include "screens/panels/ResultRewardList.h"
#include "screens/panels/ResultSection.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/Stage.h"
#include "ui/TextField.h"
#include "ui/UiActions.h"
#include "ui/PartsAnimator.h"
#include "ui/WidgetScreens.h"
#include "data/DataTables.h"
#include "data/rows/Table52Data.h"
#include "data/CsvRow.h"
#include "data/CsvTable.h"
#include "data/rows/Table58Data.h"
#include "battle_view/hud/HudEffectLayer.h"
#include "screens/rewards/RewardScreenOps.h"

namespace ql::test {
namespace {

// A result of the battle kind with the outcome, the own player and an opponent.
std::unique_ptr<BattleResultMessage> resultOfKind(int32_t kind, int32_t result) {
    auto message = std::make_unique<BattleResultMessage>();
    FieldRecord& f = message->fields();
    f.setNumber("value1", kind);
    f.setNumber("value2", result);
    f.append("players").setNumber("isOwnPlayer", 1);
    f.append("players").setNumber("isOpponent", 1);
    return message;
}

ResultFields termsOf(int32_t kind, int32_t result, int32_t valueChange, int32_t eventRowId) {
    ResultFields f;
    f.battleKind = kind;
    f.result = result;
    f.valueChange = valueChange;
    f.eventRowId = eventRowId;
    return f;
}

TEST(ResultTermsTest, FirstLowWinAndLossFollowTheBattleKind) {
    struct Case {
        int32_t kind, result, valueChange, eventRowId;
        bool first, low, win, loss;
    } cases[] = {
        // Team kinds: 0 a win, 1 a loss, 2 a draw (neither); with an event row a result of 3 or more loses.
        {0, 0, 0, -1, true, false, true, false},
        {0, 1, 5, -1, false, true, false, true},
        {0, 2, 0, -1, false, false, false, false},
        {3, 3, 0, -1, false, false, false, false},
        {3, 3, 0, 7, false, false, false, true},
        // Kind 5 places: 1 first, below 3 a win, above 3 low; a later place with a gain still wins.
        {5, 1, 0, -1, true, false, true, false},
        {5, 3, 0, -1, false, false, false, true},
        {5, 4, 10, -1, false, true, true, false},
        {5, 4, 10, 2, false, true, false, true},
        // Kind 2 places: below 5 a win, above 5 low; sixth place with a gain wins and is not a loss.
        {2, 1, 0, -1, true, false, true, false},
        {2, 5, 0, -1, false, false, false, true},
        {2, 6, 3, -1, false, true, true, false},
        {2, 6, -3, -1, false, true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " result " << c.result << " change " << c.valueChange
                                        << " event row " << c.eventRowId);
        const ResultFields f = termsOf(c.kind, c.result, c.valueChange, c.eventRowId);
        EXPECT_EQ(CompositePanel::isFirst(f), c.first);
        EXPECT_EQ(CompositePanel::isLow(f), c.low);
        EXPECT_EQ(CompositePanel::isWin(f), c.win);
        EXPECT_EQ(CompositePanel::isLoss(f), c.loss);
    }
}

TEST(ResultTermsTest, TheEventTestsReadTheKindAndTheRecord) {
    struct Case {
        bool hasEvent;
        int32_t kind;
        int32_t reached, before, target, goal; // the record's level reached, level before, target, goal count
        bool shown, timed, hasGoal, incomplete;
    } cases[] = {
        {false, 30, 0, 0, 5, 0, false, false, false, false},
        {true, 16, 0, 0, 5, 0, false, false, false, false},
        {true, 17, 9, 9, 5, 2, false, false, true, false},
        {true, 30, 1, 5, 5, 0, true, true, false, true},
        {true, 32, 5, 5, 5, 0, true, true, false, false},
        {true, 4, 5, 2, 5, 1, true, false, true, false},
        {true, 33, 5, 6, 5, 0, true, false, false, false},
        {true, 33, 6, 4, 5, 0, true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " event " << c.hasEvent);
        ResultFields f;
        f.hasEvent = c.hasEvent;
        f.category = c.kind;
        f.event[2] = c.reached;
        f.event[3] = c.before;
        f.event[5] = c.target;
        f.event[10] = c.goal;
        const ResultEventInfo info(f);
        EXPECT_EQ(info.isEventShown(), c.shown);
        EXPECT_EQ(info.isTimedEvent(), c.timed);
        EXPECT_EQ(info.hasEventGoal(), c.hasGoal);
        EXPECT_EQ(info.eventIncomplete(), c.incomplete);
    }
}

// The event sections' queries: the category events, the target reached in this battle, below the target, no
// badge, and the level bar's per-mille points.
TEST(ResultTermsTest, TheEventSectionsQueriesReadTheRecord) {
    struct Case {
        bool hasEvent;
        int32_t kind;
        int32_t counter, badges, reached, before, target; // record ints 0, 1, 2, 3, 5
        bool category, reachedTarget, below, badgeOff;
    } cases[] = {
        {false, 16, 0, 0, 9, 0, 5, false, false, false, false},
        {true, 16, 4, 0, 5, 4, 5, true, true, true, true},
        {true, 17, 5, 2, 4, 4, 5, true, false, false, false},
        {true, 4, 6, 1, 6, 5, 5, false, false, false, false}, // already at the target before the battle
        {true, 4, 2, 0, 3, 2, 5, false, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " event " << c.hasEvent << " before " << c.before);
        ResultFields f;
        f.hasEvent = c.hasEvent;
        f.category = c.kind;
        f.event[0] = c.counter;
        f.event[1] = c.badges;
        f.event[2] = c.reached;
        f.event[3] = c.before;
        f.event[5] = c.target;
        const ResultEventInfo info(f);
        EXPECT_EQ(info.isCategoryEvent(), c.category);
        EXPECT_EQ(info.targetReached(), c.reachedTarget);
        EXPECT_EQ(info.belowTarget(), c.below);
        EXPECT_EQ(info.badgeOff(), c.badgeOff);
    }

    struct RangeCase {
        int32_t before, target, startPerMille, currentPerMille, percentage;
        int32_t start, current, split;
    } ranges[] = {
        {5, 5, 300, 800, 50, 300, 800, 550},          // at the target: the record's start
        {5, 5, -20, 1500, 10, 0, 1000, 900},          // both read values held to 0..1000
        {6, 5, 300, 400, 50, 1000, 400, 100},         // above the target: full
        {4, 5, 300, 400, 50, 0, 400, 200},            // below: empty
        {5, 5, 0, 999, 33, 0, 999, 670},              // 999 x 33 / 100 = 329 (truncated)
        {5, 5, 0, 100, 300, 0, 100, 0},               // never below 0
        {5, 5, 0, 100, std::numeric_limits<int32_t>::min(), 0, 100, std::numeric_limits<int32_t>::max()},
    };
    for (const RangeCase& r : ranges) {
        SCOPED_TRACE(testing::Message() << r.before << "/" << r.target << " " << r.startPerMille << " "
                                        << r.currentPerMille << " " << r.percentage);
        ResultFields f;
        f.hasEvent = true;
        f.event[3] = r.before;
        f.event[4] = r.startPerMille;
        f.event[5] = r.target;
        f.event[6] = r.currentPerMille;
        f.event[7] = r.percentage;
        const ResultEventInfo::LevelRange range = ResultEventInfo(f).levelRange();
        EXPECT_EQ(range.start, r.start);
        EXPECT_EQ(range.current, r.current);
        EXPECT_EQ(range.split, r.split);
    }

    // The last loss to come: the wins one short of the losses, also where the losses sit at the int's floor.
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    const struct {
        int32_t wins, losses;
        bool last;
    } lastCases[] = {{1, 2, true}, {2, 2, false}, {2, 1, false}, {kMax, kMin, false}, {kMax - 1, kMax, true},
                     {kMin, kMin, false}};
    for (const auto& c : lastCases) {
        SCOPED_TRACE(testing::Message() << c.wins << " / " << c.losses);
        ResultFields f;
        f.hasEvent = true;
        f.event[8] = c.wins;
        f.event[9] = c.losses;
        EXPECT_EQ(ResultEventInfo(f).lastLossToCome(), c.last);
    }
}

TEST(ResultTermsTest, TheHeaderAndTheMarkerFollowTheResult) {
    struct HeaderCase {
        bool b7;
        int32_t eventRowId;
        bool hasEvent;
        int32_t category;
        bool companion;
        int32_t j3, j4;
        int32_t header;
    } headers[] = {{true, 3, true, 16, true, 1, 1, 1}, {false, 3, true, 16, true, 1, 1, 7},
                   {false, -1, true, 16, false, 0, 0, 2}, {false, -1, true, 4, false, 0, 0, 3},
                   {false, -1, false, 17, true, 0, 0, 2}, {false, -1, false, 12, true, 0, 0, 4},
                   {false, -1, false, 0, false, 0, 2, 5},  {false, -1, false, 0, false, 0, 0, 6}};
    for (const HeaderCase& c : headers) {
        SCOPED_TRACE(c.header);
        ResultFields f;
        f.b[6] = c.b7;
        f.eventRowId = c.eventRowId;
        f.hasEvent = c.hasEvent;
        f.category = c.category;
        f.j[2] = c.j3;
        f.j[3] = c.j4;
        EXPECT_EQ(CompositePanel::headerFor(f, c.companion), c.header);
    }

    using M = CompositePanel::ResultMarker;
    struct MarkerCase {
        int32_t kind, result, opponents, ownSide;
        M marker;
    } markers[] = {{2, 4, 0, 1, M::kPlacedMarker},  {3, 1, 3, 3, M::kPlacedMarker},   {0, 2, 3, 3, M::kDrawMarker},
                   {4, 0, 1, 3, M::kTeamWinMarker}, {4, 1, 1, 3, M::kTeamLossMarker}, {4, 0, 3, 1, M::kSidesWinMarker},
                   {4, 1, 2, 1, M::kSidesLossMarker}, {1, 1, 0, 3, M::kPlacedMarker}, {0, 1, 3, 3, M::kLossMarker},
                   {0, 0, 3, 3, M::kWinMarker},     {0, 7, 3, 3, M::kNoMarker}};
    for (const MarkerCase& c : markers) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " result " << c.result << " opponents " << c.opponents);
        ResultFields f = termsOf(c.kind, c.result, 0, -1);
        for (int i = 0; i < c.opponents + c.ownSide; ++i) {
            ResultPlayer player;
            player.isOpponent = i < c.opponents;
            f.players.push_back(player);
        }
        EXPECT_EQ(CompositePanel::resultMarkerFor(f, CompositePanel::hasTwoSides(f)), c.marker);
    }
}

// The body read under the popup's names, also after a trip over the wire; another message reads as no
// result.
TEST(ResultFieldsTest, TheBodyIsReadUnderThePopupsNames) {
    auto message = resultOfKind(4, 1);
    FieldRecord& f = message->fields();
    f.setNumber("value4", -12);
    f.setNumber("value5", 40);
    f.setNumber("value9", 3);
    f.setNumber("value18", 9);  // J5
    f.setNumber("flag6", 1);    // B4
    f.setNumber("value19", 11); // the event row
    f.setNumber("value20", 12); // the category
    f.setNumber("value21", 2);  // shown count
    f.setNumber("flag13", 1);   // details allowed
    FieldRecord& offer = f.record("idLists");
    offer.setNumber("first", 2);
    offer.append("listA").setId("id", LongId(0, 7));
    offer.append("listB").setId("id", LongId(0, 8));
    offer.append("listB").setId("id", LongId(0, 9));
    offer.setNumber("second", 4500);
    f.record("progress").setNumber("c4", 6);
    f.record("progress").setNumber("d2", 3);
    FieldRecord& own = f.at("players").records[0];
    own.at("rowsA").ints = {1, 2, 3, 4, 5};
    own.at("valuesA").ints = {10, 9, 8, 7}; // the levels: one more than the characters shown
    own.at("valuesE").ints = {4};           // the card values: fewer
    own.setNumber("value1", 12);
    own.setNumber("value2", 3);

    ByteStream wire(256);
    message->fields().encode(wire);
    BattleResultMessage decoded;
    wire.rewindForReading();
    ASSERT_TRUE(decoded.fields().decode(wire));

    for (const Message* m : {static_cast<const Message*>(message.get()), static_cast<const Message*>(&decoded)}) {
        const ResultFields r = ResultFields::read(*m);
        EXPECT_TRUE(r.isResult);
        EXPECT_EQ(r.battleKind, 4);
        EXPECT_EQ(r.result, 1);
        EXPECT_EQ(r.valueChange, -12);
        EXPECT_EQ(r.extraValue, 40);
        EXPECT_EQ(r.stageNumber, 3);
        EXPECT_EQ(r.j[4], 9);
        EXPECT_TRUE(r.flagB(4));
        EXPECT_FALSE(r.flagB(5));
        EXPECT_FALSE(r.flagB(0));
        EXPECT_FALSE(r.flagB(8));
        EXPECT_EQ(r.eventRowId, 11);
        EXPECT_EQ(r.category, 12);
        EXPECT_EQ(r.shownCount, 2);
        EXPECT_TRUE(r.detailsAllowed);
        ASSERT_TRUE(r.hasOffer);
        EXPECT_EQ(r.offer.state, 2);
        EXPECT_EQ(r.offer.accepted, std::vector<LongId>{LongId(0, 7)});
        EXPECT_EQ(r.offer.declined.size(), 2u);
        EXPECT_EQ(r.offer.remainingMs, 4500);
        EXPECT_TRUE(r.hasEvent);
        EXPECT_EQ(r.event[3], 6);
        EXPECT_EQ(r.event[12], 3);
        EXPECT_EQ(ResultEventInfo(r).levelBefore(), 6);
        EXPECT_EQ(ResultEventInfo(r).variant(), 3);
        ASSERT_EQ(r.players.size(), 2u);
        EXPECT_EQ(r.ownPlayer(), &r.players[0]);
        EXPECT_EQ(r.players[0].characterCount, 3) << "at most three characters";
        EXPECT_EQ(r.players[0].levels, (std::vector<int32_t>{10, 9, 8}));
        EXPECT_EQ(r.players[0].level(3), 0);
        EXPECT_EQ(r.players[0].cardValue(0), 4);
        EXPECT_EQ(r.players[0].cardValue(1), 0) << "the list lacks it";
        EXPECT_TRUE(r.players[0].gains.empty());
        EXPECT_EQ(r.players[0].extraNumber, 12);
        EXPECT_EQ(r.players[0].tierIconId, 3);
        EXPECT_EQ(r.players[1].extraNumber, -1) << "the body's default";
        EXPECT_TRUE(r.players[1].isOpponent);
    }

    BattleResultMessage bare;
    const ResultFields empty = ResultFields::read(bare);
    EXPECT_EQ(empty.eventRowId, -1);
    EXPECT_FALSE(empty.hasEvent || empty.hasOffer);
    auto other = makeCatalogueMessage(14109);
    ASSERT_NE(other, nullptr);
    const ResultFields none = ResultFields::read(*other);
    EXPECT_FALSE(none.isResult);
    EXPECT_TRUE(none.players.empty());
}

// A device battle with the battle screen's layout loaded and the staged result popup installed.
class CompositePanelTest : public BuiltScreenTest {
protected:
    void SetUp() override {
        BuiltScreenTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        setMainStage(&stage);
        stage.setViewport(1136, 640);
        testPopupManager();
        installBattleResultPanel();
        ListUpdateState::instance().reset();
        mode.deviceBattleKind = 0; // as an online battle: the rewards follow the reveal
    }
    void TearDown() override {
        setBattleResultPopupMaker(nullptr);
        PopupManager::destroyInstance();
        setMainStage(nullptr);
        BuiltScreenTest::TearDown();
    }

    // Frames of 0.05 s until the continue button shows (at most 100); the frames it took, -1 when it never did.
    static int framesUntilContinue(CompositePanel& panel) {
        for (int frame = 1; frame <= 100; ++frame) {
            panel.update(0.05f);
            if (panel.continueButton() != nullptr && panel.continueButton()->isVisible()) {
                return frame;
            }
        }
        return -1;
    }

    Stage stage;
};

// Each layout titles its result: places in kinds 2 and 5, the stage in kinds 3 and 6 (a cleared stage by
// its upper-cased name), the outcome else.
TEST_F(CompositePanelTest, EachLayoutTitlesItsResult) {
    MemoryTexts texts;
    texts.texts = {{"TID_RESULT_VICTORY", String("Won")},         {"TID_RESULT_DEFEAT", String("Lost")},
                   {"TID_RESULT_DRAW", String("Even")},           {"TID_RESULT_FIRST", String("First!")},
                   {"TID_RESULT_TOP", String("Top!")},            {"TID_RESULT_PLACE", String("Place %d of 100%%")},
                   {"TID_RESULT_STAGE_LOST", String("Stage %d lost")}, {"TID_RESULT_STAGE_WON", String("<STAGE> cleared")},
                   {"TID_STAGE_2", String("Canyon")}};
    struct Case {
        int32_t kind, result, stageNumber;
        const char* title;
    } cases[] = {{0, 0, 0, "Won"},          {0, 1, 0, "Lost"},          {7, 2, 0, "Even"},
                 {4, 0, 0, "Won"},          {4, 2, 0, "Lost"},          {2, 1, 0, "First!"},
                 {2, 4, 0, "Place 4 of 100%"}, {5, 1, 0, "Top!"},        {5, 3, 0, "Place 3 of 100%"},
                 {3, 1, 4, "Stage 4 lost"}, {6, 0, 2, "CANYON cleared"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " result " << c.result);
        ResultFields f = termsOf(c.kind, c.result, 0, -1);
        f.stageNumber = c.stageNumber;
        EXPECT_STREQ(CompositePanel::layoutTitle(f).c_str(), c.title);
    }
}

// The battle screen makes its result popup through the installed maker: the staged popup, registered under
// its kind, taking the battle's kept result.
TEST_F(CompositePanelTest, TheEndRuleShowsTheStagedPopupThroughTheMaker) {
    BattleScreen& s = build();
    state->battleOutcome = 0;
    s.onBattleEnded();
    manager->keepResultMessage(MessagePtr(resultOfKind(5, 1).release()));
    for (int i = 0; i < 200 && !s.endRuleDone(); ++i) {
        s.update(0.05f);
    }
    ASSERT_TRUE(s.endRuleDone());
    auto* panel = dynamic_cast<CompositePanel*>(s.resultPopup);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getPopupKind(), 28);
    EXPECT_EQ(PopupManager::findInstance()->getTopPopup(), panel);
    EXPECT_EQ(panel->fields().battleKind, 5);
    EXPECT_EQ(panel->stage(), CompositePanel::kRevealStage);
    EXPECT_TRUE(s.describeResultPopup().contains(String("stage 1")));
    ASSERT_NE(panel->continueButton(), nullptr);
    EXPECT_FALSE(panel->continueButton()->isVisible()) << "the reveal fades it in";

    setBattleResultPopupMaker(nullptr); // without a maker the plain popup stands in
    auto plain = makeBattleResultPopup(*resultOfKind(0, 0), nullptr, nullptr);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(dynamic_cast<CompositePanel*>(plain.get()), nullptr);
}

// A result of every battle kind: the reveal ends with the continue button; its first press finishes what
// runs and starts the rewards, the second leaves the battle, once.
TEST_F(CompositePanelTest, EveryBattleKindRevealsThenTheFirstPressShowsTheRewardsAndTheSecondLeaves) {
    for (int32_t kind = 0; kind <= 7; ++kind) {
        SCOPED_TRACE(kind);
        manager->leaveSent = false;
        CompositePanel panel(*resultOfKind(kind, kind == 2 || kind == 5 ? 1 : 0), nullptr, nullptr);
        EXPECT_EQ(panel.stage(), CompositePanel::kRevealStage);
        EXPECT_EQ(panel.titleText(), CompositePanel::layoutTitle(panel.fields())) << "the describe line's title";
        ASSERT_NE(panel.continueButton(), nullptr);
        const int frames = framesUntilContinue(panel);
        // A frame for the reveal sound, 1.3 s of pause at 2.5 x the frame time (11 frames), 0.2 s (2 frames)
        // and the fade's first frame.
        EXPECT_EQ(frames, 15);
        panel.continueButton()->press();
        EXPECT_EQ(panel.stage(), CompositePanel::kRewardStage);
        EXPECT_FALSE(panel.hasLeft());
        for (int i = 0; i < 400 && panel.stageAnimation() != nullptr; ++i) {
            panel.update(0.05f);
        }
        EXPECT_EQ(panel.stageAnimation(), nullptr) << "the reward stage ends";
        EXPECT_EQ(panel.pageBarRefreshes(), 0) << "no reward line: no page bar";
        panel.continueButton()->press();
        EXPECT_TRUE(panel.hasLeft());
        EXPECT_EQ(panel.leaveFlag(), -1) << "continue leaves with no flag";
        EXPECT_TRUE(manager->leaveSent);
        panel.continueButton()->press();
        EXPECT_EQ(panel.stage(), CompositePanel::kRewardStage);
    }
}

// Pressing continue in the middle of the reveal finishes it at once (the continue button shows) and moves
// on; a result that holds the battle (flag B4 or B6) and a battle played on the device leave from the reveal.
TEST_F(CompositePanelTest, ContinueFinishesTheRevealAndAHeldResultLeavesFromIt) {
    CompositePanel panel(*resultOfKind(0, 1), nullptr, nullptr);
    panel.update(0.05f);
    ASSERT_NE(panel.stageAnimation(), nullptr);
    panel.continueButton()->press();
    EXPECT_EQ(panel.stage(), CompositePanel::kRewardStage);
    EXPECT_FALSE(panel.continueButton()->isVisible()) << "the reward stage fades it in again at its end";
    panel.finishStageAnimation();
    EXPECT_TRUE(panel.continueButton()->isVisible());
    EXPECT_FLOAT_EQ(panel.continueButton()->getAlpha(), 1.0f);

    struct Case {
        const char* flag;
        int32_t deviceKind;
    } cases[] = {{"flag6", 0}, {"flag8", 0}, {nullptr, 1}, {nullptr, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deviceKind);
        mode.deviceBattleKind = c.deviceKind;
        manager->leaveSent = false;
        auto held = resultOfKind(0, 0);
        if (c.flag != nullptr) {
            held->fields().setNumber(c.flag, 1);
        }
        CompositePanel heldPanel(*held, nullptr, nullptr);
        heldPanel.continueButton()->press();
        EXPECT_EQ(heldPanel.stage(), CompositePanel::kRevealStage);
        EXPECT_TRUE(heldPanel.hasLeft());
        EXPECT_TRUE(manager->leaveSent);
    }
}

// A touch while a stage runs makes it, and the stages after it, run ten times faster; without one the same
// reveal takes longer.
TEST_F(CompositePanelTest, ANewPopupSetsTheGlobalToggleBack) {
    setGlobalToggle(1);
    EXPECT_EQ(globalToggle(), 1);
    const CompositePanel panel(*resultOfKind(0, 0), nullptr, nullptr);
    EXPECT_EQ(globalToggle(), 0);
}

TEST_F(CompositePanelTest, ATouchSpeedsTheRunningStageUp) {
    CompositePanel slow(*resultOfKind(1, 0), nullptr, nullptr);
    const int slowFrames = framesUntilContinue(slow);
    CompositePanel fast(*resultOfKind(1, 0), nullptr, nullptr);
    TouchEvent touch;
    touch.touchId = 1;
    fast.onTouchEnd(touch);
    EXPECT_TRUE(fast.speedUp());
    const int fastFrames = framesUntilContinue(fast);
    EXPECT_GT(slowFrames, 0);
    EXPECT_GT(fastFrames, 0);
    EXPECT_LE(fastFrames * 3, slowFrames);
    // Once the stage's animation has ended the speed-up stays, for the stages that follow.
    for (int i = 0; i < 1000 && fast.stageAnimation() != nullptr; ++i) {
        fast.update(0.1f);
    }
    ASSERT_EQ(fast.stageAnimation(), nullptr);
    EXPECT_TRUE(fast.speedUp());
}

// The team's join notices count down only while the rewards stand: not during the reveal, not while the
// reward stage's own animation runs, then one newcomer a second.
TEST_F(CompositePanelTest, JoinNoticesRunOnlyOnceTheRewardsStand) {
    HomeUiContext::deleteInstance();
    HomeUiContext& context = HomeUiContext::getInstance();
    context.teamRoom = std::make_unique<TeamRoom>();
    for (int32_t low : {1, 2}) {
        TeamRoom::Member member;
        member.id = LongId(7, low);
        member.name = String("mate");
        context.teamRoom->members.push_back(member);
    }
    struct Forget {
        ~Forget() { HomeUiContext::deleteInstance(); }
    } forget;
    CompositePanel panel(*resultOfKind(1, 0), nullptr, nullptr);
    ASSERT_GT(framesUntilContinue(panel), 0);
    for (int frame = 0; frame < 40; ++frame) {
        panel.update(0.05f); // the reveal has ended, its stage stays
    }
    EXPECT_EQ(context.joinNoticesShown, 0);
    panel.continueButton()->press();
    ASSERT_EQ(panel.stage(), CompositePanel::kRewardStage);
    int frames = 0;
    for (; frames < 2000 && panel.stageAnimation() != nullptr; ++frames) {
        panel.update(0.01f);
        if (panel.stageAnimation() != nullptr) {
            EXPECT_EQ(context.joinNoticesShown, 0) << "the reward stage's animation runs";
        }
    }
    ASSERT_GT(frames, 1);
    ASSERT_EQ(panel.stageAnimation(), nullptr);
    EXPECT_EQ(context.joinNoticesShown, 1) << "the frame that ended the animation counted down";
    std::vector<int> shownAt;
    for (int frame = 1; frame <= 8; ++frame) {
        const int before = context.joinNoticesShown;
        panel.update(0.25f);
        if (context.joinNoticesShown != before) {
            shownAt.push_back(frame);
        }
    }
    EXPECT_EQ(shownAt, std::vector<int>{4}) << "the second newcomer a second later";
    EXPECT_EQ(context.findUnannouncedMember(), nullptr);
}

// With an event the popup starts on the event stage, whose sequence asks for the reveal once it has run;
// starting the current stage again changes nothing and an unknown stage is reported.
TEST_F(CompositePanelTest, TheEventStageHandsOverToTheRevealAndStagesStartOnce) {
    auto result = resultOfKind(0, 0);
    result->fields().record("progress");
    CompositePanel panel(*result, nullptr, nullptr);
    EXPECT_TRUE(panel.eventInfo().hasEvent());
    EXPECT_EQ(panel.stage(), CompositePanel::kEventStage);
    // The progress section fades away first (0.1 + 0.5 s of stage time, 0.24 s of the popup's).
    int frames = 0;
    while (panel.stage() == CompositePanel::kEventStage && frames < 20) {
        panel.update(0.05f);
        ++frames;
    }
    EXPECT_EQ(panel.stage(), CompositePanel::kRevealStage);
    EXPECT_GE(frames, 5);
    EXPECT_LE(frames, 8);
    const UiAction* reveal = panel.stageAnimation();
    ASSERT_NE(reveal, nullptr);
    EXPECT_EQ(errorsDuring([&] { panel.setStage(CompositePanel::kRevealStage); }), 0);
    EXPECT_EQ(panel.stageAnimation(), reveal) << "the running reveal goes on";
    EXPECT_EQ(errorsDuring([&] { panel.setStage(2); }), 1);
    EXPECT_EQ(panel.stageAnimation(), nullptr);
    EXPECT_EQ(errorsDuring([&] { panel.advanceStage(true); }), 1) << "no stage 2 to advance from";
    EXPECT_FALSE(panel.hasLeft());
}

// While the list-update watch runs (mode 3) the reveal leaves the continue button hidden: after 5 s the
// watch asks for its list again and 5 s later the button shows. A press stops a watch not yet handled.
TEST_F(CompositePanelTest, TheListUpdateWatchHoldsTheContinueButtonBack) {
    ListUpdateState& watch = ListUpdateState::instance();
    watch.active = true;
    watch.mode = 3;
    CompositePanel panel(*resultOfKind(0, 0), nullptr, nullptr);
    struct Step {
        float seconds;
        bool shown;
    } steps[] = {{4.9f, false}, {9.8f, false}, {10.2f, true}};
    float elapsed = 0.0f;
    for (const Step& step : steps) {
        while (elapsed < step.seconds) {
            panel.update(0.1f);
            elapsed += 0.1f;
        }
        EXPECT_EQ(panel.continueButton()->isVisible(), step.shown) << step.seconds;
    }
    EXPECT_TRUE(watch.active) << "a handled watch goes on";

    CompositePanel early(*resultOfKind(0, 0), nullptr, nullptr);
    early.update(0.1f);
    early.continueButton()->press();
    EXPECT_FALSE(watch.active) << "pressed before the watch was handled: it stops";
    EXPECT_EQ(early.stage(), CompositePanel::kRewardStage);
    early.update(0.1f);
    EXPECT_TRUE(early.continueButton()->isVisible()) << "the watch is over: the button shows";
    watch.clear();
}

// The offer is kept unless the result is of categories 16 or 17; a popup that never took one has none.
TEST_F(CompositePanelTest, TheOfferStaysUnlessTheCategoryRefusesIt) {
    struct Case {
        int32_t category;
        bool sent;
        bool kept;
    } cases[] = {{0, true, true}, {12, true, true}, {16, true, false}, {17, true, false}, {0, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.category);
        auto result = resultOfKind(0, 0);
        result->fields().setNumber("value20", c.category);
        if (c.sent) {
            result->fields().record("idLists").setNumber("second", 3000);
        }
        CompositePanel panel(*result, nullptr, nullptr);
        EXPECT_EQ(panel.hasOffer(), c.kept);
    }
}

// The music follows the outcome, or the event's goal.
TEST_F(CompositePanelTest, TheMusicFollowsTheOutcomeOrTheEventGoal) {
    struct Case {
        int32_t kind, result;
        bool goal;
        const char* row;
    } cases[] = {{0, 0, false, CompositePanel::kOutcomeMusic[0]}, {0, 1, false, CompositePanel::kOutcomeMusic[1]},
                 {0, 2, false, CompositePanel::kOutcomeMusic[2]}, {2, 6, false, CompositePanel::kOutcomeMusic[1]},
                 {5, 2, false, CompositePanel::kOutcomeMusic[2]}, {0, 1, true, CompositePanel::kEventGoalMusic}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.result);
        auto result = resultOfKind(c.kind, c.result);
        if (c.goal) {
            result->fields().record("progress").setNumber("c11", 1); // the goal count
        }
        const CompositePanel panel(*result, nullptr, nullptr);
        EXPECT_STREQ(panel.musicRow(), c.row);
    }
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

// A result of kind 0 with the own player, `allies` players of the own side (ids 0:7, 0:8, ...) and an
// opponent; with an undecided offer when `offer` is set.
std::unique_ptr<BattleResultMessage> groupResult(int allies, bool offer) {
    auto message = resultOfKind(0, 0);
    FieldRecord& f = message->fields();
    for (int i = 0; i < allies; ++i) {
        f.append("players").setId("optionalId", LongId(0, 7 + i));
    }
    if (offer) {
        f.record("idLists").setNumber("second", 0);
    }
    return message;
}

std::unique_ptr<ResultOffer> offerOf(int32_t state, std::vector<LongId> accepted, std::vector<LongId> declined,
                                     int32_t remainingMs = 0) {
    auto offer = std::make_unique<ResultOffer>();
    offer->state = state;
    offer->accepted = std::move(accepted);
    offer->declined = std::move(declined);
    offer->remainingMs = remainingMs;
    return offer;
}

bool atLabel(const MovieClip* clip, const char* label) {
    return clip != nullptr && clip->getCurrentFrame() == clip->getFrameIndexByLabel(label);
}

// With an offer the own player takes the middle slot and up to two players of the own side the left and
// the right; two filled slots re-centre by the marker's width, a single one hides the middle slot.
TEST_F(CompositePanelTest, TheGroupTakesTheSlotsAndTwoOfThemReCentre) {
    struct Case {
        int allies;
        bool offer;
        int32_t placed;
    } cases[] = {{0, true, 1}, {1, true, 2}, {2, true, 3}, {3, true, 3}, {2, false, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.allies << " allies, offer " << c.offer);
        CompositePanel panel(*groupResult(c.allies, c.offer), nullptr, nullptr);
        EXPECT_EQ(panel.placedCount(), c.placed);
        ASSERT_NE(panel.slotsHolder(), nullptr);
        EXPECT_FALSE(panel.slotsHolder()->isVisible()) << "a result stage shows the slots";
        for (int32_t i = 0; i < 3; ++i) {
            ASSERT_NE(panel.slot(i), nullptr);
            const bool filled = c.offer && (i == 1 || (i == 0 && c.allies >= 1) || (i == 2 && c.allies >= 2));
            EXPECT_EQ(atLabel(panel.slot(i), CompositePanel::kPlacedLabel), filled) << "slot " << i;
        }
        // The sample layout: holder at x 0, slots at -100, 0 and 100; they move by the marker's width.
        const MovieClip* marker = panel.slotsHolder()->findMovieClip(CompositePanel::kSlotMarker);
        ASSERT_NE(marker, nullptr);
        const float w = marker->getWidth();
        if (c.placed == 2) {
            EXPECT_FLOAT_EQ(panel.slotsHolder()->getX(), w);
            EXPECT_FLOAT_EQ(panel.slot(0)->getX(), 100.0f - w) << "slot 0 takes slot 2's place, moved left";
            EXPECT_FLOAT_EQ(panel.slot(1)->getX(), -w);
            EXPECT_FLOAT_EQ(panel.slot(2)->getX(), 100.0f - w);
        } else {
            EXPECT_FLOAT_EQ(panel.slotsHolder()->getX(), 0.0f);
            EXPECT_FLOAT_EQ(panel.slot(0)->getX(), -100.0f);
            EXPECT_FLOAT_EQ(panel.slot(2)->getX(), 100.0f);
        }
        panel.slot(1)->setVisible(true);
        panel.update(0.05f);
        EXPECT_EQ(panel.slot(1)->isVisible(), c.placed != 1) << "one filled slot: the middle one hides each frame";
    }
}

const GameData* rowNamed(int table, const char* name) { return DataTables::findInTable(String(name), table, nullptr); }

// A character's table-52 row of a kind: its own row of the kind, else the last generic one (the sample: the
// archer has its own look, every character shares the generic look and stand).
TEST_F(CompositePanelTest, ASlotsCharacterRowIsItsOwnOfTheKindElseTheGenericOne) {
    const GameData* archer = rowNamed(16, "archer");
    const GameData* knight = rowNamed(16, "knight");
    ASSERT_NE(archer, nullptr);
    ASSERT_NE(knight, nullptr);
    const struct {
        int32_t kind;
        const GameData* character;
        const char* row; // null: none
    } cases[] = {
        {CompositePanel::kSlotLookKind, archer, "result_look_archer"},
        {CompositePanel::kSlotLookKind, knight, "result_look"},
        {CompositePanel::kSlotLookKind, nullptr, "result_look"},
        {CompositePanel::kSlotStandKind, archer, "result_stand"},
        {1, archer, "category_archer"}, // linked, though not generic
        {1, knight, nullptr},           // the kind's only row belongs to another character
        {7, archer, nullptr},
    };
    for (const auto& c : cases) {
        const Table52Data* found = findTable52RowForCharacter(c.kind, c.character);
        EXPECT_EQ(found, c.row != nullptr ? rowNamed(52, c.row) : nullptr)
            << c.kind << " " << (c.character != nullptr ? c.character->getName().c_str() : "none");
    }

    // A generic row needs both its kind flag 1 and its first flag: the sample's generic stand with either
    // one taken away is no fallback.
    const GameData* stand = rowNamed(52, "result_stand");
    ASSERT_NE(stand, nullptr);
    {
        IntCellOverride kindFlag(*stand, "KindFlag", 0);
        ASSERT_TRUE(static_cast<const Table52Data*>(stand)->getFlag1());
        EXPECT_EQ(findTable52RowForCharacter(CompositePanel::kSlotStandKind, knight), nullptr) << "Flag1, kind flag 0";
    }
    {
        CsvRow* cells = stand->getCsvRow();
        ASSERT_NE(cells, nullptr);
        const int column = cells->getColumnIndex("Flag1");
        ASSERT_GE(column, 0);
        const bool kept = cells->getTable()->getBool(column, cells->getFirstLine());
        const ScopeExit restore([&] { cells->getTable()->setBool(kept, column, cells->getFirstLine()); });
        cells->getTable()->setBool(false, column, cells->getFirstLine());
        EXPECT_EQ(static_cast<const Table52Data*>(stand)->getKindFlag(), 1);
        EXPECT_EQ(findTable52RowForCharacter(CompositePanel::kSlotStandKind, knight), nullptr) << "kind flag 1, no Flag1";
    }
    EXPECT_EQ(findTable52RowForCharacter(CompositePanel::kSlotStandKind, knight), stand);
}

// Each filled slot holds its player's first character as two clips of its look and one of its stand, in
// the slot's three places, each on its shown frame; an empty slot holds none.
TEST_F(CompositePanelTest, EachFilledSlotShowsItsPlayersCharacter) {
    auto message = groupResult(1, true);
    auto& players = message->fields().at("players").records;
    players[0].at("rowsA").ints = {rowNamed(16, "archer")->getGlobalId()};
    players[2].at("rowsA").ints = {rowNamed(16, "knight")->getGlobalId()};
    CompositePanel panel(*message, nullptr, nullptr);
    const struct {
        int32_t slot;
        const char* look; // null: an empty slot
    } cases[] = {{1, "result_look_archer"}, {0, "result_look"}, {2, nullptr}};
    for (const auto& c : cases) {
        for (int32_t p = 0; p < 3; ++p) {
            const RowClipSprite* part = panel.slotPart(c.slot, p);
            SCOPED_TRACE(testing::Message() << "slot " << c.slot << " clip " << p);
            if (c.look == nullptr) {
                EXPECT_EQ(part, nullptr);
                continue;
            }
            ASSERT_NE(part, nullptr);
            EXPECT_EQ(part->row(), rowNamed(52, p < 2 ? c.look : "result_stand"));
            EXPECT_EQ(part->getParent(), panel.slot(c.slot));
            EXPECT_EQ(panel.slot(c.slot)->getChildByName(CompositePanel::kSlotPartNames[p]), part);
            ASSERT_NE(part->clip(), nullptr);
            EXPECT_EQ(part->clip()->getCurrentFrame(), p < 2 ? 2 : 0) << "the shown frame, or the last one";
            EXPECT_EQ(part->parts()->runningAnimation(), nullptr);
        }
    }
}

// An accepted answer (the server's, or the player's own press) plays the slot's second clip through once,
// a second after; the slot's other clips stay shown.
TEST_F(CompositePanelTest, AnAcceptedAnswerPlaysTheSlotsSecondClipASecondLater) {
    CompositePanel panel(*groupResult(2, true), nullptr, nullptr);
    panel.setOffer(offerOf(0, {LongId(0, 7)}, {LongId(0, 8)}));
    const auto running = [&panel](int32_t slot, int32_t p) {
        const RowClipSprite* part = panel.slotPart(slot, p);
        return part != nullptr && part->parts()->runningAnimation() != nullptr;
    };
    EXPECT_TRUE(running(0, 1));
    EXPECT_EQ(panel.slotPart(0, 1)->parts()->mode(), PartsAnimator::kPlayedDirectly);
    EXPECT_EQ(panel.slotPart(0, 1)->parts()->runningAnimation()->count(), 2) << "the delay, then the play";
    for (const auto& [slot, p] : {std::pair{0, 0}, {0, 2}, {2, 1}, {1, 1}}) {
        EXPECT_FALSE(running(slot, p)) << "slot " << slot << " clip " << p;
    }
    MovieClip* look = panel.slotPart(0, 1)->clip();
    EXPECT_EQ(look->getCurrentFrame(), 0) << "back to its first frame";
    for (int i = 0; i < 19; ++i) {
        panel.update(0.05f);
    }
    EXPECT_EQ(panel.slotPart(0, 1)->parts()->runningAnimation()->count(), 2) << "still waiting at 0.95 s";
    for (int i = 0; i < 3; ++i) {
        panel.update(0.05f);
    }
    EXPECT_EQ(panel.slotPart(0, 1)->parts()->runningAnimation()->count(), 1) << "playing after 1 s";
    EXPECT_NE(look->getPlayState(), MovieClip::kStopped);
}

// An offer update shows each other player's answer in its slot; an answered offer (3) lets the slots slide
// and gives the continue button back; a group that took it (2) opens the offer popup after 0.5 s, at once
// when the player is alone.
TEST_F(CompositePanelTest, AnOfferUpdateShowsEachAnswer) {
    CompositePanel panel(*groupResult(2, true), nullptr, nullptr);
    panel.setOffer(offerOf(0, {LongId(0, 7)}, {LongId(0, 8)}));
    EXPECT_TRUE(atLabel(panel.slot(0), CompositePanel::kAcceptedLabel));
    EXPECT_TRUE(atLabel(panel.slot(2), CompositePanel::kDeclinedLabel));
    EXPECT_TRUE(atLabel(panel.slot(1), CompositePanel::kPlacedLabel));
    EXPECT_TRUE(panel.fadingSlots());
    panel.update(0.05f);
    EXPECT_TRUE(panel.slot(0)->isVisible());
    EXPECT_NEAR(panel.slot(0)->getAlpha(), 0.5f, 0.01f) << "2 x 0.05 s of a 0.2 s fade";

    CompositePanel waiting(*groupResult(1, true), nullptr, nullptr);
    waiting.setOffer(offerOf(0, {}, {LongId(0, 99)}));
    EXPECT_TRUE(atLabel(waiting.slot(0), CompositePanel::kWaitingLabel));
    EXPECT_TRUE(waiting.fadingSlots());

    CompositePanel answered(*groupResult(1, true), nullptr, nullptr);
    answered.continueButton()->setEnabled(false);
    answered.setOffer(offerOf(3, {}, {}));
    EXPECT_TRUE(answered.sliding());
    EXPECT_FALSE(answered.offerButton()->isEnabled());
    EXPECT_TRUE(answered.continueButton()->isEnabled());

    CompositePanel group(*groupResult(1, true), nullptr, nullptr);
    group.setOffer(offerOf(2, {LongId(0, 7)}, {}));
    EXPECT_TRUE(group.offerPopupPending());
    for (int i = 0; i < 9; ++i) {
        group.update(0.05f);
    }
    EXPECT_EQ(group.offerPopupsOpened(), 0);
    group.update(0.06f);
    EXPECT_EQ(group.offerPopupsOpened(), 1);
    EXPECT_FALSE(group.offerPopupPending());
    group.update(1.0f);
    EXPECT_EQ(group.offerPopupsOpened(), 1) << "once";

    CompositePanel alone(*groupResult(0, true), nullptr, nullptr);
    alone.setOffer(offerOf(2, {}, {}));
    EXPECT_EQ(alone.offerPopupsOpened(), 1) << "alone: at once";
    EXPECT_FALSE(alone.offerPopupPending());

    // The offer-result popup is made from (1, 1, the accepted count, the filled slots, 0) and shown forced.
    std::vector<std::array<int32_t, 5>> made;
    CompositePanel::offerResultPopupMaker() = [&made](int32_t a, int32_t b, int32_t accepted, int32_t placed,
                                                      int32_t e) -> std::unique_ptr<Popup> {
        made.push_back({a, b, accepted, placed, e});
        return std::make_unique<Popup>(77);
    };
    CompositePanel pair(*groupResult(1, true), nullptr, nullptr);
    pair.setOffer(offerOf(2, {LongId(0, 7), LongId(0, 8)}, {}));
    pair.update(0.6f);
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(made[0], (std::array<int32_t, 5>{1, 1, 2, 2, 0}));
    ASSERT_NE(PopupManager::findInstance()->getTopPopup(), nullptr);
    EXPECT_EQ(PopupManager::findInstance()->getTopPopup()->getPopupKind(), 77);
    CompositePanel::offerResultPopupMaker() = nullptr;
}

// Fading slots: every filled slot shows with the higher of its alpha (0 while hidden) and the fade's, which
// climbs at 2 x dt over 0.2 s; an empty slot stays hidden, and with one slot filled the middle one is hidden
// every frame.
TEST_F(CompositePanelTest, FadingSlotsKeepTheHigherOfTheirAlphaAndTheFades) {
    struct Case {
        int allies;
        float dt;
        float startAlpha[3]; // < 0: the slot starts hidden
        bool visible[3];
        float alpha[3]; // of the visible slots
    } cases[] = {
        {1, 0.025f, {0.8f, -1.0f, -1.0f}, {true, true, false}, {0.8f, 0.25f, 0.0f}},
        {1, 0.025f, {0.1f, 0.6f, 0.9f}, {true, true, true}, {0.25f, 0.6f, 0.9f}}, // slot 2: empty, left alone
        {2, 0.1f, {-1.0f, 0.3f, -1.0f}, {true, true, true}, {1.0f, 1.0f, 1.0f}},
        {0, 0.1f, {-1.0f, 1.0f, -1.0f}, {false, false, false}, {0.0f, 0.0f, 0.0f}}, // alone: the middle hides
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.allies << " allies, " << c.startAlpha[0] << "/" << c.startAlpha[1]);
        CompositePanel panel(*groupResult(c.allies, true), nullptr, nullptr);
        panel.setOffer(offerOf(0, {}, {}));
        ASSERT_EQ(panel.fadingSlots(), c.allies > 0) << "a waiting answer fades the slots in (none alone)";
        for (int i = 0; i < 3; ++i) {
            panel.slot(i)->setVisible(c.startAlpha[i] >= 0.0f);
            panel.slot(i)->setAlpha(std::max(c.startAlpha[i], 0.0f));
        }
        panel.update(c.dt);
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(panel.slot(i)->isVisible(), c.visible[i]);
            if (c.visible[i]) {
                EXPECT_NEAR(panel.slot(i)->getAlpha(), c.alpha[i], 0.01f);
            }
        }
    }
}

// The server's offer update (24179) reaches the open result popup through the battle's message handler; with
// no result popup open it is taken and dropped.
TEST_F(CompositePanelTest, TheServersOfferUpdateReachesTheOpenPopup) {
    BattleMessageHandler handler([] { return static_cast<ModeManager*>(nullptr); });
    const auto update = [&handler](int32_t state, int32_t ms) {
        auto message = makeCatalogueMessage(BattleResultPopup::kOfferUpdateType);
        EXPECT_NE(message, nullptr);
        FieldRecord& offer = message->fields().record("offer");
        offer.setNumber("first", state);
        offer.append("listA").setId("id", LongId(0, 7));
        offer.setNumber("second", ms);
        MessagePtr taken(message.release());
        return handler.handle(taken);
    };
    EXPECT_TRUE(update(0, 2000)) << "no popup open: taken all the same";

    ASSERT_TRUE(PopupManager::findInstance()->showPopup(
        std::make_unique<CompositePanel>(*groupResult(1, true), nullptr, nullptr), true, true));
    auto* panel = dynamic_cast<CompositePanel*>(PopupManager::findInstance()->getTopPopup());
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(update(0, 2000));
    ASSERT_NE(panel->offer(), nullptr);
    EXPECT_EQ(panel->offer()->accepted, std::vector<LongId>{LongId(0, 7)});
    EXPECT_FLOAT_EQ(panel->offerTime(), 2.0f);
    EXPECT_TRUE(atLabel(panel->slot(0), CompositePanel::kAcceptedLabel));
    EXPECT_TRUE(update(3, 0));
    EXPECT_TRUE(panel->sliding());
}

// Categories 16 and 17 never take an offer, nor does category 12 in a battle with a companion; without a
// companion category 12 takes it.
TEST_F(CompositePanelTest, AnOfferUpdateIsDroppedWhereTheResultRefusesOffers) {
    auto companion = makeCatalogueMessage(14109);
    ASSERT_NE(companion, nullptr);
    struct Case {
        int32_t category;
        bool withCompanion;
        bool kept;
    } cases[] = {{0, true, true}, {16, false, false}, {17, false, false}, {12, true, false}, {12, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "category " << c.category << " companion " << c.withCompanion);
        auto result = groupResult(1, false);
        result->fields().setNumber("value20", c.category);
        CompositePanel panel(*result, nullptr, c.withCompanion ? companion.get() : nullptr);
        panel.setOffer(offerOf(0, {LongId(0, 7)}, {}, 3000));
        EXPECT_EQ(panel.hasOffer(), c.kept);
        EXPECT_EQ(atLabel(panel.slot(0), CompositePanel::kAcceptedLabel), c.kept);
    }
}

// The countdown shows the time left while the offer has some; an answered offer's countdown is left alone.
TEST_F(CompositePanelTest, TheOfferCountdownShowsWhileTimeIsLeft) {
    MemoryTexts texts;
    texts.texts = {{CompositePanel::kOfferTimeKey, String("<TIME> left")}};
    CompositePanel panel(*groupResult(1, true), nullptr, nullptr);
    TextField* countdown = panel.offerButton() != nullptr && panel.offerButton()->getOwnerClip() != nullptr
                               ? panel.offerButton()->getOwnerClip()->findTextField(CompositePanel::kOfferCountdownText)
                               : nullptr;
    ASSERT_NE(countdown, nullptr);
    panel.setOffer(offerOf(0, {}, {}, 4000));
    EXPECT_FLOAT_EQ(panel.offerTime(), 4.0f);
    EXPECT_FALSE(countdown->isVisible()) << "the update shows it before the time is taken";
    panel.update(0.0f);
    EXPECT_TRUE(countdown->isVisible());
    EXPECT_EQ(countdown->getText(), formatTimeSpan(4, 1, 0) + String(" left"));
    for (int i = 0; i < 41; ++i) {
        panel.update(0.1f);
    }
    EXPECT_FALSE(countdown->isVisible()) << "the time ran out";

    panel.setOffer(offerOf(0, {}, {}, 0));
    EXPECT_FALSE(countdown->isVisible()) << "an offer without time shows none";
    panel.setOffer(offerOf(0, {}, {}, 9000));
    panel.update(0.0f);
    ASSERT_TRUE(countdown->isVisible());
    const String shown = countdown->getText();
    panel.setOffer(offerOf(3, {}, {}, 9000));
    for (int i = 0; i < 30; ++i) {
        panel.update(0.1f);
    }
    EXPECT_TRUE(countdown->isVisible());
    EXPECT_EQ(countdown->getText(), shown) << "answered: no longer updated";
}

// An answered offer slides the slots and the offer button down in the reward stage once the slide's start
// delay has passed: max(slide time, 0) x 20 points a frame.
TEST_F(CompositePanelTest, AnAnsweredOfferSlidesInTheRewardStage) {
    CompositePanel panel(*groupResult(1, true), nullptr, nullptr);
    panel.setOffer(offerOf(3, {}, {}));
    const float start = panel.slotsHolder()->getY();
    panel.update(0.5f);
    EXPECT_FLOAT_EQ(panel.slotsHolder()->getY(), start) << "not during the reveal";
    panel.continueButton()->press();
    ASSERT_EQ(panel.stage(), CompositePanel::kRewardStage);
    for (int i = 0; i < 1000 && panel.stageAnimation() != nullptr; ++i) {
        panel.update(0.1f); // the slots stay while the reward stage runs
        ASSERT_FLOAT_EQ(panel.slotsHolder()->getY(), start);
    }
    ASSERT_EQ(panel.stageAnimation(), nullptr);
    for (int i = 0; i < 14; ++i) {
        panel.update(0.1f); // the slide time climbs from -1.5 to 0 (from the frame that ended the stage)
    }
    EXPECT_NEAR(panel.slotsHolder()->getY(), start, 1e-3f);
    panel.update(0.1f);
    EXPECT_NEAR(panel.slotsHolder()->getY(), start + 2.0f, 1e-3f);
    panel.update(0.1f);
    EXPECT_NEAR(panel.slotsHolder()->getY(), start + 6.0f, 1e-3f);
}

// The details toggle works only where the result allows it and the battle lets it.
TEST_F(CompositePanelTest, TheDetailsToggleFollowsTheResultAndTheBattle) {
    struct Case {
        bool allowed;
        bool watch;
        int32_t deviceKind;
        bool flagB6;
        int32_t category;
        bool allowedNow;
        bool pressToggles; // a press first ends a watch not yet handled
    } cases[] = {{true, false, 0, false, 0, true, true},    {false, false, 0, false, 0, false, false},
                 {true, true, 0, false, 0, false, true},    {false, true, 0, false, 0, false, false},
                 {true, false, 1, false, 0, false, false},  {true, false, 2, false, 0, false, false},
                 {true, false, 0, true, 0, false, false},   {true, false, 0, false, 31, false, false},
                 {true, false, 0, false, 33, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.allowed << c.watch << c.deviceKind << c.flagB6 << " " << c.category);
        ListUpdateState::instance().reset();
        ListUpdateState::instance().active = c.watch;
        mode.deviceBattleKind = c.deviceKind;
        auto result = resultOfKind(0, 0);
        result->fields().setNumber("flag13", c.allowed ? 1 : 0);
        result->fields().setNumber("flag8", c.flagB6 ? 1 : 0);
        result->fields().setNumber("value20", c.category);
        result->fields().record("progress");
        CompositePanel panel(*result, nullptr, nullptr);
        EXPECT_EQ(panel.isDetailsToggleAllowed(), c.allowedNow);
        ASSERT_NE(panel.detailsButton(), nullptr);
        const MovieClip* clip = panel.detailsButton()->getOwnerClip();
        EXPECT_TRUE(atLabel(clip, CompositePanel::kDetailsOffLabel));
        panel.detailsButton()->press();
        EXPECT_EQ(panel.detailsMode(), c.pressToggles);
        EXPECT_EQ(atLabel(clip, CompositePanel::kDetailsOnLabel), c.pressToggles);
    }
    ListUpdateState::instance().reset();
}

// A server notice the battle kept is taken by the popup's next frame: codes 5 and 6 leave the battle and keep
// their text for the home; another code is dropped.
TEST_F(CompositePanelTest, TheBattlesServerNoticeIsTakenAndCodesFiveAndSixLeave) {
    struct Case {
        int32_t code;
        bool leaves;
    } cases[] = {{4, false}, {5, true}, {6, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        manager->leaveSent = false;
        pendingNoticeText() = String("earlier");
        CompositePanel panel(*resultOfKind(0, 0), nullptr, nullptr);
        auto notice = makeCatalogueMessage(BattleMode::kNoticeMessageType);
        ASSERT_NE(notice, nullptr);
        notice->fields().setNumber("value", c.code);
        mode.keepNotice(*notice);
        ASSERT_NE(mode.keptNotice(), nullptr);
        panel.update(0.05f);
        EXPECT_EQ(mode.keptNotice(), nullptr);
        EXPECT_EQ(manager->leaveSent, c.leaves);
        EXPECT_FALSE(panel.hasLeft()) << "the popup itself stays";
        EXPECT_EQ(pendingNoticeText(), c.leaves ? buildNoticeText(*notice) : String("earlier"));
    }
    pendingNoticeText() = String();
}

// The popup keeps a copy of the battle's companion message of its own: the original may go.
TEST_F(CompositePanelTest, ThePopupKeepsItsOwnCopyOfTheCompanion) {
    auto companion = makeCatalogueMessage(23457);
    ASSERT_NE(companion, nullptr);
    companion->fields().setNumber("value", 41);
    companion->fields().setText("text", String("Mia"));
    CompositePanel panel(*resultOfKind(0, 0), nullptr, companion.get());
    companion.reset();
    const auto* copy = dynamic_cast<const CatalogueMessage*>(panel.companion());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->messageType(), 23457);
    EXPECT_EQ(copy->fields().number("value"), 41);
    EXPECT_EQ(copy->fields().at("text").text, String("Mia"));
    EXPECT_EQ(CompositePanel(*resultOfKind(0, 0), nullptr, nullptr).companion(), nullptr);
}

// The info box is hidden and titled; with shown results its counter tells how many, without them the title
// moves down by 16 in the counter's place.
TEST_F(CompositePanelTest, TheInfoBoxCountsTheShownResults) {
    MemoryTexts texts;
    texts.texts = {{CompositePanel::kInfoTitleKey, String("This battle")}, {CompositePanel::kInfoCountKey, String("shown")}};
    struct Case {
        int32_t shown;
        const char* count;
        float titleY;
    } cases[] = {{3, "3", 0.0f}, {0, nullptr, 16.0f}, {-2, nullptr, 16.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        auto result = resultOfKind(0, 0);
        result->fields().setNumber("value21", c.shown);
        CompositePanel panel(*result, nullptr, nullptr);
        ASSERT_NE(panel.infoBox(), nullptr);
        EXPECT_FALSE(panel.infoBox()->isVisible());
        const TextField* title = panel.infoBox()->findTextField("title");
        ASSERT_NE(title, nullptr);
        EXPECT_EQ(title->getText(), String("This battle"));
        EXPECT_FLOAT_EQ(title->getY(), c.titleY);
        const MovieClip* counter = panel.infoBox()->findMovieClip("counter");
        ASSERT_NE(counter, nullptr);
        if (c.count != nullptr) {
            EXPECT_TRUE(counter->isVisible());
            EXPECT_EQ(counter->findTextField("count_text")->getText(), String(c.count));
            EXPECT_EQ(counter->findTextField("caption")->getText(), String("shown"));
        }
    }
}

// Over the battle the popup neither closes on a tap outside nor blocks what lies below.
TEST_F(CompositePanelTest, ThePopupIsNeitherModalNorClosedByAnOutsideTap) {
    const CompositePanel panel(*resultOfKind(0, 0), nullptr, nullptr);
    EXPECT_FALSE(panel.closesOnOutsideTap());
    EXPECT_FALSE(panel.isModal());
}

// Continue in the event stage finishes it frame by frame: the reveal it asks for starts and is finished on
// the way, so the press lands in the reward stage.
TEST_F(CompositePanelTest, ContinueInTheEventStageRunsThroughTheReveal) {
    auto result = resultOfKind(0, 0);
    result->fields().record("progress");
    CompositePanel panel(*result, nullptr, nullptr);
    ASSERT_EQ(panel.stage(), CompositePanel::kEventStage);
    panel.continueButton()->press();
    EXPECT_EQ(panel.stage(), CompositePanel::kRewardStage);
    panel.finishStageAnimation();
    EXPECT_TRUE(panel.continueButton()->isVisible()) << "the reward stage faded it in";
    EXPECT_FALSE(panel.hasLeft());
}

// Both ways of showing the popup (the battle's end rule and create) put it up forced where it stands, not
// centred by the manager; once the popup manager lets it go, the battle screen's pointer to it is cleared.
TEST_F(CompositePanelTest, TheBattleShowsThePopupAsCreateDoesAndForgetsItOnceItGoes) {
    BattleScreen& s = build();
    state->battleOutcome = 0;
    s.onBattleEnded();
    manager->keepResultMessage(MessagePtr(resultOfKind(0, 0).release()));
    for (int i = 0; i < 200 && !s.endRuleDone(); ++i) {
        s.update(0.05f);
    }
    auto* shown = dynamic_cast<CompositePanel*>(s.resultPopup);
    ASSERT_NE(shown, nullptr);
    PopupManager& popups = *PopupManager::findInstance();
    ASSERT_TRUE(CompositePanel::create(*resultOfKind(0, 0), nullptr));
    Popup* created = popups.getTopPopup();
    ASSERT_NE(created, shown);
    EXPECT_EQ(created->getPopupKind(), 28) << "forced over the open one of its kind";
    float width = 0.0f, height = 0.0f;
    PopupManager::usableScreen(width, height);
    for (const Popup* popup : {static_cast<const Popup*>(shown), static_cast<const Popup*>(created)}) {
        // The panel stands at the middle of the usable screen, its clip's origin at the screen's top left.
        EXPECT_NEAR(popup->getX(), width * 0.5f, 0.5f);
        EXPECT_NEAR(popup->getY(), height * 0.5f, 0.5f);
        EXPECT_FLOAT_EQ(popup->getClip()->getX(), -popup->getX());
        EXPECT_FLOAT_EQ(popup->getClip()->getY(), -popup->getY());
    }

    shown->openOfferPopup(); // the offer-result popup takes over: this one closes
    for (int i = 0; i < 100 && s.resultPopup != nullptr; ++i) {
        popups.update(0.05f);
    }
    EXPECT_EQ(s.resultPopup, nullptr);
    EXPECT_EQ(popups.getTopPopup(), created);
    EXPECT_TRUE(s.describeResultPopup().contains(String("closed")));
    s.update(0.05f); // the end rule does not show the kept result again
    EXPECT_EQ(s.resultPopupsShown, 1);
}

// Finishing a stage runs it in 0.1 s frames to its end, with what follows in its sequence; a sequence that
// has not ended after 600 frames (150 s of stage time) is dropped there, so a press never hangs on a wait
// that nothing ends.
TEST_F(CompositePanelTest, FinishingAStageRunsItToItsEndOrDropsItAfterTheCap) {
    const struct {
        float delay; // negative: a wait that never ends
        bool tailRuns;
    } cases[] = {{10.0f, true}, {149.0f, true}, {151.0f, false}, {-1.0f, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delay);
        CompositePanel panel(*resultOfKind(0, 0), nullptr, nullptr);
        panel.finishStageAnimation(); // past the reveal
        Sprite marker;
        marker.setVisible(false);
        auto sequence = std::make_unique<ActionSequence>();
        if (c.delay >= 0.0f) {
            sequence->add(std::make_unique<DelayAction>(c.delay));
        } else {
            sequence->add(std::make_unique<FlagWaitAction>());
        }
        sequence->add(std::make_unique<SetVisibleAction>(&marker, true));
        panel.setStageAnimation(std::move(sequence));
        panel.finishStageAnimation();
        EXPECT_EQ(panel.stageAnimation(), nullptr);
        EXPECT_EQ(marker.isVisible(), c.tailRuns);
        panel.continueButton()->press();
        EXPECT_EQ(panel.stage(), CompositePanel::kRewardStage) << "the press goes on";
    }
}

// The reveal shows the result's marker and plays it from "show" on to stop at "shown"; the other markers
// but the placed-battle one start hidden.
TEST_F(CompositePanelTest, TheResultsMarkerShows) {
    using M = CompositePanel::ResultMarker;
    const struct {
        int32_t kind, result, extraOpponents;
        M marker;
    } cases[] = {{0, 0, 0, M::kWinMarker},       {0, 1, 0, M::kLossMarker},     {0, 2, 0, M::kDrawMarker},
                 {5, 3, 0, M::kPlacedMarker},    {4, 0, 0, M::kTeamWinMarker},  {4, 1, 1, M::kSidesLossMarker},
                 {4, 0, 1, M::kSidesWinMarker}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " result " << c.result);
        auto result = resultOfKind(c.kind, c.result);
        for (int i = 0; i < c.extraOpponents; ++i) {
            result->fields().append("players").setNumber("isOpponent", 1);
        }
        CompositePanel panel(*result, nullptr, nullptr);
        EXPECT_EQ(panel.resultMarker(), c.marker);
        for (int32_t m = M::kPlacedMarker; m <= M::kSidesWinMarker; ++m) {
            SCOPED_TRACE(CompositePanel::kMarkerNames[m]);
            const MovieClip* marker = panel.findChild(CompositePanel::kMarkerNames[m]);
            ASSERT_NE(marker, nullptr);
            EXPECT_EQ(marker->isVisible(), m == c.marker || m == M::kPlacedMarker);
            if (m == c.marker) {
                EXPECT_TRUE(atLabel(marker, CompositePanel::kBannerStartLabel));
                EXPECT_EQ(marker->getRangeEnd(), marker->getFrameIndexByLabel(CompositePanel::kBannerEndLabel));
                EXPECT_NE(marker->getPlayState(), MovieClip::kStopped);
                EXPECT_FALSE(marker->isLoopingRange());
            }
        }
    }
}

// A close asked for from outside makes the next leave close the popup instead, once; a leave then sends
// the battle's leave and hands the outcome's leave event to the named-event hook, once.
TEST_F(CompositePanelTest, LeavingHonoursACloseRequestThenLeavesWithItsNamedEvent) {
    std::vector<std::string> events;
    setNamedEventHook([&events](const String& name, int32_t) { events.push_back(name.c_str()); });
    const struct {
        int32_t result;
        const char* event;
    } cases[] = {{0, CompositePanel::kLeaveEventWin}, {1, CompositePanel::kLeaveEventOther}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        events.clear();
        manager->leaveSent = false;
        CompositePanel panel(*resultOfKind(0, c.result), nullptr, nullptr);
        CompositePanel::closeRequest() = true;
        panel.leave(true);
        EXPECT_TRUE(panel.isClosed());
        EXPECT_FALSE(CompositePanel::closeRequest()) << "the request is used up";
        EXPECT_FALSE(panel.hasLeft());
        EXPECT_FALSE(manager->leaveSent);
        EXPECT_TRUE(events.empty());
        panel.leave(true);
        panel.leave(false);
        EXPECT_TRUE(panel.hasLeft());
        EXPECT_TRUE(manager->leaveSent);
        EXPECT_EQ(events, std::vector<std::string>{c.event});
    }
    setNamedEventHook(nullptr);
}

// Leaving keeps the companion for the home only for a held group battle (flag B6) of another player's group
// of kind 2 that the player is not a member of, outside the list-update watch and the device's battles.
TEST(ResultTermsTest, LeavingKeepsTheCompanionOfAGroupThePlayerIsNotIn) {
    const LongId me(0, 5), other(0, 9);
    const struct {
        bool b6, watching, deviceBattle, companion, player;
        LongId companionPlayer;
        int32_t kind;
        bool memberIsMe;
        bool kept;
    } cases[] = {
        {true, false, false, true, true, other, 2, false, true},
        {false, false, false, true, true, other, 2, false, false},
        {true, true, false, true, true, other, 2, false, false},
        {true, false, true, true, true, other, 2, false, false},
        {true, false, false, false, true, other, 2, false, false},
        {true, false, false, true, false, other, 2, false, false},
        {true, false, false, true, true, me, 2, false, false},
        {true, false, false, true, true, other, 1, false, false},
        {true, false, false, true, true, other, 2, true, false},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(i);
        ResultFields f;
        f.b[5] = c.b6;
        CompositePanel::CompanionTerms companion;
        companion.playerId = c.companionPlayer;
        companion.kind = c.kind;
        companion.members = {LongId(0, 11)};
        if (c.memberIsMe) {
            companion.members.push_back(me);
        }
        PlayerState player;
        player.playerId = me;
        EXPECT_EQ(CompositePanel::keepsCompanion(f, c.companion ? &companion : nullptr, c.player ? &player : nullptr,
                                                 c.watching, c.deviceBattle),
                  c.kept);
    }
    // A companion message without the group's fields has no terms (nothing is kept).
    auto plain = makeCatalogueMessage(23457);
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(CompositePanel::readCompanionTerms(*plain).has_value());
}

// The offer button and leaving answer the offer to the server (14177): the button takes an undecided offer
// (1) or turns down a decided one (0), once, and moves on from the reveal; leaving turns an undecided offer
// down. A refused offer sends nothing.
class CompositePanelOfferAnswerTest : public CompositePanelTest, public PeerSession {
protected:
    void SetUp() override {
        CompositePanelTest::SetUp();
        if (!HasFatalFailure()) {
            openPeerSession();
        }
    }
    void TearDown() override {
        closePeerSession();
        CompositePanelTest::TearDown();
    }
    std::vector<int32_t> answersOnceThereAre(size_t count) {
        EXPECT_TRUE(peer.waitFor([count](const PeerStats& s) { return s.offerAnswers.size() >= count; }, 3000));
        return peer.stats().offerAnswers;
    }
};

TEST_F(CompositePanelOfferAnswerTest, TheOfferButtonAndLeavingAnswerTheOffer) {
    auto refusing = groupResult(1, true);
    refusing->fields().setNumber("value20", 16);
    CompositePanel refused(*refusing, nullptr, nullptr);
    ASSERT_NE(refused.offerButton(), nullptr);
    refused.offerButton()->press();
    EXPECT_FALSE(refused.offerSent());

    CompositePanel panel(*groupResult(1, true), nullptr, nullptr);
    panel.offerButton()->press();
    EXPECT_TRUE(panel.offerSent());
    EXPECT_EQ(answersOnceThereAre(1), std::vector<int32_t>{1});
    EXPECT_EQ(panel.offerButton()->getOwnerClip()->getCurrentFrame(), 1);
    EXPECT_FALSE(panel.offerButton()->isInteractive());
    EXPECT_FALSE(panel.continueButton()->isEnabled());
    EXPECT_TRUE(atLabel(panel.slot(1), CompositePanel::kAcceptedLabel));
    ASSERT_NE(panel.slotPart(1, 1), nullptr);
    EXPECT_NE(panel.slotPart(1, 1)->parts()->runningAnimation(), nullptr) << "the own slot's accept plays";
    EXPECT_EQ(panel.slotPart(1, 1)->parts()->mode(), PartsAnimator::kPlayedDirectly);
    EXPECT_EQ(panel.slotPart(1, 0)->parts()->runningAnimation(), nullptr);
    EXPECT_EQ(panel.stage(), CompositePanel::kRewardStage) << "on from the reveal, without leaving";
    EXPECT_FALSE(panel.hasLeft());
    panel.offerButton()->press();

    CompositePanel decided(*groupResult(1, true), nullptr, nullptr);
    decided.setOffer(offerOf(2, {}, {}));
    decided.offerButton()->press();
    EXPECT_EQ(answersOnceThereAre(2), (std::vector<int32_t>{1, 0})) << "the second press sent nothing";

    CompositePanel leaving(*groupResult(1, true), nullptr, nullptr);
    leaving.leave(true);
    EXPECT_TRUE(atLabel(leaving.slot(1), CompositePanel::kDeclinedLabel));
    EXPECT_EQ(answersOnceThereAre(3), (std::vector<int32_t>{1, 0, 0}));
}

// The panel is composed of the layout's screen-anchored parts (two kinds taken from further exports) and
// four parts of the second layout, each at its anchor of the usable screen (the screen less its insets).
TEST_F(CompositePanelTest, ThePartsStandAtTheirAnchorsOfTheUsableScreen) {
    stage.setInsets(40.0f, 0.0f, 20.0f, 10.0f); // usable 1076 x 630
    CompositePanel panel(*resultOfKind(0, 0), nullptr, nullptr);
    EXPECT_FLOAT_EQ(panel.getX(), 538.0f);
    EXPECT_FLOAT_EQ(panel.getY(), 315.0f);
    EXPECT_FLOAT_EQ(panel.getClip()->getX(), -538.0f);
    EXPECT_FLOAT_EQ(panel.getClip()->getY(), -315.0f);
    const struct {
        bool second;
        int32_t kind;
        float x, y;
        const char* child; // a child that shows which export the part is
    } parts[] = {{false, 0, 538, 315, "slots_holder"}, {false, 2, 538, 0, "page_bar"},
                 {false, 7, 0, 0, "banner_a_1"},        {false, 4, 1076, 630, "value_holder_1"},
                 {true, 7, 0, 0, "event_progress_holder"}, {true, 6, 1076, 315, "row_holder_1"},
                 {true, 5, 0, 315, "row_holder_4"}};
    for (const auto& c : parts) {
        SCOPED_TRACE(testing::Message() << (c.second ? "second " : "first ") << c.kind);
        const MovieClip* part = c.second ? panel.partB(c.kind) : panel.partA(c.kind);
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->getParent(), panel.getClip());
        EXPECT_FLOAT_EQ(part->getX(), c.x);
        EXPECT_FLOAT_EQ(part->getY(), c.y);
        EXPECT_NE(part->getChildByName(c.child), nullptr);
    }
    ASSERT_NE(panel.partA(3), nullptr) << "the buttons' part";
    EXPECT_NE(panel.partB(8), nullptr) << "the details part";
    // Kinds the layouts don't export stay empty; the second layout fills only 5 to 8.
    for (int32_t kind : {1, 5, 6, 8, 9}) {
        EXPECT_EQ(panel.partA(kind), nullptr) << kind;
    }
    for (int32_t kind : {0, 2, 3, 4, 9}) {
        EXPECT_EQ(panel.partB(kind), nullptr) << kind;
    }
}

// Named children are found across the parts (any case), the buttons among those made from the parts'
// marked instances; the spare button is hidden and takes no touch; the popup's buttons are the found ones.
TEST_F(CompositePanelTest, ChildrenAndButtonsAreFoundAcrossTheParts) {
    CompositePanel panel(*resultOfKind(0, 0), nullptr, nullptr);
    EXPECT_EQ(panel.findChild("SLOTS_HOLDER"), panel.slotsHolder());
    EXPECT_EQ(panel.findChild("event_progress_holder"), panel.partB(7)->findMovieClip("event_progress_holder"));
    EXPECT_EQ(panel.findChild("no_such_child"), nullptr);
    EXPECT_EQ(panel.namedChild(CompositePanel::kEventProgressHolder), panel.findChild("event_progress_holder"));
    EXPECT_EQ(panel.winnerEffect(), panel.partA(0)->findMovieClip("winner_effect"));
    EXPECT_EQ(panel.rewardHolder(1), panel.partA(0)->findMovieClip("reward_holder"));
    EXPECT_EQ(panel.rewardHolder(3), panel.partA(0)->findMovieClip("reward_holder_3"));
    EXPECT_EQ(panel.rewardHolder(4), nullptr);

    std::vector<std::string> names;
    for (const Button* button : panel.createdButtons()) {
        names.emplace_back(button->getName().c_str());
        EXPECT_EQ(button->getListener(), &panel) << names.back();
    }
    // The sample's second banners hold 16 player rows each (four sides, slots 0 to 3), one details button a row.
    std::vector<std::string> expected{"offer_btn", "spare_btn", "leave_btn_a", "leave_btn_b", "continue_btn"};
    expected.insert(expected.end(), 7 * 16, "row_details_btn");
    expected.emplace_back("details_btn");
    EXPECT_EQ(names, expected);
    Button* spare = panel.findButton(String(CompositePanel::kSpareButton));
    ASSERT_NE(spare, nullptr);
    EXPECT_FALSE(spare->isVisible());
    EXPECT_FALSE(spare->isInteractive());
    EXPECT_EQ(panel.continueButton(), panel.findButton(String(CompositePanel::kContinueButton)));
    EXPECT_EQ(panel.offerButton(), panel.findButton(String(CompositePanel::kOfferButton)));
    EXPECT_EQ(panel.detailsButton(), panel.findButtonIn(String(CompositePanel::kDetailsButton), panel.partB(8)));
    EXPECT_EQ(panel.findButtonIn(String(CompositePanel::kDetailsButton), panel.partA(0)), nullptr);
    EXPECT_EQ(panel.findButton(String("no_such_btn")), nullptr);
    EXPECT_EQ(panel.continueButton()->caption(), localized(String(CompositePanel::kContinueKey)));

    // A leave button leaves with its flag: A with 1, B with 0.
    panel.findButton(String(CompositePanel::kLeaveButtons[1]))->press();
    EXPECT_TRUE(panel.hasLeft());
    EXPECT_EQ(panel.leaveFlag(), 0);
    EXPECT_TRUE(manager->leaveSent);
    manager->leaveSent = false;
    CompositePanel other(*resultOfKind(0, 0), nullptr, nullptr);
    ASSERT_NE(other.findButton(String(CompositePanel::kLeaveButtons[0])), nullptr);
    other.findButton(String(CompositePanel::kLeaveButtons[0]))->press();
    EXPECT_TRUE(other.hasLeft());
    EXPECT_EQ(other.leaveFlag(), 1);
    EXPECT_TRUE(manager->leaveSent);

    // The page bar starts hidden, its two page buttons report to the panel.
    ASSERT_NE(panel.pageBar(), nullptr);
    EXPECT_FALSE(panel.pageBar()->isVisible());
    ASSERT_NE(panel.nextPageButton(), nullptr);
    ASSERT_NE(panel.previousPageButton(), nullptr);
    EXPECT_EQ(panel.nextPageButton()->getListener(), &panel);
    EXPECT_EQ(panel.previousPageButton()->getListener(), &panel);
}

// The stored children start hidden (the result's marker excepted); a result that shows its event gets the
// three extra rows, hidden, in the reward holders.
TEST_F(CompositePanelTest, TheStoredChildrenStartHiddenAndAnEventGetsItsExtraRows) {
    const struct {
        bool event;
        int32_t category;
        size_t rows;
    } cases[] = {{false, 0, 0}, {true, 4, 3}, {true, 16, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "event " << c.event << " category " << c.category);
        auto result = resultOfKind(5, 3); // the placed-battle marker, which is not among the hidden
        result->fields().setNumber("value20", c.category);
        if (c.event) {
            result->fields().record("progress");
        }
        CompositePanel panel(*result, nullptr, nullptr);
        int found = 0;
        for (const char* name : CompositePanel::kHiddenChildren) {
            if (const MovieClip* child = panel.findChild(name)) {
                ++found;
                // The reveal (started at once without an event) shows the two banners and the header it chose.
                const bool shown = child == panel.bannerA() || child == panel.bannerB() ||
                                   child == panel.findChild(String::format("header_holder_%d", panel.header()));
                EXPECT_EQ(child->isVisible(), shown && panel.stage() == CompositePanel::kRevealStage) << name;
            }
        }
        EXPECT_EQ(found, 46) << "the sample layout's share of them";
        ASSERT_EQ(panel.extraRows().size(), c.rows);
        for (size_t i = 0; i < c.rows; ++i) {
            const MovieClip* row = panel.extraRows()[i].get();
            EXPECT_FALSE(row->isVisible());
            // Right above its holder in the holder's parent, where the holder stands.
            const MovieClip* holder = panel.rewardHolder(static_cast<int32_t>(i) + 1);
            EXPECT_EQ(row->getParent(), holder->getParent());
            EXPECT_EQ(row->getIndexInParent(), holder->getIndexInParent() + 1);
            EXPECT_FLOAT_EQ(row->getX(), holder->getX());
            EXPECT_FLOAT_EQ(row->getY(), holder->getY());
        }
    }
}

// A long frame counts in full (the offer's countdown and the list-update wait run by it); a frame time that
// is not one moves nothing.
TEST_F(CompositePanelTest, ALongFrameCountsInFullAndABrokenOneNotAtAll) {
    const struct {
        float dt;
        float offerTime;
    } cases[] = {{12.0f, 18.0f}, {0.5f, 29.5f}, {-1.0f, 30.0f}, {std::nanf(""), 30.0f},
                 {std::numeric_limits<float>::infinity(), 30.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dt);
        CompositePanel panel(*resultOfKind(0, 0), nullptr, nullptr);
        panel.setOffer(offerOf(0, {}, {}, 30000));
        ASSERT_FLOAT_EQ(panel.offerTime(), 30.0f);
        panel.update(c.dt);
        EXPECT_FLOAT_EQ(panel.offerTime(), c.offerTime);
    }
    // A stalled frame of 12 s while the list-update watch runs is past its 5 s wait: the list is asked for
    // again there, and the continue button shows 5 s later.
    ListUpdateState& watch = ListUpdateState::instance();
    watch.active = true;
    watch.mode = 3;
    CompositePanel watching(*resultOfKind(0, 0), nullptr, nullptr);
    watching.update(12.0f);
    EXPECT_FALSE(watching.continueButton()->isVisible());
    watching.update(5.1f);
    EXPECT_TRUE(watching.continueButton()->isVisible());
    watch.clear();
}

// A companion message with the fields the popup reads: the player, its name, the kind and the members.
constexpr Field kCompanionMemberFields[] = {fields::id("id")};
constexpr FieldShape kCompanionMember{"CompanionMember", kCompanionMemberFields};
constexpr Field kCompanionFields[] = {fields::id(CompositePanel::kCompanionPlayerId),
                                      fields::text(CompositePanel::kCompanionName),
                                      fields::text(CompositePanel::kCompanionSecondName),
                                      fields::varInt(CompositePanel::kCompanionKind),
                                      fields::list(CompositePanel::kCompanionMembers, kCompanionMember, false)};
const MessageShape kCompanionShape{29901, 1, {"Companion", kCompanionFields}};
std::unique_ptr<CatalogueMessage> companionMessage() { return std::make_unique<CatalogueMessage>(kCompanionShape); }

// In a companion battle (category 12 with a companion) the companion's name in its header becomes the extra
// button: it opens the player actions' pop-out (panel 8021), whose press hands the companion and the battle
// to the player-actions handler and closes the pop-out; a touch on the popup closes it too.
TEST_F(CompositePanelTest, TheCompanionsNameOpensItsPlayerActions) {
    struct Call {
        LongId player;
        std::string name;
        int64_t a, b;
    };
    std::vector<Call> calls;
    CompositePanel::playerActionsHandler() = [&calls](const LongId& player, const String& name, int64_t a, int64_t b) {
        calls.push_back({player, name.c_str(), a, b});
    };
    const struct {
        int32_t category;
        bool companion;
        const char* name; // null: the companion has no name field
        bool button, handed;
        bool links = true; // the companion-links setting
    } cases[] = {{12, true, "Mia", true, true},   {12, true, nullptr, true, false}, {0, true, "Mia", false, false},
                 {12, false, nullptr, false, false}, {12, true, "Mia", false, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "category " << c.category << " companion " << c.companion << " links "
                                        << c.links);
        calls.clear();
        CompositePanel::setCompanionLinks(c.links);
        auto result = resultOfKind(0, 0);
        result->fields().setNumber("value20", c.category);
        result->fields().setNumber("idA", 71);
        result->fields().setNumber("idB", 72);
        auto companion = companionMessage();
        companion->fields().setId(CompositePanel::kCompanionPlayerId, LongId(3, 9));
        if (c.name != nullptr) {
            companion->fields().setText(CompositePanel::kCompanionName, String(c.name));
        }
        CompositePanel panel(*result, nullptr, c.companion ? companion.get() : nullptr);
        CompositePanel::setCompanionLinks(true);
        ASSERT_NE(panel.panelSet(), nullptr);
        Button* actions = panel.panelSet()->getPanel(CompositePanel::kActionsPanel);
        ASSERT_NE(actions, nullptr);
        ASSERT_EQ(panel.extraButton() != nullptr, c.button);
        if (!c.button) {
            continue;
        }
        EXPECT_EQ(panel.extraButton()->getParent(),
                  panel.findChild(CompositePanel::kCompanionHeader)->findMovieClip(CompositePanel::kTitleHolder));
        panel.extraButton()->press();
        EXPECT_TRUE(panel.panelSet()->isOpen());
        actions->press();
        EXPECT_FALSE(panel.panelSet()->isOpen());
        ASSERT_EQ(calls.size(), c.handed ? 1u : 0u);
        if (c.handed) {
            EXPECT_EQ(calls[0].player, LongId(3, 9));
            EXPECT_EQ(calls[0].name, "Mia");
            EXPECT_EQ(calls[0].a, 71);
            EXPECT_EQ(calls[0].b, 72);
        }
        panel.extraButton()->press();
        ASSERT_TRUE(panel.panelSet()->isOpen());
        panel.onTouchEnd(TouchEvent{});
        EXPECT_FALSE(panel.panelSet()->isOpen()) << "a touch closes the pop-out";
    }
    CompositePanel::playerActionsHandler() = nullptr;
}

// The page buttons turn the reward lines' pages (0, -1, ...) as far as there are lines, and show only
// where there is a page to turn to; the page bar shows from two pages on.
TEST_F(CompositePanelTest, ThePageButtonsTurnAsFarAsThereAreLines) {
    const struct {
        int32_t kind, eventRow;
        bool singleLine;
        int lines;
        int32_t perPage, pages;
    } cases[] = {{0, -1, false, 7, 3, 3}, {0, 4, false, 3, 2, 2}, {0, 4, true, 3, 1, 3}, {3, 4, true, 3, 3, 1},
                 {0, -1, false, 0, 3, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " lines " << c.lines);
        auto result = resultOfKind(c.kind, 0);
        result->fields().setNumber("value19", c.eventRow);
        result->fields().setNumber("flag10", c.singleLine ? 1 : 0);
        CompositePanel panel(*result, nullptr, nullptr);
        std::vector<ResultProgressItem> items(static_cast<size_t>(c.lines));
        for (int i = 0; i < c.lines; ++i) {
            items[static_cast<size_t>(i)].goal = i % 2 == 0 ? 0 : 5; // every second one complete
            panel.rewardLines().add(ResultRewardLine::forFirstList(items[static_cast<size_t>(i)]));
        }
        EXPECT_EQ(panel.linesPerPage(), c.perPage);
        EXPECT_EQ(panel.pageCount(), c.pages);
        panel.refreshRewardPage();
        EXPECT_EQ(panel.pageBar()->isVisible(), c.pages > 1);
        EXPECT_FALSE(panel.nextPageButton()->isVisible()) << "no page after page 0";
        EXPECT_EQ(panel.previousPageButton()->isVisible(), c.pages > 1);
        for (int i = 0; i < 5; ++i) {
            panel.previousPageButton()->press();
        }
        EXPECT_EQ(panel.page(), 1 - c.pages) << "as far back as the lines go";
        EXPECT_FALSE(panel.previousPageButton()->isVisible());
        panel.nextPageButton()->press();
        panel.nextPageButton()->press();
        panel.nextPageButton()->press();
        EXPECT_EQ(panel.page(), std::min(0, 4 - c.pages));
    }
}

// A reward slot of the result's first list (d the points before, e the goal, g the gain, t1 new) or a
// player slot of its second, and an event item (a counter item with its slot's kind and reward value).
void addRewardSlot(FieldRecord& result, int32_t d, int32_t e, int32_t g, bool fresh = false) {
    auto slot = std::make_unique<SettingsRewardSlot>();
    slot->d = d;
    slot->e = e;
    slot->g = g;
    slot->t1 = fresh;
    settingsSlotBlock(result.record("track"))->rewardSlots.push_back(std::move(slot));
}
void addPlayerSlot(FieldRecord& result, int32_t d, int32_t e, int32_t g) {
    auto slot = std::make_unique<SettingsPlayerSlot>();
    slot->d = d;
    slot->e = e;
    slot->g = g;
    settingsSlotBlock(result.record("track"))->playerSlots.push_back(std::move(slot));
}
void addEventItem(FieldRecord& result, const char* list, int32_t kind, int32_t amount, int32_t value, bool flag) {
    CounterItem* item = counterItem(result.record("progress").append(list));
    item->slot = std::make_unique<RewardSlot>();
    item->slot->kindAmount = std::make_unique<KindAmount>(kind, amount);
    item->slot->setReward(std::make_unique<RewardEntry>(kind, amount, nullptr, 0));
    item->value = value;
    item->flag = flag;
}

// The lines of a result: one per slot of its two reward lists (the second's with the unlock flag) and,
// for a shown event, one per item of the record's second list with its entry (the first equal item of the
// first list; a missing one is logged and the line counts the item's whole value as its gain); by
// priority, equal ones in the order of the lists.
TEST_F(CompositePanelTest, TheRewardLinesComeFromTheResultsListsAndTheEventsItems) {
    for (int32_t category : {0, 16}) {
        SCOPED_TRACE(category);
        auto result = resultOfKind(0, 0);
        FieldRecord& f = result->fields();
        f.setNumber("value20", category);
        f.setNumber("flag11", 1); // the unlock flag
        addRewardSlot(f, 2, 5, 1, true); // 3 of 5: open
        addRewardSlot(f, 4, 5, 3);       // complete
        addPlayerSlot(f, 0, 3, 1);
        addEventItem(f, "itemsA", 1, 10, 4, false);
        addEventItem(f, "itemsB", 1, 10, 9, false); // its entry is the first list's: a gain of 5
        addEventItem(f, "itemsB", 2, 20, 7, true);  // none
        LoggedLines log;
        CompositePanel panel(*result, nullptr, nullptr);
        const ResultRewardList& lines = panel.rewardLines();
        using L = ResultRewardLine;
        const struct {
            L::Source source;
            int32_t goal, gain;
            bool complete, unlock;
        } shown[] = {{L::kSecondList, 3, 1, false, true}, {L::kFirstList, 5, 1, false, false},
                     {L::kEventItem, 10, 5, false, false}, {L::kFirstList, 5, 3, true, false},
                     {L::kEventItem, 20, 7, true, false}};
        const size_t expected = category == 0 ? 5 : 3; // a group event's items are not shown
        ASSERT_EQ(lines.lineCount(), static_cast<int32_t>(expected));
        size_t at = 0;
        for (const auto& e : shown) {
            if (e.source == L::kEventItem && category != 0) {
                continue;
            }
            SCOPED_TRACE(at);
            const ResultRewardLine* line = lines.line(static_cast<int32_t>(at++));
            EXPECT_EQ(line->source(), e.source);
            EXPECT_EQ(line->goal(), e.goal);
            EXPECT_EQ(line->gain(), e.gain);
            EXPECT_EQ(line->isComplete(), e.complete);
            EXPECT_EQ(line->unlockFlag(), e.unlock);
        }
        EXPECT_EQ(lines.line(0)->itemB(), &panel.fields().rewardItemsB[0]);
        EXPECT_TRUE(lines.line(1)->itemA()->isNew);
        EXPECT_EQ(lines.completedCount(), category == 0 ? 2 : 1);
        EXPECT_EQ(log.holding("has no entry"), category == 0 ? 1u : 0u);
    }
}

// An event item's entry is the first item of the record's first list with an equal slot (kind, amount and
// reward alike); an item whose slot lacks a part has none. Long lists pair without comparing every two.
TEST(ResultFieldsTest, AnEventItemsEntryIsTheFirstEqualItemOfTheFirstList) {
    BattleResultMessage result;
    FieldRecord& f = result.fields();
    addEventItem(f, "itemsA", 1, 10, 100, false);
    addEventItem(f, "itemsA", 2, 20, 200, false);
    addEventItem(f, "itemsA", 2, 20, 300, false); // the same slot again: never chosen
    addEventItem(f, "itemsB", 2, 20, 0, false);
    addEventItem(f, "itemsB", 1, 10, 0, false);
    addEventItem(f, "itemsB", 1, 11, 0, false); // another amount
    addEventItem(f, "itemsB", 1, 10, 0, false);
    counterItem(f.record("progress").at("itemsB").records.back())->slot->kindAmount.reset(); // no kind part
    const ResultFields r = ResultFields::read(result);
    ASSERT_EQ(r.eventItems.size(), 4u);
    const int32_t expected[] = {1, 0, -1, -1};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(r.eventItems[i].entry, expected[i]) << i;
    }
    EXPECT_EQ(ResultEventInfo(r).findRewardLineSource(r.eventItems[0])->value, 200);
    EXPECT_EQ(ResultEventInfo(r).findRewardLineSource(r.eventItems[2]), nullptr);

    BattleResultMessage long_;
    for (int32_t i = 0; i < 20000; ++i) {
        addEventItem(long_.fields(), "itemsA", 1, i, i, false);
        addEventItem(long_.fields(), "itemsB", 1, 19999 - i, 0, false);
    }
    const ResultFields many = ResultFields::read(long_);
    ASSERT_EQ(many.eventItems.size(), 20000u);
    EXPECT_EQ(many.eventItems[0].entry, 19999);
    EXPECT_EQ(many.eventItems[19999].entry, 0);
}

// Seven lines in pages of three: page 0 shows lines 4 to 6 in holders 1 to 3, page -1 lines 1 to 3, page
// -2 only line 0, in holder 3. Each holder shows its line's bar and value, the completion mark, the
// new item (first list), the unlock text and marker (second list) and the gain (none below 1); the page
// bar names the page and counts the lines done and open.
TEST_F(CompositePanelTest, APageShowsItsLinesInTheRewardHolders) {
    auto result = resultOfKind(0, 0);
    FieldRecord& f = result->fields();
    f.setNumber("flag11", 1);
    for (int32_t i = 0; i < 6; ++i) {
        addRewardSlot(f, 0, 10, i + 1, i == 5); // lines 1 to 6: gains 1 to 6, the last one new
    }
    addPlayerSlot(f, 0, 10, 0); // line 0 (the lowest priority): no gain
    CompositePanel panel(*result, nullptr, nullptr);
    ASSERT_EQ(panel.rewardLines().lineCount(), 7);
    ASSERT_EQ(panel.linesPerPage(), 3);
    const auto gainIn = [&panel](int32_t n) -> std::string {
        const MovieClip* holder = panel.rewardHolder(n);
        return holder->isVisible() ? holder->findTextField(CompositePanel::kLineGainText)->getText().c_str() : "hidden";
    };
    panel.refreshRewardPage();
    EXPECT_EQ(gainIn(1), "+4");
    EXPECT_EQ(gainIn(2), "+5");
    EXPECT_EQ(gainIn(3), "+6");
    EXPECT_EQ(panel.rowBadgeCount(), 3u) << "a badge for each line shown";
    const MovieClip* last = panel.rewardHolder(3);
    EXPECT_TRUE(last->findMovieClip(CompositePanel::kLineNewChild)->isVisible());
    EXPECT_EQ(last->findMovieClip(CompositePanel::kLineNewChild)->findTextField(CompositePanel::kLineNewKey)->getText(),
              String(localized(String(CompositePanel::kLineNewKey))));
    EXPECT_FALSE(panel.rewardHolder(2)->findMovieClip(CompositePanel::kLineNewChild)->isVisible());
    EXPECT_FALSE(last->findTextField(CompositePanel::kLineUnlockText)->isVisible());
    EXPECT_FALSE(last->findMovieClip(CompositePanel::kLineCompleteMark)->isVisible());
    EXPECT_EQ(last->findTextField(CompositePanel::kLineValueText)->getText(), String("6"));
    const MovieClip* bar = last->findMovieClip(CompositePanel::kLineBar);
    EXPECT_EQ(bar->getCurrentFrame(), ProgressBar::fillFrame(0.6, bar->getFrameCount()));
    for (const char* hidden : CompositePanel::kLineHidden) {
        EXPECT_FALSE(last->findMovieClip(hidden)->isVisible()) << hidden;
    }
    MovieClip* pageBar = panel.pageBar()->getClip();
    EXPECT_EQ(pageBar->findTextField("page_text")->getText(), String("3/3"));
    const String open(localized(String(CompositePanel::kIncompleteKey)));
    EXPECT_EQ(pageBar->findTextField(CompositePanel::kIncompleteText)->getText(),
              open.replace(String(CompositePanel::kLineCountToken), String("7")));
    EXPECT_FLOAT_EQ(panel.pageBar()->getY(), 0.0f) << "holder 3 less holder P = 3";

    panel.previousPageButton()->press();
    EXPECT_EQ(gainIn(1), "+1");
    EXPECT_EQ(gainIn(3), "+3");
    EXPECT_EQ(pageBar->findTextField("page_text")->getText(), String("2/3"));
    panel.previousPageButton()->press();
    EXPECT_EQ(panel.rowBadgeCount(), 1u) << "the page before's badges went; line 0, of the second list, has its own";
    EXPECT_EQ(gainIn(1), "hidden");
    EXPECT_EQ(gainIn(2), "hidden");
    EXPECT_EQ(gainIn(3), "") << "line 0's gain is below 1";
    EXPECT_TRUE(last->findTextField(CompositePanel::kLineUnlockText)->isVisible());
    EXPECT_EQ(last->findTextField(CompositePanel::kLineUnlockText)->getText(),
              String(localized(String(CompositePanel::kLineUnlockKey))));
    EXPECT_TRUE(last->findMovieClip(CompositePanel::kLineExtraMarker)->isVisible());
    EXPECT_FALSE(last->findMovieClip(CompositePanel::kLineNewChild)->isVisible());
}

// With an event row the pages hold two lines (holders 2 and 3); an event's line shows in its holder's
// extra row (with the view of its reward), the holder itself hidden; a complete line shows its mark at its
// last frame.
TEST_F(CompositePanelTest, AnEventLineShowsInItsHoldersExtraRow) {
    auto result = resultOfKind(0, 0);
    FieldRecord& f = result->fields();
    f.setNumber("value19", 4); // an event row: two lines a page
    addRewardSlot(f, 3, 5, 2); // complete
    addEventItem(f, "itemsB", 1, 10, 9, false);
    CompositePanel panel(*result, nullptr, nullptr);
    ASSERT_EQ(panel.linesPerPage(), 2);
    ASSERT_EQ(panel.rewardLines().lineCount(), 2); // the event line, then the complete one
    panel.refreshRewardPage();
    EXPECT_FALSE(panel.rewardHolder(1)->isVisible()) << "no position shows there";
    MovieClip* row = panel.extraRow(2);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->isVisible());
    EXPECT_FALSE(panel.rewardHolder(2)->isVisible());
    EXPECT_EQ(row->findTextField(CompositePanel::kLineValueText)->getText(), String("9"));
    // The line keeps the view of its item's reward, shown in the extra row.
    const RewardItemView* card = panel.rewardLines().line(0)->lineCard();
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->clip(), row);
    EXPECT_EQ(card->entry()->value, 10);
    EXPECT_TRUE(panel.rewardHolder(3)->isVisible());
    const MovieClip* mark = panel.rewardHolder(3)->findMovieClip(CompositePanel::kLineCompleteMark);
    EXPECT_TRUE(mark->isVisible());
    EXPECT_EQ(mark->getCurrentFrame(), mark->getFrameCount() - 1);
    EXPECT_EQ(panel.extraRow(4), nullptr) << "there is no holder 4";
    EXPECT_EQ(panel.extraRows().size(), 3u);
}

// The event lines at one place on different pages share its extra row: turning back and forth, the row
// shows the view of the line its page shows there, and a line turned away from lets its view go (it no
// longer writes into the row).
TEST_F(CompositePanelTest, TurningPagesShowsEachEventLinesOwnReward) {
    auto result = resultOfKind(0, 0);
    FieldRecord& f = result->fields();
    f.setNumber("value19", -1); // three lines a page
    for (int32_t amount : {10, 20, 30, 40}) {
        addEventItem(f, "itemsB", 1, amount, 1, false); // lines 0 to 3, in this order
    }
    CompositePanel panel(*result, nullptr, nullptr);
    ASSERT_EQ(panel.linesPerPage(), 3);
    ASSERT_EQ(panel.rewardLines().lineCount(), 4);
    const ResultRewardList& lines = panel.rewardLines();
    panel.refreshRewardPage();
    MovieClip* row = panel.extraRow(3);
    ASSERT_NE(row, nullptr);
    const auto shownIn = [&lines](const MovieClip* clip) {
        std::vector<int32_t> shown; // the reward amounts of the views standing in the clip
        for (int32_t i = 0; i < lines.lineCount(); ++i) {
            const RewardItemView* card = lines.line(i)->lineCard();
            if (card != nullptr && card->clip() == clip) {
                shown.push_back(card->entry()->value);
            }
        }
        return shown;
    };
    const struct {
        int step;
        int32_t amount; // the reward extra row 3 shows
    } turns[] = {{0, 40}, {-1, 10}, {1, 40}, {-1, 10}, {1, 40}};
    for (const auto& t : turns) {
        if (t.step < 0) {
            panel.previousPageButton()->press();
        } else if (t.step > 0) {
            panel.nextPageButton()->press();
        }
        SCOPED_TRACE(testing::Message() << "page " << panel.page());
        EXPECT_EQ(shownIn(row), std::vector<int32_t>{t.amount});
        EXPECT_TRUE(row->isVisible());
    }
    EXPECT_EQ(lines.line(1)->lineCard()->clip(), panel.extraRow(1)) << "the lines of page 0 alone keep theirs";
    EXPECT_EQ(lines.line(2)->lineCard()->clip(), panel.extraRow(2));
    EXPECT_EQ(lines.line(0)->lineCard(), nullptr);
}

// The lines keep the order the pages show them in: by priority, equal ones in the order they came.
TEST(ResultRewardListTest, LinesAreOrderedByPriorityKeepingTheirComingOrder) {
    ResultRewardList list(nullptr);
    using L = ResultRewardLine;
    const struct {
        L::Source source;
        bool complete;
    } adds[] = {{L::kEventItem, false}, {L::kFirstList, true}, {L::kSecondList, false}, {L::kFirstList, false},
                {L::kSecondList, false}, {L::kEventItem, true}};
    ResultProgressItem done;
    done.progress = 4;
    done.gain = 1;
    done.goal = 5;
    ResultProgressItem open;
    open.goal = 5;
    ResultEventItem eventDone;
    eventDone.complete = true;
    const ResultEventItem eventOpen;
    std::vector<const L*> made;
    for (const auto& a : adds) {
        const ResultProgressItem& item = a.complete ? done : open;
        auto line = a.source == L::kFirstList    ? L::forFirstList(item)
                    : a.source == L::kSecondList ? L::forSecondList(item, false)
                                                 : L::forEventItem(a.complete ? eventDone : eventOpen, nullptr);
        EXPECT_EQ(line->isComplete(), a.complete);
        made.push_back(line.get());
        list.add(std::move(line));
    }
    // Priorities 20, 110, 5, 10, 5, 120.
    const std::vector<const L*> expected = {made[2], made[4], made[3], made[0], made[1], made[5]};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(list.line(static_cast<int32_t>(i)), expected[i]) << i;
    }
    EXPECT_EQ(list.line(6), nullptr);
    EXPECT_EQ(list.completedCount(), 2);
    EXPECT_EQ(list.incompleteCount(), 4);
}

// The player rows in the banners: another player's details button shows only in details mode (at its
// label), the own player's never; a row past the player's characters shows nothing of it.
TEST_F(CompositePanelTest, PlayerRowsFollowTheDetailsMode) {
    auto result = resultOfKind(0, 0);
    result->fields().setNumber("flag13", 1); // details allowed
    FieldRecord& own = result->fields().at("players").records[0];
    own.at("rowsA").ints = {1};
    CompositePanel panel(*result, nullptr, nullptr);
    MovieClip* first = panel.findChild("banner_a_1");
    MovieClip* second = panel.findChild("banner_b_1");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    ResultPlayer other;
    other.characterCount = 1;
    other.name = String("Ada");
    ResultPlayer none; // no character
    const ResultFields& f = panel.fields();
    ResultPlayerRow* mine = panel.addPlayerRow(std::make_unique<ResultPlayerRow>(panel, first, second, 1, f.players[0], false, String("player_%d")));
    ResultPlayerRow* theirs = panel.addPlayerRow(std::make_unique<ResultPlayerRow>(panel, first, second, 2, other, true, String("player_%d")));
    ASSERT_NE(mine->detailsButton(), nullptr);
    ASSERT_NE(theirs->detailsButton(), nullptr);
    EXPECT_EQ(theirs->infoClip(), second->findMovieClip("player_2"));
    EXPECT_EQ(theirs->infoClip()->findTextField(ResultPlayerRow::kNameText)->getText(), String("Ada"));
    for (const ResultPlayerRow* row : {mine, theirs}) {
        EXPECT_FALSE(row->detailsButton()->isVisible());
        ASSERT_NE(row->shownBox(), nullptr);
        EXPECT_TRUE(row->shownBox()->isVisible());
    }
    panel.detailsButton()->press();
    ASSERT_TRUE(panel.detailsMode());
    EXPECT_FALSE(mine->detailsButton()->isVisible()) << "never the own player's";
    EXPECT_TRUE(theirs->detailsButton()->isVisible());
    EXPECT_TRUE(theirs->detailsButton()->isInteractive());
    EXPECT_TRUE(atLabel(theirs->detailsButton()->getOwnerClip(), ResultPlayerRow::kDetailsLabel));
    EXPECT_FALSE(theirs->shownBox()->isVisible());
    panel.detailsButton()->press();
    EXPECT_FALSE(theirs->detailsButton()->isVisible());
    EXPECT_TRUE(theirs->shownBox()->isVisible());

    ResultPlayerRow empty(panel, first, second, 1, none, false, String("player_%d"));
    EXPECT_FALSE(empty.infoClip()->isVisible());
    EXPECT_FALSE(first->findMovieClip("player_1")->findMovieClip(ResultPlayerRow::kModelHolder)->isVisible());
    EXPECT_EQ(empty.detailsButton(), nullptr);
}

// Leaving an online battle by leave button A sends the exit with its option set, by B without it.
TEST_F(CompositePanelOfferAnswerTest, TheLeaveButtonsSendTheExitWithTheirOption) {
    auto held = std::move(CompositePanelTest::mode.localBattle); // as an online battle
    const ScopeExit restore([&] { CompositePanelTest::mode.localBattle = std::move(held); });
    const struct {
        int button;
        int32_t flag;
        const char* exit;
    } cases[] = {{0, 1, "0 1"}, {1, 0, "0 0"}};
    size_t exits = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button == 0 ? "leave A" : "leave B");
        CompositePanelTest::manager->leaveSent = false;
        CompositePanelTest::mode.leaveSent = false;
        CompositePanel panel(*resultOfKind(0, 0), nullptr, nullptr);
        Button* leave = panel.findButton(String(CompositePanel::kLeaveButtons[c.button]));
        ASSERT_NE(leave, nullptr);
        leave->press();
        EXPECT_EQ(panel.leaveFlag(), c.flag);
        ++exits;
        ASSERT_TRUE(peer.waitFor([exits](const PeerStats& s) { return s.exits.size() >= exits; }, 3000));
        EXPECT_EQ(peer.stats().exits.back(), c.exit);
    }
}

// The confirmation names the player in its title and text and sends the player's id with the battle's two
// ids; cancel closes it without a send or a mark, and a row marked while it is open closes it on the next
// frame.
TEST_F(CompositePanelOfferAnswerTest, TheConfirmationNamesThePlayerAndSendsTheBattlesIds) {
    MemoryTexts texts;
    texts.texts = {{ResultPlayerConfirmPopup::kTitleKey, String("About <NAME>")},
                   {ResultPlayerConfirmPopup::kTextKey, String("Report <NAME> for this battle?")}};
    auto result = resultOfKind(0, 0);
    result->fields().setNumber("flag13", 1);
    result->fields().setNumber("idA", 501);
    result->fields().setNumber("idB", 502);
    CompositePanel panel(*result, nullptr, nullptr);
    PopupManager& popups = *PopupManager::findInstance();
    const auto closeAll = [&] {
        for (int i = 0; i < 100 && panel.confirmPopup() != nullptr; ++i) {
            popups.update(0.05f);
        }
    };
    const auto rowFor = [&](const char* name, int slot) {
        ResultPlayer other;
        other.characterCount = 1;
        other.name = String(name);
        other.hasPlayerId = true;
        other.playerId = LongId(2, 44 + slot);
        return panel.addPlayerRow(std::make_unique<ResultPlayerRow>(panel, panel.findChild("banner_a_1"),
                                                                    panel.findChild("banner_b_1"), slot, other, false,
                                                                    String("player_%d")));
    };
    if (!panel.detailsMode()) {
        panel.detailsButton()->press();
    }
    ASSERT_TRUE(panel.detailsMode());

    // Cancel: closed, nothing sent, the row still unmarked.
    ResultPlayerRow* cancelled = rowFor("Bea", 1);
    cancelled->detailsButton()->press();
    ResultPlayerConfirmPopup* confirm = panel.confirmPopup();
    ASSERT_NE(confirm, nullptr);
    const TextField* title = findPopupField(*confirm, "title");
    const TextField* text = findPopupField(*confirm, "message");
    ASSERT_NE(title, nullptr);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(title->getText(), String("About Bea"));
    EXPECT_EQ(text->getText(), String("Report Bea for this battle?"));
    ASSERT_NE(confirm->cancelButton(), nullptr);
    confirm->cancelButton()->press();
    EXPECT_EQ(confirm->messagesSent(), 0);
    EXPECT_FALSE(cancelled->detailsSeen());
    closeAll();
    EXPECT_EQ(panel.confirmPopup(), nullptr) << "cancel closes";

    // Confirm: the 14598 carries the player's id and the battle's ids A and B.
    ResultPlayerRow* confirmed = rowFor("Ada", 2);
    confirmed->detailsButton()->press();
    ASSERT_NE(panel.confirmPopup(), nullptr);
    panel.confirmPopup()->confirmButton()->press();
    EXPECT_TRUE(peer.waitFor([](const PeerStats& s) { return !s.playerConfirms.empty(); }, 3000));
    EXPECT_EQ(peer.stats().playerConfirms, std::vector<std::string>{"2:46 501 502"});
    closeAll();

    // Marked from elsewhere while open: the popup closes on its next frame.
    cancelled->detailsButton()->press();
    confirm = panel.confirmPopup();
    ASSERT_NE(confirm, nullptr);
    popups.update(0.05f);
    for (int i = 0; i < 100 && !confirm->isOpenOrIdle(); ++i) {
        popups.update(0.05f); // its opening
    }
    ASSERT_EQ(panel.confirmPopup(), confirm) << "still open while the row is unmarked";
    ASSERT_TRUE(confirm->isOpenOrIdle());
    cancelled->markDetailsSeen();
    popups.update(0.05f);
    if (panel.confirmPopup() != nullptr) { // a popup gone is forgotten
        ASSERT_EQ(panel.confirmPopup(), confirm);
        EXPECT_TRUE(confirm->isClosing() || confirm->isClosed()) << "the close starts on the next frame";
    }
    closeAll();
    EXPECT_EQ(panel.confirmPopup(), nullptr);

    // Marked while it is still opening: it does not wait for the opening to end.
    ResultPlayerRow* opening = rowFor("Cy", 3);
    opening->detailsButton()->press();
    confirm = panel.confirmPopup();
    ASSERT_NE(confirm, nullptr);
    popups.update(0.01f);
    ASSERT_FALSE(confirm->isOpenOrIdle()) << "the opening takes longer than one short frame";
    opening->markDetailsSeen();
    popups.update(0.01f);
    if (panel.confirmPopup() != nullptr) {
        EXPECT_TRUE(confirm->isClosing() || confirm->isClosed()) << "the close starts on the next frame";
    }
    closeAll();
    // The peer reads the connection in order: once a later request is in, a confirmation sent on the way
    // out would be too.
    ASSERT_TRUE(sendCatalogueMessage(12110, [](FieldRecord& f) { f.setId("playerId", LongId(2, 99)); }));
    ASSERT_TRUE(peer.waitFor([](const PeerStats& s) { return !s.statusRequests.empty(); }, 3000));
    EXPECT_EQ(peer.stats().playerConfirms.size(), 1u) << "closing sends nothing";
}

// In details mode another player's details button opens the confirmation about the player; confirming
// sends the player and the battle (14598) and marks the row, once: a second confirmation only closes. An
// entry without a player id is marked without a message.
TEST_F(CompositePanelOfferAnswerTest, TheConfirmationAboutAPlayerIsSentOncePerRow) {
    auto result = resultOfKind(0, 0);
    result->fields().setNumber("flag13", 1);
    result->fields().setNumber("idA", 501);
    result->fields().setNumber("idB", 502);
    CompositePanel panel(*result, nullptr, nullptr);
    PopupManager& popups = *PopupManager::findInstance();
    const struct {
        bool hasId;
        int32_t sent;
    } cases[] = {{true, 1}, {false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hasId);
        ResultPlayer other;
        other.characterCount = 1;
        other.name = String("Ada");
        other.hasPlayerId = c.hasId;
        other.playerId = LongId(2, 44);
        auto made = std::make_unique<ResultPlayerRow>(panel, panel.findChild("banner_a_1"), panel.findChild("banner_b_1"),
                                                      c.hasId ? 1 : 2, other, false, String("player_%d"));
        ResultPlayerRow* row = panel.addPlayerRow(std::move(made));
        ASSERT_NE(row->detailsButton(), nullptr);
        if (panel.detailsMode()) {
            panel.detailsButton()->press();
        }
        row->detailsButton()->press();
        EXPECT_EQ(panel.confirmPopup(), nullptr) << "not outside details mode";
        panel.detailsButton()->press();
        ASSERT_TRUE(panel.detailsMode());
        row->detailsButton()->press();
        ResultPlayerConfirmPopup* confirm = panel.confirmPopup();
        ASSERT_NE(confirm, nullptr);
        EXPECT_EQ(popups.getTopPopup(), confirm);
        EXPECT_EQ(confirm->getPopupKind(), 147);
        EXPECT_EQ(confirm->row(), row);
        confirm->confirmButton()->press();
        EXPECT_EQ(confirm->messagesSent(), c.sent);
        EXPECT_TRUE(row->detailsSeen());
        EXPECT_TRUE(atLabel(row->detailsButton()->getOwnerClip(), ResultPlayerRow::kDetailsSeenLabel));
        confirm->confirmButton()->press(); // closing already: nothing more is sent
        EXPECT_EQ(confirm->messagesSent(), c.sent);
        for (int i = 0; i < 100 && panel.confirmPopup() != nullptr; ++i) {
            popups.update(0.05f);
        }
        EXPECT_EQ(panel.confirmPopup(), nullptr) << "closed and gone";

        // Opened again for the marked row: confirming sends nothing and closes.
        row->detailsButton()->press();
        ASSERT_NE(panel.confirmPopup(), nullptr);
        panel.confirmPopup()->confirmButton()->press();
        EXPECT_EQ(panel.confirmPopup()->messagesSent(), 0);
        for (int i = 0; i < 100 && panel.confirmPopup() != nullptr; ++i) {
            popups.update(0.05f);
        }
    }
}

// A result with an event gets the event's progress section, an event still short of its target also its
// reward section: each with its export's parts (index = anchor kind) in a container on the popup's clip.
TEST_F(CompositePanelTest, AnEventBringsItsSections) {
    const struct {
        bool event;
        int32_t target; // the record's target level: the levels reached and before are 0
        bool progress, reward;
    } cases[] = {{false, 0, false, false}, {true, 0, true, false}, {true, 5, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "event " << c.event << " target " << c.target);
        auto result = resultOfKind(0, 0);
        if (c.event) {
            result->fields().record("progress").setNumber("c6", c.target);
        }
        CompositePanel panel(*result, nullptr, nullptr);
        ASSERT_EQ(panel.eventProgress() != nullptr, c.progress);
        ASSERT_EQ(panel.eventReward() != nullptr, c.reward);
        if (c.progress) {
            ResultSection& s = *panel.eventProgress();
            EXPECT_EQ(s.container().getParent(), panel.getClip());
            EXPECT_EQ(s.container().getChildCapacity(), ResultSection::kPartCount) << "room for the ten parts";
            EXPECT_FALSE(s.isRewardSection());
            ASSERT_NE(s.part(0), nullptr);
            EXPECT_NE(s.part(1), nullptr);
            EXPECT_EQ(s.part(2), nullptr);
            EXPECT_EQ(s.part(0)->getParent(), &s.container());
            ASSERT_NE(s.findText(String(EventProgressSection::kCountdownText)), nullptr);
            EXPECT_EQ(s.findText(String(EventProgressSection::kCountdownText)),
                      s.part(0)->findTextField(EventProgressSection::kCountdownText));
            EXPECT_EQ(s.findClip(String("event_header")), s.part(1)->findMovieClip("event_header"));
            EXPECT_EQ(s.findClip(String("no_such_clip")), nullptr);
        }
        if (c.reward) {
            EXPECT_NE(panel.eventReward()->part(2), nullptr);
            EXPECT_EQ(panel.eventReward()->container().getChildCapacity(), ResultSection::kPartCount);
            EXPECT_TRUE(panel.eventReward()->isRewardSection());
        }
        panel.update(0.1f); // the sections step with the popup
    }
}

// An event result whose record holds the goal count, seconds left, variant, wins and losses.
std::unique_ptr<BattleResultMessage> eventResult(int32_t result, int32_t category, int32_t goal, int32_t seconds,
                                                 int32_t variant, int32_t wins, int32_t losses) {
    auto message = resultOfKind(0, result);
    message->fields().setNumber("value20", category);
    FieldRecord& event = message->fields().record("progress");
    event.setNumber("c9", wins);
    event.setNumber("c10", losses);
    event.setNumber("c11", goal);
    event.setNumber("d1", seconds);
    event.setNumber("d2", variant);
    return message;
}

// The event's countdown shows for an event with a goal and seconds left; in a battle the device holds it
// follows table 9's switch of the mode kind (the sample: on for kind 1, off for kind 2). The goal and the
// variant are written at once; the countdown text and clip follow the seconds left once it runs.
TEST_F(CompositePanelTest, TheEventCountdownShowsWhileTheGoalHasTimeLeft) {
    MemoryTexts texts;
    texts.texts = {{EventProgressSection::kGoalText, String("goal <COUNT>")},
                   {EventProgressSection::kCountdownText, String("<TIME> s")},
                   {EventProgressSection::kVariantText, String("round <COUNT>")}};
    struct Case {
        int32_t goal, seconds, deviceKind;
        bool visible;
    } cases[] = {{0, 30, 0, false}, {2, 0, 0, false}, {2, 30, 0, true}, {2, 30, 1, true}, {2, 30, 2, false},
                 {0, 30, 2, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "goal " << c.goal << " seconds " << c.seconds << " device " << c.deviceKind);
        mode.deviceBattleKind = c.deviceKind;
        CompositePanel panel(*eventResult(0, 4, c.goal, c.seconds, 3, 0, 0), nullptr, nullptr);
        auto* section = dynamic_cast<EventProgressSection*>(panel.eventProgress());
        ASSERT_NE(section, nullptr);
        EXPECT_EQ(section->isCountdownVisible(), c.visible);
        TextField* goal = section->findText(String(EventProgressSection::kGoalText));
        TextField* time = section->findText(String(EventProgressSection::kCountdownText));
        TextField* variant = section->findText(String(EventProgressSection::kVariantText));
        MovieClip* clip = section->findClip(String(EventProgressSection::kCountdownClip));
        ASSERT_TRUE(goal != nullptr && time != nullptr && variant != nullptr && clip != nullptr);
        for (const DisplayObject* shown : {static_cast<DisplayObject*>(goal), static_cast<DisplayObject*>(time),
                                           static_cast<DisplayObject*>(variant), static_cast<DisplayObject*>(clip)}) {
            EXPECT_EQ(shown->isVisible(), c.visible);
        }
        EXPECT_EQ(clip->getCurrentFrame(), 0);
        EXPECT_EQ(variant->getText(), String("round 3"));
        if (!c.visible) {
            section->update(5.0f, 0.0f);
            EXPECT_FALSE(clip->isVisible()) << "a hidden countdown stays hidden";
            EXPECT_FLOAT_EQ(section->secondsLeft(), static_cast<float>(c.seconds) - 5.0f) << "but runs down";
            continue;
        }
        EXPECT_EQ(goal->getText(), String("goal 2"));
        EXPECT_EQ(time->getText(), String());
        // 0.4 s left shows 1 (the ceiling) near the end of the clip; past the end 0 on its last frame.
        const struct {
            float dt;
            const char* text;
            int32_t frame;
        } steps[] = {{14.6f, "16 s", 4}, {15.0f, "1 s", 8}, {1.0f, "0 s", 9}};
        for (const auto& step : steps) {
            section->update(step.dt, 0.0f);
            EXPECT_EQ(time->getText(), String(step.text));
            EXPECT_EQ(clip->getCurrentFrame(), step.frame) << step.text;
        }
    }
    mode.deviceBattleKind = 0;
}

// The event progress's reveal: the header stands at its case's label; marks 1 to n - 1 of the case's rows
// (n: 3 for a category event, 4 for variant 3, 5 for variant 4, else 3) stand full up to the wins / losses
// and empty after; the one this battle reached plays when the result is first (a win) / low (a loss). An
// event with a goal first sounds the outcome; one without fades the section away.
TEST_F(CompositePanelTest, TheEventProgressShowsItsMarksAndPlaysTheOneReached) {
    struct Case {
        int32_t result, category, variant, goal, wins, losses;
        const char* label;
        const char* winPattern;
        const char* lossPattern;
        int32_t marks;   // marks handled per row (the sample rows have four)
        int32_t playing; // the mark that plays: + a win mark, - a loss mark, 0 none
        int32_t actions; // the reveal's steps
    } cases[] = {
        {0, 4, 4, 0, 2, 1, "variant_4", "win_mark_v4_%d", "loss_mark_v4_%d", 4, 2, 4},
        {0, 16, 4, 0, 3, 0, "category", "win_mark_c%d", "loss_mark_c%d", 2, 0, 2},
        {1, 4, 3, 2, 0, 2, "variant_3", "win_mark_v3_%d", "loss_mark_v3_%d", 3, -2, 3},
        {2, 4, 0, 2, 1, 1, "default", "win_mark_%d", "loss_mark_%d", 2, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        CompositePanel panel(*eventResult(c.result, c.category, c.goal, 30, c.variant, c.wins, c.losses), nullptr,
                             nullptr);
        auto* section = dynamic_cast<EventProgressSection*>(panel.eventProgress());
        ASSERT_NE(section, nullptr);
        ASSERT_NE(section->part(EventProgressSection::kHeaderPart), nullptr);
        EXPECT_TRUE(atLabel(section->part(EventProgressSection::kHeaderPart), c.label));
        // Every mark at frame 1, so that the ones the reveal leaves alone show.
        for (const char* pattern : {c.winPattern, c.lossPattern}) {
            for (int i = 1; i <= 4; ++i) {
                section->findClip(String::format(pattern, i))->gotoAndStop(1);
            }
        }
        ActionSequence reveal;
        section->addShowActions(reveal);
        EXPECT_EQ(reveal.count(), c.actions);
        for (int row = 0; row < 2; ++row) {
            const int32_t reached = row == 0 ? c.wins : c.losses;
            const int32_t playing = row == 0 ? c.playing : -c.playing;
            for (int i = 1; i <= 4; ++i) {
                SCOPED_TRACE(testing::Message() << (row == 0 ? "win " : "loss ") << i);
                const MovieClip* mark = section->findClip(String::format(row == 0 ? c.winPattern : c.lossPattern, i));
                const int32_t expected = i > c.marks ? 1 : i == playing ? 0 : i <= reached ? 2 : 0;
                EXPECT_EQ(mark->getCurrentFrame(), expected);
            }
        }
        const bool fades = c.goal == 0;
        reveal.finish();
        for (int frame = 0; frame < 100 && !reveal.step(0.1f); ++frame) {
        }
        EXPECT_TRUE(reveal.isEmpty());
        EXPECT_EQ(section->part(0)->getAlpha() < 0.01f, fades);
        if (c.playing != 0) {
            const char* pattern = c.playing > 0 ? c.winPattern : c.lossPattern;
            EXPECT_EQ(section->findClip(String::format(pattern, std::abs(c.playing)))->getCurrentFrame(), 2)
                << "played to its end";
        }
    }
    EXPECT_EQ(EventProgressSection::markCount(false, 4), 5);
}

// A result whose event is still short of its target: the record's level counter, badge count, levels
// (reached, before, target) and per-mille values; a level reward of that amount (below 0: none) and the
// event items (kind, threshold, count; a kind-2 item of the target level that is complete is the reward's).
struct EventLevels {
    int32_t counter, badges, reached, before, target, startPerMille, currentPerMille;
};
struct LevelItem {
    int32_t kind, threshold, count;
};
std::unique_ptr<BattleResultMessage> eventRewardResult(const EventLevels& e, int32_t rewardAmount,
                                                       std::initializer_list<LevelItem> items = {}) {
    auto message = resultOfKind(0, 0);
    for (FieldRecord& player : message->fields().at("players").records) {
        player.at("rowsA").ints = {1}; // a character: the player has a row
    }
    message->fields().setNumber("value20", 4);
    FieldRecord& event = message->fields().record("progress");
    const int32_t ints[] = {e.counter, e.badges, e.reached, e.before, e.startPerMille, e.target, e.currentPerMille};
    for (int i = 0; i < 7; ++i) {
        event.setNumber(String::format("c%d", i + 1).c_str(), ints[i]);
    }
    if (rewardAmount >= 0) {
        kindValue(event.record("kindValue"))->value = rewardAmount;
    }
    for (const LevelItem& item : items) {
        addEventItem(message->fields(), "itemsB", item.kind, item.threshold, item.count, false);
    }
    return message;
}

// The server's target level is any int: the highest one has no next level (and no overflow looking for it:
// a row at the lowest int, where target + 1 would wrap to, stays unfound).
TEST_F(CompositePanelTest, TheEventRewardSectionsHighestTargetHasNoNextLevel) {
    Table58Data* last = findTable58RowByKey(5);
    ASSERT_NE(last, nullptr);
    const IntCellOverride wrapped(*last, "Ordinal", INT32_MIN);
    ASSERT_EQ(findTable58RowByKey(INT32_MIN), last);
    auto result = eventRewardResult({2, 0, 2, 1, INT32_MAX, 500, 300}, 40);
    CompositePanel panel(*result, nullptr, nullptr);
    auto* section = dynamic_cast<EventRewardSection*>(panel.eventReward());
    ASSERT_NE(section, nullptr);
    ASSERT_NE(section->findClip(String(EventRewardSection::kNextIcon)), nullptr);
    EXPECT_FALSE(section->findClip(String(EventRewardSection::kNextIcon))->isVisible());
    ASSERT_NE(section->nextBarClip(), nullptr);
    EXPECT_FALSE(section->nextBarClip()->isVisible());
}

// The reward section as built: the title by the counter against the target, the subtitle empty once this
// battle reached the target, the badge on without badges; the levels' icons, the next level's icon and bar
// only when table 58 has a row for it (the sample: 1 to 5); the bar at the start per-mille; the level's
// reward (type 17) with the last complete kind-2 item of the target level, shown below the target only;
// a reached target drops the level-up anchor.
TEST_F(CompositePanelTest, TheEventRewardSectionShowsTheLevelsTheBarAndTheLevelsReward) {
    MemoryTexts texts;
    texts.texts = {{EventRewardSection::kTitleBelowKey, String("next")},
                   {EventRewardSection::kTitleOtherKey, String("done")},
                   {EventRewardSection::kSubtitleKey, String("hint")}};
    struct Case {
        const char* name;
        EventLevels levels;
        int32_t reward;
        std::vector<LevelItem> items;
        const char* title;
        bool subtitle, badgeOn, hasNext;
        int32_t barFrame;
        bool entry, shows;
        int32_t item; // the index of the reward's item, -1 none
        bool anchor;
    } cases[] = {
        {"below with items", {2, 0, 2, 1, 3, 500, 300}, 40, {{2, 3, 3}, {2, 3, 4}, {2, 4, 9}, {2, 3, 1}, {1, 3, 5}},
         "next", true, true, true, 50, true, true, 1, true},
        {"below, no item", {1, 2, 1, 1, 3, 0, 0}, 40, {{2, 3, 2}}, "next", true, false, true, 0, true, true, -1, true},
        {"last level, no reward", {4, 0, 4, 4, 5, 1000, 0}, -1, {}, "next", true, true, false, 100, false, false, -1,
         true},
        {"a reward of 0", {1, 0, 1, 1, 3, 999, 0}, 0, {{2, 3, 3}}, "next", true, true, true, 99, false, false, -1, true},
        {"reached", {3, 1, 3, 2, 3, 200, 500}, 40, {{2, 3, 3}}, "done", false, false, true, 20, true, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = eventRewardResult(c.levels, c.reward, {});
        for (const LevelItem& item : c.items) {
            addEventItem(result->fields(), "itemsB", item.kind, item.threshold, item.count, false);
        }
        CompositePanel panel(*result, nullptr, nullptr);
        auto* section = dynamic_cast<EventRewardSection*>(panel.eventReward());
        ASSERT_NE(section, nullptr);
        MovieClip* main = section->part(EventRewardSection::kMainPart);
        ASSERT_NE(main, nullptr);
        EXPECT_FALSE(main->isVisible());
        EXPECT_EQ(main->getCurrentFrame(), 0);
        EXPECT_EQ(section->effectLayer()->getParent(), &section->container());
        for (const char* name : {EventRewardSection::kTitleName, EventRewardSection::kSubtitleName}) {
            SCOPED_TRACE(name);
            MovieClip* holder = section->findClip(String(name));
            ASSERT_NE(holder, nullptr);
            ASSERT_NE(holder->findTextField(name), nullptr);
            EXPECT_EQ(holder->findTextField(name)->getText(),
                      String(name == EventRewardSection::kTitleName ? c.title : c.subtitle ? "hint" : ""));
        }
        for (const char* name : {EventRewardSection::kBadgeClip, EventRewardSection::kBeforeIcon,
                                 EventRewardSection::kTargetIcon, EventRewardSection::kNextIcon,
                                 EventRewardSection::kEffectHolder}) {
            ASSERT_NE(section->findClip(String(name)), nullptr) << name;
        }
        EXPECT_EQ(section->findClip(String(EventRewardSection::kBadgeClip))->getCurrentFrame(), c.badgeOn ? 0 : 1);
        EXPECT_TRUE(atLabel(section->findClip(String(EventRewardSection::kBeforeIcon)),
                            findTable58RowByKey(c.levels.before)->getText1().c_str()));
        EXPECT_TRUE(atLabel(section->findClip(String(EventRewardSection::kTargetIcon)),
                            findTable58RowByKey(c.levels.target)->getText1().c_str()));
        EXPECT_EQ(section->findClip(String(EventRewardSection::kNextIcon))->isVisible(), c.hasNext);
        ASSERT_NE(section->nextBarClip(), nullptr);
        EXPECT_EQ(section->nextBarClip()->isVisible(), c.hasNext);
        EXPECT_EQ(section->nextBarClip()->getCurrentFrame(), 0);
        ASSERT_NE(section->barClip(), nullptr);
        EXPECT_EQ(section->barClip()->getFrameCount(), 101);
        EXPECT_EQ(section->barClip()->getCurrentFrame(), c.barFrame);
        ASSERT_EQ(section->rewardEntry() != nullptr, c.entry);
        if (c.entry) {
            EXPECT_EQ(section->rewardEntry()->type, EventRewardSection::kRewardType);
            EXPECT_EQ(section->rewardEntry()->value, c.reward);
        }
        const std::vector<ResultEventItem>& items = panel.eventInfo().items();
        EXPECT_EQ(section->rewardItem(), c.item < 0 ? nullptr : &items[static_cast<size_t>(c.item)]);
        EXPECT_EQ(section->showsReward(), c.shows);
        MovieClip* box = section->findClip(String(EventRewardSection::kRewardClip));
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->isVisible(), c.shows);
        EXPECT_EQ(section->rewardView() != nullptr, c.shows);
        EXPECT_EQ(section->itemView() != nullptr, c.shows && c.item >= 0);
        if (c.shows) {
            EXPECT_TRUE(atLabel(box, c.item >= 0 ? EventRewardSection::kWithItemLabel : EventRewardSection::kWithoutItemLabel));
            EXPECT_EQ(box->findMovieClip(EventRewardSection::kItemSlot)->isVisible(), c.item >= 0);
            EXPECT_EQ(section->rewardView()->slotClip(), box->findMovieClip(EventRewardSection::kRewardSlot));
            EXPECT_EQ(section->rewardView()->value(), c.levels.target);
        }
        EXPECT_EQ(section->effectAnchor() != nullptr, c.anchor);
        MovieClip* anchor = section->findClip(String(EventRewardSection::kEffectHolder))
                                ->findMovieClip(EventRewardSection::kEffectAnchor);
        ASSERT_NE(anchor, nullptr);
        EXPECT_EQ(anchor->isVisible(), c.anchor);
        if (c.anchor) {
            EXPECT_EQ(section->effectAnchor(), anchor);
        }
    }
}

// One frame of the section's clips (they move on as they are drawn).
void drawSection(ResultSection& section, float dt) {
    DrawContext context;
    section.container().draw(context, Matrix2x3{}, ColorTransform{}, 0, dt);
}

// The frame of a per-mille on a clip: integer division over the last frame, held to the clip.
TEST(ResultTermsTest, APerMilleStandsOnItsFrameOfTheClip) {
    const struct {
        int32_t perMille, frames, frame;
    } cases[] = {{500, 101, 50}, {999, 101, 99}, {1000, 101, 100}, {-5, 101, 0}, {5000, 101, 100},
                 {INT32_MAX, 101, 100}, {INT32_MIN, 101, 0}, {999, 2, 0}, {500, 0, 0}, {500, 1, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(CompositePanel::perMilleFrame(c.frames, c.perMille), c.frame) << c.perMille << " of " << c.frames;
    }
}

// The reveal: the rows take their tint and the popup's shown parts (from kind 2 of the first layout, from
// kind 1 of the second) and row clips fade back; the part plays to its first label, then (short of the
// target) the level-up sounds and may start; the bar fills from its start frame to its last over the part's
// range between the labels (its pace set so only for a range longer than 0.1 s and a bar with frames to
// fill), the next level's bar to the current per-mille; the reward plays in when shown; the section fades
// and the popup comes back, the tint and the level-up effect go.
TEST_F(CompositePanelTest, TheEventRewardRevealFillsTheBarOverThePartsRangeAndPlaysTheLevelUpOnce) {
    struct Case {
        const char* name;
        EventLevels levels;
        int32_t reward;
        float partFrameTime; // 0: the clip's own
        int32_t steps;
        bool paced, effect;
        int32_t nextFrame;
    } cases[] = {
        {"below, reward shown", {2, 0, 2, 1, 3, 500, 300}, 40, 0.0f, 11, true, true, 30},
        {"below, no reward", {2, 0, 2, 1, 3, 500, 300}, -1, 0.0f, 10, true, true, 30},
        {"a short range", {2, 0, 2, 1, 3, 500, 300}, -1, 0.01f, 10, false, true, 30},
        {"a full bar", {2, 0, 2, 1, 5, 1000, 0}, -1, 0.0f, 10, false, true, -1},
        {"reached", {3, 0, 3, 2, 3, 200, 500}, 40, 0.0f, 8, true, false, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CompositePanel panel(*eventRewardResult(c.levels, c.reward), nullptr, nullptr);
        auto* section = dynamic_cast<EventRewardSection*>(panel.eventReward());
        ASSERT_NE(section, nullptr);
        panel.setStage(CompositePanel::kRevealStage); // the layout's rows
        ASSERT_FALSE(panel.playerRows().empty());
        MovieClip* main = section->part(EventRewardSection::kMainPart);
        if (c.partFrameTime > 0.0f) {
            main->setFrameTime(c.partFrameTime);
        }
        MovieClip* bar = section->barClip();
        const float ownPace = bar->getFrameTime();
        std::vector<DisplayObject*> faded;
        for (size_t kind = 0; kind < panel.partsA().size(); ++kind) {
            if (MovieClip* p = panel.partsA()[kind].get()) {
                p->DisplayObject::setVisible(true);
                if (kind >= 2) {
                    faded.push_back(p);
                }
            }
        }
        ASSERT_FALSE(faded.empty());
        // Something the popup hid inside a part that fades back.
        DisplayObject* hiddenInside = static_cast<MovieClip*>(faded.front())->getInstance(0);
        ASSERT_NE(hiddenInside, nullptr);
        hiddenInside->setVisible(false);
        ActionSequence reveal;
        section->addShowActions(reveal);
        EXPECT_EQ(reveal.count(), c.steps);
        EXPECT_TRUE(main->isVisible());
        const int32_t from = CompositePanel::perMilleFrame(101, c.levels.startPerMille);
        const float partRange = main->getFrameTime() * 8.0f; // bar_start (4) to bar_end (12)
        if (c.paced) {
            EXPECT_NEAR(bar->getFrameTime(), partRange / static_cast<float>(100 - from), 1e-6f);
        } else {
            EXPECT_FLOAT_EQ(bar->getFrameTime(), ownPace);
        }
        bool tinted = false, faded0 = false, started = false;
        int32_t shownEffects = 0;
        for (int frame = 0; frame < 400 && !reveal.step(0.05f); ++frame) {
            drawSection(*section, 0.05f);
            section->update(0.05f, 0.05f);
            tinted = tinted || panel.playerRows().front()->tintAlpha();
            faded0 = faded0 || (!faded.empty() && faded.front()->getAlpha() < 0.05f);
            started = started || section->effectStarted();
            shownEffects = std::max(shownEffects, section->effectLayer()->count());
        }
        EXPECT_TRUE(reveal.isEmpty());
        EXPECT_TRUE(tinted);
        EXPECT_FALSE(panel.playerRows().front()->tintAlpha()) << "the tint goes at the end";
        EXPECT_TRUE(faded0);
        for (const DisplayObject* p : faded) {
            EXPECT_FLOAT_EQ(p->getAlpha(), 1.0f) << "the parts come back";
            EXPECT_TRUE(p->isVisible());
        }
        EXPECT_FALSE(hiddenInside->isVisible()) << "what a part hid stays hidden";
        EXPECT_FALSE(section->container().isVisible() && section->container().getAlpha() > 0.05f);
        EXPECT_EQ(bar->getCurrentFrame(), 100);
        if (c.nextFrame >= 0) {
            EXPECT_EQ(section->nextBarClip()->getCurrentFrame(), c.nextFrame);
        }
        EXPECT_EQ(main->getCurrentFrame(), section->showsReward() ? main->getFrameCount() - 1
                                                                   : main->getFrameIndexByLabel(EventRewardSection::kRewardLabel) - 1);
        EXPECT_EQ(section->revealDone(), c.effect);
        EXPECT_EQ(section->effectTried(), c.effect);
        EXPECT_EQ(started, c.effect);
        EXPECT_EQ(shownEffects, c.effect ? 1 : 0) << "one level-up, started once";
        EXPECT_FALSE(section->effectStarted()) << "the end takes the effect away";
        EXPECT_EQ(section->effectLayer()->count(), 0);
    }
}

// The level-up waits while a clip above its anchor is hidden; a section without an event reports it and
// reveals nothing.
TEST_F(CompositePanelTest, TheLevelUpWaitsForItsAnchorToShowAndNoEventRevealsNothing) {
    CompositePanel panel(*eventRewardResult({2, 0, 2, 1, 3, 500, 300}, 40), nullptr, nullptr);
    auto* section = dynamic_cast<EventRewardSection*>(panel.eventReward());
    ASSERT_NE(section, nullptr);
    ActionSequence reveal;
    section->addShowActions(reveal);
    MovieClip* holder = section->findClip(String(EventRewardSection::kEffectHolder));
    holder->setVisible(false);
    for (int frame = 0; frame < 400 && !section->revealDone(); ++frame) {
        reveal.step(0.05f);
        drawSection(*section, 0.05f);
    }
    ASSERT_TRUE(section->revealDone());
    section->update(0.05f, 0.05f);
    EXPECT_FALSE(section->effectTried()) << "its holder is hidden";
    holder->setVisible(true);
    section->update(0.05f, 0.05f);
    EXPECT_TRUE(section->effectStarted());
    EXPECT_EQ(section->effectLayer()->count(), 1);
    EXPECT_GE(section->effectId(), 0);

    CompositePanel plain(*resultOfKind(0, 0), nullptr, nullptr);
    ASSERT_EQ(plain.eventReward(), nullptr);
    EventRewardSection without(plain);
    ActionSequence nothing;
    EXPECT_EQ(errorsDuring([&] { without.addShowActions(nothing); }), 1);
    EXPECT_TRUE(nothing.isEmpty());
}

// The players of a result: own (o), own side (m), opponent (x); '*' after one marks it.
std::unique_ptr<BattleResultMessage> resultWith(int32_t kind, int32_t result, const char* players, int32_t valueChange = 0) {
    auto message = std::make_unique<BattleResultMessage>();
    FieldRecord& f = message->fields();
    f.setNumber("value1", kind);
    f.setNumber("value2", result);
    f.setNumber("value4", valueChange);
    for (const char* p = players; *p != '\0'; ++p) {
        if (*p == '*') {
            continue;
        }
        FieldRecord& entry = f.append("players");
        entry.setNumber("isOwnPlayer", *p == 'o' ? 1 : 0);
        entry.setNumber("isOpponent", *p == 'x' ? 1 : 0);
        entry.setNumber("flag3", p[1] == '*' ? 1 : 0);
        entry.at("rowsA").ints = {1};
    }
    return message;
}

// Each battle kind's layout: the banner pair it reveals, the row clip each player takes in it (by the
// side's pattern and the slot), whether the rows lose, and the outcome sound; every other row clip of the
// banners stays hidden.
TEST_F(CompositePanelTest, EachLayoutPicksItsBannersRowsAndOutcomeSound) {
    const struct {
        int32_t kind, result;
        const char* players;
        int32_t valueChange;
        const char* bannerA;
        const char* bannerB;
        std::vector<const char*> rows;
        bool losing;
        int32_t sound;
    } cases[] = {
        {2, 1, "ox", 0, "banner_a_1", "banner_b_1", {"player_3"}, false, 0},
        {2, 6, "ox", 5, "banner_a_1", "banner_b_1", {"player_3"}, true, 2}, // sixth with a gain: positive
        {2, 6, "ox", 0, "banner_a_2", "banner_b_2", {"player_3"}, true, 1},
        {3, 0, "xox", 0, "banner_a_3", "banner_b_3", {"player_1", "player_3", "player_2"}, false, 0},
        {6, 1, "ox", 0, "banner_a_4", "banner_b_4", {"player_3", "player_1"}, true, 1},
        // kind 4 with two opponent sides: the own side takes the third pattern, opponents count up from 1
        {4, 0, "omxx", 0, "banner_a_1", "banner_b_1", {"ally_3", "ally_1", "opponent_1", "opponent_2"}, false, 0},
        // kind 4 with one: the own side counts from 2, the count's 3 wraps to 1
        {4, 1, "omx", 0, "banner_a_4", "banner_b_4", {"player_3", "player_2", "ally_1"}, true, 1},
        {5, 2, "omx", 0, "banner_a_5", "banner_b_5", {"player_0", "mate_0"}, false, 0},
        {5, 4, "ox", 0, "banner_a_6", "banner_b_6", {"player_0"}, true, 1},
        {0, 0, "ox", 0, "banner_a_1", "banner_b_1", {"player_3", "opponent_1"}, false, 0},
        // a draw: the near first banner, the other second banner and sound
        {0, 2, "oxx", 0, "banner_a_2", "banner_b_3", {"player_3", "opponent_1", "opponent_2"}, true, 2},
        {1, 1, "xo", 0, "banner_a_3", "banner_b_2", {"opponent_1", "player_3"}, true, 1},
        // every player on the own side: the pair of its count; without the own entry the first takes slot 3
        {0, 1, "om", 0, "banner_a_6", "banner_b_6", {"player_3", "player_1"}, true, 1},
        {0, 0, "mmm", 0, "banner_a_7", "banner_b_7", {"player_3", "player_1", "player_2"}, false, 0},
        // kind 7: three rows for each player
        {7, 0, "ox", 0, "banner_a_1", "banner_b_1",
         {"player_1", "player_2", "player_3", "opponent_1", "opponent_2", "opponent_3"}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " result " << c.result << " players " << c.players);
        CompositePanel panel(*resultWith(c.kind, c.result, c.players, c.valueChange), nullptr, nullptr);
        ASSERT_EQ(panel.stage(), CompositePanel::kRevealStage);
        EXPECT_EQ(CompositePanel::outcomeSoundFor(panel.fields()), c.sound);
        ASSERT_NE(panel.bannerA(), nullptr);
        ASSERT_NE(panel.bannerB(), nullptr);
        EXPECT_EQ(panel.bannerA(), panel.findChild(c.bannerA));
        EXPECT_EQ(panel.bannerB(), panel.findChild(c.bannerB));
        EXPECT_TRUE(panel.bannerA()->isVisible());
        ASSERT_EQ(panel.playerRows().size(), c.rows.size());
        for (size_t i = 0; i < c.rows.size(); ++i) {
            const ResultPlayerRow& row = *panel.playerRows()[i];
            EXPECT_EQ(row.mainClip(), panel.bannerA()->findMovieClip(c.rows[i])) << c.rows[i];
            EXPECT_EQ(row.infoClip(), panel.bannerB()->findMovieClip(c.rows[i])) << c.rows[i];
            EXPECT_EQ(row.losing(), c.losing) << c.rows[i];
        }
        for (const char* side : {"player_%d", "opponent_%d"}) {
            for (int n = 1; n <= 3; ++n) {
                const String name = String::format(side, n);
                const bool isRow = std::any_of(c.rows.begin(), c.rows.end(),
                                               [&](const char* r) { return name == String(r); });
                EXPECT_EQ(panel.bannerA()->findMovieClipByString(name)->isVisible(), isRow) << name.c_str();
            }
        }
    }
}

// A marked player's row shows its badge with its text and hides its rank once the reveal has run; the
// other rows keep theirs hidden. Kinds other than 7 remove the side name holders of the second banner.
TEST_F(CompositePanelTest, AMarkedPlayersRowShowsItsBadgeInTheReveal) {
    for (int32_t kind : {0, 4}) {
        SCOPED_TRACE(kind);
        CompositePanel panel(*resultWith(kind, 0, "ox*"), nullptr, nullptr);
        ASSERT_EQ(panel.playerRows().size(), 2u);
        const ResultPlayerRow& plain = *panel.playerRows()[0];
        const ResultPlayerRow& marked = *panel.playerRows()[1];
        ASSERT_NE(marked.badge(), nullptr);
        EXPECT_FALSE(marked.badge()->isVisible());
        panel.finishStageAnimation();
        EXPECT_TRUE(marked.badge()->isVisible());
        EXPECT_FALSE(marked.infoClip()->getChildByName(ResultPlayerRow::kRankChild)->isVisible());
        EXPECT_FALSE(plain.badge()->isVisible());
        EXPECT_TRUE(plain.infoClip()->getChildByName(ResultPlayerRow::kRankChild)->isVisible());
        if (kind == 0) {
            EXPECT_EQ(panel.bannerB()->findMovieClip("own_name_holder"), nullptr);
            EXPECT_EQ(panel.bannerB()->findMovieClip("opponent_name_holder"), nullptr);
        }
    }
}

// Kind 7: a row shows the character its slot names; a slot past the player's characters shows no info.
// The own side's level gain and value card wait hidden and show at the end of the reveal; an opponent's
// row has neither.
TEST_F(CompositePanelTest, KindSevenRowsShowTheirCharacterAndTheOwnSidesLevelGain) {
    const struct {
        bool opponent;
        int32_t slot, index;
    } indexCases[] = {{true, 1, 0}, {true, 2, 1}, {true, 3, 2}, {false, 1, 1}, {false, 2, 2}, {false, 3, 0}};
    for (const auto& c : indexCases) {
        ResultPlayer entry;
        entry.isOpponent = c.opponent;
        EXPECT_EQ(ResultPlayerRow::characterIndex(7, c.slot, entry), c.index) << c.opponent << " " << c.slot;
        EXPECT_EQ(ResultPlayerRow::characterIndex(0, c.slot, entry), 0);
    }
    auto result = resultWith(7, 0, "ox");
    FieldRecord& own = result->fields().at("players").records[0];
    // Two characters (slot 2 shows none); per character: the gains, the card thresholds and card values.
    own.at("rowsA").ints = {rowNamed(16, "archer")->getGlobalId(), rowNamed(16, "knight")->getGlobalId()};
    own.at("valuesC").ints = {4, -2};
    own.at("valuesD").ints = {100, 0};
    own.at("valuesE").ints = {5}; // the second character's card value is missing: 0
    CompositePanel panel(*result, nullptr, nullptr);
    ASSERT_EQ(panel.playerRows().size(), 6u);
    const auto& rows = panel.playerRows();
    EXPECT_TRUE(rows[0]->infoClip()->isVisible());
    EXPECT_FALSE(rows[1]->infoClip()->isVisible()) << "character index 2 of two";
    EXPECT_TRUE(rows[2]->infoClip()->isVisible());
    EXPECT_NE(panel.bannerB()->findMovieClip("own_name_holder"), nullptr) << "kind 7 keeps the side name holders";
    // Slot 1 shows the second character (a loss of 2, no card value: no card), slot 3 the first.
    const auto child = [&rows](size_t row, const char* name) { return rows[row]->infoClip()->findMovieClip(name); };
    ASSERT_NE(child(0, ResultPlayerRow::kLevelUpChild), nullptr);
    ASSERT_NE(child(2, ResultPlayerRow::kLevelUpChild), nullptr);
    ASSERT_NE(child(2, ResultPlayerRow::kValueCardChild), nullptr);
    EXPECT_EQ(child(0, ResultPlayerRow::kValueCardChild), nullptr);
    EXPECT_EQ(child(0, ResultPlayerRow::kLevelUpChild)->findTextField(ResultPlayerRow::kGainText)->getText(), String("-2"));
    EXPECT_EQ(child(2, ResultPlayerRow::kLevelUpChild)->findTextField(ResultPlayerRow::kGainText)->getText(), String("+4"));
    EXPECT_EQ(child(2, ResultPlayerRow::kValueCardChild)->findTextField(ResultPlayerRow::kGainText)->getText(),
              String("+5"));
    // The card of the table-73 tier at or below the threshold 100 (level_row_2), named by the character.
    ASSERT_NE(rows[2]->cardObject(), nullptr);
    const MovieClip* card = child(2, ResultPlayerRow::kValueCardChild)->findMovieClip(ResultPlayerRow::kCardHolder);
    EXPECT_EQ(rows[2]->cardObject()->getParent(), card);
    EXPECT_EQ(rows[0]->cardObject(), nullptr);
    EXPECT_FALSE(child(0, ResultPlayerRow::kLevelUpChild)->isVisible());
    EXPECT_FALSE(child(2, ResultPlayerRow::kLevelUpChild)->isVisible());
    EXPECT_FALSE(child(2, ResultPlayerRow::kValueCardChild)->isVisible());
    // The opponent's one character is in its slot-1 row; slots 2 and 3 ask for characters it lacks.
    EXPECT_EQ(child(3, ResultPlayerRow::kLevelUpChild), nullptr);
    EXPECT_EQ(child(3, ResultPlayerRow::kValueCardChild), nullptr);
    EXPECT_FALSE(rows[4]->infoClip()->isVisible());
    EXPECT_FALSE(rows[5]->infoClip()->isVisible());
    panel.finishStageAnimation();
    EXPECT_TRUE(child(0, ResultPlayerRow::kLevelUpChild)->isVisible());
    EXPECT_TRUE(child(2, ResultPlayerRow::kLevelUpChild)->isVisible());
    EXPECT_TRUE(child(2, ResultPlayerRow::kValueCardChild)->isVisible());
}

// A row's level box shows the character's level and value (the top-level child at level 10 only); the
// row shows one box by the result: the extra number with flag B7, the event's box with the tier icon for
// a shown event the result names no row of, else the level box (hidden by flag C1, or when the result
// names an event row: then none). The other boxes hide, though the reveal showed the banners with every
// child of their rows. The details mode hides the box shown and shows it again with the children the row
// hid in it still hidden.
TEST_F(CompositePanelTest, ARowShowsItsCharactersLevelInTheBoxTheResultAsksFor) {
    const struct {
        const char* name;
        int32_t level;
        bool b7, event, c1;
        int32_t eventRowId, category;
        const char* shown;
    } cases[] = {
        {"level 9", 9, false, false, false, -1, 0, ResultPlayerRow::kLevelBox},
        {"level 10", 10, false, false, false, -1, 0, ResultPlayerRow::kLevelBox},
        {"flag C1", 10, false, false, true, -1, 0, nullptr},
        {"extra number", 9, true, false, false, -1, 0, ResultPlayerRow::kExtraBox},
        {"shown event", 10, false, true, false, -1, 0, ResultPlayerRow::kEventBox},
        {"group event", 9, false, true, false, -1, 16, ResultPlayerRow::kLevelBox},
        {"event row", 9, false, false, false, 3, 0, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = resultWith(0, 0, "ox");
        FieldRecord& f = result->fields();
        FieldRecord& own = f.at("players").records[0];
        own.at("valuesA").ints = {c.level};
        own.at("valuesB").ints = {740};
        own.setNumber("value1", 7);  // the extra number
        own.setNumber("value2", 2);  // the tier icon
        f.setNumber("flag9", c.b7 ? 1 : 0);
        f.setNumber("flag12", c.c1 ? 1 : 0);
        f.setNumber("value19", c.eventRowId);
        f.setNumber("value20", c.category);
        if (c.event) {
            f.record("progress");
        }
        CompositePanel panel(*result, nullptr, nullptr);
        if (panel.stage() == CompositePanel::kEventStage) {
            panel.advanceStage(false);
        }
        ASSERT_FALSE(panel.playerRows().empty());
        ResultPlayerRow& row = *panel.playerRows()[0];
        const MovieClip* level = row.infoClip()->findMovieClip(ResultPlayerRow::kLevelBox);
        EXPECT_EQ(level->findTextField(ResultPlayerRow::kLevelText)->getText(), String::format("%d", c.level));
        EXPECT_EQ(level->findTextField(ResultPlayerRow::kValueText)->getText(), String("740"));
        EXPECT_EQ(level->findMovieClip(ResultPlayerRow::kMaxLevelChild)->isVisible(), c.level == 10);
        for (const char* hidden : ResultPlayerRow::kLevelBoxHidden) {
            EXPECT_FALSE(level->findMovieClip(hidden)->isVisible());
        }
        const MovieClip* shown = c.shown != nullptr ? row.infoClip()->findMovieClip(c.shown) : nullptr;
        EXPECT_EQ(row.shownBox(), shown);
        for (const char* box : {ResultPlayerRow::kLevelBox, ResultPlayerRow::kExtraBox, ResultPlayerRow::kEventBox}) {
            EXPECT_EQ(row.infoClip()->findMovieClip(box)->isVisible(), box == c.shown) << box;
        }
        if (c.b7) {
            EXPECT_EQ(row.infoClip()->findMovieClip(ResultPlayerRow::kExtraBox)->findTextField(ResultPlayerRow::kExtraText)->getText(),
                      String("7"));
            EXPECT_FALSE(row.infoClip()->findMovieClip(ResultPlayerRow::kLevelSide)->isVisible());
        }
        if (c.event && c.category == 0) {
            const MovieClip* box = row.infoClip()->findMovieClip(ResultPlayerRow::kEventBox);
            EXPECT_EQ(box->findTextField(ResultPlayerRow::kLevelText)->getText(), String::format("%d", c.level));
            EXPECT_EQ(box->findMovieClip(ResultPlayerRow::kMaxLevelChild)->isVisible(), c.level == 10);
        }
        if (shown == nullptr) {
            continue;
        }
        row.applyDetailsMode(true);
        EXPECT_FALSE(shown->isVisible());
        row.applyDetailsMode(false);
        EXPECT_TRUE(shown->isVisible());
        EXPECT_EQ(level->findMovieClip(ResultPlayerRow::kMaxLevelChild)->isVisible(), c.level == 10);
    }
}

// Resetting the banners hides every row clip of the opponent and own patterns in both.
TEST_F(CompositePanelTest, ResettingTheBannersHidesTheirRowClips) {
    CompositePanel panel(*resultWith(0, 0, "ox"), nullptr, nullptr);
    MovieClip* a = panel.findChild("banner_a_2");
    MovieClip* b = panel.findChild("banner_b_2");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    for (MovieClip* banner : {a, b}) {
        banner->findMovieClip("player_1")->setVisible(true);
        banner->findMovieClip("opponent_3")->setVisible(true);
    }
    CompositePanel::resetBannerSlots(a, nullptr);
    EXPECT_FALSE(a->findMovieClip("player_1")->isVisible());
    EXPECT_FALSE(a->findMovieClip("opponent_3")->isVisible());
    EXPECT_TRUE(b->findMovieClip("player_1")->isVisible()) << "only the banners given";
    CompositePanel::resetBannerSlots(nullptr, b);
    EXPECT_FALSE(b->findMovieClip("opponent_3")->isVisible());
}

// The header of a result: its frame and title holder at the outcome's label, the title in that
// outcome's text, and the value text: the value sum with flag B5, a group battle's J5 less the bonus the
// own player's group shares (shown beside it), the extra value with flag B7, else none. The children the
// fill hides (the value box, the bonus's side) stay hidden although the header, hidden with its whole
// subtree when the popup was made, shows: showing it after the fill would show them all again.
TEST_F(CompositePanelTest, TheHeaderShowsTheOutcomeTitleAndValue) {
    const struct {
        const char* name;
        int32_t kind, result, valueChange, category, barLimit;
        bool b5, b7, shareGroup;
        int32_t header;
        const char* label;
        const char* value; // nullptr: the value box hides
        bool side;
        int32_t j3 = 0;
        int32_t j4 = 4;
    } cases[] = {
        {"value sum", 0, 0, 12, 0, 0, true, false, false, 5, "win", "+9", false, 5}, // 12 + 4 - 2 - 5
        {"negative sum", 0, 1, -12, 0, 0, true, false, false, 5, "loss", "-15", false, 5},
        {"sum above an int", 0, 0, INT32_MAX, 0, 0, true, false, false, 5, "win", "+2147483647", false, 0, 4},
        {"sum below an int", 0, 1, INT32_MIN, 0, 0, true, false, false, 5, "loss", "-2147483648", false, 5, 0},
        {"no sum", 0, 2, 12, 0, 0, false, false, false, 5, "other", nullptr, false},
        {"group, shared", 0, 0, 0, 16, 3, false, false, true, 2, "win", "+17", true}, // J5 20 less the bonus 3
        {"group, alone", 0, 0, 0, 16, 3, false, false, false, 2, "win", "+20", false},
        {"group, bonus too big", 0, 0, 0, 17, 25, false, false, true, 2, "win", "+20", false},
        {"extra value", 0, 0, 12, 0, 0, true, true, false, 1, "win", "7", false},
        {"placed loss", 5, 4, 0, 0, 0, false, false, false, 5, "loss", nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = resultWith(c.kind, c.result, "omx", c.valueChange);
        FieldRecord& f = result->fields();
        f.setNumber("value5", 7);
        f.setNumber("value15", 2);  // J2
        f.setNumber("value16", c.j3);
        f.setNumber("value17", c.j4);
        f.setNumber("value18", 20); // J5
        f.setNumber("value20", c.category);
        f.setNumber("value23", c.barLimit);
        f.setNumber("flag7", c.b5 ? 1 : 0);
        f.setNumber("flag9", c.b7 ? 1 : 0);
        for (int i : {0, 1}) {
            f.at("players").records[i].record("group").setId("groupId", LongId(1, c.shareGroup || i == 0 ? 9 : 8));
        }
        CompositePanel panel(*result, nullptr, nullptr);
        for (int i = 0; i < 5; ++i) {
            panel.update(0.05f); // the header plays in: what it shows stays
        }
        ASSERT_EQ(panel.header(), c.header);
        const MovieClip* header = panel.findChild(String::format("header_holder_%d", c.header));
        ASSERT_NE(header, nullptr);
        EXPECT_TRUE(header->isVisible());
        // Filled first, then played in from its start to the end label (the bonus's when it shows one).
        EXPECT_EQ(header->getCurrentFrame(), header->getFrameIndexByLabel(CompositePanel::kHeaderStartLabel));
        EXPECT_EQ(header->getRangeEnd(),
                  header->getFrameIndexByLabel(c.side ? CompositePanel::kHeaderBonusLabel : CompositePanel::kHeaderEndLabel));
        EXPECT_NE(header->getPlayState(), MovieClip::kStopped);
        const MovieClip* holder = header->findMovieClip(CompositePanel::kTitleHolder);
        ASSERT_NE(holder, nullptr);
        EXPECT_TRUE(atLabel(holder, c.label));
        EXPECT_TRUE(atLabel(header->findMovieClip(CompositePanel::kHeaderFrame), c.label));
        EXPECT_EQ(holder->findTextField((std::string("title_") + c.label).c_str())->getText(), panel.revealTitle());
        if (c.value != nullptr) {
            EXPECT_EQ(holder->findTextField(CompositePanel::kValueText)->getText(), String(c.value));
        } else {
            EXPECT_FALSE(holder->findMovieClip(CompositePanel::kValueBox)->isVisible());
        }
        const MovieClip* side = holder->findMovieClip(CompositePanel::kHeaderSide);
        EXPECT_EQ(side->isVisible(), c.side);
        if (c.side) {
            EXPECT_EQ(side->findTextField(CompositePanel::kValueText)->getText(), String("+3"));
        }
    }
}

// A row of a character with a look shows its model in place of the model holder, posed for the outcome;
// the layout leans it by side, and every frame it takes the row clip's additive colour (its alpha only
// while the tint is on).
TEST_F(CompositePanelTest, APlayerRowShowsItsCharactersModelInTheRowsColour) {
    auto result = resultWith(0, 0, "ox");
    result->fields().at("players").records[0].at("rowsA").ints = {rowNamed(16, "archer")->getGlobalId()};
    CompositePanel panel(*result, nullptr, nullptr);
    ASSERT_EQ(panel.playerRows().size(), 2u);
    ResultPlayerRow& row = *panel.playerRows()[0];
    ASSERT_NE(row.modelViewport(), nullptr);
    EXPECT_EQ(panel.playerRows()[1]->modelViewport(), nullptr) << "no character row behind the id";
    EXPECT_EQ(row.viewportDisplay()->getParent(), row.mainClip());
    EXPECT_FALSE(row.mainClip()->findMovieClip(ResultPlayerRow::kModelHolder)->isVisible());
    ModelView* model = row.modelViewport()->firstModel();
    ASSERT_NE(model, nullptr);
    EXPECT_FLOAT_EQ(model->node.getScalar(), CompositePanel::kModelLean) << "the own side leans right";
    row.mainClip()->colorTransform().addRed = 40;
    row.mainClip()->colorTransform().multiplyAlpha = 100;
    row.update(0.0f);
    EXPECT_EQ(model->colour.addRed, 40);
    EXPECT_EQ(model->colour.multiplyAlpha, 255);
    row.setTintAlpha(true);
    row.update(0.0f);
    EXPECT_EQ(model->colour.multiplyAlpha, 100);
}

// The reveal shows the details toggle exactly when the result allows it.
TEST_F(CompositePanelTest, TheRevealShowsTheDetailsToggleWhereAllowed) {
    for (bool allowed : {true, false}) {
        SCOPED_TRACE(allowed);
        auto result = resultWith(0, 0, "ox");
        result->fields().setNumber("flag13", allowed ? 1 : 0);
        CompositePanel panel(*result, nullptr, nullptr);
        ASSERT_EQ(panel.stage(), CompositePanel::kRevealStage);
        ASSERT_NE(panel.detailsButton(), nullptr);
        EXPECT_EQ(panel.detailsButton()->isVisible(), allowed);
    }
}

// The reward stage opens with the own character turning to the player (animation 1, its lean eased back
// to 0) and the details toggle gone; a first place then celebrates (animation 11, then 3), any other
// outcome only pauses.
TEST_F(CompositePanelTest, TheRewardStageOpensWithTheOwnCharactersTurnAndAFirstPlacesCelebration) {
    for (int32_t result : {0, 1}) {
        SCOPED_TRACE(result == 0 ? "a win" : "a loss");
        auto message = resultWith(0, result, "ox");
        message->fields().setNumber("flag13", 1);
        message->fields().at("players").records[0].at("rowsA").ints = {rowNamed(16, "archer")->getGlobalId()};
        CompositePanel panel(*message, nullptr, nullptr);
        ASSERT_NE(panel.detailsButton(), nullptr);
        panel.detailsButton()->press();
        ASSERT_TRUE(panel.detailsMode());
        ModelViewport* own = panel.playerRows()[0]->modelViewport();
        ASSERT_NE(own, nullptr);
        ModelView* model = own->firstModel();
        EXPECT_FLOAT_EQ(model->node.getScalar(), CompositePanel::kModelLean);
        panel.advanceStage(false);
        ASSERT_EQ(panel.stage(), CompositePanel::kRewardStage);
        EXPECT_FALSE(panel.detailsButton()->isVisible());
        EXPECT_FALSE(panel.detailsMode());
        bool turned = false;
        bool celebrated = false;
        for (int frame = 0; frame < 80 && panel.stageAnimation() != nullptr; ++frame) {
            panel.update(0.05f);
            turned = turned || model->animation == CompositePanel::kOpeningAnimation;
            if (model->animation == CompositePanel::kCelebrateAnimation) {
                celebrated = true;
                EXPECT_EQ(model->nextAnimation, CompositePanel::kCelebrateNext);
                EXPECT_NEAR(model->node.getScalar(), 0.0f, 1e-3f) << "the lean eased back before";
            }
        }
        EXPECT_TRUE(turned);
        EXPECT_EQ(celebrated, result == 0);
        EXPECT_NEAR(model->node.getScalar(), 0.0f, 1e-3f);
    }
}

// The reward stage's opening: banner A is waited for only while the event is short of its target (its
// reward comes in after it), and the stage pauses 2 s after a first place against 1 s otherwise (in stage
// time).
TEST_F(CompositePanelTest, TheRewardOpeningWaitsForBannerAOnlyForAnIncompleteEventAndPausesByTheOutcome) {
    const auto toRewardStage = [](CompositePanel& panel) {
        panel.finishStageAnimation(); // the event stage, then the reveal it hands over to
        panel.finishStageAnimation();
        panel.advanceStage(false);
    };
    const auto secondsToEnd = [](CompositePanel& panel, const std::function<void()>& afterUpdate = {}) {
        float t = 0.0f;
        for (; t < 60.0f && panel.stageAnimation() != nullptr; t += 0.01f) {
            panel.update(0.01f);
            if (afterUpdate) {
                afterUpdate();
            }
            DrawContext context; // drawing moves the clips on
            panel.getClip()->draw(context, Matrix2x3{}, ColorTransform{}, 0, 0.01f);
        }
        return t;
    };
    for (bool incomplete : {false, true}) {
        SCOPED_TRACE(incomplete ? "an incomplete event" : "an event at its target");
        auto message = resultWith(0, 0, "ox");
        message->fields().record("progress").setNumber("c6", incomplete ? 5 : 0);
        CompositePanel panel(*message, nullptr, nullptr);
        ASSERT_EQ(panel.eventInfo().eventIncomplete(), incomplete);
        int32_t bannerAtOpening = -1;
        setActionSoundPlayer([&](const GameData* row, bool) {
            if (row != nullptr && row->getName() == String(CompositePanel::kRewardOpeningSound) &&
                bannerAtOpening < 0 && panel.bannerA() != nullptr) {
                bannerAtOpening = panel.bannerA()->getCurrentFrame();
            }
        });
        panel.finishStageAnimation(); // the event stage, then the reveal it hands over to
        panel.finishStageAnimation();
        // The sample's banners hold one frame: a clip of several (a strip part of the header, whose whole
        // clip is the range) stands for banner A.
        MovieClip* header = panel.findChild(String::format("header_holder_%d", static_cast<int>(panel.header())));
        ASSERT_NE(header, nullptr);
        MovieClip* strip = header->findMovieClip(CompositePanel::kTitleHolder);
        ASSERT_NE(strip, nullptr);
        MovieClip* banner = strip->findMovieClip(CompositePanel::kStripParts[CompositePanel::kStripBarA]);
        ASSERT_NE(banner, nullptr);
        const int32_t shown = banner->getFrameCount() - 1;
        ASSERT_GT(shown, 1);
        banner->gotoAndStop(0);
        panel.setEventIconShown(false); // the strip leaves its bars alone
        panel.setBanners(banner, panel.bannerB());
        panel.advanceStage(false);
        ASSERT_EQ(panel.stage(), CompositePanel::kRewardStage);
        // The event reward's reveal outlasts banner A, so banner A ends by the opening sound either way:
        // the reveal's first step (it tints the player rows) shows whether it waited.
        ASSERT_FALSE(panel.playerRows().empty());
        for (const auto& row : panel.playerRows()) {
            ASSERT_FALSE(row->tintAlpha());
        }
        int32_t bannerAtReveal = -1;
        const float took = secondsToEnd(panel, [&] {
            if (bannerAtReveal < 0 && panel.playerRows().front()->tintAlpha()) {
                bannerAtReveal = banner->getCurrentFrame();
            }
        });
        setActionSoundPlayer(nullptr);
        EXPECT_LT(took, 30.0f) << "the stage ends";
        ASSERT_GE(bannerAtOpening, 0) << "the opening sound played";
        if (incomplete) {
            ASSERT_GE(bannerAtReveal, 0) << "the event reward's reveal ran";
            EXPECT_EQ(bannerAtReveal, shown) << "the reveal waited for banner A";
        } else {
            EXPECT_EQ(bannerAtReveal, -1) << "no reveal for an event at its target";
            EXPECT_LT(bannerAtOpening, shown) << "banner A still playing";
        }
    }

    float seconds[2] = {};
    for (int32_t result : {0, 1}) {
        auto message = resultOfKind(0, result);
        message->fields().record("progress").setNumber("c6", 0);
        CompositePanel panel(*message, nullptr, nullptr);
        toRewardStage(panel);
        ASSERT_EQ(panel.stage(), CompositePanel::kRewardStage);
        seconds[result] = secondsToEnd(panel);
    }
    // The stage runs at the stage rate.
    EXPECT_NEAR(seconds[0] - seconds[1],
                (CompositePanel::kCelebratePause - CompositePanel::kOutcomePause) / CompositePanel::kStageRate, 0.03f)
        << "first " << seconds[0] << " s, other " << seconds[1] << " s";
    EXPECT_FLOAT_EQ(CompositePanel::kOutcomePause, 1.0f);
    EXPECT_FLOAT_EQ(CompositePanel::kCelebratePause, 2.0f);
}

// The reward stage's event strip (a shown event, not a category event): the note says no loss yet or the
// last loss to come; the frame fades in, and with the event's icon shown the bars (the loss marker and the
// note with them when the note speaks), the progress while the start is below the split, and the gain; then
// the first bar runs from the start to the split and the loss marker from the split to the current
// per-mille (frames (frames - 1) x v / 1000).
TEST_F(CompositePanelTest, TheRewardStagesEventStripRunsOverTheLevelRange) {
    MemoryTexts texts;
    texts.texts = {{CompositePanel::kStripNoLossKey, String("no loss")},
                   {CompositePanel::kStripLastChanceKey, String("last chance")}};
    struct Case {
        int32_t category;
        bool icon;
        int32_t before, startPerMille, current, percentage, wins, losses;
        const char* note;
        bool bars, progress, marker;
        int32_t barFrame, markerFrame; // -1: not run
    } cases[] = {
        {4, true, 5, 250, 1000, 50, 0, 0, "no loss", true, true, true, 2, 4},       // s 250, p 625, c 1000
        {4, true, 6, 0, 500, 0, 1, 2, "last chance", true, false, true, 2, 2},     // s 1000 above: p 500
        {4, false, 5, 0, 500, 0, 2, 1, "", false, false, false, -1, -1},
        {16, true, 5, 0, 500, 0, 0, 0, nullptr, false, false, false, -1, -1},     // a category event: none
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "category " << c.category << " icon " << c.icon << " before " << c.before);
        auto message = resultOfKind(0, 0);
        message->fields().setNumber("value20", c.category);
        FieldRecord& event = message->fields().record("progress");
        const std::pair<const char*, int32_t> ints[] = {{"c4", c.before}, {"c5", c.startPerMille}, {"c6", 5},
                                                        {"c7", c.current}, {"c8", c.percentage}, {"c9", c.wins},
                                                        {"c10", c.losses}};
        for (const auto& [name, value] : ints) {
            event.setNumber(name, value);
        }
        CompositePanel panel(*message, nullptr, nullptr);
        panel.finishStageAnimation(); // the event stage, then the reveal it hands over to
        ASSERT_EQ(panel.stage(), CompositePanel::kRevealStage);
        panel.finishStageAnimation();
        MovieClip* header = panel.findChild(String::format("header_holder_%d", static_cast<int>(panel.header())));
        ASSERT_NE(header, nullptr);
        MovieClip* strip = header->findMovieClip(CompositePanel::kTitleHolder);
        ASSERT_NE(strip, nullptr);
        MovieClip* parts[7];
        for (int i = 0; i < 7; ++i) {
            parts[i] = strip->findMovieClip(CompositePanel::kStripParts[i]);
            ASSERT_NE(parts[i], nullptr);
            parts[i]->setVisible(false);
            parts[i]->gotoAndStop(1);
        }
        MovieClip* noteHolder = strip->findMovieClip(CompositePanel::kStripNoteHolder);
        ASSERT_NE(noteHolder, nullptr);
        TextField* note = noteHolder->findMovieClip(CompositePanel::kStripNote)->findTextField(CompositePanel::kStripNoteText);
        note->setText(String("unset"));
        panel.setEventIconShown(c.icon);
        panel.advanceStage(false);
        ASSERT_EQ(panel.stage(), CompositePanel::kRewardStage);
        EXPECT_EQ(note->getText(), String(c.note != nullptr ? c.note : "unset"));
        if (c.note != nullptr) {
            EXPECT_FALSE(noteHolder->isVisible()) << "played and hidden until its fade";
            EXPECT_EQ(parts[CompositePanel::kStripLossMarker]->getCurrentFrame(), 0) << "stopped at 0 at once";
        }
        panel.finishStageAnimation();
        EXPECT_EQ(parts[CompositePanel::kStripFrame]->isVisible(), c.note != nullptr);
        EXPECT_EQ(parts[CompositePanel::kStripBarA]->isVisible(), c.bars);
        EXPECT_EQ(parts[CompositePanel::kStripBarB]->isVisible(), c.bars);
        EXPECT_EQ(parts[CompositePanel::kStripGain]->isVisible(), c.bars);
        EXPECT_EQ(parts[CompositePanel::kStripProgress]->isVisible(), c.progress);
        EXPECT_EQ(parts[CompositePanel::kStripLossMarker]->isVisible(), c.marker);
        EXPECT_FALSE(parts[CompositePanel::kStripExtra]->isVisible());
        if (c.note != nullptr) {
            EXPECT_EQ(noteHolder->isVisible(), c.marker) << "the note fades in with the loss marker";
        }
        if (c.barFrame >= 0) {
            EXPECT_EQ(parts[CompositePanel::kStripBarA]->getCurrentFrame(), c.barFrame);
            EXPECT_EQ(parts[CompositePanel::kStripLossMarker]->getCurrentFrame(), c.markerFrame);
        } else if (c.note != nullptr) {
            EXPECT_EQ(parts[CompositePanel::kStripBarA]->getCurrentFrame(), 1) << "not run";
            EXPECT_EQ(parts[CompositePanel::kStripLossMarker]->getCurrentFrame(), 0) << "stopped at 0";
        } else {
            EXPECT_EQ(parts[CompositePanel::kStripLossMarker]->getCurrentFrame(), 1) << "left alone";
        }
    }
    EXPECT_EQ(CompositePanel::perMilleFrame(5, 625), 2);
    EXPECT_EQ(CompositePanel::perMilleFrame(5, 2000), 4);
    EXPECT_EQ(CompositePanel::perMilleFrame(0, 500), 0);
}

// An event row puts its illustration over the title holder's placeholder; no event row, an id of no row
// or a row without a clip leaves no badge.
TEST_F(CompositePanelTest, AnEventRowsBadgeStandsOverTheTitleHolder) {
    const GameData* withClip = rowNamed(58, "rank_1");
    ASSERT_NE(withClip, nullptr);
    const GameData* noClip = rowNamed(16, "archer");
    ASSERT_NE(noClip, nullptr);
    const struct {
        const char* name;
        int32_t eventRowId;
        bool badge;
    } cases[] = {{"clip", withClip->getGlobalId(), true},
                 {"none", -1, false},
                 {"no row", 0x7ffffff0, false},
                 {"row without a clip", noClip->getGlobalId(), false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = resultWith(0, 0, "ox");
        result->fields().setNumber("value19", c.eventRowId);
        std::unique_ptr<CompositePanel> panel;
        EXPECT_EQ(errorsDuring([&] { panel = std::make_unique<CompositePanel>(*result, nullptr, nullptr); }), 0);
        ASSERT_EQ(panel->eventBadge() != nullptr, c.badge);
        if (c.badge) {
            ASSERT_EQ(panel->header(), 7);
            const MovieClip* holder =
                panel->findChild("header_holder_7")->findMovieClip(CompositePanel::kTitleHolder);
            EXPECT_EQ(panel->eventBadge()->getParent(), holder);
            EXPECT_NE(panel->eventBadge()->getClip(), nullptr);
            const DisplayObject* placeholder = holder->getChildByName(kEventBadgePlaceholder);
            ASSERT_NE(placeholder, nullptr);
            EXPECT_FLOAT_EQ(panel->eventBadge()->getX(), placeholder->getX());
        }
        panel.reset(); // the badge leaves the holder first
    }
}

// A shown event's children of the header: the on/off state (on while the event carries no badge; hidden
// in a timed event), the reached level's icon, the target level's tier icon and the bar at the current
// per-mille (only when table 58 has the tier), all hidden for the event stage; the label child at its
// label, hidden.
TEST_F(CompositePanelTest, TheHeaderShowsAShownEventsStateIconsAndTier) {
    const struct {
        const char* name;
        int32_t category, badges, reached, target, perMille;
        int32_t stateFrame; // -1: hidden, not set
        bool tier;
        int32_t barFrame;
    } cases[] = {
        {"on", 4, 0, 1, 2, 500, 0, true, 2},
        {"off", 4, 3, 2, 3, 1000, 1, true, 4},
        {"over the bar", 4, 0, 2, 3, 2500, 0, true, 4},
        {"below the bar", 4, 0, 2, 3, -40, 0, true, 0},
        {"no tier", 4, 0, 1, 9, 500, 0, false, 0},
        {"timed", 30, 0, 1, 2, 500, -1, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto result = resultOfKind(0, 0);
        FieldRecord& f = result->fields();
        f.setNumber("value20", c.category);
        FieldRecord& event = f.record("progress");
        event.setNumber("c2", c.badges);
        event.setNumber("c3", c.reached);
        event.setNumber("c6", c.target);
        event.setNumber("c7", c.perMille);
        CompositePanel panel(*result, nullptr, nullptr);
        panel.finishStageAnimation(); // the event stage: the reveal follows
        ASSERT_EQ(panel.stage(), CompositePanel::kRevealStage);
        ASSERT_EQ(panel.header(), 3);
        const MovieClip* holder = panel.findChild("header_holder_3")->findMovieClip(CompositePanel::kTitleHolder);
        const auto child = [holder](int32_t which) { return holder->findMovieClip(CompositePanel::kEventChildren[which]); };
        if (c.stateFrame >= 0) {
            EXPECT_EQ(child(CompositePanel::kEventState)->getCurrentFrame(), c.stateFrame);
            EXPECT_EQ(child(CompositePanel::kEventState)->findTextField("text")->getText(),
                      String(localized(String(c.stateFrame == 0 ? "TID_STATE_ON" : "TID_STATE_OFF"))));
        }
        EXPECT_EQ(child(CompositePanel::kEventIcon)->getCurrentFrame(),
                  child(CompositePanel::kEventIcon)->getFrameIndexByLabel(c.reached == 1 ? "first" : "second"));
        EXPECT_EQ(panel.eventIconShown(), c.tier);
        if (c.tier) {
            EXPECT_EQ(child(CompositePanel::kEventTierIcon)->getCurrentFrame(),
                      child(CompositePanel::kEventTierIcon)->getFrameIndexByLabel(c.target == 2 ? "second" : "third"));
            EXPECT_EQ(child(CompositePanel::kEventTierBar)->getCurrentFrame(), c.barFrame);
        }
        for (const char* name : CompositePanel::kEventChildren) {
            EXPECT_FALSE(holder->findMovieClip(name)->isVisible()) << name;
        }
        const MovieClip* label = holder->findMovieClip(CompositePanel::kEventLabelChild);
        EXPECT_EQ(label->getCurrentFrame(), label->getFrameIndexByLabel(CompositePanel::kEventLabel));
        EXPECT_FALSE(label->isVisible());
    }
}

// The tier bar's frame stays on the bar for any per-mille the result carries.
TEST(ResultTermsTest, TheTierBarFrameStaysOnTheBar) {
    const struct {
        int32_t frames, perMille, frame;
    } cases[] = {{5, 0, 0},   {5, 250, 1},  {5, 999, 3},  {5, 1000, 4}, {5, std::numeric_limits<int32_t>::max(), 4},
                 {5, std::numeric_limits<int32_t>::min(), 0}, {1, 700, 0}, {0, 700, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(CompositePanel::tierBarFrame(c.frames, c.perMille), c.frame) << c.frames << " " << c.perMille;
    }
}

// The companion's children of its header: the caption, its name in the text's token, its tag placed
// right after its second name (by the name's measured width less its box), all hidden for the reward
// stage; with companion links the extra button's hit area spans the second name and the tag.
TEST_F(CompositePanelTest, TheCompanionHeaderNamesTheCompanionAndPlacesItsTag) {
    for (bool links : {true, false}) {
        SCOPED_TRACE(links);
        CompositePanel::setCompanionLinks(links);
        auto result = resultOfKind(0, 0);
        result->fields().setNumber("value20", 12);
        auto companion = companionMessage();
        companion->fields().setId(CompositePanel::kCompanionPlayerId, LongId(3, 9));
        companion->fields().setText(CompositePanel::kCompanionName, String("Mia"));
        companion->fields().setText(CompositePanel::kCompanionSecondName, String("Mia of the hills"));
        CompositePanel panel(*result, nullptr, companion.get());
        CompositePanel::setCompanionLinks(true);
        ASSERT_EQ(panel.header(), 4);
        MovieClip* holder = panel.findChild(CompositePanel::kCompanionHeader)->findMovieClip(CompositePanel::kTitleHolder);
        ASSERT_NE(holder, nullptr);
        const String caption(localized(String(CompositePanel::kCompanionCaptionKey)));
        EXPECT_EQ(holder->findTextField(CompositePanel::kCompanionCaption)->getText(), caption);
        const String text(localized(String(CompositePanel::kCompanionTextKey)));
        EXPECT_EQ(holder->findTextField(CompositePanel::kCompanionText)->getText(),
                  text.replace(String(CompositePanel::kCompanionToken), String("Mia")));
        TextField* second = holder->findTextField(CompositePanel::kCompanionSecondNameText);
        TextField* tag = holder->findTextField(CompositePanel::kCompanionIdText);
        EXPECT_EQ(second->getText(), String("Mia of the hills"));
        EXPECT_EQ(tag->getText(), makeTagForId(LongId(3, 9)));
        EXPECT_FLOAT_EQ(tag->getX(), 0.0f + second->measureTextWidth() - second->getWidth()) << "the sample places it at 0";
        for (const char* name : {CompositePanel::kCompanionCaption, CompositePanel::kCompanionText,
                                 CompositePanel::kCompanionIdText, CompositePanel::kCompanionSecondNameText}) {
            EXPECT_FALSE(holder->getChildByName(name)->isVisible()) << name;
        }
        ASSERT_EQ(panel.extraButton() != nullptr, links);
        if (links) {
            const Button* button = panel.extraButton();
            EXPECT_FALSE(button->isVisible());
            ASSERT_TRUE(button->hasHitRect());
            const QuadRect hit = button->getHitRect();
            const QuadRect a = second->getBoundsIn(holder);
            const QuadRect b = tag->getBoundsIn(holder);
            EXPECT_FLOAT_EQ(hit.left + button->getX(), std::min(a.left, b.left));
            EXPECT_FLOAT_EQ(hit.right + button->getX(), std::max(a.right, b.right));
            EXPECT_FLOAT_EQ(hit.top + button->getY(), std::min(a.top, b.top));
        }
    }
}

// The companion holder's text is kept as a text pair of the header only when it names a file of the
// documents folder; names with a folder part never reach outside it.
TEST_F(CompositePanelTest, TheHeaderKeepsTheHoldersTextWhenTheDocumentsHoldThatFile) {
    test::TempDir documents;
    overrideStandardDirectory(StandardDirectoryKind::kDocuments, String(documents.path().c_str()));
    ASSERT_TRUE(test::writeFile(documents.file("mate.png"), "x"));
    std::filesystem::create_directory(documents.file("folder"));
    ASSERT_TRUE(test::writeFile(documents.path() + "/../outside.png", "x"));
    const struct {
        const char* text;
        bool kept;
    } cases[] = {{"mate.png", true},       {"", false},           {"missing.png", false}, {"folder", false},
                 {"../outside.png", false}, {"folder/../mate.png", false}, {"..", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CompanionHolder::instance().setText(String(c.text));
        auto result = resultWith(0, 0, "ox");
        CompositePanel panel(*result, nullptr, nullptr);
        if (c.kept) {
            ASSERT_EQ(panel.headerTexts().size(), 1u);
            EXPECT_EQ(panel.headerTexts()[0].first, String(c.text));
            EXPECT_TRUE(panel.headerTexts()[0].second.isEmpty());
        } else {
            EXPECT_TRUE(panel.headerTexts().empty());
        }
    }
    std::filesystem::remove(documents.path() + "/../outside.png");
    CompanionHolder::instance().setText(String());
    resetStandardDirectories();
}

// The name a row writes: the player's name; a name key's localized name; in kind 7 the row's character.
TEST_F(CompositePanelTest, ARowWritesThePlayersNameANameKeysTextOrKindSevensCharacter) {
    const GameData* archer = rowNamed(16, "archer");
    ASSERT_NE(archer, nullptr);
    ResultPlayer entry;
    entry.characterIds = {archer->getGlobalId()};
    entry.characterCount = 1;
    const struct {
        int32_t kind, index;
        const char* name;
        String expected;
    } cases[] = {{0, 0, "Ada", String("Ada")},
                 {0, 0, "B", String(localized(String("TID_NAME_B")))},
                 {0, 0, "Bo", String("Bo")},
                 {7, 0, "Ada", String(*localize(archer->getTextKey()))},
                 {7, 1, "Ada", String()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.name << " " << c.index);
        entry.name = String(c.name);
        EXPECT_EQ(ResultPlayerRow::rowName(c.kind, c.index, entry), c.expected);
    }
    auto result = resultWith(0, 0, "ox");
    result->fields().at("players").records[1].record("identity");
    CompositePanel panel(*result, nullptr, nullptr);
    EXPECT_EQ(panel.playerRows()[0]->infoClip()->findTextField(ResultPlayerRow::kNameText)->getText(),
              ResultPlayerRow::rowName(0, 0, panel.fields().players[0]));
}

// Both name fields of a row (its own and its shadow's) show the name; in a battle of variant 2 the own
// player's name takes the own colour, nobody else's; a name key's text is never coloured.
TEST_F(CompositePanelTest, TheOwnPlayersNameTakesItsColourInABattleOfVariantTwo) {
    const std::array<float, 4> white{1, 1, 1, 1};
    const std::array<float, 4> green{0, 1, 0, 1};
    const struct {
        int32_t variant;
        const char* ownName;
        std::array<float, 4> own;
    } cases[] = {{2, "Ada", green}, {0, "Ada", white}, {1, "Ada", white}, {2, "B", white}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.variant << " " << c.ownName);
        mode.deviceBattleKind = c.variant;
        auto result = resultWith(0, 0, "ox");
        for (int i : {0, 1}) {
            namedRowRefs(result->fields().at("players").records[i].record("identity"))->name =
                String(i == 0 ? c.ownName : "Bo");
        }
        CompositePanel panel(*result, nullptr, nullptr);
        ASSERT_EQ(panel.playerRows().size(), 2u);
        for (size_t i : {size_t(0), size_t(1)}) {
            const MovieClip* info = panel.playerRows()[i]->infoClip();
            const String expected = ResultPlayerRow::rowName(0, 0, panel.fields().players[i]);
            for (const TextField* field : {info->findTextField(ResultPlayerRow::kNameText),
                                           info->findMovieClip(ResultPlayerRow::kNameShadow)->findTextField(ResultPlayerRow::kNameText)}) {
                EXPECT_EQ(field->getText(), expected);
                EXPECT_EQ(field->getTextColour(), i == 0 ? c.own : white);
            }
        }
    }
    mode.deviceBattleKind = 0;
}

// A row's model is its character's skin when the entry names one for that character, else the character's
// default look.
TEST_F(CompositePanelTest, ARowsModelWearsTheEntrysSkin) {
    const auto* archer = dynamic_cast<const CharacterData*>(rowNamed(16, "archer"));
    const auto* knight = dynamic_cast<const CharacterData*>(rowNamed(16, "knight"));
    ASSERT_NE(archer, nullptr);
    ASSERT_NE(knight, nullptr);
    const Table29Data* skin = knight->getDefaultAppearance();
    ASSERT_NE(skin, nullptr);
    ASSERT_NE(skin, archer->getDefaultAppearance());
    const ModelViewportServices kept = modelViewportServices();
    ModelViewportServices services = kept;
    const Table29Data* loaded = nullptr;
    services.loadModel = [&loaded](ModelView&, const Table29Data* row, const CharacterData*, const ModelMaterial*) {
        loaded = row;
        return false;
    };
    setModelViewportServices(services);
    const struct {
        std::vector<int32_t> skins;
        const Table29Data* model;
    } cases[] = {{{}, archer->getDefaultAppearance()},
                 {{skin->getGlobalId()}, skin},
                 {{0}, archer->getDefaultAppearance()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.skins.size());
        loaded = nullptr;
        auto result = resultWith(0, 0, "ox");
        FieldRecord& own = result->fields().at("players").records[0];
        own.at("rowsA").ints = {archer->getGlobalId()};
        own.at("rowsB").ints = c.skins;
        CompositePanel panel(*result, nullptr, nullptr);
        EXPECT_EQ(loaded, c.model);
    }
    setModelViewportServices(kept);
}

// A battle with the light modifier (4) makes the rows' models lit and adds the row clip's multipliers
// (red at 0.7) to the model's colour terms; without it the terms are the clip's additive colour alone.
TEST_F(CompositePanelTest, TheLightModifierLightsTheRowModels) {
    ASSERT_NE(state, nullptr);
    for (bool lit : {false, true}) {
        SCOPED_TRACE(lit);
        state->activeModifiers = lit ? std::vector<int32_t>{ResultPlayerRow::kLightModifier} : std::vector<int32_t>{};
        auto result = resultWith(0, 0, "ox");
        result->fields().at("players").records[0].at("rowsA").ints = {rowNamed(16, "archer")->getGlobalId()};
        CompositePanel panel(*result, nullptr, nullptr);
        ResultPlayerRow& row = *panel.playerRows()[0];
        ASSERT_NE(row.modelViewport(), nullptr);
        EXPECT_EQ(row.lit(), lit);
        ColorTransform& clip = row.mainClip()->colorTransform();
        clip.addRed = 40;
        clip.multiplyRed = 100;
        clip.multiplyGreen = 50;
        clip.multiplyBlue = 255;
        clip.addBlue = 10;
        row.update(0.0f);
        const ColorTransform& model = row.modelViewport()->firstModel()->colour;
        EXPECT_EQ(model.addRed, lit ? 110 : 40);
        EXPECT_EQ(model.addGreen, lit ? 50 : 0);
        EXPECT_EQ(model.addBlue, lit ? 255 : 10) << "held at full intensity";
    }
    state->activeModifiers.clear();
}

} // namespace
} // namespace ql::test
