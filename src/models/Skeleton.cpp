/*
 * Builds and updates the node matrices of a model's skeleton, and samples keyframe tracks into
 * skinning matrices for a bone list. On the skeleton side, build fixes the parents and rest pose
 * once; after that each updateNode call recomputes one node from its parent's stored matrix, and
 * the copy and point methods read whatever is stored. On the bone side, a pose call links the
 * bones if no root is known, writes local matrices from the tracks, then turns them into world and
 * finally skinning matrices. The two sides share no state.
 */
#include "models/Skeleton.h"

#include <cmath>

namespace ql {

// Works in three passes: match names to parts, find parents, compute rest transforms. The parent
// pass needs every match in place, because a parent may stand later in the list than its child.
void Skeleton::build(const std::vector<const ModelPart*>& parts, const std::vector<String>& names) {
    nodes.assign(names.size(), SkeletonNode());
    // Runs parallel to nodes; an entry stays null when no part has that name, and that node then
    // has no parent and keeps the default rest transform.
    std::vector<const ModelPart*> modelNode(names.size(), nullptr);
    for (size_t i = 0; i < names.size(); ++i) {
        nodes[i].name = names[i];
        for (const ModelPart* part : parts) {
            if (part != nullptr && part->name == names[i]) {
                modelNode[i] = part;
                break;
            }
        }
    }
    for (size_t l = 0; l < nodes.size(); ++l) {
        if (modelNode[l] == nullptr) {
            continue;
        }
        // Caps the climb, so a part chain that loops back on itself still ends.
        int guard = 0;
        for (const ModelPart* ancestor = modelNode[l]->parent; ancestor != nullptr && guard < 65536;
             ancestor = ancestor->parent, ++guard) {
            int32_t found = -1;
            for (size_t m = 0; m < nodes.size() && found < 0; ++m) {
                if (m != l && modelNode[m] == ancestor) {
                    found = static_cast<int32_t>(m);
                }
            }
            // The climb goes upwards one part at a time, so the first hit is the nearest ancestor.
            // With parts hip > thigh > knee and names {hip, knee}, thigh is passed over and knee
            // gets parent 0.
            if (found >= 0) {
                nodes[l].parentIndex = found;
                break;
            }
        }
    }
    for (size_t m = 0; m < nodes.size(); ++m) {
        if (modelNode[m] != nullptr) {
            const ModelPart* stop = nodes[m].parentIndex >= 0 ? modelNode[size_t(nodes[m].parentIndex)] : nullptr;
            // The rest pose is taken at the time of the part's first key, which need not be 0.
            const float rest = modelNode[m]->keyframes.empty() ? 0.0f : modelNode[m]->keyframes[0].time;
            nodes[m].bindTransform = partTransform(*modelNode[m], stop, rest, rest, rest);
        }
        // Ascending order matters: a parent with a smaller index already has its world matrix when
        // its child reads it.
        updateNode(nodes[m], nodes[m].bindTransform);
    }
}

// The raw part pointers are borrowed for this call only; no node keeps one.
void Skeleton::buildFromResource(ModelResource& resource) {
    std::vector<const ModelPart*> parts;
    parts.reserve(resource.parts().size());
    for (const auto& part : resource.parts()) {
        parts.push_back(part.get());
    }
    build(parts, resource.getPoseNames());
}

// The first match wins. The pointer goes into the nodes vector, so a later build or clear
// invalidates it.
SkeletonNode* Skeleton::findNode(const String& name, int32_t* index) {
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (nodes[i].name.equalsIgnoreCase(name)) {
            if (index != nullptr) {
                *index = static_cast<int32_t>(i);
            }
            return &nodes[i];
        }
    }
    return nullptr;
}

SkeletonNode* Skeleton::findNodeWithFallback(const String& name, const String& fallback) {
    SkeletonNode* node = findNode(name);
    return node != nullptr ? node : findNode(fallback);
}

// The node must be an element of nodes, since its index comes from pointer subtraction. Only this
// node is recomputed: after a change, its descendants must be updated too, in index order, or they
// keep matrices based on the old one.
void Skeleton::updateNode(SkeletonNode& node, const TransformTRS& value) {
    node.transform = value;
    const Matrix4 local = matrixOfTransform(value);
    // A parent index at or past the node itself would read a matrix not yet computed: such a node is a root.
    const ptrdiff_t self = &node - nodes.data();
    if (node.parentIndex >= 0 && node.parentIndex < self) {
        node.worldMatrix = nodes[size_t(node.parentIndex)].worldMatrix;
        node.worldMatrix.multiplyAffine(local);
    } else {
        node.worldMatrix = local;
    }
    // Applied to the stored world matrix, so children that start from it inherit the adjustment.
    node.worldMatrix.multiply3x3(node.adjustMatrix);
}

