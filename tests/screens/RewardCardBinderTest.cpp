/*
 * Builds small clips in memory, hands them with hand-made goals, rewards and counts to the card
 * binder and the goal row, and reads back frame labels, texts, visibility and child order. The
 * sample game supplies the data rows, and short text templates supply wording the checks can spell
 * out in full. Goals, rewards and progress are linked by raw pointers to locals, so each is
 * declared before the binder or row that is given it. Clips are likewise declared before their
 * binder or row, which is therefore destroyed first and can still reach the clip.
 */
#include "screens/rewards/RewardCardBinder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CurrentHome.h"
#include "IntCellOverride.h"
#include "LogCapture.h"
#include "MemoryTexts.h"
#include "SampleGameTest.h"
#include "app/GameInstance.h"
#include "app/ModelViewportDisplay.h"
#include "data/DataClasses.h"
#include "data/DataTables.h"
#include "data/ResourceRegistry.h"
#include "data/RewardEntry.h"
#include "data/rows/Table29Data.h"
#include "data/rows/Table58Data.h"
#include "scene3d/ModelHolder.h"
#include "screens/rewards/RewardItemView.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/ClipInit.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/RewardClips.h"
#include "ui/TextField.h"

namespace ql {
namespace {

namespace rc = reward_card;

// Both the registration and the load in testClip use this name, so the two have to stay the same.
constexpr char kCardFile[] = "builtin/reward_card_test.qc";

// Makes one frame per label, in order, each placing only child 0 of the timeline that will use it.
// Timelines with more children must overwrite the placements, as the card and the goal row do
// below.
std::vector<ClipFileFrame> labelledFrames(const std::vector<const char*>& labels) {
    std::vector<ClipFileFrame> frames(labels.size());
    for (size_t i = 0; i < labels.size(); ++i) {
        frames[i].label = String(labels[i]);
        frames[i].placements = {{0}};
    }
    return frames;
}

// The goal card: frames for the reward-item, rank and count forms; the state clip; the claim marker; the
// goal icon with the frames of the first two ranks; the name, description and progress texts; the item
// and reward placeholders; the hidden marker; a progress bar of five frames. A goal row: its item and other
// frames, the model area with its placeholder, the reward placeholder and its texts.
std::unique_ptr<MovieClip> testClip(const char* exportName) {
    // The lambda runs once per process, so later calls reuse the same clip file, but each call
    // loads another clip for its caller to own and change.
    static const std::shared_ptr<ClipFile> file = [] {
        ClipFileWriter w;
        w.addShape(1, {{0, 0, 40, 40, 90, 90, 90, 255}});
        for (uint16_t id = 2; id <= 4; ++id) {
            w.addTextField(id, String());
        }
        // Both frames place the same shape, so the label is the only thing that tells the plain
        // state from the claimable one.
        w.addTimelineFrames(10, {{1, String("face")}}, labelledFrames({rc::kPlainLabel, rc::kClaimableLabel}));
        w.addTimelineFrames(11, {{1, String("face")}}, labelledFrames({"first", "second"}));
        // Five frames give the bar indexes 0 to 4. An empty bar is frame 0, a full one is frame 4,
        // and 5 of 10 is expected on frame 2.
        w.addTimelineFrames(12, {{1, String("face")}}, labelledFrames({"f0", "f1", "f2", "f3", "f4"}));
        w.addTimeline(13, {{1, String("face")}});
        std::vector<ClipFileFrame> forms = labelledFrames({rc::kRewardItemLabel, rc::kRankGoalLabel, rc::kCountGoalLabel});
        for (ClipFileFrame& frame : forms) {
            // The numbers index the child list passed below, from 0 for the state clip to 10 for
            // the spare. With all eleven placed in each form, a lookup by name succeeds whichever
            // form is showing. A child added to that list needs its index here too.
            frame.placements = {{0}, {1}, {2}, {3}, {4}, {5}, {6}, {7}, {8}, {9}, {10}};
        }
        w.addTimelineFrames(20,
                            {{10, String(rc::kStateClip)}, {1, String(rc::kClaimMarker)}, {11, String(rc::kGoalIcon)},
                             {2, String(rc::kNameText)}, {13, String(rc::kItemPlaceholder)},
                             {1, String(rc::kRewardPlaceholder)}, {3, String(rc::kDescriptionText)},
                             {1, String(rc::kHiddenChild)}, {12, String(rc::kProgressClip)},
                             {4, String(rc::kProgressText)}, {13, String("spare")}},
                            forms);
        w.addExport("card", 20);
        // The model area is a timeline of its own because the model viewport is inserted inside
        // it, next to this placeholder, and not directly in the row.
        w.addTimeline(21, {{1, String(rc::kModelPlaceholder)}});
        std::vector<ClipFileFrame> rowForms = labelledFrames({rc::kRowOtherLabel, rc::kRowItemLabel});
        for (ClipFileFrame& frame : rowForms) {
            frame.placements = {{0}, {1}, {2}, {3}, {4}};
        }
        w.addTimelineFrames(22,
                            {{21, String(rc::kModelArea)}, {1, String(rc::kRewardPlaceholder)},
                             {2, String(rc::kNameText)}, {3, String(rc::kDescriptionText)},
                             {4, String(rc::kProgressText)}},
                            rowForms);
        w.addExport("goal_row", 22);
        const std::vector<uint8_t> bytes = w.write();
        return std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), String(kCardFile)));
    }();
    registerBuiltInClipFile(String(kCardFile), file);
    return loadClipInitNamed(String(kCardFile), String(exportName));
}

