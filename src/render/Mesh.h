#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "render/device/RenderTypes.h"

// Geometry of a 3-D model on the device: one vertex buffer (buffer index 0) described by its base layout,
// optionally a second stream of its own (buffer index 1), and a table of parts, each a run of whole
// triangles drawn with one call. Items that carry a second stream of their own (per-item colours,
// skinned positions) pass it when binding; without one the mesh's own second stream is bound.

namespace ql {

class GpuBuffer;
class ql3dContext;
class ql3dRenderEncoder;

struct MeshDrawPart {
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0; // a multiple of 3
};

// An item's second stream: its buffer at a byte offset (no buffer: the mesh's own second stream).
struct MeshStream {
    std::shared_ptr<GpuBuffer> buffer;
    uint64_t offset = 0;
};

class Mesh {
public:
    // The vertices (bytes, a whole number of layout.stride-byte vertices) copied into a device buffer.
    // Null (reported) without a device, with a stride of 0, a length that is not a whole number of vertices,
    // or a part outside the vertices or not made of whole triangles.
    static std::shared_ptr<Mesh> create(const std::shared_ptr<ql3dContext>& device, const void* vertices,
                                        uint64_t bytes, const VertexLayout& layout, std::vector<MeshDrawPart> parts);

    // The layout of the vertex buffer alone.
    const VertexLayout& baseLayout() const { return baseLayout_; }
    // The second stream's layout: the mesh's own when it has one, else the layout items' streams use.
    const VertexLayout& secondaryLayout() const { return secondStream_ ? ownSecondLayout_ : itemStreamLayout_; }
    void setSecondStream(std::shared_ptr<GpuBuffer> buffer, const VertexLayout& layout);
    void setItemStreamLayout(const VertexLayout& layout) { itemStreamLayout_ = layout; }

    // Binds the vertex buffer at index 0 and, with a stream, the stream's buffer (or the mesh's own second
    // stream when the stream has none) at index 1.
    void bindGeometry(ql3dRenderEncoder& encoder, const MeshStream* stream) const;
    // Binds the geometry on the current render context and draws every part once (triangles, one
    // instance). False without a render context.
    bool drawAllParts(const MeshStream* stream = nullptr) const;

    uint32_t vertexCount() const { return vertexCount_; }
    const std::vector<MeshDrawPart>& parts() const { return parts_; }
    uint32_t triangleCount() const;

private:
    std::shared_ptr<GpuBuffer> vertices_;
    std::shared_ptr<GpuBuffer> secondStream_;
    VertexLayout baseLayout_;
    VertexLayout ownSecondLayout_;
    VertexLayout itemStreamLayout_;
    std::vector<MeshDrawPart> parts_;
    uint32_t vertexCount_ = 0;
};

} // namespace ql
