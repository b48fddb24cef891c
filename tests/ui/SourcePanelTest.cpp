/*
 * Builds a SourcePanel over a stub listener and checks its text, its backdrop's size and where
 * taps end up, then counts the errors logged when there is no text. The stub answers lookups and
 * counts button calls, so both directions between panel and source are observed.
 */
#include <gtest/gtest.h>

#include "LogCapture.h"
#include "render/device/null/NullContext.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/SourcePanel.h"
#include "ui/Stage.h"
#include "ui/StageRenderer.h"
#include "ui/TouchDispatcher.h"

namespace ql::test {
namespace {

struct Source : SourceListener {
    String text;
    int presses = 0;
    // Any other key yields an empty string, so the text check also proves which key the panel asks
    // for.
    String lookupText(const String& key) const override { return key == String(SourcePanel::kTextKey) ? text : String(); }
    void onButton(Button&) override { ++presses; }
};

TEST(SourcePanel, ItsBackdropCoversOneAndAHalfScreensAndItsButtonReachesTheSource) {
    Source source;
    source.text = String("Two new rewards are waiting.");
    std::shared_ptr<ql3dContext> device = createNullContext();
    BatchRenderer renderer{device};
    Stage stage;
    TouchDispatcher touches;
    touches.addReceiver(&stage);
    SourcePanel panel(&source);
    EXPECT_EQ(panel.text(), source.text);
    float width = 0.0f, height = 0.0f;
    PopupManager::usableScreen(width, height);
    ASSERT_NE(panel.backdrop(), nullptr);
    const QuadRect box = panel.backdrop()->getBounds();
    EXPECT_FLOAT_EQ(box.right - box.left, width * 1.5f);
    EXPECT_FLOAT_EQ(box.bottom - box.top, height * 1.5f);
    // With a width of 400 the box runs from -100 to 500.
    EXPECT_FLOAT_EQ((box.left + box.right) * 0.5f, width * 0.5f); // centred on the screen
    EXPECT_TRUE(panel.backdrop()->isInteractive());
    stage.root().addChild(&panel);
    // Touches hit only what the last frame drew, so one frame must precede the taps.
    renderer.beginFrame(static_cast<int>(width), static_cast<int>(height));
    stage.drawFrame(renderer, static_cast<int>(width), static_cast<int>(height), 0.0f);
    renderer.endFrame();
    // The OK button sits 20..50 below the centre.
    touches.touchBegan(1, width * 0.5f, height * 0.5f + 35.0f);
    touches.touchEnded(1, width * 0.5f, height * 0.5f + 35.0f);
    EXPECT_EQ(source.presses, 1);
    // A tap on the backdrop alone reaches nothing.
    touches.touchBegan(2, 5.0f, 5.0f);
    touches.touchEnded(2, 5.0f, 5.0f);
    EXPECT_EQ(source.presses, 1);
    // The panel is destroyed before the stage, being declared later, so it is detached first.
    stage.root().removeChild(&panel);
}

TEST(SourcePanel, AnEmptyTextIsReported) {
    Source source;
    EXPECT_EQ(errorsDuring([&] { SourcePanel panel(&source); }), 1);
    // A null source must be survived and reported once, like the empty text.
    EXPECT_EQ(errorsDuring([&] { SourcePanel panel(nullptr); }), 1);
}

} // namespace
} // namespace ql::test