std::string textOf(MovieClip& clip, const char* name) {
    // A missing field gives a marker text instead of an empty string, so a check that expects ""
    // still fails when the field itself is not there.
    TextField* field = clip.findTextField(name);
    return field != nullptr ? std::string(field->getText().c_str()) : std::string("(no field)");
}

// Turns the current frame index back into its label, so the checks don't depend on frame order. A
// null clip gives a marker text that matches no label used here.
std::string labelOf(MovieClip* clip) {
    return clip != nullptr ? std::string(clip->getFrameLabel(clip->getCurrentFrame()).c_str()) : std::string("(no clip)");
}

// Starts the sample game with one template per goal text. The goal texts begin in lower case and
// the descriptions with a capital, so "get 10" and "Collect 10" show which of the two families was
// used.
class RewardCardBinderTest : public test::SampleGameTest {
protected:
    void SetUp() override {
        startSampleGame(45, kRewardClipFile,
                        {{"TID_GOAL_PROGRESS", "<COUNT> of <VALUE>"},
                         {"TID_GOAL_TEXT_COUNT", "get <VALUE>"},
                         {"TID_GOAL_TEXT_RANK", "be <NAME>"},
                         {"TID_GOAL_TEXT_WINS", "win <VALUE>"},
                         {"TID_GOAL_TEXT_LEVEL", "level <VALUE>"},
                         {"TID_GOAL_TEXT_DONE", "done"},
                         {"TID_GOAL_DESC_COUNT", "Collect <VALUE>"},
                         {"TID_GOAL_DESC_RANK", "Reach <NAME>"},
                         {"TID_GOAL_DESC_WINS", "Win <VALUE>"},
                         {"TID_GOAL_DESC_LEVEL", "Level <VALUE>"},
                         {"TID_GOAL_DESC_FIXED", "Season"},
                         {"TID_RANK_2", "Veteran"},
                         {"TID_GOAL_REWARD_TYPE_3", "A hero"}});
    }
    const Table29Data* bow() const {
        // The result is null when the row is absent or is of another class, so the tests check it
        // before they ask for its row index.
        return dynamic_cast<const Table29Data*>(DataTables::findInTable(String("bow"), 29, nullptr));
    }
};

