#include "scene3d/ModelInstance.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <cstring>

namespace ql {

bool invertMatrix4(Matrix4& matrix) {
    const float* a = matrix.m;
    float inv[16];
    inv[0] = a[5] * a[10] * a[15] - a[5] * a[11] * a[14] - a[9] * a[6] * a[15] + a[9] * a[7] * a[14] +
             a[13] * a[6] * a[11] - a[13] * a[7] * a[10];
    inv[4] = -a[4] * a[10] * a[15] + a[4] * a[11] * a[14] + a[8] * a[6] * a[15] - a[8] * a[7] * a[14] -
             a[12] * a[6] * a[11] + a[12] * a[7] * a[10];
    inv[8] = a[4] * a[9] * a[15] - a[4] * a[11] * a[13] - a[8] * a[5] * a[15] + a[8] * a[7] * a[13] +
             a[12] * a[5] * a[11] - a[12] * a[7] * a[9];
    inv[12] = -a[4] * a[9] * a[14] + a[4] * a[10] * a[13] + a[8] * a[5] * a[14] - a[8] * a[6] * a[13] -
              a[12] * a[5] * a[10] + a[12] * a[6] * a[9];
    inv[1] = -a[1] * a[10] * a[15] + a[1] * a[11] * a[14] + a[9] * a[2] * a[15] - a[9] * a[3] * a[14] -
             a[13] * a[2] * a[11] + a[13] * a[3] * a[10];
    inv[5] = a[0] * a[10] * a[15] - a[0] * a[11] * a[14] - a[8] * a[2] * a[15] + a[8] * a[3] * a[14] +
             a[12] * a[2] * a[11] - a[12] * a[3] * a[10];
    inv[9] = -a[0] * a[9] * a[15] + a[0] * a[11] * a[13] + a[8] * a[1] * a[15] - a[8] * a[3] * a[13] -
             a[12] * a[1] * a[11] + a[12] * a[3] * a[9];
    inv[13] = a[0] * a[9] * a[14] - a[0] * a[10] * a[13] - a[8] * a[1] * a[14] + a[8] * a[2] * a[13] +
              a[12] * a[1] * a[10] - a[12] * a[2] * a[9];
    inv[2] = a[1] * a[6] * a[15] - a[1] * a[7] * a[14] - a[5] * a[2] * a[15] + a[5] * a[3] * a[14] +
             a[13] * a[2] * a[7] - a[13] * a[3] * a[6];
    inv[6] = -a[0] * a[6] * a[15] + a[0] * a[7] * a[14] + a[4] * a[2] * a[15] - a[4] * a[3] * a[14] -
             a[12] * a[2] * a[7] + a[12] * a[3] * a[6];
    inv[10] = a[0] * a[5] * a[15] - a[0] * a[7] * a[13] - a[4] * a[1] * a[15] + a[4] * a[3] * a[13] +
              a[12] * a[1] * a[7] - a[12] * a[3] * a[5];
    inv[14] = -a[0] * a[5] * a[14] + a[0] * a[6] * a[13] + a[4] * a[1] * a[14] - a[4] * a[2] * a[13] -
              a[12] * a[1] * a[6] + a[12] * a[2] * a[5];
    inv[3] = -a[1] * a[6] * a[11] + a[1] * a[7] * a[10] + a[5] * a[2] * a[11] - a[5] * a[3] * a[10] -
             a[9] * a[2] * a[7] + a[9] * a[3] * a[6];
    inv[7] = a[0] * a[6] * a[11] - a[0] * a[7] * a[10] - a[4] * a[2] * a[11] + a[4] * a[3] * a[10] +
             a[8] * a[2] * a[7] - a[8] * a[3] * a[6];
    inv[11] = -a[0] * a[5] * a[11] + a[0] * a[7] * a[9] + a[4] * a[1] * a[11] - a[4] * a[3] * a[9] -
              a[8] * a[1] * a[7] + a[8] * a[3] * a[5];
    inv[15] = a[0] * a[5] * a[10] - a[0] * a[6] * a[9] - a[4] * a[1] * a[10] + a[4] * a[2] * a[9] +
              a[8] * a[1] * a[6] - a[8] * a[2] * a[5];
    const double det = double(a[0]) * inv[0] + double(a[1]) * inv[4] + double(a[2]) * inv[8] + double(a[3]) * inv[12];
    double scale = 0;
    for (float v : matrix.m) {
        scale = std::max(scale, std::fabs(double(v)));
    }
    // Relative to the size of the entries (a 4x4 determinant grows with the fourth power of them).
    if (!(scale > 0) || !(std::fabs(det) > 1e-15 * scale * scale * scale * scale)) {
        return false;
    }
    const double r = 1.0 / det;
    for (int i = 0; i < 16; ++i) {
        matrix.m[i] = static_cast<float>(inv[i] * r);
    }
    return true;
}

void transposeMatrix4(Matrix4& matrix) {
    for (int r = 0; r < 4; ++r) {
        for (int c = r + 1; c < 4; ++c) {
            std::swap(matrix.m[4 * c + r], matrix.m[4 * r + c]);
        }
    }
}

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
