// The 3-D particle renderer: camera-facing quads in clip space, draw records per pass sorted far to near,
// colours through the tint and the display colour transform, and frames drawn on OpenGL ES and read back.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "GlTestSupport.h"
#include "effects/BatchParticleSink.h"
#include "effects/EffectDefinition.h"
#include "effects/ParticleAssetRegistry.h"
#include "effects/EffectInstance.h"
#include "effects/ParticleModules.h"
#include "effects/ParticleQuad.h"
#include "effects/ParticleRandom.h"
#include "effects/ParticleRenderer.h"
#include "render/device/CommandBuffer.h"
#include "render/device/RenderEncoder.h"
#include "render/device/null/NullContext.h"

namespace ql {
namespace {

constexpr uint32_t kRendererSide = 64;

// The camera at (0, -10, 0) looking along +y, z up: eye x = x, eye y = z, eye z = -(y + 10).
Matrix4 cameraView() {
    Matrix4 m;
    std::fill(std::begin(m.m), std::end(m.m), 0.0f);
    m.m[0] = 1.0f;   // row 0: x
    m.m[9] = 1.0f;   // row 1: z
    m.m[6] = -1.0f;  // row 2: -y
    m.m[14] = -10.0f;
    m.m[15] = 1.0f;
    return m;
}

// 90 degrees wide and high, near 1, far 100.
Matrix4 perspective() {
    Matrix4 m;
    std::fill(std::begin(m.m), std::end(m.m), 0.0f);
    const float n = 1.0f, f = 100.0f;
    m.m[0] = 1.0f;
    m.m[5] = 1.0f;
    m.m[10] = (f + n) / (n - f);
    m.m[11] = -1.0f;
    m.m[14] = 2.0f * f * n / (n - f);
    return m;
}

// An effect holding particles at the given places (sizes in world units), lit for a long time.
std::unique_ptr<EffectInstance> effectWith(const std::vector<Vector3>& places, float size) {
    EmitterSettings emitter;
    emitter.maxParticles = static_cast<int32_t>(places.size());
    emitter.lifetimeBase = ScalarCurve{100.0f};
    auto burst = std::make_shared<BurstEmissionModule>();
    burst->bursts.push_back(Burst{0.0f, static_cast<int32_t>(places.size())});
    emitter.modules.push_back(burst);
    ParticleVisualSettings visual;
    visual.particleSize = size;
    auto effect = std::make_unique<EffectInstance>(emitter, visual);
    effect->update(1.0f / 60.0f);
    EXPECT_EQ(effect->emitter.particles.size(), places.size());
    for (size_t i = 0; i < places.size() && i < effect->emitter.particles.size(); ++i) {
        effect->emitter.particles[i].position = places[i];
        effect->emitter.particles[i].previousPosition = places[i];
    }
    return effect;
}

Matrix4 translation(float x, float y, float z) {
    Matrix4 m;
    m.m[12] = x;
    m.m[13] = y;
    m.m[14] = z;
    return m;
}

TEST(ParticleRenderer, QuadsFaceTheCameraInClipSpace) {
    auto device = createNullContext();
    ParticleRenderer renderer(device);
    renderer.beginFrame();
    renderer.setCamera(cameraView(), perspective());
    ParticleDrawContext context;
    context.renderer = &renderer;
    auto effect = effectWith({{-5.0f, 0.0f, 5.0f}}, 2.0f);
    effect->drawWithMatrix(context, 0, Matrix4{});
    ASSERT_EQ(renderer.vertices().size(), 6u);
    ASSERT_EQ(context.passes[0].size(), 1u);
    EXPECT_EQ(context.passes[0][0].firstVertex, 0u);
    EXPECT_EQ(context.passes[0][0].lastVertex, 6u);
    // Ten units in front: w = 10; the quad spans x -6..-4 and z 4..6, so clip x/w -0.6..-0.4.
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
    for (const ParticleVertex& v : renderer.vertices()) {
        EXPECT_NEAR(v.w, 10.0f, 1e-4f);
        minX = std::min(minX, v.x / v.w);
        maxX = std::max(maxX, v.x / v.w);
        minY = std::min(minY, v.y / v.w);
        maxY = std::max(maxY, v.y / v.w);
    }
    EXPECT_NEAR(minX, -0.6f, 1e-4f);
    EXPECT_NEAR(maxX, -0.4f, 1e-4f);
    EXPECT_NEAR(minY, 0.4f, 1e-4f);
    EXPECT_NEAR(maxY, 0.6f, 1e-4f);

    // The transform places the effect and scales its particles; the second context transform is taken
    // by the flag.
    context.transforms[1] = translation(5.0f, 0.0f, -5.0f);
    effect->draw(context, 0, true);
    ASSERT_EQ(renderer.vertices().size(), 12u);
    float centreX = 0.0f, centreY = 0.0f;
    for (size_t i = 6; i < 12; ++i) {
        centreX += renderer.vertices()[i].x / renderer.vertices()[i].w / 6.0f;
        centreY += renderer.vertices()[i].y / renderer.vertices()[i].w / 6.0f;
    }
    EXPECT_NEAR(centreX, 0.0f, 1e-4f);
    EXPECT_NEAR(centreY, 0.0f, 1e-4f);
}

struct ClipBox {
    float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f, minW = 1e9f, maxW = -1e9f;
};

ClipBox clipBoxOf(const std::vector<ParticleVertex>& vertices) {
    ClipBox box;
    for (const ParticleVertex& v : vertices) {
        box.minX = std::min(box.minX, v.x / v.w);
        box.maxX = std::max(box.maxX, v.x / v.w);
        box.minY = std::min(box.minY, v.y / v.w);
        box.maxY = std::max(box.maxY, v.y / v.w);
        box.minW = std::min(box.minW, v.w);
        box.maxW = std::max(box.maxW, v.w);
    }
    return box;
}

// The five orientation modes, with and without the drawing transform's scale: one particle of size 2 at
// the effect's origin, seen from ten units away.
TEST(ParticleRenderer, OrientationModesAndTheEmitterScale) {
    auto device = createNullContext();
    ParticleRenderer renderer(device);
    renderer.setCamera(cameraView(), perspective());
    ParticleDrawContext context;
    context.renderer = &renderer;
    Matrix4 doubled; // scale 2
    doubled.m[0] = doubled.m[5] = doubled.m[10] = 2.0f;
    Matrix4 turned; // scale 2, turned a quarter about z: the effect's x along the world's y
    turned.m[0] = turned.m[5] = 0.0f;
    turned.m[1] = 2.0f;
    turned.m[4] = -2.0f;
    turned.m[10] = 2.0f;
    struct Case {
        const char* name;
        int32_t mode;
        bool useScale;
        const Matrix4* transform;
        ClipBox expected;
    };
    const Case cases[] = {
        {"facing the camera, always scaled", 0, false, &doubled, {-0.2f, 0.2f, -0.2f, 0.2f, 10.0f, 10.0f}},
        {"lying flat: seen edge on", 1, false, &doubled, {-1.0f / 9.0f, 1.0f / 9.0f, 0.0f, 0.0f, 9.0f, 11.0f}},
        {"lying flat, scaled", 1, true, &doubled, {-0.25f, 0.25f, 0.0f, 0.0f, 8.0f, 12.0f}},
        {"upright in x-z", 2, false, &doubled, {-0.1f, 0.1f, -0.1f, 0.1f, 10.0f, 10.0f}},
        {"upright in x-z, turned away", 2, true, &turned, {0.0f, 0.0f, -0.25f, 0.25f, 8.0f, 12.0f}},
        {"upright in y-z: edge on", 3, false, &doubled, {0.0f, 0.0f, -1.0f / 9.0f, 1.0f / 9.0f, 9.0f, 11.0f}},
        {"about z towards the camera", 4, false, &turned, {-0.1f, 0.1f, -0.1f, 0.1f, 10.0f, 10.0f}},
        {"about z, scaled", 4, true, &turned, {-0.2f, 0.2f, -0.2f, 0.2f, 10.0f, 10.0f}},
        {"out of range: facing the camera", 9, false, &turned, {-0.2f, 0.2f, -0.2f, 0.2f, 10.0f, 10.0f}},
        {"negative: facing the camera", -1, false, &turned, {-0.2f, 0.2f, -0.2f, 0.2f, 10.0f, 10.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto effect = effectWith({{0.0f, 0.0f, 0.0f}}, 2.0f);
        effect->listener.settings.orientationMode = c.mode;
        effect->listener.settings.useEmitterScale = c.useScale;
        renderer.beginFrame();
        ASSERT_EQ(renderer.draw(*effect, *c.transform, {1.0f, 0.0f, 0.0f, 0.0f}, nullptr), 1u);
        const ClipBox box = clipBoxOf(renderer.vertices());
        EXPECT_NEAR(box.minX, c.expected.minX, 1e-4f);
        EXPECT_NEAR(box.maxX, c.expected.maxX, 1e-4f);
        EXPECT_NEAR(box.minY, c.expected.minY, 1e-4f);
        EXPECT_NEAR(box.maxY, c.expected.maxY, 1e-4f);
        EXPECT_NEAR(box.minW, c.expected.minW, 1e-4f);
        EXPECT_NEAR(box.maxW, c.expected.maxW, 1e-4f);
    }
}

// Motion stretch lays the quad along the movement and draws it back over min(age, s) seconds of it; the
// spread moves s by the particle's own random value; without stretch the quad keeps its rotation.
TEST(ParticleRenderer, MotionStretchDrawsTheQuadBackAlongItsMovement) {
    auto device = createNullContext();
    ParticleRenderer renderer(device);
    renderer.setCamera(cameraView(), perspective());
    struct Case {
        const char* name;
        float stretch;  // motionStretch, seconds
        float age;      // the particle's age, seconds
        float minX, maxX;
    };
    // Moving 4 units a second along x; half size 1.
    const Case cases[] = {
        {"no stretch", 0.0f, 1.0f, -0.1f, 0.1f},
        {"half a second", 0.5f, 1.0f, -0.3f, 0.1f},  // the tail 2 units back
        {"younger than s", 0.5f, 0.25f, -0.2f, 0.1f}, // only 1 unit travelled
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto effect = effectWith({{0.0f, 0.0f, 0.0f}}, 2.0f);
        Particle& p = effect->emitter.particles[0];
        p.previousPosition = Vector3{-4.0f * effect->emitter.stepLength, 0.0f, 0.0f};
        p.age = c.age;
        effect->listener.settings.motionStretch = ScalarCurve{c.stretch};
        renderer.beginFrame();
        ASSERT_EQ(renderer.draw(*effect, Matrix4{}, {1.0f, 0.0f, 0.0f, 0.0f}, nullptr), 1u);
        const ClipBox box = clipBoxOf(renderer.vertices());
        EXPECT_NEAR(box.minX, c.minX, 1e-4f);
        EXPECT_NEAR(box.maxX, c.maxX, 1e-4f);
        EXPECT_NEAR(box.minY, -0.1f, 1e-4f);
        EXPECT_NEAR(box.maxY, 0.1f, 1e-4f);
    }

    ParticleVisualSettings settings;
    settings.motionStretch = ScalarCurve{0.5f};
    settings.motionStretchSpread = ScalarCurve{0.25f};
    const Vector3 step{1.0f, 0.0f, 0.0f};
    EXPECT_NEAR(particleStretch(settings, step, 0.5f, 10.0f, 0.5f, 1.0f).x, 1.5f, 1e-5f); // s = 0.75
    EXPECT_NEAR(particleStretch(settings, step, 0.5f, 10.0f, 0.5f, 0.0f).x, 0.5f, 1e-5f); // s = 0.25
    EXPECT_NEAR(particleStretch(settings, step, 0.5f, 0.1f, 0.5f, 1.0f).x, 0.2f, 1e-5f);  // age 0.1
    settings.motionStretchSpread = ScalarCurve{2.0f};
    EXPECT_EQ(particleStretch(settings, step, 0.5f, 10.0f, 0.5f, 0.0f).x, 0.0f) << "s is not below 0";
    settings.motionStretch = ScalarCurve{0.0f};
    EXPECT_EQ(particleStretch(settings, step, 0.5f, 10.0f, 0.5f, 1.0f).x, 0.0f) << "the spread alone stretches nothing";
}

TEST(ParticleRenderer, LeavesOutWhatCannotBeSeen) {
    auto device = createNullContext();
    ParticleRenderer renderer(device);
    renderer.setCamera(cameraView(), perspective());
    struct Case {
        const char* name;
        Vector3 place;
        float size;
        size_t quads;
    };
    const std::vector<Case> cases = {
        {"in front", {0, 0, 0}, 1.0f, 1},
        {"behind the camera", {0, -20, 0}, 1.0f, 0},
        {"a corner behind the camera", {0, -10, 0}, 4.0f, 0},
        {"not a position", {NAN, 0, 0}, 1.0f, 0},
        {"no size", {0, 0, 0}, 0.0f, 0},
        {"not a size", {0, 0, 0}, INFINITY, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        renderer.beginFrame();
        ParticleDrawContext context;
        context.renderer = &renderer;
        auto effect = effectWith({c.place}, c.size);
        effect->drawWithMatrix(context, 0, Matrix4{});
        EXPECT_EQ(renderer.vertices().size(), 6 * c.quads);
    }
}

TEST(ParticleRenderer, PassesKeepRecordsFarToNear) {
    auto device = createNullContext();
    ParticleRenderer renderer(device);
    renderer.beginFrame();
    renderer.setCamera(cameraView(), perspective());
    ParticleDrawContext context;
    context.renderer = &renderer;
    context.enabledPasses = 0b01; // pass 1 makes vertices but keeps no records
    auto near = effectWith({{0, 0, 0}}, 1.0f);
    auto far = effectWith({{0, 0, 0}}, 1.0f);
    near->drawWithMatrix(context, 0, translation(0, -5, 0));
    far->drawWithMatrix(context, 0, translation(0, 30, 0));
    near->drawWithMatrix(context, 1, Matrix4{});
    EXPECT_EQ(renderer.vertices().size(), 18u);
    ASSERT_EQ(context.passes[0].size(), 2u);
    EXPECT_TRUE(context.passes[1].empty());
    // An effect without particles adds nothing.
    EffectInstance empty(EmitterSettings{}, ParticleVisualSettings{});
    empty.drawWithMatrix(context, 0, Matrix4{});
    EXPECT_EQ(context.passes[0].size(), 2u);

    // The null device records the draws, the far effect's first.
    auto commands = device->mainCommandQueue()->commandBuffer();
    auto encoder = commands->renderEncoder(device->createPassDescription(RenderPassDesc{}), nullptr);
    EXPECT_EQ(renderer.flush(*encoder, context.passes[0]), 2u);
    EXPECT_EQ(context.passes[0][0].firstVertex, 6u);
    EXPECT_EQ(context.passes[0][1].firstVertex, 0u);
    encoder->endEncoding();
    commands->commit();
    EXPECT_EQ(static_cast<NullContext&>(*device).record().drawCalls.load(), 2u);
}

TEST(ParticleRenderer, ColoursTakeTheTintAndTheDisplayColourTransform) {
    auto device = createNullContext();
    ParticleRenderer renderer(device);
    renderer.setCamera(cameraView(), perspective());
    struct Case {
        const char* name;
        std::array<float, 4> tint;
        ColorTransform colour;
        std::array<float, 4> premultiplied;
    };
    ColorTransform halfRed;
    halfRed.multiplyRed = 127;
    ColorTransform faded;
    faded.setAlpha(0.5f);
    ColorTransform blueAdded;
    blueAdded.addBlue = 255;
    const std::vector<Case> cases = {
        {"identity", {1, 0, 0, 0}, {}, {1, 1, 1, 1}},
        {"tint halves alpha", {0.5f, 0, 0, 0}, {}, {0.5f, 0.5f, 0.5f, 0.5f}},
        {"half red", {1, 0, 0, 0}, halfRed, {127.0f / 255.0f, 1, 1, 1}},
        {"faded", {1, 0, 0, 0}, faded, {127.0f / 255.0f, 127.0f / 255.0f, 127.0f / 255.0f, 127.0f / 255.0f}},
        {"invisible", {0, 0, 0, 0}, {}, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        renderer.beginFrame();
        renderer.setColorTransform(c.colour);
        ParticleDrawContext context;
        context.renderer = &renderer;
        auto effect = effectWith({{0, 0, 0}}, 1.0f);
        effect->collectDrawData(context, 0, Matrix4{}, c.tint);
        if (c.premultiplied[3] == 0.0f) {
            EXPECT_TRUE(renderer.vertices().empty());
            continue;
        }
        ASSERT_EQ(renderer.vertices().size(), 6u);
        const ParticleVertex& v = renderer.vertices()[0];
        EXPECT_NEAR(v.r, c.premultiplied[0], 0.01f);
        EXPECT_NEAR(v.g, c.premultiplied[1], 0.01f);
        EXPECT_NEAR(v.b, c.premultiplied[2], 0.01f);
        EXPECT_NEAR(v.a, c.premultiplied[3], 0.01f);
    }
}

// A reference-list definition makes an instance drawing with the textures its references name; each
// particle takes one by its own random value.
constexpr uint32_t kTextureSource = 0x7e57;
constexpr uint32_t kImageAsset = 0x1a6e;
constexpr uint32_t kOtherType = 0x0123;
constexpr uint32_t kBaseOfAll = 0x0b05;

// An asset-id registry over a table of assets by name (and by the first byte of an id).
struct FixtureAssets : ParticleAssetRegistry {
    std::map<std::string, ParticleAssetView> byName;
    int asked = 0;
    void add(const std::string& name, std::vector<uint32_t> chain, std::shared_ptr<ParticleTextureHandle> held) {
        byName[name] = ParticleAssetView{std::move(chain), name, std::move(held)};
    }
    bool resolve(const NamedRef& reference, ParticleAssetView& out) override {
        ++asked;
        auto found = byName.find(reference.name.c_str());
        if (found == byName.end()) return false;
        out = found->second;
        return true;
    }
    bool resolve(const AssetIdRef& reference, ParticleAssetView& out) override {
        return resolve(NamedRef(String(reference.name.c_str())), out);
    }
    uint32_t textureSourceType() const override { return kTextureSource; }
    uint32_t imageAssetType() const override { return kImageAsset; }
};

// Installs a registry for the scope, then puts back the one installed before.
struct InstalledAssets {
    explicit InstalledAssets(ParticleAssetRegistry* registry) : previous(particleAssetRegistry()) {
        setParticleAssetRegistry(registry);
    }
    ~InstalledAssets() { setParticleAssetRegistry(previous); }
    ParticleAssetRegistry* previous;
};

TEST(ParticleSystem, TextureListsFromReferences) {
    RefListEffectDefinition definition;
    definition.emitterSettings.maxParticles = 64;
    definition.emitterSettings.lifetimeBase = ScalarCurve{100.0f};
    auto burst = std::make_shared<BurstEmissionModule>();
    burst->bursts.push_back(Burst{0.0f, 64});
    definition.emitterSettings.modules.push_back(burst);
    definition.emitterSettings.modules.push_back(nullptr);
    auto shared = std::make_shared<ParticleTextureHandle>(ParticleTextureHandle{"star", nullptr, -1.0f});
    FixtureAssets assets;
    assets.add("smoke", {kTextureSource}, nullptr);
    assets.add("star", {kImageAsset}, shared); // a handle its asset keeps: shared, not copied
    assets.add("sound", {kOtherType}, nullptr); // names no texture
    InstalledAssets installed(&assets);
    EXPECT_EQ(definition.createInstance(), nullptr) << "no reference: no instance";

    for (const char* name : {"smoke", "", "sound", "star"}) definition.assets.refs.emplace_back(String(name));
    std::unique_ptr<ParticleSystem> system = definition.createInstance();
    ASSERT_NE(system, nullptr);
    EXPECT_EQ(assets.asked, 3) << "a reference that is not set is not looked up";
    ASSERT_EQ(system->resources.size(), 2u);
    EXPECT_EQ(system->resources[0]->source, "smoke");
    EXPECT_EQ(system->resources[1], shared);
    // The instance's modules are its own; an empty slot stays empty.
    ASSERT_EQ(system->emitter.modules.size(), 2u);
    EXPECT_NE(system->emitter.modules[0], burst);
    EXPECT_EQ(system->emitter.modules[1], nullptr);

    // Drawn: each particle's record names the texture its random value picks.
    auto device = createNullContext();
    std::shared_ptr<GpuTexture> smoke = makeParticleDotTexture(*device, 8);
    std::shared_ptr<GpuTexture> star = makeParticleDotTexture(*device, 16);
    ParticleRenderer renderer(device);
    renderer.setTextureLookup([&](const std::string& name) { return name == "smoke" ? smoke : name == "star" ? star : nullptr; });
    renderer.beginFrame();
    renderer.setCamera(cameraView(), perspective());
    system->update(1.0f / 60.0f);
    ASSERT_EQ(system->emitter.particles.size(), 64u);
    // Each particle at its own x, so that its quad tells which particle it is.
    for (size_t i = 0; i < system->emitter.particles.size(); ++i)
        system->emitter.particles[i].position = Vector3{0.1f * static_cast<float>(i) - 3.0f, 0.0f, 0.0f};
    std::vector<ParticleDrawRecord> records;
    EXPECT_EQ(renderer.draw(*system, Matrix4{}, {1, 0, 0, 0}, &records), 64u);
    EXPECT_EQ(records.size(), 2u) << "one record per texture of the list";
    std::vector<uint32_t> perParticle(64, 99);
    const std::vector<ParticleVertex>& v = renderer.vertices();
    for (const ParticleDrawRecord& record : records) {
        for (uint32_t q = record.firstVertex; q + 6 <= record.lastVertex; q += 6) {
            // Clip x / w of the quad's centre is the particle's x over its distance of 10.
            const float x = 0.5f * (v[q].x / v[q].w + v[q + 2].x / v[q + 2].w) * 10.0f;
            const long i = std::lround((x + 3.0f) / 0.1f);
            ASSERT_TRUE(i >= 0 && i < 64) << x;
            perParticle[static_cast<size_t>(i)] = record.texture;
        }
    }
    // Particles of a random value below one half take the first texture, the others the second.
    std::set<uint32_t> low, high;
    for (size_t i = 0; i < 64; ++i) {
        const float r = sequenceUnit(system->listener.visualSeed, system->listener.visuals[i].id);
        (r < 0.5f ? low : high).insert(perParticle[i]);
    }
    ASSERT_EQ(low.size(), 1u);
    ASSERT_EQ(high.size(), 1u);
    EXPECT_NE(*low.begin(), *high.begin());
    EXPECT_NE(*low.begin(), 0u) << "not the built-in dot";
    EXPECT_NE(*high.begin(), 0u);
}

std::array<int, 4> pixel(const std::vector<uint8_t>& image, uint32_t x, uint32_t y) {
    const uint8_t* p = &image[(static_cast<size_t>(y) * kRendererSide + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// On OpenGL ES: particles land where the camera sees them (world z up is the frame's top), a transparent
// one blends over the background, and a coloured display transform tints them.

// Each reference is resolved to its asset and the asset's type chain decides: a texture source (also
// through a base) gives a new handle of the asset's name, an image asset (also through a base) its own
// handle, shared; an asset of neither kind, a reference that resolves to nothing and one not set are
// skipped, so the list is shorter than the references.
TEST(ParticleSystem, TheAssetsTypeChainChoosesTheTexture) {
    FixtureAssets assets;
    auto held = std::make_shared<ParticleTextureHandle>(ParticleTextureHandle{"glow.png", nullptr, -1.0f});
    auto derivedHeld = std::make_shared<ParticleTextureHandle>(ParticleTextureHandle{"flare.png", nullptr, -1.0f});
    assets.add("dust", {kTextureSource}, nullptr);
    assets.add("dustVariant", {0x0d1, kTextureSource, kBaseOfAll}, nullptr);
    assets.add("glow", {kImageAsset}, held);
    assets.add("flare", {0x0f1, kImageAsset, kBaseOfAll}, derivedHeld);
    assets.add("both", {kImageAsset, kTextureSource}, held); // a texture source first of all
    assets.add("heldNothing", {kImageAsset}, nullptr);
    assets.add("sound", {kOtherType, kBaseOfAll}, nullptr);
    assets.add("untyped", {}, nullptr);
    InstalledAssets installed(&assets);
    const struct {
        const char* reference;
        const char* source;                          // the handle's source; null: skipped
        std::shared_ptr<ParticleTextureHandle> same; // the very handle expected, when shared
    } cases[] = {
        {"dust", "dust", nullptr},
        {"dustVariant", "dustVariant", nullptr},
        {"glow", "glow.png", held},
        {"flare", "flare.png", derivedHeld},
        {"both", "both", nullptr},
        {"heldNothing", nullptr, nullptr},
        {"sound", nullptr, nullptr},
        {"untyped", nullptr, nullptr},
        {"missing", nullptr, nullptr},
        {"", nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reference);
        RefListEffectDefinition definition;
        definition.assets.refs.emplace_back(String(c.reference));
        std::unique_ptr<ParticleSystem> system = definition.createInstance();
        ASSERT_NE(system, nullptr) << "a definition with a reference makes an instance";
        if (c.source == nullptr) {
            EXPECT_TRUE(system->resources.empty());
            continue;
        }
        ASSERT_EQ(system->resources.size(), 1u);
        EXPECT_EQ(system->resources[0]->source, c.source);
        if (c.same) {
            EXPECT_EQ(system->resources[0], c.same);
        } else {
            EXPECT_EQ(system->resources[0].use_count(), 1) << "a new handle, owned by the list";
            EXPECT_FLOAT_EQ(system->resources[0]->lastUsed, -1.0f);
        }
    }
    // Two instances of one definition share an image asset's handle and get texture sources of their own.
    RefListEffectDefinition both;
    both.assets.refs.emplace_back(String("glow"));
    both.assets.refs.emplace_back(String("dust"));
    auto first = both.createInstance();
    auto second = both.createInstance();
    ASSERT_EQ(first->resources.size(), 2u);
    ASSERT_EQ(second->resources.size(), 2u);
    EXPECT_EQ(first->resources[0], second->resources[0]);
    EXPECT_NE(first->resources[1], second->resources[1]);
}

// Without an installed registry no reference resolves: the instance is made, with no textures.
TEST(ParticleSystem, WithoutARegistryNoReferenceResolves) {
    InstalledAssets none(nullptr);
    RefListEffectDefinition definition;
    definition.assets.refs.emplace_back(String("dust"));
    std::unique_ptr<ParticleSystem> system = definition.createInstance();
    ASSERT_NE(system, nullptr);
    EXPECT_TRUE(system->resources.empty());
}

TEST(ParticleRendererImage, EffectsAreDrawnWhereTheCameraSeesThem) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    setCurrentDevice(device);
    auto target = device->createRenderTarget(kRendererSide, kRendererSide, PixelFormat::kRgba8, PixelFormat::kDepth24Stencil8, 2, 0, 1);
    ASSERT_NE(target, nullptr);
    Matrix4 projection;
    const std::array<float, 16> rows = target->clipSpaceAdjust();
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) projection.m[4 * c + r] = rows[static_cast<size_t>(4 * r + c)];
    projection.multiply(perspective());

    ParticleRenderer renderer(device);
    renderer.beginFrame();
    renderer.setCamera(cameraView(), projection);
    ParticleDrawContext context;
    context.renderer = &renderer;
    // Two particles of 2 units (6.4 pixels) at the top left and bottom right quarters of the view.
    auto solid = effectWith({{-5.0f, 0.0f, 5.0f}}, 2.0f);
    auto ghost = effectWith({{5.0f, 0.0f, -5.0f}}, 2.0f);
    ColorTransform red;
    red.multiplyGreen = red.multiplyBlue = 0;
    renderer.setColorTransform(red);
    solid->drawWithMatrix(context, 0, Matrix4{});
    renderer.setColorTransform(ColorTransform{});
    ghost->collectDrawData(context, 0, Matrix4{}, {0.5f, 0.0f, 0.0f, 0.0f});

    RenderPassDesc pass;
    pass.colorAttachments[0].loadAction = 2;
    pass.colorAttachments[0].storeAction = 1;
    pass.colorAttachments[0].clearValue = 0x0000FFFFu; // opaque blue
    pass.depthAttachment.loadAction = 2;
    pass.setDepthClear(1.0f);
    auto commands = device->mainCommandQueue()->commandBuffer();
    auto encoder = commands->renderEncoder(device->createPassDescription(pass), target);
    EXPECT_GE(renderer.flush(*encoder, context.passes[0]), 1u);
    encoder->endEncoding();
    commands->commit();
    commands->waitUntilCompleted();
    std::vector<uint8_t> image(kRendererSide * kRendererSide * 4);
    ASSERT_TRUE(static_cast<GlFramebuffer*>(target.get())->readPixels(0, 0, kRendererSide, kRendererSide, image.data(), image.size(), kRendererSide * 4));
    // Read back top row first. The particles use the built-in soft dot: bright in the middle.
    const auto topLeft = pixel(image, 16, 16);
    EXPECT_GT(topLeft[0], 150) << "the red particle at the top left";
    EXPECT_LT(topLeft[1], 20);
    EXPECT_LT(topLeft[2], 60) << "the opaque middle of the dot hides the background";
    const auto bottomRight = pixel(image, 48, 48);
    EXPECT_GT(bottomRight[0], 90) << "half white over blue";
    EXPECT_LT(bottomRight[0], 160);
    EXPECT_GT(bottomRight[2], 200);
    const auto bottomLeft = pixel(image, 16, 48);
    EXPECT_EQ(bottomLeft, (std::array<int, 4>{0, 0, 255, 255})) << "nothing drawn there";
    const auto topRight = pixel(image, 48, 16);
    EXPECT_EQ(topRight, (std::array<int, 4>{0, 0, 255, 255})) << "nothing drawn there";
    renderer.clearTextures();
    device->shutdown();
    setCurrentDevice(nullptr);
}

} // namespace
} // namespace ql
