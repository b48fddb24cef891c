#include "render/graph/ModelInstance.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <cstring>

namespace ql {

const Matrix4& ModelInstance::nodeWorldMatrix(int node) const {
    static const Matrix4 kIdentity;
    return node >= 0 && static_cast<size_t>(node) < nodeWorldMatrices.size() ? nodeWorldMatrices[size_t(node)]
                                                                             : kIdentity;
}

size_t ModelInstance::jointCount() const {
    size_t count = 0;
    for (const Skin& skin : skins) {
        count += skin.jointNodes.size();
    }
    return count;
}

bool ModelInstance::needsNormals() const {
    for (const MeshPart& part : parts) {
        if (!part.normals.empty()) {
            return true;
        }
    }
    return false;
}

size_t skinnedPartBytes(const MeshPart& part) {
    const bool normals = !part.normals.empty() && part.normals.size() == part.positions.size();
    return part.positions.size() * (normals ? 6 : 3) * sizeof(float);
}

void skinMeshPart(const MeshPart& part, const SkinPalette* palettes, size_t paletteCount, size_t jointsInSkin,
                  void* out) {
    const size_t count = part.positions.size();
    const bool normals = !part.normals.empty() && part.normals.size() == count;
    const bool bound = part.skinIndex >= 0 && static_cast<size_t>(part.skinIndex) < paletteCount &&
                       part.joints.size() == count && part.weights.size() == count;
    const SkinPalette palette = bound ? palettes[part.skinIndex] : SkinPalette{};
    auto* floats = static_cast<float*>(out);
    for (size_t i = 0; i < count; ++i) {
        Vector3 position = part.positions[i];
        Vector3 normal = normals ? part.normals[i] : Vector3{};
        if (bound && palette.jointMatrices != nullptr) {
            Vector3 p{0, 0, 0};
            Vector3 n{0, 0, 0};
            float total = 0;
            for (int k = 0; k < 4; ++k) {
                const float w = part.weights[i][k];
                const size_t joint = part.joints[i][k];
                if (w == 0 || joint >= jointsInSkin) {
                    continue;
                }
                const Vector3 moved = palette.jointMatrices[joint].transformPoint(part.positions[i]);
                p.x += w * moved.x;
                p.y += w * moved.y;
                p.z += w * moved.z;
                if (normals && palette.normalMatrices != nullptr) {
                    const Vector3 turned = palette.normalMatrices[joint].transformDirection(part.normals[i]);
                    n.x += w * turned.x;
                    n.y += w * turned.y;
                    n.z += w * turned.z;
                }
                total += w;
            }
            if (total != 0) {
                position = p;
                if (normals) {
                    const float length = std::sqrt(n.x * n.x + n.y * n.y + n.z * n.z);
                    if (length > 1e-5f) {
                        normal = {n.x / length, n.y / length, n.z / length};
                    }
                }
            }
        }
        *floats++ = position.x;
        *floats++ = position.y;
        *floats++ = position.z;
        if (normals) {
            *floats++ = normal.x;
            *floats++ = normal.y;
            *floats++ = normal.z;
        }
    }
}

} // namespace ql
