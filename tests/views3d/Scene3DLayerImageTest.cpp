#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "GlTestSupport.h"
#include "PngImage.h"
#include "SceneTestCube.h"
#include "StageRendererImage.h"
#include "render/DrawList.h"
#include "render/RenderToolkit.h"
#include "render/device/CommandBuffer.h"
#include "render/device/RenderEncoder.h"
#include "scene3d/Camera.h"
#include "scene3d/ModelHolder.h"
#include "scene3d/Scene3DModelView.h"
#include "ui/Stage.h"
#include "views3d/ModelCards.h"
#include "views3d/Scene3DLayer.h"

namespace ql {
namespace {

// Two layers side by side on a 64 x 64 frame, each showing a white cube: the left one renders it into its
// target and composites it as a quad, the right one draws it straight into the frame inside its rectangle.
// Both are tinted red: the tint reaches only the composited picture.
TEST(Scene3DLayerImage, OffscreenAndDirectLayersShowTheirContentInTheirRectangles) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    constexpr uint32_t kSide = 64;
    auto cube = test::sceneTestCube(device);
    ASSERT_NE(cube, nullptr);
    cube->setBounds(Box3{-1, -1, -1, 1, 1, 1});
    FixedPipelineMaterial material(RenderToolkit(device).positionMatrixPipelineDescription());
    Scene3DLayer offscreen(32, 64, nullptr, device);
    offscreen.bounds = {0, 0, 32, 64};
    Scene3DLayer direct(32, 64, nullptr, device);
    direct.offscreen = false;
    direct.bounds = {32, 0, 64, 64};
    std::vector<std::unique_ptr<Scene3DView>> views;
    for (Scene3DLayer* layer : {&offscreen, &direct}) {
        auto content = std::make_shared<Scene3DModelView>();
        content->setMesh(cube, {&material});
        views.push_back(std::make_unique<Scene3DView>(content));
        // The cube sits above the middle: a picture turned upside down would show it below.
        views.back()->setCameraMatrices(Matrix4::fromTranslation(0, 1.2f, -6), Matrix4::perspective(60, 0.5f, 1, 50));
        layer->addChild(views.back().get());
        ColorTransform red;
        red.setMultiplyRgb(1.0f, 0.0f, 0.0f);
        layer->setColorTransform(red);
    }
    Stage stage;
    stage.root().addChild(&offscreen);
    stage.root().addChild(&direct);
    const test::RgbaImage image = test::renderStageImage(device, stage, kSide, kSide);
    stage.root().removeAllChildren();
    EXPECT_EQ(offscreen.offscreenRenders, 1);
    EXPECT_EQ(offscreen.compositeQuads, 1);
    EXPECT_EQ(direct.directDraws, 1);
    // The composited rectangle is fitted to the cube, inside the layer.
    EXPECT_GT(offscreen.lastQuad.left, 0.0f);
    EXPECT_LT(offscreen.lastQuad.right, 32.0f);
    EXPECT_LT(offscreen.target->rect.width, 32.0f);
    // Only the used part of the target is sampled; its rows run bottom-up, so the top edge takes vMax.
    const float texW = static_cast<float>(offscreen.target->colorTarget->width);
    const float texH = static_cast<float>(offscreen.target->colorTarget->height);
    EXPECT_NEAR(offscreen.lastQuadUv.right, offscreen.target->rect.width / texW, 1e-4f);
    EXPECT_NEAR(offscreen.lastQuadUv.top, offscreen.target->rect.height / texH, 1e-4f);
    EXPECT_FLOAT_EQ(offscreen.lastQuadUv.bottom, 0.0f);
    EXPECT_FLOAT_EQ(offscreen.lastQuadUv.left, 0.0f);
    int row = -1; // a row through the cube in the direct layer
    for (uint32_t y = 0; y < kSide && row < 0; ++y) {
        if (image.pixels[(y * kSide + 48) * 4] > 128) row = static_cast<int>(y) + 3;
    }
    ASSERT_GE(row, 0);
    test::expectPixel(image, 16, static_cast<uint32_t>(row), {255, 0, 0, 255});      // the tinted picture
    test::expectPixel(image, 48, static_cast<uint32_t>(row), {255, 255, 255, 255}); // drawn into the frame: no tint
    test::expectPixel(image, 2, 2, {0, 0, 0, 255});
    test::expectPixel(image, 61, 61, {0, 0, 0, 255});
    // The cube's top edge and height match the direct one's: the picture is neither upside down nor shifted.
    int offscreenRows = 0, directRows = 0, offscreenTop = -1, directTop = -1;
    for (uint32_t y = 0; y < kSide; ++y) {
        const uint8_t* left = &image.pixels[(y * kSide + 16) * 4];
        const uint8_t* right = &image.pixels[(y * kSide + 48) * 4];
        if (left[0] > 128) {
            ++offscreenRows;
            if (offscreenTop < 0) offscreenTop = static_cast<int>(y);
        }
        if (right[0] > 128) {
            ++directRows;
            if (directTop < 0) directTop = static_cast<int>(y);
        }
    }
    EXPECT_NEAR(offscreenRows, directRows, 2);
    EXPECT_NEAR(offscreenTop, directTop, 2);
    device->shutdown();
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// A card of a white cube rendered into the card batch's atlas on Mesa: the card is fitted to the cube's
// screen rectangle, packed one padding in from the atlas's edge, and the cube fills its cell (the crop
// of that rectangle), nothing outside it.
TEST(CardBatchImage, TheCardsModelFillsItsCellOfTheAtlas) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    auto cube = test::sceneTestCube(device);
    ASSERT_NE(cube, nullptr);
    cube->setBounds(Box3{-1, -1, -1, 1, 1, 1});
    FixedPipelineMaterial material(RenderToolkit(device).positionMatrixPipelineDescription());
    {
        CardBatch batch(0, device);
        ModelView model;
        model.drawList.addMesh(cube, nullptr, nullptr);
        model.drawList.parts[0].materials = {&material};
        model.node.view = &model;
        model.node.updateTransform(true);
        BackdropQuad card(nullptr, String("model_card_plain"), batch);
        card.setPixelSize(1);
        card.follow(model.node);
        batch.addCard(card, false, false);
        Camera camera(64.0f, 64.0f);
        camera.view = Matrix4::fromTranslation(0, 0, -6);
        camera.inverseView = camera.view.inverted();
        camera.projection = Matrix4::perspective(60, 1, 1, 50);
        ViewDrawState state;
        state.set(camera.projection * camera.view, camera.view, Matrix4::identity());
        ASSERT_TRUE(batch.renderAtlas(camera, state));
        EXPECT_EQ(batch.drawnCards(), 1u);
        const CardBatch::Entry& entry = batch.entries()[0];
        EXPECT_EQ(entry.x, 2); // pixelSize + 1
        EXPECT_EQ(entry.y, 2);
        const int32_t w = static_cast<int32_t>(card.target->rect.width);
        const int32_t h = static_cast<int32_t>(card.target->rect.height);
        EXPECT_GT(w, 8);
        EXPECT_LT(w, 64);
        EXPECT_EQ(batch.atlasWidth(), 512);
        OffscreenTarget* atlas = batch.atlasTarget();
        ASSERT_NE(atlas, nullptr);
        ASSERT_NE(atlas->framebuffer(), nullptr);
        const uint32_t aw = static_cast<uint32_t>(atlas->width);
        const uint32_t ah = static_cast<uint32_t>(atlas->height);
        std::vector<uint8_t> pixels(static_cast<size_t>(aw) * ah * 4);
        ASSERT_TRUE(static_cast<GlFramebuffer*>(atlas->framebuffer().get())
                        ->readPixels(0, 0, aw, ah, pixels.data(), pixels.size(), aw * 4));
        int inside = 0, outside = 0;
        for (uint32_t y = 0; y < ah; ++y) {
            for (uint32_t x = 0; x < aw; ++x) {
                if (pixels[(y * aw + x) * 4] < 200) continue;
                // Rows may come back bottom first: the cell is either at the top or at the bottom.
                const bool inColumns = static_cast<int32_t>(x) >= entry.x && static_cast<int32_t>(x) < entry.x + w;
                const int32_t top = static_cast<int32_t>(y);
                const int32_t bottom = static_cast<int32_t>(ah) - 1 - top;
                const bool inRows = (top >= entry.y && top < entry.y + h) || (bottom >= entry.y && bottom < entry.y + h);
                (inColumns && inRows ? inside : outside) += 1;
            }
        }
        EXPECT_EQ(outside, 0);
        EXPECT_GT(inside, w * h * 3 / 4); // the cube fills most of its fitted rectangle
        // The card's quad then stands at the cube's depth over the same rectangle.
        ASSERT_EQ(batch.fitQuads(camera, true), 1u);
        EXPECT_FLOAT_EQ(card.quadCentre.z, 0.0f);
    }
    device->shutdown();
}

} // namespace
} // namespace ql
