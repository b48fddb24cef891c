#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "render/device/OverlayCanvas.h"

// The developer log overlay: a header line and the last lines of a text log, each with its colour, drawn
// from the top of the target down as far as the target's height allows (the newest lines are kept).
// addLine is safe from any thread; drawing runs on the rendering thread.

namespace ql {

class ql3dContext;
class ql3dRenderEncoder;

// A fixed ring of the last `capacity` lines; when full the oldest line is dropped.
class LineRing {
public:
    struct Entry {
        std::string text;
        int32_t value = 0;
    };
    explicit LineRing(int capacity);
    void push(Entry entry);
    int capacity() const { return capacity_; }
    int start() const { return start_; }
    int count() const { return count_; }
    int writeIndex() const { return write_; }
    // Entry i counted from the oldest (i < count).
    const Entry& at(int i) const;

private:
    std::vector<Entry> entries_;
    int capacity_;
    int start_ = 0;
    int count_ = 0;
    int write_ = 0;
};

class LogOverlay {
public:
    static constexpr int kLineCapacity = 100;

    // The process-wide overlay (made on first use).
    static LogOverlay& instance();
    LogOverlay();

    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool enabled() const { return enabled_; }
    void setLogVisible(bool visible) { logVisible_ = visible; }
    bool logVisible() const { return logVisible_; }
    void setHeader(std::string header);
    // value: the line's colour as 0xAARRGGBB.
    void addLine(std::string text, int32_t value = -1);
    // A copy of the lines, oldest first.
    std::vector<LineRing::Entry> lines() const;
    LineRing ringSnapshot() const;

    OverlayCanvas& canvas() { return canvas_; }
    // Draws the header and the last lines that fit into the encoder's target; nothing while disabled or
    // without a font. Returns the draws recorded.
    uint32_t draw(const std::shared_ptr<ql3dRenderEncoder>& encoder);

private:
    bool enabled_ = false;
    bool logVisible_ = true;
    mutable std::mutex mutex_;
    std::string header_;
    LineRing ring_{kLineCapacity};
    OverlayCanvas canvas_{4};
};

// Gives the overlays their font on their first draw with a device (the renderer installs one that reads
// the shipped bitmap font).
using OverlayFontProvider = std::function<std::shared_ptr<OverlayFont>(ql3dContext& device)>;
void setOverlayFontProvider(OverlayFontProvider provider);

// Draws the statistics and log overlays that are switched on over the encoder's target, feeding the frame
// rate (counter 0) and the frame time in microseconds (counter 15) from the time between two draws.
uint32_t drawDebugOverlays(const std::shared_ptr<ql3dRenderEncoder>& encoder);
// The same for the frame loop: opens a pass that keeps the target's contents on the command buffer, draws
// the overlays into it and ends it; nothing at all while both overlays are off.
uint32_t drawDebugOverlays(class CommandBuffer& commandBuffer, const std::shared_ptr<class ql3dFramebuffer>& target);
bool debugOverlaysEnabled();

} // namespace ql
