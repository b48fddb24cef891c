#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/MappedBuffer.h"
#include "render/device/RenderTypes.h"

// Small mesh plumbing shared by the renderer and the 3-D scene: a rectangle cut into n x n quads (positions
// and texture coordinates as two floats each, 16-bit indices, vertices numbered row by row), the
// process's full-screen quad made from one, and the packing of separate attribute streams into one vertex
// buffer.

namespace ql {

class GpuBuffer;
class ql3dContext;

struct QuadGridRect {
    float x0 = 0.0f, y0 = 0.0f, x1 = 1.0f, y1 = 1.0f;
};

class QuadGridMesh {
public:
    std::shared_ptr<GpuBuffer> positions;
    std::shared_ptr<GpuBuffer> uvs;
    std::shared_ptr<GpuBuffer> indices;
    int32_t n = 0;
    MappedBuffer uvCopy; // the texture coordinates, kept on the CPU

    // The UV vertex buffer from the UV copy (none without one).
    void createUvBuffer(const std::shared_ptr<ql3dContext>& device);
    // The source's buffers and n, with a copy of its UV bytes of its own (cleared when it has none).
    void assign(const QuadGridMesh& source);
    uint32_t vertexCount() const { return n > 0 ? static_cast<uint32_t>((n + 1) * (n + 1)) : 0; }
    uint32_t indexCount() const { return n > 0 ? static_cast<uint32_t>(6 * n * n) : 0; }
};

// Vertex (i, j) at (x0 + (x1 - x0) j / n, y0 + (y1 - y0) i / n) with UV (j / n, i / n); quad (i, j) gives
// (v, v + 1, v + n + 1) and (v + n + 1, v + 1, v + n + 2) with v = i (n + 1) + j. n is kept within 1 .. 254
// so that every index fits 16 bits.
QuadGridMesh makeQuadGridMesh(const std::shared_ptr<ql3dContext>& device, int32_t n, const QuadGridRect& rect);

// The process's quad over (-1, -1, 1, 1) with n = 1, built on the first call that finds it incomplete (or
// made for another device). Main thread.
const QuadGridMesh& fullScreenQuadMesh(const std::shared_ptr<ql3dContext>& device);
// Lets go of the quad's buffers when they belong to `device` (its shutdown: no buffer outlives it).
void releaseFullScreenQuadMesh(const ql3dContext& device);

// One interleaved buffer of `vertexCount` vertices at `stride` bytes: stream k fills attribute k of the
// layout, whose offset becomes the sum of the element sizes before it; an element is read at byte
// (stream length / vertexCount) x v of its stream. The layout's buffer index becomes 0 and its stride
// `stride`. No streams (or no vertices) give an empty buffer; attributes that would not fit the stride,
// and streams shorter than their elements, are left out.
MappedBuffer interleaveVertexStreams(VertexLayout& layout, uint32_t stride, uint32_t vertexCount,
                                     const std::vector<MappedBuffer>& streams);

} // namespace ql
