#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "GlTestSupport.h"
#include "PngImage.h"
#include "effects/BatchParticleSink.h"
#include "effects/ParticleDisplayObject.h"
#include "effects/ParticleModules.h"
#include "render/device/RenderEncoder.h"
#include "ui/Stage.h"
#include "ui/StageRenderer.h"

namespace ql {
namespace {

constexpr uint32_t kSize = 96;

// One resting particle, 2 units wide, made on the first frame.
std::unique_ptr<EffectInstance> restingParticle() {
    EmitterSettings emitter;
    emitter.maxParticles = 1;
    emitter.lifetimeBase = ScalarCurve{100.0f};
    auto burst = std::make_shared<BurstEmissionModule>();
    burst->bursts.push_back(Burst{0.0f, 1});
    emitter.modules.push_back(burst);
    ParticleVisualSettings visual;
    visual.particleSize = 2.0f;
    return std::make_unique<EffectInstance>(emitter, visual);
}

test::RgbaImage drawStage(const std::shared_ptr<GlContext>& device, Stage& stage, float dt) {
    auto target = device->createRenderTarget(kSize, kSize, PixelFormat::kRgba8, PixelFormat::kDepth24Stencil8, 2, 0, 1);
    RenderPassDesc pass;
    pass.colorAttachments[0].loadAction = 2;
    pass.colorAttachments[0].storeAction = 1;
    pass.colorAttachments[0].clearValue = 0x000000FFu;
    StageRenderer renderer(device);
    renderer.batches().setPipelineResolver(particlePipelineResolver(device, renderer.batches().pipelineResolver()));
    auto commands = device->mainCommandQueue()->commandBuffer();
    auto encoder = commands->renderEncoder(device->createPassDescription(pass), target);
    renderer.draw(stage, encoder, kSize, kSize, dt);
    encoder->endEncoding();
    commands->commit();
    commands->waitUntilCompleted();
    test::RgbaImage image{kSize, kSize, std::vector<uint8_t>(kSize * kSize * 4)};
    EXPECT_TRUE(static_cast<GlFramebuffer*>(target.get())
                    ->readPixels(0, 0, kSize, kSize, image.pixels.data(), image.pixels.size(), kSize * 4));
    return image;
}

int red(const test::RgbaImage& image, int x, int y) {
    return image.pixels[(static_cast<size_t>(y) * image.width + static_cast<size_t>(x)) * 4];
}

// The object plays its effect by the stage's time step and draws it where the display tree places it;
// hidden, it draws nothing; its bounds are its reach.
TEST(ParticleDisplay, PlaysAndDrawsWhereTheTreePlacesIt) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    setCurrentDevice(device);
    {
        Stage stage;
        stage.setViewport(static_cast<float>(kSize), static_cast<float>(kSize));
        Sprite holder;
        Matrix2x3 doubled;
        doubled.a = doubled.d = 2.0f;
        doubled.tx = 10;
        doubled.ty = 20;
        holder.setMatrix(doubled);
        ParticleDisplayObject object(restingParticle(), nullptr, 4.0f, 3.0f); // 4 px per unit, 8 on the stage
        Matrix2x3 at;
        at.tx = 15;
        at.ty = 10;
        object.setMatrix(at);
        holder.addChild(&object);
        stage.root().addChild(&holder);

        const QuadRect bounds = object.getBounds(); // in the holder's space: 3 units of 4 px around (15, 10)
        EXPECT_FLOAT_EQ(bounds.left, 3.0f);
        EXPECT_FLOAT_EQ(bounds.right, 27.0f);
        EXPECT_FLOAT_EQ(bounds.top, -2.0f);

        const test::RgbaImage frame = drawStage(device, stage, 0.1f);
        ASSERT_EQ(object.particles().effect().emitter.particles.size(), 1u);
        EXPECT_EQ(object.particles().lastQuads(), 1u);
        const Vector3 p = object.particles().effect().emitter.particles[0].position;
        // Stage pixels: holder (x2, +10/+20) over the object (+15/+10) over the effect (4 px per unit).
        const float x = 10.0f + 2.0f * (15.0f + 4.0f * p.x);
        const float y = 20.0f + 2.0f * (10.0f - 4.0f * (p.z + 0.5f * p.y));
        const int cx = static_cast<int>(std::lround(x));
        const int cy = static_cast<int>(std::lround(y));
        ASSERT_TRUE(cx >= 12 && cx < static_cast<int>(kSize) - 12 && cy >= 12 && cy < static_cast<int>(kSize) - 12)
            << cx << "," << cy;
        EXPECT_GT(red(frame, cx, cy), 200);     // inside the 16-pixel square
        EXPECT_GT(red(frame, cx + 6, cy), 200); // still inside
        EXPECT_EQ(red(frame, cx + 10, cy), 0);  // beyond its edge
        EXPECT_EQ(red(frame, 90, 90), 0);

        // The colour transforms of the tree reach the particles: the holder takes out red, the object
        // itself is half transparent.
        ColorTransform noRed;
        noRed.multiplyRed = 0;
        holder.setColorTransform(noRed);
        ColorTransform half;
        half.setAlpha(0.5f);
        object.setColorTransform(half);
        const test::RgbaImage tinted = drawStage(device, stage, 0.0f);
        const uint8_t* centre = &tinted.pixels[(static_cast<size_t>(cy) * tinted.width + static_cast<size_t>(cx)) * 4];
        EXPECT_LT(centre[0], 5) << "red taken out by the parent";
        EXPECT_NEAR(centre[1], 127, 4) << "half of white over black";
        holder.setColorTransform(ColorTransform{});
        object.setColorTransform(ColorTransform{});

        object.setVisible(false);
        const test::RgbaImage hidden = drawStage(device, stage, 0.1f);
        EXPECT_EQ(red(hidden, cx, cy), 0);
        holder.removeAllChildren();
        stage.root().removeAllChildren();
    }
    device->shutdown();
    setCurrentDevice(nullptr);
}

} // namespace
} // namespace ql
