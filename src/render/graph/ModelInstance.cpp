/*
 * Deforms mesh vertices on the CPU by blending joint matrices, and answers small questions about a
 * model's nodes, joints and normals. skinMeshPart turns a part into strided float pointers and an
 * interleaved target layout, skinVertices picks the influence format, and modelInstanceSkin runs
 * the per-vertex loop around modelInstanceBlend. Both influence structs offer the same at()
 * signature, so the loop is written once as a template. Results go to the caller's buffer and
 * bounds, and the buffer given to skinMeshPart must hold skinnedPartBytes of the same part.
 */
#include "render/graph/ModelInstance.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <cstring>

namespace ql {

// A node outside the list, such as -1, yields a shared identity. Otherwise the reference points
// into nodeWorldMatrices and dies when that vector reallocates.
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

// Looser than the checks below: any normals or tangents count here, while skinning uses them only
// when there is one per position.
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
    // Near-zero and NaN lengths both fail the comparison and give the fallback, so there is no
    // division by zero.
    return length > 1e-5f ? Vector3{v.x / length, v.y / length, v.z / length} : fallback;
}
} // namespace

size_t skinnedPartBytes(const MeshPart& part) {
    // Position, normal and tangent take 3, 3 and 4 floats, so 100 vertices with all three need 100
    // * 10 * 4 = 4,000 bytes. Must stay in step with the stride in skinMeshPart.
    const size_t floats = 3 + (modelInstanceHasNormals(part) ? 3 : 0) + (modelInstanceHasTangents(part) ? 4 : 0);
    return part.positions.size() * floats * sizeof(float);
}

namespace {
// One vertex's influences read in order: false past the list (the first zero weight ends it).
struct PackedInfluences {
    const uint32_t* words;
    const uint16_t* weights;
    bool at(size_t vertex, int k, size_t& joint, float& w) const {
        // A stored 32768 becomes 0.5; the largest value, 65535, stays just under 1.
        w = static_cast<float>(weights[4 * vertex + size_t(k)]) * (1.0f / 65536.0f);
        // The first joint sits in the top byte: 0x01020304 yields 1, 2, 3, 4 for k = 0 to 3.
        joint = (words[vertex] >> (24 - 8 * k)) & 0xFFu;
        return w != 0.0f;
    }
};
struct PlainInfluences {
    const std::array<uint16_t, 4>* joints;
    const std::array<float, 4>* weights;
    bool at(size_t vertex, int k, size_t& joint, float& w) const {
        w = weights[vertex][size_t(k)];
        joint = joints[vertex][size_t(k)];
        // An infinite or NaN weight ends the list as a zero does, which keeps it out of the blend.
        return w != 0.0f && std::isfinite(w);
    }
};

// The blend of the vertex's joint matrices (twelve floats: the three rows of the affine part) and, when
// `turns` is given, of its normal matrices (nine floats); the listed and the used weight totals.
template <typename Influences>
void modelInstanceBlend(const Influences& influences, size_t vertex, const Matrix4* joints, const Matrix4* turns,
                        size_t jointCount, float (&m)[12], float (&n)[9], float& listed, float& used) {
    for (float& v : m) v = 0.0f;
    for (float& v : n) v = 0.0f;
    listed = used = 0.0f;
    for (int k = 0; k < 4; ++k) {
        size_t joint;
        float w;
        if (!influences.at(vertex, k, joint, w)) {
            break;
        }
        listed += w;
        // An out-of-range joint counts in listed but not in used, and the caller rescales by that
        // gap. The check also keeps the matrix reads below inside the palette.
        if (joint >= jointCount) {
            continue;
        }
        used += w;
        const float* j = joints[joint].m;
        for (int c = 0; c < 4; ++c) {
            m[c] += w * j[4 * c];
            m[4 + c] += w * j[4 * c + 1];
            m[8 + c] += w * j[4 * c + 2];
        }
        if (turns != nullptr) {
            const float* t = turns[joint].m;
            for (int c = 0; c < 3; ++c) {
                n[c] += w * t[4 * c];
                n[3 + c] += w * t[4 * c + 1];
                n[6 + c] += w * t[4 * c + 2];
            }
        }
    }
}

template <typename Influences>
void modelInstanceSkin(const SkinVertexSource& source, const Influences* influences, const Matrix4* joints,
                       const Matrix4* normalMatrices, size_t jointCount, const SkinVertexTarget& target,
                       SkinBounds* bounds) {
    const bool turnsNeeded = source.normals != nullptr || source.tangents != nullptr;
    // Without normal matrices the joints' upper 3x3 part turns the directions. That is exact for
    // rotation with uniform scale, whose length change the later normalising removes.
    const Matrix4* turns = turnsNeeded ? (normalMatrices != nullptr ? normalMatrices : joints) : nullptr;
    // Bounds grow from what the caller passes in, so one SkinBounds can gather several parts; the
    // caller must set its starting values.
    Vector3 lo = bounds != nullptr ? bounds->min : Vector3{};
    Vector3 hi = bounds != nullptr ? bounds->max : Vector3{};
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
        float m[12] = {};
        float n[9] = {};
        float listed = 0.0f;
        float used = 0.0f;
        if (influences != nullptr && joints != nullptr) {
            modelInstanceBlend(*influences, i, joints, turns, jointCount, m, n, listed, used);
        }
        Vector3 position = bindPosition;
        Vector3 normal = bindNormal;
        Vector3 tangent = bindTangent;
        // A vertex without a usable influence keeps its bind pose; the test also guards the
        // division by used.
        if (used != 0.0f) {
            // A skipped joint's share goes to the others, so the vertex is not pulled to the origin.
            const float share = used != listed ? listed / used : 1.0f;
            const auto apply = [&m](const Vector3& v) {
                return Vector3{m[0] * v.x + m[1] * v.y + m[2] * v.z + m[3], m[4] * v.x + m[5] * v.y + m[6] * v.z + m[7],
                               m[8] * v.x + m[9] * v.y + m[10] * v.z + m[11]};
            };
            const auto turn = [&n](const Vector3& v) {
                return Vector3{n[0] * v.x + n[1] * v.y + n[2] * v.z, n[3] * v.x + n[4] * v.y + n[5] * v.z,
                               n[6] * v.x + n[7] * v.y + n[8] * v.z};
            };
            // With weights 0.5, 0.25 and 0.25 and the second joint out of range, listed is 1 and
            // used 0.75, so share is 4/3. Normals and tangents need no share because they are
            // normalised.
            position = apply(bindPosition) * share;
            if (source.normals != nullptr) normal = modelInstanceNormalised(turn(bindNormal), bindNormal);
            if (source.tangents != nullptr) tangent = modelInstanceNormalised(turn(bindTangent), bindTangent);
        }
        // Strides and offsets count floats, not bytes; a negative offset leaves that attribute
        // unwritten.
        float* out = target.data + i * target.stride;
        if (target.positionOffset >= 0) {
            float* p = out + target.positionOffset;
            p[0] = position.x;
            p[1] = position.y;
            p[2] = position.z;
        }
        if (target.normalOffset >= 0 && source.normals != nullptr) {
            float* q = out + target.normalOffset;
            q[0] = normal.x;
            q[1] = normal.y;
            q[2] = normal.z;
        }
        if (target.tangentOffset >= 0 && source.tangents != nullptr) {
            float* t = out + target.tangentOffset;
            t[0] = tangent.x;
            t[1] = tangent.y;
            t[2] = tangent.z;
            t[3] = handedness;
        }
        if (bounds != nullptr) {
            lo = {std::min(lo.x, position.x), std::min(lo.y, position.y), std::min(lo.z, position.z)};
            hi = {std::max(hi.x, position.x), std::max(hi.y, position.y), std::max(hi.z, position.z)};
        }
    }
    if (bounds != nullptr) {
        bounds->min = lo;
        bounds->max = hi;
    }
}
} // namespace

