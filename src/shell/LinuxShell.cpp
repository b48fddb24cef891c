#include "shell/LinuxShell.h"

#include "core/BuildInfo.h"
#include "shell/ApplicationInfo.h"

#include <algorithm>

#include "app/FrameDriver.h"
#include "app/TestRunner.h"
#include "files/StandardDirectories.h"
#include "render/device/gl/GlContext.h"
#include "render/device/gl/GlView.h"
#include "app/GameConfig.h"
#include "app/GameInstance.h"
#include "shell/SafeArea.h"
#include "app/GameSession.h"
#include "app/SleepAwareClock.h"
#include "core/Log.h"
#include "core/Task.h"
#include "port/metal/RecordingMetal.h"
#include "render/device/metal/MetalView.h"
#include "render/device/ql3dContext.h"
#include "shell/NetworkWatcher.h"
#include "shell/NotificationState.h"
#include "shell/ShellScreen.h"
#include "shell/TouchList.h"
#include "app/CodedBreadcrumbs.h"
#include "shell/CrashReportBridge.h"
#include "port/input/KeyInput.h"
#include "port/link/LinkOpener.h"
#include "port/input/KeyboardNativeTextfield.h"
#include "port/input/TextEntryKeys.h"
#include "app/SystemAlerts.h"
#include "port/device/LinuxDeviceInfo.h"
#include "shell/ShellNotice.h"
#include "port/device/ScreenRecorder.h"
#include "port/window/AudioDeviceSink.h"
#include "port/window/Window.h"
#include "app/AudioMixerSuspension.h"
#include "shell/ShellAudioSession.h"
#include "app/SoundManager.h"
#include "port/audio/AudioEngine.h"
#include "render/device/gl/WindowGlPlatformContext.h"
#include "text/FontManager.h"
#include "text/GlyphCache.h"

