#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "render/device/GpuResource.h"
#include "render/device/OverlayCanvas.h"
#include "render/device/ShaderTypes.h"

// The developer statistics overlay's model: 22 numbered counters fed from anywhere (gated by one
// process-wide flag), a 100-sample history per counter with its graph range and extremes, and the GPU
// objects the overlay draws with (a textured and a flat pipeline from two shader pairs).

namespace ql {

class ql3dContext;
class ql3dRenderEncoder;

constexpr int kStatCounterCount = 22;
constexpr int kStatHistoryLength = 100;

void setStatsEnabled(bool enabled);
bool statsEnabled();
// Both do nothing while statistics are off.
void setStatCounter(int index, int32_t value);
void addStatCounter(int index, int32_t delta);
int32_t statCounter(int index);
bool statCounterSet(int index);
// Texts drawn by the overlay this frame.
uint32_t statTextDrawCount();
void countStatText();

struct StatThreshold {
    int32_t value = 0;
    uint32_t color = 0;
};

// The timeline's scale bar for a span of `spanMilliseconds` over a `height`-pixel screen: r = span x 0.125,
// the bar r x height pixels high, opaque, red r x 255 and green 255 - red (the channel held to 0..255, so a
// span past 8 ms stays full red instead of running into the green byte), blue 0.
struct StatsScaleBar {
    uint32_t argb = 0;
    float height = 0;
};
StatsScaleBar statsScaleBar(double spanMilliseconds, float height);

class StatsOverlay {
public:
    // The process-wide overlay (made on first use).
    static StatsOverlay& instance();

    // The font, the shader pairs and the initial display configuration; resets the counters. The text pair
    // is fetched again with the constants the format of the font's glyph atlas asks for (none without a
    // font). Called once the device and the font are known, before the first draw.
    void setUp(const std::shared_ptr<OverlayFont>& font, const std::shared_ptr<ShaderFunction>& vertex,
               const std::shared_ptr<ShaderFunction>& fragment);
    // Pushes the current values into the histories (and the device's last-frame figures into theirs).
    void sampleFrameStatistics();
    // Clears all counter values (end of the overlay's draw).
    void clearCounters();
    // The overlay's pipelines and depth state for a target, made once on the current device.
    bool ensureGpuObjects(const FramebufferDesc& target);

    struct Counter {
        std::array<int32_t, kStatHistoryLength> history{};
        int32_t graphMinimum = 0;
        int32_t graphMaximum = 0;
        int32_t lowest = 0;
        int32_t highest = 0;
        int32_t samples = 0;
        bool worseWhenHigher = false;
        bool shown = true;
        std::vector<StatThreshold> thresholds;
        // Average of the last min(samples, 100) values.
        int32_t average() const;
        int32_t latest() const { return history[kStatHistoryLength - 1]; }
    };
    const Counter& counter(int index) const { return counters_[static_cast<size_t>(index)]; }

    const std::shared_ptr<ShaderFunction>& textVertex() const { return textVertex_; }
    const std::shared_ptr<ShaderFunction>& textFragment() const { return textFragment_; }
    const std::shared_ptr<ShaderFunction>& flatVertex() const { return flatVertex_; }
    const std::shared_ptr<ShaderFunction>& flatFragment() const { return flatFragment_; }
    const std::shared_ptr<RenderPipelineState>& texturedPipeline() const { return texturedPipeline_; }
    const std::shared_ptr<RenderPipelineState>& flatPipeline() const { return flatPipeline_; }
    const std::shared_ptr<DepthStencilState>& overlayDepthState() const { return overlayDepthState_; }

    // The overlay's pipeline description for a target (blended, 36-byte vertices, one 80-byte block).
    static RenderPipelineDesc pipelineDesc(const FramebufferDesc& target);

    // Draws the counters, the device's object counts and the timeline over the encoder's target, then
    // clears the counter values. Nothing while statistics are off or without a font. Returns the draws
    // recorded.
    uint32_t draw(const std::shared_ptr<ql3dRenderEncoder>& encoder);
    // The canvas (font, shader stages) the overlay draws with.
    OverlayCanvas& canvas() { return canvas_; }
    // Draws recorded by the last draw.
    uint32_t lastDrawCount() const { return lastDraws_; }
    // Counter names (built-in English names until replaced).
    void setCounterName(int index, std::string name);
    const std::string& counterName(int index) const { return names_[static_cast<size_t>(index)]; }

    struct ProfiledScope {
        uint32_t id = 0;
        uint64_t start = 0;
        uint64_t end = 0;
        int32_t depth = 0;
        int32_t kind = 0;
    };
    // Scopes of the frame's timeline (kept until cleared).
    void addProfiledScope(const ProfiledScope& scope);
    void clearProfiledScopes() { scopes_.clear(); }
    // The colour of a scope id, chosen on first sight and kept for the run.
    uint32_t scopeColour(uint32_t id);

private:
    StatsOverlay();
    void drawCounterRow(int index, float x, float y);
    // The stages, pipelines and depth state of the set-up's device, let go when that device shuts down.
    void releaseDeviceObjects();

    std::array<Counter, kStatCounterCount> counters_{};
    std::array<std::string, kStatCounterCount> names_;
    OverlayCanvas canvas_;
    std::vector<ProfiledScope> scopes_;
    std::vector<std::pair<uint32_t, uint32_t>> scopeColours_;
    uint32_t lastDraws_ = 0;
    uint32_t lastPrimitives_ = 0;
    std::shared_ptr<ShaderFunction> textVertex_;
    std::shared_ptr<ShaderFunction> textFragment_;
    std::shared_ptr<ShaderFunction> flatVertex_;
    std::shared_ptr<ShaderFunction> flatFragment_;
    std::shared_ptr<RenderPipelineState> texturedPipeline_;
    std::shared_ptr<RenderPipelineState> flatPipeline_;
    std::shared_ptr<DepthStencilState> overlayDepthState_;
    std::weak_ptr<ql3dContext> setUpDevice_;
    std::shared_ptr<std::function<void(const std::shared_ptr<ql3dContext>&)>> shutdownListener_;
};

} // namespace ql
