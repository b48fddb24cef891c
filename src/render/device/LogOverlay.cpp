/*
 * Keeps a bounded text log under a mutex and paints it, with the statistics overlay, over the
 * current target. Lines enter the ring through addLine; draw reads them back under the same lock
 * and passes them to the canvas between its begin and end. The drawDebugOverlays that takes a
 * command buffer opens a pass and calls the one that takes an encoder, which fetches the font for
 * a new device, feeds the timing counters and then draws. The mutex covers the header and the
 * ring, not the canvas.
 */
#include "render/device/LogOverlay.h"

#include <algorithm>

#include "core/Time.h"
#include "render/device/CommandBuffer.h"
#include "render/device/RenderEncoder.h"
#include "render/device/StatsOverlay.h"
#include "render/device/ql3dContext.h"

namespace ql {

LineRing::LineRing(int capacity) : entries_(static_cast<size_t>(std::max(capacity, 0))), capacity_(capacity) {}

// With capacity 3, pushing A, B, C, D puts D over A in slot 0; write_ and start_ both become 1 and
// at(0) is B. A ring without room stores nothing and its count stays 0.
void LineRing::push(Entry entry) {
    if (capacity_ <= 0) {
        if (capacity_ == 0) {
            ++write_;
            ++start_;
        }
        return;
    }
    entries_[static_cast<size_t>(write_)] = std::move(entry);
    write_ = (write_ + 1) % capacity_;
    if (count_ < capacity_) {
        ++count_;
    } else {
        start_ = (start_ + 1) % capacity_;
    }
}

const LineRing::Entry& LineRing::at(int i) const {
    return entries_[static_cast<size_t>((start_ + i) % std::max(capacity_, 1))];
}

LogOverlay& LogOverlay::instance() {
    static LogOverlay* overlay = new LogOverlay(); // lives for the process
    return *overlay;
}

LogOverlay::LogOverlay() = default;

void LogOverlay::setHeader(std::string header) {
    std::lock_guard<std::mutex> lock(mutex_);
    header_ = std::move(header);
}

void LogOverlay::addLine(std::string text, int32_t value) {
    std::lock_guard<std::mutex> lock(mutex_);
    ring_.push({std::move(text), value});
}

std::vector<LineRing::Entry> LogOverlay::lines() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<LineRing::Entry> out;
    out.reserve(static_cast<size_t>(ring_.count()));
    for (int i = 0; i < ring_.count(); ++i) out.push_back(ring_.at(i));
    return out;
}

LineRing LogOverlay::ringSnapshot() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return ring_;
}

uint32_t LogOverlay::draw(const std::shared_ptr<ql3dRenderEncoder>& encoder) {
    // begin comes last because it opens the canvas, which end must then close.
    if (!enabled_ || !canvas_.font() || !canvas_.begin(encoder)) return 0;
    const float h = static_cast<float>(canvas_.lineHeight());
    float y = 0;
    {
        // Held while drawing because line below refers into the ring.
        std::lock_guard<std::mutex> lock(mutex_);
        if (!header_.empty()) {
            canvas_.drawText(header_, 0xFFFFFFFFu, 2, 0);
            y += h;
        }
        if (logVisible_) {
            // A target 100 high with a header and 16-high lines leaves 84 / 16 = 5 lines, so a
            // full ring shows entries 95 to 99.
            const int fit = std::max(0, static_cast<int>((canvas_.height() - y) / h));
            const int shown = std::min(fit, ring_.count());
            for (int i = ring_.count() - shown; i < ring_.count(); ++i) {
                const auto& line = ring_.at(i);
                canvas_.drawText(line.text, static_cast<uint32_t>(line.value), 2, y);
                y += h;
            }
        }
    }
    canvas_.end();
    // Discarded so that the count does not carry into later frames.
    canvas_.takePrimitiveCount();
    return canvas_.takeDrawCount();
}

bool debugOverlaysEnabled() { return statsEnabled() || LogOverlay::instance().enabled(); }

namespace {
OverlayFontProvider& fontProvider() {
    static OverlayFontProvider provider;
    return provider;
}
} // namespace

void setOverlayFontProvider(OverlayFontProvider provider) { fontProvider() = std::move(provider); }

uint32_t drawDebugOverlays(const std::shared_ptr<ql3dRenderEncoder>& encoder) {
    if (!encoder) return 0;
    static std::weak_ptr<ql3dContext> fontDevice;
    auto device = encoder->commandBuffer() ? encoder->commandBuffer()->device() : nullptr;
    // The font is fetched once per device; a provider that replaces one already used is not asked
    // until the device changes.
    if (device && fontProvider() && fontDevice.lock() != device) {
        fontDevice = device;
        auto font = fontProvider()(*device);
        StatsOverlay::instance().setUp(font, nullptr, nullptr); // the overlay's font, flat pair and counters
        LogOverlay::instance().canvas().setFont(font);
    }
    static int64_t previous = 0;
    const int64_t now = getTimeTicks();
    // The first call has no interval to measure. 16 ms gives 16000 in counter 15 and 62 in counter
    // 0; the caps keep both casts within int32_t.
    if (previous != 0 && statsEnabled()) {
        const double microseconds = elapsedMilliseconds(previous, now) * 1000.0;
        setStatCounter(15, static_cast<int32_t>(std::min(microseconds, 2.0e9)));
        setStatCounter(0, microseconds > 0 ? static_cast<int32_t>(std::min(1.0e6 / microseconds, 1.0e6)) : 0);
    }
    previous = now;
    uint32_t draws = 0;
    if (statsEnabled()) {
        StatsOverlay::instance().sampleFrameStatistics();
        draws += StatsOverlay::instance().draw(encoder);
    }
    draws += LogOverlay::instance().draw(encoder);
    return draws;
}

uint32_t drawDebugOverlays(CommandBuffer& commandBuffer, const std::shared_ptr<ql3dFramebuffer>& target) {
    if (!debugOverlaysEnabled() || !target) return 0;
    auto device = commandBuffer.device();
    if (!device) return 0;
    RenderPassDesc load; // every attachment loaded and stored: the overlays go over the frame
    load.colorAttachments[0].loadAction = 1;
    load.colorAttachments[0].storeAction = 1;
    load.depthAttachment.loadAction = 1;
    load.depthAttachment.storeAction = 1;
    load.stencilAttachment.loadAction = 1;
    load.stencilAttachment.storeAction = 1;
    auto encoder = commandBuffer.renderEncoder(device->createPassDescription(load), target);
    if (!encoder) return 0;
    const uint32_t draws = drawDebugOverlays(encoder);
    encoder->endEncoding();
    return draws;
}

} // namespace ql