// The card's state, claim marker, bar, progress text, description and goal text follow the goal, the count
// and the mode.
TEST_F(RewardCardBinderTest, TheCardFollowsTheGoalTheCountAndTheMode) {
    struct Case {
        // The first four fields are the input; the rest are what the card must show for it.
        int32_t type, value, count, mode;
        std::string state;
        bool claim;
        int barFrame;
        std::string progress, description, goalText, form;
    };
    // Rows two to four hold the mode's effect on a reached value: mode 1 gives the claimable state
    // and the marker, mode 3 the marker alone, mode 2 neither. The bar is held within its frames
    // while the text prints the raw count, so 12 of 10 stays on frame 4 and -3 of 10 on frame 0. A
    // rank goal has no progress text, yet its bar still moves: count 2 for value 2 is full, count
    // 0 is empty.
    const Case cases[] = {
        {1, 10, 5, 1, "plain", false, 2, "5 of 10", "Collect 10", "get 10", "goal_count"},
        {1, 10, 10, 1, "claimable", true, 4, "10 of 10", "Collect 10", "get 10", "goal_count"},
        {1, 10, 12, 3, "plain", true, 4, "12 of 10", "Collect 10", "get 10", "goal_count"}, // past the value
        {1, 10, 12, 2, "plain", false, 4, "12 of 10", "Collect 10", "get 10", "goal_count"},
        {3, 0, 0, 1, "claimable", true, 4, "0 of 0", "Win 0", "win 0", "goal_count"},       // no value: a full bar
        {4, 10, -3, 1, "plain", false, 0, "-3 of 10", "Level 10", "level 10", "goal_count"}, // below 0: frame 0
        {2, 2, 2, 4, "plain", false, 4, "", "Season", "be Veteran", "goal_rank"},            // mode 4
        {2, 2, 0, 1, "plain", false, 0, "", "Reach Veteran", "be Veteran", "goal_rank"},
        {7, 5, 5, 1, "claimable", true, 4, "", "", "", "goal_count"},                        // unknown type
    };
    ASSERT_NE(bow(), nullptr);
    // A type-4 reward names its item by row index and has no data row. Not being type 26, it
    // leaves the choice of the card's form to the goal.
    const RewardEntry reward(4, 1, nullptr, bow()->getRowIndex());
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + " " + std::to_string(c.count) + " mode " + std::to_string(c.mode));
        // A new card for each case keeps a frame or visibility set by one case from satisfying the
        // next.
        std::unique_ptr<MovieClip> card = testClip("card");
        const RewardGoal goal{c.type, c.value};
        const GoalReward goalReward{&goal, &reward};
        const GoalProgress progress{&goalReward, c.count, 0};
        std::unique_ptr<RewardCardBinder> binder = RewardCardBinder::create(&goalReward, &progress, card.get(), c.mode);
        EXPECT_EQ(labelOf(card->findMovieClip(rc::kStateClip)), c.state);
        EXPECT_EQ(card->getChildByName(rc::kClaimMarker)->isVisible(), c.claim);
        EXPECT_EQ(card->findMovieClip(rc::kProgressClip)->getCurrentFrame(), c.barFrame);
        EXPECT_EQ(textOf(*card, rc::kProgressText), c.progress);
        EXPECT_EQ(textOf(*card, rc::kDescriptionText), c.description);
        EXPECT_EQ(std::string(binder->goalText().c_str()), c.goalText);
        EXPECT_EQ(labelOf(card.get()), c.form);
        EXPECT_FALSE(card->getChildByName(rc::kHiddenChild)->isVisible());
        // Only a rank goal outside mode 4 shows its rank's icon.
        MovieClip* icon = card->findMovieClip(rc::kGoalIcon);
        // In the mode 4 case the goal text still names the rank, "be Veteran", although the icon
        // is hidden.
        EXPECT_EQ(icon->isVisible(), c.type == 2 && c.mode != 4);
        if (icon->isVisible()) {
            EXPECT_EQ(labelOf(icon), "second");
        }
    }
}

// A rank goal shows the icon of any rank it names, the rank of ordinal 0 too (the first rank moved there);
// a negative value names none.
TEST_F(RewardCardBinderTest, ARankGoalOfValueZeroShowsThatRanksIcon) {
    const GameData* first = DataTables::findInTable(String("rank_1"), 58, nullptr);
    ASSERT_NE(first, nullptr);
    // With its ordinal set to 0, this row is the one a goal of value 0 names. The override is a
    // named local so that it lasts through all the cases; a temporary would end with its own
    // statement. The lookup by key that follows confirms the change is seen before the icon is
    // judged by it.
    const test::IntCellOverride moved(*first, "Ordinal", 0);
    ASSERT_EQ(findTable58RowByKey(0), first);
    ASSERT_NE(bow(), nullptr);
    const RewardEntry reward(4, 1, nullptr, bow()->getRowIndex());
    // A null label means that the icon must be hidden.
    const std::pair<int32_t, const char*> cases[] = {{0, "first"}, {2, "second"}, {-1, nullptr}};
    for (auto [value, label] : cases) {
        SCOPED_TRACE(value);
        std::unique_ptr<MovieClip> card = testClip("card");
        MovieClip* icon = card->findMovieClip(rc::kGoalIcon);
        // The icon starts on "second", so the value 0 case passes only if the binder really moves
        // it to "first".
        icon->gotoAndStop(1);
        const RewardGoal goal{2, value};
        const GoalReward goalReward{&goal, &reward};
        std::unique_ptr<RewardCardBinder> binder = RewardCardBinder::create(&goalReward, nullptr, card.get(), 1);
        EXPECT_EQ(icon->isVisible(), label != nullptr);
        if (label != nullptr) {
            EXPECT_EQ(labelOf(icon), label);
        }
    }
}

