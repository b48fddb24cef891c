/*
 * Runs the process's single SDL window: its opening, input, OpenGL ES context and plain pixel
 * frames. open claims windowOpenFlag and starts the video subsystem, and the destructor gives both
 * back. pollEvent turns SDL's queue into WindowEvents with positions in pixels, and the push
 * methods put made-up events into that same queue, so they take the same path as real input. A
 * window shows frames either through its GL context or through showPixels, as chosen when it is
 * opened.
 */
#include "port/window/Window.h"

#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

namespace ql {

namespace {

// One window per process: SDL's video subsystem is set up with it and shut down with it.
std::atomic<bool> windowOpenFlag{false};

// Other SDL drivers, such as "dummy", start without showing anything on a screen, so they do not
// count; neither does a null name.
bool windowDriverIsReal(const char* name) {
    return name != nullptr && (std::strcmp(name, "x11") == 0 || std::strcmp(name, "wayland") == 0);
}

// A variable that is set but empty counts as not set.
bool windowEnvironmentHasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 != nullptr && *x11 != '\0') || (wayland != nullptr && *wayland != '\0');
}

// Letters matter here just as shortcuts: V without control gives kOther, and the typed character
// arrives separately as an SDL_TEXTINPUT event. pushKey holds the reverse mapping, so a key added
// here needs its counterpart there.
WindowEvent::Key windowKeyOf(const SDL_Keysym& key) {
    // The GUI key (Command or Super) counts as control, on either side of the keyboard.
    const bool control = (key.mod & (KMOD_CTRL | KMOD_GUI)) != 0;
    switch (key.sym) {
    case SDLK_BACKSPACE: return WindowEvent::Key::kBackspace;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return WindowEvent::Key::kReturn;
    case SDLK_LEFT: return control ? WindowEvent::Key::kWordLeft : WindowEvent::Key::kLeft;
    case SDLK_RIGHT: return control ? WindowEvent::Key::kWordRight : WindowEvent::Key::kRight;
    case SDLK_DELETE: return WindowEvent::Key::kDeleteForward;
    case SDLK_v: return control ? WindowEvent::Key::kPaste : WindowEvent::Key::kOther;
    case SDLK_c: return control ? WindowEvent::Key::kCopy : WindowEvent::Key::kOther;
    case SDLK_UP: return WindowEvent::Key::kUp;
    case SDLK_DOWN: return WindowEvent::Key::kDown;
    case SDLK_HOME: return WindowEvent::Key::kHome;
    case SDLK_END: return WindowEvent::Key::kEnd;
    case SDLK_ESCAPE: return WindowEvent::Key::kEscape;
    case SDLK_a: return control ? WindowEvent::Key::kSelectAll : WindowEvent::Key::kOther;
    case SDLK_h: return control ? WindowEvent::Key::kTestButtons : WindowEvent::Key::kOther;
    case SDLK_o: return control ? WindowEvent::Key::kTestPause : WindowEvent::Key::kOther;
    default: return WindowEvent::Key::kOther;
    }
}

} // namespace

std::unique_ptr<Window> Window::open(const Options& options, std::string& error) {
    // The message spells the limit out as text, so it has to change together with kMaxSide.
    if (options.width < 1 || options.height < 1 || options.width > kMaxSide || options.height > kMaxSide) {
        error = "the window size must be 1 to 16384 pixels a side";
        return nullptr;
    }
    if (!windowEnvironmentHasDisplay()) {
        error = "no display (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        return nullptr;
    }
    // The exchange tests and claims in one step, so of two threads opening at once just one gets
    // through. From here on each failing return has to store false again, or no window could be
    // opened for the rest of the process.
    if (windowOpenFlag.exchange(true)) {
        error = "a window is already open";
        return nullptr;
    }
    // The game owns the process's signals; touches and mouse stay apart (no synthesised copies); the GL
    // context comes from EGL on X11 as well.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Pixel frames go straight to the window's own surface (no GL renderer behind it).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display: ") + SDL_GetError();
        windowOpenFlag.store(false);
        return nullptr;
    }
    // The driver is known only after the subsystem has started. This catches an SDL_VIDEODRIVER
    // setting that picks a driver without a screen although DISPLAY is set.
    if (!windowDriverIsReal(SDL_GetCurrentVideoDriver())) {
        const char* driver = SDL_GetCurrentVideoDriver();
        // Built before the subsystem is shut down, while the driver's name can still be read.
        error = std::string("no display (only the ") + (driver != nullptr ? driver : "none") + " video driver)";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        windowOpenFlag.store(false);
        return nullptr;
    }
    // With high DPI allowed, the window's size in SDL's units can differ from its size in pixels;
    // pixelScale gives the ratio.
    Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= options.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (options.openGl) {
        flags |= SDL_WINDOW_OPENGL;
        // SDL chooses the window's pixel format when it creates the window, so these attributes
        // have to be set before SDL_CreateWindow. Depth and stencil ask for no bits.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    }
    SDL_Window* window = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                          options.width, options.height, flags);
    if (window == nullptr) {
        error = std::string("the window could not be made: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        windowOpenFlag.store(false);
        return nullptr;
    }
    std::unique_ptr<Window> result(new Window());
    // From here the destructor does the cleanup: it shuts down the subsystem and clears the flag
    // only when window_ is set.
    result->window_ = window;
    result->openGl_ = options.openGl;
    return result;
}

