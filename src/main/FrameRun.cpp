#include "main/FrameRun.h"

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#include "app/FrameDriver.h"
#include "app/FrameRate.h"
#include "app/GameConfig.h"
#include "app/GameInstance.h"
#include "app/ModeManager.h"
#include "app/SleepAwareClock.h"
#include "core/Log.h"
#include "core/Task.h"
#include "core/Time.h"
#include "files/StandardDirectories.h"
#include "render/device/gl/GlContext.h"
#include "render/device/ShaderLibrary.h"
#include "render/device/null/NullContext.h"
#include "render/device/ql3dContext.h"

namespace {

constexpr int kViewWidth = 1136;
constexpr int kViewHeight = 640;

const char* modeName(ql::ModeKind kind) {
    switch (kind) {
    case ql::ModeKind::kLoading: return "loading";
    case ql::ModeKind::kHome: return "home";
    case ql::ModeKind::kBattle: return "battle";
    case ql::ModeKind::kMapEdit: return "map editing";
    case ql::ModeKind::kTitle: return "title";
    case ql::ModeKind::kAccountPrompt: return "account prompt";
    case ql::ModeKind::kNotice: return "notice";
    default: return "none";
    }
}

double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) {
        return 0.0;
    }
    const size_t index = std::min(values.size() - 1, static_cast<size_t>(fraction * static_cast<double>(values.size())));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(index), values.end());
    return values[index];
}

} // namespace

int runFrames(int frames, double dt, bool openGl) {
    const int errorsBefore = ql::getErrorCount();
    // The shell's set-up: clock, configuration, surface and device, then the frame loop.
    ql::SleepAwareClock::start();
    ql::GameConfig config(static_cast<float>(kViewHeight));
    ql::GameInstance* game = ql::GameInstance::getInstance();
    ql::SurfaceConfig surface;
    game->defaultSettings(surface);
    surface.allowedGraphicsApi = openGl ? (ql::GraphicsApi::kGles3 | ql::GraphicsApi::kGles2) : ql::GraphicsApi::kNull;
    std::shared_ptr<ql::ql3dContext> device = ql::selectRenderDevice(surface);
    if (!device) {
        std::fprintf(stderr, "client: no render device\n");
        return 1;
    }
    if (auto* gl = ql::glObjectOf<ql::GlContext>(device.get())) {
        // Linked programs are kept between runs in the caches folder (none when it cannot be found).
        const ql::String caches = ql::getCachesDirectory();
        if (!caches.isEmpty()) {
            gl->setProgramCachePath(std::string(caches.c_str()) + "/gl_programs.bin");
        }
    }
    device->loadShaderLibraries();
    game->onResize(kViewWidth, kViewHeight);

    std::vector<double> frameMilliseconds;
    frameMilliseconds.reserve(static_cast<size_t>(frames));
    uint64_t framesDrawn = 0;
    {
        ql::FrameDriver driver(device, game, &config, kViewWidth, kViewHeight);
        auto run = [&](int count) {
            return dt > 0.0 ? driver.runFixedStep(count, static_cast<float>(dt), &frameMilliseconds)
                            : driver.runPaced(count, &frameMilliseconds);
        };
        // On the GL device the last frame's present reads the view's pixels back.
        auto* view = ql::glObjectOf<ql::GlFramebuffer>(driver.framebuffer().get());
        int drawn = run(openGl && frames > 0 ? frames - 1 : frames);
        if (openGl && frames > 0) {
            if ((view = ql::glObjectOf<ql::GlFramebuffer>(driver.framebuffer().get())) != nullptr) {
                view->requestReadBack();
            }
            drawn += run(1);
            device->waitUntilIdle();
            if ((view = ql::glObjectOf<ql::GlFramebuffer>(driver.framebuffer().get())) != nullptr) {
                const std::vector<uint8_t> pixels = view->lastFrame();
                uint32_t sum = 0;
                for (uint8_t byte : pixels) sum = sum * 31u + byte;
                std::printf("last frame: %ux%u read back, %zu bytes, checksum %08x\n", view->width(), view->height(),
                            pixels.size(), sum);
            }
        }
        framesDrawn = static_cast<uint64_t>(drawn);
    }
    const ql::ModeManager* modes = game->modeManager();
    const ql::ModeKind mode = modes != nullptr ? modes->currentKind() : ql::ModeKind::kNone;
    const float gameTime = game->getGameTime();
    auto* null = device->kind() == ql::DeviceKind::kNull ? static_cast<ql::NullContext*>(device.get()) : nullptr;
    const size_t shaderLibraries = device->shaderLibrary() ? device->shaderLibrary()->libraryCount() : 0;
    std::printf("frames: %llu on the %s device, game time %.3f s, mode %s, %zu shader libraries, %llu commits, "
                "%llu presents, p50 %.4f ms, p99 %.4f ms per frame\n",
                static_cast<unsigned long long>(framesDrawn), device->deviceName().c_str(), gameTime, modeName(mode),
                shaderLibraries,
                static_cast<unsigned long long>(null != nullptr ? null->record().commits.load() : 0),
                static_cast<unsigned long long>(null != nullptr ? null->record().presents.load() : 0),
                percentile(frameMilliseconds, 0.5), percentile(frameMilliseconds, 0.99));

    // The shell's tear-down: the game first, then the device.
    ql::GameInstance::releaseInstance();
    device->shutdown();
    ql::setCurrentDevice(nullptr);
    const int errors = ql::getErrorCount() - errorsBefore;
    return framesDrawn == static_cast<uint64_t>(frames) && errors == 0 ? 0 : 1;
}
