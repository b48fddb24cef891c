#include "render/device/StatsOverlay.h"

#include <algorithm>
#include <atomic>

#include "render/device/PipelineCache.h"
#include "render/device/ShaderLibrary.h"
#include "render/device/ql3dContext.h"

namespace ql {

namespace {

struct StatState {
    std::atomic<bool> enabled{false};
    std::array<std::atomic<int32_t>, kStatCounterCount> values{};
    std::array<std::atomic<bool>, kStatCounterCount> set{};
    std::atomic<uint32_t> texts{0};
};

StatState& state() {
    static StatState s;
    return s;
}

bool validIndex(int index) { return index >= 0 && index < kStatCounterCount; }

constexpr uint32_t kLuminanceAlpha8 = 265;
constexpr uint32_t kLuminance8 = 264;

} // namespace

void setStatsEnabled(bool enabled) {
    state().enabled = enabled;
    if (!enabled) {
        state().texts = 0;
    }
}
bool statsEnabled() { return state().enabled.load(std::memory_order_relaxed); }

void setStatCounter(int index, int32_t value) {
    if (!statsEnabled() || !validIndex(index)) return;
    state().values[index].store(value, std::memory_order_relaxed);
    state().set[index].store(true, std::memory_order_relaxed);
}

void addStatCounter(int index, int32_t delta) {
    if (!statsEnabled() || !validIndex(index)) return;
    state().values[index].fetch_add(delta, std::memory_order_relaxed);
    state().set[index].store(true, std::memory_order_relaxed);
}

int32_t statCounter(int index) { return validIndex(index) ? state().values[index].load() : 0; }
bool statCounterSet(int index) { return validIndex(index) && state().set[index].load(); }
uint32_t statTextDrawCount() { return state().texts.load(); }
void countStatText() { state().texts.fetch_add(1, std::memory_order_relaxed); }

StatsOverlay& StatsOverlay::instance() {
    static StatsOverlay* overlay = new StatsOverlay(); // lives for the process
    return *overlay;
}

int32_t StatsOverlay::Counter::average() const {
    const int32_t count = std::min(samples, kStatHistoryLength);
    if (count <= 0) {
        return 0;
    }
    int64_t sum = 0;
    for (int i = kStatHistoryLength - count; i < kStatHistoryLength; ++i) {
        sum += history[static_cast<size_t>(i)];
    }
    return static_cast<int32_t>(sum / count);
}

void StatsOverlay::setUp(uint32_t fontAtlasFormat, const std::shared_ptr<ShaderFunction>& vertex,
                         const std::shared_ptr<ShaderFunction>& fragment) {
    const std::shared_ptr<ql3dContext> device = currentDevice();
    const std::shared_ptr<ShaderLibrary> library = device ? device->shaderLibrary() : nullptr;
    ShaderConstantMap constants;
    if (fontAtlasFormat == kLuminanceAlpha8) constants.emplace(401, makeShaderConstant(true));
    if (fontAtlasFormat == kLuminance8) constants.emplace(402, makeShaderConstant(true));
    textVertex_ = vertex;
    textFragment_ = fragment;
    if (library) {
        if (vertex) textVertex_ = library->getProgramWithConstants(vertex->name(), constants);
        if (fragment) textFragment_ = library->getProgramWithConstants(fragment->name(), constants);
        flatVertex_ = library->getProgramByName(kColorPassVertex);
        flatFragment_ = library->getProgramByName(kColorPassFragment);
    }
    texturedPipeline_.reset();
    flatPipeline_.reset();

    for (int i = 0; i < kStatCounterCount; ++i) {
        state().values[i] = 0;
        state().set[i] = false;
    }
    const int32_t level = static_cast<int32_t>(textureLevelSize(PixelFormat::kRgba8, 2048, 2048, 1) >> 19);
    struct Range {
        int32_t minimum;
        int32_t maximum;
        bool worse;
    };
    const Range ranges[19] = {{0, 120, false},  {0, 5 * level, true}, {0, 5 * level, true}, {0, 5 * level, true},
                              {0, 5 * level, true}, {0, level, true}, {0, level, true},     {0, 4, true},
                              {0, 46000, true}, {0, 400, true},       {0, 400, true},       {0, 6, true},
                              {0, 10, true},    {50, 1500, false},    {0, 200, true},       {0, 32000, false},
                              {0, 100000, false}, {0, 1000, true},    {0, 10000, true}};
    for (int i = 0; i < kStatCounterCount; ++i) {
        Counter& counter = counters_[static_cast<size_t>(i)];
        counter = Counter{}; // a repeated set-up starts afresh (no doubled thresholds, no old history)
        counter.shown = !(i >= 1 && i <= 4) && i != 12;
        if (i < 19) {
            counter.graphMinimum = ranges[i].minimum;
            counter.graphMaximum = ranges[i].maximum;
            counter.worseWhenHigher = ranges[i].worse;
        }
    }
    counters_[15].thresholds.push_back({16666, 0xFFFF0000u});
    counters_[15].thresholds.push_back({8333, 0xFFFFFF00u});
}

void StatsOverlay::sampleFrameStatistics() {
    if (!statsEnabled()) {
        return;
    }
    if (const std::shared_ptr<ql3dContext> device = currentDevice()) {
        FrameStatistics& frame = *device->frameStatistics();
        const auto last = [&](int code) { return frame.lastFrameCounter(static_cast<FrameCounter>(code)); };
        for (int i = 0; i < 6; ++i) {
            state().values[1 + i] = static_cast<int32_t>(std::min<uint64_t>(last(i) >> 20, INT32_MAX));
        }
        const int sources[6] = {6, 7, 8, 9, 11, 12};
        for (int i = 0; i < 6; ++i) {
            state().values[7 + i] = static_cast<int32_t>(std::min<uint64_t>(last(sources[i]), INT32_MAX));
        }
        state().values[16] =
            static_cast<int32_t>(std::min<uint64_t>(frame.total(FrameTotal::kTransientPoolBytes) / 1024, INT32_MAX));
    }
    for (int i = 0; i < kStatCounterCount; ++i) {
        Counter& counter = counters_[static_cast<size_t>(i)];
        const int32_t value = state().values[i].load();
        std::copy(counter.history.begin() + 1, counter.history.end(), counter.history.begin());
        counter.history[kStatHistoryLength - 1] = value;
        counter.lowest = counter.samples == 0 ? value : std::min(counter.lowest, value);
        counter.highest = counter.samples == 0 ? value : std::max(counter.highest, value);
        if (counter.samples < INT32_MAX) ++counter.samples;
    }
}

void StatsOverlay::clearCounters() {
    for (int i = 0; i < kStatCounterCount; ++i) {
        state().values[i] = 0;
    }
}

RenderPipelineDesc StatsOverlay::pipelineDesc(const FramebufferDesc& target) {
    RenderPipelineDesc desc;
    ColorAttachmentDesc& color = desc.colorAttachments[0];
    color.pixelFormat = targetFormatsOf(target).formats[0];
    color.rgbBlendOperation = color.alphaBlendOperation = 1;
    color.sourceRgbBlendFactor = color.sourceAlphaBlendFactor = 4;
    color.destinationRgbBlendFactor = color.destinationAlphaBlendFactor = 5;
    desc.depthFormat = desc.stencilFormat = depthStencilFormatOf(target);
    desc.sampleCount = target.sampleCount;
    VertexLayout layout;
    layout.bufferIndex = 0;
    layout.stride = 36;
    layout.attributes = {VertexAttribute{0, 30, 0, "position", 0}, VertexAttribute{1, 29, 12, "uv", 0},
                         VertexAttribute{2, 31, 20, "color", 0}};
    desc.vertexLayouts = {layout};
    UniformBlockDesc block;
    block.bindingIndex = 1;
    block.members = {{102, 0, "projection"}, {31, 64, "tint"}};
    block.blockSize = 80;
    desc.vertexUniformBlocks = {block};
    return desc;
}

bool StatsOverlay::ensureGpuObjects(const FramebufferDesc& target) {
    if (texturedPipeline_ && flatPipeline_ && overlayDepthState_) {
        return true;
    }
    const std::shared_ptr<ql3dContext> device = currentDevice();
    if (!device) {
        return false;
    }
    RenderPipelineDesc desc = pipelineDesc(target);
    desc.vertexFunction = textVertex_;
    desc.fragmentFunction = textFragment_;
    texturedPipeline_ = device->createRenderPipeline(desc);
    desc.vertexFunction = flatVertex_;
    desc.fragmentFunction = flatFragment_;
    flatPipeline_ = device->createRenderPipeline(desc);
    DepthStencilDesc depth; // compare always on depth and both stencil faces, no writes
    depth.depthCompare = 7;
    depth.front.compare = depth.back.compare = 7;
    overlayDepthState_ = device->createDepthStencilState(depth);
    return texturedPipeline_ && flatPipeline_ && overlayDepthState_;
}

} // namespace ql
