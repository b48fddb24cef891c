/*
 * Checks the option word and the panel that displays it: first the bit helpers, then a click on a
 * null device, then the pixels of a GL render. The panel reads the word through one callback and
 * asks for a toggle through another. A click therefore travels from the touch dispatcher through
 * the stage to the sender, which changes the word, and the button states are checked after the
 * next update. A set bit means that the option is off and its button unchecked.
 */
#include <gtest/gtest.h>

#include <vector>

#include "GlTestSupport.h"
#include "PngImage.h"
#include "render/device/RenderEncoder.h"
#include "render/device/null/NullContext.h"
#include "ui/OptionsPanel.h"
#include "ui/Stage.h"
#include "ui/StageRenderer.h"
#include "ui/TouchDispatcher.h"

namespace ql::test {
namespace {

TEST(OptionFlags, BitsOfTheWord) {
    struct Case {
        uint32_t word;
        int bit0, bit3;
        uint32_t bit0Set, bit0Clear;
    };
    // Bit 3 must read as 1, not 8, and setting or clearing bit 0 must keep the other bits: 2048
    // becomes 2049 when set and stays 2048 when cleared.
    const Case cases[] = {
        {0u, 0, 0, 1u, 0u}, {1u, 1, 0, 1u, 0u}, {8u, 0, 1, 9u, 8u}, {2048u, 0, 0, 2049u, 2048u}, {0xFFFFFFFFu, 1, 1, 0xFFFFFFFFu, 0xFFFFFFFEu},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(optionFlagBit0(c.word), c.bit0) << c.word;
        EXPECT_EQ(optionFlagBit3(c.word), c.bit3) << c.word;
        EXPECT_EQ(setOptionFlagBit0(c.word, 1), c.bit0Set) << c.word;
        EXPECT_EQ(setOptionFlagBit0(c.word, 0), c.bit0Clear) << c.word;
    }
}

// The offline stand-in for the home command: the word changes as soon as the toggle is asked for.
struct LocalFlags {
    // Both callbacks capture this object by pointer, so it has to outlive the panel; the tests
    // declare it before the panel for that reason.
    uint32_t word = 0;
    std::vector<int> asked;
    OptionsPanel::FlagsReader reader() {
        return [this] { return word; };
    }
    OptionsPanel::ToggleSender sender() {
        return [this](int bit) {
            asked.push_back(bit);
            // The exclusive or flips one bit and keeps the rest: asking for bit 2 turns 9 into 13,
            // and asking again would bring back 9.
            word ^= 1u << bit;
            return true;
        };
    }
};

TEST(OptionsPanel, ASetBitShowsItsButtonOffAndAClickAsksForTheInverse) {
    std::shared_ptr<ql3dContext> device = createNullContext();
    BatchRenderer renderer{device};
    Stage stage;
    TouchDispatcher touches;
    touches.addReceiver(&stage);
    LocalFlags flags;
    flags.word = 1u | 8u; // options 1 and 3 switched off
    {
        OptionsPanel panel(flags.reader(), flags.sender());
        EXPECT_EQ(panel.getPopupKind(), 129);
        ASSERT_NE(panel.optionButton(2), nullptr);
        EXPECT_EQ(panel.optionButton(3), nullptr);
        // Button index and bit number are not the same: buttons 0, 1 and 2 stand for bits 0, 2 and
        // 3. The word 9 has bits 0 and 3 set, so only the middle button is checked.
        const bool expected[3] = {false, true, false};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(panel.optionButton(i)->isChecked(), expected[i]) << i;
        }
        Sprite place; // the card's options at positive stage positions
        place.setPosition(200, 120);
        place.setInteractive(true);
        place.addChild(&panel);
        stage.root().addChild(&place);
        // With the card at the panel's origin, a stage point is the place's position plus the card
        // offset. The touch at 78, 128 is thus -122, 8 on the card, the centre of the second
        // option.
        panel.getClip()->setPosition(0, 0);
        panel.setAnimatesOpen(false);
        panel.update(0.016f);
        renderer.beginFrame(512, 512);
        stage.drawFrame(renderer, 512, 512, 0.0f);
        renderer.endFrame();
        // Option 2 (bit 2) sits at -140..-104, -10..26 of the card.
        touches.touchBegan(1, 200 - 122, 120 + 8);
        touches.touchEnded(1, 200 - 122, 120 + 8);
        EXPECT_EQ(flags.asked, (std::vector<int>{2}));
        EXPECT_EQ(flags.word, 1u | 4u | 8u);
        panel.update(0.016f);
        EXPECT_FALSE(panel.optionButton(1)->isChecked());
        EXPECT_EQ(panel.requestsSent(), 1);
        // The word changes here without a click, so refresh alone has to bring the buttons in line
        // with it.
        flags.word = 0;
        panel.refresh();
        EXPECT_TRUE(panel.optionButton(0)->isChecked());
        EXPECT_TRUE(panel.optionButton(2)->isChecked());
        // The panel and its parent are locals of this block, so they are detached before they are
        // destroyed and the longer-lived stage keeps no child that is gone.
        stage.root().removeAllChildren();
        place.removeAllChildren();
    }
    touches.removeReceiver(&stage);
}

TEST(OptionsPanelImage, TheOptionsShowOffAndOnFacesOnTheCard) {
    std::shared_ptr<GlContext> device = makeGlDevice();
    QL_REQUIRE_GL(device);
    {
        Stage stage;
        // At a quarter scale the 306 x 160 viewport covers 1224 x 640 stage units, which the pixel
        // lookup below relies on.
        stage.setScale(0.25f);
        stage.setViewport(306, 160);
        setMainStage(&stage);
        LocalFlags flags;
        flags.word = 1u; // option 1 off, options 2 and 3 on
        OptionsPanel panel(flags.reader(), flags.sender());
        panel.setAnimatesOpen(false);
        stage.root().addChild(&panel);
        panel.update(0.016f);
        auto target = device->createRenderTarget(306, 160, PixelFormat::kRgba8, PixelFormat::kDepth24Stencil8, 2, 0, 1);
        RenderPassDesc passDesc;
        passDesc.colorAttachments[0].loadAction = 2;
        passDesc.colorAttachments[0].storeAction = 1;
        passDesc.colorAttachments[0].clearValue = 0x000000FFu;
        StageRenderer renderer(device);
        auto commands = device->mainCommandQueue()->commandBuffer();
        auto encoder = commands->renderEncoder(device->createPassDescription(passDesc), target);
        renderer.draw(stage, encoder, 306, 160, 0.0f);
        encoder->endEncoding();
        commands->commit();
        // The pixels can be read only after the committed drawing has finished.
        commands->waitUntilCompleted();
        std::vector<uint8_t> pixels(static_cast<size_t>(306) * 160 * 4);
        auto* gl = static_cast<GlFramebuffer*>(target.get());
        ASSERT_TRUE(gl->readPixels(0, 0, 306, 160, pixels.data(), pixels.size(), 306 * 4));
        // Takes stage units and returns the four bytes of the pixel there. For 490, 278 the scaled
        // position 122.5, 69.5 is cut to column 122 of row 69, which is byte 84944.
        auto pixel = [&](float x, float y) {
            const auto px = static_cast<size_t>(x * 0.25f), py = static_cast<size_t>(y * 0.25f);
            return &pixels[(py * 306 + px) * 4];
        };
        // The card is centred on the 1224 x 640 screen; the option faces sit 122 units left of its centre.
        const float x = 612 - 122;
        // The three options are 50 units apart, at -42, 8 and 58 from the centre. Index 1 is the
        // green channel and index 0 the red one.
        EXPECT_NEAR(pixel(x, 320 - 42)[1], 150, 3); // option 1: the grey off face
        EXPECT_NEAR(pixel(x, 320 + 8)[1], 170, 3);  // option 2: the green on face
        EXPECT_NEAR(pixel(x, 320 + 58)[0], 70, 3);
        EXPECT_NEAR(pixel(612 + 60, 320 + 90)[0], 240, 3); // the card itself
        stage.root().removeAllChildren();
        // The main stage outlives this test as shared state, so it is cleared before the local
        // stage is destroyed.
        setMainStage(nullptr);
    }
    // Shutdown comes after the inner block, once the render target, renderer and command objects
    // held there have been released.
    device->shutdown();
}

} // namespace
} // namespace ql::test
