/*
 * Collects 22 numbered statistics in process-wide atomics and draws them, with histories, object
 * counts and a timeline of profiled scopes, over a render target. Values arrive through the free
 * functions or are pulled from the device by sampleFrameStatistics, which also appends each value
 * to its counter's history. Call setUp first, then sample before draw in each frame: draw skips
 * counters without samples and zeroes the live values when it ends. Only the live values, their
 * set flags, the enable flag and the text count are atomic; histories, names and scopes belong to
 * the singleton and have no lock.
 */
#include "render/device/StatsOverlay.h"

#include <algorithm>
#include <atomic>
#include <cstdio>

#include "core/RandomDirection.h"
#include "core/Time.h"
#include "render/device/RenderEncoder.h"
#include "render/device/ScopeNameRegistry.h"

#include "render/device/PipelineCache.h"
#include "render/device/ShaderLibrary.h"
#include "render/device/ql3dContext.h"

namespace ql {

namespace {

// The part of the statistics that other threads may touch. A set flag records that a counter was
// written since the last setUp. Clearing the values leaves it alone, so a counter that is 0 this
// frame keeps its place on screen.
struct StatState {
    std::atomic<bool> enabled{false};
    std::array<std::atomic<int32_t>, kStatCounterCount> values{};
    std::array<std::atomic<bool>, kStatCounterCount> set{};
    std::atomic<uint32_t> texts{0};
};

// A function-local static is built on first use, so counters can be fed even from another file's
// static initialiser.
StatState& state() {
    static StatState s;
    return s;
}

// Gates the free functions and setCounterName; counter() and counterName() index their arrays
// without it, so their callers must stay within 0 to 21.
bool validIndex(int index) { return index >= 0 && index < kStatCounterCount; }

// Pixel format codes that setUp compares with the glyph atlas's format to choose a shader
// constant.
constexpr uint32_t kLuminanceAlpha8 = 265;
constexpr uint32_t kLuminance8 = 264;

} // namespace

// Switching off resets just the text count. Values, set flags and histories stay and are there
// again when statistics are switched back on.
void setStatsEnabled(bool enabled) {
    state().enabled = enabled;
    if (!enabled) {
        state().texts = 0;
    }
}
bool statsEnabled() { return state().enabled.load(std::memory_order_relaxed); }

// Both stores are relaxed: each is atomic, but another thread gets no promise of seeing the value
// before the flag.
void setStatCounter(int index, int32_t value) {
    if (!statsEnabled() || !validIndex(index)) return;
    state().values[index].store(value, std::memory_order_relaxed);
    state().set[index].store(true, std::memory_order_relaxed);
}

// fetch_add keeps concurrent additions from losing each other, and atomic signed addition wraps on
// overflow instead of being undefined.
void addStatCounter(int index, int32_t delta) {
    if (!statsEnabled() || !validIndex(index)) return;
    state().values[index].fetch_add(delta, std::memory_order_relaxed);
    state().set[index].store(true, std::memory_order_relaxed);
}

// An index out of range reads as 0, the same as a counter that was never written; statCounterSet
// tells a written 0 from an unwritten one.
int32_t statCounter(int index) { return validIndex(index) ? state().values[index].load() : 0; }
bool statCounterSet(int index) { return validIndex(index) && state().set[index].load(); }
uint32_t statTextDrawCount() { return state().texts.load(); }
void countStatText() { state().texts.fetch_add(1, std::memory_order_relaxed); }

StatsOverlay::StatsOverlay() {
    // The array takes its length from kStatCounterCount. Raising that count without adding names
    // here would leave null pointers, which must not be assigned to a std::string.
    static const char* const kNames[kStatCounterCount] = {
        "frames per second", "texture upload MiB", "buffer upload MiB", "texture created MiB", "buffer created MiB",
        "pass load MiB",     "pass store MiB",     "render passes",     "primitives",          "draw calls",
        "pipeline binds",    "command buffers",    "encoders",          "frame ms",            "update ms",
        "frame time us",     "upload pools KiB",   "counter 17",        "counter 18",          "counter 19",
        "counter 20",        "counter 21"};
    for (int i = 0; i < kStatCounterCount; ++i) names_[static_cast<size_t>(i)] = kNames[i];
}

StatsOverlay& StatsOverlay::instance() {
    // The object is never deleted, so the raw this captured by the shutdown listener stays valid
    // and no destructor runs at process exit.
    static StatsOverlay* overlay = new StatsOverlay(); // lives for the process
    return *overlay;
}

// The newest value sits at the end of the history, so a part-filled history is averaged from its
// tail. After three samples of 10, 20 and 40, slots 97 to 99 are summed and 70 / 3 gives 23.
int32_t StatsOverlay::Counter::average() const {
    const int32_t count = std::min(samples, kStatHistoryLength);
    if (count <= 0) {
        return 0;
    }
    // 64 bits wide because a hundred large 32-bit values would overflow an int32_t.
    int64_t sum = 0;
    for (int i = kStatHistoryLength - count; i < kStatHistoryLength; ++i) {
        sum += history[static_cast<size_t>(i)];
    }
    return static_cast<int32_t>(sum / count);
}

void StatsOverlay::setUp(const std::shared_ptr<OverlayFont>& font, const std::shared_ptr<ShaderFunction>& vertex,
                         const std::shared_ptr<ShaderFunction>& fragment) {
    const std::shared_ptr<ql3dContext> device = currentDevice();
    const std::shared_ptr<ShaderLibrary> library = device ? device->shaderLibrary() : nullptr;
    ShaderConstantMap constants;
    const std::shared_ptr<GpuTexture> atlas = font ? font->overlayTexture() : nullptr;
    const uint32_t atlasFormat = atlas ? atlas->desc().pixelFormat : 0;
    // At most one constant is set, from the atlas format. With any other format, or without a
    // font, the map stays empty.
    if (atlasFormat == kLuminanceAlpha8) constants.emplace(401, makeShaderConstant(true));
    if (atlasFormat == kLuminance8) constants.emplace(402, makeShaderConstant(true));
    canvas_.setFont(font);
    // Moves the shutdown listener only when the device changed, so repeated set-ups on one device
    // don't register it twice. The old device is held weakly and may already be gone, in which
    // case there is nothing to remove.
    if (device && device != setUpDevice_.lock()) {
        if (auto previous = setUpDevice_.lock(); previous && shutdownListener_) {
            previous->removeShutdownListener(shutdownListener_.get());
        }
        setUpDevice_ = device;
        if (!shutdownListener_) {
            shutdownListener_ = std::make_shared<std::function<void(const std::shared_ptr<ql3dContext>&)>>(
                [this](const std::shared_ptr<ql3dContext>&) { releaseDeviceObjects(); });
        }
        device->addShutdownListener(shutdownListener_);
    }
    // Each text stage is asked again of the library that built it (the device's for a stage without one).
    const auto refetch = [&](const std::shared_ptr<ShaderFunction>& stage) -> std::shared_ptr<ShaderFunction> {
        // A null stage stays null, and a stage is kept as it is when neither its own library nor
        // the device's is available.
        const std::shared_ptr<ShaderLibrary> own = stage ? stage->library() : nullptr;
        const std::shared_ptr<ShaderLibrary>& from = own ? own : library;
        return stage && from ? from->getProgramWithConstants(stage->name(), constants) : stage;
    };
    textVertex_ = refetch(vertex);
    textFragment_ = refetch(fragment);
    if (library) {
        flatVertex_ = library->getProgramByName(kColorPassVertex);
        flatFragment_ = library->getProgramByName(kColorPassFragment);
    }
    // ensureGpuObjects returns early while its objects exist, so the pipelines must be dropped
    // here or they would go on using the previous stages.
    texturedPipeline_.reset();
    flatPipeline_.reset();
    // The canvas gets its shaders only as a complete set of four; with one missing, setShaders is
    // not called.
    if (textVertex_ && textFragment_ && flatVertex_ && flatFragment_) {
        canvas_.setShaders(textVertex_, textFragment_, flatVertex_, flatFragment_);
    }

    for (int i = 0; i < kStatCounterCount; ++i) {
        state().values[i] = 0;
        state().set[i] = false;
    }
    // The shift by 19 counts half MiBs. For a level of 2048 x 2048 x 4 bytes, 2^24 >> 19 is 32, so
    // the graphs scaled by 5 * level end at 160.
    const int32_t level = static_cast<int32_t>(textureLevelSize(PixelFormat::kRgba8, 2048, 2048, 1) >> 19);
    struct Range {
        int32_t minimum;
        int32_t maximum;
        bool worse;
    };
    // Indexed by counter number. Counters 19 to 21 have no row and keep the default range 0 to 0,
    // which drawCounterRow draws as a flat line at the bottom.
    const Range ranges[19] = {{0, 120, false},  {0, 5 * level, true}, {0, 5 * level, true}, {0, 5 * level, true},
                              {0, 5 * level, true}, {0, level, true}, {0, level, true},     {0, 4, true},
                              {0, 46000, true}, {0, 400, true},       {0, 400, true},       {0, 6, true},
                              {0, 10, true},    {50, 1500, false},    {0, 200, true},       {0, 32000, false},
                              {0, 100000, false}, {0, 1000, true},    {0, 10000, true}};
    for (int i = 0; i < kStatCounterCount; ++i) {
        Counter& counter = counters_[static_cast<size_t>(i)];
        counter = Counter{}; // a repeated set-up starts afresh (no doubled thresholds, no old history)
        // Counters 1 to 4 and 12 are sampled like the others but get no cell in draw.
        counter.shown = !(i >= 1 && i <= 4) && i != 12;
        if (i < 19) {
            counter.graphMinimum = ranges[i].minimum;
            counter.graphMaximum = ranges[i].maximum;
            counter.worseWhenHigher = ranges[i].worse;
        }
    }
    // Counter 15 has the range 0 to 32000, so on the 90-pixel graph the red line lies about 47
    // pixels up (90 x 16666 / 32000) and the yellow one about 23.
    counters_[15].thresholds.push_back({16666, 0xFFFF0000u});
    counters_[15].thresholds.push_back({8333, 0xFFFFFF00u});
}

// Drops the references so that this process-long object doesn't keep GPU objects alive past their
// device. Clearing setUpDevice_ lets the next setUp register the listener again. The listener
// itself is kept, since this method runs from inside it.
void StatsOverlay::releaseDeviceObjects() {
    textVertex_.reset();
    textFragment_.reset();
    flatVertex_.reset();
    flatFragment_.reset();
    texturedPipeline_.reset();
    flatPipeline_.reset();
    overlayDepthState_.reset();
    setUpDevice_.reset();
}

void StatsOverlay::sampleFrameStatistics() {
    if (!statsEnabled()) {
        return;
    }
    if (const std::shared_ptr<ql3dContext> device = currentDevice()) {
        // The device's figures are stored directly, replacing whatever was put into counters 1 to
        // 12 and 16 through the free functions.
        FrameStatistics& frame = *device->frameStatistics();
        const auto last = [&](int code) { return frame.lastFrameCounter(static_cast<FrameCounter>(code)); };
        for (int i = 0; i < 6; ++i) {
            // Shifting by 20 turns bytes into whole MiB, rounded down: 5767168 bytes (5.5 MiB) are
            // stored as 5. The clamp comes before the cast so that a huge figure can't turn
            // negative.
            state().values[1 + i] = static_cast<int32_t>(std::min<uint64_t>(last(i) >> 20, INT32_MAX));
            state().set[1 + i] = true;
        }
        // Source codes for counters 7 to 12. The list skips code 10, so a plain offset would not
        // do.
        const int sources[6] = {6, 7, 8, 9, 11, 12};
        for (int i = 0; i < 6; ++i) {
            state().values[7 + i] = static_cast<int32_t>(std::min<uint64_t>(last(sources[i]), INT32_MAX));
            state().set[7 + i] = true;
        }
        state().values[16] =
            static_cast<int32_t>(std::min<uint64_t>(frame.total(FrameTotal::kTransientPoolBytes) / 1024, INT32_MAX));
        state().set[16] = true;
    }
    for (int i = 0; i < kStatCounterCount; ++i) {
        Counter& counter = counters_[static_cast<size_t>(i)];
        const int32_t value = state().values[i].load();
        // Shifts the history one slot towards the front. Copying forwards is valid here because
        // the destination starts before the source.
        std::copy(counter.history.begin() + 1, counter.history.end(), counter.history.begin());
        counter.history[kStatHistoryLength - 1] = value;
        // The first sample seeds both extremes; otherwise the initial 0 would count as a measured
        // value. They cover all samples since setUp, not just the 100 in the history.
        counter.lowest = counter.samples == 0 ? value : std::min(counter.lowest, value);
        counter.highest = counter.samples == 0 ? value : std::max(counter.highest, value);
        // Stops at INT32_MAX so that a long run can't overflow the count.
        if (counter.samples < INT32_MAX) ++counter.samples;
    }
}

// Leaves set flags and histories alone, so added-up counters start the next frame from 0 while
// their graphs go on.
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
    // Depth and stencil formats, like the colour format and sample count, are taken from the
    // target because a pipeline has to match the attachments it draws into.
    desc.depthFormat = desc.stencilFormat = depthStencilFormatOf(target);
    desc.sampleCount = target.sampleCount;
    VertexLayout layout;
    layout.bufferIndex = 0;
    // Tightly packed: position takes bytes 0 to 11, uv 12 to 19 and color 20 to 35. Offsets and
    // stride must change together.
    layout.stride = 36;
    layout.attributes = {VertexAttribute{0, 30, 0, "position", 0}, VertexAttribute{1, 29, 12, "uv", 0},
                         VertexAttribute{2, 31, 20, "color", 0}};
    desc.vertexLayouts = {layout};
    UniformBlockDesc block;
    block.bindingIndex = 1;
    // The projection fills bytes 0 to 63 and the tint the 16 after it, which gives the block size
    // of 80.
    block.members = {{102, 0, "projection"}, {31, 64, "tint"}};
    block.blockSize = 80;
    desc.vertexUniformBlocks = {block};
    return desc;
}

