// The battle result popup drawn on the OpenGL ES device (Mesa), one image per stage: the event's progress,
// the reveal of the outcome and the players, the rewards. Each stage is run to its end, drawn, read back
// and checked twice: pixels where the sample layout puts its coloured parts, and a tolerant comparison
// with a reviewed reference in tests/screens/images/ (made with the DejaVu test font; without it only the
// pixels are checked).
//
// The references change whenever the result layout does. To make them again, run
//   QL_UPDATE_IMAGES=1 build/release/tests/screens/screens_tests --gtest_filter='CompositePanelImageTest.*'
// and review tests/screens/images/result_*.png by eye before committing them. A failing comparison
// writes <name>.actual.png beside its reference.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "BuiltScreenTest.h"
#include "PngImage.h"
#include "StageImageChecks.h"
#include "StageRendererImage.h"
#include "TestPopupManager.h"
#include "TestSupport.h"
#include "UiTestFont.h"
#include "app/ListUpdateState.h"
#include "home/HomeSettings.h"
#include "net/BattleResultMessage.h"
#include "net/EmbeddedHomeRecord.h"
#include "net/FieldTable.h"
#include "screens/panels/CompositePanel.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/Stage.h"

namespace ql::test {
namespace {

// The 1136 x 640 design screen at half its size.
constexpr uint32_t kImageWidth = 568;
constexpr uint32_t kImageHeight = 320;
constexpr float kImageScale = 0.5f;
// Up to 4 per mille of the blocks may differ (11 blocks of the 2,840): the reward lines alone are 32.
constexpr int kDifferingBlocks = 4;

// A result of the battle kind with the outcome, the own player and an opponent (each with a character).
std::unique_ptr<BattleResultMessage> imageResultOf(int32_t kind, int32_t outcome) {
    auto message = std::make_unique<BattleResultMessage>();
    FieldRecord& f = message->fields();
    f.setNumber("value1", kind);
    f.setNumber("value2", outcome);
    f.setNumber("value4", 12);
    for (int own = 1; own >= 0; --own) {
        FieldRecord& entry = f.append("players");
        entry.setNumber("isOwnPlayer", own);
        entry.setNumber("isOpponent", 1 - own);
        entry.at("rowsA").ints = {1};
    }
    return message;
}

void addTrackRewardSlot(FieldRecord& result, int32_t d, int32_t e, int32_t g) {
    auto slot = std::make_unique<SettingsRewardSlot>();
    slot->d = d;
    slot->e = e;
    slot->g = g;
    settingsSlotBlock(result.record("track"))->rewardSlots.push_back(std::move(slot));
}

class CompositePanelImageTest : public BuiltScreenTest {
protected:
    void SetUp() override {
        if (!images.start()) {
            GTEST_SKIP() << "no OpenGL ES driver (EGL) on this machine: GL tests skipped";
        }
        BuiltScreenTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        stage.setScale(kImageScale);
        stage.setViewport(kImageWidth, kImageHeight);
        setMainStage(&stage);
        testPopupManager();
        installBattleResultPanel();
        ListUpdateState::instance().reset();
        mode.deviceBattleKind = 0; // as an online battle: the rewards follow the reveal
    }
    void TearDown() override {
        if (images.device() == nullptr) {
            return;
        }
        stage.root().removeAllChildren();
        setBattleResultPopupMaker(nullptr);
        PopupManager::destroyInstance();
        setMainStage(nullptr);
        BuiltScreenTest::TearDown();
        images.stop();
    }

    // The panel on the stage, drawn.
    RgbaImage draw(CompositePanel& panel) {
        if (panel.getParent() == nullptr) {
            stage.root().addChild(&panel);
        }
        return images.draw(stage, kImageWidth, kImageHeight);
    }

    // A pixel at a point of the design screen.
    static const uint8_t* at(const RgbaImage& image, float x, float y) { return pixelAt(image, kImageScale, x, y); }
    void compare(const std::string& name, const RgbaImage& image) { images.compare(name, image, kDifferingBlocks); }

