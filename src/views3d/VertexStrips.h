#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/Matrix4.h"

// Runs of triangles already uploaded to the device, drawn in a pass of their own over a target (the
// battle's vision mask, overlay pictures): drawVertexStrips. Main thread.

namespace ql {

class DepthStencilState;
class GpuBuffer;
class PassDescription;
class RenderPipelineState;
class UploadBufferPool;
class ql3dContext;
class ql3dFramebuffer;

// One run of triangles already in a GPU vertex buffer: the buffer, the byte offset of its first vertex and
// the count of vertices (a triangle list: three a triangle).
struct VertexStrip {
    std::shared_ptr<GpuBuffer> buffer;
    uint64_t offset = 0;
    uint32_t vertexCount = 0;
};

// Where drawVertexStrips draws: the pass description and its target, the target's own 4x4 transform (from
// target pixels, y down, to wherever the target's content is placed: identity for a plain picture), the
// overlay pipeline (positions of 3 floats, a vertex block of one 4x4 matrix at index 1), the shared
// depth-stencil state (none: the pipeline's), the pool the matrix block is written into, and the pools
// whose blocks the strips point into (their blocks stay busy until the pass has been read).
struct StripOverlayPass {
    std::shared_ptr<PassDescription> pass;
    std::shared_ptr<ql3dFramebuffer> target;
    Matrix4 targetTransform;
    std::shared_ptr<RenderPipelineState> pipeline;
    std::shared_ptr<DepthStencilState> depthStencil;
    std::shared_ptr<UploadBufferPool> uniforms;
    std::vector<std::shared_ptr<UploadBufferPool>> fencedPools;
};

// What one drawVertexStrips call came to.
struct StripOverlayDraw {
    bool encoded = false; // a render encoder was opened, ended and its command buffer committed
    uint32_t draws = 0;   // strips drawn (a strip without a buffer or vertices is passed over)
};

// Opens one render encoder on the device's main queue for the overlay's pass and target (also for an empty
// list), its viewport the whole target; M = targetTransform x orthographicForViewport(encoder) goes into a
// vertex block at index 1; then every strip in order becomes vertex buffer 0 and is drawn as a triangle list
// of its vertex count with the depth-stencil state and the overlay pipeline; the encoder is ended and its
// command buffer committed. Nothing is encoded without a device, a queue, a pass or a target; nothing is
// drawn without a pipeline or when the matrix block cannot be written (reported). Main thread.
StripOverlayDraw drawVertexStrips(const std::shared_ptr<ql3dContext>& device, const StripOverlayPass& overlay,
                                  const std::vector<VertexStrip>& strips);

// The overlay pipeline for a target: positions of 3 floats through the vertex block's matrix, opaque white,
// every colour channel written, no blending, no culling, the target's colour and depth-stencil formats and
// sample count. Null when the target is null or the device makes none.
std::shared_ptr<RenderPipelineState> createStripOverlayPipeline(const std::shared_ptr<ql3dContext>& device,
                                                                const ql3dFramebuffer* target);

} // namespace ql
