#include "render/Mesh.h"

#include <cstring>
#include <string>

#include "core/Log.h"
#include "core/MappedBuffer.h"
#include "render/RenderContextStack.h"
#include "render/device/GpuResource.h"
#include "render/device/RenderEncoder.h"
#include "render/device/ql3dContext.h"

namespace ql {

namespace {
constexpr uint32_t kMeshTriangles = 4;
constexpr uint64_t kMaxMeshBytes = uint64_t{256} << 20;
} // namespace

std::shared_ptr<Mesh> Mesh::create(const std::shared_ptr<ql3dContext>& device, const void* vertices, uint64_t bytes,
                                   const VertexLayout& layout, std::vector<MeshDrawPart> parts) {
    if (device == nullptr || vertices == nullptr || layout.stride == 0 || bytes == 0 || bytes > kMaxMeshBytes ||
        bytes % layout.stride != 0) {
        reportError("mesh: no device, or vertices that are not a whole number of vertices", false);
        return nullptr;
    }
    const uint64_t count = bytes / layout.stride;
    for (const MeshDrawPart& part : parts) {
        if (part.vertexCount % 3 != 0 || uint64_t{part.firstVertex} + part.vertexCount > count) {
            reportError(("mesh: part of " + std::to_string(part.vertexCount) + " vertices from " +
                         std::to_string(part.firstVertex) + " does not fit " + std::to_string(count) + " vertices")
                            .c_str(),
                        false);
            return nullptr;
        }
    }
    MappedBuffer data = MappedBuffer::createAnonymous(bytes);
    if (data.data() == nullptr) return nullptr;
    std::memcpy(data.data(), vertices, bytes);
    auto buffer = device->createBufferWithData(data, 1, 2);
    if (buffer == nullptr) return nullptr;
    auto mesh = std::shared_ptr<Mesh>(new Mesh());
    mesh->vertices_ = std::move(buffer);
    mesh->baseLayout_ = layout;
    mesh->baseLayout_.bufferIndex = 0;
    mesh->parts_ = std::move(parts);
    mesh->vertexCount_ = static_cast<uint32_t>(count);
    return mesh;
}

void Mesh::setSecondStream(std::shared_ptr<GpuBuffer> buffer, const VertexLayout& layout) {
    secondStream_ = std::move(buffer);
    ownSecondLayout_ = layout;
    ownSecondLayout_.bufferIndex = 1;
}

void Mesh::bindGeometry(ql3dRenderEncoder& encoder, const MeshStream* stream) const {
    if (vertices_) encoder.setVertexBuffer(vertices_, 0, 0);
    if (stream == nullptr) return;
    if (stream->buffer) {
        encoder.setVertexBuffer(stream->buffer, stream->offset, 1);
    } else if (secondStream_) {
        encoder.setVertexBuffer(secondStream_, 0, 1);
    }
}

bool Mesh::drawAllParts(const MeshStream* stream) const {
    const auto encoder = currentRenderContext();
    if (!encoder) return false;
    bindGeometry(*encoder, stream);
    for (const MeshDrawPart& part : parts_) {
        if (part.vertexCount > 0) encoder->draw(kMeshTriangles, part.firstVertex, part.vertexCount, 1);
    }
    return true;
}

uint32_t Mesh::triangleCount() const {
    uint32_t triangles = 0;
    for (const MeshDrawPart& part : parts_) triangles += part.vertexCount / 3;
    return triangles;
}

} // namespace ql
