#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

// The renderer's small self-contained mesh: an attribute description, one vertex buffer and one buffer of
// 16-bit indices on the device, filled from memory. Full-screen quads, centred cards and shape meshes use
// it; callers draw with its buffers. Refilling makes new buffers (draws in flight keep the old ones).

namespace ql {

class GpuBuffer;
class ql3dContext;

struct MeshAttribute {
    int32_t offset = 0;         // bytes from the start of the vertex
    int32_t componentCount = 0;
    int32_t componentType = 0;  // 0 float, 1 half, 2 byte, 3 unsigned byte, 4 short, 5 unsigned short, 6 int
    int32_t semantic = 0;       // 0 position, 1 normal, 2 texture coordinate, 4 colour, 5 and 6 extra
};

// Bytes of one component of the type (0 for an unknown type).
int32_t attributeTypeSize(int32_t componentType);

namespace MeshLayouts {
extern const std::vector<MeshAttribute> kPositionTexture; // stride 20
extern const std::vector<MeshAttribute> kPositionColour;  // stride 28
extern const std::vector<MeshAttribute> kShape;           // stride 32
extern const std::vector<MeshAttribute> kShapeExtended;   // stride 64
} // namespace MeshLayouts

class SimpleMesh {
public:
    static constexpr int32_t kMaxVertices = 1 << 24;
    static constexpr int32_t kMaxIndices = 1 << 26;

    // The device of the buffers is the current one when none is given.
    SimpleMesh(std::vector<MeshAttribute> attributes, std::shared_ptr<ql3dContext> device = nullptr);
    SimpleMesh(const void* vertices, int32_t vertexCount, std::vector<MeshAttribute> attributes,
               std::shared_ptr<ql3dContext> device = nullptr);
    ~SimpleMesh();
    SimpleMesh(const SimpleMesh&) = delete;
    SimpleMesh& operator=(const SimpleMesh&) = delete;

    // Replaces the vertex buffer with one of count vertices (none for 0), filled from data when given. A
    // count above the cap is reported and leaves no buffer.
    void setVertices(const void* data, int32_t count);
    void setIndices(const uint16_t* data, int32_t count);
    void releaseVertices();
    void releaseIndices();

    const std::vector<MeshAttribute>& attributes() const { return attributes_; }
    int32_t stride() const { return stride_; }
    int32_t vertexCount() const { return vertexCount_; }
    int32_t indexCount() const { return indexCount_; }
    const std::shared_ptr<GpuBuffer>& vertexBuffer() const { return vertexBuffer_; }
    const std::shared_ptr<GpuBuffer>& indexBuffer() const { return indexBuffer_; }
    int32_t primitiveKind() const { return primitiveKind_; }
    void setPrimitiveKind(int32_t kind) { primitiveKind_ = kind; }

private:
    std::shared_ptr<GpuBuffer> makeBuffer(const void* data, uint64_t bytes, uint32_t usage);

    std::shared_ptr<ql3dContext> device_;
    std::vector<MeshAttribute> attributes_;
    int32_t stride_ = 0;
    int32_t vertexCount_ = 0;
    int32_t indexCount_ = 0;
    std::shared_ptr<GpuBuffer> vertexBuffer_;
    std::shared_ptr<GpuBuffer> indexBuffer_;
    int32_t primitiveKind_ = 5;
};

// The index list of the centred quads, corners in the order (-,-), (-,+), (+,+), (+,-): the stored list
// (both triangles over the diagonal 0-2, wound the other way) with flags bit 0 set; with it clear, the stored
// list with its second and third indices replaced by 1 and 2 and its fifth and sixth by 2 and 3.
constexpr std::array<uint16_t, 6> kCentredQuadStoredIndices = {0, 2, 1, 0, 3, 2};
std::array<uint16_t, 6> centredQuadIndices(uint32_t flags);

// Centred quads (corners (-w/2, -h/2) .. (w/2, h/2), z 0) of two triangles, indexed by centredQuadIndices.
std::unique_ptr<SimpleMesh> makeTexturedQuad(uint32_t flags, float width, float height, float uMax, float vMax,
                                             std::shared_ptr<ql3dContext> device = nullptr);
std::unique_ptr<SimpleMesh> makeColouredQuad(uint32_t flags, float width, float height, float red, float green,
                                             float blue, float alpha, std::shared_ptr<ql3dContext> device = nullptr);

// A shape's geometry, its mesh built on first use (the extended layout when kind > 0).
struct ShapeGeometry {
    int32_t vertexCount = 0;
    std::vector<float> vertices;
    int32_t indexCount = 0;
    std::vector<uint16_t> indices;
    int32_t kind = 0;
    std::unique_ptr<SimpleMesh> mesh;
    // False when the vertex data is shorter than the count and the layout ask for.
    bool ensureMesh(std::shared_ptr<ql3dContext> device = nullptr);
};

} // namespace ql
