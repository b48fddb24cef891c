#pragma once

#include <array>
#include <cstdint>
#include <memory>

// What the batch renderer hands its geometry to instead of recording it, while a sink is installed
// (`BatchRenderer::setVertexSink`): a caller that wants the triangles of what a display tree draws (a
// captured mesh, a hit shape, a test) installs one, lets the tree draw, and takes the sink out again.

namespace ql {

class GpuTexture;
struct QuadRect;

class StripMeshSink {
public:
    virtual ~StripMeshSink() = default;
    // Called once per shape with the box it covers (pixels) before any of its vertices; false drops the
    // shape (nothing else is called for it).
    virtual bool beginTextureHolder(const std::shared_ptr<GpuTexture>& texture, uint32_t state,
                                    const QuadRect& bounds) = 0;
    // One strip of two triangles follows (four vertices: a corner, its two neighbours, the opposite corner).
    virtual void announceQuad() = 0;
    // One strip of n triangles follows (n + 2 vertices).
    virtual void announceStrip(int n) = 0;
    // One vertex in pixels; u and v in 0..1, colours as R, G, B, A.
    virtual void addVertex(float x, float y, float u, float v, const std::array<float, 4>& rgba) = 0;
};

} // namespace ql
