#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "GlTestSupport.h"
#include "PngImage.h"
#include "TestSupport.h"
#include "effects/BatchParticleSink.h"
#include "effects/EffectInstance.h"
#include "effects/ParticleModules.h"
#include "assets/TextureLoader.h"
#include "effects/ParticleTextures.h"
#include "files/VirtualFileSystem.h"
#include "render/BatchRenderer.h"
#include "render/RenderContextStack.h"
#include "render/device/RenderEncoder.h"
#include "render/device/null/NullContext.h"

namespace ql {
namespace {

constexpr uint32_t kSide = 64;

// World units to pixels: 8 pixels per unit, x right, world z up (pixel y down), the origin in the centre.
Matrix4 sideView() {
    Matrix4 m;
    std::fill(std::begin(m.m), std::end(m.m), 0.0f);
    m.m[0] = 8.0f;   // x -> pixel x
    m.m[9] = -8.0f;  // z -> pixel y (column-major: column 2, row 1)
    m.m[10] = 1.0f;
    m.m[12] = 32.0f;
    m.m[13] = 32.0f;
    m.m[15] = 1.0f;
    return m;
}

ParticleRenderItem item(float x, float z, float size, std::array<float, 4> rgba) {
    ParticleRenderItem it;
    it.position = Vector3{x, 0.0f, z};
    it.size = size;
    for (int c = 0; c < 4; ++c) it.color[c] = rgba[static_cast<size_t>(c)];
    return it;
}

// What reaches the renderer, without a GPU: one quad per visible particle and trail point.
TEST(ParticleDraw, QuadsPerParticleAndTrailPoint) {
    auto device = createNullContext();
    BatchRenderer renderer(device);
    renderer.beginFrame(static_cast<int>(kSide), static_cast<int>(kSide));
    BatchParticleSink sink(renderer);
    sink.setWorldToPixels(sideView());
    ParticleVisualSettings settings;
    settings.trailFade = true;
    sink.beginEffect(settings, 1.0f);
    struct Case {
        ParticleRenderItem particle;
        uint64_t quads;
    };
    const Case cases[] = {
        {item(0, 0, 1, {1, 0, 0, 1}), 1},
        {item(NAN, 0, 1, {1, 0, 0, 1}), 0},        // not a position
        {item(0, 0, INFINITY, {1, 0, 0, 1}), 0},   // not a size
        {item(0, 0, 1, {1, 0, 0, 0}), 0},          // invisible
        {item(0, 0, 0.01f, {1, 0, 0, 1}), 0},      // under a quarter pixel
        {item(0, 0, -1, {1, 0, 0, 1}), 1},         // a negative size draws mirrored, as large
    };
    for (const Case& c : cases) {
        const uint64_t before = sink.quadCount();
        sink.particle(c.particle);
        EXPECT_EQ(sink.quadCount() - before, c.quads);
    }
    // A fading trail of four points: the oldest is clear and left out.
    const Vector3 points[4] = {{-1, 0, 0}, {-0.5f, 0, 0}, {0, 0, 0}, {0.5f, 0, 0}};
    const uint64_t before = sink.quadCount();
    sink.trail(points, 4, item(0.5f, 0, 1, {1, 1, 1, 1}));
    sink.trail(nullptr, 4, item(0, 0, 1, {1, 1, 1, 1}));
    sink.trail(points, -3, item(0, 0, 1, {1, 1, 1, 1}));
    EXPECT_EQ(sink.quadCount() - before, 3u);
    sink.endEffect();
    renderer.endFrame();
}

// The image name is looked up once and its texture kept.
TEST(ParticleDraw, TexturesAreLookedUpOncePerName) {
    auto device = createNullContext();
    BatchRenderer renderer(device);
    BatchParticleSink sink(renderer);
    std::vector<std::string> asked;
    sink.setTextureLookup([&](const std::string& name) {
        asked.push_back(name);
        return std::shared_ptr<GpuTexture>();
    });
    ParticleVisualSettings a;
    a.image = "spark";
    ParticleVisualSettings none;
    for (int i = 0; i < 3; ++i) {
        sink.beginEffect(a, 1.0f);
        sink.endEffect();
        sink.beginEffect(none, 1.0f);
        sink.endEffect();
    }
    EXPECT_EQ(asked, std::vector<std::string>{"spark"});
    // Trails take their own image when one is named (looked up once too).
    ParticleVisualSettings trailed = a;
    trailed.trailImage = NamedRef(String("streak"));
    for (int i = 0; i < 2; ++i) {
        sink.beginEffect(trailed, 1.0f);
        sink.endEffect();
    }
    EXPECT_EQ(asked, (std::vector<std::string>{"spark", "streak"}));
}

TEST(ParticleDraw, BuiltInShapesByImageName) {
    struct Case {
        const char* image;
        ParticleShape shape;
    };
    const Case cases[] = {
        {"sparkle", ParticleShape::kStar}, {"BigStar", ParticleShape::kStar}, {"smoke_ring", ParticleShape::kRing},
        {"smoke", ParticleShape::kDot},    {"", ParticleShape::kDot},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(particleShapeOf(c.image), c.shape) << c.image;
    }
    constexpr uint32_t side = 32;
    // Alpha at a point given in -1..1 across the image.
    auto alphaAt = [](const std::vector<uint8_t>& t, float fx, float fy) {
        const auto x = static_cast<size_t>((fx + 1.0f) * 0.5f * (side - 1) + 0.5f);
        const auto y = static_cast<size_t>((fy + 1.0f) * 0.5f * (side - 1) + 0.5f);
        return static_cast<int>(t[(y * side + x) * 4 + 3]);
    };
    const auto dot = particleShapeTexels(ParticleShape::kDot, side);
    const auto star = particleShapeTexels(ParticleShape::kStar, side);
    const auto ring = particleShapeTexels(ParticleShape::kRing, side);
    ASSERT_EQ(dot.size(), side * side * 4);
    EXPECT_GT(alphaAt(dot, 0, 0), 230);
    EXPECT_EQ(alphaAt(dot, 1, 1), 0);
    EXPECT_GT(alphaAt(star, 0.6f, 0), 25);  // along a bar
    EXPECT_EQ(alphaAt(star, 0.5f, 0.5f), 0); // between the bars
    EXPECT_EQ(alphaAt(ring, 0, 0), 0);
    EXPECT_GT(alphaAt(ring, 0.68f, 0), 150);
    EXPECT_TRUE(particleShapeTexels(ParticleShape::kDot, 1).empty());
    EXPECT_TRUE(particleShapeTexels(ParticleShape::kDot, 2000).empty());

    // One texture per shape, one look-up per name.
    auto device = createNullContext();
    ParticleTextures textures(device);
    const auto a = textures.find("sparkle");
    EXPECT_EQ(textures.find("sparkle"), a);
    EXPECT_EQ(textures.find("star"), a);
    EXPECT_NE(textures.find("smoke"), a);
    EXPECT_EQ(textures.size(), 3u);
    textures.clear();
    EXPECT_EQ(textures.size(), 0u);
}

struct Frame {
    test::RgbaImage image;
    uint32_t draws = 0;
};

// Clears a kSide square to `clear` (RGBA packed), lets `draw` record into the batch renderer, and reads the
// frame back.
template <typename F>
Frame drawFrame(const std::shared_ptr<GlContext>& device, uint32_t clear, F&& draw) {
    auto target = device->createRenderTarget(kSide, kSide, PixelFormat::kRgba8, PixelFormat::kDepth24Stencil8, 2, 0, 1);
    BatchRenderer renderer(device);
    renderer.setPipelineResolver(particlePipelineResolver(device));
    RenderPassDesc pass;
    pass.colorAttachments[0].loadAction = 2;
    pass.colorAttachments[0].storeAction = 1;
    pass.colorAttachments[0].clearValue = clear;
    auto commands = device->mainCommandQueue()->commandBuffer();
    auto encoder = commands->renderEncoder(device->createPassDescription(pass), target);
    pushRenderContext(encoder);
    renderer.beginFrame(static_cast<int>(kSide), static_cast<int>(kSide), commands);
    BatchParticleSink sink(renderer);
    sink.setWorldToPixels(sideView());
    draw(sink);
    Frame frame;
    frame.draws = renderer.flush();
    renderer.endFrame();
    popRenderContext();
    encoder->endEncoding();
    commands->commit();
    commands->waitUntilCompleted();
    frame.image = test::RgbaImage{kSide, kSide, std::vector<uint8_t>(kSide * kSide * 4)};
    EXPECT_TRUE(static_cast<GlFramebuffer*>(target.get())
                    ->readPixels(0, 0, kSide, kSide, frame.image.pixels.data(), frame.image.pixels.size(), kSide * 4));
    return frame;
}

std::array<int, 4> pixel(const test::RgbaImage& image, uint32_t x, uint32_t y) {
    const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * image.width + x) * 4];
    return {p[0], p[1], p[2], p[3]};
}

