#pragma once

#include <functional>
#include <memory>

#include "core/MappedBuffer.h"
#include "core/String.h"
#include "render/device/RenderTypes.h"

// Pipelines of the renderer that no material drives (their programs, vertex layout and uniform blocks are
// fixed), each given as a small callable that fills a pipeline descriptor when a pipeline cache makes a
// pipeline; the layout of the 24-byte vertex of 3D vertex lists; and composed textures: one image's colour
// with another image's brightness as alpha, with the checkerboard placeholder when that fails.

namespace ql {

class GpuTexture;
class ql3dContext;

using PipelineDescription = std::function<void(RenderPipelineDesc&)>;

// Program names the descriptions ask the device's shader library for.
namespace toolkit_programs {
constexpr const char* kFillVertex = "color_vert";
constexpr const char* kFillFragment = "color_frag";
constexpr const char* kBlitVertex = "sprite_vert";
constexpr const char* kBlitFragment = "sprite_frag";
constexpr const char* kPositionMatrixVertex = "position_matrix_vert";
constexpr const char* kPositionMatrixFragment = "color_frag";
} // namespace toolkit_programs

// Position (3 floats), texture coordinates (2 unsigned normalised shorts), colour and second colour (4
// unsigned normalised bytes each): stride 24.
VertexLayout batchVertexLayout();

class RenderToolkit {
public:
    // An empty device takes the current device.
    explicit RenderToolkit(std::shared_ptr<ql3dContext> device = nullptr);

    // Positions (2 floats, stride 8); vertex block {float depth} (4 bytes), fragment block {float4 colour}.
    PipelineDescription fillPipelineDescription() const;
    // Positions and texture coordinates (2 floats each, stride 16); no uniforms.
    PipelineDescription blitPipelineDescription() const;
    // Positions (stride 12); vertex block {float4x4 matrix} (64 bytes).
    PipelineDescription positionMatrixPipelineDescription() const;

    // Null at once when failEarly; else composeTexture, or the 64 x 64 checkerboard when that fails. The
    // texture is labelled with the colour image's name.
    std::shared_ptr<GpuTexture> composedTexture(bool failEarly, const MappedBuffer& colourImage,
                                                const String& colourName, const MappedBuffer& alphaImage,
                                                const String& alphaName, bool mipmapped);

    const std::shared_ptr<ql3dContext>& device() const { return device_; }

private:
    std::shared_ptr<ql3dContext> device_;
};

// An RGBA8 texture: red, green and blue from the colour image (3 or 4 channels in the file), alpha from the
// alpha image (its grey, or the average of its three channels). Null (debug-logged) when an image does not
// decode, has the wrong channels, or the sizes differ.
std::shared_ptr<GpuTexture> composeTexture(RenderToolkit& toolkit, const MappedBuffer& colourImage,
                                           const String& colourName, const MappedBuffer& alphaImage,
                                           const String& alphaName, bool mipmapped);

} // namespace ql