// Once all three objects exist the target is no longer looked at; setUp or a device shutdown
// causes a rebuild. If a creation yields null the result is false, and the next call makes all
// three again.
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
    depth.front.writeMask = depth.back.writeMask = 0;
    overlayDepthState_ = device->createDepthStencilState(depth);
    return texturedPipeline_ && flatPipeline_ && overlayDepthState_;
}

void StatsOverlay::setCounterName(int index, std::string name) {
    if (validIndex(index)) names_[static_cast<size_t>(index)] = std::move(name);
}

void StatsOverlay::addProfiledScope(const ProfiledScope& scope) {
    // Past 4096 scopes new ones are dropped. draw doesn't empty the list, so the owner of the
    // timeline has to call clearProfiledScopes between frames.
    if (scopes_.size() < 4096) scopes_.push_back(scope);
}

uint32_t StatsOverlay::scopeColour(uint32_t id) {
    for (const auto& entry : scopeColours_) {
        if (entry.first == id) return entry.second;
    }
    // A scope's colour comes from three process-wide random draws, in this order, ORed as they are.
    const auto first = static_cast<uint32_t>(randomIntBetween(0, 0xFF0000));
    // Each draw has its own statement because the order of evaluation inside one OR expression is
    // unspecified. The draws overlap in their low bits: 0x123456, 0xAB00 and 0x0F give 0x7712BF5F.
    const auto second = static_cast<uint32_t>(randomIntBetween(0, 0xFF00));
    const auto third = static_cast<uint32_t>(randomIntBetween(0, 0xFF));
    const uint32_t colour = 0x77000000u | first | second | third;
    scopeColours_.emplace_back(id, colour);
    return colour;
}

