#include "models/ModelMeshDraw.h"

#include <algorithm>
#include <cstring>

#include "core/Matrix4.h"
#include "models/ModelResource.h"
#include "render/RenderToolkit.h"

namespace ql {

namespace {

struct ModelDrawVertex {
    float x, y, z;
    uint16_t u, v;
    uint8_t colour[4], colour2[4];
};

Matrix4 modelDrawLocal(const ModelPart& part) {
    if (part.keyframes.empty()) {
        return Matrix4::identity();
    }
    const Keyframe& key = part.keyframes[0];
    return Matrix4::fromRotationScale({key.translation[0], key.translation[1], key.translation[2]},
                                      {key.rotation[0], key.rotation[1], key.rotation[2], key.rotation[3]},
                                      {key.scale[0], key.scale[1], key.scale[2]});
}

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

uint16_t modelDrawUnit(float value) {
    const float clamped = std::clamp(value, 0.0f, 1.0f);
    return static_cast<uint16_t>(clamped * 65535.0f);
}

} // namespace

ModelDrawMesh buildModelDrawMesh(const std::shared_ptr<ql3dContext>& device, const ModelResource& model) {
    ModelDrawMesh result;
    std::vector<ModelDrawVertex> vertices;
    bool first = true;
    for (const auto& part : model.parts()) {
        const Matrix4 world = modelDrawWorld(*part, model.parts().size());
        for (const auto& component : part->components) {
            if (component->kind != PartComponent::kMesh && component->kind != PartComponent::kSkinnedMesh) {
                continue;
            }
            const ModelMesh* mesh = static_cast<const MeshComponent&>(*component).mesh;
            const VertexStream* positions = mesh != nullptr ? mesh->findStream("POSITION") : nullptr;
            if (positions == nullptr || positions->componentCount != 3) {
                continue;
            }
            const VertexStream* uvs = mesh->findStream("TEXCOORD_0");
            for (const auto& group : mesh->indexGroups) {
                for (size_t t = 0; t < static_cast<size_t>(group->triangleCount); ++t) {
                    const uint32_t corners[3] = {group->indexAt(t * 3), group->indexAt(t * 3 + 1), group->indexAt(t * 3 + 2)};
                    if (std::max({corners[0], corners[1], corners[2]}) >= static_cast<uint32_t>(positions->vertexCount)) {
                        continue; // the importers checked every index; a hand-made mesh may not be
                    }
                    for (const uint32_t index : corners) {
                        const float* p = &positions->floats[static_cast<size_t>(index) * 3];
                        const Vector3 placed = world.transformPoint({p[0], p[1], p[2]});
                        ModelDrawVertex vertex{placed.x, placed.y, placed.z, 0, 0, {255, 255, 255, 255}, {0, 0, 0, 0}};
                        if (uvs != nullptr && uvs->componentCount == 2 && index < static_cast<uint32_t>(uvs->vertexCount)) {
                            vertex.u = modelDrawUnit(uvs->floats[static_cast<size_t>(index) * 2]);
                            vertex.v = modelDrawUnit(uvs->floats[static_cast<size_t>(index) * 2 + 1]);
                        }
                        const float coords[3] = {placed.x, placed.y, placed.z};
                        for (int axis = 0; axis < 3; ++axis) {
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
    result.triangles = result.mesh ? static_cast<uint32_t>(vertices.size() / 3) : 0;
    return result;
}

} // namespace ql
