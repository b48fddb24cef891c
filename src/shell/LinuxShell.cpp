#include "shell/LinuxShell.h"

#include "core/BuildInfo.h"
#include "shell/ApplicationInfo.h"

#include <algorithm>

#include "app/FrameDriver.h"
#include "app/TestRunner.h"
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

namespace ql {

LinuxShell::LinuxShell(const Settings& settings) : settings_(settings) {}

LinuxShell::~LinuxShell() { deinitGame(); }

bool LinuxShell::setupGame(std::unique_ptr<GameSession> session) {
    SleepAwareClock::start();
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
    config_ = std::make_unique<GameConfig>(static_cast<float>(settings_.height));
    game_ = GameInstance::getInstance();
    if (session) {
        game_->setSession(std::move(session));
    }
    SurfaceConfig surface;
    game_->defaultSettings(surface);
    surface.allowedGraphicsApi = settings_.allowedGraphicsApi;
    device_ = selectRenderDevice(surface);
    if (!device_) {
        reportError("LinuxShell: no render device", false);
        GameInstance::releaseInstance();
        game_ = nullptr;
        return false;
    }
    device_->loadShaderLibraries();
    game_->setContentScale(settings_.contentScale, settings_.contentScale);
    game_->onResize(settings_.width, settings_.height);
    createGlobalNotificationRequester();
    installOpenedNotificationSource();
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
    };
    std::vector<Fresh> fresh;
    for (const TouchRecord& record : list.records()) {
        if (!record.handled) {
            fresh.push_back(Fresh{record.id, record.x, record.y});
        }
    }
    for (const Fresh& touch : fresh) {
        list.markHandled(touch.id);
        const bool known = std::find(touchesDown_.begin(), touchesDown_.end(), touch.id) != touchesDown_.end();
        if (!known) {
            touchesDown_.push_back(touch.id);
            if (touches != nullptr) {
                touches->touchBegan(touch.id, touch.x, touch.y);
            }
        } else if (touches != nullptr) {
            touches->touchMoved(touch.id, touch.x, touch.y);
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
    if (watcher_) {
        watcher_->poll();
    }
    deliverTouches();
    if (glView_ && !driver_->framebuffer()) {
        // Made once, on the first tick, at the view's size then.
        driver_->setViewFramebuffer(glView_->framebuffer(static_cast<uint32_t>(settings_.width),
                                                         static_cast<uint32_t>(settings_.height)));
    }
    return metalView_ ? drawMetalFrame(dt) : driver_->drawFrame(dt);
}

void LinuxShell::deinitGame() {
    if (!driver_ && game_ == nullptr) {
        return;
    }
    // A UI test still running is abandoned while the main queue is still there to serve it.
    deleteTestRunner();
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
    GameInstance::releaseInstance();
    game_ = nullptr;
    if (device_) {
        device_->shutdown();
        setCurrentDevice(nullptr);
        device_.reset();
    }
    clearMainTaskQueue();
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
