#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "GlTestSupport.h"
#include "PngImage.h"
#include "SceneTestCube.h"
#include "render/DrawList.h"
#include "render/OffscreenTarget.h"
#include "render/RenderToolkit.h"
#include "scene3d/ModelHolder.h"
#include "scene3d/SceneDrawLists.h"
#include "scene3d/TwoTargetRender.h"
#include "render/device/CommandBuffer.h"
#include "ui/Stage.h"
#include "ui/StageRenderer.h"

namespace ql {
namespace {

test::RgbaImage readTarget(const OffscreenTarget& target) {
    const uint32_t w = static_cast<uint32_t>(target.width), h = static_cast<uint32_t>(target.height);
    test::RgbaImage image{w, h, std::vector<uint8_t>(static_cast<size_t>(w) * h * 4)};
    EXPECT_TRUE(static_cast<GlFramebuffer*>(target.framebuffer().get())
                    ->readPixels(0, 0, w, h, image.pixels.data(), image.pixels.size(), w * 4));
    return image;
}

// A cube a quarter of the clip space wide rendered into both targets of a 32 x 32 record on Mesa, moved 8
// pixels left by the record's offset: lit where the offset puts it, clear in the middle, in the first
// target (its own material) and in the second (the silhouette material); afterwards the view keeps its own
// view-projection and the list no override. Made without a second material there is one pass and no
// second target.
TEST(TwoTargetRenderImage, TheOffsetMovesTheViewsInBothTargets) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    {
        auto cube = test::sceneTestCube(device);
        ASSERT_NE(cube, nullptr);
        FixedPipelineMaterial material(RenderToolkit(device).positionMatrixPipelineDescription());
        FixedPipelineMaterial silhouette(RenderToolkit(device).positionMatrixPipelineDescription());
        ModelView view;
        view.drawList.addMesh(cube, nullptr, nullptr);
        view.drawList.parts[0].materials = {&material};
        view.node.updateTransform(true);
        ViewDrawState state;
        state.viewProjection = Matrix4::fromScale({0.25f, 0.25f, 0.25f});
        const GroupView views[] = {{&view, &state}};

        TwoTargetRender record(device, 32, 32, &silhouette);
        ASSERT_NE(record.secondTarget, nullptr);
        record.switches[3] = 0; // the cube's faces both ways round
        record.neededSize = {32.0f, 32.0f};
        record.offset = {8.0f, 0.0f};
        EXPECT_EQ(record.render(views, 1), 2);
        EXPECT_GT(record.lastDraws, 0u);
        for (const OffscreenTarget* target : {record.firstTarget.get(), record.secondTarget.get()}) {
            const test::RgbaImage image = readTarget(*target);
            // Unmoved the cube spans columns 12 to 19; 8 pixels left it spans 4 to 11.
            test::expectPixel(image, 8, 16, {255, 255, 255, 255});
            test::expectPixel(image, 16, 16, {0, 0, 0, 0});
            test::expectPixel(image, 24, 16, {0, 0, 0, 0});
    }
    EXPECT_EQ(std::memcmp(state.viewProjection.m, Matrix4::fromScale({0.25f, 0.25f, 0.25f}).m, sizeof state.viewProjection.m),
              0);
    EXPECT_EQ(record.draw.list.firstOverride(), nullptr);
    EXPECT_EQ(record.draw.list.secondOverride(), nullptr);

    TwoTargetRender single(device, 32, 32, nullptr);
    EXPECT_EQ(single.secondTarget, nullptr);
    single.switches[3] = 0;
    single.neededSize = {32.0f, 32.0f};
    EXPECT_EQ(single.render(views, 1), 1);
    test::expectPixel(readTarget(*single.firstTarget), 16, 16, {255, 255, 255, 255});
    }
    device->shutdown();
}

// The placement of the views: the needed size scales and the offset moves in clip space; a needed size
// larger than the first target grows both targets to a multiple of four with room to spare.
TEST(TwoTargetRender, PlacementAndGrowth) {
    const Matrix4 t = TwoTargetRender::placement(64.0f, 32.0f, {32.0f, 32.0f}, {4.0f, -2.0f});
    EXPECT_FLOAT_EQ(t.m[0], 2.0f);
    EXPECT_FLOAT_EQ(t.m[5], 1.0f);
    EXPECT_FLOAT_EQ(t.m[10], 1.0f);
    EXPECT_FLOAT_EQ(t.m[12], (64.0f - 32.0f - 8.0f) / 32.0f);
    EXPECT_FLOAT_EQ(t.m[13], 4.0f / 32.0f);
    const Matrix4 none = TwoTargetRender::placement(64.0f, 32.0f, {0.0f, 32.0f}, {4.0f, 0.0f});
    EXPECT_EQ(std::memcmp(none.m, Matrix4::identity().m, sizeof none.m), 0);

    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    {
        FixedPipelineMaterial silhouette(RenderToolkit(device).positionMatrixPipelineDescription());
        TwoTargetRender record(device, 16, 16, &silhouette);
        record.neededSize = {30.0f, 18.0f};
        EXPECT_EQ(record.render(nullptr, 0), 2);
        EXPECT_EQ(record.firstTarget->width, 36);  // (30 + 7) & ~3
        EXPECT_EQ(record.firstTarget->height, 24); // (18 + 7) & ~3
        EXPECT_EQ(record.secondTarget->width, 36);
        record.neededSize = {0.0f, 0.0f};
        EXPECT_EQ(record.render(nullptr, 0), 0);
        record.neededSize = {1.0e30f, 18.0f}; // refused, the targets keep their size
        EXPECT_EQ(record.render(nullptr, 0), 0);
        EXPECT_EQ(record.firstTarget->width, 36);
    }
    device->shutdown();
}

// A two-target sprite 32 pixels wide at (16, 16) of a 64 x 64 stage drawn by the stage renderer on Mesa: its
// picture stands upright, so the cube its offset moves 8 pixels down the target's picture is seen 8 pixels
// below the sprite's middle, and nothing is drawn outside the sprite.
TEST(TwoTargetRenderImage, TheSpriteShowsTheFirstTargetUpright) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    {
        auto cube = test::sceneTestCube(device);
        ASSERT_NE(cube, nullptr);
        FixedPipelineMaterial material(RenderToolkit(device).positionMatrixPipelineDescription());
        ModelView view;
        view.drawList.addMesh(cube, nullptr, nullptr);
        view.drawList.parts[0].materials = {&material};
        view.node.updateTransform(true);
        ViewDrawState state;
        state.viewProjection = Matrix4::fromScale({0.25f, 0.25f, 0.25f});
        TwoTargetSprite sprite(device, 32, 32, nullptr);
        sprite.targets.switches[3] = 0;
        sprite.targets.offset = {0.0f, 8.0f};
        sprite.items.push_back({&view, &state});
        Matrix2x3 place;
        place.tx = 16;
        place.ty = 16;
        sprite.setMatrix(place);
        Stage stage;
        stage.root().addChild(&sprite);
        auto target = device->createRenderTarget(64, 64, PixelFormat::kRgba8, PixelFormat::kDepth24Stencil8, 2, 0, 1);
        RenderPassDesc passDesc;
        passDesc.colorAttachments[0].loadAction = 2;
        passDesc.colorAttachments[0].storeAction = 1;
        passDesc.colorAttachments[0].clearValue = 0x000000FFu;
        StageRenderer renderer(device);
        auto commands = device->mainCommandQueue()->commandBuffer();
        auto encoder = commands->renderEncoder(device->createPassDescription(passDesc), target);
        renderer.draw(stage, encoder, 64, 64, 0.0f);
        encoder->endEncoding();
        commands->commit();
        commands->waitUntilCompleted();
        test::RgbaImage image{64, 64, std::vector<uint8_t>(64 * 64 * 4)};
        ASSERT_TRUE(static_cast<GlFramebuffer*>(target.get())
                        ->readPixels(0, 0, 64, 64, image.pixels.data(), image.pixels.size(), 64 * 4));
        EXPECT_EQ(sprite.framesShown, 1);
        // Rows read top first, as the stage's y runs: the cube spans rows 36 to 43 and columns 28 to 35.
        test::expectPixel(image, 32, 40, {255, 255, 255, 255});
        test::expectPixel(image, 32, 26, {0, 0, 0, 255});
        test::expectPixel(image, 32, 8, {0, 0, 0, 255});
        stage.root().removeChild(&sprite);
    }
    device->shutdown();
}

} // namespace
} // namespace ql
