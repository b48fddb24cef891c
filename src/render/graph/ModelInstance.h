#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/Matrix4.h"
#include "core/Vector3.h"

// A skinned model placed in the 3-D scene as the CPU skinning reads it: node world matrices, skins
// (joint nodes with their inverse bind matrices) and mesh parts with bind-pose vertices bound to up to
// four joints of one skin each.

namespace ql {

struct Skin {
    std::vector<int> jointNodes;                // node index of each joint
    std::vector<Matrix4> inverseBindMatrices;   // one per joint
};

// A mesh part in bind pose. Vertex i is bound to joints[i] (indices into its skin) with weights[i].
struct MeshPart {
    int skinIndex = 0;
    std::vector<Vector3> positions;
    std::vector<Vector3> normals; // empty, or one per position
    std::vector<std::array<uint16_t, 4>> joints;
    std::vector<std::array<float, 4>> weights;
};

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
    // Whether any part carries normals (and so needs normal matrices).
    bool needsNormals() const;
};

// Bytes of a part's deformed vertices: per vertex the position (3 floats), then the normal (3 floats)
// when the part has normals.
size_t skinnedPartBytes(const MeshPart& part);
// Writes the part's deformed vertices to `out` (skinnedPartBytes of room), reading the matrices of its
// skin through `palettes` (one entry per skin of the model). Joint indices beyond the skin and zero
// weights are skipped; a vertex whose weights sum to 0 keeps its bind pose. Runs on any thread.
void skinMeshPart(const MeshPart& part, const SkinPalette* palettes, size_t paletteCount, size_t jointsInSkin,
                  void* out);

} // namespace ql
