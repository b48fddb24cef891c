#pragma once

#include <cstdint>
#include <memory>

// Two full-screen draws for every pass that must fill a region with a value or copy a texture over the
// whole target: a solid fill (colour and depth, optionally the stencil reference) and a texture blit, each
// two triangles over clip space. Pipelines (by target formats and fill mode), depth-stencil states and the
// two vertex buffers are kept per device. Main (rendering) thread.

namespace ql {

class CommandBuffer;
class GpuTexture;
class PassDescription;
class ql3dContext;
class ql3dFramebuffer;
class ql3dRenderEncoder;

namespace FillFlags {
constexpr uint32_t kWriteDepth = 2;
constexpr uint32_t kWriteStencil = 4;
} // namespace FillFlags

// Fills the encoder's target with rgba (0xRRGGBBAA) at clip depth `depth`; with kWriteDepth the depth is
// written, with kWriteStencil the stencil takes the reference. False when nothing could be drawn.
bool fillFullScreen(const std::shared_ptr<ql3dRenderEncoder>& encoder, uint32_t flags, uint32_t rgba,
                    uint32_t stencilReference, float depth);
// Copies the texture over the whole target.
bool blitFullScreen(const std::shared_ptr<ql3dRenderEncoder>& encoder, const std::shared_ptr<GpuTexture>& texture);
// Drops a device's pass resources (it calls this itself when it shuts down).
void releaseFullScreenPassResources(ql3dContext& device);

// One region of a shadow map drawn in a pass of its own, so that several casters share one map. The first
// begin opens and at once ends a pass with the map's clearing description (its load actions clear the
// whole map); every begin then opens the loading description on a new command buffer of the device's
// upload queue, with the viewport on the region (the region's y counts up from the bottom edge of the map;
// the encoder's viewport counts down from the top), the scissor on it unless it is the whole map, the
// region's depth filled with 1.0 and the shadow depth bias (8, slope 2) set. Main (rendering) thread.
class ShadowRegionPass {
public:
    struct Region {
        uint32_t x = 0;
        uint32_t y = 0;
        uint32_t width = 0;
        uint32_t height = 0;
    };

    ShadowRegionPass(std::shared_ptr<ql3dContext> device, std::shared_ptr<ql3dFramebuffer> target,
                     std::shared_ptr<PassDescription> clearingPass, std::shared_ptr<PassDescription> loadingPass,
                     uint32_t width, uint32_t height);
    ~ShadowRegionPass();
    ShadowRegionPass(const ShadowRegionPass&) = delete;
    ShadowRegionPass& operator=(const ShadowRegionPass&) = delete;

    // The encoder to draw the region's casters with; null (nothing opened) for an empty region, one
    // reaching past the map, a pass still open, or a device that gives no encoder.
    std::shared_ptr<ql3dRenderEncoder> begin(const Region& region);
    // Ends the open encoder and commits its command buffer (nothing when none is open).
    void end();
    // Whether the whole map has been cleared (by the first begin).
    bool cleared() const { return cleared_; }
    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }

private:
    std::shared_ptr<ql3dContext> device_;
    std::shared_ptr<ql3dFramebuffer> target_;
    std::shared_ptr<PassDescription> clearingPass_;
    std::shared_ptr<PassDescription> loadingPass_;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    bool cleared_ = false;
    std::shared_ptr<CommandBuffer> commands_;
    std::shared_ptr<ql3dRenderEncoder> encoder_;
};

} // namespace ql
