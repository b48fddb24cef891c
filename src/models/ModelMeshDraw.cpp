/*
 * Flattens a model into one unindexed triangle list, posed by the first keyframe of each part and
 * its parents. Index groups of plain and skinned mesh components are expanded to three vertices a
 * triangle, and each corner is read from its streams, moved by the part's world matrix and added
 * to the bounds. Skinned meshes are placed by their part alone, with no joints applied. The
 * collected vertices are uploaded as a single mesh at the end, so the bounds are filled even when
 * there is no device.
 */
#include "models/ModelMeshDraw.h"

#include <algorithm>
#include <cstring>

#include "core/Matrix4.h"
#include "models/ModelResource.h"
#include "render/RenderToolkit.h"

namespace ql {

namespace {

// Uploaded as raw bytes, so field order and sizes must agree with batchVertexLayout(): 12 bytes of
// position, 4 of texture coordinates and 8 of colours, 24 in all.
struct ModelDrawVertex {
    float x, y, z;
    uint16_t u, v;
    uint8_t colour[4], colour2[4];
};

// Only keyframe 0 counts, later ones are ignored; a part without keyframes adds no transform of
// its own.
Matrix4 modelDrawLocal(const ModelPart& part) {
    if (part.keyframes.empty()) {
        return Matrix4::identity();
    }
    const Keyframe& key = part.keyframes[0];
    return Matrix4::fromRotationScale({key.translation[0], key.translation[1], key.translation[2]},
                                      {key.rotation[0], key.rotation[1], key.rotation[2], key.rotation[3]},
                                      {key.scale[0], key.scale[1], key.scale[2]});
}

// Climbs from the part to its root, combining each parent's matrix with the result so far. The
// limit ends the walk if the parent links form a loop: the caller passes the part count, and among
// 3 parts a proper chain has at most 2 parents.
Matrix4 modelDrawWorld(const ModelPart& part, size_t limit) {
    Matrix4 world = modelDrawLocal(part);
    size_t steps = 0;
    for (const ModelPart* up = part.parent; up != nullptr && steps < limit; up = up->parent, ++steps) {
        Matrix4 parent = modelDrawLocal(*up);
        parent.multiply(world);
        world = parent;
    }
    return world;
}

// Value `component` of vertex `index` of a stream of `components` values a vertex, floats or quantized
// shorts; false when the stream does not hold it.
bool modelDrawValue(const VertexStream& stream, size_t components, uint32_t index, size_t component, float& out) {
    // Values are interleaved by vertex: component 1 of vertex 4 in a 3-component stream is value
    // 13. A failed read leaves the output unchanged.
    const size_t at = static_cast<size_t>(index) * components + component;
    if (stream.dataKind == VertexStream::kFloat) {
        if (at >= stream.floats.size()) return false;
        out = stream.floats[at];
        return true;
    }
    if (at >= stream.shorts.size()) return false;
    // A stored short of 200 with a factor of 0.01 reads as 2.0.
    out = static_cast<float>(stream.shorts[at]) * stream.dequantizeFactor;
    return true;
}

// Maps 0..1 to 0..65535, dropping the fraction: 0.5 gives 32767. Coordinates outside the range
// stick to the edge instead of repeating, so 1.25 gives 65535.
uint16_t modelDrawUnit(float value) {
    const float clamped = std::clamp(value, 0.0f, 1.0f);
    return static_cast<uint16_t>(clamped * 65535.0f);
}

} // namespace

ModelDrawMesh buildModelDrawMesh(const std::shared_ptr<ql3dContext>& device, const ModelResource& model) {
    ModelDrawMesh result;
    std::vector<ModelDrawVertex> vertices;
    // Shared by all parts, so just the very first kept vertex starts the bounds.
    bool first = true;
    for (const auto& part : model.parts()) {
        const Matrix4 world = modelDrawWorld(*part, model.parts().size());
        for (const auto& component : part->components) {
            if (component->kind != PartComponent::kMesh && component->kind != PartComponent::kSkinnedMesh) {
                continue;
            }
            // The kind test above is what permits this cast.
            const ModelMesh* mesh = static_cast<const MeshComponent&>(*component).mesh;
            const VertexStream* positions = mesh != nullptr ? mesh->findStream("POSITION") : nullptr;
            if (positions == nullptr || positions->componentCount != 3) {
                continue;
            }
            const VertexStream* uvs = mesh->findStream("TEXCOORD_0");
            for (const auto& group : mesh->indexGroups) {
                // Never more triangles than the group's index bytes hold.
                const size_t width = static_cast<size_t>(std::clamp(group->bytesPerIndex, 1, 4));
                // A negative count becomes 0. With 2-byte indices, 100 bytes hold 50 indices and
                // so 16 whole triangles, even if the group declares 20.
                const size_t triangles =
                    std::min(static_cast<size_t>(std::max(group->triangleCount, 0)), group->data.size() / width / 3);
                for (size_t t = 0; t < triangles; ++t) {
                    const uint32_t corners[3] = {group->indexAt(t * 3), group->indexAt(t * 3 + 1), group->indexAt(t * 3 + 2)};
                    if (std::max({corners[0], corners[1], corners[2]}) >= static_cast<uint32_t>(positions->vertexCount)) {
                        continue; // the importers checked every index; a hand-made mesh may not be
                    }
                    // A corner whose values the stream does not hold (a short or quantized stream read past
                    // its end) leaves the triangle out.
                    float p[9];
                    bool held = true;
                    // Value c belongs to corner c / 3 and axis c % 3, so 5 is the z of corner 1.
                    // Reading stops at the first missing value, leaving the rest of p unset.
                    for (size_t c = 0; c < 9 && held; ++c) held = modelDrawValue(*positions, 3, corners[c / 3], c % 3, p[c]);
                    if (!held) continue;
                    for (size_t k = 0; k < 3; ++k) {
                        const uint32_t index = corners[k];
                        const Vector3 placed = world.transformPoint({p[k * 3], p[k * 3 + 1], p[k * 3 + 2]});
                        ModelDrawVertex vertex{placed.x, placed.y, placed.z, 0, 0, {255, 255, 255, 255}, {0, 0, 0, 0}};
                        float u = 0.0f, v = 0.0f;
                        // Both coordinates must be read before either is stored; otherwise the
                        // vertex keeps 0, 0.
                        if (uvs != nullptr && uvs->componentCount == 2 && index < static_cast<uint32_t>(uvs->vertexCount) &&
                            modelDrawValue(*uvs, 2, index, 0, u) && modelDrawValue(*uvs, 2, index, 1, v)) {
                            vertex.u = modelDrawUnit(u);
                            vertex.v = modelDrawUnit(v);
                        }
                        const float coords[3] = {placed.x, placed.y, placed.z};
                        for (int axis = 0; axis < 3; ++axis) {
                            // Minimums sit in bounds 0 to 2 and maximums in 3 to 5. The first
                            // vertex overwrites all six, so their starting values do not matter.
                            if (first || coords[axis] < result.bounds[axis]) result.bounds[axis] = coords[axis];
                            if (first || coords[axis] > result.bounds[3 + axis]) result.bounds[3 + axis] = coords[axis];
                        }
                        first = false;
                        vertices.push_back(vertex);
                    }
                }
            }
        }
    }
    if (vertices.empty() || !device) {
        return result;
    }
    result.mesh = Mesh::create(device, vertices.data(), vertices.size() * sizeof(ModelDrawVertex), batchVertexLayout(),
                               {{0, static_cast<uint32_t>(vertices.size())}});
    // Vertices are added in threes, so the division is exact: 36 give 12 triangles. The count
    // stays 0 when no mesh was created.
    result.triangles = result.mesh ? static_cast<uint32_t>(vertices.size() / 3) : 0;
    return result;
}

} // namespace ql
