// Part keyframe sampling, skeletons built from a part tree, the keyframe bone hierarchy and the binding cache.

#include <gtest/gtest.h>

#include <cmath>

#include "models/Skeleton.h"

namespace ql {
namespace {

// The rotation is about z, a quaternion of the half angle: 90 degrees gives 0.785 radians and z =
// w = 0.707. The default angle gives w = 1, no turn.
Keyframe key(float time, float x, float angleDegrees = 0.0f) {
    Keyframe k;
    k.time = time;
    k.translation[0] = x;
    const float half = angleDegrees * 3.14159265f / 360.0f;
    k.rotation[2] = std::sin(half);
    k.rotation[3] = std::cos(half);
    return k;
}

TEST(PartKeyframes, SamplingTable) {
    ModelPart part;
    part.keyframes = {key(0, 0), key(10, 10), key(20, 30)};
    ModelPart uneven;
    // Even spacing would put time 50 between keys 1 and 2, but it lies between keys 2 and 3, at
    // times 2 and 100, so a guessed index must be checked against the key times.
    uneven.keyframes = {key(0, 0), key(1, 1), key(2, 2), key(100, 100)};
    struct Case {
        const char* what;
        const ModelPart* part;
        float t, loopStart, loopEnd;
        float x;
    };
    // Time 15 gives (10 + 30) / 2 = 20. Time 20.5 is half a frame past loop end 20, so it goes
    // halfway from x 30 to the loop start's x 0, which is 15.
    const Case cases[] = {
        {"halfway between keys 10 and 20, found by the guess", &part, 15, 0, 20, 20},
        {"exactly at a key", &part, 10, 0, 20, 10},
        {"before the first key clamps", &part, -3, 0, 20, 0},
        {"after the last key clamps (no loop blend when loopEnd is later)", &part, 25, 0, 30, 30},
        {"half a frame past the loop end fades toward the start", &part, 20.5f, 0, 20, 15},
        {"uneven keys go to the binary search", &uneven, 50, 0, 100, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_NEAR(samplePart(*c.part, c.t, c.loopStart, c.loopEnd).translation.x, c.x, 1e-4f);
    }
    ModelPart none;
    // A part without keyframes yields an unturned transform.
    EXPECT_EQ(samplePart(none, 3, 0, 1).rotation.w, 1.0f);
}

TEST(PartKeyframes, OppositeQuaternionsInterpolateWithoutTurning) {
    TransformTRS a;
    TransformTRS b;
    // The negative of a's rotation, which is the same turn. Blending the components directly would
    // sum to zero at f = 0.5.
    b.rotation = {-0.0f, -0.0f, -std::sin(0.25f), -std::cos(0.25f)};
    a.rotation = {0.0f, 0.0f, std::sin(0.25f), std::cos(0.25f)};
    for (float f : {0.0f, 0.3f, 0.5f, 1.0f}) {
        const TransformTRS r = lerpTransform(a, b, f);
        EXPECT_NEAR(std::fabs(r.rotation.dot(a.rotation)), 1.0f, 1e-5f) << f;
    }
}

TEST(PartKeyframes, PartTransformStopsAtTheGivenAncestor) {
    ModelPart root;
    root.keyframes = {key(0, 1, 90)};
    ModelPart child;
    child.parent = &root;
    child.keyframes = {key(0, 2)};
    const TransformTRS own = partTransform(child, &root, 0, 0, 0);
    EXPECT_NEAR(own.translation.x, 2.0f, 1e-6f);
    const TransformTRS full = partTransform(child, nullptr, 0, 0, 0);
    // The child's x offset turned 90 degrees about z by the root, then moved by the root's x.
    EXPECT_NEAR(full.translation.x, 1.0f, 1e-5f);
    EXPECT_NEAR(full.translation.y, 2.0f, 1e-5f);
    // Naming the part itself as the ancestor still applies its own keyframes and nothing above
    // them: 2, where the full chain gives 1.
    EXPECT_NEAR(partTransform(child, &child, 0, 0, 0).translation.x, 2.0f, 1e-6f);
}

TEST(Skeleton, BuildsParentsAndBindTransformsFromTheParts) {
    ModelPart root;
    root.name = String("Root");
    root.keyframes = {key(0, 1)};
    ModelPart between; // not a skeleton node: the arm's transform is taken relative to the root through it
    between.name = String("between");
    between.parent = &root;
    between.keyframes = {key(0, 2)};
    ModelPart arm;
    arm.name = String("arm");
    arm.parent = &between;
    arm.keyframes = {key(0, 3)};
    Skeleton skeleton;
    // Each name gets the node at its own position in this list, even the one that no part carries.
    skeleton.build({&root, &between, &arm}, {String("Root"), String("arm"), String("missing")});
    ASSERT_EQ(skeleton.nodeCount(), 3);
    EXPECT_EQ(skeleton.nodes[1].parentIndex, 0);
    EXPECT_EQ(skeleton.nodes[2].parentIndex, -1);
    // The path from root to arm passes through the part that is no node: 2 + 3 = 5. The world
    // matrix adds the root's own 1; element 12 is the x translation.
    EXPECT_NEAR(skeleton.nodes[1].bindTransform.translation.x, 5.0f, 1e-6f);
    EXPECT_NEAR(skeleton.nodes[1].worldMatrix.m[12], 6.0f, 1e-5f);
    int32_t index = -1;
    // This lookup ignores case, unlike BoneHierarchy::findBone below.
    EXPECT_EQ(skeleton.findNode(String("ROOT"), &index), &skeleton.nodes[0]);
    EXPECT_EQ(index, 0);
    EXPECT_EQ(skeleton.findNodeWithFallback(String("none"), String("ARM")), &skeleton.nodes[1]);
    Vector3 point;
    float scale = 0.0f;
    // The two matrices move along different axes, so the point (6, 1, 1) shows that both were
    // applied to the arm.
    EXPECT_TRUE(skeleton.nodeWorldPoint(String("arm"), Matrix4::fromTranslation(0, 0, 1), Matrix4::fromTranslation(0, 1, 0), point, scale));
    EXPECT_NEAR(point.x, 6.0f, 1e-5f);
    EXPECT_NEAR(point.y, 1.0f, 1e-5f);
    EXPECT_NEAR(point.z, 1.0f, 1e-5f);
    EXPECT_NEAR(scale, 1.0f, 1e-5f);
    std::vector<SkeletonAttachment> attachments(2);
    attachments[0].name = String("arm");
    attachments[1].name = String("arm");
    // A disabled attachment is passed over, so its matrix keeps x 0 although its name matches.
    attachments[1].disabled = true;
    skeleton.copyNodeMatrices(attachments);
    EXPECT_NEAR(attachments[0].matrix.m[12], 6.0f, 1e-5f);
    EXPECT_NEAR(attachments[1].matrix.m[12], 0.0f, 1e-5f);
}

// Writes one position and one rotation key per x, which keeps the two lists equally long.
BoneTrack boneTrack(const char* bone, const char* parent, std::vector<float> xs) {
    BoneTrack track;
    track.boneName = String(bone);
    track.parentName = String(parent);
    for (float x : xs) {
        track.positionKeys.push_back({x, 0, 0});
        track.rotationKeys.push_back(Quaternion::identity());
    }
    return track;
}

TEST(BoneHierarchy, KeySamplingWrapsAndTruncates) {
    const BoneTrack track = boneTrack("b", "", {0, 10, 20, 30});
    struct Case {
        float t;
        float x;
    };
    // 2.5: keys 2 and 3 half and half; 3.5: keys 3 and 0 (wrap); -0.5: frame 0 with f = -0.5.
    for (const Case& c : {Case{2.5f, 25.0f}, Case{3.5f, 15.0f}, Case{-0.5f, -5.0f}, Case{5.0f, 10.0f}}) {
        Quaternion q;
        Vector3 p;
        ASSERT_TRUE(sampleBoneTrack(track, c.t, q, p));
        EXPECT_NEAR(p.x, c.x, 1e-4f) << c.t;
    }
    BoneTrack empty;
    Quaternion q;
    Vector3 p;
    EXPECT_FALSE(sampleBoneTrack(empty, 1.0f, q, p));
    // q and -q: the second is blended with a negated weight, so the sum does not vanish.
    BoneTrack flip = boneTrack("b", "", {0, 0});
    flip.rotationKeys[1] = {-0.0f, -0.0f, -0.0f, -1.0f};
    ASSERT_TRUE(sampleBoneTrack(flip, 0.5f, q, p));
    EXPECT_NEAR(std::fabs(q.w), 1.0f, 1e-6f);
}

TEST(BoneHierarchy, PosesLinkedBonesAndBlends) {
    BoneAnimation walk;
    walk.tracks = {boneTrack("hip", "scene", {1, 1}), boneTrack("knee", "hip", {2, 2})};
    BoneAnimation run;
    run.tracks = {boneTrack("hip", "scene", {3, 3}), boneTrack("knee", "hip", {4, 4})};
    BoneHierarchy bones;
    bones.bones.resize(2);
    bones.bones[0].name = String("hip");
    bones.bones[1].name = String("knee");
    // The hip's track names the scene as its parent, which makes the hip the root. The knee's
    // world x is 1 + 2 = 3.
    bones.pose(walk, String("scene"), nullptr, 0.0f);
    EXPECT_EQ(bones.root, 0);
    EXPECT_EQ(bones.bones[1].parent, 0);
    EXPECT_NEAR(bones.bones[1].worldMatrix.m[12], 3.0f, 1e-5f);
    EXPECT_EQ(bones.findBone(String("Hip")), nullptr); // exact names

    const BoneAnimation* both[] = {&walk, &run};
    // The second weight is the share by which the pose moves toward the next animation: hip 1 +
    // 0.5 * (3 - 1) = 2, knee 2 + 0.5 * (4 - 2) = 3. Dividing by the sum of weights would give
    // 4.33 in total.
    const float weights[] = {1.0f, 0.5f};
    const float times[] = {0.0f, 0.0f};
    bones.poseBlended(both, weights, times, 2, String("scene"), nullptr);
    EXPECT_NEAR(bones.bones[1].worldMatrix.m[12], 2.0f + 3.0f, 1e-5f); // hip 2, knee 3
    const float one[] = {1.0f};
    bones.poseBlended(both, one, times, 1, String("scene"), nullptr);
    EXPECT_NEAR(bones.bones[1].worldMatrix.m[12], 3.0f, 1e-5f); // as pose
    const BoneAnimation* five[] = {&run, &run, &run, &run, &run};
    const float fiveWeights[] = {1, 1, 1, 1, 1};
    const float fiveTimes[] = {0, 0, 0, 0, 0};
    // Five animations are refused as a whole; posing run would have given 3 + 4 = 7.
    bones.poseBlended(five, fiveWeights, fiveTimes, 5, String("scene"), nullptr);
    EXPECT_NEAR(bones.bones[1].worldMatrix.m[12], 3.0f, 1e-5f); // unchanged

    // A track naming a bone as its own parent, or two bones parenting each other, cannot hang the pose.
    BoneAnimation loop;
    loop.tracks = {boneTrack("hip", "knee", {1}), boneTrack("knee", "hip", {1})};
    BoneHierarchy looped;
    looped.bones = bones.bones;
    // Set by hand, since no track in the loop names the scene as its parent.
    looped.root = 0;
    looped.pose(loop, String("scene"), nullptr, 0.0f);
    looped.link(loop, String("scene"));
    looped.root = 0;
    looped.pose(loop, String("scene"), nullptr, 0.0f);
    EXPECT_TRUE(std::isfinite(looped.bones[0].worldMatrix.m[12]));
}

TEST(SkeletonBindingCache, OneEntryPerJointListWithTheNearestBoundAncestor) {
    ModelResource resource;
    for (const char* name : {"root", "spine", "neck", "head"}) {
        auto part = std::make_unique<ModelPart>();
        part->name = String(name);
        // Chains the parts, each under the one added before. The raw pointer survives growth of
        // the list, because the parts themselves do not move.
        if (!resource.parts().empty()) part->parent = resource.parts().back().get();
        resource.addNode(std::move(part));
    }
    const std::vector<String> joints{String("head"), String("spine"), String("tail")};
    // Entries follow the order of the joints. Only the root stands above the spine and it is not a
    // joint, so the spine gets no ancestor; the tail has no part and still keeps its slot.
    const auto& entries = resource.skeletonBindings().bind(resource, joints);
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].part, resource.parts()[3].get());
    EXPECT_EQ(entries[0].boundAncestor, resource.parts()[1].get()); // neck is not a joint
    EXPECT_EQ(entries[1].boundAncestor, nullptr);
    EXPECT_EQ(entries[2].part, nullptr);
    EXPECT_EQ(&resource.skeletonBindings().bind(resource, joints), &entries); // made once
    EXPECT_EQ(resource.skeletonBindings().entryCount(), 1u);
    // Resetting empties the binding cache too, so the entries reference must not be used from here
    // on.
    resource.reset();
    EXPECT_EQ(resource.skeletonBindings().entryCount(), 0u);
}

} // namespace
} // namespace ql
