#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/Geometry.h"
#include "render/ModelAttachments.h"
#include "render/device/RenderTypes.h"

// Geometry of a 3-D model on the device: one vertex buffer (buffer index 0) described by its base layout,
// optionally a second stream of its own (buffer index 1), and a table of parts, each a run of whole
// triangles drawn with one call. Items that carry a second stream of their own (per-item colours,
// skinned positions) pass it when binding; without one the mesh's own second stream is bound.

namespace ql {

class GpuBuffer;
class Material;
class ql3dContext;
class ql3dRenderEncoder;

// One run of indices drawn with one material: its first index as a byte offset into the index buffer.
struct MeshDrawRange {
    uint32_t byteOffset = 0;
    uint32_t indexCount = 0;
    Material* material = nullptr;
};

// Vertex bytes shared between the mesh and whoever produced them.
using MeshBytes = std::shared_ptr<const std::vector<uint8_t>>;
// Places vertex bytes inside a larger buffer: the buffer and the byte offset of the bytes in it.
using MeshBufferProvider = std::function<std::pair<std::shared_ptr<GpuBuffer>, uint64_t>(const uint8_t*, uint64_t)>;

// The box of `count` three-float positions read `stride` bytes apart (an empty box, min above max, for none;
// NaN components are ignored).
Box3 computeBounds(const uint8_t* positions, uint32_t count, uint64_t stride);

struct MeshDrawPart {
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0; // a multiple of 3
};

// An item's second stream: its buffer at a byte offset (no buffer: the mesh's own second stream).
struct MeshStream {
    std::shared_ptr<GpuBuffer> buffer;
    uint64_t offset = 0;
};

// A serial for sort keys: unique per object made in this process, rising in creation order (so that lists
// sorted by them come out the same every run, unlike lists sorted by addresses).
uint64_t newDrawSerial();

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

    // --- Indexed geometry with up to two streams (model meshes, combined meshes, quads). ---
    // An empty mesh on the device; streams and indices are set afterwards.
    static std::shared_ptr<Mesh> createEmpty(const std::shared_ptr<ql3dContext>& device);
    // Stream A (the first vertex buffer) and, for skinned geometry, stream B (kept in memory for skinning).
    // A stream without bytes, or with a layout of stride 0, is left out. False (reported) when a stream is
    // shorter than vertexCount vertices of its layout or an attribute lies outside its vertex.
    bool setVertexStreams(uint32_t vertexCount, const MeshBytes& streamA, const VertexLayout& layoutA,
                          const MeshBytes& streamB, const VertexLayout& layoutB, bool withBounds,
                          const MeshBufferProvider& provider = nullptr);
    // The index buffer (16- or 32-bit indices) and the draw ranges; ranges that are contiguous and whose
    // materials agree on opacity and passes are also merged into one. False (reported) when the bytes do not
    // hold indexCount indices or a range lies outside them.
    bool setIndices(uint32_t indexCount, bool indices32, const void* indexBytes, std::vector<MeshDrawRange> ranges);
    // Converts stream B for skinning on the GPU (joint indices as four 32-bit values, weights as floats)
    // into the skinning buffer, then computes the joint spheres.
    void prepareGpuSkinning();
    // One sphere {x, y, z, radius} per joint around the vertices it weighs (zero for joints no vertex uses).
    void computeJointBounds(uint32_t jointCount);

    uint32_t indexCount() const { return indexCount_; }
    bool indices32() const { return indices32_; }
    const std::shared_ptr<GpuBuffer>& indexBuffer() const { return indexBuffer_; }
    const std::shared_ptr<GpuBuffer>& vertexBuffer() const { return vertices_; }
    const std::shared_ptr<GpuBuffer>& skinningBuffer() const { return skinningBuffer_; }
    uint64_t vertexBufferOffset() const { return vertexOffset_; }
    const std::vector<MeshDrawRange>& drawRanges() const { return ranges_; }
    // The ranges merged into one draw, or null.
    const MeshDrawRange* mergedRange() const { return merged_ ? &*merged_ : nullptr; }
    const VertexLayout& streamBLayout() const { return streamBLayout_; }
    // Stream B's bytes (null for a mesh without skinned geometry).
    const MeshBytes& streamBBytes() const { return streamB_; }
    const VertexLayout& skinnedOutputLayout() const { return skinnedLayout_; }
    const VertexLayout& fullLayout() const { return fullLayout_; }
    const VertexLayout& gpuSkinningLayout() const { return gpuSkinLayout_; }
    const Box3& bounds() const { return bounds_; }
    // Stores a box for meshes whose vertices say nothing of it (the centre follows); an inverted box
    // leaves the mesh without bounds (nothing to cull by).
    void setBounds(const Box3& box) {
        bounds_ = box.isValid() ? box : Box3::empty();
        centre_ = {(bounds_.minX + bounds_.maxX) / 2, (bounds_.minY + bounds_.maxY) / 2, (bounds_.minZ + bounds_.maxZ) / 2};
    }
    const std::array<float, 3>& boundsCentre() const { return centre_; }
    // The creation serial draw lists sort meshes by.
    uint64_t drawSerial() const { return drawSerial_; }
    const std::vector<std::array<float, 4>>& jointSpheres() const { return jointSpheres_; }
    // The mesh's attachments; setVertexStreams with bounds keeps a bounds attachment among them.
    AttachmentHolder& attachments() { return attachments_; }
    const AttachmentHolder& attachments() const { return attachments_; }
    // Draws one index range (triangles, one instance) with the bound geometry; false when there is none.
    bool drawRange(ql3dRenderEncoder& encoder, const MeshDrawRange& range) const;

private:
    std::shared_ptr<ql3dContext> device_;
    uint64_t drawSerial_ = newDrawSerial();
    uint64_t vertexOffset_ = 0;
    std::shared_ptr<GpuBuffer> indexBuffer_;
    std::shared_ptr<GpuBuffer> skinningBuffer_;
    VertexLayout streamBLayout_, skinnedLayout_, fullLayout_, gpuSkinLayout_;
    MeshBytes streamB_;
    uint32_t indexCount_ = 0;
    bool indices32_ = false;
    std::vector<MeshDrawRange> ranges_;
    std::optional<MeshDrawRange> merged_;
    Box3 bounds_{3.4028235e38f, 3.4028235e38f, 3.4028235e38f, -3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
    std::array<float, 3> centre_{0, 0, 0};
    std::vector<std::array<float, 4>> jointSpheres_;
    AttachmentHolder attachments_;
    std::shared_ptr<GpuBuffer> vertices_;
    std::shared_ptr<GpuBuffer> secondStream_;
    VertexLayout baseLayout_;
    VertexLayout ownSecondLayout_;
    VertexLayout itemStreamLayout_;
    std::vector<MeshDrawPart> parts_;
    uint32_t vertexCount_ = 0;
};

} // namespace ql
