/*
 * Checks the progress track button, the level badge, the level text and the tier animation against
 * small tier tables built in code. The button tests share a fixture: they set points, missions or
 * configuration values on the home logic, call update(), then read the button's fields and the
 * screen state, which update() also writes. Whatever a case needs must be set before update(),
 * because the button works out its display there. Reward views come from an installed maker, which
 * a recording one replaces for the length of a test. The badge, text and animation tests need no
 * home, only a table.
 */
#include <gtest/gtest.h>

#include <map>
#include <utility>
#include <memory>
#include <vector>

#include "ui/ActionSet.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"
#include "app/ProgressTrackViews.h"
#include "app/RewardViewMaker.h"
#include "ui/DisplayObject.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/IndexedValueTable.h"
#include "home/PlayerState.h"
#include "reflection/JsonSettings.h"

namespace ql {
namespace {

using Label = ProgressTrackButton::Label;
using Marker = ProgressTrackButton::MarkerLabel;

// Stands in for the reward screens' maker while alive: every entry view it makes is a bare sprite, and
// it notes the reward type and layout asked for. Made without views, no maker is installed meanwhile.
class RecordingRewardMaker {
public:
    explicit RecordingRewardMaker(bool makesViews = true) {
        RewardViewMaker maker;
        if (makesViews) {
            // The function captures this, so the recorder must stay where it is while installed.
            // When makesViews is false, entryView is left empty and the installed maker can make
            // nothing.
            maker.entryView = [this](const RewardEntry& reward, int32_t layout) -> std::unique_ptr<DisplayObject> {
                asked.push_back({reward.type, layout});
                return std::make_unique<Sprite>();
            };
        }
        previous_ = installRewardViewMaker(std::move(maker));
    }
    // Puts back the maker that was installed before, so recorders that overlap must end in the
    // reverse order of their making.
    ~RecordingRewardMaker() { installRewardViewMaker(std::move(previous_)); }

    std::vector<std::pair<int32_t, int32_t>> asked; // {type, layout} per view made

private:
    RewardViewMaker previous_;
};

// Free (10) and premium (9) ladders of track 2 with thresholds 100, 200, 300, 400 at levels 0..3.
class ProgressTrackViewsTest : public ::testing::Test {
protected:
    // Also called by tests themselves at the start of a case: the logic then gets a new context,
    // settings, model and tier table, so points and missions of the case before do not carry over.
    void SetUp() override {
        auto context = std::make_unique<HomeContext>();
        context->setSettings(std::make_unique<HomeSettings>());
        context->setModel(std::make_unique<HomeModel>());
        logic_.init(std::move(context), &state_, 0);
        std::vector<TierRow> tiers;
        for (int32_t kind : {10, 9}) {
            for (int32_t level = 0; level < 4; ++level) {
                TierRow tier;
                tier.kind = kind;
                tier.trackId = 2;
                tier.threshold = 100 * (level + 1);
                tier.level = level;
                tiers.push_back(tier);
            }
        }
        logic_.setTierTable(std::make_unique<IndexedValueTable>(std::move(tiers)));
        // setPoints() dereferences the track it finds under number 2, so the track has to exist
        // before a test body runs.
        auto track = std::make_unique<ProgressItem>();
        track->number = 2;
        logic_.getProgress()->addTrack(std::move(track));
    }
    void setPoints(int32_t points) { logic_.getProgress()->findTrack(2)->value = points; }
    void addMission(int32_t count, int32_t goal) {
        HomeSettings& progress = *logic_.getProgress();
        // The block is made only with the first mission, which keeps the state without any block
        // available to the tests.
        if (progress.slotBlock == nullptr) {
            progress.slotBlock = std::make_unique<SettingsSlotBlock>();
        }
        auto mission = std::make_unique<SettingsPlayerSlot>();
        mission->c = count;
        mission->e = goal;
        progress.slotBlock->playerSlots.push_back(std::move(mission));
    }