namespace {
constexpr float kCellWidth = 310;
constexpr float kCellHeight = 139;
// Two pixels for each of the 100 history entries.
constexpr float kGraphWidth = 200;
// Also the height of the five value lines at 18 pixels each. drawCounterRow repeats this 90 as a
// literal in its integer scaling, so change both together.
constexpr float kGraphHeight = 90;
constexpr uint32_t kWhite = 0xFFFFFFFFu;
constexpr uint32_t kRed = 0xFFFF0000u;

std::string number(int64_t value) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld", static_cast<long long>(value));
    return text;
}
} // namespace

void StatsOverlay::drawCounterRow(int index, float x, float y) {
    const Counter& counter = counters_[static_cast<size_t>(index)];
    const float h = static_cast<float>(canvas_.lineHeight());
    canvas_.drawText(names_[static_cast<size_t>(index)], kWhite, x, y);
    // Only counters where high is bad can alarm, and reaching the top of the range is enough: with
    // a maximum of 400, a latest value of 400 alarms and 399 doesn't.
    const bool alarm = counter.worseWhenHigher && counter.latest() >= counter.graphMaximum;
    const int32_t values[5] = {counter.graphMaximum, counter.highest, counter.average(), counter.lowest,
                               counter.latest()};
    for (int i = 0; i < 5; ++i) {
        const uint32_t colour = alarm && (i == 0 || i == 1 || i == 3) ? kRed : kWhite;
        canvas_.drawText(number(values[i]), colour, x + 205, y + h + 18.0f * static_cast<float>(i));
    }
    // Frame: black, then grey one pixel right and down.
    const float gx = x, gy = y + h;
    for (int pass = 0; pass < 2; ++pass) {
        const float o = static_cast<float>(pass);
        const uint32_t colour = pass == 0 ? 0xFF000000u : 0xFFCCCCCCu;
        canvas_.drawLine(gx + o, gy + o, gx + kGraphWidth + o, gy + o, colour);
        canvas_.drawLine(gx + kGraphWidth + o, gy + o, gx + kGraphWidth + o, gy + kGraphHeight + o, colour);
        canvas_.drawLine(gx + kGraphWidth + o, gy + kGraphHeight + o, gx + o, gy + kGraphHeight + o, colour);
        canvas_.drawLine(gx + o, gy + kGraphHeight + o, gx + o, gy + o, colour);
    }
    const float bottom = gy + kGraphHeight;
    const int64_t range = static_cast<int64_t>(counter.graphMaximum) - counter.graphMinimum;
    for (const StatThreshold& threshold : counter.thresholds) {
        // Guards the division below; a counter without a range draws no threshold lines.
        if (counter.graphMaximum == 0) break;
        const float level = kGraphHeight * static_cast<float>(threshold.value) / static_cast<float>(counter.graphMaximum);
        canvas_.drawLine(gx, bottom - level, gx + kGraphWidth, bottom - level, threshold.color);
    }
    // History as a step line, and the same one pixel lower in the second colour.
    float previous = -1;
    for (int i = 0; i < kStatHistoryLength; ++i) {
        int64_t p = 0;
        if (range > 0) {
            // Values below the range are held at 0 and values above it at 90 pixels. With the
            // range 50 to 1500, a value of 775 gives 725 * 90 / 1450 = 45 pixels, half the height.
            const int64_t above = std::max<int64_t>(0, static_cast<int64_t>(counter.history[static_cast<size_t>(i)]) -
                                                           counter.graphMinimum);
            p = std::min<int64_t>(static_cast<int64_t>(kGraphHeight), above * 90 / range);
        }
        // The height also picks the colour: the bad end of the range is full red and the good end
        // white, with the lower line always paler. At 45 pixels pa is 127 and pb is 42, so where
        // high is good the colours are 0xFFFF7F7F and 0xFFFFD4D4.
        const auto pa = static_cast<uint32_t>(p * 255 / 90);
        const auto pb = static_cast<uint32_t>(p * 85 / 90);
        const uint32_t a = counter.worseWhenHigher ? 255 - pa : pa;
        const uint32_t b = counter.worseWhenHigher ? 255 - pb : pb + 170;
        const uint32_t colourA = 0xFFFF0000u | (a << 8) | a;
        const uint32_t colourB = 0xFFFF0000u | (b << 8) | b;
        const float sx = gx + 1 + 2.0f * static_cast<float>(i);
        const float sy = bottom - static_cast<float>(p);
        for (int layer = 0; layer < 2; ++layer) {
            const float d = static_cast<float>(layer);
            const uint32_t colour = layer == 0 ? colourA : colourB;
            canvas_.drawLine(sx, sy + d, sx + 2, sy + d, colour);
            if (previous >= 0) canvas_.drawLine(sx, previous + d, sx, sy + d, colour);
        }
        previous = sy;
    }
    canvas_.flushGeometry();
}

