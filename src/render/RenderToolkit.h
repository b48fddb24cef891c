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
class ShaderFunction;
class ql3dContext;

using PipelineDescription = std::function<void(RenderPipelineDesc&)>;

// Program names the descriptions ask for. The GL device builds them from the renderer's own GLSL text
// (toolkitProgramSource); other devices take them from their shader library by name.
namespace toolkit_programs {
constexpr const char* kFillVertex = "fill_vert";
constexpr const char* kFillFragment = "fill_frag";
constexpr const char* kBlitVertex = "blit_vert";
constexpr const char* kBlitFragment = "blit_frag";
constexpr const char* kPositionMatrixVertex = "position_matrix_vert";
constexpr const char* kPositionMatrixFragment = "position_matrix_frag";
// The shadow casters' depth: positions through the matrix of vertex block 1, no colour; the cut-out
// fragment program drops the fragments whose texel on slot 5 is less than half opaque.
constexpr const char* kDepthCasterVertex = "depth_caster_vert";
constexpr const char* kDepthCasterFragment = "depth_caster_frag";
constexpr const char* kDepthCasterCutoutFragment = "depth_caster_cutout_frag";
constexpr const char* kDepthCasterSkinnedVertex = "depth_caster_skinned_vert";
// The bitmap-text material's program (with variants, see ShaderVariants.h).
constexpr const char* kBitmapTextVertex = "bitmap_text_vert";
constexpr const char* kBitmapTextFragment = "bitmap_text_frag";
// Strips of list vertices in a 3-D view (batchVertexLayout) through the camera matrix of vertex block 1:
// the vertex colour (premultiplied) times the texel of slot 0, or the colour alone for a flat strip.
constexpr const char* kStripVertex = "strip3d_vert";
constexpr const char* kStripFragment = "strip3d_frag";
constexpr const char* kStripFlatFragment = "strip3d_flat_frag";
} // namespace toolkit_programs

// The GLSL ES 3.00 text of one of the toolkit's programs; null for any other name.
const char* toolkitProgramSource(const char* name);
// The stage a description uses: on GL built from toolkitProgramSource, on the null device a stage of that
// name, elsewhere (or for a name without built-in text) the device's shader library's program of that
// name. Null without a device.
std::shared_ptr<ShaderFunction> toolkitProgram(const std::shared_ptr<ql3dContext>& device, const char* name);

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
    // Positions (3 floats, stride 12); vertex block {float4x4 matrix} (64 bytes); the fragment program
    // writes opaque white (depth, stencil and coverage passes).
    PipelineDescription positionMatrixPipelineDescription() const;
    // The same over another vertex layout whose location 0 holds 3-float positions (a mesh of batch
    // vertices, batchVertexLayout): the other attributes are left unread.
    PipelineDescription positionMatrixPipelineDescription(const VertexLayout& layout) const;
    // Strips of list vertices (batchVertexLayout) in a 3-D view: vertex block {float4x4 camera matrix} (64
    // bytes), textured from slot 0 or flat; no fragment block. Blend and targets are the caller's.
    PipelineDescription stripPipelineDescription(bool textured) const;
    // Depth of 3-D model parts for the shadow map: the mesh's own layout (3-float positions at location 0,
    // 2-float texture coordinates at location 1), vertex block {float4x4 matrix} (64 bytes), no fragment
    // block. Cut out: the fragments where texture slot 5 is less than half opaque write no depth.
    PipelineDescription depthCasterPipelineDescription(bool cutout) const;
    // The same for parts skinned in the vertex stage: positions blended by the joint palette of vertex block 3.
    PipelineDescription skinnedDepthCasterPipelineDescription(bool cutout) const;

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
