// The OpenGL ES device's recording and replay of 2,000 draws. Recording is measured against the null
// device's encoder (the reference: the same calls with nothing recorded); the replay reports how many GL
// calls each draw costs through the counting layer, which shows the draw-state cache at work, and the CPU
// time the GL thread spends on one replay (the whole process's CPU time also counts Mesa's rasteriser). The
// replay's reference is the same frame issued as hand-written GL calls on the GL thread: the fewest calls
// that any replay of a command buffer must send to draw it (the state it inherits included), so that the
// pair compares like with like; both sides report their calls a frame and the pixels they lit.
#include <GLES3/gl3.h>
#include <benchmark/benchmark.h>

#include <algorithm>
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
    // The same triangle once for every draw: the sprite-like stream draws each over its own vertices.
    std::vector<float> quad;
    for (int i = 0; i < kDraws; ++i) quad.insert(quad.end(), {-0.1f, -0.1f, 0.1f, -0.1f, 0.1f, 0.1f});
    s.vertices = s.device->createBuffer(quad.size() * sizeof(float), 0, 0);
    std::memcpy(s.vertices->map(0, 0, 2), quad.data(), quad.size() * sizeof(float));
    s.vertices->unmap();
    return s;
}

// A sprite-batch-like stream: the pipeline changes every 50 draws, the rest repeats; every draw takes the
// same three vertices, or (`following`) each the next three.
void record(ReplayScene& s, ql::CommandBuffer& commands, bool following = false) {
    auto encoder = commands.renderEncoder(s.pass, s.target);
    encoder->setDepthStencilState(s.depthStencil);
    encoder->setVertexBuffer(s.vertices, 0, 0);
    for (int i = 0; i < kDraws; ++i) {
        if (i % 50 == 0) encoder->setPipelineState(s.pipelines[static_cast<size_t>(i / 50) % s.pipelines.size()]);
        encoder->draw(4, following ? static_cast<uint32_t>(i) * 3 : 0, 3, 1);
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

double glThreadSeconds(ql::GlContext& gl) {
    double seconds = 0;
    gl.runOnGlThread([&] {
        timespec now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        seconds = static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
    });
    return seconds;
}

// The pixels of the target that the frame lit (red at 255), read back after the timing: both
// sides of a pair must report the same count (and none is an error).
double litPixels(ql::GlFramebuffer& target) {
    std::vector<uint8_t> image(64 * 64 * 4);
    if (!target.readPixels(0, 0, 64, 64, image.data(), image.size(), 64 * 4)) return 0;
    double lit = 0;
    for (size_t i = 0; i < image.size(); i += 4) lit += image[i] == 255 ? 1 : 0;
    return lit;
}

// The reference: the frame of `record` as direct GL calls on the GL thread, counted as the replay's are.
// It sends what any replay of a command buffer must send, and nothing more:
// - at the pass's beginning, the state a command buffer cannot know it inherits: the eight capabilities
//   that change what a draw writes switched off, depth writes off, the bound framebuffer read (to be bound
//   again at the end), the target bound, the viewport and its depth range;
// - the first pipeline's fixed state (colour mask, front face, blending off) and the vertex stream (buffer,
//   pointer, divisor, enabled array);
// - at each pipeline change the program and the blend switch; the blend factors and equations once, at the
//   first blended pipeline (the blended pipelines share them);
// - one glDrawArrays a draw; for the `following` stream one for each run of draws between two pipeline
//   changes (40 a frame), as the replay merges draws over the next vertices;
// - at the end the array disabled, the framebuffer found bound again, and a flush (the pass stores its
//   colour, so nothing is invalidated).
// The replay's draw-state cache must reach the same count (`gl_calls_per_frame` on both sides) and the same
// pixels (`lit_pixels`).
void handWritten(benchmark::State& state, bool following) {
    ReplayScene s = makeScene(true);
    if (!s.device) {
        state.SkipWithError("no OpenGL ES driver");
        return;
    }
    auto* gl = static_cast<ql::GlContext*>(s.device.get());
    auto* target = static_cast<ql::GlFramebuffer*>(s.target.get());
    auto* vertices = static_cast<ql::GlBuffer*>(s.vertices.get());
    std::vector<uint32_t> programs;
    std::vector<bool> blended;
    for (const auto& p : s.pipelines) {
        programs.push_back(static_cast<ql::GlRenderPipeline*>(p.get())->program());
        blended.push_back(p->desc().colorAttachments[0].sourceRgbBlendFactor != 1);
    }
    double seconds = 0;
    uint64_t rounds = 0;
    uint64_t draws = 0;
    uint64_t calls = 0;
    for (auto _ : state) {
        const double start = glThreadSeconds(*gl);
        gl->runOnGlThread([&] {
            uint64_t n = 0;
            for (GLenum cap : {GL_DEPTH_TEST, GL_STENCIL_TEST, GL_SCISSOR_TEST, GL_CULL_FACE, GL_DITHER,
                               GL_POLYGON_OFFSET_FILL, GL_SAMPLE_ALPHA_TO_COVERAGE, GL_SAMPLE_COVERAGE}) {
                glDisable(cap);
                ++n;
            }
            glDepthMask(GL_FALSE);
            GLint previous = 0;
            glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
            glBindFramebuffer(GL_FRAMEBUFFER, target->name());
            glViewport(0, 0, 64, 64);
            glDepthRangef(0, 1);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            glFrontFace(GL_CCW);
            glBindBuffer(GL_ARRAY_BUFFER, vertices->bindTarget(GL_ARRAY_BUFFER));
            glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 8, nullptr);
            glVertexAttribDivisor(0, 0);
            glEnableVertexAttribArray(0);
            n += 11;
            bool blendSent = false;
            for (int i = 0; i < kDraws; ++i) {
                if (i % 50 == 0) {
                    const size_t p = static_cast<size_t>(i / 50) % programs.size();
                    glUseProgram(programs[p]);
                    ++n;
                    if (blended[p]) {
                        glEnable(GL_BLEND);
                        ++n;
                        if (!blendSent) {
                            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ZERO, GL_ONE, GL_ZERO);
                            glBlendEquationSeparate(GL_FUNC_ADD, GL_FUNC_ADD);
                            n += 2;
                            blendSent = true;
                        }
                    } else {
                        glDisable(GL_BLEND);
                        ++n;
                    }
                }
                if (!following) {
                    glDrawArrays(GL_TRIANGLES, 0, 3);
                    ++n;
                } else if (i % 50 == 0) {
                    // The draws between two pipeline changes take the next vertices each: one draw of all
                    // their triangles.
                    const int run = std::min(50, kDraws - i);
                    glDrawArrays(GL_TRIANGLES, i * 3, run * 3);
                    ++n;
                    ++draws;
                }
            }
            glDisableVertexAttribArray(0);
            glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
            glFlush();
            calls += n + 3;
        });
        seconds += glThreadSeconds(*gl) - start;
        ++rounds;
    }
    state.counters["gl_thread_cpu_us"] = seconds * 1e6 / static_cast<double>(rounds);
    state.counters["gl_calls_per_frame"] = static_cast<double>(calls) / static_cast<double>(rounds);
    if (following) {
        state.counters["gl_draws_per_frame"] = static_cast<double>(draws) / static_cast<double>(rounds);
    }
    state.counters["lit_pixels"] = litPixels(*target);
    if (state.counters["lit_pixels"] == 0) state.SkipWithError("the hand-written frame drew nothing");
    s.device->shutdown();
}

