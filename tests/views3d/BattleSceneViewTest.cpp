#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "GlTestSupport.h"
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

} // namespace
} // namespace ql
