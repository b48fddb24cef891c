#include <gtest/gtest.h>

#include "render/device/RenderEncoder.h"
#include "render/device/null/NullContext.h"
#include "render/StageFit.h"
#include "text/GlyphCache.h"
#include "ui/Stage.h"
#include "ui/StageRenderer.h"

namespace ql {
namespace {

// A frame that empties the atlas twice makes the stage grow it: the cache is made anew at the larger size
// (height first, then width, up to 2048) and every laid-out text is stale; at 2048 x 2048 nothing changes.
TEST(StageGlyphAtlas, GrowingRemakesTheCacheHigherThenWiderUntil2048) {
    ASSERT_NE(GlyphCache::create(256, 512), nullptr);
    Stage stage;
    const struct {
        int width, height;
        bool remade;
    } steps[] = {{256, 1024, true}, {256, 2048, true}, {512, 2048, true},
                 {1024, 2048, true}, {2048, 2048, true}, {2048, 2048, false}};
    for (const auto& step : steps) {
        const GlyphCache* before = GlyphCache::get();
        const uint32_t generation = GlyphCache::layoutGeneration();
        stage.growGlyphAtlas();
        ASSERT_NE(GlyphCache::get(), nullptr);
        EXPECT_EQ(glyphAtlasWidth(), step.width);
        EXPECT_EQ(glyphAtlasHeight(), step.height);
        EXPECT_EQ(GlyphCache::layoutGeneration() != generation, step.remade) << step.width << "x" << step.height;
        if (!step.remade) {
            EXPECT_EQ(GlyphCache::get(), before);
        }
    }
    GlyphCache::destroy();
    stage.growGlyphAtlas(); // no cache: nothing to grow, none is made
    EXPECT_EQ(GlyphCache::get(), nullptr);
}

// The frame begins on the full-screen viewport offset by the stage's insets: the renderer's logical clips
// and stage fits measure from the inset origin, as the stage draws.
TEST(StageFrame, TheRendererTakesTheStageInsetsForItsFrame) {
    std::shared_ptr<ql3dContext> device = createNullContext();
    Stage stage;
    stage.setViewport(2436, 1125);
    stage.setInsets(92, 0, 92, 0); // left, top, right, bottom
    stage.setScale(1.953125f);
    StageRenderer renderer(device);
    auto target = device->createRenderTarget(2436, 1125, PixelFormat::kRgba8, PixelFormat::kDepth24Stencil8, 2, 0, 1);
    RenderPassDesc passDesc;
    auto commands = device->mainCommandQueue()->commandBuffer();
    auto encoder = commands->renderEncoder(device->createPassDescription(passDesc), target);
    renderer.draw(stage, encoder, 2436, 1125, 0.0f);
    encoder->endEncoding();
    commands->commit();
    BatchRenderer& batches = renderer.batches();
    EXPECT_FLOAT_EQ(batches.insetLeft(), 92.0f);
    EXPECT_FLOAT_EQ(batches.insetRight(), 92.0f);
    EXPECT_FLOAT_EQ(batches.insetTop(), 0.0f);
    EXPECT_FLOAT_EQ(batches.insetBottom(), 0.0f);
    // A logical clip of the stage's first 100 x 50 units starts at the inset origin.
    batches.beginFrameWithOffset(2436, 1125, 92, 92, 0, 0);
    batches.setScale(stage.scale());
    ASSERT_TRUE(batches.clipToLogicalRect(true, 0, 0, 100, 50));
    EXPECT_FLOAT_EQ(batches.clip().left, 92.0f);
    EXPECT_FLOAT_EQ(batches.clip().right, 92.0f + 195.3125f);
    // An object of 100 units at scale 1 fills the stage less the insets: 1248 units less 94 (184 / 1.953125).
    EXPECT_FLOAT_EQ(stageFitScale(batches, 1.0f, 100.0f, false), (1248.0f - 94.0f) / 100.0f);
}

} // namespace
} // namespace ql