// An entry whose name matches no node keeps its previous matrix.
void Skeleton::copyNodeMatrices(std::vector<SkeletonAttachment>& attachments) const {
    for (SkeletonAttachment& entry : attachments) {
        if (entry.disabled) {
            continue;
        }
        for (const SkeletonNode& node : nodes) {
            if (node.name.equalsIgnoreCase(entry.name)) {
                entry.matrix = node.worldMatrix;
                break;
            }
        }
    }
}

void Skeleton::copyNodeMatricesWithModel(std::vector<SkeletonAttachment>& attachments, const String& name,
                                         const Matrix4& modelMatrix) const {
    const SkeletonNode* found = nullptr;
    for (const SkeletonNode& node : nodes) {
        if (node.name.equalsIgnoreCase(name)) {
            found = &node;
            break;
        }
    }
    for (SkeletonAttachment& entry : attachments) {
        entry.name = name;
        if (found != nullptr) {
            Matrix4::multiplyInto(found->worldMatrix, modelMatrix, entry.matrix);
        }
    }
}

bool Skeleton::nodeWorldPoint(const String& name, const Matrix4& firstPartMatrix, const Matrix4& sceneNodeMatrix,
                              Vector3& point, float& scale) {
    const SkeletonNode* node = findNode(name);
    if (node == nullptr) {
        return false;
    }
    const float* m = node->worldMatrix.m;
    // Elements 12 to 14 hold the translation of the column-major matrix, which is the node's
    // origin.
    point = sceneNodeMatrix.transformPoint(firstPartMatrix.transformPoint({m[12], m[13], m[14]}));
    const auto length = [m](int c) { return std::sqrt(m[c] * m[c] + m[c + 1] * m[c + 1] + m[c + 2] * m[c + 2]); };
    // The axis columns start at elements 0, 4 and 8. Lengths of 1, 2 and 4 give a scale of 2.
    scale = std::cbrt(length(0) * length(4) * length(8));
    return true;
}

int32_t BoneTrack::keyCount() const {
    // The shorter list decides, so an index below the count is valid in both.
    return static_cast<int32_t>(std::min(rotationKeys.size(), positionKeys.size()));
}

bool sampleBoneTrack(const BoneTrack& track, float t, Quaternion& rotation, Vector3& position) {
    const int32_t c = track.keyCount();
    // NaN and infinity are turned away before the integer cast below; both outputs stay untouched.
    if (c < 1 || !std::isfinite(t)) {
        return false;
    }
    const float a = std::trunc(t);
    const float f = t - a;
    // The wrap is done in float, so a large time is reduced before the cast. With 5 keys, t = 4.25
    // gives k0 = 4, k1 = 0 and f = 0.25.
    int64_t k0 = static_cast<int64_t>(std::fmod(a, static_cast<float>(c)));
    if (k0 < 0) {
        // fmod keeps the sign of its input: with 5 keys, -1 becomes 4.
        k0 += c;
    }
    const int64_t k1 = (k0 + 1) % c;
    const Quaternion& q0 = track.rotationKeys[size_t(k0)];
    const Quaternion& q1 = track.rotationKeys[size_t(k1)];
    // q and -q are the same rotation; flipping the first key's sign when the dot product is
    // negative blends along the shorter arc.
    const float s = q0.dot(q1) < 0.0f ? -(1.0f - f) : 1.0f - f;
    rotation = {s * q0.x + f * q1.x, s * q0.y + f * q1.y, s * q0.z + f * q1.z, s * q0.w + f * q1.w};
    const Vector3& p0 = track.positionKeys[size_t(k0)];
    position = p0 + (track.positionKeys[size_t(k1)] - p0) * f;
    return true;
}

BoneEntry* BoneHierarchy::findBone(const String& name) {
    for (BoneEntry& bone : bones) {
        if (bone.name == name) {
            return &bone;
        }
    }
    return nullptr;
}

// Bones that no track names keep the parent they had.
void BoneHierarchy::link(const BoneAnimation& animation, const String& rootName) {
    const auto indexOf = [this](const String& name) -> int32_t {
        BoneEntry* bone = findBone(name);
        return bone != nullptr ? static_cast<int32_t>(bone - bones.data()) : -1;
    };
    bool rootNamed = false;
    for (const BoneTrack& track : animation.tracks) {
        const int32_t bone = indexOf(track.boneName);
        if (bone < 0) {
            continue;
        }
        const int32_t parent = indexOf(track.parentName);
        // A bone named as its own parent becomes parentless.
        bones[size_t(bone)].parent = parent == bone ? -1 : parent;
        if (track.parentName == rootName) {
            // The root is the bone directly below rootName, and the last such track wins. Without
            // one, the bone called rootName itself is used, or -1 if there is none.
            root = bone;
            rootNamed = true;
        }
    }
    if (!rootNamed) {
        root = indexOf(rootName);
    }
}

