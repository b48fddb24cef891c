#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

// A desktop window (SDL2) for the client: it opens only where a real display answers (an X11 or Wayland
// server), hands out its input as plain events (pointer positions in the drawable's pixels), and either
// carries an OpenGL ES context (made here, then made current on the render device's own thread) or shows
// RGBA pixel frames given to it. One window per process at a time. Main thread only, except the four GL
// calls marked as such.

namespace ql {

struct WindowEvent {
    enum class Kind {
        kPointerDown,  // a left mouse button or a finger goes down
        kPointerMove,  // a held pointer moves
        kPointerUp,    // it is lifted
        kKeyDown,      // an editing key (see key)
        kText,         // committed text (UTF-8)
        kComposition,  // text being composed by an input method (UTF-8; empty ends it)
        kResized,      // the drawable's new size in pixels (width, height)
        kClose,        // the user closes the window
        kFocusLost,
        kFocusGained,
    };
    // The editing keys a text entry understands; kOther for every other key.
    // Control (or the command key) with A, V and C selects all, pastes and copies; with an arrow it moves by
    // words.
    enum class Key {
        kOther, kBackspace, kReturn, kLeft, kRight, kHome, kEnd, kEscape, kSelectAll, kUp, kDown,
        kPaste, kCopy, kDeleteForward, kWordLeft, kWordRight,
        // The developer keys of a running UI test: Ctrl+H lists the screen's buttons, Ctrl+O pauses or
        // resumes the test.
        kTestButtons, kTestPause,
    };

    Kind kind = Kind::kClose;
    // Pointer events: 0 for the mouse, 1 .. kMaxFingers for fingers (held from down to up).
    int pointer = 0;
    float x = 0.0f;
    float y = 0.0f;
    float pressure = 0.0f;
    Key key = Key::kOther;
    bool shift = false;
    std::string text;
    // A composition's own caret: its start in code points of the composed text (-1: at its end) and the
    // length of the selection there.
    int compositionStart = -1;
    int compositionLength = 0;
    int width = 0;
    int height = 0;
};

class Window {
public:
    static constexpr int kMaxFingers = 10;
    static constexpr int kMaxSide = 16384;

    struct Options {
        std::string title = "QL";
        int width = 1136;
        int height = 640;
        // The window carries an OpenGL ES context (createGlContext); else it shows pixel frames.
        bool openGl = false;
        bool hidden = false;
    };

    // Opens the window; null, with the reason in error, when no display answers (no server, or only
    // SDL's off-screen and dummy drivers), the size is outside 1 .. kMaxSide, or a window is already open.
    static std::unique_ptr<Window> open(const Options& options, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // The next event of the window's queue; false when the queue is empty.
    bool pollEvent(WindowEvent& out);
    // Puts a tap (left button down, then up, at x, y in pixels) into the window's event queue, as the
    // platform would; false when the queue refuses it.
    bool pushTap(float x, float y);
    // Puts the close request into the queue.
    bool pushClose();
    // Puts the window's loss (false) or gain (true) of the keyboard focus into the queue.
    bool pushFocus(bool gained);
    // Puts committed text (UTF-8, at most 31 bytes, cut at a character boundary) / one press of an
    // editing key into the queue.
    bool pushText(const std::string& text);
    bool pushKey(WindowEvent::Key key, bool shift);
    void setTitle(const std::string& title);
    std::string title() const;
    // Asks for a new size; the resize event follows once the display has done it.
    void setSize(int width, int height);

    // The drawable's size in pixels.
    int width() const;
    int height() const;
    // Drawable pixels per window unit (1 on a display without scaling).
    float pixelScale() const;
    // The display's refresh rate in Hz, 0 when it does not say.
    int refreshRate() const;
    // The name of the display driver in use ("x11", "wayland").
    std::string driverName() const;

    // OpenGL ES (windows opened with openGl): makes a context of the major version (3 or 2) and leaves it
    // current nowhere; false, with the reason, when the driver offers none.
    bool createGlContext(int majorVersion, std::string& error);
    bool hasGlContext() const { return glContext_ != nullptr; }
    // Any thread (the render device's): the context becomes current there / leaves it; the back buffer
    // is shown; a GL entry point.
    bool makeGlCurrent();
    void releaseGl();
    void swapGl();
    void* glProcAddress(const char* name) const;

    // Windows without GL: shows one frame of width x height RGBA pixels (top row first), scaled to the
    // window; false when the pixels do not match the size or the window cannot show them.
    bool showPixels(const uint8_t* rgba, int width, int height);

    // The input method forgets what it was composing (the game replaced the text under it).
    void clearComposition();

    // The system clipboard.
    bool setClipboardText(const std::string& text);
    std::string clipboardText() const;

private:
    Window() = default;
    void drawableSize(int& width, int& height) const;
    int fingerSlot(int64_t finger, bool claim);
    void releaseFinger(int slot);

    void* window_ = nullptr;
    void* glContext_ = nullptr;
    bool openGl_ = false;
    bool mouseDown_ = false;
    std::array<int64_t, kMaxFingers> fingers_{};
    std::array<bool, kMaxFingers> fingerUsed_{};
};

} // namespace ql