// Without progress the count is 0 and nothing is complete; without a goal the texts stay empty and an error
// is reported.
TEST_F(RewardCardBinderTest, NoProgressCountsNothingAndNoGoalIsAnError) {
    ASSERT_NE(bow(), nullptr);
    const RewardEntry reward(4, 1, nullptr, bow()->getRowIndex());
    const RewardGoal goal{1, 4};
    const GoalReward goalReward{&goal, &reward};
    std::unique_ptr<MovieClip> card = testClip("card");
    // Null progress is valid input here: the value 4 still comes from the goal, and the count is
    // taken as 0, which gives "0 of 4" and an empty bar.
    std::unique_ptr<RewardCardBinder> binder = RewardCardBinder::create(&goalReward, nullptr, card.get(), 1);
    EXPECT_FALSE(binder->isComplete());
    EXPECT_EQ(textOf(*card, rc::kProgressText), "0 of 4");
    EXPECT_EQ(card->findMovieClip(rc::kProgressClip)->getCurrentFrame(), 0);

    const GoalReward noGoal{nullptr, &reward};
    std::unique_ptr<MovieClip> other = testClip("card");
    // Declared outside the lambda so that the binder outlives the error count and can be examined.
    // Creation must report exactly one error and still return a usable binder.
    std::unique_ptr<RewardCardBinder> empty;
    EXPECT_EQ(test::errorsDuring([&] { empty = RewardCardBinder::create(&noGoal, nullptr, other.get(), 1); }), 1);
    EXPECT_TRUE(empty->goalText().isEmpty());
    EXPECT_EQ(textOf(*other, rc::kDescriptionText), "");
    EXPECT_EQ(textOf(*other, rc::kProgressText), "");
    // The free functions are also called with null directly, since they have to return an empty
    // text without any card around them.
    EXPECT_EQ(goalProgressText(nullptr, nullptr), String());
    EXPECT_EQ(goalDescription(nullptr, false), String());
}

// A type-26 reward's view fills the card's item placeholder; any other reward's view makes its own clip,
// which takes the reward placeholder's place (index, position, scale) and goes with the binder. A complete
// type-26 goal keeps the fixed goal text.
TEST_F(RewardCardBinderTest, TheRewardViewFillsOrTakesItsPlaceholder) {
    const auto* bow = dynamic_cast<const Table29Data*>(DataTables::findInTable(String("bow"), 29, nullptr));
    ASSERT_NE(bow, nullptr);
    const RewardGoal goal{1, 3};
    {
        // The count goal would normally select the count form, but a type-26 reward takes
        // precedence and selects the reward-item form. The count of 3 reaches the value of 3, so
        // the goal text is "done" and not "get 3".
        const RewardEntry reward(26, 1, nullptr, bow->getRowIndex());
        const GoalReward goalReward{&goal, &reward};
        const GoalProgress progress{&goalReward, 3, 0};
        std::unique_ptr<MovieClip> card = testClip("card");
        std::unique_ptr<RewardCardBinder> binder = RewardCardBinder::create(&goalReward, &progress, card.get(), 1);
        ASSERT_NE(binder->rewardView(), nullptr);
        // The view works on the clip already in the card, so it must not own it; the card remains
        // responsible for that child.
        EXPECT_EQ(binder->rewardView()->clip(), card->findMovieClip(rc::kItemPlaceholder));
        EXPECT_FALSE(binder->rewardView()->ownsClip());
        EXPECT_EQ(binder->rewardView()->layout(), rc::kLayout);
        EXPECT_TRUE(binder->rewardView()->firstUpdateDone());
        EXPECT_EQ(std::string(binder->goalText().c_str()), "done");
        EXPECT_EQ(labelOf(card.get()), rc::kRewardItemLabel);
    }
    const RewardEntry reward(4, 1, nullptr, bow->getRowIndex());
    const GoalReward goalReward{&goal, &reward};
    std::unique_ptr<MovieClip> card = testClip("card");
    card->gotoAndStopAtLabel(rc::kCountGoalLabel); // the form the binder shows, placed as the screen has it
    DisplayObject* place = card->getChildByName(rc::kRewardPlaceholder);
    place->setPosition(30.0f, 12.0f);
    // The two scales differ so that a mix-up of the axes, or a copy of only one of them, shows in
    // the checks below.
    place->setScaleX(2.0f);
    place->setScaleY(0.5f);
    // Read before the binder exists, because the new clip is then inserted at this very index.
    const int index = card->getChildIndex(place);
    std::unique_ptr<RewardCardBinder> binder = RewardCardBinder::create(&goalReward, nullptr, card.get(), 1);
    ASSERT_NE(binder->rewardView(), nullptr);
    MovieClip* made = binder->rewardView()->clip();
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(binder->rewardView()->ownsClip());
    EXPECT_EQ(made->getParent(), card.get());
    EXPECT_EQ(card->getChildIndex(made), index);
    EXPECT_FLOAT_EQ(made->getX(), 30.0f);
    EXPECT_FLOAT_EQ(made->getY(), 12.0f);
    EXPECT_FLOAT_EQ(made->getScaleX(), 2.0f);
    EXPECT_FLOAT_EQ(made->getScaleY(), 0.5f);
    // The placeholder is hidden, not destroyed: it is still a live object after the view's clip
    // has taken its place.
    EXPECT_FALSE(place->isVisible());
    // Counted while the view's clip is still attached. The view owns that clip, so the pointer to
    // it must not be used after the reset; only the child count is compared.
    const int children = card->getNumChildren();
    binder.reset();
    EXPECT_EQ(card->getNumChildren(), children - 1); // the view's clip went with it
}

