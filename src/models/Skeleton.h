#pragma once

#include <cstdint>
#include <vector>

#include "core/Matrix4.h"
#include "core/String.h"
#include "models/PartKeyframes.h"

// The two bone structures that pose animated models. A Skeleton is the pose of a model view: named nodes
// built from the model's part tree, each with its parent, rest transform, current transform and model-space
// matrix; attachments and labels find nodes by name. A BoneHierarchy is the older keyframe path: bones
// linked through the animation tracks' parent names, sampled from one animation or blended from up to four
// and turned into skinning matrices. Main thread only.

namespace ql {

struct SkeletonNode {
    String name;
    int32_t parentIndex = -1;
    Matrix4 adjustMatrix;          // its 3x3 part is applied after the world rotation
    TransformTRS bindTransform;    // rest transform relative to the parent skeleton node
    TransformTRS transform;        // current transform
    Matrix4 worldMatrix;           // model space
};

// A matrix that follows a named skeleton node (an attached effect or camera, say).
struct SkeletonAttachment {
    String name;
    Matrix4 matrix;
    bool disabled = false;
};

class Skeleton {
public:
    // One node per name; each finds the part of that exact name in `parts` (first match), takes as parent
    // the nearest ancestor part that is also a skeleton node, and its rest transform relative to that
    // parent (or the model root) from the parts' first keyframes.
    void build(const std::vector<const ModelPart*>& parts, const std::vector<String>& names);
    // build over every part of a loaded model, one node per pose name (its bones and rigid-mesh parts).
    void buildFromResource(ModelResource& resource);
    void clear() { nodes.clear(); }

    // Names compared without regard to ASCII case; `index` is written only when found.
    SkeletonNode* findNode(const String& name, int32_t* index = nullptr);
    SkeletonNode* findNodeWithFallback(const String& name, const String& fallback);
    // Copies the transform in and recomputes the world matrix from the parent's (parents come first).
    void updateNode(SkeletonNode& node, const TransformTRS& value);
    void copyNodeMatrices(std::vector<SkeletonAttachment>& attachments) const;
    // Every entry takes `name`; when it names a node, its matrix = the node's world x `modelMatrix`.
    void copyNodeMatricesWithModel(std::vector<SkeletonAttachment>& attachments, const String& name,
                                   const Matrix4& modelMatrix) const;
    // The node's origin through the model's first part matrix and the scene node's world matrix, and the
    // cube root of its three axis lengths; false without such a node.
    bool nodeWorldPoint(const String& name, const Matrix4& firstPartMatrix, const Matrix4& sceneNodeMatrix,
                        Vector3& point, float& scale);

    int32_t nodeCount() const { return static_cast<int32_t>(nodes.size()); }
    std::vector<SkeletonNode> nodes;
};

struct BoneTrack {
    String boneName;
    String parentName;
    std::vector<Quaternion> rotationKeys; // one key a frame, at least one
    std::vector<Vector3> positionKeys;    // as many as rotationKeys
    int32_t keyCount() const;
};

struct BoneAnimation {
    std::vector<BoneTrack> tracks;
};

struct BoneEntry {
    String name;
    Matrix4 inverseBindMatrix;
    Matrix4 localMatrix;
    Matrix4 worldMatrix;
    int32_t parent = -1;
    bool worldDone = false;
};

// A track's pose at `t` frames: keys t and t + 1 wrapped over the key count (the last blends into the
// first); the rotation is not normalised. False for a track without keys.
bool sampleBoneTrack(const BoneTrack& track, float t, Quaternion& rotation, Vector3& position);

class BoneHierarchy {
public:
    BoneEntry* findBone(const String& name); // exact names
    void link(const BoneAnimation& animation, const String& rootName);
    // One animation at `time`; `extra` (null, or one per bone) is applied after each bone's local matrix.
    void pose(const BoneAnimation& animation, const String& rootName, const Matrix4* extra, float time);
    // Up to four animations blended by weights[1..] over the first one's bones; five or more change nothing.
    void poseBlended(const BoneAnimation* const* animations, const float* weights, const float* times, int count,
                     const String& rootName, const Matrix4* extra);

    std::vector<BoneEntry> bones;
    int32_t root = -1;
    Matrix4 bindShapeMatrix;

private:
    void computeWorld(size_t bone, const Matrix4* extra, int depth);
    void finishPose(const Matrix4* extra);
};

} // namespace ql