namespace {
Matrix4 boneLocalMatrix(const Quaternion& q, const Vector3& p) {
    Matrix4 local = Matrix4::fromTranslation(p.x, p.y, p.z);
    // Translation times rotation: a point is rotated first, then moved.
    local.multiply3x3(Matrix4::fromQuaternion(q));
    return local;
}
} // namespace

void BoneHierarchy::computeWorld(size_t bone, const Matrix4* extra, int depth) {
    BoneEntry& entry = bones[bone];
    if (entry.worldDone) {
        return;
    }
    // Marked before the recursion, so a chain that returns to this bone stops there.
    entry.worldDone = true;
    Matrix4 world;
    // A parent chain longer than the bones is a loop: it stops there.
    if (entry.parent >= 0 && static_cast<size_t>(entry.parent) < bones.size() && depth < int(bones.size())) {
        computeWorld(size_t(entry.parent), nullptr, depth + 1);
        world.multiplyAffine(bones[size_t(entry.parent)].worldMatrix);
    }
    world.multiplyAffine(entry.localMatrix);
    if (extra != nullptr) {
        world.multiplyAffine(*extra);
    }
    entry.worldMatrix = world;
}

void BoneHierarchy::finishPose(const Matrix4* extra) {
    for (BoneEntry& bone : bones) {
        bone.worldDone = false;
    }
    for (size_t i = 0; i < bones.size(); ++i) {
        computeWorld(i, extra != nullptr ? &extra[i] : nullptr, 0);
    }
    // A separate pass, because children need their parent's plain world matrix. From here on
    // worldMatrix is the skinning matrix: a vertex passes through the bind shape, then the inverse
    // bind, then the bone's world.
    for (BoneEntry& bone : bones) {
        bone.worldMatrix.multiplyAffine(bone.inverseBindMatrix);
        bone.worldMatrix.multiplyAffine(bindShapeMatrix);
    }
}

void BoneHierarchy::pose(const BoneAnimation& animation, const String& rootName, const Matrix4* extra, float time) {
    // Linking happens only while no root is known; a later call with another animation keeps the
    // existing parents.
    if (root < 0) {
        link(animation, rootName);
    }
    if (root < 0) {
        return;
    }
    for (const BoneTrack& track : animation.tracks) {
        BoneEntry* bone = findBone(track.boneName);
        Quaternion q;
        Vector3 p;
        // A bone without a usable track keeps its last local matrix.
        if (bone != nullptr && sampleBoneTrack(track, time, q, p)) {
            bone->localMatrix = boneLocalMatrix(q, p);
        }
    }
    finishPose(extra);
}

// Only bones with a track in the first animation are posed, and weights[0] is never read.
void BoneHierarchy::poseBlended(const BoneAnimation* const* animations, const float* weights, const float* times,
                                int count, const String& rootName, const Matrix4* extra) {
    if (count >= 5 || count < 1 || animations == nullptr || animations[0] == nullptr) {
        return;
    }
    if (root < 0) {
        link(*animations[0], rootName);
    }
    if (root < 0) {
        return;
    }
    for (const BoneTrack& track : animations[0]->tracks) {
        BoneEntry* bone = findBone(track.boneName);
        Quaternion q;
        Vector3 p;
        if (bone == nullptr || !sampleBoneTrack(track, times[0], q, p)) {
            continue;
        }
        for (int j = 1; j < count; ++j) {
            const float h = weights[j];
            // Written as a negated comparison so that a NaN weight is skipped as well.
            if (!(h > 1e-4f) || animations[j] == nullptr) {
                continue;
            }
            for (const BoneTrack& other : animations[j]->tracks) {
                Quaternion qj;
                Vector3 pj;
                if (other.boneName == track.boneName && sampleBoneTrack(other, times[j], qj, pj)) {
                    // Each animation is mixed into the result so far, so later ones reduce the
                    // earlier shares: weights[1] = weights[2] = 0.5 leaves positions with shares
                    // of 0.25, 0.25 and 0.5.
                    const float s = q.dot(qj) < 0.0f ? -(1.0f - h) : 1.0f - h;
                    q = {s * q.x + h * qj.x, s * q.y + h * qj.y, s * q.z + h * qj.z, s * q.w + h * qj.w};
                    p = p * (1.0f - h) + pj * h;
                    break;
                }
            }
        }
        bone->localMatrix = boneLocalMatrix(q, p);
    }
    finishPose(extra);
}

} // namespace ql
