#pragma once

#include <cstdint>
#include <memory>

// Two full-screen draws for every pass that must fill a region with a value or copy a texture over the
// whole target: a solid fill (colour and depth, optionally the stencil reference) and a texture blit, each
// two triangles over clip space. Pipelines (by target formats and fill mode), depth-stencil states and the
// two vertex buffers are kept per device. Main (rendering) thread.

namespace ql {

class GpuTexture;
class ql3dContext;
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

} // namespace ql