// The order is the reverse of the opening: context, window, subsystem, flag. The flag goes last so
// that another open cannot start while SDL's video is still shutting down.
Window::~Window() {
    auto* window = static_cast<SDL_Window*>(window_);
    if (glContext_ != nullptr) {
        SDL_GL_DeleteContext(static_cast<SDL_GLContext>(glContext_));
        glContext_ = nullptr;
    }
    if (window != nullptr) {
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        windowOpenFlag.store(false);
    }
}

// The size in pixels, from the call that suits how the window is drawn. It starts at 0 by 0, which
// is what the caller gets if SDL writes nothing.
void Window::drawableSize(int& width, int& height) const {
    width = 0;
    height = 0;
    auto* window = static_cast<SDL_Window*>(window_);
    if (openGl_) {
        SDL_GL_GetDrawableSize(window, &width, &height);
    } else {
        SDL_GetWindowSizeInPixels(window, &width, &height);
    }
}

int Window::width() const {
    int w = 0;
    int h = 0;
    drawableSize(w, h);
    return w;
}

int Window::height() const {
    int w = 0;
    int h = 0;
    drawableSize(w, h);
    return h;
}

// Pixels per window unit, measured on the width and used for both axes: 1600 pixels over 800 units
// give 2. The fallback of 1 keeps the result above zero, which pushTap needs because it divides by
// it.
float Window::pixelScale() const {
    int units = 0;
    int h = 0;
    SDL_GetWindowSize(static_cast<SDL_Window*>(window_), &units, &h);
    const int pixels = width();
    return units > 0 && pixels > 0 ? static_cast<float>(pixels) / static_cast<float>(units) : 1.0f;
}

// In Hz; 0 means the rate is not known, whether the display, its mode or the rate itself is
// missing.
int Window::refreshRate() const {
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(static_cast<SDL_Window*>(window_));
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0) return 0;
    return mode.refresh_rate > 0 ? mode.refresh_rate : 0;
}

std::string Window::driverName() const {
    const char* name = SDL_GetCurrentVideoDriver();
    return name != nullptr ? name : "";
}

// Maps SDL's finger id to a small number that stays the same while the finger is down. With
// fingers A and B in slots 0 and 1, lifting A frees 0 for the next finger and B keeps 1. Known
// fingers are looked up first, so a second down of the same finger does not take a second slot.
int Window::fingerSlot(int64_t finger, bool claim) {
    for (int i = 0; i < kMaxFingers; ++i) {
        // The used mark has to be checked too, because releaseFinger leaves the old id in
        // fingers_.
        if (fingerUsed_[static_cast<size_t>(i)] && fingers_[static_cast<size_t>(i)] == finger) return i;
    }
    // A move or lift of a finger that got no slot ends here, and pollEvent skips it.
    if (!claim) return -1;
    for (int i = 0; i < kMaxFingers; ++i) {
        if (!fingerUsed_[static_cast<size_t>(i)]) {
            fingerUsed_[static_cast<size_t>(i)] = true;
            fingers_[static_cast<size_t>(i)] = finger;
            return i;
        }
    }
    return -1; // more fingers than slots: the extra ones are dropped
}

void Window::releaseFinger(int slot) {
    if (slot >= 0 && slot < kMaxFingers) fingerUsed_[static_cast<size_t>(slot)] = false;
}

