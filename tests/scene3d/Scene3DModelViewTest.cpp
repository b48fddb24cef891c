#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "core/Log.h"
#include "files/VirtualFileSystem.h"
#include "models/ModelPayload.h"
#include "models/ModelResource.h"
#include "render/DrawList.h"
#include "render/Mesh.h"
#include "render/device/null/NullContext.h"
#include "scene3d/ModelHolder.h"
#include "scene3d/Scene3DModelView.h"
#include "scene3d/SceneBounds.h"
#include "SceneTestCube.h"

namespace ql {
namespace {

// A 100 x 100 viewport's pixels against a box from -1 to 1 placed 5 units ahead of a camera at the origin
// (looking down -z, 60 degrees): the first visible part hit wins; scale and per-part records change the box.
TEST(Scene3DModelView, PickingTable) {
    auto device = createNullContext();
    test::SceneTestMaterial material;
    auto box = test::sceneTestBox(device, -1.0f, 1.0f, &material);
    ASSERT_NE(box, nullptr);
    const Matrix4 projection = Matrix4::perspective(60, 1, 1, 100);
    struct Case {
        const char* what;
        float px, py;
        float z;          // where the part is placed
        float scale;
        bool visible;
        bool record;      // a per-part box from 0.5 to 1.5 on x
        bool hit;
        float t;          // distance along the ray, when hit
    };
    const Case cases[] = {
        {"the centre", 50, 50, -5, 1, true, false, true, 4.0f},
        {"a corner", 2, 2, -5, 1, true, false, false, 0},
        {"right of centre, inside", 70, 50, -5, 1, true, false, true, 4.105f},
        {"further right, outside", 85, 50, -5, 1, true, false, false, 0},
        {"further right at scale 2", 85, 50, -5, 2, true, false, true, 0},
        {"a hidden part", 50, 50, -5, 1, false, false, false, 0},
        {"the record replaces the mesh box: centre misses", 50, 50, -5, 1, true, true, false, 0},
        {"the record replaces the mesh box: right hits", 70, 50, -5, 1, true, true, true, 0},
        {"a camera inside the box", 50, 50, 0, 1, true, false, false, 0},
        {"a box behind the camera", 50, 50, 5, 1, true, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene3DModelView view;
        view.setMesh(box, {&material});
        view.drawList.parts[0].matrix = Matrix4::fromTranslation(0, 0, c.z);
        view.drawList.parts[0].visible = c.visible;
        view.setUniformScale(c.scale);
        if (c.record) view.setPartBounds({Box3{0.5f, -1, -1, 1.5f, 1, 1}});
        float t = -1.0f;
        EXPECT_EQ(view.hitTestDistance(projection, Matrix4{}, t, c.px, c.py, 100, 100), c.hit);
        if (c.hit && c.t > 0.0f) {
            EXPECT_NEAR(t, c.t, 0.01f);
        }
    }
    // Of two parts the first hit in draw-list order gives the distance, even when the second is nearer.
    Scene3DModelView two;
    two.setMesh(box, {&material});
    two.setMesh(box, {&material});
    two.drawList.parts[0].matrix = Matrix4::fromTranslation(0, 0, -9);
    two.drawList.parts[1].matrix = Matrix4::fromTranslation(0, 0, -5);
    float t = 0.0f;
    ASSERT_TRUE(two.hitTestDistance(projection, Matrix4{}, t, 50, 50, 100, 100));
    EXPECT_NEAR(t, 8.0f, 0.1f);
    // No parts, or a viewport of no size: nothing to hit.
    Scene3DModelView empty;
    EXPECT_FALSE(empty.hitTestDistance(projection, Matrix4{}, t, 50, 50, 100, 100));
    EXPECT_FALSE(two.hitTestDistance(projection, Matrix4{}, t, 50, 50, 0, 100));
}

// The same pick through the display view: the touch point in stage pixels, less the viewport's corner.
TEST(Scene3DModelView, HitTestThroughTheFrame) {
    auto device = createNullContext();
    test::SceneTestMaterial material;
    Scene3DModelView view;
    view.setMesh(test::sceneTestBox(device, -1.0f, 1.0f, &material), {&material});
    view.drawList.parts[0].matrix = Matrix4::fromTranslation(0, 0, -5);
    Scene3DFrame frame;
    frame.viewport = {200, 100, 300, 200};
    frame.projection = Matrix4::perspective(60, 1, 1, 100);
    EXPECT_TRUE(view.hitTest(frame, 250, 150));
    EXPECT_FALSE(view.hitTest(frame, 50, 50));
    EXPECT_FALSE(view.hitTest(frame, 202, 102));
}

// Boxes of draw lists, views, node lists and node trees.
TEST(Scene3DModelView, BoundsTable) {
    auto device = createNullContext();
    test::SceneTestMaterial material;
    auto box = test::sceneTestBox(device, -1.0f, 1.0f, &material);
    ASSERT_NE(box, nullptr);
    auto expectBox = [](const Box3& b, Box3 expected) {
        EXPECT_FLOAT_EQ(b.minX, expected.minX);
        EXPECT_FLOAT_EQ(b.minY, expected.minY);
        EXPECT_FLOAT_EQ(b.minZ, expected.minZ);
        EXPECT_FLOAT_EQ(b.maxX, expected.maxX);
        EXPECT_FLOAT_EQ(b.maxY, expected.maxY);
        EXPECT_FLOAT_EQ(b.maxZ, expected.maxZ);
    };
    Scene3DModelView view;
    view.setMesh(box, {&material});
    view.setMesh(box, {&material});
    view.drawList.parts[1].matrix = Matrix4::fromTranslation(4, 0, 0);
    expectBox(view.bounds(), {-1, -1, -1, 5, 1, 1});
    // Scale 2 doubles both corners about the origin, not the centre.
    view.setUniformScale(2.0f);
    expectBox(view.bounds(), {-2, -2, -2, 10, 2, 2});
    view.setUniformScale(1.0f);
    // A hidden part leaves the draw-list box; every part hidden leaves it empty.
    view.drawList.parts[1].visible = false;
    expectBox(view.bounds(), {-1, -1, -1, 1, 1, 1});
    view.drawList.parts[0].visible = false;
    EXPECT_TRUE(drawListBounds(view.drawList).isEmpty());
    EXPECT_FLOAT_EQ(drawListBounds(view.drawList).minX, 3.4028235e38f);
    // Per-part records count for every part, visible or not; a part past the records keeps its mesh box.
    view.setPartBounds({Box3{0, 0, 0, 1, 1, 1}});
    expectBox(view.bounds(), {0, -1, -1, 5, 1, 1});

    // Node lists: a view with nothing visible is skipped by the one and merged (as nothing) by the other.
    ModelView drawn;
    drawn.drawList.addMesh(box, nullptr, nullptr);
    drawn.node.view = &drawn;
    drawn.node.setPosition(10, 0, 0);
    drawn.node.updateTransform(true);
    ModelView hidden;
    hidden.drawList.addMesh(box, nullptr, nullptr);
    hidden.drawList.parts[0].visible = false;
    hidden.node.view = &hidden;
    const std::vector<SceneNode*> nodes{&hidden.node, &drawn.node, nullptr};
    Box3 listBox = Box3::empty();
    modelListBounds(listBox, nodes);
    expectBox(listBox, {9, -1, -1, 11, 1, 1});
    Box3 allBox = Box3::empty();
    modelListBoundsAll(allBox, {&hidden.node});
    EXPECT_TRUE(allBox.isEmpty());
    // One node at a time grows a box the caller already holds; a node without a view or with nothing
    // visible leaves it as it was.
    Box3 grown{0, 0, 0, 1, 1, 1};
    SceneNode bare;
    expandBoundsByNode(grown, bare);
    expandBoundsByNode(grown, hidden.node);
    expectBox(grown, {0, 0, 0, 1, 1, 1});
    expandBoundsByNode(grown, drawn.node);
    expectBox(grown, {0, -1, -1, 11, 1, 1});
    // A tree: the parent's box and its child's under the child's render matrix.
    ModelView child;
    child.drawList.addMesh(box, nullptr, nullptr);
    child.node.view = &child;
    drawn.node.addChild(&child.node);
    child.node.setPosition(0, 3, 0);
    drawn.node.updateTransform(true);
    Box3 tree = Box3::empty();
    drawn.node.treeBounds(tree);
    expectBox(tree, {9, -1, -1, 11, 4, 1});
    child.node.removeFromParent();
}

// The pass list takes every visible part once, coloured as asked, and drawViews reports whether any did.
TEST(Scene3DModelView, DrawModelQueuesVisibleParts) {
    auto device = createNullContext();
    test::SceneTestMaterial material;
    auto box = test::sceneTestBox(device, -1.0f, 1.0f, &material);
    Scene3DModelView a;
    a.setMesh(box, {&material});
    a.setMesh(box, {&material});
    a.drawList.parts[1].visible = false;
    Scene3DModelView b;
    b.setMesh(box, {&material});
    b.setUniformScale(3.0f);
    for (Scene3DModelView* v : {&a, &b}) v->setCameraMatrices(Matrix4::fromTranslation(0, 0, -6), Matrix4::perspective(60, 1, 1, 100), 2);
    EXPECT_EQ(a.getDrawState().passIndex, 2);
    EXPECT_FLOAT_EQ(b.partStates[0].matrix.m[0], 3.0f);
    DrawList list(device);
    ColorTransform red;
    red.multiplyGreen = 0;
    Scene3DModelView* views[] = {&a, &b};
    EXPECT_TRUE(drawViews(list, views, 2, &red));
    EXPECT_EQ(list.items().size(), 2u);
    EXPECT_EQ(a.lastQueuedParts, 1u);
    EXPECT_FLOAT_EQ(a.partStates[0].colour.multiplyGreen, 0.0f);
    list.clear();
    EXPECT_TRUE(b.drawModelPlain(list, b.getDrawState()));
    EXPECT_FLOAT_EQ(b.partStates[0].colour.multiplyGreen, ColorTransform{}.multiplyGreen);
    // Behind the camera the part is culled and nothing is queued.
    list.clear();
    b.setCameraMatrices(Matrix4::fromTranslation(0, 0, 20), Matrix4::perspective(60, 1, 1, 100), -1);
    EXPECT_FALSE(b.drawModelPlain(list, b.getDrawState()));
    EXPECT_EQ(b.getDrawState().passIndex, 2);
    EXPECT_EQ(a.getPartMaterials(0)->size(), 1u);
    EXPECT_EQ(a.getPartMaterials(2), nullptr);
}

// A model's cameras, skin and animation range decide the view's camera, pose, player and play time.
TEST(Scene3DModelView, SetModelTable) {
    struct Case {
        const char* what;
        bool camera;
        bool skinned;
        float start, end;
        int32_t fps;
    };
    const Case cases[] = {
        {"plain", false, false, 0, 0, 30},
        {"with a camera", true, false, 2, 4, 24},
        {"skinned", false, true, 1.5f, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ModelResource model;
        AnimationRange range;
        range.startFrame = c.start;
        range.endFrame = c.end;
        range.framesPerSecond = c.fps;
        model.setAnimationRange(range);
        auto root = std::make_unique<ModelPart>();
        root->name = String("root");
        if (c.camera) {
            auto camera = std::make_unique<ModelCamera>();
            camera->fovDegrees = 50;
            auto component = std::make_unique<CameraComponent>();
            component->camera = camera.get();
            root->addComponent(std::move(component));
            model.addCamera(std::move(camera));
        }
        if (c.skinned) {
            auto mesh = std::make_unique<ModelMesh>();
            auto bone = std::make_unique<Bone>();
            bone->name = String("root");
            mesh->bones.push_back(std::move(bone));
            auto component = std::make_unique<MeshComponent>(PartComponent::kSkinnedMesh);
            component->mesh = mesh.get();
            root->addComponent(std::move(component));
            model.addMesh(std::move(mesh));
        }
        root->resetKeyframes(1);
        model.addNode(std::move(root));
        auto view = getScene3DViewFactory().createForModel(&model, nullptr, Scene3DDrawSettings{createNullContext(), nullptr}, nullptr);
        Scene3DModelView* content = scene3DModelOf(*view);
        ASSERT_NE(content, nullptr);
        EXPECT_EQ(content->model(), &model);
        EXPECT_EQ(content->cameraIndex(), c.camera ? 0 : -1);
        EXPECT_EQ(content->pose() != nullptr, c.skinned);
        EXPECT_EQ(content->animationPlayer() != nullptr, c.skinned);
        EXPECT_EQ(content->skinBindingCount(), c.skinned ? content->drawList.partCount() : 0u);
        EXPECT_FLOAT_EQ(view->getStart(), c.start);
        EXPECT_FLOAT_EQ(view->getTime(), c.start);
        EXPECT_FLOAT_EQ(view->getRangeEnd(), c.end);
        EXPECT_EQ(view->getDuration(), static_cast<int>(c.end - c.start));
        view->setTime(5);
        EXPECT_FLOAT_EQ(view->getTime(), c.end);
        // The play rate is the model's frames a second (1 without one).
        view->setPlayRange(0, 1000);
        view->setTime(0);
        const float before = view->getTime();
        view->advanceAnimation(0.5f);
        EXPECT_FLOAT_EQ(view->getTime() - before, 0.5f * (c.fps > 0 ? static_cast<float>(c.fps) : 1.0f));
        Matrix4 cameraView;
        Matrix4 projection;
        EXPECT_EQ(content->modelCameraMatrices(2.0f, 0.0f, cameraView, projection), c.camera);
        if (c.camera) {
            EXPECT_FLOAT_EQ(projection.m[0], Matrix4::perspective(50, 2.0f, 1, 1000).m[0]);
        }
        // Unbinding leaves no pose and no camera.
        content->setModel(nullptr, {}, nullptr, true);
        EXPECT_EQ(content->pose(), nullptr);
        EXPECT_EQ(content->cameraIndex(), -1);
        EXPECT_EQ(content->drawList.partCount(), 0u);
    }
}

// Installing a factory deletes the one before it; the default comes back after null.
TEST(Scene3DModelView, FactoryReplacement) {
    struct CountingFactory : Scene3DViewFactory {
        explicit CountingFactory(int* gone) : gone_(gone) {}
        ~CountingFactory() override { ++*gone_; }
        std::unique_ptr<Scene3DView> createEmpty() override {
            auto view = Scene3DViewFactory::createEmpty();
            view->setUniformScale(7.0f); // marks the views it made
            return view;
        }
        int* gone_;
    };
    int gone = 0;
    setScene3DViewFactory(std::make_unique<CountingFactory>(&gone));
    EXPECT_FLOAT_EQ(getScene3DViewFactory().createEmpty()->getUniformScale(), 7.0f);
    setScene3DViewFactory(std::make_unique<CountingFactory>(&gone));
    EXPECT_EQ(gone, 1);
    setScene3DViewFactory(nullptr);
    EXPECT_EQ(gone, 2);
    auto plain = getScene3DViewFactory().createEmpty();
    EXPECT_FLOAT_EQ(plain->getUniformScale(), 1.0f);
    ASSERT_NE(scene3DModelOf(*plain), nullptr);
    EXPECT_EQ(scene3DModelOf(*plain)->model(), nullptr);
    // A name that loads nothing leaves an empty view.
    auto unnamed = getScene3DViewFactory().createForName(String("no/such/model.qlm"), nullptr, {}, nullptr);
    EXPECT_EQ(scene3DModelOf(*unnamed)->drawList.partCount(), 0u);
}

} // namespace
} // namespace ql


namespace ql {
namespace {

// Keeps the debug lines written while it is the listener.
class KeptLines : public IDebugLogListener {
public:
    KeptLines() : previous_(getDebugLogListener()) { setDebugLogListener(this); }
    ~KeptLines() override { setDebugLogListener(previous_); }
    void onLogLine(const String& text, uint32_t) override { lines.emplace_back(text.view()); }
    std::vector<std::string> lines;

private:
    IDebugLogListener* previous_;
};

TEST(Scene3DViewFactory, AFileReferenceShowsItsModelAndOtherKindsGiveAViewWithoutModel) {
    VirtualFileSystem::instance()->setPrimary(test::sourcePath("content"));
    installModelFileKinds();
    struct Case {
        int32_t kind;
        bool hasModel;
    };
    const Case cases[] = {{2, true}, {0, false}, {3, false}, {11, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        KeptLines kept;
        Scene3DDrawSettings settings;
        const std::unique_ptr<Scene3DView> view = getScene3DViewFactory().createForReference(
            ModelReference{String("models/prop.qlm"), c.kind}, nullptr, settings, nullptr);
        ASSERT_NE(view, nullptr);
        const Scene3DModelView* content = scene3DModelOf(*view);
        ASSERT_NE(content, nullptr);
        EXPECT_EQ(content->model() != nullptr, c.hasModel);
        if (c.hasModel) {
            EXPECT_FALSE(content->model()->parts().empty());
            EXPECT_EQ(content->model(), loadedModelResource(String("models/prop.qlm")));
        }
        const std::string expected =
            "model 'models/prop.qlm': a reference of kind " + std::to_string(c.kind) + " names no file; its view has no model";
        size_t named = 0;
        for (const std::string& line : kept.lines) named += line.find(expected) != std::string::npos ? 1 : 0;
        EXPECT_EQ(named, c.hasModel ? 0u : 1u);
    }
}

TEST(Scene3DViewFactory, AFileReferenceThatDoesNotLoadGivesAViewWithoutModel) {
    VirtualFileSystem::instance()->setPrimary(test::sourcePath("content"));
    installModelFileKinds();
    Scene3DDrawSettings settings;
    const std::unique_ptr<Scene3DView> view = getScene3DViewFactory().createForReference(
        ModelReference{String("models/no-such-model.qlm"), kModelReferenceFile}, nullptr, settings, nullptr);
    ASSERT_NE(view, nullptr);
    ASSERT_NE(scene3DModelOf(*view), nullptr);
    EXPECT_EQ(scene3DModelOf(*view)->model(), nullptr);
}

} // namespace
} // namespace ql
