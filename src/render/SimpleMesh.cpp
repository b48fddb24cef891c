/*
 * Builds small meshes on the device from vertex and index data in memory. The constructor derives
 * the stride from the attribute list, and setVertices and setIndices size their buffers and fill
 * them through makeBuffer. The quad makers and ShapeGeometry produce finished meshes on top of
 * this, with primitive kind 0 and 16-bit indices.
 */
#include "render/SimpleMesh.h"

#include <array>

#include <cstring>

#include "core/Log.h"
#include "render/device/GpuResource.h"
#include "render/device/ql3dContext.h"

namespace ql {

int32_t attributeTypeSize(int32_t componentType) {
    switch (componentType) {
    case 0: return 4;
    case 1: return 2;
    case 2: case 3: return 1;
    case 4: case 5: return 2;
    case 6: return 4;
    default: return 0;
    }
}

namespace MeshLayouts {
// Each layout is packed without gaps, so the end of its last attribute equals the summed stride:
// 12 + 2 * 4 = 20 here, 48 + 4 * 4 = 64 for kShapeExtended.
const std::vector<MeshAttribute> kPositionTexture = {{0, 3, 0, 0}, {12, 2, 0, 2}};
const std::vector<MeshAttribute> kPositionColour = {{0, 3, 0, 0}, {12, 4, 0, 4}};
const std::vector<MeshAttribute> kShape = {{0, 3, 0, 0}, {12, 3, 0, 1}, {24, 2, 0, 2}};
const std::vector<MeshAttribute> kShapeExtended = {{0, 3, 0, 0}, {12, 3, 0, 1}, {24, 2, 0, 2}, {32, 4, 0, 5},
                                                   {48, 4, 0, 6}};
} // namespace MeshLayouts

SimpleMesh::SimpleMesh(std::vector<MeshAttribute> attributes, std::shared_ptr<ql3dContext> device)
    : device_(device ? std::move(device) : currentDevice()), attributes_(std::move(attributes)) {
    // The stride is the sum of the attribute sizes, not the furthest offset, so padding between
    // attributes would not be counted. Component counts outside 1..16 and unknown types add
    // nothing, and the result is capped at 4096.
    int64_t stride = 0;
    for (const MeshAttribute& a : attributes_) {
        if (a.componentCount > 0 && a.componentCount <= 16) stride += int64_t{a.componentCount} * attributeTypeSize(a.componentType);
    }
    stride_ = static_cast<int32_t>(std::min<int64_t>(stride, 4096));
}

SimpleMesh::SimpleMesh(const void* vertices, int32_t vertexCount, std::vector<MeshAttribute> attributes,
                       std::shared_ptr<ql3dContext> device)
    : SimpleMesh(std::move(attributes), std::move(device)) {
    // Filling has to follow the delegated constructor, which computes the stride used for the
    // buffer size.
    setVertices(vertices, vertexCount);
}

SimpleMesh::~SimpleMesh() {
    releaseVertices();
    releaseIndices();
    vertexCount_ = indexCount_ = 0;
    primitiveKind_ = 5;
}

// Null without a device or for zero bytes. When data is null or mapping fails, the buffer is still
// returned, with nothing written to it here.
std::shared_ptr<GpuBuffer> SimpleMesh::makeBuffer(const void* data, uint64_t bytes, uint32_t usage) {
    if (!device_ || bytes == 0) return nullptr;
    std::shared_ptr<GpuBuffer> buffer = device_->createBuffer(bytes, 0, usage);
    if (buffer && data != nullptr) {
        if (uint8_t* out = buffer->map(0, bytes, 2)) {
            std::memcpy(out, data, static_cast<size_t>(bytes));
            buffer->unmap();
        }
    }
    return buffer;
}

void SimpleMesh::setVertices(const void* data, int32_t count) {
    releaseVertices();
    if (count < 0 || count > kMaxVertices) {
        reportError("simple mesh: vertex count out of range", false);
        count = 0;
    }
    // The count is stored even if no buffer could be made, so a nonzero count does not prove that
    // a buffer exists.
    vertexCount_ = count;
    // At the caps the size is 2^24 * 4096 = 2^36 bytes, hence the 64-bit arithmetic.
    if (count != 0) vertexBuffer_ = makeBuffer(data, uint64_t(count) * uint64_t(stride_), 1);
}

void SimpleMesh::setIndices(const uint16_t* data, int32_t count) {
    releaseIndices();
    if (count < 0 || count > kMaxIndices) {
        reportError("simple mesh: index count out of range", false);
        count = 0;
    }
    indexCount_ = count;
    // Two bytes per index: a quad's 6 indices take 12 bytes. Index values are not compared with
    // the vertex count.
    if (count != 0) indexBuffer_ = makeBuffer(data, uint64_t(count) * 2, 2);
}

// Drops only this mesh's reference; the count keeps its last value.
void SimpleMesh::releaseVertices() { vertexBuffer_.reset(); }
void SimpleMesh::releaseIndices() { indexBuffer_.reset(); }

namespace {

void quadIndices(uint32_t flags, uint16_t out[6]) {
    const std::array<uint16_t, 6> list = centredQuadIndices(flags);
    std::memcpy(out, list.data(), sizeof(uint16_t) * 6);
}

} // namespace

std::array<uint16_t, 6> centredQuadIndices(uint32_t flags) {
    std::array<uint16_t, 6> list = kCentredQuadStoredIndices;
    // A clear bit 0 gives {0, 1, 2, 0, 2, 3}, clockwise with y up; a set bit keeps {0, 2, 1, 0, 3,
    // 2}, counter-clockwise.
    if ((flags & 1u) == 0) {
        list[1] = 1;
        list[2] = 2;
        list[4] = 2;
        list[5] = 3;
    }
    return list;
}

std::unique_ptr<SimpleMesh> makeTexturedQuad(uint32_t flags, float width, float height, float uMax, float vMax,
                                             std::shared_ptr<ql3dContext> device) {
    const float hw = width / 2, hh = height / 2;
    // The corner order has to match centredQuadIndices. v falls from vMax at the bottom edge to 0
    // at the top, while u rises from 0 at the left to uMax.
    const float v[4][5] = {{-hw, -hh, 0, 0, vMax}, {-hw, hh, 0, 0, 0}, {hw, hh, 0, uMax, 0}, {hw, -hh, 0, uMax, vMax}};
    auto mesh = std::make_unique<SimpleMesh>(v, 4, MeshLayouts::kPositionTexture, std::move(device));
    uint16_t indices[6];
    quadIndices(flags, indices);
    mesh->setIndices(indices, 6);
    mesh->setPrimitiveKind(0);
    return mesh;
}

std::unique_ptr<SimpleMesh> makeColouredQuad(uint32_t flags, float width, float height, float red, float green,
                                             float blue, float alpha, std::shared_ptr<ql3dContext> device) {
    const float hw = width / 2, hh = height / 2;
    const float v[4][7] = {{-hw, -hh, 0, red, green, blue, alpha},
                           {-hw, hh, 0, red, green, blue, alpha},
                           {hw, hh, 0, red, green, blue, alpha},
                           {hw, -hh, 0, red, green, blue, alpha}};
    auto mesh = std::make_unique<SimpleMesh>(v, 4, MeshLayouts::kPositionColour, std::move(device));
    uint16_t indices[6];
    quadIndices(flags, indices);
    mesh->setIndices(indices, 6);
    mesh->setPrimitiveKind(0);
    return mesh;
}

// An existing mesh is returned as it is: later changes to the vectors, counts or device have no
// effect until mesh is reset.
bool ShapeGeometry::ensureMesh(std::shared_ptr<ql3dContext> device) {
    if (mesh) return true;
    const auto& layout = kind > 0 ? MeshLayouts::kShapeExtended : MeshLayouts::kShape;
    // Floats per vertex are the layout's stride over 4: 64 / 4 = 16 or 32 / 4 = 8.
    const uint64_t floatsPerVertex = kind > 0 ? 16 : 8;
    // Negative counts are tested first, as the unsigned casts would turn them into huge values.
    // Three vertices of kind 1 need 48 floats; surplus data is ignored.
    if (vertexCount < 0 || indexCount < 0 || vertices.size() < uint64_t(vertexCount) * floatsPerVertex ||
        indices.size() < static_cast<size_t>(indexCount)) {
        reportError("shape geometry: vertex or index data shorter than its counts", false);
        return false;
    }
    mesh = std::make_unique<SimpleMesh>(vertices.data(), vertexCount, layout, std::move(device));
    mesh->setIndices(indices.data(), indexCount);
    mesh->setPrimitiveKind(0);
    return true;
}

} // namespace ql