// Returns one event per call, so the caller repeats it until it gives false. Events of no interest
// are passed over inside the loop and do not end it; out is reset for each one, so nothing carries
// over from a skipped event.
bool Window::pollEvent(WindowEvent& out) {
    auto* window = static_cast<SDL_Window*>(window_);
    const Uint32 ownId = SDL_GetWindowID(window);
    const float scale = pixelScale();
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        out = WindowEvent{};
        switch (event.type) {
        case SDL_QUIT:
            out.kind = WindowEvent::Kind::kClose;
            return true;
        case SDL_WINDOWEVENT:
            // An event for some other SDL window of the process is not about this one.
            if (event.window.windowID != ownId) break;
            if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                out.kind = WindowEvent::Kind::kResized;
                // The size is read again in pixels, because the event itself carries window units.
                out.width = width();
                out.height = height();
                return true;
            }
            if (event.window.event == SDL_WINDOWEVENT_CLOSE) {
                out.kind = WindowEvent::Kind::kClose;
                return true;
            }
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                out.kind = WindowEvent::Kind::kFocusLost;
                return true;
            }
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                out.kind = WindowEvent::Kind::kFocusGained;
                return true;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            if (event.button.which == SDL_TOUCH_MOUSEID || event.button.button != SDL_BUTTON_LEFT) break;
            // True when a down comes while the button is held, or an up while it is not. What gets
            // through therefore alternates between down and up.
            if ((event.type == SDL_MOUSEBUTTONDOWN) == mouseDown_) break; // a repeat or an unmatched up
            mouseDown_ = event.type == SDL_MOUSEBUTTONDOWN;
            out.kind = mouseDown_ ? WindowEvent::Kind::kPointerDown : WindowEvent::Kind::kPointerUp;
            out.x = static_cast<float>(event.button.x) * scale;
            out.y = static_cast<float>(event.button.y) * scale;
            return true;
        case SDL_MOUSEMOTION:
            // Without the button held there is no pointer to move, so hovering is not reported.
            if (event.motion.which == SDL_TOUCH_MOUSEID || !mouseDown_) break;
            out.kind = WindowEvent::Kind::kPointerMove;
            out.x = static_cast<float>(event.motion.x) * scale;
            out.y = static_cast<float>(event.motion.y) * scale;
            return true;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Only a down may claim a slot; moves and lifts have to find the one their finger
            // already holds.
            const int slot = fingerSlot(event.tfinger.fingerId, event.type == SDL_FINGERDOWN);
            if (slot < 0) break;
            out.kind = event.type == SDL_FINGERDOWN   ? WindowEvent::Kind::kPointerDown
                       : event.type == SDL_FINGERUP ? WindowEvent::Kind::kPointerUp
                                                    : WindowEvent::Kind::kPointerMove;
            // Fingers count from 1, so slot 0 is pointer 1. Mouse events leave the field at its
            // default.
            out.pointer = 1 + slot;
            // SDL gives finger positions as fractions of the window, not in units, so they are
            // multiplied by the pixel size and not by scale: 0.5 on a width of 1600 is 800.
            out.x = event.tfinger.x * static_cast<float>(width());
            out.y = event.tfinger.y * static_cast<float>(height());
            out.pressure = event.tfinger.pressure;
            // Freed after the slot number has gone into the event, so the lift still carries the
            // finger's own pointer.
            if (event.type == SDL_FINGERUP) releaseFinger(slot);
            return true;
        }
        case SDL_KEYDOWN:
            out.kind = WindowEvent::Kind::kKeyDown;
            out.key = windowKeyOf(event.key.keysym);
            out.shift = (event.key.keysym.mod & KMOD_SHIFT) != 0;
            return true;
        case SDL_TEXTINPUT:
            out.kind = WindowEvent::Kind::kText;
            // The length is bounded by SDL's fixed array, in case no zero byte ends the text
            // within it.
            out.text.assign(event.text.text, strnlen(event.text.text, sizeof(event.text.text)));
            return true;
        case SDL_TEXTEDITING:
            out.kind = WindowEvent::Kind::kComposition;
            out.text.assign(event.edit.text, strnlen(event.edit.text, sizeof(event.edit.text)));
            out.compositionStart = event.edit.start;
            out.compositionLength = event.edit.length;
            return true;
        default:
            break;
        }
    }
    return false;
}

