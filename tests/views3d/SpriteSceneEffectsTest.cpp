#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "GlTestSupport.h"
#include "PngImage.h"
#include "effects/BatchParticleSink.h"
#include "effects/EffectInstance.h"
#include "effects/ParticleModules.h"
#include "render/BatchRenderer.h"
#include "render/DrawList.h"
#include "render/device/RenderEncoder.h"
#include "ui/DrawContext.h"
#include "ui/Stage.h"
#include "ui/StageRenderer.h"
#include "views3d/EffectSprite.h"
#include "views3d/SceneGeometry.h"
#include "views3d/SpriteSceneEffects.h"
#include "views3d/VertexListSet.h"

namespace ql {
namespace {

// Draws `quads` flat squares of 10 x 10 pixels at its origin (none: an object that shows nothing).
class SquareObject final : public DisplayObject {
public:
    explicit SquareObject(int quads) : quads_(quads) {}
    bool draw(DrawContext& context, const Matrix2x3& m, const ColorTransform&, uint32_t flags, float) override {
        lastFlags = flags;
        for (int i = 0; i < quads_; ++i) {
            context.renderer->addQuad(nullptr, 0, rectOf(m.tx, m.ty, m.tx + 10.0f, m.ty + 10.0f), {1, 1, 1, 1});
        }
        return quads_ > 0;
    }
    uint32_t lastFlags = 0;

private:
    int quads_;
};

// One resting particle, 1 unit wide, made on the first frame.
std::unique_ptr<EffectInstance> restingParticle(float lifetime = 100.0f, int count = 1) {
    EmitterSettings emitter;
    emitter.maxParticles = count;
    emitter.lifetimeBase = ScalarCurve{lifetime};
    auto burst = std::make_shared<BurstEmissionModule>();
    burst->bursts.push_back(Burst{0.0f, count});
    emitter.modules.push_back(burst);
    ParticleVisualSettings visual;
    visual.particleSize = 1.0f;
    return std::make_unique<EffectInstance>(emitter, visual);
}

TEST(DepthSortKey, FallsAsTheDepthGrowsAndBothZerosAreZero) {
    struct Case {
        float depth;
        int64_t key;
    };
    const Case cases[] = {{0.0f, 0}, {-0.0f, 0}, {1.0f, -0x3F800000LL}, {-1.0f, 0x3F800000LL}};
    for (const Case& c : cases) {
        EXPECT_EQ(depthSortKey(c.depth), c.key) << c.depth;
    }
    EXPECT_LT(depthSortKey(2.0f), depthSortKey(1.0f));
    EXPECT_LT(depthSortKey(-1.0f), depthSortKey(-2.0f));
}

// A sprite lies on the plane of the basis at its position: pixel (x, y) at position + x a + y b; only a
// sorted list takes a span, keyed by the position's view depth, and its flags byte even when nothing drew.
TEST(SpriteInLayer, LaysThePixelsOnTheBasisAndSpansOnlySortedLists) {
    VertexListSet scene(7, nullptr);
    scene.setSortedSpans(4, true);
    scene.matrices[1] = Matrix4::fromTranslation(0.0f, 0.0f, -500.0f);
    BatchRenderer renderer(nullptr);
    SquareObject square(1);
    const Vector3 position{100.0f, 200.0f, 30.0f};
    const Vector3 a{6.25f, 0.0f, 0.0f};
    const Vector3 b{0.0f, 0.0f, -6.25f};

    ASSERT_TRUE(scene.drawSprite(&square, position, a, b, 2, 0.0f, &renderer));
    EXPECT_EQ(square.lastFlags, 3u);
    const MeshBatchSink& plain = *scene.list(2);
    ASSERT_EQ(plain.strips().size(), 1u);
    ASSERT_EQ(plain.vertices().size(), 4u);
    const MeshVertex& far = plain.vertices()[3]; // the square's corner (10, 10)
    EXPECT_FLOAT_EQ(far.x, 162.5f);
    EXPECT_FLOAT_EQ(far.y, 200.0f);
    EXPECT_FLOAT_EQ(far.z, -32.5f);
    EXPECT_TRUE(scene.spans(2).empty());
    EXPECT_EQ(plain.flags, 0);
    EXPECT_EQ(renderer.vertexSink(), nullptr);

    ASSERT_TRUE(scene.drawSprite(&square, position, a, b, 4, 0.0f, &renderer));
    ASSERT_TRUE(scene.drawSprite(&square, position, a, b, 4, 0.0f, &renderer));
    ASSERT_EQ(scene.spans(4).size(), 2u);
    EXPECT_EQ(scene.spans(4)[1].key, depthSortKey(30.0f - 500.0f));
    EXPECT_EQ(scene.spans(4)[1].first, 1);
    EXPECT_EQ(scene.spans(4)[1].end, 2);
    EXPECT_EQ(scene.list(4)->flags, 1);

    scene.setSortedSpans(6, true);
    SquareObject nothing(0);
    ASSERT_TRUE(scene.drawSprite(&nothing, position, a, b, 6, 0.0f, &renderer));
    EXPECT_EQ(scene.list(6)->flags, 1);
    EXPECT_TRUE(scene.spans(6).empty());

    EXPECT_FALSE(scene.drawSprite(&square, position, a, b, 7, 0.0f, &renderer));
    EXPECT_FALSE(scene.drawSprite(nullptr, position, a, b, 1, 0.0f, &renderer));
}

TEST(SpriteRuns, SortByKeyAndCoverUnspannedListsWhole) {
    VertexListSet scene(7, nullptr);
    for (int i = 0; i < 3; ++i) {
        scene.list(1)->requestNewBatch();
        scene.list(1)->beginTextureHolder(nullptr, 0, {});
        scene.list(1)->announceQuad();
    }
    scene.addSpan(2, {5, 0, 1});
    scene.addSpan(2, {-2, 1, 2});
    scene.addSpan(2, {7, 2, 3});
    scene.sortRuns();
    ASSERT_EQ(scene.spans(1).size(), 1u);
    EXPECT_EQ(scene.spans(1)[0].key, 0);
    EXPECT_EQ(scene.spans(1)[0].first, 0);
    EXPECT_EQ(scene.spans(1)[0].end, 3);
    ASSERT_EQ(scene.spans(2).size(), 3u);
    EXPECT_EQ(scene.spans(2)[0].key, -2);
    EXPECT_EQ(scene.spans(2)[1].key, 5);
    EXPECT_EQ(scene.spans(2)[2].key, 7);
    EXPECT_TRUE(scene.spans(0).empty());
}

// Records the order effects are asked to collect in.
class CountingEffect final : public SceneEffect {
public:
    CountingEffect(int id, std::vector<int>* log, int lifeMs) : id_(id), log_(log), left_(lifeMs) {}
    bool advance(int32_t ms) override {
        left_ -= ms;
        return left_ <= 0;
    }
    void setPosition(float x, float y, float) override {
        px = x;
        py = y;
    }
    void collect(VertexListSet&, float) override { log_->push_back(id_); }
    float px = -1.0f, py = -1.0f;

private:
    int id_;
    std::vector<int>* log_;
    int left_;
};

TEST(SceneEffects, TheLastAddedCollectsFirst) {
    VertexListSet scene(7, nullptr);
    SceneEffectHost host;
    std::vector<int> log;
    for (int id = 1; id <= 3; ++id) {
        host.effects.push_back(std::make_unique<CountingEffect>(id, &log, 1000));
    }
    updateEffectOverlay(host, scene, 0.016f);
    EXPECT_EQ(log, (std::vector<int>{3, 2, 1}));
}

// Particles go far to near, each quad on its own matrix at the particle's place in the scene's units; a
// sorted list takes one span keyed by the emitter's place.
TEST(ParticlesInLayer, QuadsFarToNearAtTheirScaledPlaces) {
    auto effect = restingParticle(100.0f, 3);
    effect->update(1.0f / 60.0f);
    ASSERT_EQ(effect->emitter.particles.size(), 3u);
    const float depths[] = {1.0f, -3.0f, 2.0f}; // particle 1 is the farthest, 2 the nearest
    for (size_t i = 0; i < 3; ++i) {
        effect->emitter.particles[i].position = {static_cast<float>(i), 0.0f, depths[i]};
        effect->emitter.particles[i].previousPosition = effect->emitter.particles[i].position;
    }
    effect->setPosition(0.0f, 0.0f, 1.0f);
    VertexListSet scene(7, nullptr);
    scene.setSortedSpans(4, true);
    scene.matrices[1] = Matrix4::fromTranslation(0.0f, 0.0f, -1000.0f);
    std::vector<int32_t> order;
    const size_t quads = drawParticlesInLayer(*effect, scene, 4, BillboardBasis{}, Matrix4{}, {}, &order);
    ASSERT_EQ(quads, 3u);
    EXPECT_EQ(order, (std::vector<int32_t>{1, 0, 2}));
    const MeshBatchSink& list = *scene.list(4);
    ASSERT_EQ(list.vertices().size(), 16u); // one batch: the quads joined by repeated pairs
    // The first quad is particle 1: centred at (300, 0, -540), 300 units wide in x.
    float minX = 1e9f, maxX = -1e9f;
    for (size_t v = 0; v < 4; ++v) {
        minX = std::min(minX, list.vertices()[v].x);
        maxX = std::max(maxX, list.vertices()[v].x);
        EXPECT_FLOAT_EQ(list.vertices()[v].z, -540.0f);
    }
    EXPECT_FLOAT_EQ(minX, 150.0f);
    EXPECT_FLOAT_EQ(maxX, 450.0f);
    EXPECT_EQ(list.strips()[0].state, BatchParticleSink::kFlatMaterial);
    ASSERT_EQ(scene.spans(4).size(), 1u);
    EXPECT_EQ(scene.spans(4)[0].key, depthSortKey(180.0f - 1000.0f));
    EXPECT_EQ(scene.spans(4)[0].end, 1);
    EXPECT_EQ(list.flags, 1);

    // An effect with no live particles adds nothing and leaves the list's byte alone.
    VertexListSet other(7, nullptr);
    other.setSortedSpans(4, true);
    auto idle = restingParticle();
    EXPECT_EQ(drawParticlesInLayer(*idle, other, 4, BillboardBasis{}, Matrix4{}, {}), 0u);
    EXPECT_EQ(other.list(4)->flags, 0);
}


// An effect sprite without effects, or whose effect finishes in its first advance, draws nothing; a
// playing one moves to the object it follows (in units of 48 pixels) and draws its quads.
// A particle whose place is not a number is left out; the others still go far to near.
TEST(ParticlesInLayer, APlaceThatIsNotANumberIsLeftOut) {
    auto effect = restingParticle(100.0f, 3);
    effect->update(1.0f / 60.0f);
    ASSERT_EQ(effect->emitter.particles.size(), 3u);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Vector3 places[] = {{0.0f, 0.0f, 2.0f}, {nan, 0.0f, 0.0f}, {0.0f, 0.0f, -1.0f}};
    for (size_t i = 0; i < 3; ++i) {
        effect->emitter.particles[i].position = places[i];
    }
    VertexListSet scene(7, nullptr);
    std::vector<int32_t> order{7, 7, 7}; // not an order of these particles: made anew
    EXPECT_EQ(drawParticlesInLayer(*effect, scene, 0, BillboardBasis{}, Matrix4{}, {}, &order), 2u);
    EXPECT_EQ(order, (std::vector<int32_t>{1, 2, 0}));
    ASSERT_EQ(scene.list(0)->vertices().size(), 10u);
    EXPECT_FLOAT_EQ(scene.list(0)->vertices()[0].z, -180.0f);
}

// The effect's own scale spreads a particle's place and its quad about the particle's origin; projected
// onto the ground, its height turns into depth along y by the slant and it lies at height 0.
TEST(ParticlesInLayer, EffectScaleAndGroundProjectionMoveTheQuad) {
    struct Case {
        float scale;
        bool ground;
        float slant;
        float centreX, centreY, centreZ, width;
    };
    const Case cases[] = {
        {1.0f, false, 0.0f, 900.0f, 0.0f, 180.0f, 300.0f},   // at (3, 0, 1), origin (1, 0, 0): as it is
        {2.0f, false, 0.0f, 1500.0f, 0.0f, 360.0f, 600.0f},  // twice as far from the origin, twice as wide
        {0.5f, false, 0.0f, 600.0f, 0.0f, 90.0f, 150.0f},
        {1.0f, true, 0.5f, 900.0f, -150.0f, 0.0f, 300.0f},   // height 1 becomes y 0.5 on the ground
        {2.0f, true, 1.0f, 1500.0f, -600.0f, 0.0f, 600.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scale);
        SCOPED_TRACE(c.ground);
        auto effect = restingParticle();
        effect->update(1.0f / 60.0f);
        ASSERT_EQ(effect->emitter.particles.size(), 1u);
        effect->emitter.particles[0].position = {3.0f, 0.0f, 1.0f};
        effect->emitter.particles[0].previousPosition = effect->emitter.particles[0].position;
        effect->listener.visuals[0].anchor = {1.0f, 0.0f, 0.0f};
        effect->listener.settings.effectScale = c.scale;
        effect->listener.settings.groundProjection = c.ground;
        effect->listener.settings.groundSlant = c.slant;
        VertexListSet scene(7, nullptr);
        ASSERT_EQ(drawParticlesInLayer(*effect, scene, 0, BillboardBasis{}, Matrix4{}, {}), 1u);
        const MeshBatchSink& list = *scene.list(0);
        ASSERT_EQ(list.vertices().size(), 4u);
        float minX = 1e9f, maxX = -1e9f, sumX = 0.0f, sumY = 0.0f;
        for (const MeshVertex& v : list.vertices()) {
            minX = std::min(minX, v.x);
            maxX = std::max(maxX, v.x);
            sumX += v.x;
            sumY += v.y;
            EXPECT_NEAR(v.z, c.centreZ, 1e-3f);
        }
        EXPECT_NEAR(sumX / 4.0f, c.centreX, 1e-3f);
        EXPECT_NEAR(sumY / 4.0f, c.centreY, 1e-3f);
        EXPECT_NEAR(maxX - minX, c.width, 1e-3f);
    }
}

// A trail becomes a ribbon facing the basis's normal, one quad per kept segment (left and right of the
// newer point, then of the older one), its v running from the oldest point to the newest; a repeated point
// has no direction and is skipped; a particle past its lifetime keeps only its trail.
TEST(ParticlesInLayer, TrailsAreRibbonsOverTheirKeptPoints) {
    auto effect = restingParticle();
    effect->update(1.0f / 60.0f);
    ASSERT_EQ(effect->emitter.particles.size(), 1u);
    effect->listener.settings.trailsEnabled = true;
    effect->listener.trails.assign(1, ParticleTrail(8));
    for (const Vector3& p : {Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{1, 0, 0}, Vector3{2, 0, 0}}) {
        effect->listener.trails[0].push(p);
    }
    VertexListSet scene(7, nullptr);
    EXPECT_EQ(drawParticlesInLayer(*effect, scene, 0, BillboardBasis{}, Matrix4{}, {}), 3u);
    const MeshBatchSink& list = *scene.list(0);
    // Two ribbon quads, then the particle, of one flat state: one batch, each quad after the first joined
    // to the one before it by a repeated pair.
    ASSERT_EQ(list.strips().size(), 1u);
    ASSERT_EQ(list.vertices().size(), 16u);
    struct Corner {
        float x, y;
        uint16_t u, v;
    };
    const uint16_t third = static_cast<uint16_t>(std::lround(65535.0 / 3.0));
    const Corner corners[] = {
        {300, 150, 0, third}, {300, -150, 65535, third}, {0, 150, 0, 0},     {0, -150, 65535, 0},
        {600, 150, 0, 65535}, {600, -150, 65535, 65535}, {300, 150, 0, third}, {300, -150, 65535, third},
    };
    const size_t at[] = {0, 1, 2, 3, 6, 7, 8, 9}; // vertices 4 and 5 are the join
    for (size_t i = 0; i < 8; ++i) {
        const MeshVertex& vertex = list.vertices()[at[i]];
        EXPECT_FLOAT_EQ(vertex.x, corners[i].x) << i;
        EXPECT_FLOAT_EQ(vertex.y, corners[i].y) << i;
        EXPECT_EQ(vertex.u, corners[i].u) << i;
        EXPECT_EQ(vertex.v, corners[i].v) << i;
        EXPECT_EQ(vertex.rgba[3], 255) << i;
    }

    // Past its lifetime the particle shows its trail but no quad of its own.
    effect->emitter.particles[0].age = effect->emitter.particles[0].lifetime + 0.5f;
    VertexListSet later(7, nullptr);
    EXPECT_EQ(drawParticlesInLayer(*effect, later, 0, BillboardBasis{}, Matrix4{}, {}), 2u);
    EXPECT_EQ(later.list(0)->strips().size(), 1u);
    EXPECT_EQ(later.list(0)->vertices().size(), 10u);
}

// The trail's blend amount n gives its blend value n x 128 - 127 (1 for 0): its bits 7-9 become the blend
// mode of the ribbon's strips, while the particle's own quad keeps the plain mode.
TEST(ParticlesInLayer, TheTrailBlendAmountGivesTheRibbonsBlendMode) {
    EXPECT_EQ(trailBlendValue(0), 1u);
    EXPECT_EQ(trailBlendValue(-3), 1u);
    EXPECT_EQ(trailBlendValue(1), 1u);
    EXPECT_EQ(trailBlendValue(3), 257u);
    const struct {
        int32_t amount;
        uint32_t mode;
    } cases[] = {{0, BatchState::kBlendPremultiplied}, {1, BatchState::kBlendPremultiplied},
                 {2, BatchState::kBlendAdditive}, {6, BatchState::kBlendStraightAlpha}};
    for (const auto& c : cases) {
        auto effect = restingParticle();
        effect->update(1.0f / 60.0f);
        ASSERT_EQ(effect->emitter.particles.size(), 1u);
        effect->listener.settings.trailsEnabled = true;
        effect->listener.settings.trailBlendAmount = c.amount;
        effect->listener.trails.assign(1, ParticleTrail(8));
        for (const Vector3& p : {Vector3{0, 0, 0}, Vector3{1, 0, 0}, Vector3{2, 0, 0}}) {
            effect->listener.trails[0].push(p);
        }
        VertexListSet scene(7, nullptr);
        EXPECT_EQ(drawParticlesInLayer(*effect, scene, 0, BillboardBasis{}, Matrix4{}, {}), 3u) << c.amount;
        const std::vector<MeshBatch>& strips = scene.list(0)->strips();
        ASSERT_FALSE(strips.empty());
        EXPECT_EQ(strips.front().state & BatchState::kBlendMask, c.mode) << c.amount;
        EXPECT_EQ(strips.back().state & BatchState::kBlendMask, BatchState::kBlendPremultiplied) << c.amount;
        EXPECT_EQ(strips.size(), c.mode == BatchState::kBlendPremultiplied ? 1u : 2u) << c.amount;
    }
}

TEST(EffectSprite, DropsFinishedEffectsAndDrawsTheOthersWhereTheyFollow) {
    BatchRenderer renderer(nullptr);
    renderer.beginFrame(256, 256);
    DrawContext context;
    context.renderer = &renderer;
    EffectSprite sprite;
    EXPECT_TRUE(sprite.draw(context, Matrix2x3{}, ColorTransform{}, 0, 0.016f));
    EXPECT_EQ(sprite.lastTriangles(), 0u);

    std::vector<int> log;
    sprite.addEffect(std::make_unique<CountingEffect>(1, &log, 10));
    EXPECT_TRUE(sprite.draw(context, Matrix2x3{}, ColorTransform{}, 0, 0.016f));
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(sprite.effectCount(), 0u);

    Sprite holder;
    Matrix2x3 at;
    at.tx = 96.0f;
    at.ty = 48.0f;
    holder.setMatrix(at);
    auto particles = std::make_unique<ParticleSceneEffect>(restingParticle(), 3, LayerParticleStyle{});
    ParticleSceneEffect* playing = particles.get();
    playing->follows = &holder;
    sprite.addEffect(std::move(particles));
    EXPECT_TRUE(sprite.draw(context, Matrix2x3{}, ColorTransform{}, 0, 0.016f));
    EXPECT_FLOAT_EQ(playing->effect().emitter.transform.m[12], 2.0f);
    EXPECT_FLOAT_EQ(playing->effect().emitter.transform.m[13], 1.0f);
    EXPECT_EQ(playing->lastQuads(), 1u);
    EXPECT_EQ(sprite.lastTriangles(), 2u);
    EXPECT_EQ(sprite.layersDrawn(), 1u);
    EXPECT_EQ(renderer.projectionDepth(), 0u);
}

// On the device: the effect sprite's particle lands where the followed object is, 48 pixels a unit.
TEST(EffectSprite, DrawsItsParticleAtTheFollowedPlace) {
    constexpr uint32_t kSize = 128;
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    setCurrentDevice(device);
    {
        Stage stage;
        stage.setViewport(static_cast<float>(kSize), static_cast<float>(kSize));
        Sprite anchor;
        Matrix2x3 at;
        at.tx = 40.0f;
        at.ty = 80.0f;
        anchor.setMatrix(at);
        stage.root().addChild(&anchor);
        EffectSprite sprite;
        auto particles = std::make_unique<ParticleSceneEffect>(restingParticle(), 0, LayerParticleStyle{});
        particles->follows = &anchor;
        sprite.addEffect(std::move(particles));
        stage.root().addChild(&sprite);

        auto target = device->createRenderTarget(kSize, kSize, PixelFormat::kRgba8, PixelFormat::kDepth24Stencil8, 2, 0, 1);
        RenderPassDesc pass;
        pass.colorAttachments[0].loadAction = 2;
        pass.colorAttachments[0].storeAction = 1;
        pass.colorAttachments[0].clearValue = 0x000000FFu;
        StageRenderer renderer(device);
        renderer.batches().setPipelineResolver(particlePipelineResolver(device, renderer.batches().pipelineResolver()));
        auto commands = device->mainCommandQueue()->commandBuffer();
        auto encoder = commands->renderEncoder(device->createPassDescription(pass), target);
        renderer.draw(stage, encoder, kSize, kSize, 0.016f);
        encoder->endEncoding();
        commands->commit();
        commands->waitUntilCompleted();
        std::vector<uint8_t> pixels(kSize * kSize * 4);
        ASSERT_TRUE(static_cast<GlFramebuffer*>(target.get())->readPixels(0, 0, kSize, kSize, pixels.data(), pixels.size(), kSize * 4));
        auto redAt = [&](int x, int y) { return pixels[(static_cast<size_t>(y) * kSize + static_cast<size_t>(x)) * 4]; };
        stage.root().removeAllChildren();
        // A particle 1 unit (48 px) wide around (40, 80): white inside, black past its edge.
        EXPECT_GT(redAt(40, 80), 200);
        EXPECT_GT(redAt(60, 80), 200);
        EXPECT_EQ(redAt(70, 80), 0);
        EXPECT_EQ(redAt(110, 20), 0);
    }
    setCurrentDevice(nullptr);
}

} // namespace
} // namespace ql
