// The OpenGL ES device's recording and replay of 2,000 draws. Recording is measured against the null
// device's encoder (the reference: the same calls with nothing recorded); the replay reports how many GL
// calls each draw costs through the counting layer, which shows the draw-state cache at work, and the CPU
// time the GL thread spends on one replay (the whole process's CPU time also counts Mesa's rasteriser).
#include <benchmark/benchmark.h>

#include <cstring>
#include <ctime>
#include <vector>

#include "render/device/RenderEncoder.h"
#include "render/device/gl/GlContext.h"
#include "render/device/null/NullContext.h"

namespace {

constexpr int kDraws = 2000;

const char* kVertex = "#version 300 es\nlayout(location = 0) in vec2 position;\nvoid main() { gl_Position = vec4(position, 0.0, 1.0); }\n";
const char* kFragment = "#version 300 es\nprecision mediump float;\nout vec4 c;\nvoid main() { c = vec4(1.0); }\n";

struct ReplayScene {
    std::shared_ptr<ql::ql3dContext> device;
    std::shared_ptr<ql::ql3dFramebuffer> target;
    std::shared_ptr<ql::PassDescription> pass;
    std::vector<std::shared_ptr<ql::RenderPipelineState>> pipelines;
    std::shared_ptr<ql::DepthStencilState> depthStencil;
    std::shared_ptr<ql::GpuBuffer> vertices;
};

ReplayScene makeScene(bool gl) {
    ReplayScene s;
    ql::SurfaceConfig config;
    config.allowedGraphicsApi = ql::GraphicsApi::kGles3;
    s.device = gl ? ql::createGlContext(config) : ql::createNullContext();
    if (!s.device) return s;
    s.target = s.device->createRenderTarget(64, 64, ql::PixelFormat::kRgba8, 0, 2, 0, 1);
    s.pass = s.device->createPassDescription(ql::RenderPassDesc{});
    for (int i = 0; i < 4; ++i) {
        ql::RenderPipelineDesc desc;
        if (gl) {
            auto* device = static_cast<ql::GlContext*>(s.device.get());
            desc.vertexFunction = device->createShaderFunction("bench_vs", true, kVertex);
            desc.fragmentFunction = device->createShaderFunction("bench_fs", false, kFragment);
        } else {
            auto* device = static_cast<ql::NullContext*>(s.device.get());
            desc.vertexFunction = device->createShaderFunction("bench_vs");
            desc.fragmentFunction = device->createShaderFunction("bench_fs");
        }
        ql::VertexLayout layout;
        layout.stride = 8;
        layout.attributes.push_back(ql::VertexAttribute{0, 29, 0, "position", 0});
        desc.vertexLayouts.push_back(layout);
        desc.cullMode = 0;
        desc.colorAttachments[0].sourceRgbBlendFactor = i % 2 == 0 ? 1 : 4;
        s.pipelines.push_back(s.device->createRenderPipeline(desc));
    }
    s.depthStencil = s.device->createDepthStencilState(ql::DepthStencilDesc{});
    std::vector<float> quad = {-0.1f, -0.1f, 0.1f, -0.1f, 0.1f, 0.1f};
    s.vertices = s.device->createBuffer(quad.size() * sizeof(float), 0, 0);
    std::memcpy(s.vertices->map(0, 0, 2), quad.data(), quad.size() * sizeof(float));
    s.vertices->unmap();
    return s;
}

// A sprite-batch-like stream: the pipeline changes every 50 draws, the rest repeats.
void record(ReplayScene& s, ql::CommandBuffer& commands) {
    auto encoder = commands.renderEncoder(s.pass, s.target);
    encoder->setDepthStencilState(s.depthStencil);
    encoder->setVertexBuffer(s.vertices, 0, 0);
    for (int i = 0; i < kDraws; ++i) {
        if (i % 50 == 0) encoder->setPipelineState(s.pipelines[static_cast<size_t>(i / 50) % s.pipelines.size()]);
        encoder->draw(4, 0, 3, 1);
    }
    encoder->endEncoding();
}

void recordOnly(benchmark::State& state, bool gl) {
    ReplayScene s = makeScene(gl);
    if (!s.device) {
        state.SkipWithError("no OpenGL ES driver");
        return;
    }
    auto queue = s.device->mainCommandQueue();
    for (auto _ : state) {
        auto commands = queue->commandBuffer();
        record(s, *commands);
        benchmark::DoNotOptimize(commands.get());
        state.PauseTiming();
        commands->commit();
        commands->waitUntilCompleted();
        state.ResumeTiming();
    }
    s.device->waitUntilIdle();
    s.device->shutdown();
}

void BM_RecordDrawsNullReference(benchmark::State& state) { recordOnly(state, false); }
void BM_RecordDrawsGl(benchmark::State& state) { recordOnly(state, true); }

void BM_RecordAndReplayDrawsGl(benchmark::State& state) {
    ReplayScene s = makeScene(true);
    if (!s.device) {
        state.SkipWithError("no OpenGL ES driver");
        return;
    }
    auto queue = s.device->mainCommandQueue();
    auto* gl = static_cast<ql::GlContext*>(s.device.get());
    // CPU time of the GL thread alone (the replay and the driver's front end, without the software
    // rasteriser's own threads), read on that thread before and after each replay.
    const auto glThreadSeconds = [gl] {
        double seconds = 0;
        gl->runOnGlThread([&] {
            timespec now{};
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
            seconds = static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
        });
        return seconds;
    };
    uint64_t calls = 0;
    uint64_t rounds = 0;
    double replaySeconds = 0;
    for (auto _ : state) {
        auto commands = queue->commandBuffer();
        record(s, *commands);
        const uint64_t before = ql::glCallCount().load();
        const double start = glThreadSeconds();
        commands->commit();
        commands->waitUntilCompleted();
        replaySeconds += glThreadSeconds() - start;
        calls += ql::glCallCount().load() - before;
        ++rounds;
    }
    state.counters["gl_calls_per_draw"] = static_cast<double>(calls) / static_cast<double>(rounds * kDraws);
    state.counters["gl_thread_cpu_us"] = replaySeconds * 1e6 / static_cast<double>(rounds);
    s.device->shutdown();
}

} // namespace

BENCHMARK(BM_RecordDrawsNullReference)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecordDrawsGl)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecordAndReplayDrawsGl)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
