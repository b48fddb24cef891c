#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "BuiltScreenTest.h"
#include "IntCellOverride.h"
#include "LogCapture.h"
#include "MemoryTexts.h"
#include "TestPopupManager.h"
#include "app/ListUpdateState.h"
#include "battle_view/hud/BattleResultPopup.h"
#include "core/ActionSequence.h"
#include "core/LocalizedText.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/rows/Table49Data.h"
#include "net/BattleResultMessage.h"
#include "net/EmbeddedHomeRecord.h"
#include "net/FieldTable.h"
#include "screens/panels/CompositePanel.h"
#include "screens/rewards/RowActionBubble.h"
#include "screens/panels/ResultFields.h"
#include "screens/panels/ResultRewardStage.h"
#include "screens/rewards/RewardItemView.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/Stage.h"
#include "ui/TextField.h"
#include "ui/TweenAction.h"
#include "ui/UiActions.h"

namespace ql::test {
namespace {

using Stage3 = ResultRewardStage;

// A result of the battle kind with the outcome, the own player and an opponent.
std::unique_ptr<BattleResultMessage> result(int32_t kind, int32_t outcome) {
    auto message = std::make_unique<BattleResultMessage>();
    FieldRecord& f = message->fields();
    f.setNumber("value1", kind);
    f.setNumber("value2", outcome);
    f.append("players").setNumber("isOwnPlayer", 1);
    f.append("players").setNumber("isOpponent", 1);
    return message;
}

bool atLabel(const MovieClip* clip, const char* label) {
    return clip != nullptr && clip->getCurrentFrame() == clip->getFrameIndexByLabel(label);
}

String textOf(const MovieClip* clip, const char* field) {
    const TextField* t = clip != nullptr ? clip->findTextField(field) : nullptr;
    return t != nullptr ? t->getText() : String("(no field)");
}

String localizedText(const char* key) { return String(localized(String(key))); }

// Steps the sequence in frames of dt until it ends (at most `limit` seconds); the seconds it took.
float runToEnd(ActionSequence& sequence, float dt = 0.01f, float limit = 60.0f) {
    float t = 0.0f;
    while (t < limit && !sequence.step(dt)) {
        t += dt;
    }
    return t;
}

// The seconds until the field first shows the text (stepping the sequence; -1 when it never does).
float timeUntilText(ActionSequence& sequence, const TextField* field, const String& text, float dt = 0.01f) {
    float t = 0.0f;
    for (int i = 0; i < 6000; ++i) {
        if (field != nullptr && field->getText() == text) {
            return t;
        }
        if (sequence.step(dt)) {
            return field != nullptr && field->getText() == text ? t : -1.0f;
        }
        t += dt;
    }
    return -1.0f;
}

class ResultRewardStageTest : public BuiltScreenTest {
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
        mode.deviceBattleKind = 0;
        setActionSoundPlayer([this](const GameData* row, bool) {
            if (row != nullptr) {
                sounds.push_back(row->getName().c_str());
            }
        });
    }
    void TearDown() override {
        setActionSoundPlayer(nullptr);
        ResultRewardStage::levelGainSteps() = nullptr;
        setBattleResultPopupMaker(nullptr);
        PopupManager::destroyInstance();
        setMainStage(nullptr);
        BuiltScreenTest::TearDown();
    }

    // The three value lines of the panel's header, hidden as the stage's opening leaves them.
    static std::vector<MovieClip*> hiddenLines(CompositePanel& panel) {
        std::vector<MovieClip*> lines;
        MovieClip* h = panel.rewardStage().header();
        for (const char* name : Stage3::kLineNames) {
            MovieClip* line = h != nullptr ? h->findMovieClip(name) : nullptr;
            if (line != nullptr) {
                line->setVisible(false);
            }
            lines.push_back(line);
        }
        return lines;
    }

