#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "ColouredPartPipeline.h"
#include "GlTestSupport.h"
#include "SceneTestCube.h"
#include "core/Task.h"
#include "render/Mesh.h"
#include "render/device/CommandBuffer.h"
#include "scene3d/SceneOffscreenPass.h"
#include "render/BatchRenderer.h"
#include "render/DrawList.h"
#include "render/RenderContextStack.h"
#include "render/device/RenderEncoder.h"
#include "ui/DrawContext.h"
#include "ui/Stage.h"
#include "views3d/BattleSceneView.h"
#include "views3d/MeshLayer.h"
#include "views3d/VertexListSet.h"
#include "views3d/WorldView.h"

namespace ql {
namespace {

constexpr uint32_t kSide = 32;

// One frame of the battle view on the device, into a cleared frame.
void drawBattleFrame(GlContext& device, const std::shared_ptr<GlContext>& shared, BattleSceneView& view) {
    test::drawIntoClearedFrame(device, kSide, [&](ql3dRenderEncoder& encoder) {
        encoder.setViewport(0, 0, kSide, kSide, 0, 1);
        const std::shared_ptr<ql3dRenderEncoder> pushed(&encoder, [](ql3dRenderEncoder*) {}); // not owned
        pushRenderContext(pushed);
        BatchRenderer renderer(shared);
        DrawContext context;
        context.renderer = &renderer;
        context.viewport = {0, 0, kSide, kSide};
        const bool any = view.draw(context, Matrix2x3{}, ColorTransform{}, 0, 1.0f / 30);
        popRenderContext();
        return any ? 1 : 0;
    });
}

// One quad strip in list 4 of the first effect set, with its span.
void fillEffectList(VertexListSet& set) {
    MeshBatchSink& list = *set.list(BattleSceneView::kEffectLayerList);
    list.beginTextureHolder(nullptr, 0, {0, 0, 8, 8});
    list.announceQuad();
    for (const auto& [x, y] : {std::pair{0.0f, 0.0f}, {8.0f, 0.0f}, {0.0f, 8.0f}, {8.0f, 8.0f}}) {
        list.addVertex(x, y, 0, 0, {1, 1, 1, 1});
    }
    set.addSpan(BattleSceneView::kEffectLayerList, {0, 0, 1});
}

// The effect layer walks the ground layer's list only in frames whose effect list holds strips (the list
// keeps its own walk, with its instanced runs, otherwise); a view destroyed while its world lives on takes
// the layer off the ground list first, so the world's next frame draws without it.
TEST(BattleSceneViewEffectLayer, WalksTheGroundListOnlyWhileItsListHoldsStripsAndLeavesWithTheView) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    // The world draws the ground's list only while the ground layer holds nodes; this one goes before the
    // world, as the battle's nodes do.
    auto ground = std::make_unique<SceneNode>();
    std::shared_ptr<WorldView> world;
    {
        BattleSceneView view(kSide, kSide, false);
        view.setCameraMatrices(Matrix4{}, Matrix4{});
        view.setClipRect({0, 0, kSide, kSide});
        ASSERT_TRUE(view.world().addNode(BattleSceneView::kEffectLayerScene, ground.get()));
        EXPECT_EQ(view.effectSet(0), nullptr);
        drawBattleFrame(*device, device, view); // the effect sets come with the first frame on the device
        ASSERT_NE(view.effectSet(0), nullptr);
        EXPECT_EQ(view.effectLayer(), nullptr);

        drawBattleFrame(*device, device, view); // an empty effect list: the layer is made, not walked
        ASSERT_NE(view.effectLayer(), nullptr);
        EXPECT_EQ(view.effectLayerFrames, 0);
        EXPECT_EQ(view.effectLayer()->lastCounts.chunks, 0u);

        fillEffectList(*view.effectSet(0));
        drawBattleFrame(*device, device, view);
        EXPECT_EQ(view.effectLayerFrames, 1);
        EXPECT_EQ(view.effectLayer()->lastCounts.chunks, 1u);

        view.effectSet(0)->clearLayers();
        drawBattleFrame(*device, device, view);
        EXPECT_EQ(view.effectLayerFrames, 1);

        fillEffectList(*view.effectSet(0));
        drawBattleFrame(*device, device, view);
        EXPECT_EQ(view.effectLayerFrames, 2);
        EXPECT_EQ(view.effectLayer()->lastCounts.chunks, 1u);
        world = view.worldPointer();
    }
    // The world alone, after its view (and the effect sets the layer read) have gone.
    const int before = world->framesDrawn();
    test::drawIntoClearedFrame(*device, kSide, [&](ql3dRenderEncoder& encoder) {
        encoder.setViewport(0, 0, kSide, kSide, 0, 1);
        return world->draw(Matrix4{}, Matrix4{}, 1.0f / 30, device, &encoder);
    });
    EXPECT_EQ(world->framesDrawn(), before + 1);
    EXPECT_TRUE(world->removeNode(BattleSceneView::kEffectLayerScene, ground.get()));
    ground.reset();
    world.reset();
    device->shutdown();
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// A touch while the battle view is shown keeps its parent among the targets (the view answers hit) but
// never makes the view a target; a parent of a hidden view is not hit through it.
TEST(BattleSceneViewTouches, TheParentStaysATargetAndTheViewNeverIsOne) {
    for (const bool shown : {true, false}) {
        SCOPED_TRACE(shown ? "shown" : "hidden");
        Stage stage;
        Sprite parent;
        parent.setInteractive(true);
        BattleSceneView view(kSide, kSide, false);
        view.setVisible(shown);
        parent.addChild(&view);
        EXPECT_EQ(parent.collectTouchTargets(stage, Matrix2x3{}), shown);
        const std::vector<Sprite*> expected = shown ? std::vector<Sprite*>{&parent} : std::vector<Sprite*>{};
        EXPECT_EQ(stage.touchTargets(), expected);
        parent.removeAllChildren();
    }
}

// The world's camera takes the pixel size of the frame's target, not the size the view was made for (its
// cards are sized by it); a frame without a target size leaves it.
TEST(BattleSceneViewCamera, TheWorldsCameraTakesThePixelSizeOfTheFrame) {
    BattleSceneView view(1024, 576, false);
    view.setCameraMatrices(Matrix4{}, Matrix4{});
    DrawContext frame;
    frame.viewport = {0, 0, 256, 144};
    view.draw(frame, Matrix2x3{}, ColorTransform{}, 0, 1.0f / 30);
    EXPECT_FLOAT_EQ(view.world().camera.viewportWidth, 256);
    EXPECT_FLOAT_EQ(view.world().camera.viewportHeight, 144);
    DrawContext sizeless;
    view.draw(sizeless, Matrix2x3{}, ColorTransform{}, 0, 1.0f / 30);
    EXPECT_FLOAT_EQ(view.world().camera.viewportWidth, 256);
    EXPECT_FLOAT_EQ(view.world().camera.viewportHeight, 144);
}

// An effect system that starts nothing.
class NoEffects final : public WorldEffectHost {
public:
    int32_t spawnNamedEffect(const String&, int32_t, int32_t, int32_t) override { return kNoEffect; }
    bool moveEffect(int32_t, const Vector3&) override { return false; }
};

// Reset leaves no frame task running, lets go of the battle's hooks (the world, which may outlive
// the view, no longer reaches the battle's effects) and puts the counters and camera matrices back; the
// view then draws on without a frame task.
TEST(BattleSceneViewReset, LeavesNoFrameTaskRunningAndLetsGoOfTheBattlesHooks) {
    BattleSceneView view(64, 64, false);
    std::shared_ptr<WorldView> world = view.worldPointer();
    EXPECT_TRUE(view.frameTaskDone());
    NoEffects effects;
    world->effectHost = &effects;
    std::atomic<int> ran{0};
    int passes = 0;
    view.overlayPass = [&](BattleSceneView&, float) { ++passes; };
    view.frameTask = [&] { ++ran; };
    Matrix4 camera;
    camera.m[12] = 5;
    view.setCameraMatrices(camera, camera);
    DrawContext frame;
    frame.viewport = {0, 0, 64, 64};
    view.draw(frame, Matrix2x3{}, ColorTransform{}, 0, 1.0f / 30);
    EXPECT_EQ(ran.load(), 1);
    EXPECT_EQ(passes, 1);
    EXPECT_EQ(view.frameTasksRun, 1);
    // The second frame's task is a slow one: the draw waits for it, reset finds nothing left running.
    std::atomic<bool> finished{false};
    view.frameTask = [&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        finished = true;
    };
    view.draw(frame, Matrix2x3{}, ColorTransform{}, 0, 1.0f / 30);
    EXPECT_EQ(passes, 2);
    view.reset();
    EXPECT_TRUE(finished.load());
    EXPECT_TRUE(view.frameTaskDone());
    EXPECT_FALSE(static_cast<bool>(view.frameTask));
    EXPECT_FALSE(static_cast<bool>(view.overlayPass));
    EXPECT_EQ(world->effectHost, nullptr);
    EXPECT_EQ(view.frameTasksRun, 0);
    EXPECT_EQ(view.frameTasksLate, 0);
    for (int i = 0; i < 16; ++i) {
        EXPECT_FLOAT_EQ(view.getViewMatrix().m[i], Matrix4{}.m[i]);
        EXPECT_FLOAT_EQ(view.getProjection().m[i], Matrix4{}.m[i]);
    }
    view.draw(frame, Matrix2x3{}, ColorTransform{}, 0, 1.0f / 30);
    EXPECT_EQ(passes, 2); // no overlay pass after reset
    EXPECT_EQ(view.frameTasksRun, 0);
}

// The view has room for its 4 children and its overlay for 10 sprites: filling them moves neither list;
// the overlay's sprites never become the view's children.
TEST(BattleSceneViewChildren, TheViewAndItsOverlayKeepRoomForTheirChildren) {
    BattleSceneView view(64, 64, false);
    std::vector<std::unique_ptr<Sprite>> children;
    struct Case {
        Sprite* parent;
        int room;
    };
    for (const Case& c : {Case{&view, 4}, Case{&view.overlay(), 10}}) {
        EXPECT_EQ(c.parent->getChildCapacity(), c.room);
        for (int i = 0; i < c.room; ++i) {
            children.push_back(std::make_unique<Sprite>());
            ASSERT_TRUE(c.parent->addChild(children.back().get()));
        }
        EXPECT_EQ(c.parent->getChildCapacity(), c.room);
    }
    EXPECT_EQ(view.getNumChildren(), 4);
    EXPECT_EQ(view.overlay().getNumChildren(), 10);
    view.removeAllChildren();
    view.overlay().removeAllChildren();
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// The battle's world (a green cube in its middle layer) in the right half of a 32 x 32 frame cleared red,
// with or without a depth buffer, as a picture when asked: the frame read back, with what the world's
// content counted.
struct WorldPicture {
    test::RgbaImage image;
    int pictureFrames = 0;
    int32_t passSize = 0;
};

WorldPicture drawCubeWorld(const std::shared_ptr<GlContext>& gl, const std::shared_ptr<Mesh>& cube, Material& material,
                           bool withDepth, bool asPicture, int32_t passSize) {
    GlContext& device = *gl;
    constexpr uint32_t kFrame = 32;
    WorkerPool pool(2, "battle-picture-test");
    auto world = std::make_shared<WorldView>(16.0f, 32.0f, false, &pool);
    world->taskBudgetMs = world->taskLimitMs; // composition, not timing
    ModelView model;
    model.drawList.addMesh(cube, nullptr, nullptr);
    model.drawList.parts[0].materials = {&material};
    model.node.view = &model;
    model.node.localBounds = {-1, -1, -1, 1, 1, 1};
    model.node.cullIndex = -2;
    model.node.setPosition(0, 0, -5);
    EXPECT_TRUE(world->addNode(1, &model.node));
    WorldViewContent content(world);
    content.showAsPicture = asPicture;
    content.offscreenPassSize = passSize;
    auto target = device.createRenderTarget(kFrame, kFrame, PixelFormat::kRgba8,
                                            withDepth ? PixelFormat::kDepth24Stencil8 : PixelFormat::kNone, 2, 0, 1);
    EXPECT_NE(target, nullptr);
    RenderPassDesc pass;
    pass.colorAttachments[0].loadAction = 2;
    pass.colorAttachments[0].storeAction = 1;
    pass.colorAttachments[0].clearValue = 0xFF0000FFu;
    if (withDepth) pass.depthAttachment.loadAction = 2;
    auto commands = device.mainCommandQueue()->commandBuffer();
    std::shared_ptr<ql3dRenderEncoder> encoder = commands->renderEncoder(device.createPassDescription(pass), target);
    EXPECT_NE(encoder, nullptr);
    WorldPicture out;
    if (encoder == nullptr) return out;
    encoder->setViewport(0, 0, kFrame, kFrame, 0, 1);
    pushRenderContext(encoder);
    {
        BatchRenderer renderer(gl);
        renderer.beginFrame(kFrame, kFrame);
        DrawContext context;
        context.renderer = &renderer;
        context.viewport = {0, 0, kFrame, kFrame};
        Scene3DFrame frame;
        frame.screenMatrix.tx = 16;
        frame.viewport = {16, 0, 32, 32};
        frame.projection = Matrix4::perspective(60, 0.5f, 1, 50);
        EXPECT_TRUE(content.drawScene(context, frame));
        renderer.endFrame();
    }
    popRenderContext();
    encoder->endEncoding();
    commands->commit();
    commands->waitUntilCompleted();
    out.image = {kFrame, kFrame, std::vector<uint8_t>(kFrame * kFrame * 4)};
    EXPECT_TRUE(static_cast<GlFramebuffer*>(target.get())
                    ->readPixels(0, 0, kFrame, kFrame, out.image.pixels.data(), out.image.pixels.size(), kFrame * 4));
    out.pictureFrames = content.pictureFrames;
    out.passSize = content.offscreenPass() != nullptr ? content.offscreenPass()->passSize : 0;
    model.node.onRemovedFromScene();
    return out;
}

// The battle's world drawn into a frame without a depth buffer goes into its offscreen pass (of the pass
// size it was given, at least 16) and its picture is laid over the view's box; the owner may ask for the
// picture on any frame. Either way the frame shows what the world drawn straight into a frame with depth
// shows: the green cube in the box, the red frame around it and in the box's corners.
TEST(BattleSceneViewPicture, AWorldShownThroughItsOffscreenPassLooksAsDrawnStraight) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    auto cube = test::sceneTestCube(device, {0, 255, 0, 255});
    FixedPipelineMaterial material(test::colouredPartPipeline(device), 4); // opaque
    const WorldPicture direct = drawCubeWorld(device, cube, material, true, false, 64);
    EXPECT_EQ(direct.pictureFrames, 0);
    EXPECT_EQ(direct.passSize, 64);
    struct Case {
        const char* what;
        bool withDepth;
        bool asPicture;
        int32_t askedSize;
        int32_t passSize;
    };
    for (const Case& c : {Case{"frame without depth", false, false, 64, 64}, Case{"picture asked for", true, true, 128, 128},
                          Case{"a pass size under the least", false, false, 4, 16}}) {
        SCOPED_TRACE(c.what);
        const WorldPicture shown = drawCubeWorld(device, cube, material, c.withDepth, c.asPicture, c.askedSize);
        EXPECT_EQ(shown.pictureFrames, 1);
        EXPECT_EQ(shown.passSize, c.passSize);
        test::expectPixel(shown.image, 24, 16, {0, 255, 0, 255}); // the cube
        for (const auto& [x, y] : std::vector<std::pair<uint32_t, uint32_t>>{{8, 16}, {1, 1}, {17, 1}, {30, 30}}) {
            test::expectPixel(shown.image, x, y, {255, 0, 0, 255}); // the frame around it
        }
        if (c.passSize < 32) {
            continue; // a pass smaller than the box shows the cube's edges coarser
        }
        for (uint32_t y = 0; y < 32; y += 3) {
            for (uint32_t x = 0; x < 32; x += 3) {
                const uint8_t* p = &direct.image.pixels[(y * 32 + x) * 4];
                test::expectPixel(shown.image, x, y, {p[0], p[1], p[2], p[3]});
            }
        }
    }
    device->shutdown();
}

} // namespace
} // namespace ql
