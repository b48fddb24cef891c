#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "core/MappedBuffer.h"
#include "models/ModelMaterial.h"
#include "render/device/GpuResource.h"
#include "render/device/null/NullContext.h"
#include "render/device/ql3dContext.h"
#include "scene3d/ModelHolder.h"
#include "scene3d/ScenePasses.h"
#include "ui/ShapeKinds.h"
#include "views3d/AnimatedTexture.h"
#include "views3d/WorldView.h"

namespace ql {
namespace {

// The camera at `eye`, looking down the view's -z.
Matrix4 viewFrom(const Vector3& eye) { return Matrix4::fromTranslation(-eye.x, -eye.y, -eye.z); }

void drawFrame(WorldView& world, const Vector3& eye, float dt) {
    world.draw(viewFrom(eye), Matrix4::perspective(60.0f, 16.0f / 9.0f, 1.0f, 50000.0f), dt, nullptr, nullptr);
}

std::vector<std::shared_ptr<GpuTexture>> frameTextures(const std::shared_ptr<ql3dContext>& device, size_t n) {
    std::vector<std::shared_ptr<GpuTexture>> frames;
    TextureDesc desc;
    desc.width = 2;
    desc.height = 2;
    for (size_t i = 0; i < n; ++i) {
        frames.push_back(device->createTextureWithData(desc, MappedBuffer(), 8));
    }
    return frames;
}

TEST(WorldScaledSprites, ASpritesPixelSizeFollowsItsObjectsDistanceFromTheCamera) {
    struct Case {
        float distance;
        float baseSize;
        float factor;
        int32_t pixels; // ceil(baseSize x factor x 12000 / distance)
    };
    const Case cases[] = {
        {12000.0f, 20.0f, 1.0f, 20},  // at 12000 units the base size itself
        {6000.0f, 20.0f, 1.0f, 40},   // half as far: twice the size
        {24000.0f, 20.0f, 0.5f, 5},   // a zoomed-out camera shrinks it
        {7000.0f, 10.0f, 1.0f, 18},   // 17.14 rounds up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.distance);
        WorldView world(1024.0f, 576.0f);
        world.cameraSizeFactor = c.factor;
        SceneNode object;
        object.renderMatrix = Matrix4::fromTranslation(300.0f, 600.0f, 0.0f);
        TexturedQuadShape picture; // the tag's picture: a 2 x 2 quad (a sprite does not own its children)
        SceneOverlaySprite tag;
        TexturedQuadShape* image = &picture;
        tag.addChild(image);
        tag.setScale(0.5f);
        ASSERT_TRUE(world.addScaledSprite(&object, &tag, c.baseSize));
        drawFrame(world, {300.0f, 600.0f, c.distance}, 0.016f);
        EXPECT_TRUE(tag.isVisible());
        EXPECT_EQ(tag.pixelSize, c.pixels);
        EXPECT_NEAR(image->getMatrix().a, c.pixels / 2.0f, 1e-4f) << "the picture fills n x n pixels";
        EXPECT_NEAR(image->getMatrix().d, c.pixels / 2.0f, 1e-4f);
        const float size = c.baseSize * c.factor * 12000.0f / c.distance;
        EXPECT_NEAR(world.scaledSprites()[0].size, size, 1e-3f);
        EXPECT_NEAR(tag.getMatrix().a, 0.5f * size, 1e-3f); // its first scale times the size
        const ColorTransform& colour = tag.getColorTransform();
        EXPECT_EQ(colour.multiplyRed, 0);
        EXPECT_EQ(colour.multiplyGreen, 0);
        EXPECT_EQ(colour.multiplyBlue, 0);
        EXPECT_EQ(colour.multiplyAlpha, 255);
    }
}

TEST(WorldScaledSprites, AtTheCameraItIsHiddenAndItLeavesWithItsObject) {
    WorldView world(1024.0f, 576.0f);
    SceneNode* placed = new SceneNode();
    placed->renderMatrix = Matrix4::fromTranslation(0.0f, 0.0f, 0.0f);
    ASSERT_TRUE(world.addNode(1, placed));
    SceneOverlaySprite tag;
    EXPECT_FALSE(world.addScaledSprite(nullptr, &tag, 1.0f));
    EXPECT_FALSE(world.addScaledSprite(placed, nullptr, 1.0f));
    ASSERT_TRUE(world.addScaledSprite(placed, &tag, 1.0f));
    EXPECT_FALSE(world.addScaledSprite(placed, &tag, 2.0f)) << "a sprite is listed once";
    placed->setPosition(0.0f, 0.0f, 0.0f);
    drawFrame(world, {0.0f, 0.0f, 0.0f}, 0.016f);
    EXPECT_FALSE(tag.isVisible()) << "no division by a zero distance";
    EXPECT_EQ(tag.pixelSize, 0);
    // The object leaves the world: its sprite is no longer sized from a node that may be deleted.
    ASSERT_TRUE(world.removeNode(1, placed));
    EXPECT_TRUE(world.scaledSprites().empty());
    delete placed;
    drawFrame(world, {0.0f, 0.0f, 100.0f}, 0.016f);
    EXPECT_FALSE(world.removeScaledSprite(&tag));
}

TEST(WorldAnimatedTextures, AFlipBookShowsItsFramesInTurnByTime) {
    const auto device = createNullContext();
    struct Case {
        float frameSeconds;
        std::vector<float> steps;
        size_t frame;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {0.25f, {}, 0},                   // the first frame before any time has passed
        {0.25f, {0.1f, 0.1f}, 0},         // still inside the first frame
        {0.25f, {0.3f}, 1},
        {0.25f, {0.5f, 0.1f}, 2},         // the last of three
        {0.25f, {0.8f}, 0},               // past the last: from the first again
        {0.25f, {0.3f, -1.0f, nan}, 1},   // a negative or broken step moves nothing
        {0.0f, {1.0f}, 0},                // no frame time: the first frame stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.frameSeconds << " over " << c.steps.size() << " step(s)");
        const auto frames = frameTextures(device, 3);
        FlipBookTexture book(frames, c.frameSeconds);
        for (float dt : c.steps) book.advance(dt);
        EXPECT_EQ(book.frameIndex(), c.frame);
        EXPECT_EQ(book.slot().texture, frames[c.frame]);
    }
    FlipBookTexture empty({}, 0.25f);
    empty.advance(1.0f);
    EXPECT_EQ(empty.slot().texture, nullptr);
    EXPECT_EQ(empty.frameIndex(), 0u);
}

TEST(WorldAnimatedTextures, TheWorldsFramesMoveTheMaterialsPicturesOn) {
    const auto device = createNullContext();
    WorldView world(1024.0f, 576.0f);
    const auto waterFrames = frameTextures(device, 4);
    const auto lavaFrames = frameTextures(device, 2);
    auto water = std::make_shared<FlipBookTexture>(waterFrames, 0.1f);
    auto lava = std::make_shared<FlipBookTexture>(lavaFrames, 0.5f);
    EXPECT_FALSE(world.addAnimatedTexture(String("none"), nullptr));
    ASSERT_TRUE(world.addAnimatedTexture(String("water"), water));
    ASSERT_TRUE(world.addAnimatedTexture(String("lava"), lava));
    ModelMaterial pool;
    pool.setTextureSlot(&water->slot());
    EXPECT_EQ(pool.textureHolders[0].drawnTexture(), waterFrames[0]);
    for (int frame = 0; frame < 3; ++frame) {
        drawFrame(world, {0.0f, 0.0f, 1000.0f}, 0.125f);
    }
    // 0.375 s: the fourth water frame, the first lava frame.
    EXPECT_EQ(water->frameIndex(), 3u);
    EXPECT_EQ(lava->frameIndex(), 0u);
    EXPECT_EQ(pool.textureHolders[0].drawnTexture(), waterFrames[3]);
    // A name given again takes the new texture; the old one is no longer advanced.
    auto still = std::make_shared<FlipBookTexture>(frameTextures(device, 1), 0.1f);
    ASSERT_TRUE(world.addAnimatedTexture(String("water"), still));
    EXPECT_EQ(world.animatedTextures().size(), 2u);
    drawFrame(world, {0.0f, 0.0f, 1000.0f}, 0.125f);
    EXPECT_EQ(water->frameIndex(), 3u);
    EXPECT_EQ(lava->frameIndex(), 1u);
}

} // namespace
} // namespace ql