    // Declared before logic_, which is given its address in SetUp(): members are destroyed in
    // reverse order, so the state outlives the logic that points to it.
    PlayerState state_;
    HomeLogic logic_;
};

// Meeting the goal (3 of 3) and passing it (5 of 2) both count as finished. One mission at 1 of 3
// is enough to turn the answer, even beside finished ones.
TEST_F(ProgressTrackViewsTest, UnfinishedMissionsAreThoseBelowTheirGoal) {
    EXPECT_FALSE(logic_.getProgress()->hasUnfinishedMission()) << "no mission block";
    addMission(3, 3);
    addMission(5, 2);
    EXPECT_FALSE(logic_.getProgress()->hasUnfinishedMission());
    addMission(1, 3);
    EXPECT_TRUE(logic_.getProgress()->hasUnfinishedMission());
}

TEST_F(ProgressTrackViewsTest, TheButtonShowsLabelLevelAndMarker) {
    struct Case {
        const char* name;
        int32_t points;
        int32_t highlightState;
        bool unfinishedMission;
        Label label;
        bool levelVisible;
        Marker marker;
        int32_t markerCount;
        int32_t noticeState; // after the update, from 0
    };
    // With thresholds 100 to 400, 50 points reach no tier, 150 reach one, 250 reach two (hence the
    // count of 2) and 999 reach all four. The level shows in the 250 cases whatever the highlight
    // state, but not at 999, where no next tier is left. An unfinished mission replaces the count
    // only when the button is highlighted, and only a highlighted button raises noticeState to 1.
    const Case cases[] = {
        {"nothing reached", 50, 3, false, Label::Plain, false, Marker::None, 0, 0},
        {"first tier, no highlight", 150, 0, false, Label::Plain, false, Marker::None, 0, 0},
        {"second tier highlighted", 250, 3, false, Label::Highlighted, true, Marker::Count, 2, 1},
        {"a negative highlight state counts", 250, -4, false, Label::Highlighted, true, Marker::Count, 2, 1},
        {"a mission takes the marker", 250, 5, true, Label::Highlighted, true, Marker::Mission, 0, 1},
        {"a mission without highlight", 250, 4, true, Label::Plain, true, Marker::None, 0, 0},
        {"past the last tier", 999, 0, false, Label::Plain, false, Marker::None, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Missions are only ever added, so without a fresh start the mission of one case would
        // still be unfinished in the next.
        SetUp();
        setPoints(c.points);
        if (c.unfinishedMission) {
            addMission(0, 1);
        }
        ProgressTrackButton button;
        HomeTrackScreenState home;
        home.highlightState = c.highlightState;
        button.update(logic_, home, false);
        EXPECT_EQ(button.label, c.label);
        EXPECT_EQ(button.levelTextVisible, c.levelVisible);
        EXPECT_EQ(button.arrowVisible, c.levelVisible);
        EXPECT_EQ(button.markerLabel, c.marker);
        EXPECT_EQ(button.markerVisible, c.marker != Marker::None);
        EXPECT_EQ(button.markerCount, c.markerCount);
        EXPECT_EQ(home.noticeState, c.noticeState);
        EXPECT_EQ(button.arrowPlays, 0) << "the first showing plays no arrow";
    }
}

TEST_F(ProgressTrackViewsTest, TheRewardViewShowsOnlyPastTheLastTier) {
    RecordingRewardMaker maker;
    setPoints(250);
    ProgressTrackButton button;
    button.fallbackReward = RewardEntry(4, 7, nullptr, 0);
    HomeTrackScreenState home;
    button.update(logic_, home, false);
    EXPECT_EQ(button.rewardView, nullptr) << "a next tier shows its level, not a reward";
    EXPECT_TRUE(maker.asked.empty());

    // 999 lies past the last threshold of 400. With no next tier to show, the button turns to its
    // reward.
    setPoints(999);
    button.update(logic_, home, false);
    ASSERT_NE(button.rewardView, nullptr);
    // shownReward points into the button itself here, at its own fallbackReward, and goes back to
    // null once a next tier exists again.
    EXPECT_EQ(button.shownReward, &button.fallbackReward);
    ASSERT_EQ(maker.asked.size(), 1u);
    EXPECT_EQ(maker.asked[0], std::make_pair(4, ProgressTrackButton::kRewardLayout));
    // The view stands in the slot the switch shows, scaled from its square to that slot's size.
    EXPECT_EQ(button.rewardView->getParent(), button.rewardSlot(button.switchFrame));
    EXPECT_FLOAT_EQ(button.rewardView->getScaleY(), button.rewardView->getScaleX());
    // Nothing that decides the display changed, so the view is neither rebuilt nor asked for
    // again.
    button.update(logic_, home, false);
    EXPECT_EQ(button.rewardViewsBuilt, 1) << "the same key keeps the view";
    EXPECT_EQ(maker.asked.size(), 1u);

    // Falling back below the last threshold has to delete the view as well as hide it, and both
    // slots must end up without children.
    setPoints(250);
    button.update(logic_, home, false);
    EXPECT_EQ(button.rewardView, nullptr);
    EXPECT_EQ(button.shownReward, nullptr);
    EXPECT_EQ(button.rewardSlot(0)->getNumChildren() + button.rewardSlot(1)->getNumChildren(), 0)
        << "the deleted view left its slot";
}

// Past the last tier the fallback reward shows in the first slot, or in the second while points beyond it
// make extra tiers to claim (one per 100 of configuration value 39); each slot scales the view from its
// square to the slot's size. Without a maker no view is made, but the button still knows its reward.
TEST_F(ProgressTrackViewsTest, TheRewardViewTakesTheSlotOfTheSwitch) {
    struct Case {
        int32_t step; // configuration value 39
        bool maker;
        int32_t slot;
    };
    // 999 points are 599 beyond the last threshold of 400. A step of 100 fits into that, so there
    // are extra tiers to claim and the second slot is used; a step of 0 makes none and leaves the
    // first slot.
    const Case cases[] = {{0, true, 0}, {100, true, 1}, {100, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "step " << c.step << (c.maker ? "" : ", no maker"));
        HomeModel& model = *logic_.getHomeContext()->getModel();
        // The model is shared by all cases here, since SetUp() is not called again. The old entry
        // for 39 goes first, so that the new step is the only one found.
        std::erase_if(model.configValues, [](const ConfigValue& v) { return v.id == 39; });
        model.configValues.push_back({39, c.step});
        setPoints(999);
        RecordingRewardMaker maker(c.maker);
        ProgressTrackButton button;
        button.fallbackReward = RewardEntry(36, 5, nullptr, 0);
        HomeTrackScreenState home;
        button.update(logic_, home, false);
        EXPECT_EQ(button.switchFrame, c.slot);
        EXPECT_EQ(button.shownReward, &button.fallbackReward);
        // The count goes up even when no maker gives a view: it tells how often the button tried
        // to build one, not how many views exist.
        EXPECT_EQ(button.rewardViewsBuilt, 1);
        if (!c.maker) {
            EXPECT_EQ(button.rewardView, nullptr);
            continue;
        }
        ASSERT_NE(button.rewardView, nullptr);
        EXPECT_EQ(button.rewardView->getParent(), button.rewardSlot(c.slot));
        EXPECT_EQ(button.rewardSlot(1 - c.slot)->getNumChildren(), 0);
        // The scale is the slot's size divided by the view's own square size, so the view fills
        // whichever slot it stands in.
        EXPECT_FLOAT_EQ(button.rewardView->getScaleX(),
                        ProgressTrackButton::kSlotSizes[c.slot] / ProgressTrackButton::kRewardViewSize);
        ASSERT_EQ(maker.asked.size(), 1u);
        EXPECT_EQ(maker.asked[0], std::make_pair(36, ProgressTrackButton::kRewardLayout));
    }
}

// Clearing the button drops its reward view and fallback reward and sets the display key and the seen flag
// back to unread: the flag is read from the settings again, and the next showing builds a new view.
TEST_F(ProgressTrackViewsTest, ClearingTheButtonForgetsItsRewardAndFlags) {
    RecordingRewardMaker maker;
    JsonSettings settings;
    settings.setInt(String(ProgressTrackButton::kSeenSettingName), 0);
    ProgressTrackButton button(&settings);
    button.fallbackReward = RewardEntry(4, 7, nullptr, 3);
    // This first read also caches the flag as 0. The later change of the setting to 1 can show
    // only if clear() drops that cached value.
    EXPECT_FALSE(button.isSeen());
    setPoints(999);
    HomeTrackScreenState home;
    button.update(logic_, home, false);
    ASSERT_NE(button.rewardView, nullptr);
    // -1 is the key of a button that has not shown anything yet, so clear() must bring it back to
    // that.
    ASSERT_NE(button.displayKey, -1);

    button.clear();
    EXPECT_EQ(button.rewardView, nullptr);
    EXPECT_EQ(button.fallbackReward.type, 0);
    EXPECT_EQ(button.fallbackReward.value, 0);
    EXPECT_EQ(button.fallbackReward.row, nullptr);
    EXPECT_EQ(button.fallbackReward.extra, 0);
    EXPECT_EQ(button.displayKey, -1);
    settings.setInt(String(ProgressTrackButton::kSeenSettingName), 1);
    EXPECT_TRUE(button.isSeen()) << "the cached flag went with the clear";

    // The fallback reward is empty by now, yet a view is still built, because the recording maker
    // makes one for whatever type it is asked.
    button.update(logic_, home, false);
    ASSERT_NE(button.rewardView, nullptr);
    EXPECT_EQ(button.rewardViewsBuilt, 2);
    EXPECT_EQ(button.arrowPlays, 0) << "the first showing after a clear plays no arrow";
    button.clear();
    button.clear(); // twice: nothing left to free
    EXPECT_EQ(button.rewardView, nullptr);
}

TEST_F(ProgressTrackViewsTest, TheArrowPlaysWhenTheNextTierChangesWithoutAPopup) {
    struct Case {
        int32_t topPopupKind;
        int32_t arrows;
        int32_t noticeState;
    };
    // At 250 points the next threshold is 300, and at 350 it is 400, so the second value changes
    // the next tier. With -1 as the top popup kind the arrow and its sound play once and
    // noticeState becomes 3; with a popup of kind 12 on top none of this happens.
    for (const Case c : {Case{-1, 1, 3}, Case{12, 0, 0}}) {
        SCOPED_TRACE(c.topPopupKind);
        SetUp();
        setPoints(250);
        ProgressTrackButton button;
        HomeTrackScreenState home;
        home.topPopupKind = c.topPopupKind;
        button.update(logic_, home, true);
        // Two updates with the same points: the first showing sets the key, and the second proves
        // that an unchanged key plays nothing.
        button.update(logic_, home, true);
        EXPECT_EQ(button.arrowPlays, 0) << "the key did not change";
        setPoints(350);
        button.update(logic_, home, true);
        EXPECT_EQ(button.arrowPlays, c.arrows);
        EXPECT_EQ(button.soundsPlayed, c.arrows);
        EXPECT_EQ(home.noticeState, c.noticeState);
    }
    ProgressTrackButton button;
    HomeTrackScreenState home;
    home.topPopupKind = ProgressTrackButton::kBlockingPopupKind;
    // The blocking kind on top also stops the button from taking touches, whatever its points are.
    button.update(logic_, home, false);
    EXPECT_FALSE(button.takesTouches);
}

TEST_F(ProgressTrackViewsTest, TheSeenFlagIsKeptInTheSettings) {
    JsonSettings settings;
    settings.setInt(String(ProgressTrackButton::kSeenSettingName), 1);
    ProgressTrackButton stored(&settings);
    EXPECT_TRUE(stored.isSeen());
    // Changed behind the button's back: a button that has read the flag keeps its answer, while
    // the new button below, which has not read it yet, starts from 0.
    settings.setInt(String(ProgressTrackButton::kSeenSettingName), 0);
    EXPECT_TRUE(stored.isSeen()) << "read once, then cached";

    // A notice while highlighted marks the button seen; the highlight no longer asks for a notice then.
    ProgressTrackButton button(&settings);
    setPoints(250);
    HomeTrackScreenState home;
    home.highlightState = 3;
    home.noticeFlag = true;
    button.update(logic_, home, false);
    EXPECT_FALSE(home.noticeFlag);
    EXPECT_TRUE(button.isSeen());
    // The default of -1 tells a setting that was never written from a stored 0 or 1.
    EXPECT_EQ(settings.values().getInt(ProgressTrackButton::kSeenSettingName, -1), 1);
    // Set back to 0 so that a new notice would be seen. The button is still highlighted, but being
    // marked as seen it leaves the state alone, where an unseen one would raise it to 1.
    home.noticeState = 0;
    button.update(logic_, home, false);
    EXPECT_EQ(home.noticeState, 0);

    // Nothing to claim under a highlight that applies: the flag is cleared for the next claim.
    setPoints(50);
    button.update(logic_, home, false);
    EXPECT_FALSE(button.isSeen());
    EXPECT_EQ(settings.values().getInt(ProgressTrackButton::kSeenSettingName, -1), 0);
}

TEST(LevelBadgeTest, FramesFollowTheLevel) {
    struct Case {
        int32_t kind;
        int32_t level;
        int32_t frames;
        int32_t frame;
        bool subBadge;
    };
    // The table has no rows, so the results come from the kind, level and frame count alone.
    const IndexedValueTable table;
    // For kind 10 the frame is the level less one, held within the clip: level 3 gives frame 2,
    // level 15 of ten frames gives 9, and 0 or -3 give 0. A badge without frames stays at 0.
    // INT32_MIN is here because taking one from it would overflow.
    for (const Case c : {Case{10, 0, 10, 0, false}, Case{10, -3, 10, 0, false}, Case{10, 3, 10, 2, false},
                         Case{10, 15, 10, 9, false}, Case{10, 5, 0, 0, false}, Case{6, 4, 10, 0, false},
                         Case{6, INT32_MIN, 0, 0, false}}) {
        SCOPED_TRACE(testing::Message() << c.kind << "/" << c.level << "/" << c.frames);
        LevelBadgeView badge;
        badge.frameCount = c.frames;
        showLevelBadge(table, c.kind, badge, c.level);
        EXPECT_EQ(badge.frame, c.frame);
        EXPECT_EQ(badge.subBadgeVisible, c.subBadge);
    }
    LevelBadgeView badge;
    showLevelBadge(table, 10, badge, 7);
    // Looks only for the digit, so the wording around the level may change freely.
    EXPECT_NE(std::string(badge.text.c_str()).find('7'), std::string::npos);
}

TEST(LevelBadgeTest, ABadgeStepShowsTheLevelOnItsClipOnce) {
    // A badge of four frames with its level text and a sub-badge.
    ClipFileWriter w;
    w.addTextField(1, String(), {0, 0, 60, 20});
    w.addTimeline(2, {{1, level_badge::kSubText}});
    // The badge holds the level text (1) and the sub-badge (2), whose own timeline holds a text
    // too. The four frames put the upper limit at frame 3, which level 9 must stop at.
    w.addTimeline(3, {{1, level_badge::kLevelText}, {2, level_badge::kSubBadge}}, 4);
    w.addExport("badge", 3);
    const auto bytes = w.write();
    auto file = ClipFile::fromBytes(bytes.data(), bytes.size(), String("badge.qc"));
    ASSERT_NE(file, nullptr);
    std::unique_ptr<DisplayObject> made = file->instantiateExport("badge");
    ASSERT_TRUE(made != nullptr && made->isMovieClip());
    auto* clip = static_cast<MovieClip*>(made.get());
    ASSERT_EQ(clip->getFrameCount(), 4);
    const IndexedValueTable table;
    struct Case {
        int32_t level;
        int32_t frame;
    };
    for (const Case c : {Case{3, 2}, Case{9, 3}, Case{0, 0}}) {
        LevelBadgeView expected;
        expected.frameCount = 4;
        // The expected text comes from showLevelBadge() itself, so this test holds the action to
        // the same result rather than to a fixed wording.
        showLevelBadge(table, 10, expected, c.level);
        ActionSequence sequence;
        sequence.add(std::make_unique<LevelBadgeAction>(&table, 10, clip, c.level));
        // A step of no time at all must be enough: the action does its work and leaves the
        // sequence at once. The same clip serves all cases, so each one must overwrite the frame
        // and text left by the last.
        sequence.step(0.0f);
        EXPECT_TRUE(sequence.isEmpty()) << c.level << ": finished in its frame";
        EXPECT_EQ(clip->getCurrentFrame(), c.frame) << c.level;
        ASSERT_NE(clip->findTextField(level_badge::kLevelText), nullptr);
        EXPECT_STREQ(clip->findTextField(level_badge::kLevelText)->getText().c_str(), expected.text.c_str());
        EXPECT_FALSE(clip->findMovieClip(level_badge::kSubBadge)->isVisible()) << "kind 10 shows no sub-badge";
    }
    LevelBadgeAction none(&table, 10, nullptr, 2); // no clip: finished, nothing shown
    EXPECT_TRUE(none.step(0.0f));
}

} // namespace
} // namespace ql

namespace ql {
namespace {

TEST(Track5LevelTextTest, LevelAndProgressTowardTheNextTier) {
    // Track (5, 0): thresholds 100, 250, 500 at levels 0..2 (shown as levels 2..4).
    std::vector<TierRow> tiers;
    for (int32_t level = 0; level < 3; ++level) {
        TierRow tier;
        tier.kind = 5;
        tier.threshold = level == 0 ? 100 : level == 1 ? 250 : 500;
        tier.level = level;
        tiers.push_back(tier);
    }
    const IndexedValueTable table(std::move(tiers));
    EXPECT_STREQ(formatTrack5LevelText(table, nullptr).c_str(), "") << "no player on the card";
    struct Case {
        int32_t points; // -1: no value under the key
        const char* text;
    };
    // The bracket counts from the last threshold reached to the next one: 300 points are 50 past
    // 250, and 500 lies 250 further, so "50/250". Exactly 100 already belongs to level 2, with 0
    // of 150. Past the last tier both numbers are 0. Zero or negative points give no text, like a
    // missing value.
    for (const Case c : {Case{-1, ""}, Case{0, ""}, Case{-50, ""}, Case{50, "Lv. 1 (50/100)"}, Case{100, "Lv. 2 (0/150)"},
                         Case{300, "Lv. 3 (50/250)"}, Case{900, "Lv. 4 (0/0)"}}) {
        SCOPED_TRACE(c.points);
        // The entry under 3 must not be taken for the points: in the -1 case it is the only one,
        // and the text stays empty.
        std::map<int32_t, int32_t> values{{3, 77}};
        if (c.points != -1) {
            values[kTrack5PointsKey] = c.points;
        }
        EXPECT_STREQ(formatTrack5LevelText(table, &values).c_str(), c.text);
    }
}

} // namespace
} // namespace ql

namespace ql {
namespace {

TEST(TierProgressAnimationTest, CountsUpThroughTheLevelsReached) {
    // Track (5, 0): thresholds 100, 250, 500 at levels 0..2 (shown as levels 2..4).
    std::vector<TierRow> tiers;
    for (int32_t level = 0; level < 3; ++level) {
        TierRow tier;
        tier.kind = 5;
        tier.threshold = level == 0 ? 100 : level == 1 ? 250 : 500;
        tier.level = level;
        tiers.push_back(tier);
    }
    const IndexedValueTable table(std::move(tiers));
    struct Case {
        int32_t start;
        int32_t steps;
        int32_t lastLevel;
        std::vector<int32_t> levelUps;
        int32_t progress;
        int32_t maximum;
        bool marker;
    };
    // 90 + 200 = 290 passes 100 and 250, so levels 2 and 3 are reached and 40 of the 250 up to 500
    // remain shown. Zero or negative steps leave 90 of 100. 490 + 20 passes the last threshold,
    // where the bar stands full at 1 of 1 without its marker. INT32_MAX - 1 plus 10 would overflow
    // an int32_t; it starts on the last level, so no level is gained.
    const Case cases[] = {
        {90, 200, 3, {2, 3}, 40, 250, true},
        {90, 0, 1, {}, 90, 100, true},
        {90, -5, 1, {}, 90, 100, true},
        {490, 20, 4, {4}, 1, 1, false},
        {INT32_MAX - 1, 10, 4, {}, 1, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << "+" << c.steps);
        ActionSet actions;
        TierProgressPanel panel;
        std::vector<int32_t> levelUps;
        // Must be set before the build, because the build itself calls it: levelUps is checked
        // below before any action has run.
        panel.onLevelUp = [&levelUps](ActionSet&, int32_t level) { levelUps.push_back(level); };
        const int32_t last = buildTierProgressAnimation(table, actions, panel, {5, c.start, 0}, c.steps);
        EXPECT_EQ(last, c.lastLevel);
        EXPECT_EQ(levelUps, c.levelUps);
        // At most 200 frames of 0.05 seconds, ten seconds in all, so an animation that never ends
        // fails the check below instead of hanging the test.
        for (int frame = 0; frame < 200 && !actions.isEmpty(); ++frame) {
            actions.update(0.05f);
        }
        EXPECT_TRUE(actions.isEmpty());
        // The panel reaches these values by running the actions, and they must agree with the
        // level the build returned beforehand, with one flash for each level gained.
        EXPECT_EQ(panel.shownLevel, c.lastLevel);
        EXPECT_EQ(panel.flashes, static_cast<int32_t>(c.levelUps.size()));
        EXPECT_EQ(panel.progressValue, c.progress);
        EXPECT_EQ(panel.progressMaximum, c.maximum);
        EXPECT_EQ(panel.progressMarkerVisible, c.marker);
    }
}

} // namespace
} // namespace ql