namespace ql {

namespace {

// The open window's clipboard, for the share target's pasteboard.
Window* g_shellClipboardWindow = nullptr;

bool shellWindowClipboard(const std::string& text) {
    return g_shellClipboardWindow != nullptr && g_shellClipboardWindow->setClipboardText(text);
}

// The window's input method as the shown entry's platform delegate: a text the game replaces by itself
// drops the composition the input method held over the old one.
class WindowTextInputDelegate : public KeyInputDelegate {
public:
    void textWillChange() override {
        if (g_shellClipboardWindow != nullptr) g_shellClipboardWindow->clearComposition();
    }
};

WindowTextInputDelegate g_windowTextInputDelegate;

// The keyboard bar's text view shows a font of the game when the game has loaded one of that name.
bool registerBarFont(const String& name) {
    const FontManager* fonts = FontManager::get();
    if (fonts == nullptr) return false;
    for (int i = 0; i < fonts->getFontCount(); ++i) {
        if (fonts->getFontName(i).view() == name.view()) return true;
    }
    return false;
}

} // namespace

void LinuxShell::tellScreen() {
    ScreenInfo screen;
    screen.width = settings_.width;
    screen.height = settings_.height;
    screen.scale = window_ ? window_->pixelScale() : settings_.contentScale;
    screen.refreshRate = window_ ? window_->refreshRate() : 0;
    screen.forceTouch = false; // a mouse has no pressure; touch screens' pressure is not a force sensor
    linuxDeviceInfo().setScreen(screen);
    // The keyboard's accessory bar spans the screen.
    KeyboardNativeTextfield::setScreenSize(static_cast<float>(screen.width), static_cast<float>(screen.height));
}

LinuxShell::LinuxShell(const Settings& settings) : settings_(settings) {
    pointers_.addListener([this](const TrackedPointer& change) {
        // A pointer going down is recorded as a touch-down, not as a move.
        if (pointerGoingDown_) return true;
        recordWindowTouch(change.pointer, static_cast<int>(TouchPhase::kMoved), change.x, change.y, change.pressure);
        return true;
    });
}

LinuxShell::~LinuxShell() { deinitGame(); }

bool LinuxShell::setupGame(std::unique_ptr<GameSession> session) {
    SleepAwareClock::start();
    KeyboardNativeTextfield::setFontRegistration(&registerBarFont);
    if (applicationInfo().texts.empty()) {
        // The package's information: its version and the link scheme it answers.
        ApplicationInfo info;
        info.texts[app_info::kVersionKey] = buildInfo().version;
        info.lists[app_info::kUrlSchemesKey] = {"qlgame"};
        setApplicationInfo(std::move(info));
    }
    installSafeAreaQuery();
    // The application core's coded breadcrumbs go to the crash reporter.
    setCodedBreadcrumbSink(&addCodedBreadcrumb);
    // The player the game logs in as names later crash reports (a tag of the reporter).
    setCrashReportUserSink([](const String& user) { setCrashReporterTag(String("user"), user); });
    // Tags of the application core (the account SDK's version), those set before the shell included.
    setCrashReportTagSink([](const String& key, const String& value) { setCrashReporterTag(key, value); });
    // The game's start begins by starting the crash reporter.
    setCrashReporterStarter(&startCrashReporterAtLaunch);
    config_ = std::make_unique<GameConfig>();
    game_ = GameInstance::getInstance();
    // The links the game opens go to the desktop's link handler.
    game_->setLinkHandler([opener = LinkOpener()](const String& url, const String&) { return opener.open(url.view()); });
    if (session) {
        game_->setSession(std::move(session));
    }
    SurfaceConfig surface;
    game_->defaultSettings(surface);
    surface.allowedGraphicsApi = settings_.allowedGraphicsApi;
    if (settings_.window && openWindow(surface)) {
        openAudioDevice();
    }
    if (window_ && (surface.allowedGraphicsApi & (GraphicsApi::kGles3 | GraphicsApi::kGles2)) != 0 &&
        (surface.allowedGraphicsApi & (GraphicsApi::kNull | GraphicsApi::kMetal)) == 0) {
        // The OpenGL ES device draws through the window's own context.
        auto platform = std::make_unique<WindowGlPlatformContext>(surface, *window_);
        if (platform->hasContext()) {
            WindowGlPlatformContext* windowGl = platform.get();
            device_ = selectRenderDevice(surface, std::move(platform));
            if (device_) windowGl_ = windowGl;
        }
    }
    if (!device_) {
        device_ = selectRenderDevice(surface);
    }
    if (!device_) {
        reportError("LinuxShell: no render device", false);
        GameInstance::releaseInstance();
        game_ = nullptr;
        closeAudioDevice();
        window_.reset();
        return false;
    }
    device_->loadShaderLibraries();
    debugLog(String::format("render device kind %d", static_cast<int>(device_->kind())));
    game_->setContentScale(settings_.contentScale, settings_.contentScale);
    game_->onResize(settings_.width, settings_.height);
    tellScreen();
    createGlobalNotificationRequester();
    installOpenedNotificationSource();
    setUpScreenRecorder();
    reachabilityChanged(game_, 0x2); // loopback is always there
    driver_ = std::make_unique<FrameDriver>(device_, game_, config_.get(), settings_.width, settings_.height);
    if (auto gl = glObjectOf<GlContext>(device_)) {
        // The OpenGL ES view: the frames draw into a framebuffer of the surface's formats.
        glView_ = std::make_unique<GlView>(gl, surface);
    }
    if (device_->kind() == DeviceKind::kMetal && !setUpMetalView()) {
        reportError("LinuxShell: the Metal view could not be made", false);
        deinitGame();
        return false;
    }
    return true;
}

bool LinuxShell::openWindow(const SurfaceConfig& surface) {
    Window::Options options;
    options.title = settings_.windowTitle;
    options.width = settings_.width;
    options.height = settings_.height;
    options.hidden = settings_.hiddenWindow;
    const int api = surface.allowedGraphicsApi;
    options.openGl = (api & (GraphicsApi::kGles3 | GraphicsApi::kGles2)) != 0 &&
                     (api & (GraphicsApi::kNull | GraphicsApi::kMetal)) == 0;
    std::string error;
    window_ = Window::open(options, error);
    if (!window_) {
        std::string message = "window: ";
        message += error;
        message += "; drawing off-screen";
        warningLog(message.c_str());
        return false;
    }
    // The drawable may be larger than asked on a scaled display: the view takes its size.
    settings_.width = window_->width() > 0 ? window_->width() : settings_.width;
    settings_.height = window_->height() > 0 ? window_->height() : settings_.height;
    ShellScreen::instance().setScreenSize(settings_.width, settings_.height, window_->pixelScale());
    g_shellClipboardWindow = window_.get();
    defaultShareTarget().setClipboardHook(&shellWindowClipboard);
    setSystemTextInputDelegate(&g_windowTextInputDelegate);
    return true;
}

void LinuxShell::openAudioDevice() {
    if (gameAudioSink() != nullptr || getAudioEngine() != nullptr) {
        return; // the output given on the command line (--audio-out), or an engine already playing, wins
    }
    std::string error;
    audioDevice_ = AudioDeviceSink::open(error);
    if (!audioDevice_) {
        std::string message = "audio: ";
        message += error;
        message += "; no sound";
        warningLog(message.c_str());
        return;
    }
    // The game's frames pace the mix, as without a device.
    setGameAudioOutput(audioDevice_.get(), nullptr);
    audioSession_ = std::make_unique<ShellAudioSession>(*audioDevice_);
    setGameAudioSession(audioSession_.get());
}

void LinuxShell::closeAudioDevice() {
    if (!audioDevice_) {
        return;
    }
    // The engine writes into the device to its end: it goes first (a later start makes a new one).
    destroyGameAudioEngine();
    if (gameAudioSink() == audioDevice_.get()) {
        setGameAudioOutput(nullptr, nullptr);
    }
    setGameAudioSession(nullptr);
    if (gameAudioSuspension().session() == audioSession_.get()) {
        gameAudioSuspension().endAudioSession(); // whoever ended the engine did not end its session
    }
    audioSession_.reset();
    audioDevice_.reset();
}

bool LinuxShell::setUpMetalView() {
    auto context = std::static_pointer_cast<MetalContext>(device_);
    auto recording = std::dynamic_pointer_cast<mtl::RecordingDevice>(context->metalDevice());
    if (!recording) return false;
    auto layer = std::make_shared<mtl::RecordingLayer>(recording, 80);
    displayLink_ = std::make_shared<mtl::SteadyDisplayLink>();
    metalView_ = std::make_unique<MetalView>(context, layer);
    metalView_->setScreenListener([](double width, double height, float scale) {
        ShellScreen::instance().setScreenSize(width, height, scale);
    });
    metalView_->setDisplayLink(displayLink_);
    metalView_->resizeDrawable(settings_.width, settings_.height, settings_.contentScale);
    return true;
}

bool LinuxShell::drawMetalFrame(float dt) {
    if (!displayLink_->beginTick()) return false;
    bool drawn = false;
    metalView_->setDelegate([&](std::shared_ptr<ql3dFramebuffer>& framebuffer) {
        driver_->setViewFramebuffer(framebuffer);
        drawn = driver_->drawFrame(dt);
        driver_->setViewFramebuffer(nullptr);
    });
    const uint64_t before = metalView_->ticksWithoutDrawable();
    metalView_->render();
    metalView_->setDelegate(nullptr);
    // No free drawable: the GPU holds them all; the next tick finds one once it is done.
    if (metalView_->ticksWithoutDrawable() != before) device_->waitUntilIdle();
    return drawn;
}

void LinuxShell::deliverTouches() {
    TouchDispatcher* touches = game_ != nullptr ? game_->touchDispatcher() : nullptr;
    TouchList& list = TouchList::instance();
    struct Fresh {
        int id;
        float x;
        float y;
        float force;
    };
    std::vector<Fresh> fresh;
    for (const TouchRecord& record : list.records()) {
        if (!record.handled) {
            fresh.push_back(Fresh{record.id, record.x, record.y, record.force});
        }
    }
    for (const Fresh& touch : fresh) {
        list.markHandled(touch.id);
        const bool known = std::find(touchesDown_.begin(), touchesDown_.end(), touch.id) != touchesDown_.end();
        if (!known) {
            touchesDown_.push_back(touch.id);
            if (touches != nullptr) {
                touches->touchBegan(touch.id, touch.x, touch.y, touch.force);
            }
        } else if (touches != nullptr) {
            touches->touchMoved(touch.id, touch.x, touch.y, touch.force);
        }
    }
    // Finished records leave; their touches end where they were last seen.
    std::vector<int> stillListed;
    list.removeFinished();
    for (const TouchRecord& record : list.records()) {
        stillListed.push_back(record.id);
    }
    for (auto it = touchesDown_.begin(); it != touchesDown_.end();) {
        if (std::find(stillListed.begin(), stillListed.end(), *it) == stillListed.end()) {
            if (touches != nullptr) {
                touches->touchEnded(*it);
            }
            it = touchesDown_.erase(it);
        } else {
            ++it;
        }
    }
}

bool LinuxShell::watchNetwork(const String& remoteAddress) {
    if (!watcher_) {
        watcher_ = std::make_unique<NetworkWatcher>();
        watcher_->setListener([this](uint32_t flags) { reachabilityChanged(game_, flags); });
    }
    return watcher_->start(String(), remoteAddress);
}

bool LinuxShell::drawFrame(float dt) {
    if (!driver_) {
        return false;
    }
    pumpWindowEvents();
    if (windowClosed_) {
        return false;
    }
    if (watcher_) {
        watcher_->poll();
    }
    deliverTouches();
    if (glView_ && !driver_->framebuffer()) {
        // Made on the first tick (and after a resize), at the view's size then.
        driver_->setViewFramebuffer(glView_->framebuffer(static_cast<uint32_t>(settings_.width),
                                                         static_cast<uint32_t>(settings_.height)));
    }
    if (glView_ && (settings_.keepLastFrame || window_)) {
        glView_->requestReadBack();
    }
    NoticeOverlay::instance().advance(dt);
    if (window_) {
        // The newest notice up stands in the title.
        const std::string notice = NoticeOverlay::instance().topText();
        std::string title = settings_.windowTitle;
        if (!notice.empty()) {
            title += " - ";
            title += notice;
        }
        if (title != windowTitleShown_) {
            window_->setTitle(title);
            windowTitleShown_ = title;
        }
    }
    const bool drawn = metalView_ ? drawMetalFrame(dt) : driver_->drawFrame(dt);
    frameDrawn_ = frameDrawn_ || drawn;
    if (drawn) {
        localScreenRecorder().frameDrawn();
    }
    if (drawn && window_ && !windowGl_) {
        showFrameInWindow();
    }
    return drawn;
}

void LinuxShell::pumpWindowEvents() {
    if (!window_) {
        return;
    }
    WindowEvent event;
    while (window_->pollEvent(event)) {
        handleWindowEvent(event);
    }
    followWindowFocus();
    followAudioDevice();
}

void LinuxShell::followAudioDevice() {
    if (!audioSession_ || mainTaskQueue() == nullptr || getAudioEngine() == nullptr) {
        return;
    }
    audioSession_->follow(gameAudioSuspension());
}

void LinuxShell::followWindowFocus() {
    // As the application's resign and become-active: once the game runs its main queue and its audio
    // engine (a focus change before that is applied then).
    if (mainTaskQueue() == nullptr || getAudioEngine() == nullptr) {
        return;
    }
    if (!windowFocused_ && !focusSuspended_ && !backgroundSuspended_) {
        gameAudioSuspension().onResignActive();
        focusSuspended_ = true;
    } else if (windowFocused_ && focusSuspended_) {
        gameAudioSuspension().onBecomeActive();
        focusSuspended_ = false;
    }
}

void LinuxShell::onKey(int keyCode, int flags) {
    // A running UI test takes the developer keys (the control code of the letter, flag bit 2: control held).
    if (TestRunner* runner = getTestRunner()) {
        runner->onKey(keyCode, flags);
    }
}

void LinuxShell::handleWindowEvent(const WindowEvent& event) {
    using Kind = WindowEvent::Kind;
    switch (event.kind) {
    case Kind::kPointerDown:
        if (event.pointer < 0 || event.pointer >= static_cast<int>(pointerTokens_.size())) return;
        pointers_.forget(event.pointer);
        pointerGoingDown_ = true;
        pointers_.updatePointer(event.pointer, event.x, event.y, event.pressure);
        pointerGoingDown_ = false;
        recordWindowTouch(event.pointer, static_cast<int>(TouchPhase::kBegan), event.x, event.y, event.pressure);
        return;
    case Kind::kPointerMove:
        // The tracker's listener records the move when it is one.
        pointers_.updatePointer(event.pointer, event.x, event.y, event.pressure);
        return;
    case Kind::kPointerUp:
        if (event.pointer < 0 || event.pointer >= static_cast<int>(pointerTokens_.size())) return;
        pointers_.forget(event.pointer);
        recordWindowTouch(event.pointer, static_cast<int>(TouchPhase::kEnded), event.x, event.y, event.pressure);
        return;
    case Kind::kText:
        typeText(String(event.text.c_str()));
        return;
    case Kind::kComposition:
        composeText(String(event.text.c_str()), event.compositionStart, event.compositionLength);
        return;
    case Kind::kKeyDown: {
        using Key = WindowEvent::Key;
        EditingKey key = EditingKey::kBackspace;
        switch (event.key) {
        case Key::kBackspace: key = EditingKey::kBackspace; break;
        case Key::kReturn: key = EditingKey::kReturn; break;
        case Key::kLeft: key = EditingKey::kLeft; break;
        case Key::kRight: key = EditingKey::kRight; break;
        case Key::kUp: key = EditingKey::kUp; break;
        case Key::kDown: key = EditingKey::kDown; break;
        case Key::kHome: key = EditingKey::kHome; break;
        case Key::kEnd: key = EditingKey::kEnd; break;
        case Key::kEscape: key = EditingKey::kEscape; break;
        case Key::kSelectAll: key = EditingKey::kSelectAll; break;
        case Key::kDeleteForward: key = EditingKey::kDeleteForward; break;
        case Key::kWordLeft: key = EditingKey::kWordLeft; break;
        case Key::kWordRight: key = EditingKey::kWordRight; break;
        case Key::kPaste:
            pasteText(String(window_->clipboardText().c_str()));
            return;
        case Key::kCopy: {
            String copied;
            if (copySelectedText(copied)) window_->setClipboardText(std::string(copied.view()));
            return;
        }
        case Key::kTestButtons: onKey(8, 2); return;
        case Key::kTestPause: onKey(15, 2); return;
        case Key::kOther: return;
        }
        if (!pressEditingKey(key, event.shift) && key == EditingKey::kEscape && game_ != nullptr) {
            // No text entry is up: Escape is the platform's back key.
            game_->onBackKey();
        }
        return;
    }
    case Kind::kResized:
        resizeView(event.width, event.height);
        return;
    case Kind::kClose:
        if (!windowClosed_) {
            windowClosed_ = true;
            // Leaving for the background: the game pauses (its sound with it), the account SDKs are told,
            // and it draws no more.
            enterBackground();
            if (metalView_) metalView_->setPaused(true); // its display link stops ticking
        }
        return;
    case Kind::kFocusLost:
    case Kind::kFocusGained:
        windowFocused_ = event.kind == Kind::kFocusGained;
        return;
    }
}

void LinuxShell::recordWindowTouch(int pointer, int phase, float x, float y, float pressure) {
    if (pointer < 0 || pointer >= static_cast<int>(pointerTokens_.size())) return;
    // Window pixels are view pixels: the touch list scales points by the content scale.
    const float scale = settings_.contentScale > 0.0f ? settings_.contentScale : 1.0f;
    PlatformTouch touch;
    touch.touch = &pointerTokens_[static_cast<size_t>(pointer)];
    touch.phase = static_cast<TouchPhase>(phase);
    touch.x = x / scale;
    touch.y = y / scale;
    touch.force = pressure;
    touch.maxForce = pointer > 0 ? 1.0f : 0.0f;
    TouchList::instance().recordTouch(touch, scale);
}

void LinuxShell::resizeView(int width, int height) {
    if (width < 1 || height < 1 || width > Window::kMaxSide || height > Window::kMaxSide) return;
    if (width == settings_.width && height == settings_.height) return;
    settings_.width = width;
    settings_.height = height;
    ShellScreen::instance().setScreenSize(width, height, window_ ? window_->pixelScale() : settings_.contentScale);
    tellScreen();
    if (windowGl_) windowGl_->setDrawableSize(width, height);
    if (game_ != nullptr) game_->onResize(width, height);
    if (!driver_) return;
    if (glView_) {
        driver_->setViewFramebuffer(glView_->framebuffer(static_cast<uint32_t>(width), static_cast<uint32_t>(height)));
    } else if (!metalView_) {
        driver_->setViewFramebuffer(nullptr);
        driver_->resize(width, height);
    } else {
        metalView_->resizeDrawable(width, height, settings_.contentScale);
    }
}

bool LinuxShell::lastFrame(std::vector<uint8_t>& pixels, int& width, int& height) const {
    if (!frameDrawn_) return false;
    if (glView_) {
        device_->waitUntilIdle();
        pixels = glView_->lastFrame();
        const auto framebuffer = driver_ ? driver_->framebuffer() : nullptr;
        width = framebuffer ? static_cast<int>(framebuffer->width()) : settings_.width;
        height = framebuffer ? static_cast<int>(framebuffer->height()) : settings_.height;
        return !pixels.empty() && pixels.size() == static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
    }
    width = settings_.width;
    height = settings_.height;
    pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    for (size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    return true;
}

void LinuxShell::showFrameInWindow() {
    int width = 0;
    int height = 0;
    if (!lastFrame(shownPixels_, width, height)) return;
    if (window_->showPixels(shownPixels_.data(), width, height)) {
        shownWidth_ = width;
        shownHeight_ = height;
    }
}

bool LinuxShell::windowFrame(std::vector<uint8_t>& pixels, int& width, int& height) {
    if (windowGl_) {
        device_->waitUntilIdle();
        pixels = windowGl_->windowFrame(width, height);
        windowGl_->requestWindowReadBack();
        return !pixels.empty();
    }
    if (shownWidth_ == 0) return false;
    pixels = shownPixels_;
    width = shownWidth_;
    height = shownHeight_;
    return true;
}

void LinuxShell::deinitGame() {
    if (!driver_ && game_ == nullptr) {
        return;
    }
    // A UI test still running is abandoned while the main queue is still there to serve it.
    deleteTestRunner();
    if (focusSuspended_) {
        // The mixer the window's focus loss stopped runs again for whoever plays next (while the main
        // queue is still there).
        gameAudioSuspension().onBecomeActive();
        focusSuspended_ = false;
    }
    if (backgroundSuspended_) {
        gameAudioSuspension().onBecomeActive(); // likewise the mixer the background stopped
        backgroundSuspended_ = false;
    }
    windowFocused_ = true;
    inBackground_ = false; // the next game starts in the foreground
    setCrashReporterStarter(nullptr); // a game started without a shell starts no reporter
    watcher_.reset();
    if (metalView_) {
        metalView_->setDelegate(nullptr);
        metalView_->stopRenderLoop();
        metalView_.reset();
    }
    displayLink_.reset();
    driver_.reset();
    if (glView_) {
        glView_->release();
        glView_.reset();
    }
    destroyGlobalNotificationRequester();
    tearDownScreenRecorder();
    NoticeOverlay::instance().clear();
    GameInstance::releaseInstance();
    game_ = nullptr;
    if (device_) {
        // The glyph atlas of the start-up fonts holds a texture of the device: it lets go first.
        releaseGlyphAtlasTexture();
        device_->shutdown();
        setCurrentDevice(nullptr);
        device_.reset();
    }
    closeAudioDevice();
    // The window goes after the device: its GL context served the device to the end.
    windowGl_ = nullptr;
    if (g_shellClipboardWindow == window_.get()) {
        g_shellClipboardWindow = nullptr;
        defaultShareTarget().setClipboardHook(nullptr);
        setSystemTextInputDelegate(nullptr);
    }
    window_.reset();
    clearMainTaskQueue();
}

void LinuxShell::enterBackground() {
    if (game_ == nullptr || inBackground_) {
        return;
    }
    inBackground_ = true;
    // Resigning active: the view stops ticking, the game is told, then the mixer stops.
    if (driver_) {
        driver_->pauseUpdates(true);
    }
    game_->onPause(true);
    if (mainTaskQueue() != nullptr && getAudioEngine() != nullptr && !focusSuspended_) {
        gameAudioSuspension().onResignActive();
        backgroundSuspended_ = true;
    }
    game_->pause(); // in the background
}

void LinuxShell::enterForeground() {
    if (game_ == nullptr || !inBackground_) {
        return;
    }
    inBackground_ = false;
    // Becoming active: the mixer runs again, then the view ticks, then the game is told (its
    // will-enter-foreground notice first, so that the clock counts the sleep before the resume measures
    // the pause), then it resumes its services.
    if (backgroundSuspended_) {
        gameAudioSuspension().onBecomeActive();
        backgroundSuspended_ = false;
    }
    if (driver_) {
        driver_->pauseUpdates(false);
    }
    game_->onPause(false);
    game_->resume();
}

void LinuxShell::keyboardWillShow(int coveredPoints, float duration) {
    if (game_ == nullptr) {
        return;
    }
    keyboardDuration_ = duration;
    game_->setKeyboardHeight(static_cast<float>(coveredPoints > 0 ? coveredPoints : 0) * settings_.contentScale);
}

void LinuxShell::keyboardWillHide(float duration) {
    if (game_ == nullptr) {
        return;
    }
    keyboardDuration_ = duration;
    game_->setKeyboardHeight(0.0f);
}

} // namespace ql