void expectNear(std::array<int, 4> got, std::array<int, 4> want, const char* where) {
    for (size_t c = 0; c < 4; ++c) {
        EXPECT_NEAR(got[c], want[c], 3) << where << " channel " << c;
    }
}

// Flat particles land where the view puts them, half-transparent ones blend over the background.
TEST(ParticleDrawImage, FlatParticlesArePlacedAndBlended) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    setCurrentDevice(device);
    ParticleVisualSettings settings;
    const Frame frame = drawFrame(device, 0x0000FFFFu, [&](BatchParticleSink& sink) {
        sink.beginEffect(settings, 1.0f);
        sink.particle(item(-2, 2, 1, {1, 0, 0, 1}));    // 8 px red square centred on (16, 16)
        sink.particle(item(2, -2, 1, {0, 1, 0, 0.5f})); // half-green square centred on (48, 48)
        ParticleRenderItem turned = item(2, 2, 2, {1, 1, 1, 1}); // 16 px white square at (48, 16), on its corner
        turned.rotation = 0.78539816f;
        sink.particle(turned);
        sink.endEffect();
    });
    // The frame reads back top row first, as the batch renderer lays out pixels.
    expectNear(pixel(frame.image, 16, 16), {255, 0, 0, 255}, "red centre");
    expectNear(pixel(frame.image, 48, 48), {0, 128, 128, 255}, "green over blue");
    expectNear(pixel(frame.image, 32, 32), {0, 0, 255, 255}, "background");
    expectNear(pixel(frame.image, 21, 16), {0, 0, 255, 255}, "beyond the red square's edge");
    // The turned square reaches past its upright edge along the axes and leaves its upright corners.
    expectNear(pixel(frame.image, 48 + 10, 16), {255, 255, 255, 255}, "turned square's tip");
    expectNear(pixel(frame.image, 48 + 7, 16 + 7), {0, 0, 255, 255}, "turned square's upright corner");
    expectNear(pixel(frame.image, 48, 16), {255, 255, 255, 255}, "turned square's centre");
    EXPECT_EQ(frame.draws, 1u);
    device->shutdown();
    setCurrentDevice(nullptr);
}

