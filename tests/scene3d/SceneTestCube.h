#pragma once

#include <array>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "render/DrawList.h"
#include "render/Mesh.h"

// The white cube from -1 to 1 (twelve triangles in batch vertices) that the scene's image tests draw.

namespace ql::test {

struct SceneTestCubeVertex {
    float x, y, z;
    uint16_t u, v;
    uint8_t colour[4], colour2[4];
};

inline std::shared_ptr<Mesh> sceneTestCube(const std::shared_ptr<ql3dContext>& device,
                                           std::array<uint8_t, 4> rgba = {255, 255, 255, 255}) {
    std::vector<SceneTestCubeVertex> vertices;
    for (int axis = 0; axis < 3; ++axis) {
        for (float side : {-1.0f, 1.0f}) {
            for (const auto& [a, b] : std::vector<std::pair<float, float>>{{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}}) {
                float p[3];
                p[axis] = side;
                p[(axis + 1) % 3] = a;
                p[(axis + 2) % 3] = b;
                vertices.push_back({p[0], p[1], p[2], 0, 0, {rgba[0], rgba[1], rgba[2], rgba[3]}, {0, 0, 0, 0}});
            }
        }
    }
    return Mesh::create(device, vertices.data(), vertices.size() * sizeof(SceneTestCubeVertex), batchVertexLayout(),
                        {{0, static_cast<uint32_t>(vertices.size())}});
}

// The eight corners of the box from `lo` to `hi` on all three axes, one draw range of `material`: a mesh
// with bounds for the collection and picking tests (the null device draws nothing).
inline std::shared_ptr<Mesh> sceneTestBox(const std::shared_ptr<ql3dContext>& device, float lo, float hi, Material* material) {
    const float corners[8][3] = {{lo, lo, lo}, {hi, lo, lo}, {hi, hi, lo}, {lo, hi, lo},
                                 {lo, lo, hi}, {hi, lo, hi}, {hi, hi, hi}, {lo, hi, hi}};
    auto bytes = std::make_shared<std::vector<uint8_t>>(sizeof corners);
    std::memcpy(bytes->data(), corners, sizeof corners);
    VertexLayout layout;
    layout.add(VertexSemantic::kPosition, 30, 0, -1);
    auto mesh = Mesh::createEmpty(device);
    if (!mesh->setVertexStreams(8, bytes, layout, nullptr, {}, true)) return nullptr;
    std::vector<uint16_t> indices(6, 0);
    if (!mesh->setIndices(6, false, indices.data(), {{0, 6, material}})) return nullptr;
    return mesh;
}

// A material drawn opaque in every pass, with no pipeline.
class SceneTestMaterial final : public Material {
public:
    bool hasDirectPipeline() const override { return false; }
    const PipelineDescription* pipelineDesc(const PipelineParams&) const override { return nullptr; }
    std::shared_ptr<RenderPipelineState> pipelineState(ql3dRenderEncoder&, const PipelineParams&, const VertexLayout&,
                                                       const PipelineDescription*, uint32_t, InstanceLayout&) override {
        return nullptr;
    }
    uint32_t flags() const override { return 4u; }
};

} // namespace ql::test