// A goal row shows an item reward as the item's model (its scene behind it) in the model area, any other
// reward as a layout-26 view at the reward placeholder; the name is the reward type's own text when it has
// one; showing again replaces both.
TEST_F(RewardCardBinderTest, AGoalRowShowsAnItemAsItsModelAndOtherRewardsAsTheirView) {
    const auto* bow = dynamic_cast<const Table29Data*>(DataTables::findInTable(String("bow"), 29, nullptr));
    ASSERT_NE(bow, nullptr);
    // These services are shared by the whole process, so the previous set is kept and put back by
    // the last statement of the test.
    const ModelViewportServices saved = modelViewportServices();
    ModelViewportServices services = saved;
    std::vector<std::string> scenes;
    services.loadModelFile = [&scenes](ModelView&, const String& file) {
        scenes.emplace_back(file.c_str());
        return true;
    };
    setModelViewportServices(services);
    const RewardGoal goal{1, 8};
    const RewardEntry item(4, 1, nullptr, bow->getRowIndex());
    // This reward is of type 3 and carries a data row, so it takes the view path. Its name on the
    // row comes from the type's own text, "A hero".
    const RewardEntry gold(3, 1, DataTables::findInTable(String("mage"), 16, nullptr), 0);
    const GoalReward itemGoal{&goal, &item};
    const GoalReward goldGoal{&goal, &gold};
    const GoalProgress progress{&itemGoal, 3, 0};
    std::unique_ptr<MovieClip> clip = testClip("goal_row");
    GoalRewardRow row(&itemGoal, &progress);
    row.showReward(*clip);
    EXPECT_EQ(labelOf(clip.get()), rc::kRowItemLabel);
    ASSERT_NE(row.modelViewport(), nullptr);
    EXPECT_EQ(row.rewardView(), nullptr);
    MovieClip* area = clip->findMovieClip(rc::kModelArea);
    DisplayObject* modelPlace = area->getChildByName(rc::kModelPlaceholder);
    EXPECT_EQ(row.modelViewport()->getParent(), area);
    // The viewport goes in directly above its placeholder, unlike the card's reward view, which
    // takes the placeholder's own index.
    EXPECT_EQ(area->getChildIndex(row.modelViewport()), area->getChildIndex(modelPlace) + 1);
    EXPECT_FALSE(modelPlace->isVisible());
    const QuadRect box = row.modelViewport()->localBounds();
    // The width comes from the placeholder, whose shape runs from 0 to 40 in testClip.
    EXPECT_FLOAT_EQ(box.right - box.left, 40.0f);
    EXPECT_NE(row.modelViewport()->viewport()->sceneView(), nullptr);
    // Comparing the whole list also proves that the scene was loaded once and that no other file
    // went through this service.
    EXPECT_EQ(scenes, std::vector<std::string>{"scenes/stage.ql3d"});
    EXPECT_EQ(textOf(*clip, rc::kProgressText), "3 of 8");
    EXPECT_EQ(textOf(*clip, rc::kDescriptionText), "Collect 8");

    GoalRewardRow other(&goldGoal, nullptr);
    std::unique_ptr<MovieClip> otherClip = testClip("goal_row");
    other.showReward(*otherClip);
    // The same clip is passed again, so the row has to deal with the view left by the first call.
    other.showReward(*otherClip); // again: the view is replaced, not added
    EXPECT_EQ(labelOf(otherClip.get()), rc::kRowOtherLabel);
    EXPECT_EQ(other.modelViewport(), nullptr);
    ASSERT_NE(other.rewardView(), nullptr);
    EXPECT_EQ(other.rewardView()->layout(), rc::kRowLayout);
    EXPECT_EQ(textOf(*otherClip, rc::kNameText), "A hero"); // the type's own name
    EXPECT_EQ(textOf(*otherClip, rc::kProgressText), "0 of 8");
    setModelViewportServices(saved);
}

} // namespace
} // namespace ql
