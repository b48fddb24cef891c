#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "GlTestSupport.h"
#include "PngImage.h"
#include "SceneTestCube.h"
#include "StageRendererImage.h"
#include "render/RenderToolkit.h"
#include "render/device/CommandBuffer.h"
#include "render/device/RenderEncoder.h"
#include "scene3d/Scene3DModelView.h"
#include "ui/Scene3DView.h"
#include "ui/Stage.h"
#include "views3d/ObjectModelSprite.h"
#include "views3d/Scene3DLayer.h"

namespace ql {
namespace {

// A game object's sprite of 64 x 64 points centred on a 64 x 64 frame, showing a white cube in each of the
// two framings: the cube stands in the middle of the frame (as wide on either side of the centre column),
// the corners stay clear.
TEST(ObjectModelSpriteImage, BothFramingsShowTheModelInTheMiddle) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    constexpr uint32_t kSide = 64;
    {
        auto cube = test::sceneTestCube(device);
        ASSERT_NE(cube, nullptr);
        cube->setBounds(Box3{-1, -1, -1, 1, 1, 1});
        FixedPipelineMaterial material(RenderToolkit(device).positionMatrixPipelineDescription());
        struct Case {
            const char* what;
            bool orthographic;
            float placementScale;
        } cases[] = {{"orthographic", true, 12.0f}, {"perspective", false, 6.0f}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            std::vector<uint8_t> pixels(static_cast<size_t>(kSide) * kSide * 4);
            {
                ObjectModelSprite sprite(64.0f, 64.0f, c.orthographic, device);
                // The test cube winds opposite faces alike: seen face-on, both of a pair would be culled.
                sprite.layer()->target->cullFaces = false;
                auto content = std::make_shared<Scene3DModelView>();
                content->setMesh(cube, {&material});
                sprite.addEntry(std::make_unique<Scene3DView>(content), nullptr,
                                Matrix4::fromUniformScale(c.placementScale));
                Matrix2x3 at;
                at.tx = 32.0f;
                at.ty = 32.0f;
                sprite.setMatrix(at);
                Stage stage;
                stage.setViewport(static_cast<float>(kSide), static_cast<float>(kSide));
                stage.root().addChild(&sprite);
                sprite.update(1.0f / 60.0f);
                ASSERT_TRUE(sprite.layer()->isVisible());
                pixels = test::renderStageImage(device, stage, kSide, kSide).pixels;
                EXPECT_EQ(sprite.layer()->offscreenRenders, 1);
                stage.root().removeChild(&sprite);
            }
            test::RgbaImage image{kSide, kSide, pixels};
            test::expectPixel(image, 32, 32, {255, 255, 255, 255});
            for (uint32_t corner : {2u, 61u}) {
                test::expectPixel(image, corner, 2, {0, 0, 0, 255});
                test::expectPixel(image, corner, 61, {0, 0, 0, 255});
            }
            // The lit columns of the middle row reach as far left of the centre as right of it.
            int first = -1, last = -1;
            for (uint32_t x = 0; x < kSide; ++x) {
                if (pixels[(32 * kSide + x) * 4] > 128) {
                    if (first < 0) first = static_cast<int>(x);
                    last = static_cast<int>(x);
                }
            }
            ASSERT_GE(first, 0);
            EXPECT_GT(last - first, 6);
            EXPECT_LT(last - first, 48);
            EXPECT_NEAR(32 - first, last + 1 - 32, 2);
        }
    }
    device->shutdown();
}

} // namespace
} // namespace ql