// The 2-D sink shapes quads as the 3-D renderer does: a stretched particle is a bar reaching back along
// its movement, its head at the particle.
TEST(ParticleDrawImage, StretchedParticlesReachBackAlongTheirMovement) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    setCurrentDevice(device);
    ParticleVisualSettings settings;
    settings.motionStretch = ScalarCurve{0.5f};
    const Frame frame = drawFrame(device, 0x0000FFFFu, [&](BatchParticleSink& sink) {
        sink.beginEffect(settings, 1.0f);
        ParticleRenderItem moving = item(0, 2, 1, {1, 1, 1, 1}); // 8 px square at (32, 16)
        moving.stretch = Vector3{2.0f, 0.0f, 0.0f};              // 16 px back along x: pixels 12..36
        sink.particle(moving);
        sink.endEffect();
    });
    expectNear(pixel(frame.image, 14, 16), {255, 255, 255, 255}, "tail");
    expectNear(pixel(frame.image, 34, 16), {255, 255, 255, 255}, "head");
    expectNear(pixel(frame.image, 39, 16), {0, 0, 255, 255}, "ahead of the head");
    expectNear(pixel(frame.image, 9, 16), {0, 0, 255, 255}, "behind the tail");
    expectNear(pixel(frame.image, 24, 22), {0, 0, 255, 255}, "beside the bar");
    device->shutdown();
    setCurrentDevice(nullptr);
}

