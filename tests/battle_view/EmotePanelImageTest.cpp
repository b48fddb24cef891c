// The emote panel's buttons drawn on the OpenGL ES device and read back: an emote button shows its emote
// row's clip where its icon was, a pin button its pin's icon at the marker.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>

#include "SampleDataTest.h"
#include "StageImageSupport.h"
#include "battle_view/state/BattleScreen.h"
#include "battle_view/state/ClientBattleState.h"
#include "battle_view/state/PlayerEntryCache.h"

namespace ql::test {
namespace {

constexpr uint32_t kEmoteImageWidth = 128;
constexpr uint32_t kEmoteImageHeight = 96;

class EmotePanelImageTest : public SampleDataTest {
protected:
    void SetUp() override { device_ = makeGlDevice(); }
    void TearDown() override {
        if (entered_) {
            mode_.leave();
        }
        if (device_) device_->shutdown();
    }

    std::array<int, 4> pixelAt(const RgbaImage& image, uint32_t x, uint32_t y) const {
        const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
        return {p[0], p[1], p[2], p[3]};
    }

    std::shared_ptr<GlContext> device_;
    BattleMode mode_;
    bool entered_ = false;
};

void expectColour(const std::array<int, 4>& got, int r, int g, int b, const char* what) {
    EXPECT_NEAR(got[0], r, 3) << what;
    EXPECT_NEAR(got[1], g, 3) << what;
    EXPECT_NEAR(got[2], b, 3) << what;
}

TEST_F(EmotePanelImageTest, TheEmoteAndPinButtonsShowTheirRowsClips) {
    QL_REQUIRE_GL(device_);
    LocalBattleOptions options;
    options.mode = localBattleModes().front();
    options.seed = 4;
    options.maxTicks = 200;
    options.humanPlayer = 0;
    mode_.enter();
    entered_ = true;
    ASSERT_TRUE(mode_.createLocalBattle(options));
    PlayerEntry item;
    item.rowTable = std::make_unique<std::vector<int32_t>>(
        std::vector<int32_t>{DataTables::findInTable(String("emote_cheer"), 53, nullptr)->getGlobalId(),
                             DataTables::findInTable(String("pin_star"), 53, nullptr)->getGlobalId()});
    takeSelectedCharacter(*mode_.battleState->players.at(0), item, false);
    ASSERT_TRUE(mode_.loadUntilReady());
    ASSERT_NE(mode_.controller, nullptr);
    ASSERT_NE(mode_.controller->battleScreen, nullptr);
    BattleScreen& s = *mode_.controller->battleScreen;
    ASSERT_GE(s.emoteButtons.size(), 6u);
    GameButton& emote = *s.emoteButtons[0].sprite;
    GameButton& pin = *s.emoteButtons[5].sprite;
    ASSERT_EQ(s.emoteButtons[5].tag, BattleScreen::kFirstPinButton);

    // The two buttons alone on a stage, side by side (each face 64 x 48).
    Stage stage;
    for (GameButton* button : {&emote, &pin}) {
        stage.root().addChild(button);
        button->setVisible(true);
        button->setAlpha(1.0f);
        button->setScale(1.0f);
    }
    emote.setPosition(32.0f, 48.0f);
    pin.setPosition(96.0f, 48.0f);
    const RgbaImage shown = drawStageImage(device_, stage, kEmoteImageWidth, kEmoteImageHeight);
    // The emote's face (its mark sits in the middle) where the white icon stood; the pin's blue at the
    // marker, over the button's face.
    expectColour(pixelAt(shown, 32 + 9, 48), 0xff, 0xe0, 0x60, "emote face");
    expectColour(pixelAt(shown, 32, 48), 0x30, 0x20, 0x10, "emote mark");
    expectColour(pixelAt(shown, 96, 48), 0x80, 0xc0, 0xff, "pin icon");
    expectColour(pixelAt(shown, 96 + 20, 48), 0x30, 0x80, 0xc0, "pin button face");

    // Without the emote row's clip the button shows its own white icon again.
    s.emoteViews[0]->clear();
    const RgbaImage cleared = drawStageImage(device_, stage, kEmoteImageWidth, kEmoteImageHeight);
    expectColour(pixelAt(cleared, 32 + 9, 48), 0xff, 0xff, 0xff, "emote icon");
    for (GameButton* button : {&emote, &pin}) {
        button->removeFromParent(); // the stage goes first
    }
}

} // namespace
} // namespace ql::test
