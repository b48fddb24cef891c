/*
 * Runs the game's frame loop for a fixed number of frames on one chosen render device and prints
 * what came of it. The device is picked first, then a frame driver advances the game: directly on
 * the null and GL devices, or from display-link ticks through a view on Metal. The frame times
 * gather in one vector shared by these paths and end up as percentiles. Game, device and render
 * graph are read for the summary before tear-down, which must release the game before the device
 * shuts down. The exit status needs both the full frame count and no newly logged errors.
 */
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
#include "main/FrameJobTrace.h"
#include "render/BatchRenderer.h"
#include "render/RenderContextStack.h"
#include "render/ScreenMetrics.h"
#include "render/device/GlslSources.h"
#include "render/device/LogOverlay.h"
#include "render/device/RenderEncoder.h"
#include "render/device/StatsOverlay.h"
#include "render/device/gl/GlContext.h"
#include "render/device/gl/GlView.h"
#include "render/device/ShaderLibrary.h"
#include "port/metal/RecordingMetal.h"
#include "render/device/metal/MetalCommandBuffer.h"
#include "render/device/metal/MetalView.h"
#include "render/device/null/NullContext.h"
#include "render/device/ql3dContext.h"
#include "render/graph/FrameGraph.h"
#include "shell/LinuxShell.h"
#include "main/ParticleLibraryStart.h"

