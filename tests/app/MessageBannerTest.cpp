#include "app/MessageBanner.h"

#include <gtest/gtest.h>

using namespace ql;

namespace {

struct RootScope {
    explicit RootScope(float w, float h) : saved(nativeRootView().width), savedH(nativeRootView().height) {
        nativeRootView().width = w;
        nativeRootView().height = h;
        ButtonPasser::setBannerCallback(nullptr);
    }
    ~RootScope() {
        nativeRootView().width = saved;
        nativeRootView().height = savedH;
        ButtonPasser::setBannerCallback(nullptr);
    }
    float saved, savedH;
};

} // namespace

// The panel's size and place follow its text and button; it is built invisible, rounded, unattached, and
// the text view is its last subview.
TEST(MessageBanner, PanelSizedAroundTextAndButton) {
    RootScope root(1136.0f, 640.0f);
    int presses = 0;
    MessageBanner banner({String("Saved"), String("OK"), 7, [&] { ++presses; }});
    const NativeView& panel = *banner.panel();
    ASSERT_EQ(panel.subviews.size(), 2u);
    const NativeView& button = *panel.subviews[0];
    const NativeView& text = *panel.subviews[1];
    EXPECT_EQ(text.kind, NativeView::Kind::kTextField);
    EXPECT_EQ(button.kind, NativeView::Kind::kButton);
    EXPECT_EQ(button.controlEvents, 64u);
    const float W = text.width + 18 + 9 + button.width + 18;
    const float H = text.height + 18;
    EXPECT_FLOAT_EQ(panel.width, W);
    EXPECT_FLOAT_EQ(panel.height, H);
    EXPECT_FLOAT_EQ(panel.centreX(), 568.0f);
    EXPECT_FLOAT_EQ(panel.centreY(), 640.0f - 2 * H);
    EXPECT_FLOAT_EQ(text.centreX(), text.width * 0.5f + 18);
    EXPECT_FLOAT_EQ(button.centreX(), W - (button.width * 0.5f + 18));
    EXPECT_FLOAT_EQ(button.centreY(), H * 0.5f);
    EXPECT_FLOAT_EQ(panel.alpha, 0.0f);
    EXPECT_FLOAT_EQ(panel.backgroundAlpha, 0.7f);
    EXPECT_FLOAT_EQ(panel.cornerRadius, 8.0f);
    EXPECT_EQ(panel.superview, nullptr);
    EXPECT_EQ(banner.setting(), 7);
    EXPECT_FALSE(text.userInteraction);
    EXPECT_EQ(text.textColour, 0xFFFFFFFFu);

    MessageBanner plain({String("Saved"), String(), 0, nullptr});
    ASSERT_EQ(plain.panel()->subviews.size(), 1u);
    EXPECT_FLOAT_EQ(plain.panel()->width, text.width + 36);
}

// The button's action calls the latest banner callback; a banner without a button leaves it in place.
TEST(MessageBanner, ButtonCallsTheLatestBannerCallback) {
    RootScope root(320.0f, 480.0f);
    ButtonPasser::buttonPassthrough(); // none set: nothing happens
    int first = 0, second = 0;
    MessageBanner a({String("One"), String("Go"), 0, [&] { ++first; }});
    MessageBanner b({String("Two"), String("Go"), 0, [&] { ++second; }});
    MessageBanner c({String("Three"), String(), 0, [&] { first += 100; }});
    ButtonPasser::buttonPassthrough(); // a tap on banner a's button
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
}
