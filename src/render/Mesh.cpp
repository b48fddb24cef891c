/*
 * Builds a model's vertex and index buffers on the device and issues its draws. Geometry takes one
 * of two routes: create copies a vertex array and keeps parts for drawAllParts, while createEmpty
 * gives a shell that setVertexStreams and setIndices fill and drawRange draws. setVertexStreams
 * keeps stream B's bytes and derives the layouts by which prepareGpuSkinning converts them; that
 * step then passes its joint count to computeJointBounds. Both setters check their input before
 * changing the mesh, so a refused call leaves the previous geometry in place.
 */
#include "render/Mesh.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <tuple>
#include <string>

#include "core/Log.h"
#include "core/MappedBuffer.h"
#include "render/DrawList.h"
#include "render/RenderContextStack.h"
#include "render/device/GpuResource.h"
#include "render/device/RenderEncoder.h"
#include "render/device/ql3dContext.h"

namespace ql {

namespace {
constexpr uint32_t kMeshTriangles = 4;
// 256 MiB, or 268,435,456 bytes: the cap on create's vertex bytes, on the index bytes and on the
// stride of a stream.
constexpr uint64_t kMaxMeshBytes = uint64_t{256} << 20;
} // namespace

// Does not store the device in the mesh, so setVertexStreams and setIndices refuse a mesh made
// here. Bounds are not computed either; they stay inverted until setBounds is called.
std::shared_ptr<Mesh> Mesh::create(const std::shared_ptr<ql3dContext>& device, const void* vertices, uint64_t bytes,
                                   const VertexLayout& layout, std::vector<MeshDrawPart> parts) {
    if (device == nullptr || vertices == nullptr || layout.stride == 0 || bytes == 0 || bytes > kMaxMeshBytes ||
        bytes % layout.stride != 0) {
        reportError("mesh: no device, or vertices that are not a whole number of vertices", false);
        return nullptr;
    }
    const uint64_t count = bytes / layout.stride;
    for (const MeshDrawPart& part : parts) {
        // The sum is taken in 64 bits because a 32-bit one could wrap: first vertex 4294967295
        // plus 3 would come out as 2 and pass. A part of 0 vertices is accepted and skipped when
        // drawing.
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
    // Whatever index the caller's layout names, bindGeometry binds this buffer at 0, so the layout
    // has to say the same.
    mesh->baseLayout_.bufferIndex = 0;
    mesh->parts_ = std::move(parts);
    // The cast loses nothing: the byte cap keeps the count far below the 32-bit limit even at a
    // stride of 1.
    mesh->vertexCount_ = static_cast<uint32_t>(count);
    return mesh;
}

// A null buffer removes the mesh's own stream, and secondaryLayout then falls back to the item
// stream layout.
void Mesh::setSecondStream(std::shared_ptr<GpuBuffer> buffer, const VertexLayout& layout) {
    secondStream_ = std::move(buffer);
    ownSecondLayout_ = layout;
    ownSecondLayout_.bufferIndex = 1;
}

void Mesh::bindGeometry(ql3dRenderEncoder& encoder, const MeshStream* stream) const {
    if (vertices_) encoder.setVertexBuffer(vertices_, vertexOffset_, 0);
    // With a null stream, index 1 is left as it was, even if the mesh has a second stream of its
    // own. To get that one bound, pass a MeshStream without a buffer.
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

// Adds both tables, as a mesh is normally filled through one of them. The merged range is left out
// because it covers the same indices as the ranges; a remainder below three indices is dropped per
// range.
uint32_t Mesh::triangleCount() const {
    uint32_t triangles = 0;
    for (const MeshDrawPart& part : parts_) triangles += part.vertexCount / 3;
    for (const MeshDrawRange& range : ranges_) triangles += range.indexCount / 3;
    return triangles;
}

namespace {

constexpr float kMeshFloatMax = 3.4028235e38f;

// Starts inverted, so the first point replaces both bounds of each axis. The centre of such a box
// works out as 0, since the two extremes cancel.
Box3 meshEmptyBox() { return {kMeshFloatMax, kMeshFloatMax, kMeshFloatMax, -kMeshFloatMax, -kMeshFloatMax, -kMeshFloatMax}; }

void meshExtend(Box3& box, const float p[3]) {
    // Written so that a NaN component never replaces a bound.
    if (p[0] < box.minX) box.minX = p[0];
    if (p[1] < box.minY) box.minY = p[1];
    if (p[2] < box.minZ) box.minZ = p[2];
    // Separate tests, not else branches: the first point in an empty box has to set the minimum
    // and the maximum alike.
    if (p[0] > box.maxX) box.maxX = p[0];
    if (p[1] > box.maxY) box.maxY = p[1];
    if (p[2] > box.maxZ) box.maxZ = p[2];
}

// Whether every attribute of the layout lies inside its vertex and `bytes` hold `count` vertices.
bool meshStreamFits(const MeshBytes& bytes, const VertexLayout& layout, uint32_t count) {
    if (!bytes || layout.stride == 0) return false;
    // Capping the stride first keeps the product within 64 bits: at most 2^32 vertices times 2^28
    // bytes is 2^60.
    if (layout.stride > kMaxMeshBytes || uint64_t{count} * layout.stride > bytes->size()) return false;
    for (const VertexAttribute& a : layout.attributes)
        if (a.offset + vertexFormatInfo(a.format).bytes > layout.stride) return false;
    return true;
}

const VertexAttribute* meshAttribute(const VertexLayout& layout, uint32_t semantic) {
    for (const VertexAttribute& a : layout.attributes)
        if (a.location == semantic) return &a;
    return nullptr;
}

// Copies the bytes into an anonymous mapping and makes the buffer from that; null when either step
// fails. Callers pass usage 2 for vertex and skinning data and 4 for indices.
std::shared_ptr<GpuBuffer> meshUpload(ql3dContext& device, const void* bytes, uint64_t length, uint32_t usage) {
    MappedBuffer data = MappedBuffer::createAnonymous(length);
    if (data.data() == nullptr) return nullptr;
    std::memcpy(data.data(), bytes, length);
    return device.createBufferWithData(data, 1, usage);
}

} // namespace

Box3 computeBounds(const uint8_t* positions, uint32_t count, uint64_t stride) {
    Box3 box = meshEmptyBox();
    if (positions == nullptr) return box;
    for (uint32_t i = 0; i < count; ++i) {
        float p[3];
        // Copied out rather than read through a float pointer, because the offset and stride need
        // not be aligned for floats. Twelve bytes are read per vertex, so the caller must ensure
        // they exist.
        std::memcpy(p, positions + uint64_t{i} * stride, sizeof p);
        meshExtend(box, p);
    }
    return box;
}

std::shared_ptr<Mesh> Mesh::createEmpty(const std::shared_ptr<ql3dContext>& device) {
    if (device == nullptr) return nullptr;
    auto mesh = std::shared_ptr<Mesh>(new Mesh());
    mesh->device_ = device;
    return mesh;
}

bool Mesh::setVertexStreams(uint32_t vertexCount, const MeshBytes& streamA, const VertexLayout& layoutA,
                            const MeshBytes& streamB, const VertexLayout& layoutB, bool withBounds,
                            const MeshBufferProvider& provider) {
    const bool haveA = streamA && !streamA->empty() && layoutA.stride > 0;
    const bool haveB = streamB && !streamB->empty() && layoutB.stride > 0;
    if ((haveA && !meshStreamFits(streamA, layoutA, vertexCount)) ||
        (haveB && !meshStreamFits(streamB, layoutB, vertexCount)) || device_ == nullptr) {
        reportError(("mesh: a vertex stream does not hold " + std::to_string(vertexCount) + " vertices of its layout")
                        .c_str(),
                    false);
        return false;
    }
    // Nothing has been modified up to here. Stale bounds are dropped even when withBounds is
    // false.
    vertexCount_ = vertexCount;
    bounds_ = meshEmptyBox();
    if (haveA) {
        baseLayout_ = layoutA;
        baseLayout_.bufferIndex = 0;
        if (provider) {
            // The provider may place the bytes in a shared buffer, so the offset it returns must
            // be kept with the buffer for bindGeometry.
            std::tie(vertices_, vertexOffset_) = provider(streamA->data(), streamA->size());
        } else {
            vertices_ = meshUpload(*device_, streamA->data(), streamA->size(), 2);
            vertexOffset_ = 0;
        }
        const VertexAttribute* position = meshAttribute(layoutA, VertexSemantic::kPosition);
        if (withBounds && position != nullptr)
            bounds_ = computeBounds(streamA->data() + position->offset, vertexCount, layoutA.stride);
    }
    if (haveB) {
        streamBLayout_ = layoutB;
        streamBLayout_.bufferIndex = 1;
        // The three layouts start as copies of stream A's, so baseLayout_ has to be final by now.
        // skinnedLayout_ then gains B's attributes without weights and joints, fullLayout_ gains
        // them as stored, and gpuSkinLayout_ gains them with weights and joints in their converted
        // formats.
        skinnedLayout_ = gpuSkinLayout_ = fullLayout_ = baseLayout_;
        streamB_ = streamB;
        // Running offset in the converted vertex, advanced by each attribute's converted size.
        // With a 12-byte position first and weights next, the weights go to 12 and joints after
        // them start at 12 plus the size of format 31.
        int64_t converted = 0;
        for (const VertexAttribute& a : layoutB.attributes) {
            const auto offset = static_cast<int64_t>(a.offset);
            uint32_t format = a.format;
            if (a.location == VertexSemantic::kWeights) {
                format = 31;
                gpuSkinLayout_.add(a.location, format, 1, converted);
            } else if (a.location == VertexSemantic::kJoints) {
                format = 39;
                gpuSkinLayout_.add(a.location, format, 1, converted, 1);
            } else {
                skinnedLayout_.add(a.location, a.format, 1, offset, a.flag);
                gpuSkinLayout_.add(a.location, a.format, 1, offset, a.flag);
            }
            // fullLayout_ and gpuSkinLayout_ receive the same attributes in the same order;
            // prepareGpuSkinning relies on this to pair source and target by index.
            fullLayout_.add(a.location, a.format, 1, offset, a.flag);
            converted += vertexFormatInfo(format).bytes;
            if (withBounds && a.location == VertexSemantic::kPosition)
                bounds_ = computeBounds(streamB->data() + a.offset, vertexCount, layoutB.stride);
        }
    }
    centre_ = {(bounds_.minX + bounds_.maxX) / 2, (bounds_.minY + bounds_.maxY) / 2, (bounds_.minZ + bounds_.maxZ) / 2};
    if (withBounds) {
        // The found attachment is used only if its kind hash matches exactly; otherwise a new one
        // is added. Repeated calls therefore update the same box.
        auto* own = static_cast<BoundsAttachment*>(findKind(attachments_, attachmentKindHash(BoundsAttachment::kKind)));
        if (own == nullptr || own->kindHash != attachmentKindHash(BoundsAttachment::kKind)) own = addBounds(attachments_);
        own->box = bounds_;
    }
    // Comes last because the conversion reads the stream, vertex count and layouts stored above.
    if (haveB && optionalGpuPathEnabled()) prepareGpuSkinning();
    return true;
}

bool Mesh::setIndices(uint32_t indexCount, bool indices32, const void* indexBytes, std::vector<MeshDrawRange> ranges) {
    const uint64_t size = indices32 ? 4 : 2;
    const uint64_t bytes = uint64_t{indexCount} * size;
    for (const MeshDrawRange& r : ranges) {
        // Offsets must be aligned to the index size: with 16-bit indices byte 6 is index 3, while
        // byte 5 is refused.
        if (r.byteOffset % size != 0 || uint64_t{r.byteOffset} + uint64_t{r.indexCount} * size > bytes) {
            reportError("mesh: a draw range lies outside the indices", false);
            return false;
        }
    }
    if (device_ == nullptr || (indexCount > 0 && indexBytes == nullptr) || bytes > kMaxMeshBytes) {
        reportError("mesh: no indices to set", false);
        return false;
    }
    indexCount_ = indexCount;
    indices32_ = indices32;
    // A failed upload leaves this null without failing the call; drawRange then returns false.
    indexBuffer_ = indexCount > 0 ? meshUpload(*device_, indexBytes, bytes, 4) : nullptr;
    ranges_ = std::move(ranges);
    merged_.reset();
    if (ranges_.size() < 2) return true;
    // Merging needs ranges that follow one another from byte 0 without gaps. With 16-bit indices,
    // {0, 6} and {12, 3} merge into 9 indices from byte 0; a second range starting at 14 would
    // leave merged_ unset, which is not an error.
    uint64_t expected = 0;
    uint32_t total = 0;
    const Material* first = ranges_[0].material;
    for (const MeshDrawRange& r : ranges_) {
        if (r.byteOffset != expected) return true;
        const Material* m = r.material;
        // Ranges without a material merge only with others that have none; this test also protects
        // the dereference of first below.
        if ((m == nullptr) != (first == nullptr)) return true;
        if (m != nullptr && (m->isOpaque() != first->isOpaque() || m->passMask() != first->passMask())) return true;
        expected += uint64_t{r.indexCount} * size;
        total += r.indexCount;
    }
    merged_ = MeshDrawRange{0, total, ranges_[0].material};
    return true;
}

void Mesh::prepareGpuSkinning() {
    if (!streamB_ || device_ == nullptr || vertexCount_ == 0) return;
    const uint64_t stride = gpuSkinLayout_.strideOfBinding(1);
    if (stride == 0) return;
    // Zero-filled, so bytes that no attribute covers have a defined value in the uploaded buffer.
    std::vector<uint8_t> out(uint64_t{vertexCount_} * stride, 0);
    // Attributes of stream B in the skinning layout follow stream A's.
    const size_t firstB = baseLayout_.attributes.size();
    uint32_t largestJoint = 0;
    bool anyJoint = false;
    for (uint32_t v = 0; v < vertexCount_; ++v) {
        const uint8_t* in = streamB_->data() + uint64_t{v} * streamBLayout_.stride;
        uint8_t* dst = out.data() + uint64_t{v} * stride;
        for (size_t i = firstB; i < gpuSkinLayout_.attributes.size() && i < fullLayout_.attributes.size(); ++i) {
            const VertexAttribute& to = gpuSkinLayout_.attributes[i];
            const VertexAttribute& from = fullLayout_.attributes[i];
            if (to.offset + vertexFormatInfo(to.format).bytes > stride) continue;
            if (to.format == from.format) {
                std::memcpy(dst + to.offset, in + from.offset, vertexFormatInfo(from.format).bytes);
            } else if (to.location == VertexSemantic::kJoints) {
                uint32_t joints[4];
                if (vertexFormatInfo(from.format).bytes >= 4) {
                    uint32_t word;
                    std::memcpy(&word, in + from.offset, 4);
                    // Joint 0 is in the word's highest byte: 0x05020100 gives joints 5, 2, 1, 0.
                    // computeJointBounds unpacks in the same order, and the two must stay in step.
                    for (int k = 0; k < 4; ++k) joints[k] = (word >> (24 - 8 * k)) & 0xFFu;
                } else {
                    for (uint32_t& j : joints) j = 0;
                }
                // Counts all four slots, including those of zero weight, so the sphere table may
                // contain joints that no vertex moves.
                for (uint32_t j : joints) largestJoint = std::max(largestJoint, j);
                anyJoint = true;
                std::memcpy(dst + to.offset, joints, sizeof joints);
            } else if (to.location == VertexSemantic::kWeights) {
                float weights[4] = {0, 0, 0, 0};
                if (vertexFormatInfo(from.format).bytes >= 8) {
                    uint16_t w[4];
                    std::memcpy(w, in + from.offset, sizeof w);
                    // The factor is 1/65535, mapping 0..65535 to 0..1.
                    for (int k = 0; k < 4; ++k) weights[k] = static_cast<float>(w[k]) * 1.5259022e-05f;
                }
                std::memcpy(dst + to.offset, weights, sizeof weights);
            }
        }
    }
    skinningBuffer_ = meshUpload(*device_, out.data(), out.size(), 2);
    // Indices start at 0, so a largest joint of 7 needs 8 spheres.
    computeJointBounds(anyJoint ? largestJoint + 1 : 0);
}

// Reads stream B in its source layout, not the converted copy. It collects a box per joint from
// the vertices with a nonzero weight for it, then turns each box into a sphere.
void Mesh::computeJointBounds(uint32_t jointCount) {
    jointSpheres_.assign(jointCount, {0, 0, 0, 0});
    const VertexAttribute* joints = meshAttribute(streamBLayout_, VertexSemantic::kJoints);
    const VertexAttribute* weights = meshAttribute(streamBLayout_, VertexSemantic::kWeights);
    const VertexAttribute* position = meshAttribute(streamBLayout_, VertexSemantic::kPosition);
    const uint8_t* positions = streamB_ ? streamB_->data() : nullptr;
    uint64_t positionStride = streamBLayout_.stride;
    if (position == nullptr) { // the positions are in stream A, whose bytes the mesh does not keep
        jointSpheres_.assign(jointCount, {0, 0, 0, 0});
        return;
    }
    if (!streamB_ || joints == nullptr || weights == nullptr || jointCount == 0) return;
    std::vector<Box3> boxes(jointCount, meshEmptyBox());
    std::vector<bool> touched(jointCount, false);
    const bool floatWeights = weights->format == 31;
    const bool packedJoints = joints->format == 3;
    for (uint32_t v = 0; v < vertexCount_; ++v) {
        const uint8_t* in = streamB_->data() + uint64_t{v} * streamBLayout_.stride;
        float p[3];
        std::memcpy(p, positions + uint64_t{v} * positionStride + position->offset, sizeof p);
        for (int k = 0; k < 4; ++k) {
            float w;
            if (floatWeights) {
                std::memcpy(&w, in + weights->offset + 4 * k, 4);
            } else {
                uint16_t u;
                std::memcpy(&u, in + weights->offset + 2 * k, 2);
                // Not scaled to 0..1, as the weight is only compared with zero here.
                w = static_cast<float>(u);
            }
            if (w == 0.0f) continue;
            uint32_t joint;
            if (packedJoints) {
                uint32_t word;
                std::memcpy(&word, in + joints->offset, 4);
                joint = (word >> (24 - 8 * k)) & 0xFFu;
            } else {
                std::memcpy(&joint, in + joints->offset + 4 * k, 4);
            }
            if (joint >= jointCount) continue; // a joint the skeleton does not have
            meshExtend(boxes[joint], p);
            touched[joint] = true;
        }
    }
    for (uint32_t j = 0; j < jointCount; ++j) {
        if (!touched[j]) continue;
        const Box3& b = boxes[j];
        // A box that is a single point keeps the all-zero sphere, the same as an unused joint.
        if (b.minX == b.maxX && b.minY == b.maxY && b.minZ == b.maxZ) continue;
        const float c[3] = {(b.minX + b.maxX) / 2, (b.minY + b.maxY) / 2, (b.minZ + b.maxZ) / 2};
        const float d[3] = {b.maxX - c[0], b.maxY - c[1], b.maxZ - c[2]};
        const float square = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
        // The radius is half the box's diagonal, so the sphere reaches its corners. A box from
        // (0,0,0) to (2,4,4) has centre (1,2,2), half extents 1, 2, 2, square 9 and radius 3. Tiny
        // boxes keep their centre but get radius 0.
        jointSpheres_[j] = {c[0], c[1], c[2], square > 1e-5f ? std::sqrt(square) : 0.0f};
    }
}

// Binds no vertex buffers, so bindGeometry must have run on the same encoder first.
bool Mesh::drawRange(ql3dRenderEncoder& encoder, const MeshDrawRange& range) const {
    if (!indexBuffer_ || range.indexCount == 0) return false;
    encoder.drawIndexed(kMeshTriangles, range.indexCount, indices32_ ? 1 : 0, indexBuffer_, range.byteOffset, 1);
    return true;
}

} // namespace ql