    StageImageDevice images;
    Stage stage;
};

// The sample layout's colours as the popup draws them over the cleared black frame: the back (#141c30 at
// alpha f0) and the continue and leave buttons' face (#40a060 at e0).
constexpr std::array<int, 3> kBackRgb = {19, 26, 45};
constexpr std::array<int, 3> kButtonRgb = {56, 140, 84};
constexpr std::array<int, 3> kNothingRgb = {0, 0, 0};

// A result with an event that has a goal: the event stage shows its progress section over the result's
// back and stays, without the continue button (the popup holds the player here only in a battle that
// keeps it).
TEST_F(CompositePanelImageTest, TheEventStageShowsTheEventsProgress) {
    auto result = imageResultOf(0, 0);
    FieldRecord& progress = result->fields().record("progress");
    progress.setNumber("c6", 5);  // the target level
    progress.setNumber("c11", 2); // the goal count: the popup waits on the event stage
    progress.setNumber("d1", 3600); // an hour left: the countdown shows
    CompositePanel panel(*result, nullptr, nullptr);
    ASSERT_EQ(panel.stage(), CompositePanel::kEventStage);
    ASSERT_NE(panel.eventProgress(), nullptr);
    panel.finishStageAnimation();
    ASSERT_EQ(panel.stage(), CompositePanel::kEventStage) << "an event with a goal stays on its stage";
    const RgbaImage image = draw(panel);
    {
        // Where the continue button stands once shown (a hidden object has no bounds): nothing drawn.
        Button* button = panel.continueButton();
        ASSERT_FALSE(button->isVisible());
        button->setVisible(true);
        const auto [x, y] = centreOf(button, "continue");
        button->setVisible(false);
        expectRgb(at(image, x, y), kNothingRgb, "no continue button");
    }
    {
        // The progress section's countdown clip (a light #ffffff20 face) over the back.
        const auto [x, y] = centreOf(panel.eventProgress()->findClip(String("countdown_clip")), "the countdown");
        const uint8_t* p = at(image, x, y);
        EXPECT_GT(p[0] + p[1] + p[2], kBackRgb[0] + kBackRgb[1] + kBackRgb[2] + 20) << "the countdown over the back";
    }
    expectRgb(at(image, 568.0f, 480.0f), kBackRgb, "the back");
    expectRgb(at(image, 20.0f, 620.0f), kNothingRgb, "beside the popup");
    compare("result_event", image);
}

// The reveal of a won result run to its end: the win marker, the players' rows in the banners, the
// continue button faded in, the two leave buttons.
TEST_F(CompositePanelImageTest, TheRevealShowsTheOutcomeThePlayersAndTheContinueButton) {
    auto result = imageResultOf(0, 0);
    CompositePanel panel(*result, nullptr, nullptr);
    ASSERT_EQ(panel.stage(), CompositePanel::kRevealStage);
    panel.finishStageAnimation();
    ASSERT_TRUE(panel.continueButton()->isVisible());
    ASSERT_EQ(panel.resultMarker(), CompositePanel::kWinMarker);
    const RgbaImage image = draw(panel);
    {
        const auto [x, y] = centreOf(panel.continueButton(), "continue");
        expectRgb(at(image, x, y), kButtonRgb, "the continue button");
    }
    for (const char* name : CompositePanel::kLeaveButtons) {
        const auto [x, y] = centreOf(panel.findButton(String(name)), name);
        expectRgb(at(image, x, y), kButtonRgb, name);
    }
    {
        // The marker's yellow (#f0d040) over the back.
        const auto [x, y] = centreOf(panel.findChild("marker_win"), "the win marker");
        const uint8_t* p = at(image, x, y);
        EXPECT_GT(p[0], 180);
        EXPECT_GT(p[1], 150);
        EXPECT_LT(p[2], 100);
    }
    compare("result_reveal", image);
}

// The reward stage of a result with three reward lines, run to its end: the lines stand in the reward
// holders over the back (brighter than it), the continue button shows again.
TEST_F(CompositePanelImageTest, TheRewardStageShowsTheRewardLines) {
    auto result = imageResultOf(0, 0);
    for (int32_t i = 0; i < 3; ++i) {
        addTrackRewardSlot(result->fields(), i, 4, 1);
    }
    CompositePanel panel(*result, nullptr, nullptr);
    panel.finishStageAnimation();
    const RgbaImage reveal = draw(panel);
    panel.continueButton()->press();
    ASSERT_EQ(panel.stage(), CompositePanel::kRewardStage);
    panel.finishStageAnimation();
    ASSERT_EQ(panel.rewardLines().lineCount(), 3);
    const RgbaImage image = draw(panel);
    for (int32_t n = 1; n <= 3; ++n) {
        SCOPED_TRACE(n);
        MovieClip* holder = panel.rewardHolder(n);
        ASSERT_NE(holder, nullptr);
        EXPECT_TRUE(holder->isVisible());
        const auto [x, y] = centreOf(holder, "a reward holder");
        const uint8_t* p = at(image, x, y);
        EXPECT_GT(p[0] + p[1] + p[2], kBackRgb[0] + kBackRgb[1] + kBackRgb[2] + 20) << "the line over the back";
        const uint8_t* before = at(reveal, x, y);
        EXPECT_GT(p[0] + p[1] + p[2], before[0] + before[1] + before[2] + 10) << "not there in the reveal";
    }
    const auto [x, y] = centreOf(panel.continueButton(), "continue");
    expectRgb(at(image, x, y), kButtonRgb, "the continue button");
    compare("result_rewards", image);
}

} // namespace
} // namespace ql::test
