#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>

#include "StageImageSupport.h"
#include "TestSupport.h"
#include "battle/LocalBattle.h"
#include "battle_view/state/BattleMode.h"
#include "battle_view/state/BattleScreen.h"
#include "battle_view/state/ClientBattleManager.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "files/VirtualFileSystem.h"
#include "ui/MovieClip.h"
#include "ui/Stage.h"

// The left team panel of a played battle drawn on the OpenGL ES device and read back: its lead marker
// shows only while the HUD says the panel leads, and the value box brightens with the value's pulse.

namespace ql::test {
namespace {

constexpr uint32_t kWidth = 128;
constexpr uint32_t kHeight = 96;
constexpr float kScale = 0.5f; // the layout's left 256 units across the image

class TeamPanelsImageTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        registerAllDataClasses();
        VirtualFileSystem::instance()->setPrimary(sourcePath("content"));
        ASSERT_TRUE(loadDataSet(String(sourcePath("content").c_str()), 0).ready);
    }
    static void TearDownTestSuite() { DataTables::unloadAll(); }
    void SetUp() override { device_ = makeGlDevice(); }
    void TearDown() override {
        if (device_) device_->shutdown();
    }

    std::shared_ptr<GlContext> device_;
};

// The image's pixel under a point of the panel (in the panel's own units).
std::array<int, 4> pixelAt(const RgbaImage& image, const MovieClip& panel, float x, float y) {
    float sx = 0.0f, sy = 0.0f;
    panel.localToGlobal(x, y, sx, sy);
    const auto px = static_cast<uint32_t>(std::clamp(sx, 0.0f, static_cast<float>(image.width - 1)));
    const auto py = static_cast<uint32_t>(std::clamp(sy, 0.0f, static_cast<float>(image.height - 1)));
    const uint8_t* p = &image.pixels[(static_cast<size_t>(py) * image.width + px) * 4];
    return {p[0], p[1], p[2], p[3]};
}

bool yellowish(const std::array<int, 4>& c) { return c[0] > 200 && c[1] > 170 && c[2] < 120; }

TEST_F(TeamPanelsImageTest, TheLeadMarkerShowsWhileThePanelLeadsAndThePulseBrightensTheValueBox) {
    QL_REQUIRE_GL(device_);
    BattleMode mode;
    mode.enter();
    LocalBattleOptions options;
    options.mode = localBattleModes().front();
    options.seed = 4;
    options.maxTicks = 200;
    ASSERT_TRUE(mode.createLocalBattle(options) && mode.loadUntilReady() && mode.controller != nullptr);
    ClientBattleManager& manager = *mode.controller;
    manager.controls.layout.screenWidth = kWidth;
    manager.controls.layout.screenHeight = kHeight;
    float time = 0.0f;
    for (int frame = 0; frame < 140; ++frame) { // past the intro (6 s): the panels have settled
        time += 0.05f;
        mode.update(time, 0.05f);
    }
    ASSERT_NE(manager.battleScreen, nullptr);
    BattleScreen& screen = *manager.battleScreen;
    MovieClip* left = screen.teamPanelClips[0];
    ASSERT_NE(left, nullptr);
    const ClientBattleState& state = *manager.state();
    Stage stage;
    manager.showScreenIn(stage.root(), kScale);
    // Outside the team modes the side panel's button holds a stand-in over the team panel's value box: hide
    // it to see the box.
    for (const BattleScreen::ScreenButton& button : screen.taggedParts) {
        if (button.tag == BattleScreen::kLeftTeamPanel && button.clip.get() != left && button.sprite != nullptr) {
            button.sprite->setVisible(false);
        }
    }

    // Where the layout puts them in the panel: the lead marker's strip 52 units down, the value box 150
    // units across and 10 down.
    ASSERT_NE(left->findMovieClip("lead_marker"), nullptr);
    const struct {
        const char* what;
        bool lead;
        int32_t additive;
    } cases[] = {{"leading, settled", true, 0}, {"not leading, pulsing", false, 200}};
    std::array<int, 4> box[2];
    for (size_t i = 0; i < 2; ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.what);
        screen.hud.panels[0].leadMarker = c.lead;
        screen.hud.panels[0].additive = c.additive;
        screen.hud.panels[0].valueScale = 1.0f;
        screen.drawTeamPanels(state);
        const RgbaImage image = drawStageImage(device_, stage, kWidth, kHeight);
        const auto marker = pixelAt(image, *left, 60.0f, 54.0f);
        EXPECT_EQ(yellowish(marker), c.lead) << marker[0] << " " << marker[1] << " " << marker[2];
        box[i] = pixelAt(image, *left, 154.0f, 34.0f);
    }
    // The pulse's grey of 200 is added on every channel of the value box.
    EXPECT_GT(box[1][0] + box[1][1] + box[1][2], box[0][0] + box[0][1] + box[0][2] + 300)
        << box[0][0] << " " << box[0][1] << " " << box[0][2] << " / " << box[1][0] << " " << box[1][1] << " " << box[1][2];
    mode.leave();
}

} // namespace
} // namespace ql::test
