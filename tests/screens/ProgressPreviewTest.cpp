// The progress preview over the pulsing button on a running home of kPlayer over the sample data (tier
// track (6, 0): steps at 120 and 300 points), shown on a small clip of its own: the bar, the step texts,
// the held-back pending points, the step sound and the next and claimed rewards.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "AppFixtures.h"
#include "CurrentHome.h"
#include "LogCapture.h"
#include "app/ClientSession.h"
#include "app/GameInstance.h"
#include "app/GroupState.h"
#include "app/HomeMode.h"
#include "app/HomeUiContext.h"
#include "app/ModeManager.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "home/HomeContext.h"
#include "home/HomeSettings.h"
#include "home/IndexedValueTable.h"
#include "app/ProgressTrackViews.h"
#include "app/RewardViewMaker.h"
#include "screens/home/ProgressPreview.h"
#include "screens/rewards/RewardItemView.h"
#include "screens/rewards/RewardScreens.h"
#include "screens/rewards/RewardViews.h"
#include "data/ResourceRegistry.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/PopupManager.h"
#include "ui/Stage.h"
#include "ui/TextField.h"

namespace ql::progress_preview_test {
namespace {

namespace pp = progress_preview;

const LongId kPlayer(1, 100000);
constexpr int kFillFrames = 5;

// The preview's clip: the bar (labels to_claim, all_claimed) with its fill of five frames and the claimed
// reward's place, the tier clip with its two step texts, the caption and the next reward's place.
std::unique_ptr<MovieClip> previewClip() {
    static const bool registered = [] {
        ClipFileWriter w;
        w.addShape(1, {{-50, -5, 50, 5, 200, 200, 200, 255}});
        w.addTextField(2, String(""), {-20, -10, 20, 10});
        w.addTimeline(10, {{1, "bar_face"}}, kFillFrames);
        std::vector<ClipFileFrame> barFrames(2);
        for (ClipFileFrame& frame : barFrames) {
            frame.placements = {{0, 0xFFFF, 0xFFFF}, {1, 0xFFFF, 0xFFFF}};
        }
        barFrames[0].label = String(pp::kToClaimLabel);
        barFrames[1].label = String(pp::kAllClaimedLabel);
        w.addTimelineFrames(11, {{10, "preview_fill"}, {2, pp::kClaimedPlace}}, barFrames);
        w.addTimeline(12, {{2, pp::kTierStepText}, {2, pp::kTierNextText}}, 3);
        w.addTimeline(13, {{11, pp::kBarClip}, {12, pp::kTierClip}, {2, pp::kCaptionText}, {2, pp::kNextPlace}});
        w.addExport("preview", 13);
        const std::vector<uint8_t> bytes = w.write();
        std::shared_ptr<ClipFile> made(ClipFile::fromBytes(bytes.data(), bytes.size(), String("builtin/preview_test.qc")));
        registerBuiltInClipFile(String("builtin/preview_test.qc"), made);
        return true;
    }();
    (void)registered;
    return instantiatePanelPart(String("builtin/preview_test.qc"), String("preview"));
}

class ProgressPreviewTest : public test::SampleHomeTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(SampleHomeTest::SetUp());
        ASSERT_NE(home->context(), nullptr);
        progress = home->context()->getLinkedContext();
        ASSERT_NE(progress, nullptr);
        clip = previewClip();
        ASSERT_NE(clip, nullptr);
        ASSERT_NE(progressTierAt(1), nullptr) << "the sample's track (6, 0) has two steps";
        ASSERT_EQ(progressTierAt(2), nullptr);
    }
    void TearDown() override {
        clip.reset();
        SampleHomeTest::TearDown();
    }
    void setProgress(int32_t value, int32_t best, int32_t claimedStep) {
        progress->headValues[HomeSettings::kScoreTotal] = value;
        progress->headValues[HomeSettings::kBestScoreTotal] = best;
        progress->headValues[HomeSettings::kKind6Progress] = claimedStep;
    }
    MovieClip* bar() const { return clip->findMovieClip(pp::kBarClip); }
    int fillFrame() const { return bar()->findMovieClip("preview_fill")->getCurrentFrame(); }
    String tierText(const char* name) const { return clip->findMovieClip(pp::kTierClip)->findTextField(name)->getText(); }

