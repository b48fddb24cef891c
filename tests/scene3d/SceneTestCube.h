#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "render/Mesh.h"

// The white cube from -1 to 1 (twelve triangles in batch vertices) that the scene's image tests draw.

namespace ql::test {

struct SceneTestCubeVertex {
    float x, y, z;
    uint16_t u, v;
    uint8_t colour[4], colour2[4];
};

inline std::shared_ptr<Mesh> sceneTestCube(const std::shared_ptr<ql3dContext>& device) {
    std::vector<SceneTestCubeVertex> vertices;
    for (int axis = 0; axis < 3; ++axis) {
        for (float side : {-1.0f, 1.0f}) {
            for (const auto& [a, b] : std::vector<std::pair<float, float>>{{-1, -1}, {1, -1}, {1, 1}, {-1, -1}, {1, 1}, {-1, 1}}) {
                float p[3];
                p[axis] = side;
                p[(axis + 1) % 3] = a;
                p[(axis + 2) % 3] = b;
                vertices.push_back({p[0], p[1], p[2], 0, 0, {255, 255, 255, 255}, {0, 0, 0, 0}});
            }
        }
    }
    return Mesh::create(device, vertices.data(), vertices.size() * sizeof(SceneTestCubeVertex), batchVertexLayout(),
                        {{0, static_cast<uint32_t>(vertices.size())}});
}

} // namespace ql::test
