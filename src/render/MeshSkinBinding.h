#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/Matrix4.h"
#include "core/String.h"
#include "render/device/RenderTypes.h"

// The bones of a skinned mesh bound to the nodes of the skeleton that poses it: each bone finds its node by
// name once, so that posing reads node matrices by index.

namespace ql {

class Mesh;

// A bone as a skinned mesh names it, with its bind matrix (node space to bone space).
struct SkinBone {
    String name;
    Matrix4 matrix;
};

class SkinBinding {
public:
    struct Bone {
        int32_t nodeIndex = -1; // the bound node, -1 when no node has the bone's name
        Matrix4 boneMatrix;
    };
    SkinBinding() = default;
    SkinBinding(const SkinBinding&) = delete;
    SkinBinding& operator=(const SkinBinding&) = delete;
    // Frees the bone and matrix arrays, then resets.
    ~SkinBinding();

    std::shared_ptr<const Mesh> mesh;
    std::vector<uint8_t> deformed; // the posed vertices of the last skinning (empty until one runs)
    std::vector<Bone> bones;
    // Per bone: its node's world matrix and the skinning matrix (node x bone matrix), both identity at first.
    std::vector<Matrix4> nodeMatrices;
    std::vector<Matrix4> skinMatrices;
    int32_t boneCount = 0;
    uint32_t poses = 0;        // poses taken since the last reset
    uint32_t unboundBones = 0; // bones no node had the name of (set once, when bound)

    // Clears the pose counter and the posed vertices; the bones stay.
    void reset();
    // Takes a pose: each bone's node matrix is its node's world matrix of `nodeWorld` (identity for an
    // unbound bone or a node past `nodeCount`), its skinning matrix that matrix times the bone matrix.
    void pose(const Matrix4* nodeWorld, size_t nodeCount);
};

// Binds every bone to the first of `nodes` with its name (a bone without one is reported, naming the node
// list and the bone, and keeps node index -1), copies its bind matrix and starts both of its matrices as
// identity. Null when the mesh is null or has no skinned stream (its stream B bytes absent, or no joint or
// weight attribute in its layout).
std::unique_ptr<SkinBinding> makeSkinBinding(std::shared_ptr<const Mesh> mesh, const String& nodeListName,
                                             const std::vector<String>& nodes, const std::vector<SkinBone>& bones);
// The same for skinned vertices kept on the CPU alone (no device mesh; the binding's mesh stays null):
// `skinLayout` is the layout of their influences and `hasVertices` whether there are any.
std::unique_ptr<SkinBinding> makeSkinBinding(const VertexLayout& skinLayout, bool hasVertices, const String& nodeListName,
                                             const std::vector<String>& nodes, const std::vector<SkinBone>& bones);
// The influences of vertices that pack four 8-bit joints in one word and keep four 16-bit weights: the
// layout the CPU-skinned models bind with.
VertexLayout packedInfluenceLayout();

} // namespace ql