namespace {

// One size serves the game's resize, the frame driver, the GL view, the Metal drawables and the UI
// scale report, so they all agree on the layout.
constexpr int kViewWidth = 1136;
constexpr int kViewHeight = 640;

// A kind without a case here is reported as "none", the same as having no mode at all, so a new
// mode needs its own case to show up in the summary. The returned strings are literals and need no
// freeing.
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

// A small offscreen frame of coloured quads through the batch renderer, read back: the quads of two
// materials alternate without overlapping, so they cost two draws.
void drawBatchedQuads(ql::GlContext& device) {
    constexpr int kSide = 64;
    auto target = device.createRenderTarget(kSide, kSide, ql::PixelFormat::kRgba8, ql::PixelFormat::kDepth24Stencil8,
                                            2, 0, 1);
    // Without a target the whole demonstration is skipped quietly; the exit status does not depend
    // on it.
    if (!target) return;
    // Declared before the renderer because the resolver below captures it by reference: locals are
    // destroyed in reverse order, so it outlives the renderer that holds the resolver.
    std::shared_ptr<ql::RenderPipelineState> pipeline;
    // shared_from_this needs the device to be owned by a shared_ptr already, as it is in
    // runFrames.
    ql::BatchRenderer renderer(std::static_pointer_cast<ql::ql3dContext>(device.shared_from_this()));
    // Both arguments are ignored, so the two materials share one pipeline. It is built on the
    // first request and the same object is handed out afterwards.
    renderer.setPipelineResolver([&](uint32_t, bool) {
        if (!pipeline) {
            ql::RenderPipelineDesc desc;
            desc.vertexFunction = device.createShaderFunction("batch_quad_vs", true, ql::glsl::kColouredVertex);
            desc.fragmentFunction = device.createShaderFunction("batch_quad_fs", false, ql::glsl::kColouredFragment);
            ql::VertexLayout layout;
            // The stride follows BatchVertex by itself, but the literal numbers of the attributes
            // below do not: a change to that struct has to be carried over by hand.
            layout.stride = sizeof(ql::BatchVertex);
            layout.attributes.push_back(ql::VertexAttribute{0, 29, 0, "position", 0});
            layout.attributes.push_back(ql::VertexAttribute{1, 31, 16, "color", 0});
            desc.vertexLayouts.push_back(layout);
            desc.cullMode = 0;
            desc.depthFormat = desc.stencilFormat = ql::PixelFormat::kDepth24Stencil8;
            desc.colorAttachments[0].pixelFormat = ql::PixelFormat::kRgba8;
            pipeline = device.createRenderPipeline(desc);
        }
        return pipeline;
    });
    ql::RenderPassDesc passDesc;
    passDesc.colorAttachments[0].loadAction = 2;
    passDesc.colorAttachments[0].storeAction = 1;
    passDesc.colorAttachments[0].clearValue = 0x000000FFu;
    auto commands = device.mainCommandQueue()->commandBuffer();
    auto encoder = commands->renderEncoder(device.createPassDescription(passDesc), target);
    // The encoder stays on the context stack while the renderer flushes and ends its frame, and is
    // popped before its encoding ends; the push and pop must stay paired.
    ql::pushRenderContext(encoder);
    renderer.beginFrame(kSide, kSide, commands);
    for (int i = 0; i < 16; ++i) {
        // Each quad is 12 units wide inside a 16-unit cell, which leaves gaps of 4 between
        // neighbours. For i = 5 the cell starts at (16, 16) and the quad covers 18 to 30 on both
        // axes, with material 1 and red as its colour; even quads are green.
        const float x = static_cast<float>((i % 4) * 16), y = static_cast<float>((i / 4) * 16);
        renderer.addQuad(nullptr, static_cast<uint32_t>(i & 1), {x + 2, y + 2, x + 14, y + 14},
                         {static_cast<float>(i & 1), 1.0f - static_cast<float>(i & 1), 0.0f, 1.0f});
    }
    // A progress ring over the middle, three quarters full: a ring sector of triangles.
    renderer.addRingSector(nullptr, 0, {32, 32}, 4, 8, 0, 4.712389f, {1, 1, 1, 1});
    renderer.flush();
    renderer.endFrame();
    ql::popRenderContext();
    encoder->endEncoding();
    commands->commit();
    // The pixels are read on the CPU next, so the submitted work has to be finished first.
    commands->waitUntilCompleted();
    std::vector<uint8_t> pixels(static_cast<size_t>(kSide * kSide * 4));
    auto* gl = static_cast<ql::GlFramebuffer*>(target.get());
    // A failed read leaves the function here, so neither the quad line nor the UI scale line below
    // is printed.
    if (!gl->readPixels(0, 0, kSide, kSide, pixels.data(), pixels.size(), kSide * 4)) return;
    // Pixel (8, 8) lies inside quad 0, which covers 2 to 14 on both axes. Its byte offset is (8 *
    // 64 + 8) * 4 = 2080, and the quad's own colour is green.
    const uint8_t* first = &pixels[(8 * kSide + 8) * 4];
    std::printf("batched quads: %u quads, %u triangles in %u draws, first quad rgba %u %u %u %u\n",
                renderer.stats().quads, renderer.stats().triangles, renderer.stats().drawCalls, first[0], first[1],
                first[2], first[3]);
    // The view's UI scale and the stage it gives, as the game's 2D screens would be laid out on it.
    renderer.beginFrame(kViewWidth, kViewHeight);
    renderer.setScale(ql::computeUiScale(kViewWidth, kViewHeight, 0, 0));
    std::printf("ui scale %.6f: stage %d x %d units\n", renderer.scale(), renderer.stageWidth(),
                renderer.stageHeight());
    renderer.endFrame();
}

// The Metal shell's loop: the view owns the frame; each display-link tick makes the view framebuffer
// over the layer's next drawable and the delegate runs one frame of the game into it. A tick without a
// free drawable draws nothing (the GPU still holds all three); the next tick tries again.
int runMetalView(const std::shared_ptr<ql::ql3dContext>& device, ql::FrameDriver& driver, int frames, double dt,
                 std::vector<double>& frameMilliseconds) {
    // The cast is unchecked; the caller comes here only when the device's kind is Metal.
    auto context = std::static_pointer_cast<ql::MetalContext>(device);
    auto recording = std::dynamic_pointer_cast<ql::mtl::RecordingDevice>(context->metalDevice());
    // Returning zero frames makes runFrames report failure whenever at least one frame was asked
    // for.
    if (!recording) return 0;
    auto layer = std::make_shared<ql::mtl::RecordingLayer>(recording, 80);
    auto link = std::make_shared<ql::mtl::SteadyDisplayLink>();
    ql::MetalView view(context, layer);
    view.setDisplayLink(link);
    view.resizeDrawable(kViewWidth, kViewHeight);
    int drawn = 0;
    const float step = dt > 0.0 ? static_cast<float>(dt) : ql::FrameRate::instance().interval();
    // The lambda captures locals by reference, so it may only run while this function does. The
    // driver gets the tick's framebuffer just for the one frame and is reset afterwards, so it
    // keeps no hold on a drawable whose tick is over. A frame the driver declines is still timed
    // but not counted in drawn.
    view.setDelegate([&](std::shared_ptr<ql::ql3dFramebuffer>& framebuffer) {
        const int64_t begin = ql::getTimeTicks();
        driver.setViewFramebuffer(framebuffer);
        drawn += driver.drawFrame(step) ? 1 : 0;
        driver.setViewFramebuffer(nullptr);
        frameMilliseconds.push_back(ql::elapsedMilliseconds(begin, ql::getTimeTicks()));
    });
    // The tick limit ends the loop even if no frame ever gets drawn: 10 frames allow at most 56
    // ticks. With zero frames the loop does not start.
    for (int tick = 0; drawn < frames && tick < frames * 4 + 16; ++tick) {
        if (!link->beginTick()) break;
        const uint64_t before = view.ticksWithoutDrawable();
        view.render();
        // The counter moving during render() is the sign that this tick had no drawable; waiting
        // here comes before the next attempt.
        if (view.ticksWithoutDrawable() != before) device->waitUntilIdle();
    }
    // Stopped while the delegate's captured variables still exist, and before the remaining
    // command buffers are waited for one by one.
    view.stopRenderLoop();
    // The frames went through the main queue, which the device's idle wait does not cover.
    auto queue = std::static_pointer_cast<ql::MetalCommandQueue>(device->mainCommandQueue());
    while (auto first = queue->firstInFlight()) first->waitUntilCompleted();
    std::printf("metal view: %llu frames into %s drawables (%u x %u), %llu presented, %llu ticks without a drawable\n",
                static_cast<unsigned long long>(view.framesDrawn()), layer->pixelFormat() == 81 ? "sRGB" : "BGRA8",
                kViewWidth, kViewHeight, static_cast<unsigned long long>(layer->presentedCount()),
                static_cast<unsigned long long>(view.ticksWithoutDrawable()));
    return drawn;
}

// Takes the values by copy because nth_element reorders them. The index is the truncated fraction
// of the count, clamped to the last element: for 10 values, 0.99 gives index 9, the largest, and
// 0.5 gives index 5, the sixth smallest. An empty list yields 0.
double percentile(std::vector<double> values, double fraction) {
    if (values.empty()) {
        return 0.0;
    }
    const size_t index = std::min(values.size() - 1, static_cast<size_t>(fraction * static_cast<double>(values.size())));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(index), values.end());
    return values[index];
}

} // namespace