void skinVertices(const SkinVertexSource& source, const Matrix4* jointMatrices, const Matrix4* normalMatrices,
                  size_t jointCount, const SkinVertexTarget& target, SkinBounds* bounds) {
    if (source.positions == nullptr || target.data == nullptr) {
        return;
    }
    // Packed influences win when both formats are set.
    if (source.jointWords != nullptr && source.weights16 != nullptr) {
        const PackedInfluences packed{source.jointWords, source.weights16};
        modelInstanceSkin(source, &packed, jointMatrices, normalMatrices, jointCount, target, bounds);
    } else if (source.joints != nullptr && source.weights != nullptr) {
        const PlainInfluences plain{source.joints, source.weights};
        modelInstanceSkin(source, &plain, jointMatrices, normalMatrices, jointCount, target, bounds);
    } else {
        // The type is spelled out because nullptr cannot deduce it. With no influences each vertex
        // is written in its bind pose, and bounds still grow.
        modelInstanceSkin<PlainInfluences>(source, nullptr, jointMatrices, normalMatrices, jointCount, target, bounds);
    }
}

void skinMeshPart(const MeshPart& part, const SkinPalette* palettes, size_t paletteCount, size_t jointsInSkin,
                  void* out, SkinBounds* bounds) {
    const size_t count = part.positions.size();
    const bool normals = modelInstanceHasNormals(part);
    const bool tangents = modelInstanceHasTangents(part);
    SkinVertexSource source;
    source.vertexCount = count;
    // An empty part leaves positions null, so skinVertices returns before touching out or bounds.
    source.positions = count != 0 ? &part.positions[0].x : nullptr;
    source.normals = normals ? &part.normals[0].x : nullptr;
    source.tangents = tangents ? part.tangents[0].data() : nullptr;
    // Arrays of the wrong length are ignored, since the loop indexes them by vertex without
    // checks. The unpacked form is preferred here; with neither, the part keeps its bind pose.
    if (part.joints.size() == count && part.weights.size() == count) {
        source.joints = part.joints.data();
        source.weights = part.weights.data();
    } else if (part.jointWords.size() == count && part.weights16.size() == 4 * count) {
        source.jointWords = part.jointWords.data();
        source.weights16 = part.weights16.data();
    }
    // A skinIndex of -1 or past the palettes passes zero joints, so no influence is used and the
    // part is written undeformed.
    const bool bound = part.skinIndex >= 0 && static_cast<size_t>(part.skinIndex) < paletteCount;
    const SkinPalette palette = bound ? palettes[part.skinIndex] : SkinPalette{};
    SkinVertexTarget target;
    target.data = static_cast<float*>(out);
    target.stride = 3 + (normals ? 3 : 0) + (tangents ? 4 : 0);
    target.normalOffset = normals ? 3 : -1;
    // Tangents follow the normals when there are any: offset 6 in a stride of 10, otherwise offset
    // 3 in a stride of 7.
    target.tangentOffset = tangents ? (normals ? 6 : 3) : -1;
    skinVertices(source, palette.jointMatrices, palette.normalMatrices, bound ? jointsInSkin : 0, target, bounds);
}

} // namespace ql
