/*
 * Builds grid meshes and interleaved vertex data in CPU memory and, for meshes, uploads them as
 * GPU buffers. makeQuadGridMesh fills positions, UVs and indices; without a device the mesh keeps
 * n and its UV bytes but has no buffers. The full-screen quad is one such mesh in a process-wide
 * holder, rebuilt by fullScreenQuadMesh when the device changes and emptied by
 * releaseFullScreenQuadMesh. interleaveVertexStreams stands apart and needs no device.
 */
#include "render/device/MeshQuadGrid.h"

#include <algorithm>
#include <cstring>

#include "render/device/GpuResource.h"
#include "render/device/ql3dContext.h"

namespace ql {

namespace {

constexpr uint32_t kQuadGridVertexKind = 1;
constexpr uint32_t kQuadGridIndexKind = 2;
constexpr uint32_t kQuadGridStorage = 2;

// The copy is skipped when the buffer has no memory, so callers can get back a buffer whose data()
// is null.
MappedBuffer quadGridBytes(const void* data, size_t bytes) {
    MappedBuffer buffer = MappedBuffer::createAnonymous(bytes);
    if (buffer.data() != nullptr) std::memcpy(buffer.data(), data, bytes);
    return buffer;
}

} // namespace

void QuadGridMesh::createUvBuffer(const std::shared_ptr<ql3dContext>& device) {
    uvs = device && uvCopy.data() != nullptr ? device->createBufferWithData(uvCopy, kQuadGridStorage, kQuadGridVertexKind) : nullptr;
}

// The GPU buffers are shared with the source, while the UV bytes are duplicated. Assigning an
// empty mesh therefore drops the references this one held.
void QuadGridMesh::assign(const QuadGridMesh& source) {
    positions = source.positions;
    uvs = source.uvs;
    indices = source.indices;
    n = source.n;
    uvCopy = source.uvCopy.data() != nullptr ? quadGridBytes(source.uvCopy.data(), static_cast<size_t>(source.uvCopy.length()))
                                             : MappedBuffer();
}

QuadGridMesh makeQuadGridMesh(const std::shared_ptr<ql3dContext>& device, int32_t n, const QuadGridRect& rect) {
    QuadGridMesh mesh;
    // The upper limit gives 255 x 255 = 65025 vertices, so the highest index is 65024.
    mesh.n = std::clamp(n, 1, 254);
    const auto side = static_cast<uint32_t>(mesh.n + 1);
    std::vector<float> positions, uvs;
    positions.reserve(2 * side * side);
    uvs.reserve(2 * side * side);
    const auto steps = static_cast<float>(mesh.n);
    for (uint32_t i = 0; i < side; ++i) {
        for (uint32_t j = 0; j < side; ++j) {
            positions.push_back(rect.x0 + (rect.x1 - rect.x0) * static_cast<float>(j) / steps);
            positions.push_back(rect.y0 + (rect.y1 - rect.y0) * static_cast<float>(i) / steps);
            uvs.push_back(static_cast<float>(j) / steps);
            uvs.push_back(static_cast<float>(i) / steps);
        }
    }
    std::vector<uint16_t> indices;
    indices.reserve(mesh.indexCount());
    for (uint32_t i = 0; i + 1 < side; ++i) {
        for (uint32_t j = 0; j + 1 < side; ++j) {
            // For n = 2 the side is 3, and quad (1, 0) has v = 3 with triangles (3, 4, 6) and (6,
            // 4, 7).
            const uint32_t v = i * side + j;
            for (uint32_t k : {v, v + 1, v + side, v + side, v + 1, v + side + 1}) indices.push_back(static_cast<uint16_t>(k));
        }
    }
    mesh.uvCopy = quadGridBytes(uvs.data(), uvs.size() * sizeof(float));
    if (device) {
        mesh.indices = device->createBufferWithData(quadGridBytes(indices.data(), indices.size() * sizeof(uint16_t)),
                                                    kQuadGridStorage, kQuadGridIndexKind);
        mesh.positions = device->createBufferWithData(quadGridBytes(positions.data(), positions.size() * sizeof(float)),
                                                      kQuadGridStorage, kQuadGridVertexKind);
        mesh.createUvBuffer(device);
    }
    return mesh;
}

namespace {

// The process's full-screen quad (never destroyed: its buffers must not outlive a device torn down at
// exit) and the device its buffers belong to.
struct FullScreenQuad {
    QuadGridMesh mesh;
    std::weak_ptr<ql3dContext> madeFor;
    const ql3dContext* device = nullptr;
};

FullScreenQuad& fullScreenQuad() {
    static FullScreenQuad* quad = new FullScreenQuad;
    return *quad;
}

} // namespace

void releaseFullScreenQuadMesh(const ql3dContext& device) {
    FullScreenQuad& shared = fullScreenQuad();
    // The raw pointer serves for identity alone, so the match works even if madeFor has already
    // expired.
    if (shared.device != &device) return;
    shared.mesh.assign(QuadGridMesh{});
    shared.madeFor.reset();
    shared.device = nullptr;
}

const QuadGridMesh& fullScreenQuadMesh(const std::shared_ptr<ql3dContext>& device) {
    // Made again for another device, or when its own device has gone.
    FullScreenQuad& shared = fullScreenQuad();
    QuadGridMesh* quad = &shared.mesh;
    std::weak_ptr<ql3dContext>& madeFor = shared.madeFor;
    // Expiry is tested separately because a null device would compare equal to an expired
    // pointer's lock().
    const bool otherDevice = madeFor.expired() || madeFor.lock() != device;
    // A quad that lacks a buffer is built again on the next call, even for the same device.
    if (otherDevice || !quad->positions || !quad->uvs || !quad->indices) {
        quad->assign(makeQuadGridMesh(device, 1, {-1.0f, -1.0f, 1.0f, 1.0f}));
        madeFor = device;
        shared.device = device.get();
    }
    return *quad;
}

MappedBuffer interleaveVertexStreams(VertexLayout& layout, uint32_t stride, uint32_t vertexCount,
                                     const std::vector<MappedBuffer>& streams) {
    if (streams.empty() || vertexCount == 0 || stride == 0) return MappedBuffer();
    MappedBuffer out = MappedBuffer::createAnonymous(static_cast<size_t>(stride) * vertexCount);
    if (out.data() == nullptr) return out;
    uint64_t offset = 0;
    for (size_t k = 0; k < streams.size() && k < layout.attributes.size(); ++k) {
        VertexAttribute& attribute = layout.attributes[k];
        // Attributes sit one after another: element sizes 12, 8 and 16 give offsets 0, 12 and 20,
        // and a stride of 36 just fits them.
        const uint64_t element = vertexFormatInfo(attribute.format).bytes;
        attribute.offset = offset;
        const MappedBuffer& stream = streams[k];
        // A stream may be padded: 160 bytes for 10 vertices step by 16 even if the element has 12.
        const uint64_t step = stream.length() / vertexCount;
        if (offset + element <= stride && step >= element && stream.data() != nullptr) {
            for (uint32_t v = 0; v < vertexCount; ++v) {
                std::memcpy(out.data() + static_cast<uint64_t>(stride) * v + offset, stream.data() + step * v, element);
            }
        }
        // The offset moves on even for an attribute that was left out, so later ones keep their
        // place.
        offset += element;
    }
    layout.bufferIndex = 0;
    layout.stride = stride;
    return out;
}

} // namespace ql