int runFrames(int frames, double dt, bool openGl, bool metal, const std::string& contentDir) {
    // Taken before any set-up, so that errors logged during start, frames and tear-down all count
    // against this run, while earlier ones do not.
    const int errorsBefore = ql::getErrorCount();
    // The shell's set-up: clock, configuration, surface and device, then the frame loop.
    ql::SleepAwareClock::start();
    ql::GameConfig config;
    ql::GameInstance* game = ql::GameInstance::getInstance();
    ql::SurfaceConfig surface;
    game->defaultSettings(surface);
    // Metal wins when both flags are set. For OpenGL either ES version is acceptable, and there is
    // no fallback to the null device.
    surface.allowedGraphicsApi = metal    ? ql::GraphicsApi::kMetal
                                 : openGl ? (ql::GraphicsApi::kGles3 | ql::GraphicsApi::kGles2)
                                          : ql::GraphicsApi::kNull;
    std::shared_ptr<ql::ql3dContext> device = ql::selectRenderDevice(surface);
    if (!device) {
        // Only the OpenGL ES device was allowed: without it the machine has no driver, said in the words
        // the battle view uses for the same case.
        if (openGl && !metal) {
            std::fprintf(stderr, "client: no render device: no OpenGL ES driver on this machine, the frames are "
                                 "not drawn\n");
        } else {
            std::fprintf(stderr, "client: no render device\n");
        }
        return 1;
    }
    device->loadShaderLibraries();
    game->onResize(kViewWidth, kViewHeight);
    // Installed before the driver exists, because the game's start is what calls for the library.
    if (!contentDir.empty()) {
        game->setParticleLibraryMaker(makeParticleLibraryMaker(contentDir, [](size_t definitions) {
            std::printf("particle effects: %zu loaded by the game's start\n", definitions);
        }));
    }
    if (ql::debugOverlaysEnabled()) {
        ql::LogOverlay::instance().addLine("frames on the " + device->deviceName() + " device", 0xFF80FF80);
    }

    std::vector<double> frameMilliseconds;
    // The count must not be negative: the cast would turn it into an enormous size.
    frameMilliseconds.reserve(static_cast<size_t>(frames));
    uint64_t framesDrawn = 0;
    {
        // The driver and the GL view live only in this block, so they are destroyed before the
        // game is released and the device is shut down.
        ql::FrameDriver driver(device, game, &config, kViewWidth, kViewHeight);
        // A positive dt advances the game by the same amount each frame; otherwise the driver
        // paces the frames itself. Both write their times into the same vector.
        auto run = [&](int count) {
            return dt > 0.0 ? driver.runFixedStep(count, static_cast<float>(dt), &frameMilliseconds)
                            : driver.runPaced(count, &frameMilliseconds);
        };
        // On the GL device the frames draw into the view (a framebuffer of the surface's formats, without a
        // window), and the last frame's present reads its pixels back.
        std::unique_ptr<ql::GlView> glView;
        if (auto gl = ql::glObjectOf<ql::GlContext>(device)) {
            glView = std::make_unique<ql::GlView>(gl, surface);
            driver.setViewFramebuffer(glView->framebuffer(kViewWidth, kViewHeight));
        }
        const bool metalView = device->kind() == ql::DeviceKind::kMetal;
        // With a GL view the last frame is held back so that it can be run with read-back
        // requested: 10 frames become 9 here and 1 below. With zero frames nothing is held back.
        int drawn = metalView ? runMetalView(device, driver, frames, dt, frameMilliseconds) : run(glView && frames > 0 ? frames - 1 : frames);
        if (glView && frames > 0) {
            // The request has to come before the final frame, since it is that frame's present
            // that reads the pixels. The idle wait then precedes the use of the result.
            glView->requestReadBack();
            drawn += run(1);
            device->waitUntilIdle();
            if (auto view = glView->framebuffer(kViewWidth, kViewHeight)) {
                const std::vector<uint8_t> pixels = glView->lastFrame();
                uint32_t sum = 0;
                // The sum wraps modulo 2^32 and depends on byte order: bytes 1, 2 give 33 while 2,
                // 1 give 63. Equal pictures therefore give equal checksums.
                for (uint8_t byte : pixels) sum = sum * 31u + byte;
                std::printf("last frame: %ux%u read back from the GL view, %zu bytes, checksum %08x\n", view->width(),
                            view->height(), pixels.size(), sum);
            }
        }
        framesDrawn = static_cast<uint64_t>(drawn);
    }
    if (ql::debugOverlaysEnabled()) {
        std::printf("developer overlays: statistics %u draws in the last frame, log of %zu lines\n",
                    ql::StatsOverlay::instance().lastDrawCount(), ql::LogOverlay::instance().lines().size());
    }
    // These extra draws come after the driver is gone and enter neither framesDrawn nor the frame
    // times.
    if (auto gl = ql::glObjectOf<ql::GlContext>(device); gl != nullptr && frames > 0) {
        drawBatchedQuads(*gl);
    }
    // Everything the summary needs from the game is fetched before releaseInstance below.
    const ql::ModeManager* modes = game->modeManager();
    const ql::ModeKind mode = modes != nullptr ? modes->currentKind() : ql::ModeKind::kNone;
    const float gameTime = game->getGameTime();
    // The kind check is what makes this cast valid. Other devices leave the pointer null, and
    // their commits and presents are printed as 0.
    auto* null = device->kind() == ql::DeviceKind::kNull ? static_cast<ql::NullContext*>(device.get()) : nullptr;
    const size_t shaderLibraries = device->shaderLibrary() ? device->shaderLibrary()->libraryCount() : 0;
    std::printf("frames: %llu on the %s device, game time %.3f s, mode %s, %zu shader libraries, %llu commits, "
                "%llu presents, p50 %.4f ms, p99 %.4f ms per frame\n",
                static_cast<unsigned long long>(framesDrawn), device->deviceName().c_str(), gameTime, modeName(mode),
                shaderLibraries,
                static_cast<unsigned long long>(null != nullptr ? null->record().commits.load() : 0),
                static_cast<unsigned long long>(null != nullptr ? null->record().presents.load() : 0),
                percentile(frameMilliseconds, 0.5), percentile(frameMilliseconds, 0.99));

    // A game without a frame graph simply prints no graph lines. No frame is running any more, as
    // traceFrameJobs requires, and the trace is freed at the end of this block, before the game
    // goes.
    if (const ql::FrameGraph* graph = game->frameGraph()) {
        std::printf("render graph: %llu frames of %zu passes on %d workers\n",
                    static_cast<unsigned long long>(graph->framesCompleted()),
                    graph->graph().passCount(),
                    graph->graph().workerCount());
        // The last frame's passes and timing, as the job-trace diagnosis sees them.
        const std::unique_ptr<ql::FrameJobTrace> trace = ql::traceFrameJobs(graph->graph());
        std::printf("render graph trace: %zu job(s), %zu span(s) over %d lane(s), %zu-line dot text\n",
                    trace->jobs.size(), trace->spans.spans().size(), trace->lanes,
                    static_cast<size_t>(std::count(trace->text.begin(), trace->text.end(), '\n')));
    }
    // The shell's tear-down: the game first, then the device.
    ql::GameInstance::releaseInstance();
    // The pointers game and modes must not be used from here on. The current-device pointer is
    // cleared after the shutdown so that nothing finds the old device through it.
    device->shutdown();
    ql::setCurrentDevice(nullptr);
    const int errors = ql::getErrorCount() - errorsBefore;
    // Both conditions count: 9 frames drawn out of 10 fail the run even when no error was logged.
    return framesDrawn == static_cast<uint64_t>(frames) && errors == 0 ? 0 : 1;
}