    HomeSettings* progress = nullptr;
    std::unique_ptr<MovieClip> clip;
};

// The step a number of points reaches on the track, and the step each shows on a fresh preview: the bar's
// fill from the reached step's threshold towards the next, the step texts, the next step's reward.
TEST_F(ProgressPreviewTest, TheBarShowsTheStepThePointsReachAndTheNextReward) {
    const int32_t first = progressTierAt(0)->threshold;
    const int32_t second = progressTierAt(1)->threshold;
    ASSERT_LT(first, second);
    const struct {
        int32_t points;
        int32_t step;
        int fill;
        int32_t nextStep; // -1: no next reward
    } cases[] = {{0, -1, 0, 0},
                 {first - 1, -1, static_cast<int>(std::lround(4.0 * (first - 1) / first)), 0},
                 {first, 0, 0, 1},
                 {(first + second) / 2, 0, 2, 1},
                 {second, 1, kFillFrames - 1, -1},
                 {second * 10, 1, kFillFrames - 1, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.points);
        EXPECT_EQ(progressStepFor(c.points), c.step);
        setProgress(c.points, c.points, 0);
        std::unique_ptr<ProgressPreview> made;
        EXPECT_EQ(test::errorsDuring([&] { made = std::make_unique<ProgressPreview>(clip.get()); }), 0);
        ProgressPreview& preview = *made;
        EXPECT_EQ(preview.shownValue(), c.points);
        EXPECT_EQ(preview.stepShown(), c.step);
        EXPECT_EQ(fillFrame(), c.fill);
        EXPECT_EQ(tierText(pp::kTierStepText), String::format("%d", c.step + 1));
        EXPECT_EQ(tierText(pp::kTierNextText), String::format("%d", c.step + 2));
        const TierRow* next = progressTierAt(c.nextStep);
        EXPECT_EQ(preview.nextRewardId(), next != nullptr ? next->row->getGlobalId() : -1);
        EXPECT_EQ(preview.nextView() != nullptr, next != nullptr);
    }
}

// Points still pending (the configuration's value 4 here) are held back: the forced refresh shows the
// value without them, and every refresh without force runs again while they are pending. Once they land
// (the value shown is the progress value) nothing more happens until the value changes; a step grown
// from a known step plays the step sound.
TEST_F(ProgressPreviewTest, PendingPointsAreHeldBackAndAGrownStepPlaysItsSound) {
    const int32_t first = progressTierAt(0)->threshold;
    setProgress(first + 10, first + 10, 0);
    progress->configValues.push_back({pp::kPendingConfigValue, 20});
    ProgressPreview preview(clip.get());
    EXPECT_EQ(preview.shownValue(), first - 10);
    EXPECT_EQ(preview.stepShown(), -1) << "the pending points do not count yet";
    const int before = preview.refreshes();
    preview.update(0.016f);
    preview.update(0.016f);
    EXPECT_EQ(preview.refreshes(), before + 2);
    progress->configValues.clear();
    preview.refresh(true);
    EXPECT_EQ(preview.stepShown(), 0);
    EXPECT_EQ(preview.stepSounds(), 0) << "step -1 is no known step";
    const int settled = preview.refreshes();
    preview.update(0.016f);
    EXPECT_EQ(preview.refreshes(), settled) << "nothing changed";
    setProgress(progressTierAt(1)->threshold, progressTierAt(1)->threshold, 0);
    preview.update(0.016f);
    EXPECT_EQ(preview.stepShown(), 1);
    EXPECT_EQ(preview.stepSounds(), 1) << "from step 0 to step 1";
    EXPECT_EQ(preview.tierUps(), 0) << "the sample track has no tier two steps below";
}

