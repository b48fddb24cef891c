/*
 * Checks opening a window, feeding it synthetic input and showing it pixel frames. The first test
 * expects every open to fail, while the fixture's tests work on a real 320x200 window on a shared
 * Xvfb server and are skipped when that server is not running. Pushed input comes back through
 * pollEvent, and drainWindowEvents collects it into a list that is checked by index. DISPLAY is
 * shared by the whole process, so the refusal test saves it before changing it.
 */
#include "port/window/Window.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "XvfbDisplay.h"

namespace ql {
namespace {

// Polls until the queue is empty. Focus and resize events are dropped because the window system
// can send them at moments a test does not control, and they would shift the indexes the tests
// rely on.
std::vector<WindowEvent> drainWindowEvents(Window& window) {
    std::vector<WindowEvent> events;
    WindowEvent event;
    while (window.pollEvent(event)) {
        if (event.kind != WindowEvent::Kind::kFocusGained && event.kind != WindowEvent::Kind::kFocusLost &&
            event.kind != WindowEvent::Kind::kResized) {
            events.push_back(event);
        }
    }
    return events;
}

TEST(WindowTest, SizesOutsideTheRangeAndAMissingDisplayAreRefused) {
    const struct {
        int width;
        int height;
        bool display;
        const char* reason;
    } cases[] = {
        {0, 100, true, "the window size must be 1 to 16384 pixels a side"},
        {100, 16385, true, "the window size must be 1 to 16384 pixels a side"},
        {-5, -5, true, "the window size must be 1 to 16384 pixels a side"},
        {320, 200, false, "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)"},
    };
    const char* saved = std::getenv("DISPLAY");
    // Copied into a string because the setenv and unsetenv calls below may invalidate the pointer
    // that getenv returned.
    const std::string display = saved != nullptr ? saved : "";
    for (const auto& c : cases) {
        // The size cases name a display, so the message they expect can only come from the size
        // check; the last case has a valid size and removes both variables.
        if (c.display) {
            ::setenv("DISPLAY", ":99999", 1);
        } else {
            ::unsetenv("DISPLAY");
            ::unsetenv("WAYLAND_DISPLAY");
        }
        Window::Options options;
        options.width = c.width;
        options.height = c.height;
        std::string error;
        EXPECT_EQ(Window::open(options, error), nullptr) << c.width << "x" << c.height;
        EXPECT_EQ(error, c.reason);
    }
    if (!display.empty()) ::setenv("DISPLAY", display.c_str(), 1);
    else ::unsetenv("DISPLAY");
}

class WindowOnXvfbTest : public ::testing::Test {
protected:
    void SetUp() override {
        XvfbDisplay& display = XvfbDisplay::shared();
        // A skip or a failed ASSERT in SetUp keeps the test body from running, so the tests may
        // use window_ without checking it.
        if (!display.running()) GTEST_SKIP() << display.reason();
        Window::Options options;
        options.width = 320;
        options.height = 200;
        std::string error;
        window_ = Window::open(options, error);
        ASSERT_NE(window_, nullptr) << error;
    }
    // Destroyed with the fixture object, which GoogleTest makes anew for each test, so the next
    // open does not meet the one-window limit.
    std::unique_ptr<Window> window_;
};

TEST_F(WindowOnXvfbTest, QueuedInputComesOutAsPlainEvents) {
    EXPECT_EQ(window_->width(), 320);
    EXPECT_EQ(window_->height(), 200);
    EXPECT_EQ(window_->driverName(), "x11");
    // One window at a time.
    std::string error;
    EXPECT_EQ(Window::open(Window::Options{}, error), nullptr);
    EXPECT_EQ(error, "a window is already open");

    // Discards whatever opening the window has queued, so that index 0 below is the tap.
    drainWindowEvents(*window_);
    ASSERT_TRUE(window_->pushTap(12.0f, 34.0f));
    ASSERT_TRUE(window_->pushKey(WindowEvent::Key::kLeft, true));
    ASSERT_TRUE(window_->pushKey(WindowEvent::Key::kSelectAll, false));
    ASSERT_TRUE(window_->pushKey(WindowEvent::Key::kOther, false));
    // 30 ASCII bytes and a two-byte letter: the letter does not fit the event's 31 bytes and is left out.
    const std::string longText = std::string(30, 'a') + "\xC3\xA9";
    ASSERT_TRUE(window_->pushText(longText));
    ASSERT_TRUE(window_->pushClose());
    const std::vector<WindowEvent> events = drainWindowEvents(*window_);
    // Six pushes give seven events, because a tap becomes a pointer-down and a pointer-up.
    ASSERT_EQ(events.size(), 7u);
    EXPECT_EQ(events[0].kind, WindowEvent::Kind::kPointerDown);
    EXPECT_EQ(events[0].pointer, 0);
    EXPECT_FLOAT_EQ(events[0].x, 12.0f);
    EXPECT_FLOAT_EQ(events[0].y, 34.0f);
    EXPECT_EQ(events[1].kind, WindowEvent::Kind::kPointerUp);
    EXPECT_EQ(events[2].kind, WindowEvent::Kind::kKeyDown);
    EXPECT_EQ(events[2].key, WindowEvent::Key::kLeft);
    EXPECT_TRUE(events[2].shift);
    EXPECT_EQ(events[3].key, WindowEvent::Key::kSelectAll);
    EXPECT_FALSE(events[3].shift);
    EXPECT_EQ(events[4].key, WindowEvent::Key::kOther);
    EXPECT_EQ(events[5].kind, WindowEvent::Kind::kText);
    EXPECT_EQ(events[5].text, std::string(30, 'a'));
    EXPECT_EQ(events[6].kind, WindowEvent::Kind::kClose);
}

TEST_F(WindowOnXvfbTest, PixelFramesMustMatchTheirSize) {
    // Four bytes per pixel: 64 * 32 * 4 = 8192 bytes.
    std::vector<uint8_t> frame(64 * 32 * 4, 0x80);
    EXPECT_TRUE(window_->showPixels(frame.data(), 64, 32));
    EXPECT_FALSE(window_->showPixels(nullptr, 64, 32));
    EXPECT_FALSE(window_->showPixels(frame.data(), 0, 32));
    EXPECT_FALSE(window_->showPixels(frame.data(), 64, 16385));
    // No GL context on a window opened without OpenGL.
    std::string error;
    EXPECT_FALSE(window_->createGlContext(3, error));
    EXPECT_EQ(error, "the window was opened without OpenGL");
    EXPECT_TRUE(window_->setClipboardText("copied"));
    EXPECT_EQ(window_->clipboardText(), "copied");
}

} // namespace
} // namespace ql