// A playing effect drawn with the dot texture: bright in the middle of each particle, dark at its rim.
TEST(ParticleDrawImage, AnEffectDrawsTexturedDots) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    setCurrentDevice(device);
    EmitterSettings emitter;
    emitter.maxParticles = 1;
    emitter.lifetimeBase = ScalarCurve{100.0f};
    auto burst = std::make_shared<BurstEmissionModule>();
    burst->bursts.push_back(Burst{0.0f, 1});
    emitter.modules.push_back(burst);
    ParticleVisualSettings visual;
    visual.particleSize = 4.0f; // 32 pixels
    visual.image = "dot";
    EffectInstance effect(emitter, visual);
    effect.update(0.1f);
    ASSERT_EQ(effect.emitter.particles.size(), 1u);
    std::shared_ptr<GpuTexture> dot = makeParticleDotTexture(*device, 32);
    ASSERT_NE(dot, nullptr);
    const Frame frame = drawFrame(device, 0x000000FFu, [&](BatchParticleSink& sink) {
        sink.setTextureLookup([&](const std::string& name) { return name == "dot" ? dot : nullptr; });
        effect.collectDrawData(sink);
        EXPECT_EQ(sink.quadCount(), 1u);
    });
    const Vector3 at = sideView().transformPoint(effect.emitter.particles[0].position);
    const auto x = static_cast<uint32_t>(std::lround(at.x));
    const auto y = static_cast<uint32_t>(std::lround(at.y));
    const auto centre = pixel(frame.image, x, y);
    EXPECT_GT(centre[0], 220);
    EXPECT_EQ(centre[0], centre[2]); // white
    const auto rim = pixel(frame.image, x + 15, y);
    EXPECT_LT(rim[0], 40);
    const auto outside = pixel(frame.image, x + 20, y);
    EXPECT_EQ(outside[0], 0);
    const std::string reference = test::sourcePath("tests/effects/images/textured_dot.png");
    test::RgbaImage expected;
    if (!test::readPng(reference, &expected)) {
        ASSERT_TRUE(test::writePng(reference, frame.image));
        std::printf("reference %s written: review it by eye\n", reference.c_str());
    } else {
        ASSERT_EQ(expected.pixels.size(), frame.image.pixels.size());
        int worst = 0;
        for (size_t i = 0; i < expected.pixels.size(); ++i) {
            worst = std::max(worst, std::abs(static_cast<int>(expected.pixels[i]) - frame.image.pixels[i]));
        }
        EXPECT_LE(worst, 2);
    }
    dot.reset();
    device->shutdown();
    setCurrentDevice(nullptr);
}

