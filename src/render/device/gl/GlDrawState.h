#pragma once

#include <array>
#include <cstdint>

#include "render/device/gl/GlContext.h"

// The replay's draw-state cache: state packets only store what the next draw needs; a draw applies it,
// touching GL only where it differs from what GL already holds. Reset at each pass end and for every
// command buffer. GL thread only.

namespace ql {

struct GlContext::DrawState {
    // Wanted by the next draw.
    GlRenderPipeline* pipeline = nullptr;
    const DepthStencilState* depthStencil = nullptr;
    std::array<GlBuffer*, 4> vertexBuffers{};
    std::array<uint64_t, 4> vertexOffsets{};
    std::array<GlBuffer*, 8> uniformBuffers{};
    std::array<uint64_t, 8> uniformOffsets{};
    std::array<GlTexture*, 16> textures{};       // fragment stage
    std::array<GlTexture*, 16> vertexTextures{}; // used by a unit only when its fragment slot is empty
    std::array<GlSamplerState*, 16> samplers{};
    uint32_t stencilFront = 0;
    uint32_t stencilBack = 0;
    bool stencilReferenceSet = false;
    bool depthBias = false;
    uint32_t framebufferHeight = 0;
    uint32_t framebufferWidth = 0;
    // What the packets since the last draw may have changed: apply looks only there (a draw that follows
    // a draw with nothing in between costs one test).
    enum : uint32_t { kPipelineDirty = 1, kDepthStencilDirty = 2, kVertexDirty = 4, kUniformDirty = 8 };
    uint32_t dirty = ~0u;
    uint32_t dirtyUnits = 0xFFFFu; // texture units whose texture or sampler was set
    // Set by the device (kept by reset): uniform blocks are plain arrays (no uniform buffers), and on
    // OpenGL ES 2 the calls of OpenGL ES 3 (sampler objects, attribute divisors, invalidation) are not made.
    bool uniformArrays = false;
    bool es2 = false;

    // What GL holds.
    uint32_t program = 0;
    GlRenderPipeline* appliedPipeline = nullptr;
    const DepthStencilState* appliedDepthStencil = nullptr;
    bool depthStencilApplied = false; // appliedDepthStencil is meaningful (it may be null: none bound)
    uint32_t appliedStencilFront = 0xFFFFFFFFu;
    uint32_t appliedStencilBack = 0xFFFFFFFFu;
    uint32_t appliedDepthStencilAttachments = 0; // bit 0 the pipeline has a depth format, bit 1 a stencil one
    // Depth and stencil switches as GL holds them (~0 unknown): a new depth-stencil state sends only what
    // differs, so the pass's first draw repeats none of the switches its beginning turned off.
    uint32_t appliedDepthTest = ~0u;   // 0 off, 1 on
    uint32_t appliedDepthFunc = ~0u;   // the GL comparison while the test is on
    uint32_t appliedDepthMask = ~0u;   // 0 no depth writes, 1 writes
    uint32_t appliedStencilTest = ~0u; // 0 off, 1 on
    std::array<GlBuffer*, 4> boundVertexBuffers{};
    std::array<uint64_t, 4> boundVertexOffsets{};
    std::array<GlBuffer*, 8> boundUniforms{};
    std::array<uint64_t, 8> boundUniformOffsets{};
    std::array<uint32_t, 16> boundTextures{};
    std::array<uint32_t, 16> boundSamplers{};
    uint32_t enabledAttributes = 0;
    GlBuffer* elementBuffer = nullptr;
    // Blend, colour mask, culling and front face as GL holds them (pipelines that share them send nothing); after a
    // reset unknown (~0), so the first draw of a pass sets them.
    uint32_t appliedBlend = ~0u;      // 0 off, else 1
    uint64_t appliedBlendKey = ~0ull; // factors and operations
    uint32_t appliedColorMask = ~0u;
    uint32_t appliedCull = ~0u;       // 0 off, else 1 | 2 for front faces
    uint32_t appliedFrontFace = ~0u;  // GL_CW or GL_CCW

    void reset();
    // Applies the wanted state; false when no pipeline is stored. No depth-stencil state means neither
    // depth nor stencil testing.
    bool apply();

private:
    void applyVertexStreams(const RenderPipelineDesc& p);
    void applyUniforms();
};

} // namespace ql