// Only the colour is clamped, not the height. For 4 ms on 1080 pixels r is 0.5, giving 0xFF7F8000
// and a 540-pixel bar; at 16 ms the bar is 2160 pixels, twice the screen.
StatsScaleBar statsScaleBar(double spanMilliseconds, float height) {
    const double r = spanMilliseconds * 0.125;
    const auto red = static_cast<uint32_t>(std::min(255.0, std::max(0.0, r * 255)));
    return StatsScaleBar{0xFF000000u | (red << 16) | ((255 - red) << 8), static_cast<float>(r) * height};
}

uint32_t StatsOverlay::draw(const std::shared_ptr<ql3dRenderEncoder>& encoder) {
    if (!statsEnabled() || !encoder) return 0;
    // The totals of this draw are known only at its end, so the text shows those of the previous
    // one.
    const uint32_t draws = lastDraws_, primitives = lastPrimitives_;
    if (!canvas_.begin(encoder)) return 0;
    state().texts = 0;
    const float width = canvas_.width(), height = canvas_.height();
    // At least one row, because cellOrigin divides by this and a target lower than 139 pixels
    // would give 0.
    const int rows = std::max(1, static_cast<int>(height / kCellHeight));
    int cell = 0;
    auto cellOrigin = [&](int n, float& x, float& y) {
        // Cells fill the right-hand column downwards, then the next column to its left. On 1920 x
        // 1080 there are 7 rows, so cell 0 is at (1610, 0) and cell 7 at (1300, 0).
        x = width - kCellWidth * static_cast<float>(1 + n / rows);
        y = kCellHeight * static_cast<float>(n % rows);
    };
    for (int i = 0; i < kStatCounterCount; ++i) {
        const Counter& counter = counters_[static_cast<size_t>(i)];
        // A skipped counter doesn't advance the cell number, so the grid has no gaps.
        if (!counter.shown || !statCounterSet(i) || counter.samples == 0) continue;
        float x, y;
        cellOrigin(cell, x, y);
        // The backgrounds are translucent and must not overlap. Starting 10 pixels left of the
        // cell, the right-hand column needs 320 to reach the screen edge, while 310 takes the
        // others exactly to their neighbour's start.
        canvas_.drawRect(0x77000000u, x - 10, y, cell < rows ? 320.0f : kCellWidth, kCellHeight);
        drawCounterRow(i, x, y);
        ++cell;
    }
    {
        float x, y;
        cellOrigin(cell, x, y);
        canvas_.drawRect(0x77000000u, x - 10, y, cell < rows ? 320.0f : kCellWidth, kCellHeight);
        // Without a command buffer or device the live counts below are shown as 0.
        std::shared_ptr<ql3dContext> device = encoder->commandBuffer() ? encoder->commandBuffer()->device() : nullptr;
        const GpuResourceKind kinds[6] = {GpuResourceKind::kTexture,         GpuResourceKind::kBuffer,
                                          GpuResourceKind::kFramebuffer,     GpuResourceKind::kPassDescription,
                                          GpuResourceKind::kRenderPipelineState, GpuResourceKind::kDepthStencilState};
        const char* const labels[6] = {"textures", "buffers", "framebuffers", "pass descriptions", "pipelines",
                                       "depth-stencil states"};
        const float h = static_cast<float>(canvas_.lineHeight());
        for (int i = 0; i < 6; ++i) {
            const int live = device ? device->resourceRegistry().liveCount(kinds[i]) : 0;
            canvas_.drawText(std::string(labels[i]) + " " + number(live), kWhite, x, y + h * static_cast<float>(i));
        }
        canvas_.drawText("draws " + number(draws), kWhite, x, y + h * 6);
        canvas_.drawText("primitives " + number(primitives), kWhite, x, y + h * 7);
    }
    if (!scopes_.empty()) {
        int32_t deepest = 0;
        // Scopes may come in any order, so the span is found from the earliest start and the
        // latest end.
        uint64_t first = scopes_[0].start, last = scopes_[0].end;
        for (const auto& scope : scopes_) {
            deepest = std::max(deepest, scope.depth);
            first = std::min(first, scope.start);
            last = std::max(last, scope.end);
        }
        // One 300-pixel column for each depth plus one on the left for the scale bar. With a
        // deepest level of 1 on a 1920-pixel target, x0 is 510 and depths 0 and 1 start at 810 and
        // 1110.
        const float levels = static_cast<float>(deepest + 2);
        const double span = elapsedMilliseconds(static_cast<int64_t>(first), static_cast<int64_t>(last));
        const float x0 = width / 2 - levels * 300 / 2;
        // Positions are divided by the span, so a span of 0 draws no boxes; the scale bar and its
        // label are still drawn.
        if (span > 0) {
            for (const auto& scope : scopes_) {
                const double start = elapsedMilliseconds(static_cast<int64_t>(first), static_cast<int64_t>(scope.start));
                const double duration =
                    elapsedMilliseconds(static_cast<int64_t>(scope.start), static_cast<int64_t>(scope.end));
                const float bx = x0 + 300.0f * static_cast<float>(scope.depth + 1);
                // Time runs down the full height: in an 8 ms span on 1080 pixels, a scope that
                // starts at 2 ms and lasts 4 ms begins at 270 and is 540 tall.
                const float by = static_cast<float>(start / span) * height;
                canvas_.drawRect(scopeColour(scope.id), bx, by, 300, static_cast<float>(duration / span) * height);
                if (scope.id != 0) {
                    char label[255];
                    // snprintf cuts a long scope name to fit the buffer. Scopes with id 0 get a
                    // box but no label.
                    std::snprintf(label, sizeof label, "%s %.2f ms", scopeName(scope.id).c_str(), duration);
                    canvas_.drawText(label, scope.kind == 2 ? 0xFFFF00FFu : kWhite, bx, by);
                }
            }
        }
        const StatsScaleBar bar = statsScaleBar(span, height);
        canvas_.drawRect(bar.argb, x0, 0, 300, bar.height);
        char label[64];
        std::snprintf(label, sizeof label, "%.2f ms", span);
        canvas_.drawText(label, kWhite, x0, 0);
    }
    canvas_.end();
    // Reached only after a successful begin, so a frame that could not be drawn keeps its values.
    clearCounters();
    // Taken after end, so that whatever it still records is included.
    lastDraws_ = canvas_.takeDrawCount();
    lastPrimitives_ = canvas_.takePrimitiveCount();
    return lastDraws_;
}

} // namespace ql