// With every reached step claimed the bar shows its all-claimed label and no claimed reward; with a step
// left to claim it shows the other label and the claimed step's reward, which pulses about its scale.
TEST_F(ProgressPreviewTest, TheClaimedRewardShowsUntilEveryReachedStepIsClaimed) {
    const int32_t second = progressTierAt(1)->threshold;
    setProgress(second, second, 3); // best step 1, claimed 3: 3 - 2 >= 1
    {
        ProgressPreview preview(clip.get());
        EXPECT_EQ(bar()->getCurrentFrame(), bar()->getFrameIndexByLabel(pp::kAllClaimedLabel));
        EXPECT_EQ(preview.claimedView(), nullptr);
    }
    setProgress(second, second, 1); // the reward of step 0 is the claimed one
    ProgressPreview preview(clip.get());
    EXPECT_EQ(bar()->getCurrentFrame(), bar()->getFrameIndexByLabel(pp::kToClaimLabel));
    ASSERT_NE(preview.claimedView(), nullptr);
    EXPECT_EQ(preview.claimedRewardId(), progressTierAt(0)->row->getGlobalId());
    MovieClip* shown = preview.claimedView()->clip();
    ASSERT_NE(shown, nullptr) << "the sample's level rewards have a preview clip";
    EXPECT_EQ(shown->getParent(), bar()) << "fitted into the bar's place";
    preview.update(0.1f);
    EXPECT_NEAR(shown->getScaleX(), preview.claimedScale() + std::sin(0.7f) * 0.07f, 1e-4f);
    preview.reset();
    EXPECT_EQ(preview.claimedView(), nullptr);
    EXPECT_EQ(preview.stepShown(), -1);
}

// The home's progress-track button shows its reward through the installed reward views: the reward view
// of layout 9 with the reward's clip (the sample's level rewards have one), standing in the button's slot.
TEST_F(ProgressPreviewTest, TheTrackButtonShowsItsRewardsClip) {
    const RewardViewMaker previous = installRewardViewMaker(RewardViewMaker());
    installRewardViews();
    ASSERT_TRUE(isClipFileRegistered(String(kRewardClipFile)) || loadResourceFileNow(kRewardClipFile));
    ASSERT_NE(progressTierAt(0)->reward, nullptr);
    {
        ProgressTrackButton button;
        button.fallbackReward = *progressTierAt(0)->reward;
        HomeTrackScreenState screen;
        button.update(home->logic(), screen, false);
        ASSERT_EQ(button.state.nextTier, nullptr) << "the sample has no track of its own: the fallback shows";
        const auto* view = dynamic_cast<const RewardSlotView*>(button.rewardView.get());
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->mode(), ProgressTrackButton::kRewardLayout);
        ASSERT_NE(view->clip(), nullptr) << "the reward's clip of its layout";
        EXPECT_EQ(std::string(view->clip()->getExportName().c_str()), "reward_levels");
        ASSERT_NE(view->itemView(), nullptr);
        EXPECT_EQ(view->itemView()->layout(), ProgressTrackButton::kRewardLayout);
        EXPECT_EQ(view->getParent(), button.rewardSlot(button.switchFrame));
    }
    {
        // A fallback nothing has set is the empty entry: it shows the sample's plain slot, and the next
        // frame keeps that view rather than building it again.
        ProgressTrackButton button;
        HomeTrackScreenState screen;
        EXPECT_EQ(test::errorsDuring([&] { button.update(home->logic(), screen, false); }), 0);
        const auto* view = dynamic_cast<const RewardSlotView*>(button.rewardView.get());
        ASSERT_NE(view, nullptr);
        ASSERT_NE(view->clip(), nullptr);
        EXPECT_EQ(std::string(view->clip()->getExportName().c_str()), "reward_tier_slot");
        button.update(home->logic(), screen, false);
        EXPECT_EQ(button.rewardViewsBuilt, 1);
    }
    installRewardViewMaker(previous);
}

} // namespace
} // namespace ql::progress_preview_test