// Image names from effect files are looked up only as plain file names of the image folder.
TEST(ParticleDraw, ImageFileNames) {
    const struct {
        std::string image;
        std::string file;
    } cases[] = {
        {"smoke", "smoke.png"},       {"smoke.png", "smoke.png"}, {"glow.KTX", "glow.KTX"},
        {"spark_2-b", "spark_2-b.png"}, {"a.b", "a.b.png"},       {"", ""},
        {"../secret", ""},            {"a/b", ""},                {"a\\b", ""},
        {"/etc/passwd", ""},          {".hidden", ""},            {"x..png", ""},
        {"C:smoke", ""},              {"sm oke", ""},             {std::string(65, 'a'), ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(particleImageFileName(c.image), c.file) << c.image;
    }
}

// A particle image file of the folder is drawn instead of the built-in shape; names without a file, names
// that are not plain file names and files that do not decode fall back to the shapes.
TEST(ParticleDrawImage, ImageFilesOfTheFolderAreDrawn) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    setCurrentDevice(device);
    installTextureLoaderHook();
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("ql_particle_images_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    // 8 x 8 red at half alpha: the loader premultiplies it, so it draws as half red over black.
    ASSERT_TRUE(test::writePng((folder / "half_red.png").string(),
                               test::RgbaImage{8, 8, [] {
                                   std::vector<uint8_t> p;
                                   for (int i = 0; i < 64; ++i) p.insert(p.end(), {255, 0, 0, 128});
                                   return p;
                               }()}));
    {
        std::FILE* junk = std::fopen((folder / "broken.png").string().c_str(), "wb");
        ASSERT_NE(junk, nullptr);
        std::fputs("not a png", junk);
        std::fclose(junk);
    }
    ParticleTextures textures(device, 32, folder.string());
    const auto file = textures.find("half_red");
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(file->desc().width, 8u);
    const auto dot = textures.find("dot");
    EXPECT_NE(dot, file);
    EXPECT_EQ(textures.find("missing"), dot);
    EXPECT_EQ(textures.find("../half_red"), dot);
    EXPECT_EQ(textures.filesLoaded(), 1u);
    textures.find("broken"); // reported by the loader; whatever it gives, nothing is drawn from it below
    ParticleVisualSettings visual;
    visual.image = "half_red";
    const Frame frame = drawFrame(device, 0x000000FFu, [&](BatchParticleSink& sink) {
        sink.setTextureLookup([&](const std::string& name) { return textures.find(name); });
        sink.beginEffect(visual, 1.0f);
        sink.particle(item(0, 0, 2, {1, 1, 1, 1})); // 16 px square on the centre
        sink.endEffect();
    });
    expectNear(pixel(frame.image, 32, 32), {128, 0, 0, 255}, "file texel, premultiplied");
    expectNear(pixel(frame.image, 32 + 6, 32 - 6), {128, 0, 0, 255}, "near the corner: the file has no rim");
    expectNear(pixel(frame.image, 32 + 12, 32), {0, 0, 0, 255}, "outside the quad");

    // The shipped particle folder holds the smoke image of the effect library.
    ParticleTextures shipped(device, 32, test::sourcePath("content/textures/particles"));
    ASSERT_NE(shipped.find("smoke"), nullptr);
    EXPECT_EQ(shipped.filesLoaded(), 1u);
    EXPECT_EQ(shipped.find("smoke")->desc().width, 32u);
    textures.clear();
    shipped.clear();
    std::filesystem::remove_all(folder);
    device->shutdown();
    setCurrentDevice(nullptr);
}

// The image folder is read through the file system: with a content folder mounted, a relative folder is
// one inside the content (whatever the working folder), and a file missing there falls back to the shape.
TEST(ParticleDraw, ImageFoldersAreReadThroughTheFileSystem) {
    const std::shared_ptr<ql3dContext> device = createNullContext();
    installTextureLoaderHook();
    test::TempDir content;
    std::filesystem::create_directories(content.file("textures/particles"));
    ASSERT_TRUE(test::writePng(content.file("textures/particles/wide.png"),
                               test::RgbaImage{8, 4, std::vector<uint8_t>(8 * 4 * 4, 255)}));
    VirtualFileSystem& files = *VirtualFileSystem::instance();
    const std::string before = files.workingDirectory();
    files.setPrimary(content.path());

    ParticleTextures textures(device, 32, "textures/particles");
    const auto wide = textures.find("wide");
    ASSERT_NE(wide, nullptr);
    EXPECT_EQ(wide->desc().width, 8u) << "the content's image";
    EXPECT_EQ(wide->desc().height, 4u);
    const auto missing = textures.find("missing");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->desc().width, 32u) << "the built-in dot";
    EXPECT_EQ(textures.filesLoaded(), 1u);
    ParticleTextures real(device, 32, content.file("textures/particles"));
    EXPECT_EQ(real.find("wide")->desc().width, 8u) << "a real folder as itself";
    textures.clear();
    real.clear();

    if (before.empty()) {
        files.reset();
    } else {
        files.setPrimary(before);
    }
}

} // namespace
} // namespace ql
