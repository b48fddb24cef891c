/*
 * Checks the card button with its two strips, built with and without actions. The first tests look
 * at the clip tree: with actions, each strip's action child moves into a button and its marker
 * becomes a replacement button; without them no buttons exist. Others press the inner buttons
 * directly, compare the listener name and set the strip text. The last test draws the card and
 * reads pixels back, so it needs a GL device and a main stage, whereas the others work on the card
 * alone.
 */
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "GlTestSupport.h"
#include "render/device/RenderEncoder.h"
#include "ui/ActionCardButton.h"
#include "ui/MovieClip.h"
#include "ui/Stage.h"
#include "ui/StageRenderer.h"
#include "ui/TextField.h"

namespace ql::test {
namespace {

TEST(ActionCardButton, StripsFollowTheActionsFlag) {
    struct Case {
        bool actions;
    };
    for (const Case c : {Case{true}, Case{false}}) {
        SCOPED_TRACE(c.actions);
        ActionCardButton card(c.actions);
        // The clips are dereferenced below, so a missing one has to end the test here.
        ASSERT_NE(card.cardClip(), nullptr);
        ASSERT_NE(card.stripClip(), nullptr);
        ASSERT_NE(card.strip2Clip(), nullptr);
        EXPECT_EQ(card.actionsEnabled(), c.actions);
        // The card's own disabled bits are the same with and without actions; the inner buttons
        // further down have none.
        EXPECT_EQ(card.getDisabledFlagBits(), ActionCardButton::kCardDisabledBits);
        EXPECT_EQ(card.stripClip()->getCurrentFrame(), card.stripClip()->getFrameIndexByLabel(ActionCardButton::kStripLabel));
        EXPECT_EQ(card.strip2Clip()->getCurrentFrame(),
                  card.strip2Clip()->getFrameIndexByLabel(ActionCardButton::kStrip2Label));
        // The two frame checks above would also pass if both labels led to the same frame; this
        // rules that out.
        EXPECT_NE(card.stripClip()->getCurrentFrame(), card.strip2Clip()->getCurrentFrame());
        // Both strips hold a child of this name, and only the second strip hides its own.
        EXPECT_FALSE(card.strip2Clip()->getChildByName(ActionCardButton::kStrip2HiddenChild)->isVisible());
        EXPECT_TRUE(card.stripClip()->getChildByName(ActionCardButton::kStrip2HiddenChild)->isVisible());
        // Without actions the action child stays in its strip, hidden. The checks after this block
        // need the buttons, so the round ends here.
        if (!c.actions) {
            EXPECT_EQ(card.stripButton(), nullptr);
            EXPECT_EQ(card.stripReplaceButton(), nullptr);
            EXPECT_EQ(card.strip2Button(), nullptr);
            EXPECT_EQ(card.strip2ReplaceButton(), nullptr);
            EXPECT_FALSE(card.stripClip()->getChildByName(ActionCardButton::kActionChild)->isVisible());
            EXPECT_FALSE(card.strip2Clip()->getChildByName(ActionCardButton::kActionChild)->isVisible());
            continue;
        }
        for (auto [button, replacement, strip] :
             {std::tuple{card.stripButton(), card.stripReplaceButton(), card.stripClip()},
              std::tuple{card.strip2Button(), card.strip2ReplaceButton(), card.strip2Clip()}}) {
            ASSERT_NE(button, nullptr);
            ASSERT_NE(replacement, nullptr);
            EXPECT_EQ(button->getDisabledFlagBits(), 0u);
            // The action child moved into the button, which sits in the strip clip.
            EXPECT_EQ(strip->getChildByName(ActionCardButton::kActionChild), nullptr);
            EXPECT_EQ(button->getParent(), strip);
            // The button's owner clip is the former action child, so the label field and the
            // marker are looked up in it and no longer in the strip.
            MovieClip* face = button->getOwnerClip();
            ASSERT_NE(face, nullptr);
            EXPECT_NE(face->findTextField(ActionCardButton::kStrip2LabelField), nullptr) << "the action child";
            // The marker is now the replacement button's face, at the origin of the button.
            EXPECT_EQ(face->getChildByName(ActionCardButton::kMarkerChild), replacement) << "the slot's name stays";
            EXPECT_TRUE(face->isInstance(replacement));
            EXPECT_TRUE(strip->isInteractive());
            ASSERT_NE(replacement->target(), nullptr);
            const Matrix2x3& m = replacement->target()->getMatrix();
            // All six matrix values are compared at once with the identity: no scaling, no turn,
            // no offset.
            EXPECT_EQ(std::tuple(m.a, m.b, m.c, m.d, m.tx, m.ty), std::tuple(1.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f));
        }
        TextField* label = card.strip2Button()->getOwnerClip()->findTextField(ActionCardButton::kStrip2LabelField);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getText(), String(ActionCardButton::kStrip2LabelKey)) << "no localization: the key";
    }
}

TEST(ActionCardButton, InnerPressesReachTheHandler) {
    ActionCardButton card(true);
    std::vector<std::pair<int, bool>> seen;
    card.setActionHandler([&seen](int strip, bool replacement) { seen.emplace_back(strip, replacement); });
    // The presses are handed to the card directly, without a stage or touch input, in an order
    // that mixes strips and button kinds so that a swapped pair would show.
    card.onButtonPressed(*card.strip2ReplaceButton());
    card.onButtonPressed(*card.stripButton());
    card.onButtonPressed(card); // the card itself is no action
    card.onButtonPressed(*card.strip2Button());
    card.onButtonPressed(*card.stripReplaceButton());
    // Each pair is the strip number, 1 or 2, and whether the replacement button was pressed. Five
    // presses give four entries, because the card's own press is neither passed on nor counted.
    const std::vector<std::pair<int, bool>> want = {{2, true}, {1, false}, {2, false}, {1, true}};
    EXPECT_EQ(seen, want);
    EXPECT_EQ(card.actionPresses(), 4);
}

// As the listener of its inner buttons the card names itself by its button name: the very String.
TEST(ActionCardButton, NamesItselfAsAListenerByItsButtonName) {
    ActionCardButton card(true);
    const IButtonListener& listener = card;
    // Comparing addresses shows that the listener text is the name itself and not an equal copy,
    // so the later setName() is seen through the same listener.
    EXPECT_EQ(&listener.listenerText(), &card.getName()); // also while empty
    card.setName("pack_card");
    EXPECT_EQ(listener.listenerText().view(), "pack_card");
}

TEST(ActionCardButton, StripTextDropsTheToken) {
    struct Case {
        bool show;
        const char* key;
        bool set;
        const char* want;
    };
    // The token goes without a space or line break in its place: "Two<br>lines<br>" becomes
    // "Twolines". With show false the call reports false, and the field is not looked at.
    const Case cases[] = {
        {false, "Hidden<br>text", false, ""},
        {true, "Two<br>lines<br>", true, "Twolines"},
        {true, "plain", true, "plain"},
        {true, "", true, ""},
    };
    // One card serves all cases, so each shown text also has to replace the one before it.
    ActionCardButton card(false);
    TextField* field = card.cardClip()->findMovieClip(ActionCardButton::kTextChild)->findTextField(
        ActionCardButton::kTextField);
    ASSERT_NE(field, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(card.setStripText(c.show, String(c.key)), c.set);
        if (c.set) {
            EXPECT_TRUE(field->isMarkup());
            EXPECT_EQ(field->getText(), String(c.want));
        }
    }
}

// The card drawn on the GL device: the strips' parts show only with actions; the second strip's ribbon never.
TEST(ActionCardButton, DrawnStripsFollowTheActionsFlag) {
    std::shared_ptr<GlContext> device = makeGlDevice();
    QL_REQUIRE_GL(device);
    using Rgb = std::array<int, 3>;
    const Rgb face{236, 226, 200}, back{70, 120, 190}, marker{230, 190, 60}, ribbon{190, 70, 60};
    struct Probe {
        float x, y;
        Rgb withActions, without;
    };
    // Positions are relative to the card's origin, which is placed at 100,100 on the stage: the
    // probe 39,-50 reads pixel 139,50. They must stay within -100 to 99 to land in the 200 x 200
    // target.
    const Probe probes[] = {
        {-40, 60, face, face},       // the face below the strips
        {0, -50, back, ribbon},      // strip 1: the action child over its ribbon
        {39, -50, marker, ribbon},   // strip 1's marker button
        {-53, -50, ribbon, ribbon},  // strip 1's ribbon beside the action child
        {39, -18, marker, face},     // strip 2's marker button
        {-53, -18, face, face},      // strip 2's ribbon is hidden
    };
    for (bool actions : {true, false}) {
        SCOPED_TRACE(actions);
        Stage stage;
        stage.setViewport(200, 200);
        // The stage becomes the main one before the card is built, and is withdrawn only after the
        // inner block has destroyed the card.
        setMainStage(&stage);
        {
            ActionCardButton card(actions);
            Matrix2x3 at;
            at.tx = 100;
            at.ty = 100;
            card.setMatrix(at);
            stage.root().addChild(&card);
            auto target = device->createRenderTarget(200, 200, PixelFormat::kRgba8, PixelFormat::kDepth24Stencil8, 2,
                                                     0, 1);
            RenderPassDesc pass;
            pass.colorAttachments[0].loadAction = 2;
            pass.colorAttachments[0].storeAction = 1;
            pass.colorAttachments[0].clearValue = 0x000000FFu;
            StageRenderer renderer(device);
            auto commands = device->mainCommandQueue()->commandBuffer();
            auto encoder = commands->renderEncoder(device->createPassDescription(pass), target);
            renderer.draw(stage, encoder, 200, 200, 0.0f);
            encoder->endEncoding();
            commands->commit();
            // The pixels are valid only once the GPU work is done, so the read waits for the
            // committed commands.
            commands->waitUntilCompleted();
            std::vector<uint8_t> pixels(200 * 200 * 4);
            ASSERT_TRUE(static_cast<GlFramebuffer*>(target.get())
                            ->readPixels(0, 0, 200, 200, pixels.data(), pixels.size(), 200 * 4));
            for (const Probe& probe : probes) {
                SCOPED_TRACE(testing::Message() << probe.x << ", " << probe.y);
                // Four bytes per pixel, 200 pixels per row: for 39,-50 the offset is (50 * 200 +
                // 139) * 4 = 40556.
                const uint8_t* p = &pixels[(static_cast<size_t>(100 + probe.y) * 200 + static_cast<size_t>(100 + probe.x)) * 4];
                const Rgb want = actions ? probe.withActions : probe.without;
                // Red, green and blue are compared with a tolerance of 2 for rounding; alpha is
                // left out.
                for (int i = 0; i < 3; ++i) {
                    EXPECT_NEAR(p[i], want[i], 2);
                }
            }
            // The card lives on the stack and the stage outlives it, so it has to leave the root
            // before this block ends; otherwise the root would keep a pointer to a destroyed card.
            stage.root().removeAllChildren();
        }
        setMainStage(nullptr);
    }
    // Both rounds share the device, so it is shut down after the loop.
    device->shutdown();
}

} // namespace
} // namespace ql::test
