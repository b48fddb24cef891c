/*
 * Drives the statistics overlay on a null device: scope colours, the scale bar, counters with
 * their histories, and the shader stages and pipelines it draws with. StatsOverlay is a single
 * shared instance, so its state carries over from test to test, and the tests that depend on its
 * stages or counters call setUp first. setUp takes a font and two text stages and configures the
 * counters; ensureGpuObjects then builds pipelines and depth state for a given target. Counter
 * writes go through free functions that work only while statistics are enabled, and
 * sampleFrameStatistics moves the current values into the histories.
 */
#include <gtest/gtest.h>

#include "core/RandomDirection.h"

#include <memory>

#include "render/device/OverlayCanvas.h"
#include "render/device/ShaderLibrary.h"
#include "render/device/StatsOverlay.h"
#include "render/device/null/NullContext.h"

namespace ql {
namespace {

// A font that is only its glyph atlas, of a chosen pixel format.
class StatsTestAtlasFont final : public OverlayFont {
public:
    StatsTestAtlasFont(ql3dContext& device, uint32_t format) {
        TextureDesc desc;
        desc.width = desc.height = 4;
        desc.pixelFormat = format;
        atlas_ = device.createTextureWithData(desc, MappedBuffer(), 4);
    }
    int overlayLineHeight() const override { return 8; }
    int overlayBaseline() const override { return 7; }
    std::shared_ptr<GpuTexture> overlayTexture() const override { return atlas_; }
    // Yields no glyphs and a zero size, but still writes each output, so a caller never reads
    // values left from an earlier layout.
    void layoutGlyphs(std::string_view, std::vector<OverlayGlyph>& out, float& width, float& height) const override {
        out.clear();
        width = height = 0;
    }

private:
    std::shared_ptr<GpuTexture> atlas_;
};

// Makes a null device with the content shaders loaded and installs it as the current device, which
// is where the overlay gets its flat stages from. The directory setting is global and is changed
// only around the load.
struct OverlayFixture : ::testing::Test {
    void SetUp() override {
        setShaderLibraryDirectory(QL_CONTENT_SHADER_DIR);
        device = createNullContext();
        device->loadShaderLibraries();
        setShaderLibraryDirectory("shaders");
        setCurrentDevice(device);
    }
    void TearDown() override {
        // Both the enabled flag and the current device are global, so they are cleared here to
        // keep one test from reaching into the next.
        setStatsEnabled(false);
        setCurrentDevice(nullptr);
    }
    std::shared_ptr<ql3dContext> device;
};

// A scope's colour is 0x77000000 ORed with three random draws in order (wide, middle, low range), taken
// once per id.
TEST_F(OverlayFixture, AScopesColourComesFromThreeDrawsInOrderAndIsKept) {
    // The test makes the three draws itself, then rewinds the seed so that the overlay repeats
    // them. They are separate statements because the operands of a single a | b | c expression
    // could be evaluated in another order and give other values.
    randomSeed = 12345;
    const uint32_t a = static_cast<uint32_t>(randomIntBetween(0, 0xFF0000));
    const uint32_t b = static_cast<uint32_t>(randomIntBetween(0, 0xFF00));
    const uint32_t c = static_cast<uint32_t>(randomIntBetween(0, 0xFF));
    randomSeed = 12345;
    StatsOverlay& overlay = StatsOverlay::instance();
    constexpr uint32_t kId = 0x5C0BE001u; // an id no other test shows
    // The first draw can also set bits in the two lower bytes, so the OR mixes the draws and does
    // not pack three independent channels.
    EXPECT_EQ(overlay.scopeColour(kId), 0x77000000u | a | b | c);
    // The colour alone would not prove that it was remembered, so the seed is compared as well: an
    // unchanged seed means that no random number was used.
    const uint32_t seed = randomSeed;
    EXPECT_EQ(overlay.scopeColour(kId), 0x77000000u | a | b | c);
    EXPECT_EQ(randomSeed, seed) << "a known id draws nothing";
}

// The scale bar is span x 0.125 of the screen high, also past the screen; its colour goes from green to
// red and stays red past 8 ms.
TEST(StatsScaleBarTest, HeightFollowsTheSpanAndTheColourStaysInItsBytes) {
    // With a 768 high screen, a span of 4 gives 4 x 0.125 x 768 = 384, and 16 gives 1536, twice
    // the screen. At 4 the colour is halfway: red is 255 / 2 cut down to 0x7F and green is the
    // remainder, 0x80. The span of 16 guards against red running over into the alpha byte.
    const struct {
        double span;
        float height;
        uint32_t argb;
    } cases[] = {
        {0.0, 0.0f, 0xFF00FF00u},
        {4.0, 384.0f, 0xFF7F8000u},
        {8.0, 768.0f, 0xFFFF0000u},
        {16.0, 1536.0f, 0xFFFF0000u},
    };
    for (const auto& c : cases) {
        const StatsScaleBar bar = statsScaleBar(c.span, 768.0f);
        EXPECT_FLOAT_EQ(bar.height, c.height) << c.span;
        EXPECT_EQ(bar.argb, c.argb) << c.span;
    }
}

TEST_F(OverlayFixture, CountersAreWrittenOnlyWhileEnabled) {
    StatsOverlay& overlay = StatsOverlay::instance();
    overlay.setUp(nullptr, nullptr, nullptr);
    setStatsEnabled(false);
    setStatCounter(0, 60);
    addStatCounter(0, 1);
    EXPECT_EQ(statCounter(0), 0);
    EXPECT_FALSE(statCounterSet(0));
    setStatsEnabled(true);
    setStatCounter(0, 60);
    // Adding works on the value just set, so 60 + 2 gives 62; the 60 and 1 written while disabled
    // leave no trace.
    addStatCounter(0, 2);
    setStatCounter(kStatCounterCount, 1); // out of range: ignored
    setStatCounter(-1, 1);
    EXPECT_EQ(statCounter(0), 62);
    EXPECT_TRUE(statCounterSet(0));
    overlay.clearCounters();
    EXPECT_EQ(statCounter(0), 0);
    // Clearing zeroes the value but keeps the mark that the counter has been written, so a counter
    // at zero can still be told from one never used.
    EXPECT_TRUE(statCounterSet(0));
}

TEST_F(OverlayFixture, SetUpConfiguresTheCountersAndHistoriesKeepTheLastHundred) {
    StatsOverlay& overlay = StatsOverlay::instance();
    auto library = device->shaderLibrary();
    // Atlas format 265 selects the fragment constant 401 checked below; the next test uses 264 and
    // expects 402 instead.
    const auto font = std::make_shared<StatsTestAtlasFont>(*device, 265);
    overlay.setUp(font, library->getProgramByName("sprite_vert"), library->getProgramByName("sprite_frag"));
    EXPECT_EQ(overlay.canvas().font(), font);
    // A sample of the counters, including both directions of worseWhenHigher, hidden ones, and one
    // whose graph does not start at zero.
    const struct {
        int index;
        int32_t minimum;
        int32_t maximum;
        bool worse;
        bool shown;
    } cases[] = {{0, 0, 120, false, true},  {1, 0, 160, true, false}, {5, 0, 32, true, true},
                 {12, 0, 10, true, false}, {13, 50, 1500, false, true}, {16, 0, 100000, false, true},
                 {18, 0, 10000, true, true}};
    for (const auto& c : cases) {
        const auto& counter = overlay.counter(c.index);
        EXPECT_EQ(counter.graphMinimum, c.minimum) << c.index;
        EXPECT_EQ(counter.graphMaximum, c.maximum) << c.index;
        EXPECT_EQ(counter.worseWhenHigher, c.worse) << c.index;
        EXPECT_EQ(counter.shown, c.shown) << c.index;
    }
    ASSERT_EQ(overlay.counter(15).thresholds.size(), 2u);
    EXPECT_EQ(overlay.counter(15).thresholds[1].value, 8333);
    // The text pair is fetched again with the atlas's constant; the flat pair by its own names.
    ASSERT_TRUE(overlay.textFragment());
    EXPECT_EQ(overlay.textFragment()->constants().count(401), 1u);
    // The specialised stage is an object of its own, so the plain sprite_frag that the library
    // hands out to others is not altered.
    EXPECT_NE(overlay.textFragment(), library->getProgramByName("sprite_frag"));
    ASSERT_TRUE(overlay.flatVertex());
    EXPECT_EQ(overlay.flatVertex()->name(), "color_vert");

    setStatsEnabled(true);
    // One sample more than the history holds, so that the oldest has to leave.
    for (int i = 1; i <= 101; ++i) {
        setStatCounter(0, i);
        overlay.sampleFrameStatistics();
    }
    const auto& counter = overlay.counter(0);
    EXPECT_EQ(counter.history[0], 2); // the first sample was pushed out
    EXPECT_EQ(counter.latest(), 101);
    EXPECT_EQ(counter.samples, 101);
    // The average covers only the 100 values still held, 2 to 101: their sum is 5150, and integer
    // division gives 51.
    EXPECT_EQ(counter.average(), (2 + 101) * 100 / 2 / 100);
    // The sample 1 has already left the history, so lowest and highest cover all samples taken,
    // unlike the average.
    EXPECT_EQ(counter.lowest, 1);
    EXPECT_EQ(counter.highest, 101);
}

// The text stages are asked again of the library that built them, not of whichever device is current.
TEST_F(OverlayFixture, TheTextPairComesFromTheLibraryOfItsStages) {
    setShaderLibraryDirectory(QL_CONTENT_SHADER_DIR);
    // A second device that is never made current, so stages taken from the current device's
    // library would fail the comparisons below.
    auto other = createNullContext();
    other->loadShaderLibraries();
    setShaderLibraryDirectory("shaders");
    auto otherLibrary = other->shaderLibrary();
    StatsOverlay& overlay = StatsOverlay::instance();
    overlay.setUp(std::make_shared<StatsTestAtlasFont>(*other, 264), otherLibrary->getProgramByName("sprite_vert"),
                  otherLibrary->getProgramByName("sprite_frag"));
    ASSERT_TRUE(overlay.textVertex() && overlay.textFragment());
    EXPECT_EQ(overlay.textVertex()->library(), otherLibrary);
    EXPECT_EQ(overlay.textFragment()->library(), otherLibrary);
    EXPECT_EQ(overlay.textFragment()->constants().count(402), 1u);
    ASSERT_TRUE(overlay.flatVertex());
    EXPECT_EQ(overlay.flatVertex()->library(), device->shaderLibrary()); // the flat pair is the device's
    // The overlay outlives this test, so it is given nulls in place of the other device's font and
    // stages before that device shuts down.
    overlay.setUp(nullptr, nullptr, nullptr);
    other->shutdown();
}

// The overlay lets go of the set-up device's stages, pipelines and depth state when that device shuts down.
TEST_F(OverlayFixture, TheSetUpDevicesObjectsGoWithItsShutdown) {
    StatsOverlay& overlay = StatsOverlay::instance();
    auto library = device->shaderLibrary();
    overlay.setUp(nullptr, library->getProgramByName("sprite_vert"), library->getProgramByName("sprite_frag"));
    auto target = device->createRenderTarget(64, 64, PixelFormat::kBgra8, PixelFormat::kDepth32Float, 2, 1, 1);
    ASSERT_TRUE(overlay.ensureGpuObjects(target->desc()));
    ASSERT_TRUE(overlay.flatVertex() && overlay.textVertex() && overlay.texturedPipeline());
    // The test drops its own target and library references and clears the current device before
    // the shutdown. The checks afterwards look at what the overlay itself still holds.
    target.reset();
    library.reset();
    setCurrentDevice(nullptr);
    device->shutdown();
    EXPECT_FALSE(overlay.textVertex());
    EXPECT_FALSE(overlay.flatFragment());
    EXPECT_FALSE(overlay.texturedPipeline());
    EXPECT_FALSE(overlay.overlayDepthState());
}

TEST_F(OverlayFixture, GpuObjectsAreMadeOnceForTheTarget) {
    StatsOverlay& overlay = StatsOverlay::instance();
    auto library = device->shaderLibrary();
    overlay.setUp(nullptr, library->getProgramByName("sprite_vert"), library->getProgramByName("sprite_frag"));
    auto target = device->createRenderTarget(64, 64, PixelFormat::kBgra8, PixelFormat::kDepth32Float, 2, 1, 1);
    ASSERT_TRUE(overlay.ensureGpuObjects(target->desc()));
    // This reference keeps the pipeline alive while desc points into it, and it is compared after
    // the second call below.
    auto textured = overlay.texturedPipeline();
    const RenderPipelineDesc& desc = textured->desc();
    EXPECT_EQ(desc.colorAttachments[0].sourceRgbBlendFactor, 4u);
    EXPECT_EQ(desc.colorAttachments[0].destinationAlphaBlendFactor, 5u);
    EXPECT_EQ(desc.vertexLayouts[0].stride, 36u);
    EXPECT_EQ(desc.vertexLayouts[0].attributes[2].offset, 20u);
    // In the sprite vertex block, offset starts at byte 64, which leaves 16 bytes up to the full
    // 80.
    EXPECT_EQ(desc.vertexUniformBlocks[0].blockSize, 80u);
    EXPECT_EQ(desc.depthFormat, PixelFormat::kDepth32Float);
    EXPECT_EQ(overlay.flatPipeline()->desc().fragmentFunction->name(), "color_frag");
    // Code 7 is what GL_ALWAYS converts to, so the stencil test lets every overlay pixel through
    // whatever the buffer holds.
    EXPECT_EQ(overlay.overlayDepthState()->desc().front.compare, 7u);
    EXPECT_EQ(overlay.overlayDepthState()->desc().front.writeMask, 0u); // the overlay writes no stencil
    EXPECT_EQ(overlay.overlayDepthState()->desc().back.writeMask, 0u);
    // A second call with the same target description must reuse the pipeline; an equal but new one
    // would fail the pointer comparison.
    ASSERT_TRUE(overlay.ensureGpuObjects(target->desc()));
    EXPECT_EQ(overlay.texturedPipeline(), textured);
}

} // namespace
} // namespace ql