// Queues a press and a release of the left button at a point in pixels. The point is divided by
// the scale that pollEvent multiplies by: at scale 2, 300 is sent as 150 and read back as 300.
// Fractions of a unit are cut off, so 301 also comes back as 300.
bool Window::pushTap(float x, float y) {
    auto* window = static_cast<SDL_Window*>(window_);
    const float scale = pixelScale();
    SDL_Event event{};
    event.button.windowID = SDL_GetWindowID(window);
    // Any id but SDL_TOUCH_MOUSEID will do; pollEvent ignores that one.
    event.button.which = 0;
    event.button.button = SDL_BUTTON_LEFT;
    event.button.clicks = 1;
    event.button.x = static_cast<Sint32>(x / scale);
    event.button.y = static_cast<Sint32>(y / scale);
    event.type = SDL_MOUSEBUTTONDOWN;
    event.button.type = SDL_MOUSEBUTTONDOWN;
    event.button.state = SDL_PRESSED;
    // SDL_PushEvent returns 1 when the event was queued, 0 when a filter dropped it and a negative
    // number on an error.
    if (SDL_PushEvent(&event) != 1) return false;
    event.type = SDL_MOUSEBUTTONUP;
    event.button.type = SDL_MOUSEBUTTONUP;
    event.button.state = SDL_RELEASED;
    return SDL_PushEvent(&event) == 1;
}

bool Window::pushClose() {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    // The window's own id is needed, or pollEvent would skip the event as another window's.
    event.window.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(window_));
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    return SDL_PushEvent(&event) == 1;
}

// Only the event is made; the desktop's real focus does not change.
bool Window::pushFocus(bool gained) {
    SDL_Event event{};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(window_));
    event.window.event = gained ? SDL_WINDOWEVENT_FOCUS_GAINED : SDL_WINDOWEVENT_FOCUS_LOST;
    return SDL_PushEvent(&event) == 1;
}

bool Window::pushText(const std::string& text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    event.text.type = SDL_TEXTINPUT;
    event.text.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(window_));
    // One byte is left for the closing zero, and longer text is cut without a failure. SDL's array
    // has 32 bytes, so 31 fit: with 30 ASCII letters and a two-byte character the cut falls inside
    // that character, and the loop below goes back to 30.
    size_t length = std::min(text.size(), sizeof(event.text.text) - 1);
    // Never half a UTF-8 sequence: back off continuation bytes at the cut.
    while (length > 0 && length < text.size() && (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
        --length;
    }
    std::memcpy(event.text.text, text.data(), length);
    event.text.text[length] = '\0';
    return SDL_PushEvent(&event) == 1;
}

// Builds the key press that windowKeyOf turns back into the same key, adding control where that
// mapping asks for it: kWordLeft is sent as Left with control. No text event goes with it;
// pushText does that.
bool Window::pushKey(WindowEvent::Key key, bool shift) {
    SDL_Keycode code = SDLK_UNKNOWN;
    Uint16 modifiers = shift ? KMOD_LSHIFT : KMOD_NONE;
    switch (key) {
    case WindowEvent::Key::kBackspace: code = SDLK_BACKSPACE; break;
    case WindowEvent::Key::kReturn: code = SDLK_RETURN; break;
    case WindowEvent::Key::kLeft: code = SDLK_LEFT; break;
    case WindowEvent::Key::kRight: code = SDLK_RIGHT; break;
    case WindowEvent::Key::kUp: code = SDLK_UP; break;
    case WindowEvent::Key::kDown: code = SDLK_DOWN; break;
    case WindowEvent::Key::kHome: code = SDLK_HOME; break;
    case WindowEvent::Key::kEnd: code = SDLK_END; break;
    case WindowEvent::Key::kEscape: code = SDLK_ESCAPE; break;
    case WindowEvent::Key::kSelectAll:
        code = SDLK_a;
        modifiers = static_cast<Uint16>(modifiers | KMOD_LCTRL);
        break;
    case WindowEvent::Key::kDeleteForward: code = SDLK_DELETE; break;
    case WindowEvent::Key::kTestButtons:
    case WindowEvent::Key::kTestPause:
        code = key == WindowEvent::Key::kTestButtons ? SDLK_h : SDLK_o;
        modifiers = static_cast<Uint16>(modifiers | KMOD_LCTRL);
        break;
    case WindowEvent::Key::kPaste:
    case WindowEvent::Key::kCopy:
    case WindowEvent::Key::kWordLeft:
    case WindowEvent::Key::kWordRight:
        code = key == WindowEvent::Key::kPaste ? SDLK_v
               : key == WindowEvent::Key::kCopy ? SDLK_c
               : key == WindowEvent::Key::kWordLeft ? SDLK_LEFT
                                                   : SDLK_RIGHT;
        modifiers = static_cast<Uint16>(modifiers | KMOD_LCTRL);
        break;
    // F13 has no case in windowKeyOf, so it comes back as kOther.
    case WindowEvent::Key::kOther: code = SDLK_F13; break;
    }
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.type = SDL_KEYDOWN;
    event.key.windowID = SDL_GetWindowID(static_cast<SDL_Window*>(window_));
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = code;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(code);
    event.key.keysym.mod = modifiers;
    return SDL_PushEvent(&event) == 1;
}

