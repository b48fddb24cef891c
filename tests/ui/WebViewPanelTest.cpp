#include <gtest/gtest.h>

#include <string>

#include "ui/Button.h"
#include "ui/WebViewPanel.h"

namespace ql::test {
namespace {

struct WebViewPanelTestView : IWebViewHandle {
    std::string calls;
    bool back = false;
    void show(float x, float y, float width, float height) override {
        // Coordinates are truncated to whole numbers, so the expected strings hold no decimals.
        // Every call ends in a semicolon and is appended, so one comparison checks both order and
        // count.
        calls += "show " + std::to_string(static_cast<int>(x)) + "," + std::to_string(static_cast<int>(y)) + " " +
                 std::to_string(static_cast<int>(width)) + "x" + std::to_string(static_cast<int>(height)) + ";";
    }
    void hide() override { calls += "hide;"; }
    bool canGoBack() const override { return back; }
};

TEST(WebViewPanel, HidesWhileBusyAndShowsAgainAfterTheDelay) {
    WebViewPanelTestView view;
    Sprite further, back;
    WebViewPanel panel(&view, &further, nullptr, &back);
    WebViewController& c = panel.controller();
    c.x = 10;
    c.y = 20;
    c.width = 300;
    c.height = 200;
    panel.update(0.05f); // hidden, not busy: shown at once (no delay yet)
    EXPECT_EQ(view.calls, "show 10,20 300x200;");
    EXPECT_FALSE(further.isVisible());
    c.busy = true;
    panel.update(0.05f);
    EXPECT_EQ(view.calls, "show 10,20 300x200;hide;");
    // The busy frame starts the full 0.2 s wait; its own 0.05 s is not taken off.
    EXPECT_FLOAT_EQ(panel.delay(), 0.2f);
    EXPECT_FALSE(further.isVisible()); // busy
    c.busy = false;
    panel.update(0.1f);
    EXPECT_TRUE(further.isVisible()); // neither busy nor shown
    EXPECT_FALSE(c.shown);
    // The wait runs 0.2, 0.1, 0, and the view returns in the same update that uses it up.
    panel.update(0.1f);
    EXPECT_TRUE(c.shown);
    EXPECT_EQ(view.calls, "show 10,20 300x200;hide;show 10,20 300x200;");
    EXPECT_FALSE(back.isVisible());
    view.back = true;
    panel.update(0.0f);
    EXPECT_TRUE(back.isVisible());
}

TEST(WebViewPanel, TimingHidesTheViewOnlyPastTwoSeconds) {
    WebViewPanelTestView view;
    WebViewPanel panel(&view, nullptr, nullptr, nullptr);
    panel.update(0.0f);
    ASSERT_TRUE(panel.controller().shown);
    panel.controller().timing = true;
    // Four steps of 0.5 add up to exactly 2.0 in floating point, so this tests the limit itself;
    // the next 0.01 passes it.
    for (int i = 0; i < 4; ++i) panel.update(0.5f); // 2.0 s: not more than 2
    EXPECT_TRUE(panel.controller().shown);
    EXPECT_FLOAT_EQ(panel.controller().elapsed, 2.0f);
    panel.update(0.01f);
    EXPECT_FALSE(panel.controller().shown);
    // While timing goes on it stays hidden, whatever the delay.
    for (int i = 0; i < 10; ++i) panel.update(0.1f);
    EXPECT_FALSE(panel.controller().shown);
    EXPECT_TRUE(panel.onTouchEnd(TouchEvent()));
}

// Each frame the first part is whitened, and a back button is enabled exactly while the view can go back.
TEST(WebViewPanel, WhitensItsFirstPartAndEnablesTheBackButton) {
    WebViewPanelTestView view;
    Sprite further;
    Button back;
    WebViewPanel panel(&view, &further, nullptr, &back);
    ColorTransform tint;
    tint.setMultiplyRgb(0.5f, 0.25f, 0.0f);
    tint.setAlpha(0.5f);
    further.setColorTransform(tint);
    panel.update(0.0f);
    EXPECT_EQ(further.getColorTransform().multiplyRed, 255);
    EXPECT_EQ(further.getColorTransform().multiplyGreen, 255);
    EXPECT_EQ(further.getColorTransform().multiplyBlue, 255);
    // 0.5 of 255 is 127.5, stored as 127. Only the three colour multipliers are overwritten.
    EXPECT_EQ(further.getColorTransform().multiplyAlpha, 127); // the alpha is left
    EXPECT_FALSE(back.isEnabled());
    view.back = true;
    panel.update(0.0f);
    EXPECT_TRUE(back.isEnabled());
    EXPECT_TRUE(back.isVisible());
    view.back = false;
    panel.update(0.0f);
    EXPECT_FALSE(back.isEnabled());
}

} // namespace
} // namespace ql::test
