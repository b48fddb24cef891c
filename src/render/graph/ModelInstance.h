#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Matrix4.h"
#include "core/Vector3.h"

// A skinned model placed in the 3-D scene as the CPU skinning reads it: node world matrices, skins
// (joint nodes with their inverse bind matrices) and mesh parts with bind-pose vertices bound to up to
// four joints of one skin each.

namespace ql {

class SkinBinding;

struct Skin {
    std::vector<int> jointNodes;                // node index of each joint
    std::vector<Matrix4> inverseBindMatrices;   // one per joint
    // The bones of the part's device mesh bound to the model's nodes, when the part has one: the joints
    // above are its node indices and bone matrices, and each pose fills its matrices.
    std::shared_ptr<SkinBinding> binding;
};

// A mesh part in bind pose. Vertex i is bound to up to four joints of its skin, either as joints[i] with
// weights[i], or packed as a model file keeps them: jointWords[i] (four 8-bit joints, joint 0 in the top
// byte) with weights16[4i..4i+3] (value / 65,536).
struct MeshPart {
    int skinIndex = 0;
    std::vector<Vector3> positions;
    std::vector<Vector3> normals; // empty, or one per position
    std::vector<std::array<float, 4>> tangents; // empty, or one per position (w: handedness, copied)
    std::vector<std::array<uint16_t, 4>> joints;
    std::vector<std::array<float, 4>> weights;
    std::vector<uint32_t> jointWords;
    std::vector<uint16_t> weights16;
};

// The input of the skinning kernel: strided float attributes (strides in floats; null normals or tangents:
// none) and the influences in one of the two forms of MeshPart.
struct SkinVertexSource {
    size_t vertexCount = 0;
    const float* positions = nullptr;
    size_t positionStride = 3;
    const float* normals = nullptr;
    size_t normalStride = 3;
    const float* tangents = nullptr; // four floats
    size_t tangentStride = 4;
    const std::array<uint16_t, 4>* joints = nullptr;
    const std::array<float, 4>* weights = nullptr;
    const uint32_t* jointWords = nullptr;
    const uint16_t* weights16 = nullptr;
};

// Where the kernel writes: `stride` floats a vertex, each attribute at its float offset (-1: not written).
struct SkinVertexTarget {
    float* data = nullptr;
    size_t stride = 3;
    int positionOffset = 0;
    int normalOffset = -1;
    int tangentOffset = -1;
};

// The box of skinned positions (empty: min at the largest float, max at the lowest).
struct SkinBounds {
    Vector3 min{3.4028235e38f, 3.4028235e38f, 3.4028235e38f};
    Vector3 max{-3.4028235e38f, -3.4028235e38f, -3.4028235e38f};
    bool isEmpty() const { return min.x > max.x; }
};

// The CPU skinning kernel: per vertex up to four influences in order, the first zero weight ending the
// list; joints at or past `jointCount` are skipped, their share going to the other influences (a palette
// shorter than the mesh's joints is never read past its end). Position = sum of weight x (joint matrix x point); normal and tangent through the normal
// matrices (null: the joint matrices), renormalised, the tangent's w copied. A vertex whose used weights
// sum to 0 keeps its bind pose. Pure arithmetic over the given memory; any thread.
void skinVertices(const SkinVertexSource& source, const Matrix4* jointMatrices, const Matrix4* normalMatrices,
                  size_t jointCount, const SkinVertexTarget& target, SkinBounds* bounds = nullptr);

// Where a skin's matrices for the frame lie: its first joint matrix and its first normal matrix.
struct SkinPalette {
    const Matrix4* jointMatrices = nullptr;
    const Matrix4* normalMatrices = nullptr;
};

struct ModelInstance {
    std::vector<MeshPart> parts;
    std::vector<Skin> skins;
    std::vector<Matrix4> nodeWorldMatrices;

    // Identity for an index without a node.
    const Matrix4& nodeWorldMatrix(int node) const;
    // Joints of all skins.
    size_t jointCount() const;
    // Whether any part carries normals or tangents (and so needs normal matrices).
    bool needsNormals() const;
};

// Bytes of a part's deformed vertices: per vertex the position (3 floats), then the normal (3 floats)
// when the part has normals, then the tangent (4 floats) when it has tangents.
size_t skinnedPartBytes(const MeshPart& part);
// Writes the part's deformed vertices to `out` (skinnedPartBytes of room), reading the matrices of its
// skin through `palettes` (one entry per skin of the model), with skinVertices. A part whose influence
// arrays do not match its positions, or whose skin is missing, is written in bind pose. Runs on any thread.
void skinMeshPart(const MeshPart& part, const SkinPalette* palettes, size_t paletteCount, size_t jointsInSkin,
                  void* out, SkinBounds* bounds = nullptr);

} // namespace ql