void Window::setTitle(const std::string& title) { SDL_SetWindowTitle(static_cast<SDL_Window*>(window_), title.c_str()); }

std::string Window::title() const {
    const char* title = SDL_GetWindowTitle(static_cast<SDL_Window*>(window_));
    return title != nullptr ? title : "";
}

// Takes window units, as SDL does: 800 on a screen of scale 2 makes width() 1600. A size out of
// range leaves the window as it is.
void Window::setSize(int width, int height) {
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return;
    SDL_SetWindowSize(static_cast<SDL_Window*>(window_), width, height);
}

// Creates the context once and leaves it current on no thread; makeGlCurrent has to be called on
// the thread that draws. A second call succeeds with the existing context, whatever version it
// asks for.
bool Window::createGlContext(int majorVersion, std::string& error) {
    auto* window = static_cast<SDL_Window*>(window_);
    if (glContext_ != nullptr) return true;
    if (!openGl_) {
        error = "the window was opened without OpenGL";
        return false;
    }
    // Set again because the version asked for here may differ from the 3.0 set in open.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, majorVersion);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (context == nullptr) {
        error = std::string("no OpenGL ES context: ") + SDL_GetError();
        return false;
    }
    // Frames are paced by the frame loop, not by the swap.
    SDL_GL_SetSwapInterval(0);
    // SDL makes a new context current on the calling thread, and a context can be current on one
    // thread at a time. Letting go here allows another thread to take it.
    SDL_GL_MakeCurrent(window, nullptr);
    glContext_ = context;
    return true;
}

bool Window::makeGlCurrent() {
    return glContext_ != nullptr &&
           SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), static_cast<SDL_GLContext>(glContext_)) == 0;
}

// Has to run on the thread that holds the context, before a different thread calls makeGlCurrent.
void Window::releaseGl() {
    if (glContext_ != nullptr) SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window_), nullptr);
}

void Window::swapGl() {
    if (glContext_ != nullptr) SDL_GL_SwapWindow(static_cast<SDL_Window*>(window_));
}

void* Window::glProcAddress(const char* name) const { return name != nullptr ? SDL_GL_GetProcAddress(name) : nullptr; }

// Draws one frame of tightly packed RGBA bytes, width * 4 to a row, stretched to fill the window
// whatever its proportions. Refused on an OpenGL window, since SDL does not allow its window
// surface to be mixed with GL drawing.
bool Window::showPixels(const uint8_t* rgba, int width, int height) {
    if (rgba == nullptr || width < 1 || height < 1 || width > kMaxSide || height > kMaxSide || openGl_) {
        return false;
    }
    auto* window = static_cast<SDL_Window*>(window_);
    // Fetched anew for each frame, because a resize makes the earlier surface invalid.
    SDL_Surface* target = SDL_GetWindowSurface(window);
    if (target == nullptr) return false;
    // The surface borrows the caller's pixels without copying them. The cast is needed for SDL's
    // signature; the pixels serve only as the source of the copy.
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba), width, height, 32, width * 4,
                                                            SDL_PIXELFORMAT_RGBA32);
    if (frame == nullptr) return false;
    // A surface with alpha blends by default, which would let the previous frame show through
    // transparent pixels.
    SDL_SetSurfaceBlendMode(frame, SDL_BLENDMODE_NONE);
    const bool ok = SDL_BlitScaled(frame, nullptr, target, nullptr) == 0 && SDL_UpdateWindowSurface(window) == 0;
    // Frees the wrapper alone; the pixels remain the caller's.
    SDL_FreeSurface(frame);
    return ok;
}

void Window::clearComposition() { SDL_ClearComposition(); }

// Text after an embedded zero byte is not copied.
bool Window::setClipboardText(const std::string& text) { return SDL_SetClipboardText(text.c_str()) == 0; }

std::string Window::clipboardText() const {
    char* text = SDL_GetClipboardText();
    std::string result = text != nullptr ? text : "";
    // SDL allocates the text for the caller, so it is freed here once copied; SDL_free accepts
    // null.
    SDL_free(text);
    return result;
}

} // namespace ql
