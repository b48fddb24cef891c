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
        if (!part.normals.empty() || !part.tangents.empty()) {
            return true;
        }
    }
    return false;
}

namespace {
bool modelInstanceHasNormals(const MeshPart& part) {
    return !part.normals.empty() && part.normals.size() == part.positions.size();
}
bool modelInstanceHasTangents(const MeshPart& part) {
    return !part.tangents.empty() && part.tangents.size() == part.positions.size();
}

Vector3 modelInstanceNormalised(const Vector3& v, const Vector3& fallback) {
    const float length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    return length > 1e-5f ? Vector3{v.x / length, v.y / length, v.z / length} : fallback;
}
} // namespace

size_t skinnedPartBytes(const MeshPart& part) {
    const size_t floats = 3 + (modelInstanceHasNormals(part) ? 3 : 0) + (modelInstanceHasTangents(part) ? 4 : 0);
    return part.positions.size() * floats * sizeof(float);
}

void skinVertices(const SkinVertexSource& source, const Matrix4* jointMatrices, const Matrix4* normalMatrices,
                  size_t jointCount, const SkinVertexTarget& target, SkinBounds* bounds) {
    if (source.positions == nullptr || target.data == nullptr) {
        return;
    }
    const Matrix4* turns = normalMatrices != nullptr ? normalMatrices : jointMatrices;
    const bool packed = source.jointWords != nullptr && source.weights16 != nullptr;
    const bool plain = source.joints != nullptr && source.weights != nullptr;
    for (size_t i = 0; i < source.vertexCount; ++i) {
        const float* sp = source.positions + i * source.positionStride;
        const Vector3 bindPosition{sp[0], sp[1], sp[2]};
        Vector3 bindNormal;
        if (source.normals != nullptr) {
            const float* sn = source.normals + i * source.normalStride;
            bindNormal = {sn[0], sn[1], sn[2]};
        }
        Vector3 bindTangent;
        float handedness = 1.0f;
        if (source.tangents != nullptr) {
            const float* st = source.tangents + i * source.tangentStride;
            bindTangent = {st[0], st[1], st[2]};
            handedness = st[3];
        }
        Vector3 position{0, 0, 0};
        Vector3 normal{0, 0, 0};
        Vector3 tangent{0, 0, 0};
        float total = 0.0f;
        float listed = 0.0f; // the weights of the list, skipped joints included
        if (jointMatrices != nullptr && (packed || plain)) {
            for (int k = 0; k < 4; ++k) {
                float w;
                size_t joint;
                if (packed) {
                    w = static_cast<float>(source.weights16[4 * i + size_t(k)]) / 65536.0f;
                    joint = (source.jointWords[i] >> (24 - 8 * k)) & 0xFFu;
                } else {
                    w = source.weights[i][size_t(k)];
                    joint = source.joints[i][size_t(k)];
                }
                if (w == 0.0f || !std::isfinite(w)) {
                    break;
                }
                listed += w;
                if (joint >= jointCount) {
                    continue;
                }
                position += jointMatrices[joint].transformPoint(bindPosition) * w;
                if (source.normals != nullptr) {
                    normal += turns[joint].transformDirection(bindNormal) * w;
                }
                if (source.tangents != nullptr) {
                    tangent += turns[joint].transformDirection(bindTangent) * w;
                }
                total += w;
            }
        }
        if (total == 0.0f) {
            position = bindPosition;
            normal = bindNormal;
            tangent = bindTangent;
        } else {
            if (total != listed) {
                // A skipped joint's share goes to the others, so the vertex is not pulled to the origin.
                position *= listed / total;
            }
            normal = modelInstanceNormalised(normal, bindNormal);
            tangent = modelInstanceNormalised(tangent, bindTangent);
        }
        float* out = target.data + i * target.stride;
        if (target.positionOffset >= 0) {
            float* p = out + target.positionOffset;
            p[0] = position.x;
            p[1] = position.y;
            p[2] = position.z;
        }
        if (target.normalOffset >= 0 && source.normals != nullptr) {
            float* n = out + target.normalOffset;
            n[0] = normal.x;
            n[1] = normal.y;
            n[2] = normal.z;
        }
        if (target.tangentOffset >= 0 && source.tangents != nullptr) {
            float* t = out + target.tangentOffset;
            t[0] = tangent.x;
            t[1] = tangent.y;
            t[2] = tangent.z;
            t[3] = handedness;
        }
        if (bounds != nullptr) {
            bounds->min = {std::min(bounds->min.x, position.x), std::min(bounds->min.y, position.y),
                           std::min(bounds->min.z, position.z)};
            bounds->max = {std::max(bounds->max.x, position.x), std::max(bounds->max.y, position.y),
                           std::max(bounds->max.z, position.z)};
        }
    }
}

void skinMeshPart(const MeshPart& part, const SkinPalette* palettes, size_t paletteCount, size_t jointsInSkin,
                  void* out, SkinBounds* bounds) {
    const size_t count = part.positions.size();
    const bool normals = modelInstanceHasNormals(part);
    const bool tangents = modelInstanceHasTangents(part);
    SkinVertexSource source;
    source.vertexCount = count;
    source.positions = count != 0 ? &part.positions[0].x : nullptr;
    source.normals = normals ? &part.normals[0].x : nullptr;
    source.tangents = tangents ? part.tangents[0].data() : nullptr;
    if (part.joints.size() == count && part.weights.size() == count) {
        source.joints = part.joints.data();
        source.weights = part.weights.data();
    } else if (part.jointWords.size() == count && part.weights16.size() == 4 * count) {
        source.jointWords = part.jointWords.data();
        source.weights16 = part.weights16.data();
    }
    const bool bound = part.skinIndex >= 0 && static_cast<size_t>(part.skinIndex) < paletteCount;
    const SkinPalette palette = bound ? palettes[part.skinIndex] : SkinPalette{};
    SkinVertexTarget target;
    target.data = static_cast<float*>(out);
    target.stride = 3 + (normals ? 3 : 0) + (tangents ? 4 : 0);
    target.normalOffset = normals ? 3 : -1;
    target.tangentOffset = tangents ? (normals ? 6 : 3) : -1;
    skinVertices(source, palette.jointMatrices, palette.normalMatrices, bound ? jointsInSkin : 0, target, bounds);
}

} // namespace ql