void BM_HandWrittenGlDrawsReference(benchmark::State& state) { handWritten(state, false); }
void BM_HandWrittenFollowingDrawsReference(benchmark::State& state) { handWritten(state, true); }

void recordAndReplay(benchmark::State& state, bool following) {
    ReplayScene s = makeScene(true);
    if (!s.device) {
        state.SkipWithError("no OpenGL ES driver");
        return;
    }
    auto queue = s.device->mainCommandQueue();
    auto* gl = static_cast<ql::GlContext*>(s.device.get());
    // CPU time of the GL thread alone (the replay and the driver's front end, without the software
    // rasteriser's own threads), read on that thread before and after each replay.
    uint64_t calls = 0;
    uint64_t rounds = 0;
    double replaySeconds = 0;
    for (auto _ : state) {
        auto commands = queue->commandBuffer();
        record(s, *commands, following);
        const uint64_t before = ql::glCallCount().load();
        const double start = glThreadSeconds(*gl);
        commands->commit();
        commands->waitUntilCompleted();
        replaySeconds += glThreadSeconds(*gl) - start;
        calls += ql::glCallCount().load() - before;
        ++rounds;
    }
    state.counters["gl_calls_per_draw"] = static_cast<double>(calls) / static_cast<double>(rounds * kDraws);
    state.counters["gl_calls_per_frame"] = static_cast<double>(calls) / static_cast<double>(rounds);
    state.counters["gl_thread_cpu_us"] = replaySeconds * 1e6 / static_cast<double>(rounds);
    state.counters["lit_pixels"] = litPixels(*static_cast<ql::GlFramebuffer*>(s.target.get()));
    if (state.counters["lit_pixels"] == 0) state.SkipWithError("the replayed frame drew nothing");
    s.device->shutdown();
}

void BM_RecordAndReplayDrawsGl(benchmark::State& state) { recordAndReplay(state, false); }
void BM_RecordAndReplayFollowingDrawsGl(benchmark::State& state) { recordAndReplay(state, true); }

} // namespace

BENCHMARK(BM_RecordDrawsNullReference)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RecordDrawsGl)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HandWrittenGlDrawsReference)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(BM_RecordAndReplayDrawsGl)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(BM_HandWrittenFollowingDrawsReference)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
BENCHMARK(BM_RecordAndReplayFollowingDrawsGl)->Unit(benchmark::kMicrosecond)->MeasureProcessCPUTime();
