/*
 * Tests the runtime model without uploading meshes: its node, transform, camera and skin records,
 * cloning, clips and the build from file bytes. Nodes and transforms refer to each other by index,
 * and updateTransforms may reorder the transforms, so the tests follow these links in both
 * directions. Animation takes two steps: buildModelAnimation turns a file's channels into one
 * track per node with times in frames, and ModelClipPlayer looks up tracks by the hash of a node's
 * name and writes the sampled poses. AnimatedFile holds the packed bytes beside the view that
 * reads them, so both live equally long.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ModelTestFiles.h"
#include "models/ModelClipPlayer.h"
#include "models/ModelFile.h"
#include "models/ModelResource.h"
#include "models/ModelImporter.h"
#include "models/RuntimeModel.h"

namespace ql {
namespace {

using test::ModelFixture;

TEST(RuntimeModel, NodesTransformsAndParentsReferToEachOther) {
    auto model = RuntimeModel::create("models/a.qlm");
    RuntimeNode* root = model->addNode("root");
    RuntimeNode* arm = model->addNode("arm");
    // Names may repeat. The hash depends on the name alone, so arm and twin share it and differ by
    // index.
    RuntimeNode* twin = model->addNode("arm");
    EXPECT_EQ(root->index, 0);
    EXPECT_EQ(root->transformIndex, 0);
    EXPECT_EQ(arm->index, 1);
    EXPECT_EQ(arm->transformIndex, 1);
    // -1 stands for no parent.
    EXPECT_EQ(root->transform().parent, -1);
    EXPECT_EQ(arm->transform().node, 1);
    EXPECT_EQ(arm->nameHash, twin->nameHash);
    EXPECT_EQ(arm->nameHash, modelNameHash("arm"));
    EXPECT_EQ(model->nodes.size(), model->transforms.size());

    // Set by hand so that its reset can be seen: a new parent may break the order of parents
    // before children, so setParent has to withdraw the flag.
    model->transformsOrdered = true;
    model->setParent(arm->transform(), root->transform());
    EXPECT_EQ(arm->transform().parent, 0);
    EXPECT_FALSE(model->transformsOrdered);

    // The pose lists translation, rotation and scale. It is written through the node and read back
    // from record 1 of the model's own array.
    arm->setPose({{1, 2, 3}, {0, 0, 1, 0}, {2, 2, 2}});
    EXPECT_FLOAT_EQ(model->transforms[1].translation.y, 2.0f);
    EXPECT_FLOAT_EQ(model->transforms[1].rotation.z, 1.0f);
    EXPECT_FLOAT_EQ(model->transforms[1].scale.x, 2.0f);
    // An index past the end gives null.
    EXPECT_EQ(model->node(9), nullptr);
}

TEST(RuntimeModel, CameraSettersMarkDirtyAndSkinsTakeTheirArraysOver) {
    auto model = RuntimeModel::create();
    RuntimeNode* node = model->addNode("eye");
    RuntimeCamera* camera = model->addCamera(*node);
    EXPECT_FLOAT_EQ(camera->aspect, 1.0f);
    EXPECT_FLOAT_EQ(camera->fovY, 45.0f);
    EXPECT_FLOAT_EQ(camera->nearPlane, 1.0f);
    EXPECT_FLOAT_EQ(camera->farPlane, 1000.0f);
    EXPECT_EQ(camera->node, 0);
    using Setter = void (RuntimeCamera::*)(float);
    // The four setters share one signature, so one loop can run them. The flag is cleared each
    // time, or the mark left by the first setter would hide a later one that sets none.
    for (Setter setter : {&RuntimeCamera::setAspect, &RuntimeCamera::setFovY, &RuntimeCamera::setNear, &RuntimeCamera::setFar}) {
        camera->dirty = false;
        (camera->*setter)(2.0f);
        EXPECT_TRUE(camera->dirty);
    }
    std::vector<int32_t> joints{0};
    std::vector<Matrix4> binds(1);
    // Takes the vectors by reference and empties them, so their contents have to be read from the
    // skin afterwards.
    RuntimeSkin* skin = model->addSkin(joints, binds);
    EXPECT_TRUE(joints.empty());
    EXPECT_TRUE(binds.empty());
    EXPECT_EQ(skin->joints.size(), 1u);
    EXPECT_EQ(model->skin(0), skin);
}

// A camera ten units up the z axis, looking down it with a 90-degree view: its frustum follows its node.
TEST(RuntimeModel, CameraUpdateGivesTheFrustumOfItsNode) {
    auto model = RuntimeModel::create();
    RuntimeNode* node = model->addNode("eye");
    node->setPose({{0, 0, 10}, {0, 0, 0, 1}, {1, 1, 1}});
    RuntimeCamera* camera = model->addCamera(*node);
    camera->setFovY(90.0f);
    camera->setNear(1.0f);
    camera->setFar(100.0f);
    // Recomputes the camera from its node's world matrix and clears the dirty flag that the
    // setters raised.
    model->updateTransforms();
    EXPECT_FALSE(camera->dirty);
    // At 90 degrees and aspect 1 the view reaches as far to each side as it is deep. The near
    // plane lies at z 10 - 1 = 9 with corners at 1, the far plane at 10 - 100 = -90 with corners
    // at 100.
    const struct {
        int corner;
        Vector3 at;
    } corners[] = {{0, {-1, -1, 9}}, {2, {1, 1, 9}}, {4, {-100, -100, -90}}, {6, {100, 100, -90}}};
    for (const auto& c : corners) {
        EXPECT_NEAR(camera->corners[c.corner].x, c.at.x, 1e-2f) << c.corner;
        EXPECT_NEAR(camera->corners[c.corner].y, c.at.y, 1e-2f) << c.corner;
        EXPECT_NEAR(camera->corners[c.corner].z, c.at.z, 1e-2f) << c.corner;
    }
    // The plane (left, right, bottom, top, near, far) that each point lies behind; -1: inside.
    const struct {
        Vector3 point;
        int outside;
    } points[] = {{{0, 0, 0}, -1}, {{-15, 0, 0}, 0}, {{15, 0, 0}, 1}, {{0, -15, 0}, 2}, {{0, 15, 0}, 3}, {{0, 0, 9.5f}, 4}, {{0, 0, -95}, 5}};
    for (const auto& p : points) {
        for (int plane = 0; plane < 6; ++plane) {
            // Comparing two truth values tests both directions: the distance must be negative for
            // the named plane and not negative for the others. With -1 no plane matches, so none
            // may be negative.
            EXPECT_EQ(camera->planes[plane].distance(p.point) < 0.0f, plane == p.outside)
                << "point " << p.point.x << "," << p.point.y << "," << p.point.z << " plane " << plane;
        }
    }
    // Only the node is moved. The camera has to follow without one of its setters being called,
    // and the near corner goes to 20 - 1 = 19.
    node->setPose({{0, 0, 20}, {0, 0, 0, 1}, {1, 1, 1}});
    model->updateTransforms();
    EXPECT_NEAR(camera->corners[0].z, 19.0f, 1e-3f);
}

TEST(RuntimeModel, CloneOwnsNodesTransformsCamerasAndMaterialsButSharesSkinsAndGeometry) {
    auto model = RuntimeModel::create("models/b.qlm");
    RuntimeNode* root = model->addNode("root");
    RuntimeNode* child = model->addNode("child");
    model->setParent(child->transform(), root->transform());
    model->addCamera(*child)->setFovY(60.0f);
    std::vector<int32_t> joints{1};
    std::vector<Matrix4> binds(1);
    model->addSkin(joints, binds);
    // Geometry of two primitives, for which create makes two empty material slots.
    auto geometry = std::make_shared<MeshGeometry>(2);
    auto instance = MeshInstance::create(geometry);
    ASSERT_EQ(instance->materials.size(), 2u);
    EXPECT_EQ(instance->materials[0], nullptr);
    // Slot 0 stays null, so cloning also has to cope with a slot that holds nothing.
    instance->materials[1] = std::make_shared<ModelMaterial>();
    instance->materials[1]->name = "skin";
    instance->materials[1]->texture(8) = "textures/extra.png";
    model->addMeshEntry(*child, instance, 0);
    model->setAnimation(ModelAnimation::create({}, {}, 0.0f, 1.0f, 30.0f));
    auto clipSource = RuntimeModel::create("models/clip.qlm");
    model->addComponent(std::make_unique<ModelClipPlayer>(*model, clipSource));

    auto copy = model->clone();
    EXPECT_EQ(copy->name, model->name);
    // The clip is not taken along. The copy names the model it came from, through which the clip
    // can still be reached.
    EXPECT_EQ(copy->animation, nullptr);
    EXPECT_EQ(copy->sourceModel(), model);
    ASSERT_EQ(copy->nodes.size(), 2u);
    EXPECT_EQ(copy->node(1)->name, String("child"));
    // The back pointers of nodes, transforms and cameras must name the copy; left as they were,
    // they would lead into the source.
    EXPECT_EQ(copy->node(1)->model, copy.get());
    EXPECT_EQ(copy->transforms[1].parent, 0);
    EXPECT_EQ(copy->transforms[1].model, copy.get());
    ASSERT_EQ(copy->cameras.size(), 1u);
    EXPECT_FLOAT_EQ(copy->cameras[0]->fovY, 60.0f);
    EXPECT_EQ(copy->cameras[0]->model, copy.get());
    // Skins are compared by pointer: both models hold the same object.
    EXPECT_EQ(copy->skins[0], model->skins[0]);
    ASSERT_EQ(copy->meshes.size(), 1u);
    const MeshEntry& entry = *copy->meshes[0];
    EXPECT_EQ(entry.node, 1);
    EXPECT_EQ(entry.skinIndex, 0);
    EXPECT_EQ(entry.instance->geometry, instance->geometry);
    EXPECT_EQ(entry.instance->materials[0], nullptr);
    ASSERT_NE(entry.instance->materials[1], nullptr);
    // Another object with the same name and textures, so a change to the copy's material leaves
    // the source's alone.
    EXPECT_NE(entry.instance->materials[1], instance->materials[1]);
    EXPECT_EQ(entry.instance->materials[1]->name, String("skin"));
    EXPECT_EQ(entry.instance->materials[1]->texture(8), String("textures/extra.png"));
    ASSERT_EQ(copy->components.size(), 1u);
    EXPECT_NE(copy->findComponent(ModelClipPlayer::kindHashOfClass()), nullptr);

    // Writes through the copy and reads the source, which must still stand at 0.
    copy->node(1)->transform().setTranslation({5, 0, 0});
    EXPECT_FLOAT_EQ(model->transforms[1].translation.x, 0.0f);
}

// A file of three nodes ("hip", "arm", "arm") whose one animation has a rotation sampler at {0, 1} and a
// translation sampler at {0.5} on the hip; the arm rests at translation (0, 4, 0).
struct AnimatedFile {
    ModelFixture fixture;
    // The view is opened on a pointer into this vector, so it must not be resized while the view
    // is in use. Changes to the fixture after open() do not reach it.
    std::vector<uint8_t> bytes;
    ModelFileView view;

    // Input is the accessor of the key times and output that of the values. The tests pass path 0
    // for translation, 1 for rotation and 3 for weights.
    void addChannel(modelfile::AnimationT& animation, int32_t node, uint8_t path, int32_t input, int32_t output) {
        auto sampler = std::make_unique<modelfile::AnimationSamplerT>();
        sampler->input = input;
        sampler->output = output;
        animation.samplers.push_back(std::move(sampler));
        auto channel = std::make_unique<modelfile::AnimationChannelT>();
        // The sampler just pushed is the last one, so it has to be added before the channel that
        // names it.
        channel->sampler = static_cast<int32_t>(animation.samplers.size() - 1);
        channel->target = std::make_unique<modelfile::ChannelTargetT>();
        channel->target->node = node;
        channel->target->path = path;
        animation.channels.push_back(std::move(channel));
    }

    // Returns void because the ASSERT macros need that. A failed assertion leaves this function
    // and not the test that called it.
    void open() {
        bytes = fixture.bytes();
        std::string problem;
        ASSERT_TRUE(openModelFileView(bytes.data(), bytes.size(), view, problem)) << problem;
    }
};

TEST(ModelAnimationBuild, KeyTimesAreMergedAndPropertiesWithoutKeysKeepTheRestPose) {
    AnimatedFile file;
    ModelFixture& f = file.fixture;
    f.addNode("hip").rotation = {0, 0, 0, 1};
    f.addNode("arm").translation = {0, 4, 0};
    f.addNode("arm");
    auto animation = std::make_unique<modelfile::AnimationT>();
    const int32_t times01 = f.addAccessor(std::vector<float>{0.0f, 1.0f}, 5126, 0, 2);
    // Two quaternions in 16-bit integers, where 32767 stands for 1: no turn, then a half turn
    // about z.
    const int32_t rotations = f.addAccessor(std::vector<int16_t>{0, 0, 0, 32767, 0, 0, 32767, 0}, 5122, 3, 2);
    const int32_t timesHalf = f.addAccessor(std::vector<float>{0.5f}, 5126, 0, 1);
    const int32_t moves = f.addAccessor(std::vector<float>{7, 8, 9}, 5126, 2, 1);
    file.addChannel(*animation, 0, 1, times01, rotations);
    file.addChannel(*animation, 1, 0, timesHalf, moves);
    f.root.animations.push_back(std::move(animation));
    file.open();

    // The model's nodes are made in the order of the file's nodes, since the channels name their
    // targets by number.
    auto model = RuntimeModel::create();
    for (const char* name : {"hip", "arm", "arm"}) {
        model->addNode(name);
    }
    // Made after open(), because the packed bytes are still empty before it.
    ModelKeyBudget budget(file.bytes.size());
    auto built = buildModelAnimation(*model, *file.view.root, file.view.chunk, 30.0f, budget);
    ASSERT_NE(built, nullptr);
    EXPECT_FLOAT_EQ(built->start, 0.0f);
    // Times are turned into frames: the last key at 1 second becomes 1 * 30 = 30.
    EXPECT_FLOAT_EQ(built->end, 30.0f);
    EXPECT_FLOAT_EQ(built->frameRate, 30.0f);
    ASSERT_EQ(built->tracks.size(), 3u);
    EXPECT_EQ(built->nodeHashes[1], built->nodeHashes[2]);
    // Two nodes share this hash, and the search gives the first of them.
    EXPECT_EQ(built->findTrack(modelNameHash("arm")), 1);
    EXPECT_TRUE(built->tracks[2].empty()); // no channels

    const auto& hip = built->tracks[0];
    // The hip has keys at 0 and 1 second, the arm one at 0.5. The times are merged over the whole
    // animation, so both tracks get keys at frames 0, 15 and 30.
    ASSERT_EQ(hip.size(), 3u);
    const float times[] = {0.0f, 15.0f, 30.0f};
    for (size_t k = 0; k < 3; ++k) {
        EXPECT_FLOAT_EQ(hip[k].time, times[k]);
    }
    EXPECT_FLOAT_EQ(hip[0].rotation.w, 1.0f); // 32767 / 32767
    EXPECT_FLOAT_EQ(hip[1].rotation.w, 1.0f); // the rest rotation, not an average
    EXPECT_FLOAT_EQ(hip[1].rotation.z, 0.0f);
    EXPECT_FLOAT_EQ(hip[2].rotation.z, 1.0f);

    const auto& arm = built->tracks[1];
    ASSERT_EQ(arm.size(), 3u);
    // The arm's one file key falls on frame 15; the keys at 0 and 30 were added by the merge and
    // hold the rest translation of (0, 4, 0).
    EXPECT_FLOAT_EQ(arm[0].translation.y, 4.0f);
    EXPECT_FLOAT_EQ(arm[1].translation.x, 7.0f);
    EXPECT_FLOAT_EQ(arm[1].translation.z, 9.0f);
    EXPECT_FLOAT_EQ(arm[2].translation.y, 4.0f);
}

TEST(ModelAnimationBuild, NoAnimationsAndBrokenChannelsChangeNothing) {
    AnimatedFile file;
    ModelFixture& f = file.fixture;
    f.addNode("hip");
    auto animation = std::make_unique<modelfile::AnimationT>();
    const int32_t times = f.addAccessor(std::vector<float>{0.0f, 2.0f}, 5126, 0, 2);
    const int32_t weights = f.addAccessor(std::vector<float>{1, 2}, 5126, 0, 2);
    file.addChannel(*animation, 0, 3, times, weights); // weights: unused, but its key times count
    file.addChannel(*animation, 5, 0, times, weights); // no such node
    file.addChannel(*animation, 0, 2, 77, weights);    // no such accessor
    auto noSampler = std::make_unique<modelfile::AnimationChannelT>();
    // The animation has three samplers, so index 9 names none. The channel is skipped and the
    // build goes on.
    noSampler->sampler = 9;
    noSampler->target = std::make_unique<modelfile::ChannelTargetT>();
    animation->channels.push_back(std::move(noSampler));
    f.root.animations.push_back(std::move(animation));
    file.open();

    auto model = RuntimeModel::create();
    model->addNode("hip");
    ModelKeyBudget budget(file.bytes.size());
    auto built = buildModelAnimation(*model, *file.view.root, file.view.chunk, 30.0f, budget);
    ASSERT_EQ(built->tracks[0].size(), 2u);
    // The later key time, 2 seconds, gives 2 * 30 = 60 frames.
    EXPECT_FLOAT_EQ(built->end, 60.0f);
    // No usable channel scales the node, so the key holds its rest scale.
    EXPECT_FLOAT_EQ(built->tracks[0][1].scale.x, 1.0f);

    AnimatedFile empty;
    empty.fixture.addNode("hip");
    empty.open();
    ModelKeyBudget emptyBudget(empty.bytes.size());
    auto none = buildModelAnimation(*model, *empty.view.root, empty.view.chunk, 30.0f, emptyBudget);
    // Without an animation there is still one entry for the node, but its hash is 0 and not that
    // of "hip". Start and end keep the values they have before a key time is taken in, the largest
    // float and 0, so start lies above end.
    EXPECT_EQ(none->nodeHashes, std::vector<uint64_t>{0});
    EXPECT_TRUE(none->tracks[0].empty());
    EXPECT_FLOAT_EQ(none->start, 3.4028235e38f);
    EXPECT_FLOAT_EQ(none->end, 0.0f);
}

// Gives a clip with two tracks: the named one moves from frame 10 to 20, the one called "single"
// has one key. The span does not begin at 0, so sampling that forgets to subtract the start gives
// wrong values.
std::shared_ptr<ModelAnimation> clipOfTwoKeys(const char* name) {
    AnimationKeyframe k0;
    k0.time = 10.0f;
    k0.translation = {0, 0, 0};
    AnimationKeyframe k1;
    k1.time = 20.0f;
    k1.translation = {10, 20, 30};
    k1.scale = {3, 3, 3};
    k1.rotation = {0, 0, 1, 0};
    return ModelAnimation::create({modelNameHash(name), modelNameHash("single")}, {{k0, k1}, {k0}}, 10.0f, 20.0f, 30.0f);
}

TEST(ModelClipSampling, TimesClampBeforeTheFirstKeyAndWrapOverTheSpan) {
    const auto animation = clipOfTwoKeys("hip");
    struct Case {
        float time;
        float x; // translation x
    };
    // Times before the first key clamp to it. Later ones wrap over the span of 10: 20 is 10 past
    // the start, wraps to 0 and shows the first key again, and 27.5 is 17.5 past it, wraps to 7.5
    // and gives x 7.5.
    const Case cases[] = {{-5.0f, 0.0f}, {10.0f, 0.0f}, {15.0f, 5.0f}, {20.0f, 0.0f}, {27.5f, 7.5f}};
    for (const Case& c : cases) {
        SampledTransform out;
        ASSERT_TRUE(sampleModelAnimation(*animation, "hip", out, c.time)) << c.time;
        EXPECT_NEAR(out.translation.x, c.x, 1e-5f) << c.time;
        // The second key is (10, 20, 30) and the first is zero, so y is twice x at each time.
        EXPECT_NEAR(out.translation.y, 2.0f * c.x, 1e-5f) << c.time;
    }
    SampledTransform out;
    // Sampling answers false for a name without a track and, on the next line, for a track of a
    // single key, which leaves nothing to interpolate between.
    EXPECT_FALSE(sampleModelAnimation(*animation, "nobody", out, 12.0f));
    EXPECT_FALSE(sampleModelAnimation(*animation, "single", out, 12.0f));
    auto still = ModelAnimation::create({modelNameHash("hip")}, {{AnimationKeyframe{}, AnimationKeyframe{}}}, 0, 0, 30);
    EXPECT_FALSE(sampleModelAnimation(*still, "hip", out, 0.0f)); // zero span
}

TEST(ModelClipSampling, SlerpEndsLinearBranchAndNlerp) {
    const Quaternion a{0, 0, 0, 1};
    const Quaternion b{0, 0, 1, 0};
    // The two rotations are a half turn apart, so the middle is a quarter turn about z, with z and
    // w both sqrt(0.5).
    const Quaternion half = slerpQuaternion(a, b, 0.5f);
    EXPECT_NEAR(half.z, std::sqrt(0.5f), 1e-6f);
    EXPECT_NEAR(half.w, std::sqrt(0.5f), 1e-6f);
    // Weights outside 0 to 1 are clamped: 1.5 gives b and -1 gives a.
    EXPECT_FLOAT_EQ(slerpQuaternion(a, b, 1.5f).z, 1.0f);
    EXPECT_FLOAT_EQ(slerpQuaternion(a, b, -1.0f).w, 1.0f);
    // Opposite-signed and nearly equal (dot -0.999995): the linear weights, no sign flip.
    const Quaternion p{0, 0, 0, 1};
    const Quaternion q{0, 0, 0.0031623f, -0.999995f};
    const Quaternion linear = slerpQuaternion(p, q, 0.25f);
    // 0.75 * 1 + 0.25 * -0.999995 is about 0.5, so the result is far from unit length: this branch
    // does not normalise.
    EXPECT_NEAR(linear.w, 0.75f - 0.25f * 0.999995f, 1e-6f);
    EXPECT_NEAR(linear.z, 0.25f * 0.0031623f, 1e-7f);
    const Quaternion n = nlerpQuaternion(a, b, 0.5f);
    // The plain average (0, 0, 0.5, 0.5) has length sqrt(0.5), and dividing by that gives unit
    // length again.
    EXPECT_NEAR(n.length(), 1.0f, 1e-6f);
    EXPECT_NEAR(n.z, std::sqrt(0.5f), 1e-6f);
}

TEST(ModelClipPlayer, UpdatesWriteSampledPosesAndClonesRestartTheClock) {
    auto source = RuntimeModel::create("models/clip.qlm");
    source->setAnimation(clipOfTwoKeys("hip"));
    auto model = RuntimeModel::create();
    model->addNode("hip");
    model->addNode("hand");
    // The clip has no track for "hand", so this pose has to survive the update.
    model->node(1)->transform().setTranslation({1, 1, 1});
    auto player = std::make_unique<ModelClipPlayer>(*model, source);
    // Taken before the player is moved into the model, which owns it from then on; the pointer is
    // good as long as the component stays there.
    ModelClipPlayer* raw = player.get();
    model->addComponent(std::move(player));
    EXPECT_TRUE(raw->isKind(ModelClipPlayer::kindHashOfClass()));
    EXPECT_TRUE(raw->isKind(ModelComponent::baseKindHash()));
    EXPECT_FALSE(raw->isKind(modelNameHash("ModelAnimator")));

    // The clock advances from 0 to 15, halfway between the keys at 10 and 20: x is 5, and the
    // scale lies midway between 1 and 3.
    model->updateComponents(15.0f);
    EXPECT_FLOAT_EQ(raw->clock, 15.0f);
    EXPECT_NEAR(model->transforms[0].translation.x, 5.0f, 1e-5f);
    EXPECT_NEAR(model->transforms[0].scale.x, 2.0f, 1e-5f);
    EXPECT_FLOAT_EQ(model->transforms[1].translation.x, 1.0f); // no track: unchanged

    // A disabled player does not advance its clock, which stays at 15 and does not become 17.
    raw->enabled = false;
    model->updateComponents(2.0f);
    EXPECT_FLOAT_EQ(raw->clock, 15.0f);

    auto copy = model->clone();
    auto* cloned = static_cast<ModelClipPlayer*>(copy->findComponent(ModelClipPlayer::kindHashOfClass()));
    ASSERT_NE(cloned, nullptr);
    // The original stands at 15 and is disabled, so a clock of 0 and a set enabled flag show that
    // the clone starts anew.
    EXPECT_FLOAT_EQ(cloned->clock, 0.0f);
    EXPECT_TRUE(cloned->enabled);
    // The clone drives the copied model and still plays from the same source.
    EXPECT_EQ(cloned->model, copy.get());
    EXPECT_EQ(cloned->source, source);
}

TEST(ModelCameraProjection, FollowsThePerspectiveAndNeedsNearBelowFar) {
    ModelCamera camera;
    camera.fovDegrees = 60.0f;
    camera.aspectRatio = 9.0f; // not used
    camera.nearPlane = 1.0f;
    camera.farPlane = 100.0f;
    // The expected matrix uses aspect 2, the argument of projection(), so the camera's own ratio
    // of 9 would show as a difference.
    const Matrix4 expected = Matrix4::perspective(60.0f, 2.0f, 1.0f, 100.0f);
    const Matrix4 got = camera.projection(2.0f);
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(got.m[i], expected.m[i]) << i;
    }
    // With near equal to far the perspective would divide by far - near = 0, so the camera gives
    // the identity instead.
    camera.farPlane = camera.nearPlane;
    const Matrix4 flat = camera.projection(2.0f);
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(flat.m[i], Matrix4::identity().m[i]) << i;
    }
}

TEST(RuntimeModelBuild, TheSampleCharacterSkipsItsOrthographicCameraWithoutShiftingParentsOrTracks) {
    const std::vector<uint8_t> bytes = test::readSampleBytes("content/models/character.qlm");
    std::string problem;
    auto model = buildRuntimeModel(bytes.data(), bytes.size(), "models/character.qlm", problem);
    ASSERT_NE(model, nullptr) << problem;
    ASSERT_EQ(model->nodes.size(), 3u);
    const char* names[] = {"body", "root", "upper"};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(model->node(i)->name, String(names[i]));
    }
    EXPECT_TRUE(model->cameras.empty());
    // "upper" is node 3 in the file and node 2 here, because the skipped camera leaves no gap.
    // Parents and tracks have to be renumbered with it, or they would point at the wrong records.
    EXPECT_EQ(model->transforms[2].parent, 1);
    EXPECT_EQ(model->transforms[1].parent, -1);
    EXPECT_FLOAT_EQ(model->transforms[2].translation.y, 1.0f);
    ASSERT_EQ(model->skins.size(), 1u);
    EXPECT_EQ(model->skins[0]->joints, (std::vector<int32_t>{2, 3}));
    ASSERT_EQ(model->skins[0]->inverseBindMatrices.size(), 2u);
    ASSERT_NE(model->animation, nullptr);
    EXPECT_FLOAT_EQ(model->animation->frameRate, 30.0f);
    EXPECT_FLOAT_EQ(model->animation->start, 0.0f);
    EXPECT_FLOAT_EQ(model->animation->end, 30.0f);
    EXPECT_TRUE(model->animation->tracks[1].empty());
    ASSERT_GE(model->animation->tracks[2].size(), 2u);
    EXPECT_FLOAT_EQ(model->animation->tracks[2][0].translation.y, 1.0f); // the rest of file node 3

    // The clip player on a clone moves "upper" between its keys.
    auto copy = model->clone();
    // The copy has no clip of its own, so the player is given the model it was cloned from as its
    // source.
    copy->addComponent(std::make_unique<ModelClipPlayer>(*copy, model));
    copy->updateComponents(7.5f);
    const Quaternion& turned = copy->transforms[2].rotation;
    const Quaternion& first = model->animation->tracks[2][0].rotation;
    // The dot product of two equal unit rotations is 1, so a clear difference from 1 shows that
    // the pose has left the first key.
    EXPECT_GT(std::fabs(turned.dot(first) - 1.0f), 1e-6f);

    // Zeros do not make a model file: the build has to answer with null and a reason and must not
    // fail in some other way.
    const uint8_t garbage[64] = {};
    EXPECT_EQ(buildRuntimeModel(garbage, sizeof garbage, "models/bad.qlm", problem), nullptr);
    EXPECT_NE(problem, "");
}

TEST(RuntimeModelBuild, SkinsWithoutInverseBindsKeepIdentityPlaceholders) {
    ModelFixture f;
    f.addNode("a");
    f.addNode("b");
    auto noBinds = std::make_unique<modelfile::SkinT>();
    noBinds->joints = {0, 1};
    f.root.skins.push_back(std::move(noBinds));
    auto withBinds = std::make_unique<modelfile::SkinT>();
    withBinds->joints = {1};
    // A diagonal of 2 differs from the identity, so the checks can tell a matrix read from the
    // file from a placeholder.
    std::vector<float> bind(16, 0.0f);
    bind[0] = bind[5] = bind[10] = bind[15] = 2.0f;
    withBinds->inverseBindMatrices = f.addAccessor(bind, 5126, 6, 1);
    f.root.skins.push_back(std::move(withBinds));
    const std::vector<uint8_t> bytes = f.bytes();
    std::string problem;
    auto model = buildRuntimeModel(bytes.data(), bytes.size(), "models/skins.qlm", problem);
    ASSERT_NE(model, nullptr) << problem;
    ASSERT_EQ(model->skins.size(), 2u);
    // One matrix for each of the two joints although the file gives none, so the list can be
    // indexed like the joint list.
    ASSERT_EQ(model->skins[0]->inverseBindMatrices.size(), 2u);
    EXPECT_FLOAT_EQ(model->skins[0]->inverseBindMatrices[1].m[0], 1.0f);
    EXPECT_FLOAT_EQ(model->skins[1]->inverseBindMatrices[0].m[0], 2.0f);
    // A file without animations leaves the clip null here, although buildModelAnimation itself
    // gives an empty clip for such a file.
    EXPECT_EQ(model->animation, nullptr);
}

TEST(RuntimeModelTransforms, OrderingPutsParentsFirstAndWorldMatricesFollowTheChain) {
    auto model = RuntimeModel::create();
    // Created child first: hand (0) under arm (1) under root (2); a loose node (3).
    RuntimeNode* hand = model->addNode("hand");
    RuntimeNode* arm = model->addNode("arm");
    RuntimeNode* root = model->addNode("root");
    RuntimeNode* loose = model->addNode("loose");
    model->setParent(hand->transform(), arm->transform());
    model->setParent(arm->transform(), root->transform());
    root->transform().setTranslation({10, 0, 0});
    arm->transform().setTranslation({0, 2, 0});
    // The quaternion of an angle about z is (0, 0, sin(angle / 2), cos(angle / 2)), and both are
    // sqrt(0.5) at 90 degrees.
    arm->transform().setRotation({0, 0, std::sqrt(0.5f), std::sqrt(0.5f)}); // 90 degrees about z
    hand->transform().setTranslation({1, 0, 0});
    loose->transform().setScale({3, 3, 3});
    RuntimeCamera* camera = model->addCamera(*hand);

    // Sorts the records, computes the world matrices and refreshes the cameras, in which each step
    // needs the one before: a child's matrix is built on that of its parent.
    model->updateTransformsAndMark();
    EXPECT_TRUE(model->transformsOrdered);
    EXPECT_TRUE(model->transformsUpdated);
    // Records now: root, arm, hand, loose; each node still finds its own record.
    const char* order[] = {"root", "arm", "hand", "loose"};
    // Goes from the record to its node, since the records have moved while the nodes keep their
    // creation order.
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(model->node(static_cast<size_t>(model->transforms[i].node))->name, String(order[i])) << i;
    }
    // Parents are positions in the record array and are rewritten with the move: the arm's parent
    // was record 2 and is now record 0.
    const int32_t expectedParents[] = {-1, 0, 1, -1};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(model->transforms[i].parent, expectedParents[i]) << i;
    }
    // The way back: each node's transform index must have followed its record.
    for (const auto& node : model->nodes) {
        EXPECT_EQ(node->transform().node, node->index);
    }
    // hand's world position: root (10, 0) + arm (0, 2) + the arm's turn of (1, 0) = (10, 3).
    const Matrix4& handWorld = hand->transform().world;
    EXPECT_NEAR(handWorld.m[12], 10.0f, 1e-5f);
    EXPECT_NEAR(handWorld.m[13], 3.0f, 1e-5f);
    EXPECT_NEAR(loose->transform().world.m[0], 3.0f, 1e-6f);
    // The camera sits on the hand: its view takes the hand's position back to the origin.
    EXPECT_FALSE(camera->dirty);
    // The view is the inverse of the hand's world matrix, so their product is the identity.
    const Matrix4 product = camera->view * handWorld;
    for (int k = 0; k < 16; ++k) {
        EXPECT_NEAR(product.m[k], Matrix4::identity().m[k], 1e-5f) << k;
    }
    // These are the values a new camera starts with, none of which the test has changed.
    const Matrix4 expectedProjection = Matrix4::perspective(45.0f, 1.0f, 1.0f, 1000.0f);
    EXPECT_FLOAT_EQ(camera->projection.m[0], expectedProjection.m[0]);

    // A parent loop neither hangs nor reads outside the records.
    model->setParent(root->transform(), hand->transform());
    model->updateTransforms();
    EXPECT_EQ(model->transforms.size(), 4u);

    // Added records start without a parent and with a scale of 1, so they have no effect until
    // they are filled.
    model->resizeTransforms(6);
    EXPECT_EQ(model->transforms[5].parent, -1);
    EXPECT_FLOAT_EQ(model->transforms[5].scale.y, 1.0f);
    model->resizeTransforms(4);
    EXPECT_EQ(model->transforms.size(), 4u);
}

} // namespace
} // namespace ql