    Stage stage;
    std::vector<std::string> sounds;
};

// Which value lines show by the battle kind and the counters: kind 7 the amount line alone; the value sum
// the amount line without J3 and J4, else line 2 for J3 or line 3 (with its extra) once J4 counts.
TEST_F(ResultRewardStageTest, TheValueLinesFollowTheBattleKindAndTheCounters) {
    const struct {
        const char* name;
        int32_t kind, j2, j3, j4;
        bool b5;
        bool shown[3];
        const char* value;      // the shown line's value
        const char* extraValue; // line 3's extra value, when shown
    } cases[] = {
        {"kind 7, amount", 7, 5, 0, 0, false, {true, false, false}, "+5", nullptr},
        {"kind 7, nothing", 7, 0, 3, 3, true, {false, false, false}, nullptr, nullptr},
        {"sum, amount", 0, 4, 0, 0, true, {true, false, false}, "+4", nullptr},
        {"sum, no amount", 0, 0, 0, 0, true, {false, false, false}, nullptr, nullptr},
        {"sum, J3", 0, 4, 6, 0, true, {false, true, false}, "+6", nullptr},
        {"sum, J4 without J3", 0, 4, 0, 2, true, {false, false, true}, "+0", "x2"},
        {"no sum, no flag", 0, 4, 6, 2, false, {false, false, false}, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto message = result(c.kind, 0);
        FieldRecord& f = message->fields();
        f.setNumber("value15", c.j2);
        f.setNumber("value16", c.j3);
        f.setNumber("value17", c.j4);
        f.setNumber("flag7", c.b5 ? 1 : 0); // B5
        CompositePanel panel(*message, nullptr, nullptr);
        const std::vector<MovieClip*> lines = hiddenLines(panel);
        ASSERT_NE(lines[2], nullptr);
        ActionSequence sequence;
        panel.rewardStage().addValueLines(sequence);
        for (int n = 0; n < 3; ++n) {
            EXPECT_EQ(lines[n]->isVisible(), c.shown[n]) << "line " << n + 1;
            if (c.shown[n]) {
                EXPECT_EQ(textOf(lines[n], Stage3::kLineValue), String(c.value));
                EXPECT_EQ(textOf(lines[n], Stage3::kLineLabel),
                          localizedText(n == 0 ? Stage3::kAmountKey : Stage3::kValueLineKey));
            }
        }
        if (c.extraValue != nullptr) {
            EXPECT_EQ(textOf(lines[2], Stage3::kLineExtraValue), String(c.extraValue));
            EXPECT_EQ(textOf(lines[2], Stage3::kLineExtraLabel), localizedText(Stage3::kExtraKey));
        }
    }
}

// The value sum reveals its child with the sound of the change's sign, hands the reward row with id 1 to
// the level display and records whether the battle was first.
TEST_F(ResultRewardStageTest, TheValueSumRevealsItsChildAndRecordsTheWin) {
    const struct {
        int32_t outcome, change;
        const char* sound;
        bool won;
        bool idRow;
    } cases[] = {{0, 12, Stage3::kPositiveSound, true, true}, {1, -5, Stage3::kNegativeSound, false, false},
                 {0, 0, Stage3::kNegativeSound, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        auto message = result(0, c.outcome);
        FieldRecord& f = message->fields();
        f.setNumber("value4", c.change);
        f.setNumber("flag7", 1);
        FieldRecord& triple = f.append("triples");
        triple.setNumber("first", c.idRow ? 1 : 2);
        triple.setNumber("second", 15);
        int32_t handed = -1;
        MovieClip* handedChild = nullptr;
        ResultRewardStage::levelGainSteps() = [&](ActionSequence&, const ResultRewardFields::IdRow& row, MovieClip* sum,
                                                  int32_t change, MovieClip*, MovieClip*) {
            handed = row.a == 15 ? change : -100;
            handedChild = sum;
        };
        Stage3::setLastBattleWon(!c.won);
        CompositePanel panel(*message, nullptr, nullptr);
        MovieClip* sum = panel.findChild(Stage3::kSumChild);
        ASSERT_NE(sum, nullptr);
        ActionSequence sequence;
        panel.rewardStage().addValueLines(sequence);
        EXPECT_FALSE(sum->isVisible()) << "it comes in with the reveal";
        EXPECT_EQ(Stage3::lastBattleWon(), c.won);
        EXPECT_EQ(handed, c.idRow ? c.change : -1);
        EXPECT_EQ(handedChild, c.idRow ? sum : nullptr);
        sounds.clear();
        runToEnd(sequence);
        EXPECT_TRUE(sum->isVisible());
        EXPECT_FLOAT_EQ(sum->getScaleX(), 1.0f);
        ASSERT_GE(sounds.size(), 2u);
        EXPECT_EQ(sounds[0], c.sound);
        EXPECT_EQ(sounds[1], Stage3::kRevealSound);
    }
}

// The reveal steps: a pause, the reveal sound, then the target comes in (scaled up from a tenth, or slid
// in from 200 to its right) and a pause. The target is hidden until its tween starts.
TEST_F(ResultRewardStageTest, TheRevealStepsScaleOrSlideTheTargetIn) {
    for (bool slide : {false, true}) {
        SCOPED_TRACE(slide);
        Sprite target;
        target.setX(50.0f);
        ActionSequence sequence;
        Stage3::addRevealSteps(sequence, &target, slide);
        EXPECT_FALSE(target.isVisible());
        sequence.step(0.1f);
        EXPECT_FALSE(target.isVisible()) << "within the first pause";
        for (int i = 0; i < 12; ++i) {
            sequence.step(0.02f); // into the tween
        }
        EXPECT_TRUE(target.isVisible());
        if (slide) {
            EXPECT_GT(target.getX(), 50.0f);
            EXPECT_LT(target.getX(), 250.0f);
        } else {
            EXPECT_LT(target.getScaleX(), 1.2f) << "the back easing overshoots a little at most";
        }
        const float rest = runToEnd(sequence);
        EXPECT_NEAR(rest, 0.9f - 0.34f, 0.08f) << "0.2 + 0.5 + 0.2 s in all";
        EXPECT_FLOAT_EQ(target.getX(), 50.0f);
        EXPECT_FLOAT_EQ(target.getScaleX(), 1.0f);
    }
    auto tween = makeSlideInTween(nullptr, 200.0f, 0.5f);
    EXPECT_EQ(tween->property(), static_cast<int32_t>(TweenProperty::kX));
    EXPECT_EQ(tween->easingType(), tween_easing::kQuadratic);
    EXPECT_EQ(tween->easingMode(), tween_easing::kOut);
}

// The bonus: the bonus child counts from the own starting value by the extra value and I10, a tenth of a
// second a unit, at most half a second; with I10 the header's bonus line shows first, two seconds.
TEST_F(ResultRewardStageTest, TheBonusCountsTheExtraValueAndShowsTheBonusLineWithI10) {
    const struct {
        int32_t extra, i10;
        const char* total;
        bool line;
        float countStarts; // seconds into the sequence the count-up starts
        float countTime;
    } cases[] = {{7, 0, "107", false, 0.9f, 0.5f}, {2, 0, "102", false, 0.9f, 0.2f}, {2, 1, "103", true, 2.9f, 0.3f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extra * 10 + c.i10);
        auto message = result(0, 0);
        FieldRecord& f = message->fields();
        f.setNumber("flag9", 1); // B7
        f.setNumber("value5", c.extra);
        f.setNumber("value10", c.i10);
        f.at("players").records[0].setNumber("value1", 100);
        CompositePanel panel(*message, nullptr, nullptr);
        MovieClip* bonus = panel.findChild(Stage3::kBonusChild);
        MovieClip* line = panel.rewardStage().header()->findMovieClip(Stage3::kBonusLine);
        ASSERT_NE(bonus, nullptr);
        ASSERT_NE(line, nullptr);
        ActionSequence sequence;
        panel.rewardStage().addValueLines(sequence);
        EXPECT_EQ(textOf(bonus, Stage3::kLineValue), String("100"));
        EXPECT_EQ(textOf(bonus, Stage3::kLineLabel), localizedText(Stage3::kBonusTotalKey));
        EXPECT_FALSE(line->isVisible());
        EXPECT_EQ(textOf(line, Stage3::kLineValue), String::format("+%d", c.i10));
        const float shown = timeUntilText(sequence, bonus->findTextField(Stage3::kLineValue), String(c.total));
        EXPECT_NEAR(shown, c.countStarts + c.countTime, 0.06f);
        runToEnd(sequence);
        EXPECT_EQ(line->isVisible(), c.line);
    }
}

// The event row's child: a success shows the reward (its amount counted up) and the row's texts; a draw
// names the draw; otherwise the marks show, the lost one revealed.
TEST_F(ResultRewardStageTest, TheEventRowShowsTheRewardTheDrawOrTheMarks) {
    const Table49Data* row = findTable49RowById(1);
    ASSERT_NE(row, nullptr);
    MemoryTexts texts;
    texts.texts = {{Stage3::kEventRewardKey, String("Win <COUNT> more")}};
    const struct {
        const char* name;
        int32_t kind, outcome;
        bool marksLost;
        int32_t markCount, marksUsed;
        bool secondRow;
        const char* title;    // the child's title key (nullptr: not written)
        const char* marksAt;  // the marks clip's label (nullptr: hidden)
        bool innerShown[4];   // row 1's marks' inner parts at the end
        bool innerShownB[2];  // row 2's first two marks' inner parts (with the second-row flag)
    } cases[] = {
        {"win", 0, 0, false, 3, 1, false, nullptr, nullptr, {true, true, true, true}, {}},
        {"kind 5, third", 5, 2, false, 3, 1, false, nullptr, nullptr, {true, true, true, true}, {}},
        {"draw", 0, 2, false, 3, 1, false, Stage3::kEventDrawKey, nullptr, {true, true, true, true}, {}},
        {"kind 5, fourth", 5, 3, false, 3, 1, false, "TID_RESULT_MARKS_0", "marks_3", {true, true, true, true}, {}},
        {"marks lost", 0, 1, true, 3, 3, false, Stage3::kMarksLostKey, "lost", {true, true, true, true}, {}},
        {"four marks, two used", 0, 1, false, 4, 2, false, "TID_RESULT_MARKS_1", "marks_4", {true, true, true, false}, {}},
        {"three used", 0, 1, false, 4, 3, false, "TID_RESULT_MARKS_2", "marks_4", {true, true, false, false}, {}},
        // A count from the server far beyond the row's marks stops at the marks the row has.
        {"a huge mark count", 0, 1, false, 2000000000, 1, false, "TID_RESULT_MARKS_0", "marks_3",
         {true, true, true, true}, {}},
        {"second row, one used", 0, 1, false, 3, 1, true, "TID_RESULT_MARKS_0", "marks_3",
         {true, true, true, true}, {true, true}},
        // The server's extreme ints: the differences neither wrap nor lose the marks left.
        {"the lowest mark count", 0, 1, false, INT32_MIN, 1, false, "TID_RESULT_MARKS_0", "marks_3",
         {true, true, true, true}, {}},
        {"the lowest marks used", 0, 1, false, 3, INT32_MIN, false, "TID_RESULT_MARKS_-2147483648", "marks_3",
         {true, true, true, true}, {}},
        {"the lowest marks used, second row", 0, 1, false, 3, INT32_MIN, true, "TID_RESULT_MARKS_-2147483648",
         "marks_3", {true, true, true, true}, {true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto message = result(c.kind, c.outcome);
        FieldRecord& f = message->fields();
        f.setNumber("value19", 1);
        f.setNumber("value11", 4);
        f.setNumber("value12", c.marksUsed);
        f.setNumber("value13", c.markCount);
        f.setNumber("flag1", c.marksLost ? 1 : 0);
        f.setNumber("flag2", c.secondRow ? 1 : 0);
        RewardEntry* entry = rewardEntry(f.record("reward"));
        ASSERT_NE(entry, nullptr);
        *entry = RewardEntry(1, 3, nullptr, 0);
        CompositePanel panel(*message, nullptr, nullptr);
        MovieClip* child = panel.findChild(Stage3::kEventRowChild);
        ASSERT_NE(child, nullptr);
        MovieClip* reward = child->findMovieClip(Stage3::kEventRewardClip);
        MovieClip* marks = child->findMovieClip(Stage3::kEventMarksClip);
        MovieClip* item = child->findMovieClip(Stage3::kEventItemClip);
        ActionSequence sequence;
        panel.rewardStage().addValueLines(sequence);
        runToEnd(sequence);
        EXPECT_TRUE(child->isVisible());
        const bool success = c.title == nullptr;
        EXPECT_EQ(reward->isVisible(), success);
        EXPECT_FALSE(child->findMovieClip(Stage3::kEventExtraClip)->isVisible());
        if (success) {
            EXPECT_EQ(textOf(reward, Stage3::kEventRewardAmount), String("3")) << "counted up";
            EXPECT_EQ(textOf(reward, Stage3::kEventRewardLabel), String("Win 4 more"));
            EXPECT_NE(panel.rewardStage().eventRewardView(), nullptr);
            EXPECT_EQ(textOf(item, Stage3::kEventItemDescription), localizedText(row->getText2().c_str()));
            EXPECT_FALSE(item->isVisible()) << "shown only with single-line pages";
        } else {
            EXPECT_EQ(textOf(child, Stage3::kEventTitle), localizedText(c.title));
        }
        EXPECT_EQ(marks->isVisible(), c.marksAt != nullptr);
        if (c.marksAt == nullptr) {
            continue;
        }
        EXPECT_TRUE(atLabel(marks, c.marksAt));
        if (c.marksLost) {
            EXPECT_EQ(textOf(marks, Stage3::kMarksNote), localizedText(Stage3::kMarksLostNoteKey));
            continue;
        }
        const MovieClip* row1 = marks->findMovieClip(c.markCount == 4 ? "row_4_a" : "row_3_a");
        ASSERT_NE(row1, nullptr);
        EXPECT_EQ(textOf(row1, Stage3::kMarkRowCaption), localizedText(Stage3::kMarksCaptionKey));
        const MovieClip* row2 = marks->findMovieClip(c.markCount == 4 ? "row_4_b" : "row_3_b");
        ASSERT_NE(row2, nullptr);
        EXPECT_EQ(row2->isVisible(), c.secondRow);
        for (int n = 0; n < std::min(c.markCount, 4); ++n) {
            const MovieClip* mark = row1->findMovieClip(String::format("mark_%d", n + 1).c_str());
            EXPECT_EQ(mark->findMovieClip(Stage3::kMarkInner)->isVisible(), c.innerShown[n]) << "mark " << n + 1;
        }
        for (int n = 0; c.secondRow && n < 2; ++n) {
            const MovieClip* mark = row2->findMovieClip(String::format("mark_%d", n + 1).c_str());
            EXPECT_EQ(mark->findMovieClip(Stage3::kMarkInner)->isVisible(), c.innerShownB[n]) << "row 2 mark " << n + 1;
        }
    }
}

// A row whose child lacks the marks clip still names how the marks stand: the lost key, or the used-marks
// key scaled in.
TEST_F(ResultRewardStageTest, WithoutTheMarksClipTheEventRowTitleStillShows) {
    const struct {
        const char* name;
        bool marksLost;
        int32_t marksUsed;
        const char* title;
        bool scaledIn;
    } cases[] = {
        {"marks lost", true, 3, Stage3::kMarksLostKey, false},
        {"one used", false, 1, "TID_RESULT_MARKS_0", true},
        {"three used", false, 3, "TID_RESULT_MARKS_2", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto message = result(0, 1);
        FieldRecord& f = message->fields();
        f.setNumber("value19", 1);
        f.setNumber("value12", c.marksUsed);
        f.setNumber("value13", 3);
        f.setNumber("flag1", c.marksLost ? 1 : 0);
        CompositePanel panel(*message, nullptr, nullptr);
        MovieClip* child = panel.findChild(Stage3::kEventRowChild);
        ASSERT_NE(child, nullptr);
        ASSERT_NE(child->removeChildInstance(child->findMovieClip(Stage3::kEventMarksClip)), nullptr);
        TextField* title = child->findTextField(Stage3::kEventTitle);
        ASSERT_NE(title, nullptr);
        ActionSequence sequence;
        panel.rewardStage().addValueLines(sequence);
        EXPECT_EQ(title->getText(), localizedText(c.title));
        EXPECT_EQ(title->isVisible(), !c.scaledIn) << "hidden until its tween shows it";
        const float took = runToEnd(sequence);
        EXPECT_TRUE(title->isVisible());
        EXPECT_FLOAT_EQ(title->getScaleX(), 1.0f);
        if (c.scaledIn) {
            EXPECT_GE(took, Stage3::kRevealTime - 0.02f) << "the title's scale tween ran";
        }
    }
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

// A result whose own player starts the card track at `value` and gains `gain` (the archer's card). The
// character's other gain (valuesC, its value's gain) is set apart so that the track cannot take it.
std::unique_ptr<BattleResultMessage> trackResult(int32_t kind, int32_t value, int32_t gain) {
    auto message = result(kind, 0);
    FieldRecord& own = message->fields().at("players").records[0];
    own.at("valuesC").ints = {7};
    own.at("valuesD").ints = {value};
    own.at("valuesE").ints = {gain};
    const GameData* archer = DataTables::findInTable(String("archer"), 16, nullptr);
    own.at("rowsA").ints = {archer != nullptr ? archer->getGlobalId() : 0};
    return message;
}

// The track and the player row read one card: the row's card threshold is where the track starts and the
// row's card value is the track's gain, whatever the character's other ints hold.
TEST_F(ResultRewardStageTest, TheCardTrackAndThePlayerRowReadTheSameCard) {
    auto message = result(0, 0);
    FieldRecord& own = message->fields().at("players").records[0];
    own.at("valuesA").ints = {3};
    own.at("valuesB").ints = {410};
    own.at("valuesC").ints = {30};
    own.at("valuesD").ints = {950};
    own.at("valuesE").ints = {100};
    own.at("rowsA").ints = {1};
    const ResultRewardFields stageFields = ResultRewardFields::read(*message);
    const ResultFields rowFields = ResultFields::read(*message);
    ASSERT_FALSE(rowFields.players.empty());
    const ResultPlayer& player = rowFields.players.front();
    EXPECT_EQ(stageFields.ownCardValue, 950);
    EXPECT_EQ(stageFields.ownCardGain, 100);
    EXPECT_EQ(stageFields.ownCardValue, player.cardThreshold(0));
    EXPECT_EQ(stageFields.ownCardGain, player.cardValue(0));
}

MovieClip* tierSlot(MovieClip* track) {
    MovieClip* slot = track;
    for (const char* name : ResultRewardStage::kTierSlotPath) {
        slot = slot != nullptr ? slot->findMovieClip(name) : nullptr;
    }
    return slot;
}

// The sample track's tiers 1, 2 and 3 start at 0, 100 and 250 (the card shows its tier as its scale, the
// tier's first int in percent). From 80 by 100: tier 1's bar fills to 100 in 0.5 s, then tier 2 shows and
// its bar runs to 180 of 250 in 0.8 s while the reward slot moves on to tier 3's reward.
TEST_F(ResultRewardStageTest, TheCardTrackFillsEachTierCrossedAndShowsTheNextTier) {
    auto message = trackResult(0, 80, 100);
    message->fields().setNumber("value24", 2); // the rank number
    CompositePanel panel(*message, nullptr, nullptr);
    Stage3& stage3 = panel.rewardStage();
    MovieClip* track = stage3.findCardTrack();
    ASSERT_NE(track, nullptr);
    MovieClip* slot = tierSlot(track);
    ASSERT_NE(slot, nullptr);
    ActionSequence sequence;
    EXPECT_EQ(errorsDuring([&] { stage3.addCardTrack(sequence); }), 0);
    EXPECT_TRUE(atLabel(track, Stage3::kTrackGainLabel));
    EXPECT_EQ(textOf(track->findMovieClip(Stage3::kTrackGainLabel), Stage3::kTrackValue), String("+100"));
    EXPECT_TRUE(track->findMovieClip(Stage3::kRankClip)->isVisible());
    EXPECT_EQ(textOf(track->findMovieClip(Stage3::kRankClip), Stage3::kTrackValue), String("+2"));
    EXPECT_TRUE(track->findMovieClip(Stage3::kFlashClip)->isVisible()) << "shown for the tier passed";
    EXPECT_FLOAT_EQ(slot->getScaleX(), 0.01f) << "tier 1's card";
    ASSERT_NE(stage3.cardTierReward(), nullptr);
    EXPECT_EQ(stage3.cardTierReward()->value, 50) << "tier 2's first slot";
    // The reward's view stands over the reward slot: right after it among the slot's siblings, at its box.
    TextField* rewardSlot = track->findTextField(Stage3::kRewardSlot);
    ASSERT_NE(rewardSlot, nullptr);
    const auto expectOverSlot = [&] {
        ASSERT_NE(stage3.cardTierRewardView(), nullptr);
        const MovieClip* view = stage3.cardTierRewardView()->clip();
        ASSERT_NE(view, nullptr);
        Sprite* parent = rewardSlot->getParent();
        ASSERT_EQ(view->getParent(), parent);
        EXPECT_EQ(parent->getChildIndex(view), parent->getChildIndex(rewardSlot) + 1);
        const QuadRect box = rewardSlot->getBoundsIn(parent);
        EXPECT_FLOAT_EQ(view->getX(), box.left);
        EXPECT_FLOAT_EQ(view->getY(), box.top);
    };
    expectOverSlot();

    const TextField* barText = track->findTextField(Stage3::kTrackBarText);
    ASSERT_NE(barText, nullptr);
    // The reveal (0.9 s), then the first bar; tier 2 shows once it has filled.
    const float full = timeUntilText(sequence, barText, String("100/100"));
    EXPECT_NEAR(full, 0.9f + 0.5f, 0.05f);
    EXPECT_FLOAT_EQ(slot->getScaleX(), 0.01f);
    for (int i = 0; i < 5; ++i) {
        sequence.step(0.01f);
    }
    EXPECT_FLOAT_EQ(slot->getScaleX(), 0.02f) << "tier 2's card once the first bar ends";
    // The promotion and the flash play (frames advance as the popup draws) before the second bar.
    MovieClip* flash = track->findMovieClip(Stage3::kFlashClip);
    MovieClip* promotion = track->findMovieClip(Stage3::kPromotionClip);
    sequence.step(0.01f);
    EXPECT_EQ(flash->getRangeEnd(), flash->getFrameCount() - 1);
    EXPECT_EQ(promotion->getRangeStart(), promotion->getFrameIndexByLabel(Stage3::kPromotionStart));
    sequence.step(0.5f);
    EXPECT_EQ(barText->getText(), String("100/100")) << "waiting for the two clips";
    flash->gotoAndStop(flash->getFrameCount() - 1);
    promotion->gotoAndStopAtLabel(Stage3::kPromotionEnd);
    EXPECT_NEAR(runToEnd(sequence), 0.8f, 0.05f) << "the last tier's bar";
    EXPECT_EQ(barText->getText(), String("180/250"));
    ASSERT_NE(stage3.cardTierReward(), nullptr);
    EXPECT_EQ(stage3.cardTierReward()->value, 80) << "tier 3's first slot";
    expectOverSlot();
}

// Tier values without a row are skipped and the walk goes on to the next tier a row has, however wide the
// gap: the last tier's bar runs (80 by 200 ends on the third row's threshold, 250) and each gap is logged once.
TEST_F(ResultRewardStageTest, TheCardTrackSkipsTierValuesWithoutARow) {
    const struct {
        const char* name;
        int32_t tiers[3]; // the tier values of the sample's three track rows
        size_t gaps;
    } cases[] = {
        {"no gap", {1, 2, 3}, 0},
        {"gaps of one", {1, 3, 5}, 2},
        {"a gap wider than the track has rows", {1, 2, 10}, 1},
        {"a gap of two billion", {1, 2, 2000000000}, 1},
    };
    const char* rowNames[] = {"level_row_1", "level_row_2", "level_row_3"};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<IntCellOverride>> tiers;
        for (int k = 0; k < 3; ++k) {
            const GameData* row = DataTables::findInTable(String(rowNames[k]), 73, nullptr);
            ASSERT_NE(row, nullptr) << rowNames[k];
            tiers.push_back(std::make_unique<IntCellOverride>(*row, "Int1", c.tiers[k]));
        }
        auto message = trackResult(0, 80, 200);
        CompositePanel panel(*message, nullptr, nullptr);
        Stage3& stage3 = panel.rewardStage();
        MovieClip* track = stage3.findCardTrack();
        ASSERT_NE(track, nullptr);
        // Without the promotion and flash clips nothing waits for a clip to play.
        for (const char* name : {Stage3::kFlashClip, Stage3::kPromotionClip}) {
            ASSERT_NE(track->removeChildInstance(track->findMovieClip(name)), nullptr) << name;
        }
        LoggedLines log;
        ActionSequence sequence;
        stage3.addCardTrack(sequence);
        EXPECT_EQ(log.holding("no card tier"), c.gaps);
        EXPECT_LT(runToEnd(sequence), 59.0f) << "the sequence ends";
        const TextField* barText = track->findTextField(Stage3::kTrackBarText);
        ASSERT_NE(barText, nullptr);
        EXPECT_EQ(barText->getText(), String("250/250")) << "the last tier's bar";
    }
}

// Without a gain the track shows the top tier as final (max label, no reward), a lower tier with the
// top-tier flag as ranked (rank label, no reward), else as it stands; kind 7 has no track at all.
TEST_F(ResultRewardStageTest, WithoutAGainTheTrackShowsTheTopTheRankOrTheTierItStandsOn) {
    const struct {
        const char* name;
        int32_t kind, value, gain;
        bool topFlag;
        const char* label; // nullptr: the track is left alone
        bool reward;
    } cases[] = {
        {"top, no gain", 0, 300, 0, false, Stage3::kTrackMaxLabel, false},
        {"top, flag", 0, 300, 0, true, Stage3::kTrackMaxLabel, false},
        {"tier 2, flag", 0, 120, 0, true, Stage3::kTrackRankLabel, false},
        {"tier 2, no flag", 0, 120, 0, false, Stage3::kTrackGainLabel, true},
        {"kind 7", 7, 80, 100, false, nullptr, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto message = trackResult(c.kind, c.value, c.gain);
        message->fields().setNumber("flag14", c.topFlag ? 1 : 0);
        message->fields().setNumber("value24", 3);
        CompositePanel panel(*message, nullptr, nullptr);
        Stage3& stage3 = panel.rewardStage();
        MovieClip* track = stage3.findCardTrack();
        ASSERT_NE(track, nullptr);
        ActionSequence sequence;
        stage3.addCardTrack(sequence);
        EXPECT_EQ(stage3.cardTierReward() != nullptr, c.reward);
        if (c.label == nullptr) {
            EXPECT_TRUE(sequence.isEmpty());
            continue;
        }
        EXPECT_TRUE(atLabel(track, c.label));
        EXPECT_EQ(textOf(track->findMovieClip(Stage3::kTrackGainLabel), Stage3::kTrackValue), String(""));
        EXPECT_FALSE(track->findMovieClip(Stage3::kRankClip)->isVisible()) << "no gain";
        runToEnd(sequence);
        EXPECT_TRUE(track->isVisible());
        EXPECT_TRUE(tierSlot(track)->isVisible());
    }
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

// The reward amounts of the result's reward rows, by owner value and reward kind.
TEST_F(ResultRewardStageTest, RewardAmountsSumTheRowsOfTheOwnerAndKind) {
    auto message = result(0, 0);
    for (const char* name : {"reward_gold", "reward_gems", "step_tier_1", "step_tier_2"}) {
        const GameData* row = DataTables::findInTable(String(name), 39, nullptr);
        ASSERT_NE(row, nullptr) << name;
        message->fields().at("rows").ints.push_back(row->getGlobalId());
    }
    message->fields().at("rows").ints.push_back(999999); // no row: skipped
    const ResultRewardFields f = ResultRewardFields::read(*message);
    ASSERT_EQ(f.rewardRows.size(), 4u);
    const struct {
        int32_t owner, kind;
        int64_t amount;
    } cases[] = {{1, 1, 105}, {1, 2, 1}, {6, 37, 3}, {1, 37, 0}, {2, 1, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(f.rewardAmount(c.owner, c.kind), c.amount) << c.owner << "/" << c.kind;
    }
    EXPECT_EQ(f.kind11Amount(1), 0);
    EXPECT_EQ(f.kind17Amount(1), 0);
}

// The tallies: rows with a value show it (the others hide and leave no gap), the total counts each one in
// (0.09 s a unit, at most 2 s), a transfer counts row F down while row E counts up, and the final row
// counts J1.
TEST_F(ResultRewardStageTest, TheTalliesCountEachRowIntoTheTotal) {
    const struct {
        const char* name;
        int32_t i3, i7, i6, i8, j1;
        // Seconds at which the total first shows its values after I3, then after I7: the box's reveal (0.9 s),
        // a pause of 0.3 s, row 1's fade (0.15 s) and its count (0.45 s); the count's last hop (0.2 s), row
        // 3's fade and its count (0.27 s).
        float totalAt[2];
        const char* totals[2];
    } cases[] = {
        {"battle and further", 5, 3, 0, 0, 0, {1.8f, 2.42f}, {"5", "8"}},
        {"a count of 30 is capped", 30, 0, 0, 0, 0, {3.35f, 3.35f}, {"30", "30"}},
        {"transfer", 5, 3, 4, 10, 0, {1.8f, 2.42f}, {"5", "8"}},
        {"final", 5, 0, 0, 0, 7, {1.8f, 1.8f}, {"5", "5"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto message = result(0, 0);
        FieldRecord& f = message->fields();
        f.setNumber("value3", c.i3);
        f.setNumber("value7", c.i7);
        f.setNumber("value6", c.i6);
        f.setNumber("value8", c.i8);
        f.setNumber("value14", c.j1);
        CompositePanel panel(*message, nullptr, nullptr);
        MovieClip* box = panel.findChild(Stage3::kTallies);
        ASSERT_NE(box, nullptr);
        MovieClip* total = box->findMovieClip(Stage3::kTotalRow);
        MovieClip* row1 = box->findMovieClip("row_1");
        MovieClip* row2 = box->findMovieClip("row_2");
        MovieClip* row3 = box->findMovieClip("row_3");
        MovieClip* rowE = box->findMovieClip(Stage3::kRowE);
        MovieClip* rowF = box->findMovieClip(Stage3::kRowF);
        MovieClip* rowG = box->findMovieClip(Stage3::kRowG);
        box->setVisible(true); // measured with what it holds
        const float headerTop = box->findMovieClip(Stage3::kHeaderRow)->getBoundsIn(box).top;
        ActionSequence sequence;
        panel.rewardStage().addTallies(sequence, String(Stage3::kTitleKeys[0]));
        EXPECT_FALSE(box->isVisible());
        EXPECT_EQ(textOf(total, Stage3::kRowValue), String("0"));
        // Shown rows stand one under the other from the header's top (the header row is off without B3).
        std::vector<MovieClip*> stacked = {row1};
        if (c.i7 > 0) {
            stacked.push_back(row3);
        }
        stacked.push_back(total);
        if (c.j1 > 0) {
            stacked.push_back(rowG);
        }
        float y = headerTop;
        for (MovieClip* row : stacked) {
            const QuadRect bounds = row->getBoundsIn(box);
            EXPECT_NEAR(bounds.top, y, 0.01f);
            y = bounds.top + row->getHeight();
        }
        EXPECT_FALSE(row2->isVisible()) << "no rewarded amount";

        const TextField* totalText = total->findTextField(Stage3::kRowValue);
        const float first = timeUntilText(sequence, totalText, String(c.totals[0]));
        EXPECT_NEAR(first, c.totalAt[0], 0.06f);
        const float second = first + timeUntilText(sequence, totalText, String(c.totals[1]));
        EXPECT_NEAR(second, c.totalAt[1], 0.08f);
        EXPECT_TRUE(box->isVisible());
        EXPECT_TRUE(row1->isVisible());
        EXPECT_EQ(textOf(row1, Stage3::kRowValue), String::format("%d", c.i3));
        if (c.i6 > 0) {
            const TextField* e = rowE->findTextField(Stage3::kRowValue);
            const TextField* fText = rowF->findTextField(Stage3::kRowValue);
            const float eDone = timeUntilText(sequence, e, String("12"));
            EXPECT_EQ(fText->getText(), String("10")) << "row F counted down from 14 in the same 0.36 s";
            EXPECT_GT(eDone, 0.0f);
            EXPECT_TRUE(rowE->isVisible());
            EXPECT_TRUE(rowF->isVisible());
        }
        runToEnd(sequence);
        EXPECT_EQ(row3->isVisible(), c.i7 > 0);
        EXPECT_FALSE(row2->isVisible());
        EXPECT_EQ(rowE->isVisible(), c.i6 > 0);
        EXPECT_EQ(rowF->isVisible(), c.i6 > 0);
        EXPECT_EQ(rowG->isVisible(), c.j1 > 0);
        if (c.j1 > 0) {
            EXPECT_EQ(textOf(rowG, Stage3::kRowValue), String("7"));
        }
        EXPECT_TRUE(box->findMovieClip(Stage3::kTallyBackground)->isVisible());
        EXPECT_FALSE(box->findMovieClip(Stage3::kSpareRow)->isVisible());
    }
}

// The stage's title key: first, low or other by the outcome; the placed kinds 2 and 5 take the placed key
// whatever their place.
TEST_F(ResultRewardStageTest, TheTitleKeyFollowsTheOutcomeAndThePlacedKindsTakeTheirOwn) {
    const struct {
        int32_t kind, outcome, key;
    } cases[] = {{0, 0, 0}, {0, 1, 1}, {0, 2, 2}, {2, 1, 3}, {2, 7, 3}, {5, 1, 3}, {5, 5, 3}, {3, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " outcome " << c.outcome);
        auto message = result(c.kind, c.outcome);
        CompositePanel panel(*message, nullptr, nullptr);
        EXPECT_EQ(panel.rewardStage().titleKey(), String(Stage3::kTitleKeys[c.key]));
    }
}

// The closing step: the continue button fades in unless the list-update loop holds it back (modes 0 and 3);
// its text says whether the loop runs. With an offer the offer button and the filled slots fade in too.
TEST_F(ResultRewardStageTest, TheClosingStepFadesTheButtonsInUnlessTheListUpdateHoldsThemBack) {
    const struct {
        bool active;
        int32_t mode;
        bool offer;
        bool continueShown;
        const char* key;
    } cases[] = {{false, -1, false, true, CompositePanel::kContinueLeaveKey},
                 {true, 3, false, false, CompositePanel::kContinueWaitKey},
                 {true, 0, false, false, CompositePanel::kContinueWaitKey},
                 {true, 1, false, true, CompositePanel::kContinueWaitKey},
                 {false, -1, true, true, CompositePanel::kContinueLeaveKey}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "active " << c.active << " mode " << c.mode << " offer " << c.offer);
        ListUpdateState::instance().clear();
        auto message = result(0, 0);
        if (c.offer) {
            message->fields().append("players").setId("optionalId", LongId(0, 7));
            message->fields().record("idLists").setNumber("second", 0);
        }
        CompositePanel panel(*message, nullptr, nullptr);
        ListUpdateState::instance().active = c.active;
        ListUpdateState::instance().mode = c.mode;
        Button* button = panel.continueButton();
        ASSERT_NE(button, nullptr);
        button->setVisible(false);
        ActionSequence sequence;
        panel.rewardStage().addClosingButtons(sequence);
        EXPECT_EQ(textOf(button->getOwnerClip(), Stage3::kRowValue), localizedText(c.key));
        if (c.offer) {
            ASSERT_NE(panel.offerButton(), nullptr);
            EXPECT_FALSE(panel.offerButton()->isVisible());
        }
        runToEnd(sequence);
        EXPECT_EQ(button->isVisible(), c.continueShown);
        if (c.offer) {
            EXPECT_TRUE(panel.offerButton()->isVisible());
            EXPECT_EQ(panel.placedCount(), 2);
            for (int n = 0; n < panel.placedCount(); ++n) {
                EXPECT_TRUE(panel.slot(n)->isVisible()) << n;
            }
            EXPECT_TRUE(panel.slotsHolder()->isVisible());
        }
    }
    ListUpdateState::instance().clear();
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

// The event stage: without an event goal the battle's characters are prepared (a player without one by its
// game object's linked row; one with neither is skipped) and the stage moves on to the reveal by itself; an event with a positive goal count stays on
// the stage after its reveal, and in a battle the device holds it offers the continue button.
TEST_F(ResultRewardStageTest, TheEventStagePreparesTheCharactersUnlessTheEventHoldsThePlayer) {
    const GameData* archer = DataTables::findInTable(String("archer"), 16, nullptr);
    const GameData* knight = DataTables::findInTable(String("knight"), 16, nullptr);
    ASSERT_NE(archer, nullptr);
    ASSERT_NE(knight, nullptr);
    const GameData* knightLook = linkedRowOf(knight);
    ASSERT_NE(knightLook, nullptr) << "the sample knight has a default look";
    const struct {
        const char* name;
        int32_t goal;
        int32_t deviceKind;
        bool prepared;
        int32_t stageAfter;
        bool continueShown;
    } cases[] = {
        {"no goal", 0, 0, true, CompositePanel::kRevealStage, false},
        {"goal, online", 2, 0, false, CompositePanel::kEventStage, false},
        {"goal, device battle", 2, 1, false, CompositePanel::kEventStage, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        mode.deviceBattleKind = c.deviceKind;
        auto message = result(0, 0);
        FieldRecord& f = message->fields();
        f.at("players").records[0].at("rowsA").ints = {archer->getGlobalId()};
        f.at("players").records[1].at("rowsA").ints = {knight->getGlobalId()};
        f.append("players"); // no character and no game object: passed over
        f.append("players"); // no character: its game object's linked row
        message->playerObjects = {nullptr, nullptr, nullptr, knight}; // the last entry's link; the wire has none
        f.record("progress").setNumber("c11", c.goal); // the goal count
        std::vector<std::pair<const GameData*, bool>> prepared;
        characterAssetPreparer() = [&](const GameData* row, const void* target, const String& name) {
            prepared.emplace_back(row, target == nullptr && name.isEmpty());
        };
        CompositePanel panel(*message, nullptr, nullptr);
        characterAssetPreparer() = nullptr;
        ASSERT_EQ(panel.stage(), CompositePanel::kEventStage);
        if (c.prepared) {
            const std::vector<std::pair<const GameData*, bool>> expected = {
                {archer, true}, {knight, true}, {knightLook, true}};
            EXPECT_EQ(prepared, expected);
        } else {
            EXPECT_TRUE(prepared.empty());
        }
        for (int i = 0; i < 40 && panel.stage() == CompositePanel::kEventStage; ++i) {
            panel.update(0.05f);
        }
        EXPECT_EQ(panel.stage(), c.stageAfter);
        if (c.stageAfter == CompositePanel::kEventStage) {
            EXPECT_EQ(panel.continueButton()->isVisible(), c.continueShown);
            EXPECT_EQ(panel.pendingStage(), -1);
        }
    }
    mode.deviceBattleKind = 0;
}

} // namespace
} // namespace ql::test

namespace ql::test {
namespace {

// The reveals of page 0: line index = offset - P + lines + 2 for positions 1 to 3 (offsets -2, -1, 0) in
// holder position + 3 - P; a position above P or an index outside the lines adds nothing. Each holder
// fades in with its bar counting from the line's progress to progress + gain of its goal; a complete line
// shows its completion mark (playing at once), a second-list line its marker, an event line comes in on
// the holder's extra row. The page bar follows once.
TEST_F(ResultRewardStageTest, ThePageZeroLinesComeInAtTheirHolders) {
    using Line = ResultRewardLine;
    ResultProgressItem open;
    open.progress = 2;
    open.gain = 1;
    open.goal = 5;
    open.isNew = true;
    ResultProgressItem done = open;
    done.progress = 4;
    done.isNew = false;
    ResultProgressItem levelled = open;
    levelled.levelCount = 2;
    levelled.level = 1;
    ResultEventItem event;
    event.value = 7;
    event.rewardValue = 10;
    enum Kind { kOpen, kDone, kSecond, kEvent, kLevelled };
    const struct {
        const char* name;
        int32_t eventRowId;
        bool singleLinePages, event;
        std::vector<Kind> lines; // in the order they sort in
        Kind shown[3];           // what each holder shows (kEvent on its extra row); -1 nothing
        bool holderShown[3];
        bool extraShown[3];
    } cases[] = {
        {"seven lines, three a page", -1, false, false,
         {kSecond, kOpen, kOpen, kOpen, kOpen, kOpen, kDone}, {kOpen, kOpen, kDone}, {true, true, true},
         {false, false, false}},
        {"one line, two a page", 1, false, false, {kLevelled}, {kOpen, kOpen, kLevelled}, {false, false, true},
         {false, false, false}},
        {"one a page", 1, true, false, {kSecond}, {kOpen, kOpen, kSecond}, {false, false, true},
         {false, false, false}},
        {"an event line", -1, false, true, {kOpen, kEvent}, {kOpen, kOpen, kEvent}, {false, true, false},
         {false, false, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto message = result(0, 0);
        message->fields().setNumber("value19", c.eventRowId);
        message->fields().setNumber("flag10", c.singleLinePages ? 1 : 0);
        if (c.event) {
            message->fields().record("progress").setNumber("c3", 1);
        }
        CompositePanel panel(*message, nullptr, nullptr);
        for (Kind kind : c.lines) {
            panel.rewardLines().add(kind == kOpen       ? Line::forFirstList(open)
                                    : kind == kLevelled ? Line::forFirstList(levelled)
                                    : kind == kDone   ? Line::forFirstList(done)
                                    : kind == kSecond ? Line::forSecondList(open, true)
                                                      : Line::forEventItem(event, nullptr));
        }
        ActionSequence sequence;
        sounds.clear();
        panel.rewardStage().addRewardLineReveals(sequence);
        runToEnd(sequence);
        int revealed = 0;
        size_t carded = 0; // the item lines shown, of either list
        for (int n = 1; n <= 3; ++n) {
            SCOPED_TRACE(n);
            MovieClip* holder = panel.rewardHolder(n);
            ASSERT_NE(holder, nullptr);
            EXPECT_EQ(holder->isVisible(), c.holderShown[n - 1]);
            MovieClip* extra =
                static_cast<size_t>(n) <= panel.extraRows().size() ? panel.extraRows()[n - 1].get() : nullptr;
            EXPECT_EQ(extra != nullptr && extra->isVisible(), c.extraShown[n - 1]);
            MovieClip* used = c.holderShown[n - 1] ? holder : c.extraShown[n - 1] ? extra : nullptr;
            if (used == nullptr) {
                continue;
            }
            ++revealed;
            const Kind kind = c.shown[n - 1];
            EXPECT_EQ(textOf(used, CompositePanel::kLineValueText), String(kind == kEvent ? "7/10" : kind == kDone ? "5/5" : "3/5"));
            const MovieClip* complete = used->findMovieClip(CompositePanel::kLineCompleteMark);
            ASSERT_NE(complete, nullptr);
            EXPECT_EQ(complete->isVisible(), kind == kDone);
            if (kind == kDone) {
                EXPECT_EQ(complete->getRangeEnd(), complete->getFrameCount() - 1) << "plays through at once";
            }
            if (kind == kEvent) {
                continue;
            }
            ++carded;
            EXPECT_EQ(used->findMovieClip(CompositePanel::kLineExtraMarker)->isVisible(), kind == kSecond);
            EXPECT_EQ(used->findMovieClip(CompositePanel::kLineNewChild)->isVisible(), kind == kOpen || kind == kLevelled);
            EXPECT_EQ(used->findTextField(CompositePanel::kLineUnlockText)->isVisible(), kind == kSecond);
            EXPECT_EQ(textOf(used, CompositePanel::kLineGainText), String("+1"));
            const MovieClip* level = used->findMovieClip(Stage3::kLevelClip);
            ASSERT_NE(level, nullptr);
            EXPECT_EQ(level->isVisible(), kind == kLevelled);
            if (kind == kLevelled) {
                EXPECT_EQ(level->getCurrentFrame(), 1) << "at the item's level";
                const MovieClip* step = level->findMovieClip("level_2");
                ASSERT_NE(step, nullptr);
                EXPECT_EQ(step->getCurrentFrame(), step->getFrameCount() - 1) << "the goal is not reached";
            }
        }
        EXPECT_EQ(std::count(sounds.begin(), sounds.end(), std::string(Stage3::kLineSound)), revealed);
        EXPECT_EQ(panel.rowBadgeCount(), carded) << "each item line shown has its card badge";
        EXPECT_EQ(panel.pageBarRefreshes(), 1);
    }
}

} // namespace
} // namespace ql::test
