// Scene nodes' placement and invalidation, the scene's lists and culling index, and animated model views.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "LogCapture.h"
#include "SceneTestCube.h"
#include "TestSupport.h"
#include "models/ModelClipPlayer.h"
#include "models/ModelImporter.h"
#include "models/RuntimeMeshUpload.h"
#include "models/RuntimeModel.h"
#include "render/device/null/NullContext.h"
#include "render/graph/PassBuilder.h"
#include "scene3d/Camera.h"
#include "scene3d/Scene.h"
#include "scene3d/SkinningView.h"

namespace ql {
namespace {

// Counts the world-matrix computations of a node.
class CountingNode : public SceneNode {
public:
    using SceneNode::SceneNode;
    void computeWorldTransform() override {
        ++computed;
        SceneNode::computeWorldTransform();
    }
    int computed = 0;
};

TEST(SceneNode, ChangesRecomputeTheSubtreeOnce) {
    CountingNode parent;
    CountingNode child;
    parent.addChild(&child);
    parent.computed = child.computed = 0;
    struct Case {
        const char* what;
        std::function<void()> change;
        int recomputed;
    };
    const Case cases[] = {
        {"a new position", [&] { parent.setPosition(1, 2, 3); }, 1},
        {"the same position again", [&] { parent.setPosition(1, 2, 3); }, 0},
        {"a move of 5e-5 (squared 2.5e-9) is no change", [&] { parent.setPosition(1.00005f, 2, 3); }, 0},
        {"a scale within 1e-4", [&] { parent.setScale(1.00005f, 1, 1); }, 0},
        {"a turn", [&] { parent.setRotationZ(30); }, 1},
        {"the same turn in one call", [&] { parent.setRotation({0, 0, 30}); }, 0},
        {"pivot cells", [&] { parent.setPivotCells(2, 3); }, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        parent.computed = child.computed = 0;
        c.change();
        EXPECT_EQ(parent.computed, c.recomputed);
        EXPECT_EQ(child.computed, c.recomputed);
        EXPECT_FALSE(child.isDirty());
    }
    EXPECT_EQ(test::errorsDuring([&] { parent.setPivotCells(300, 1); }), 1);
    EXPECT_EQ(parent.pivotCellsX, 300 & 0xFF);
}

TEST(SceneNode, PlacementTable) {
    struct Case {
        const char* what;
        Vector3 position;
        Vector3 rotation;
        int pivotX, pivotY;
        bool flip;
        Vector3 worldX;    // where the x axis points
        Vector3 renderT;   // render translation
    };
    const Case cases[] = {
        {"identity", {0, 0, 0}, {0, 0, 0}, 0, 0, false, {1, 0, 0}, {0, 0, 0}},
        {"rotationY 90 turns x toward +z", {0, 0, 0}, {0, 90, 0}, 0, 0, false, {0, 0, 1}, {0, 0, 0}},
        {"pivot cells add half units to the render matrix", {1, 1, 0}, {0, 0, 0}, 2, 3, false, {1, 0, 0}, {2, 2.5f, 0}},
        {"a mirrored world negates y", {0, 1, 0}, {0, 0, 0}, 0, 0, true, {1, 0, 0}, {0, -1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        flipWorldY = c.flip;
        SceneNode node;
        node.setPosition(c.position.x, c.position.y, c.position.z);
        node.setRotation(c.rotation);
        node.setPivotCells(c.pivotX, c.pivotY);
        node.updateTransform(true);
        EXPECT_NEAR(node.worldMatrix.m[0], c.worldX.x, 1e-5f);
        EXPECT_NEAR(node.worldMatrix.m[2], c.worldX.z, 1e-5f);
        EXPECT_NEAR(node.renderMatrix.m[12], c.renderT.x, 1e-5f);
        EXPECT_NEAR(node.renderMatrix.m[13], c.renderT.y, 1e-5f);
        flipWorldY = false;
    }
    // A child is placed in its parent's render frame less the parent's pivot offset: at position 0 it sits
    // at the parent's world origin.
    SceneNode parent;
    parent.setPosition(4, 0, 0);
    parent.setPivotCells(2, 3);
    SceneNode child;
    parent.addChild(&child);
    EXPECT_NEAR(child.renderMatrix.m[12], 4.0f, 1e-5f);
    EXPECT_NEAR(child.renderMatrix.m[13], 0.0f, 1e-5f);
    child.setPosition(0, 1, 0);
    EXPECT_NEAR(child.renderMatrix.m[12], 4.0f, 1e-5f);
    EXPECT_NEAR(child.renderMatrix.m[13], 1.0f, 1e-5f);
    // Reparenting under an unrotated parent keeping the world placement leaves the world matrix.
    SceneNode moved;
    moved.setPosition(5, 0, 0);
    SceneNode other;
    other.setPosition(2, 0, 0);
    moved.setParent(&other, true);
    EXPECT_NEAR(moved.worldMatrix.m[12], 5.0f, 1e-5f);
    EXPECT_EQ(test::errorsDuring([&] { other.setParent(&moved); }), 1); // no loops
}

TEST(SceneNode, BoneAttachmentFollowsTheParentsPose) {
    Skeleton pose;
    pose.nodes.resize(1);
    pose.nodes[0].name = String("Hand");
    pose.nodes[0].worldMatrix = Matrix4::fromTranslation(0, 0, 4) * Matrix4::fromUniformScale(2);
    SceneNode parent;
    parent.pose = &pose;
    SceneNode sword;
    parent.addChild(&sword);
    EXPECT_TRUE(sword.attachToBoneByName(String("hand"), false));
    EXPECT_NEAR(sword.worldMatrix.m[14], 4.0f, 1e-5f);
    EXPECT_NEAR(sword.getWorldScale().x, 1.0f, 1e-5f); // the bone's scale dropped
    sword.attachToBoneIndex(0, true);
    EXPECT_NEAR(sword.getWorldScale().x, 2.0f, 1e-5f);
    SceneNode orphan;
    EXPECT_EQ(test::errorsDuring([&] { orphan.attachToBoneIndex(0, false); }), 1);
}

TEST(Scene, RegistryListsAndCullingIndex) {
    Scene scene;
    ModelView view;
    SceneNode a(&scene);
    SceneNode b(&scene);
    SceneNode c(&scene);
    for (SceneNode* node : {&a, &b, &c}) {
        node->view = &view;
        node->localBounds = {-1, -1, -1, 1, 1, 1};
        node->cullIndex = -2;
    }
    a.setPosition(0, 0, -10);
    b.setPosition(50, 0, -10);
    c.setPosition(0, 0, -20);
    for (SceneNode* node : {&a, &b, &c}) node->onAddedToScene();
    ASSERT_EQ(scene.culledNodes.size(), 3u);
    EXPECT_EQ(scene.rootNodes.size(), 3u);
    EXPECT_EQ(b.cullIndex, 1);
    // Removing moves the last into the freed slot.
    b.onRemovedFromScene();
    EXPECT_EQ(c.cullIndex, 1);
    EXPECT_EQ(b.cullIndex, -2);
    EXPECT_EQ(scene.nodes.size(), 2u);
    EXPECT_FALSE(b.isAttached());
    b.onAddedToScene();

    const Matrix4 viewProjection = Matrix4::perspective(60, 1, 1, 100);
    struct Case {
        const char* what;
        bool tree;
        bool hideA;
        size_t expected;
    };
    const Case cases[] = {
        {"flat lists: the node off to the side is culled", false, false, 2},
        {"trees from the roots", true, false, 2},
        {"an invisible node is skipped", false, true, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        scene.treeTraversal = k.tree;
        a.setVisible(!k.hideA);
        std::vector<SceneNode*> visible;
        EXPECT_EQ(scene.collectVisibleNodes(viewProjection, visible), k.expected);
        EXPECT_EQ(std::find(visible.begin(), visible.end(), &b), visible.end());
    }
    a.setVisible(true);
    std::vector<SceneNode*> all;
    EXPECT_EQ(scene.collectVisibleNodes(viewProjection, all, false), 3u); // no frustum culling
    // Layers: moving a root moves it between the layers' lists.
    a.setLayer(3);
    EXPECT_EQ(scene.layerOf(3).layerRoots.size(), 1u);
    EXPECT_EQ(scene.layerOf(0).layerRoots.size(), 2u);
    EXPECT_EQ(test::errorsDuring([&] { a.setLayer(127); }), 1);
    EXPECT_EQ(test::errorsDuring([&] { scene.removeCulled(&a); scene.removeCulled(&a); }), 1);
    Scene unready;
    unready.initialised = false;
    SceneNode stray;
    EXPECT_EQ(test::errorsDuring([&] { unready.addNode(&stray); }), 1);
}

TEST(ModelView, SpinnerAndTurnTween) {
    EXPECT_NEAR(ModelView::spinnerDegrees(0.5f), 0.0625f * std::cos(50.0f) * 10.0f, 1e-4f);
    // At a whole second the wobble starts at its full 10 degrees on top of the 30 a second.
    EXPECT_NEAR(ModelView::spinnerDegrees(2.0f), 70.0f, 1e-4f);
    EXPECT_NEAR(ModelView::spinnerDegrees(2.999f), 60.0f, 1e-3f);
    ModelViewport viewport;
    viewport.views.push_back(std::make_unique<ModelView>());
    viewport.views.push_back(std::make_unique<ModelView>());
    ModelTurnTween tween(viewport, 90.0f, 1.0f);
    EXPECT_FALSE(tween.update(0.5f));
    EXPECT_NEAR(viewport.views[1]->node.rotationZ, 78.75f, 1e-3f);
    EXPECT_TRUE(tween.update(0.6f));
    EXPECT_NEAR(viewport.views[0]->node.rotationZ, 90.0f, 1e-4f);
    ModelTurnTween instant(viewport, 10.0f, 0.0f);
    EXPECT_TRUE(instant.update(0.0f));
    EXPECT_NEAR(viewport.views[0]->node.rotationZ, 10.0f, 1e-4f);
}

// The spinner's angle is the whole turn since the view started: frames of half a second leave the node
// turned by the angle at 2 s, not by the sum of the angles of each frame.
TEST(ModelView, TheSpinnerNodeTakesTheAngleOfItsTimeNotASumOfSteps) {
    ModelView view;
    std::shared_ptr<RuntimeModel> model = RuntimeModel::create(String("spun"));
    RuntimeNode* spinner = model->addNode(String("spinner"));
    ASSERT_NE(spinner, nullptr);
    view.setAnimatedModel(model, nullptr);
    ASSERT_TRUE(view.isAnimated());
    view.spinnerNodeName = String("spinner");
    for (int i = 0; i < 4; ++i) view.update(0.5f);
    const RuntimeNode* node = view.animatedModel()->findNode(String("spinner"));
    ASSERT_NE(node, nullptr);
    EXPECT_NEAR(view.spinTime, 2.0f, 1e-6f);
    EXPECT_NEAR(Quaternion::angleBetweenDegrees(Quaternion::identity(), node->transform().rotation.normalized()),
                ModelView::spinnerDegrees(2.0f), 1e-2f);
}

TEST(ModelView, TheSampleCharacterIsPosedByTheMixerAndSkinnedByTheGraph) {
    const std::string text = test::readFile(test::sourcePath("content/models/character.qlm"));
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    ModelResource geometry;
    ASSERT_TRUE(ModelImporter::importBytes(bytes.data(), bytes.size(), String("models/character.qlm"), geometry).ok);
    std::string problem;
    const std::shared_ptr<RuntimeModel> built =
        buildRuntimeModel(bytes.data(), bytes.size(), String("models/character.qlm"), problem);
    ASSERT_NE(built, nullptr) << problem;
    ASSERT_NE(built->animation, nullptr);
    FrameGraph graph(2);
    ModelView view;
    view.setAnimatedModel(built->clone(), &geometry);
    ASSERT_NE(view.mixer(), nullptr);
    ASSERT_EQ(view.skinningView().parts.size(), 1u);
    const float end = built->animation->end;
    view.mixer()->addLayer(built, 0, 0.0f, 0.0f);
    view.mixer()->addLayer(built, 1, end * 0.5f, end * 0.5f);
    view.clipBindings = {{0, 10, -1}, {1, 11, -1}};
    view.skinningGraph = &graph;
    view.setAnimation(0, -1, false, 0.0f);
    view.update(1.0f / 30.0f);
    EXPECT_EQ(view.currentClip, 10);
    const std::vector<Vector3> rest = [&] {
        const ModelInstance& posed = view.skinningView();
        return std::vector<Vector3>{posed.nodeWorldMatrices.begin()->transformPoint({}), {}};
    }();
    view.setAnimation(1, -1, false, 0.2f);
    for (int i = 0; i < 12; ++i) view.update(1.0f / 30.0f);
    EXPECT_EQ(view.currentClip, 11); // the fading-in animation now weighs most
    EXPECT_EQ(view.skinnedParts, 1u);
    EXPECT_EQ(view.skinnedVertices, skinningViewVertexCount(view.skinningView()));
    // The swung node's matrix differs from the first pose: the second animation reached the model.
    const RuntimeNode* upper = view.animatedModel()->findNode(String("upper"));
    ASSERT_NE(upper, nullptr);
    const Quaternion turned = upper->transform().rotation;
    EXPECT_GT(Quaternion::angleBetweenDegrees(Quaternion::identity(), turned.normalized()), 1.0f);
    (void)rest;
}

// A skinning frame that outlasts the frame's wait: while its passes run the view keeps the pose they read
// (the next update neither re-poses it nor starts a frame), it goes on once they are done, and a view
// destroyed while they run waits for them before its model goes away.
TEST(ModelView, ASlowSkinningFrameKeepsThePoseAndTheModelItUses) {
    const std::string text = test::readFile(test::sourcePath("content/models/character.qlm"));
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    ModelResource geometry;
    ASSERT_TRUE(ModelImporter::importBytes(bytes.data(), bytes.size(), String("models/character.qlm"), geometry).ok);
    std::string problem;
    const std::shared_ptr<RuntimeModel> built =
        buildRuntimeModel(bytes.data(), bytes.size(), String("models/character.qlm"), problem);
    ASSERT_NE(built, nullptr) << problem;
    ASSERT_NE(built->animation, nullptr);

    FrameGraph graph(2);
    std::atomic<bool> open{false};
    std::atomic<bool> ended{false};
    PassBuilder gate(graph.graph(), makeCallbackPass<int>("slow", [&](int&) {
                         ended.store(false);
                         const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
                         while (!open.load() && std::chrono::steady_clock::now() < deadline) {
                             std::this_thread::sleep_for(std::chrono::milliseconds(1));
                         }
                         ended.store(true);
                     }));
    ASSERT_TRUE(gate.commit());
    auto posed = [](const ModelView& view) { return view.skinningView().nodeWorldMatrices; };
    auto same = [](const std::vector<Matrix4>& a, const std::vector<Matrix4>& b) {
        if (a.size() != b.size()) return false;
        for (size_t i = 0; i < a.size(); ++i)
            for (int k = 0; k < 16; ++k)
                if (a[i].m[k] != b[i].m[k]) return false;
        return true;
    };
    {
        auto owned = std::make_unique<ModelView>();
        ModelView& view = *owned;
        view.setAnimatedModel(built->clone(), &geometry);
        view.mixer()->addLayer(built, 0, 0.0f, built->animation->end); // the whole clip: the pose moves each frame
        view.skinningGraph = &graph;
        view.setAnimation(0, -1, false, 0.0f);
        test::errorsDuring([&] { view.update(1.0f / 30.0f); });
        ASSERT_TRUE(graph.passesRunning());
        const std::vector<Matrix4> first = posed(view);
        test::errorsDuring([&] { view.update(1.0f / 30.0f); });
        EXPECT_TRUE(graph.passesRunning());
        EXPECT_TRUE(same(posed(view), first)); // the running pass reads this pose
        EXPECT_EQ(graph.framesCompleted(), 0u);
        ASSERT_EQ(graph.models().size(), 1u);
        EXPECT_EQ(graph.models()[0], &view.skinningView());
        open.store(true);
        view.update(1.0f / 30.0f);
        EXPECT_EQ(graph.framesCompleted(), 1u);
        EXPECT_FALSE(same(posed(view), first)); // done: the pose moves on and the next frame starts
        EXPECT_EQ(view.skinnedParts, 1u);
        open.store(false);
        view.update(1.0f / 30.0f);
        ASSERT_TRUE(graph.passesRunning());
        std::thread opener([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(600));
            open.store(true);
        });
        test::errorsDuring([&] { owned.reset(); }); // the view goes while its frame runs
        EXPECT_TRUE(ended.load()); // the destroyed view waited for the pass
        opener.join();
    }
    EXPECT_TRUE(graph.models().empty());
    EXPECT_FALSE(graph.passesRunning());
}

} // namespace
} // namespace ql

namespace ql {
namespace {

TEST(SceneNode, WorldSettersDecompositionAndEffects) {
    // A quarter turn about z as a quaternion, then decomposed back from the node's own matrix.
    SceneNode node;
    node.setRotationFromQuaternion({0.0f, 0.0f, std::sin(0.7853982f), std::cos(0.7853982f)});
    EXPECT_NEAR(node.rotationZ, 90.0f, 1e-3f);
    node.setTransform({1, 2, 3}, {2, 2, 2}, {0, 0, 30});
    SceneNode copy;
    copy.setLocalFromMatrix(node.worldMatrix);
    EXPECT_NEAR(copy.position.y, 2.0f, 1e-5f);
    EXPECT_NEAR(copy.scale.x, 2.0f, 1e-5f);
    EXPECT_NEAR(copy.rotationZ, 30.0f, 1e-3f);
    EXPECT_NEAR(node.getWorldAverageScale(), 2.0f, 1e-5f);
    // Mirrored world: position y 1 is world y -1, and the matrix decomposes back to y 1.
    flipWorldY = true;
    SceneNode mirrored;
    mirrored.setPosition(0, 1, 0);
    EXPECT_NEAR(mirrored.worldMatrix.m[13], -1.0f, 1e-6f);
    SceneNode back;
    back.setLocalFromMatrix(mirrored.worldMatrix);
    EXPECT_NEAR(back.position.y, 1.0f, 1e-6f);
    flipWorldY = false;
    // A world position under a moved parent becomes the local offset.
    SceneNode parent;
    parent.setPosition(10, 0, 0);
    SceneNode child;
    parent.addChild(&child);
    child.setWorldPosition(12, 1, 0);
    EXPECT_NEAR(child.position.x, 2.0f, 1e-5f);
    EXPECT_NEAR(child.worldMatrix.m[12], 12.0f, 1e-5f);
    child.setWorldScale(3, 3, 3);
    EXPECT_NEAR(child.getWorldScale().x, 3.0f, 1e-5f);

    // The rise effect starts 300 units down and is back at its duration; then it ends.
    SceneNode risen;
    SceneNode::TransformEffect rise{2, 1.0f, 0.0f};
    risen.updateTransformEffect(rise, 1.0f);
    EXPECT_NEAR(risen.renderMatrix.m[14], -300.0f, 1e-3f);
    risen.updateTransformEffect(rise, 0.5f);
    EXPECT_NEAR(risen.renderMatrix.m[14], 0.0f, 1e-3f);
    risen.updateTransformEffect(rise, 0.5f);
    EXPECT_EQ(rise.kind, 0);
    SceneNode::TransformEffect none;
    risen.updateTransformEffect(none, 1.0f);
    EXPECT_EQ(none.elapsed, 0.0f);
}

} // namespace
} // namespace ql

namespace ql {
namespace {

TEST(Scene, PartWorldMatrixComposesTheRenderMatrixAndThePartChain) {
    ModelPart root;
    Keyframe k0;
    Keyframe k1;
    k1.time = 10.0f;
    k1.translation[0] = 10.0f;
    root.keyframes = {k0, k1};
    ModelPart hand;
    hand.parent = &root;
    Keyframe rest;
    rest.translation[1] = 1.0f;
    hand.keyframes = {rest};
    SceneNode node;
    node.setPosition(0, 0, 5);
    const Matrix4 m = partWorldMatrix(node, hand, 5.0f, 0.0f, 10.0f);
    EXPECT_NEAR(m.m[12], 5.0f, 1e-5f);
    EXPECT_NEAR(m.m[13], 1.0f, 1e-5f);
    EXPECT_NEAR(m.m[14], 5.0f, 1e-5f);
}

} // namespace
} // namespace ql

namespace ql {
namespace {

TEST(ViewAnimation, RangeWrapAndThePlayerPosingTheSkeleton) {
    struct Case {
        const char* what;
        bool looping;
        float start, dt;
        float expected;
    };
    const Case cases[] = {
        {"within the extra frame a looping view keeps its time", true, 10.0f, 0.5f, 10.5f},
        {"past it the view wraps", true, 10.0f, 1.5f, 0.5f},
        {"a long pause wraps at once", true, 10.0f, 111.5f, 0.5f},
        {"a one-shot stops exactly at the end", false, 9.0f, 5.0f, 10.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewAnimation view;
        view.looping = c.looping;
        view.rangeEnd = 10.0f;
        view.time = c.start;
        EXPECT_FALSE(view.advance(c.dt));
        EXPECT_NEAR(view.time, c.expected, 1e-4f);
    }
    // The player alone poses the skeleton from the resource's part keyframes.
    ModelResource resource;
    auto part = std::make_unique<ModelPart>();
    part->name = String("arm");
    Keyframe k0;
    Keyframe k1;
    k1.time = 10.0f;
    k1.translation[0] = 10.0f;
    part->keyframes = {k0, k1};
    resource.addNode(std::move(part));
    AnimationRange range;
    range.framesPerSecond = 10;
    range.endFrame = 10.0f;
    resource.setAnimationRange(range);
    Skeleton pose;
    pose.build({resource.parts()[0].get()}, {String("arm")});
    AnimationLayer player(&pose, &resource, 0, 0.0f, -1.0f);
    EXPECT_EQ(player.endFrame, 10.0f); // the resource's end
    ViewAnimation view;
    view.rangeEnd = 10.0f;
    view.player = &player;
    view.pose = &pose;
    EXPECT_TRUE(view.advance(0.5f)); // 5 frames at 10 a second
    EXPECT_NEAR(pose.nodes[0].worldMatrix.m[12], 5.0f, 1e-4f);
    view.playing = false;
    view.advance(0.5f);
    EXPECT_NEAR(pose.nodes[0].worldMatrix.m[12], 5.0f, 1e-4f);
}

} // namespace
} // namespace ql

namespace ql {
namespace {

TEST(Scene, AnAnimatedViewLeavesTheSceneWhenItGoes) {
    const std::string text = test::readFile(test::sourcePath("content/models/character.qlm"));
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    std::string problem;
    const std::shared_ptr<RuntimeModel> built =
        buildRuntimeModel(bytes.data(), bytes.size(), String("models/character.qlm"), problem);
    ASSERT_NE(built, nullptr) << problem;
    Scene scene;
    {
        auto view = std::make_unique<ModelView>();
        view->setAnimatedModel(built->clone(), nullptr);
        view->mixer()->addLayer(built, 0, 0.0f, 10.0f);
        view->setAnimation(0, -1, false, 0.0f);
        view->node.scene = &scene;
        view->node.view = view.get();
        view->node.onAddedToScene();
        ASSERT_EQ(scene.updatableNodes.size(), 1u);
        scene.updateModels(0.1f);
        EXPECT_EQ(view->updates, 1);
    }
    // Its node left every list before the view's model and animator were gone.
    EXPECT_TRUE(scene.updatableNodes.empty());
    EXPECT_TRUE(scene.nodes.empty());
    EXPECT_TRUE(scene.rootNodes.empty());
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// An effect system that knows the effect rows "spark" and "spark@effect:glow", spawning numbered effects
// and recording where they are put.
struct RecordingEffectHost : PartEffectHost {
    struct Spawned {
        std::string name;
        int32_t x, y, z;
        Vector3 moved;
        int moves = 0;
    };
    std::vector<Spawned> spawned;
    void* spawnNamedEffect(const String& name, int32_t x, int32_t y, int32_t z) override {
        if (name.view() != "spark" && name.view() != "spark@effect:glow") return nullptr;
        spawned.push_back({std::string(name.view()), x, y, z, {}, 0});
        return reinterpret_cast<void*>(spawned.size()); // 1-based: never null
    }
    void moveEffect(void* effect, const Vector3& position) override {
        Spawned& s = spawned.at(reinterpret_cast<size_t>(effect) - 1);
        s.moved = position;
        ++s.moves;
    }
};

// Parts named with the marker spawn their named effects at the part's place (logic units, y turned over,
// z over 0.6); only an animated view's effects are followed, each frame, in effect units.
TEST(ModelViewport, PartsNamedWithTheMarkerSpawnTheirEffects) {
    struct Case {
        const char* part;
        const char* spawned; // null: nothing spawned
    } cases[] = {
        {"hand@effect:spark", "spark"},
        {"hand", nullptr},
        {"hand@effect:spark@effect:glow", "spark@effect:glow"}, // the name starts after the first marker
        {"hand@effect:", nullptr},                              // empty name: no row
        {"hand@effect:smoke", nullptr},                         // no such row
    };
    for (const bool animated : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.part) + (animated ? ", animated" : ", still"));
            ModelResource resource;
            auto part = std::make_unique<ModelPart>();
            part->name = String(c.part);
            Keyframe rest;
            rest.translation[0] = 300.0f;
            rest.translation[1] = 600.0f;
            part->keyframes = {rest};
            resource.addNode(std::move(part));
            ModelViewport viewport;
            RecordingEffectHost host;
            viewport.effectHost = &host;
            viewport.views.push_back(std::make_unique<ModelView>());
            ModelView& view = *viewport.views.back();
            view.node.view = &view;
            ModelResource geometry;
            std::shared_ptr<RuntimeModel> built;
            if (animated) {
                const std::string text = test::readFile(test::sourcePath("content/models/character.qlm"));
                const std::vector<uint8_t> bytes(text.begin(), text.end());
                std::string problem;
                built = buildRuntimeModel(bytes.data(), bytes.size(), String("models/character.qlm"), problem);
                ASSERT_NE(built, nullptr) << problem;
                view.setAnimatedModel(built->clone(), nullptr);
            }
            view.resource = &resource;
            EXPECT_EQ(viewport.attachPartEffects(view.node), c.spawned != nullptr ? 1u : 0u);
            if (c.spawned == nullptr) {
                EXPECT_TRUE(host.spawned.empty());
                EXPECT_TRUE(viewport.followedEffects.empty());
                continue;
            }
            ASSERT_EQ(host.spawned.size(), 1u);
            EXPECT_EQ(host.spawned[0].name, c.spawned);
            EXPECT_EQ(host.spawned[0].x, 300);
            EXPECT_EQ(host.spawned[0].y, -600);
            EXPECT_EQ(host.spawned[0].z, 0);
            EXPECT_EQ(viewport.followedEffects.size(), animated ? 1u : 0u);
            viewport.updateFollowedEffects();
            EXPECT_EQ(host.spawned[0].moves, animated ? 1 : 0);
            if (animated) {
                EXPECT_NEAR(host.spawned[0].moved.x, 1.0f, 1e-6f);
                EXPECT_NEAR(host.spawned[0].moved.y, -2.0f, 1e-6f);
                EXPECT_NEAR(host.spawned[0].moved.z, 0.0f, 1e-6f);
                // The model gone, its followed entry goes too.
                viewport.views.clear();
                viewport.updateFollowedEffects();
                EXPECT_TRUE(viewport.followedEffects.empty());
                EXPECT_EQ(host.spawned[0].moves, 1);
            }
        }
    }
}

// While a transform effect plays the part-effect records keep the parts where the node stands, and the
// shadow collection casts them from there; when it ends they are freed.
TEST(SceneNode, PartEffectRecordsFollowATransformEffect) {
    auto device = createNullContext();
    test::SceneTestMaterial material;
    auto box = test::sceneTestBox(device, -1.0f, 1.0f, &material);
    ModelView view;
    view.drawList.addMesh(box, nullptr, nullptr);
    view.drawList.parts[0].matrix = Matrix4::fromTranslation(0, 0, 2);
    view.node.view = &view;
    view.node.setPosition(5, 0, 0);
    SceneNode::TransformEffect rise{2, 1.0f, 0.0f};
    view.node.updateTransformEffect(rise, 0.5f);
    ASSERT_EQ(view.node.partEffects.size(), 1u);
    EXPECT_NEAR(view.node.partEffects[0].matrix.m[12], 5.0f, 1e-5f);
    EXPECT_NEAR(view.node.partEffects[0].matrix.m[14], 2.0f, 1e-5f);   // unaffected by the rise
    EXPECT_NEAR(view.partStates[0].matrix.m[14], 2.0f - 300.0f, 1e-3f); // the drawn part risen from below
    view.node.updateTransformEffect(rise, 1.0f);
    EXPECT_FALSE(view.node.partEffects.empty());
    view.node.updateTransformEffect(rise, 0.0f);
    EXPECT_EQ(rise.kind, 0);
    EXPECT_TRUE(view.node.partEffects.empty());
    device->shutdown();
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// A run-time model held at a node: an attached node is updatable while the model has a playing component
// (however the two are put together), its visibility component follows the node, updateModels plays the
// component and the node's tree box takes in the model's bounds under the node's placement.
TEST(SceneNode, ARunTimeModelAtTheNodeIsPlayedShownAndBounded) {
    const std::string text = test::readFile(test::sourcePath("content/models/character.qlm"));
    const std::vector<uint8_t> bytes(text.begin(), text.end());
    auto device = createNullContext();
    std::string problem;
    const std::shared_ptr<RuntimeModel> built =
        buildUploadedRuntimeModel(device, bytes.data(), bytes.size(), String("models/character.qlm"), problem);
    ASSERT_NE(built, nullptr) << problem;
    const auto* bounds = static_cast<const ModelBoundsComponent*>(built->findComponent(ModelBoundsComponent::kindHash()));
    ASSERT_TRUE(bounds != nullptr && bounds->bounds != nullptr && !bounds->bounds->box.isEmpty());
    const Box3 own = bounds->bounds->box;
    struct Case {
        const char* what;
        bool playing;
        bool attachFirst;
        size_t updatable;
    } cases[] = {
        {"a playing model given to an attached node", true, true, 1},
        {"a playing model given before the node is attached", true, false, 1},
        {"a model that plays nothing", false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::shared_ptr<RuntimeModel> held = built->clone();
        ModelClipPlayer* player = nullptr;
        if (c.playing) {
            auto made = std::make_unique<ModelClipPlayer>(*held, built);
            player = made.get();
            held->addComponent(std::move(made));
        }
        Scene scene;
        SceneNode node(&scene);
        node.setPosition(10, 0, 0);
        if (c.attachFirst) node.onAddedToScene();
        node.setModel(held);
        if (!c.attachFirst) node.onAddedToScene();
        EXPECT_EQ(scene.updatableNodes.size(), c.updatable);
        // The model given again leaves the list and enters it once more.
        node.setModel(held);
        EXPECT_EQ(scene.updatableNodes.size(), c.updatable);
        scene.updateModels(2.0f);
        if (player != nullptr) { EXPECT_FLOAT_EQ(player->clock, 2.0f); }
        auto* shown = static_cast<ModelVisibilityComponent*>(held->findComponent(ModelVisibilityComponent::kindHashOfClass()));
        ASSERT_NE(shown, nullptr);
        EXPECT_TRUE(shown->visible);
        node.setVisible(false);
        EXPECT_FALSE(shown->visible);
        Box3 tree = Box3::empty();
        node.treeBounds(tree);
        EXPECT_FLOAT_EQ(tree.minX, own.minX + 10.0f);
        EXPECT_FLOAT_EQ(tree.maxY, own.maxY);
        node.onRemovedFromScene();
        EXPECT_TRUE(scene.updatableNodes.empty());
        node.onAddedToScene();
        EXPECT_EQ(scene.updatableNodes.size(), c.updatable);
        node.clearModel();
        EXPECT_TRUE(scene.updatableNodes.empty());
        EXPECT_EQ(node.model, nullptr);
        tree = Box3::empty();
        node.treeBounds(tree);
        EXPECT_FALSE(tree.isValid());
        node.onRemovedFromScene();
    }
    // A model given to an invisible node is hidden at once, and only one visibility component is made.
    SceneNode hidden;
    hidden.setVisible(false);
    std::shared_ptr<RuntimeModel> held = built->clone();
    hidden.setModel(held);
    hidden.setVisible(true);
    hidden.setVisible(false);
    size_t components = 0;
    for (const auto& component : held->components) components += component->isKind(ModelVisibilityComponent::kindHashOfClass()) ? 1 : 0;
    EXPECT_EQ(components, 1u);
    EXPECT_FALSE(static_cast<ModelVisibilityComponent*>(held->findComponent(ModelVisibilityComponent::kindHashOfClass()))->visible);
    device->shutdown();
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// The world rotation as a quaternion of the world's angles: one axis at a time, and a turn under a turned
// parent adding up.
TEST(SceneNode, TheWorldRotationIsTheQuaternionOfTheWorldAngles) {
    const float r = 0.70710678f;
    struct Case {
        const char* what;
        float x, y, z;       // the node's rotations, degrees
        float parentZ;       // the parent's turn about z
        Quaternion expected; // x, y, z, w
    } cases[] = {
        {"unturned", 0, 0, 0, 0, {0, 0, 0, 1}},
        {"90 about z", 0, 0, 90, 0, {0, 0, r, r}},
        {"30 about x", 30, 0, 0, 0, {0.25881904f, 0, 0, 0.96592583f}},
        {"40 about y", 0, 40, 0, 0, {0, 0.34202014f, 0, 0.93969262f}},
        {"90 about z under a parent turned 90", 0, 0, 90, 90, {0, 0, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SceneNode parent;
        parent.setRotationZ(c.parentZ);
        SceneNode node;
        parent.addChild(&node);
        node.setRotation({c.x, c.y, c.z});
        const Quaternion q = node.getWorldRotation();
        EXPECT_NEAR(q.x, c.expected.x, 1e-4f);
        EXPECT_NEAR(q.y, c.expected.y, 1e-4f);
        EXPECT_NEAR(std::fabs(q.z), std::fabs(c.expected.z), 1e-4f);
        EXPECT_NEAR(std::fabs(q.w), std::fabs(c.expected.w), 1e-4f);
        if (c.parentZ == 0.0f) {
            EXPECT_NEAR(q.z, c.expected.z, 1e-4f);
            EXPECT_NEAR(q.w, c.expected.w, 1e-4f);
        }
        node.removeFromParent();
    }
}

} // namespace
} // namespace ql
