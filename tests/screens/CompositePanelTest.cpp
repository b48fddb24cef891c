#include <gtest/gtest.h>

#include <memory>

#include "BuiltScreenTest.h"
#include "LogCapture.h"
#include "MemoryTexts.h"
#include "TestPopupManager.h"
#include "app/ListUpdateState.h"
#include "battle_view/hud/BattleResultPopup.h"
#include "core/LocalizedText.h"
#include "net/BattleResultMessage.h"
#include "net/CatalogueMessage.h"
#include "net/FieldTable.h"
#include "screens/panels/CompositePanel.h"
#include "screens/panels/ResultFields.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/Stage.h"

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
        int32_t record[4];
        bool shown, timed, goal, incomplete;
    } cases[] = {
        {false, 30, {0, 0, 5, 0}, false, false, false, false},
        {true, 16, {0, 0, 5, 0}, false, false, false, false},
        {true, 17, {9, 9, 5, 2}, false, false, true, false},
        {true, 30, {1, 5, 5, 0}, true, true, false, true},
        {true, 32, {5, 5, 5, 0}, true, true, false, false},
        {true, 4, {5, 2, 5, 1}, true, false, true, false},
        {true, 33, {5, 6, 5, 0}, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " event " << c.hasEvent);
        ResultFields f;
        f.hasEvent = c.hasEvent;
        f.category = c.kind;
        for (int i = 0; i < 4; ++i) {
            f.event[i] = c.record[i];
        }
        const ResultEventInfo info(f);
        EXPECT_EQ(info.isEventShown(), c.shown);
        EXPECT_EQ(info.isTimedEvent(), c.timed);
        EXPECT_EQ(info.hasEventGoal(), c.goal);
        EXPECT_EQ(info.eventIncomplete(), c.incomplete);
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
    f.at("players").records[0].at("rowsA").ints = {1, 2, 3, 4, 5};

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
        ASSERT_EQ(r.players.size(), 2u);
        EXPECT_EQ(r.ownPlayer(), &r.players[0]);
        EXPECT_EQ(r.players[0].characterCount, 3) << "at most three characters";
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
        ListUpdateState::instance().clear();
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
        panel.update(0.05f);
        EXPECT_EQ(panel.pageBarRefreshes(), 1) << "the reward stage shows its page bar";
        panel.update(0.05f);
        EXPECT_EQ(panel.stageAnimation(), nullptr) << "and ends";
        EXPECT_EQ(panel.pageBarRefreshes(), 1);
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
    EXPECT_TRUE(panel.continueButton()->isVisible()) << "the finished reveal faded it in";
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

// A touch while a stage runs makes it run ten times faster; without one the same reveal takes longer.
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
}

// With an event the popup starts on the event stage, whose sequence asks for the reveal once it has run;
// starting the current stage again changes nothing and an unknown stage is reported.
TEST_F(CompositePanelTest, TheEventStageHandsOverToTheRevealAndStagesStartOnce) {
    auto result = resultOfKind(0, 0);
    result->fields().record("progress");
    CompositePanel panel(*result, nullptr, nullptr);
    EXPECT_TRUE(panel.eventInfo().hasEvent());
    EXPECT_EQ(panel.stage(), CompositePanel::kEventStage);
    panel.update(0.05f);
    EXPECT_EQ(panel.stage(), CompositePanel::kRevealStage);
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
            result->fields().record("progress").setNumber("c4", 1);
        }
        const CompositePanel panel(*result, nullptr, nullptr);
        EXPECT_STREQ(panel.musicRow(), c.row);
    }
}

} // namespace
} // namespace ql::test
