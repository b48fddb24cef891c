/*
 * Runs the batch renderer on a null device and looks at what it records, hands on or refuses. Test
 * doubles act as its partners: a vertex sink that receives triangle strips instead of batches, a
 * display root that pretends to empty the glyph atlas while drawing, and an encoder that logs
 * bindings and draws. Tests that add shapes begin a frame first, because the clip is limited by
 * the size of the target. The other tests check atlas growth, the draw sequence, the built-in
 * texture and the blend factors.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "GlTestSupport.h"
#include "render/BatchRenderer.h"
#include "render/RenderContextStack.h"
#include "render/StripMeshSink.h"
#include "render/device/RenderEncoder.h"
#include "render/device/null/NullContext.h"

namespace ql {
namespace {

constexpr std::array<float, 4> kWhite{1, 1, 1, 1};

// ---- Vertex sink

struct RecordingSink : StripMeshSink {
    bool accept = true;
    int shapes = 0;
    std::vector<int> strips; // triangles per announced strip (2 for a quad)
    std::vector<BatchPoint> vertices;
    // The count rises before the answer, so a refused shape is counted as well; after a false
    // answer no strips may follow.
    bool beginTextureHolder(const std::shared_ptr<GpuTexture>&, uint32_t, const QuadRect&) override {
        ++shapes;
        return accept;
    }
    // A quad is a strip of 2 triangles, so the rule of n + 2 vertices covers it too: 4 for a quad,
    // 3 for a lone triangle.
    void announceQuad() override { strips.push_back(2); }
    void announceStrip(int n) override { strips.push_back(n); }
    void addVertex(float x, float y, float, float, const std::array<float, 4>&) override { vertices.push_back({x, y}); }
};

TEST(BatchFrame, AnInstalledSinkTakesTheStripsAndNothingIsRecorded) {
    BatchRenderer renderer(createNullContext());
    renderer.beginFrame(64, 64);
    RecordingSink sink;
    renderer.setVertexSink(&sink);
    renderer.addQuad(nullptr, 0, {0, 0, 10, 20}, kWhite);
    const BatchPoint triangle[3] = {{0, 0}, {8, 0}, {0, 8}};
    renderer.addTriangles(nullptr, 0, triangle, nullptr, 3, kWhite);
    renderer.addRingSector(nullptr, 0, {32, 32}, 4, 8, 0, 0.5f, kWhite);
    EXPECT_EQ(renderer.batchCount(), 0u);
    EXPECT_EQ(sink.shapes, 3);
    ASSERT_GE(sink.strips.size(), 3u);
    EXPECT_EQ(sink.strips[0], 2);
    EXPECT_EQ(sink.strips[1], 1);
    size_t expected = 0;
    for (int n : sink.strips) expected += static_cast<size_t>(n) + 2;
    EXPECT_EQ(sink.vertices.size(), expected); // every strip gets n + 2 vertices
    // The quad in strip order: a corner, its two neighbours, then the opposite corner.
    EXPECT_FLOAT_EQ(sink.vertices[0].x, 0);
    EXPECT_FLOAT_EQ(sink.vertices[1].x, 10);
    EXPECT_FLOAT_EQ(sink.vertices[2].y, 20);
    EXPECT_FLOAT_EQ(sink.vertices[3].x, 10);
    EXPECT_FLOAT_EQ(sink.vertices[3].y, 20);

    sink.accept = false; // a refused shape gets no strips
    const size_t before = sink.vertices.size();
    renderer.addQuad(nullptr, 0, {0, 0, 10, 10}, kWhite);
    EXPECT_EQ(sink.vertices.size(), before);
    // The sink is passed by plain pointer and has to live as long as it is installed; null brings
    // back recording into batches.
    renderer.setVertexSink(nullptr);
    renderer.addQuad(nullptr, 0, {0, 0, 10, 10}, kWhite);
    EXPECT_EQ(renderer.batchCount(), 1u);
}

// ---- Clip and cull

struct CullCase {
    const char* name;
    QuadRect clip;
    QuadRect quad;
    bool recorded;
};

class CullTest : public ::testing::TestWithParam<CullCase> {};

TEST_P(CullTest, QuadsOutsideTheClipAreDropped) {
    BatchRenderer renderer(createNullContext());
    renderer.beginFrame(64, 64);
    renderer.setClipRect(true, GetParam().clip);
    // Counted after the clip is set, so that whatever setting it may record is not taken for the
    // quad.
    const size_t commands = renderer.batchCount();
    renderer.addQuad(nullptr, 0, GetParam().quad, kWhite);
    EXPECT_EQ(renderer.batchCount() - commands, GetParam().recorded ? 1u : 0u);
}

// Sharing an edge is not enough: a quad from x = 30 covers nothing of a clip that ends at 30. An
// empty clip drops even a quad over the whole target. In the last case the clip is cut to 0..64,
// which leaves 4 pixels of the quad 60..70 in each direction. The case names become part of the
// test names, so they must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(Cases, CullTest,
                         ::testing::Values(CullCase{"inside", {10, 10, 30, 30}, {12, 12, 20, 20}, true},
                                           CullCase{"overlapping", {10, 10, 30, 30}, {25, 25, 40, 40}, true},
                                           CullCase{"touching_right_edge", {10, 10, 30, 30}, {30, 10, 40, 20}, false},
                                           CullCase{"touching_top_edge", {10, 10, 30, 30}, {10, 0, 20, 10}, false},
                                           CullCase{"beyond_the_target", {0, 0, 64, 64}, {70, 0, 80, 10}, false},
                                           CullCase{"empty_clip", {20, 20, 20, 40}, {0, 0, 64, 64}, false},
                                           CullCase{"clip_past_the_target_is_clamped", {-50, -50, 500, 500},
                                                    {60, 60, 70, 70}, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(BatchFrame, ALogicalClipIsScaledOffsetAndCutToTheCurrentClip) {
    BatchRenderer renderer(createNullContext());
    renderer.setScale(2);
    renderer.beginFrameWithOffset(100, 80, 10, 0, 4, 0);
    EXPECT_TRUE(renderer.clipToLogicalRect(true, 5, 5, 20, 100));
    EXPECT_FLOAT_EQ(renderer.clip().left, 20);   // 2 x 5 + 10
    EXPECT_FLOAT_EQ(renderer.clip().top, 14);    // 2 x 5 + 4
    EXPECT_FLOAT_EQ(renderer.clip().right, 50);  // 2 x 20 + 10
    EXPECT_FLOAT_EQ(renderer.clip().bottom, 80); // cut to the target
    const QuadRect saved = renderer.clip();
    // 2 x 30 + 10 = 70 lies beyond the current right edge of 50, so nothing is left and the call
    // answers false.
    EXPECT_FALSE(renderer.clipToLogicalRect(true, 30, 0, 40, 10)); // wholly right of the current clip
    renderer.addQuad(nullptr, 0, {0, 0, 100, 80}, kWhite);
    renderer.setClipRect(true, saved);
    const size_t before = renderer.batchCount();
    renderer.addQuad(nullptr, 0, {0, 0, 100, 80}, kWhite);
    EXPECT_EQ(renderer.batchCount(), before + 1);
}

// ---- renderFrame

struct CountingRoot : IDisplayRoot {
    std::vector<uint32_t> sequences;
    std::vector<float> arguments;
    int resetsLeft = 0; // draws that empty the glyph atlas
    uint32_t generation = 0;
    int grows = 0;
    // Notes the call, draws one quad and, while resets are left, raises the generation. That
    // change during a drawing is what tells renderFrame that glyphs already drawn may have lost
    // their place in the atlas.
    void drawRoot(BatchRenderer& renderer, uint32_t sequence, float argument) override {
        sequences.push_back(sequence);
        arguments.push_back(argument);
        renderer.addQuad(nullptr, 0, {0, 0, 10, 10}, kWhite);
        if (resetsLeft > 0) {
            --resetsLeft;
            ++generation;
        }
    }
    uint32_t glyphAtlasGeneration() const override { return generation; }
    void growGlyphAtlas() override { ++grows; }
};

struct RetryCase {
    const char* name;
    int resets;
    size_t draws;
    int grows;
};

class RenderFrameTest : public ::testing::TestWithParam<RetryCase> {};

TEST_P(RenderFrameTest, AFrameThatEmptiedTheGlyphAtlasIsDrawnOnceMore) {
    BatchRenderer renderer(createNullContext());
    CountingRoot root;
    root.resetsLeft = GetParam().resets;
    renderer.setDisplayRoot(&root);
    renderer.beginFrame(64, 64);
    renderer.addQuad(nullptr, 0, {20, 20, 30, 30}, kWhite); // recorded before the frame: dropped
    renderer.renderFrame(0.25f);
    ASSERT_EQ(root.sequences.size(), GetParam().draws);
    EXPECT_EQ(root.sequences[0], 1024u);
    EXPECT_EQ(root.sequences.back(), 1024u); // a second drawing keeps the frame's sequence
    EXPECT_FLOAT_EQ(root.arguments[0], 0.25f);
    if (root.arguments.size() > 1) {
        EXPECT_FLOAT_EQ(root.arguments[1], 0.0f); // time passes once
    }
    EXPECT_EQ(root.grows, GetParam().grows);
    EXPECT_EQ(renderer.batchCount(), 0u); // flushed
    renderer.renderFrame(0.25f);
    EXPECT_EQ(root.sequences.back(), 2048u);
}

// Without a reset the frame is drawn once, with one reset twice. With two, the second drawing
// empties the atlas as well; instead of a third drawing the atlas is grown.
INSTANTIATE_TEST_SUITE_P(Cases, RenderFrameTest,
                         ::testing::Values(RetryCase{"steady", 0, 1, 0}, RetryCase{"emptied_once", 1, 2, 0},
                                           RetryCase{"emptied_twice_grows_the_atlas", 2, 2, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

// A height below 2048 is doubled and capped, so 1500 gives 2048 and not 3000; the width moves only
// once the height has reached 2048. A size with a side of 0 comes back unchanged, and so does 4096
// x 4096, which is not shrunk to the limit.
TEST(BatchFrame, TheGlyphAtlasGrowsHigherFirstThenWiderUpTo2048) {
    const struct {
        int width, height, grownWidth, grownHeight;
    } cases[] = {
        {512, 512, 512, 1024},     {512, 1500, 512, 2048},   {512, 2048, 1024, 2048},
        {1500, 2048, 2048, 2048},  {2048, 2048, 2048, 2048}, {4096, 4096, 4096, 4096},
        {0, 512, 0, 512},          {512, 0, 512, 0},
    };
    for (const auto& c : cases) {
        const auto [width, height] = grownGlyphAtlasSize(c.width, c.height);
        EXPECT_EQ(width, c.grownWidth) << c.width << "x" << c.height;
        EXPECT_EQ(height, c.grownHeight) << c.width << "x" << c.height;
    }
}

TEST(BatchFrame, TheDrawSequenceIsTheNextMultipleOf1024) {
    BatchRenderer renderer(createNullContext());
    CountingRoot root;
    renderer.setDisplayRoot(&root);
    renderer.beginFrame(64, 64);
    for (int i = 0; i < 3; ++i) renderer.renderFrame(0);
    EXPECT_EQ(root.sequences, (std::vector<uint32_t>{1024, 2048, 3072}));
}

// ---- Built-in texture and blend modes

TEST(BatchFrame, TheBuiltinTextureIsAGammaRampOverTwoRows) {
    const auto t = BatchRenderer::builtinTextureTexels();
    // A row is 256 texels of 2 bytes, hence 512. The first byte is the ramp; the second is 255 in
    // row 0 and 0 in row 1.
    auto texel = [&](int column, int row) { return std::array<int, 2>{t[row * 512 + column * 2], t[row * 512 + column * 2 + 1]}; };
    EXPECT_EQ(texel(0, 0), (std::array<int, 2>{0, 255}));
    EXPECT_EQ(texel(0, 1), (std::array<int, 2>{0, 0}));
    EXPECT_EQ(texel(255, 0), (std::array<int, 2>{255, 255}));
    EXPECT_EQ(texel(255, 1), (std::array<int, 2>{255, 0}));
    // A linear ramp would give 128 here; 255 x (128 / 255)^(1 / 2.2) is about 186.4.
    EXPECT_EQ(texel(128, 0)[0], 186);
    BatchRenderer renderer(createNullContext());
    const auto& texture = renderer.builtinTexture();
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(renderer.builtinTexture(), texture); // made once
}

TEST(BatchFrame, BlendModesTakeTheirFactors) {
    struct Row {
        uint32_t mode;
        BlendFactors f;
    };
    const Row rows[] = {
        {0x000, {true, 1, 1, 5, 5}}, {0x080, {true, 1, 0, 1, 1}}, {0x100, {true, 6, 6, 5, 5}},
        {0x180, {true, 1, 1, 3, 3}}, {0x280, {true, 4, 4, 5, 5}}, {0x300, {true, 1, 1, 5, 5}},
        {0x380, {true, 1, 1, 5, 5}},
    };
    for (const Row& row : rows) {
        // The mode sits in the bits from 0x80 up, and the material number 8 in the low bits must
        // not change the factors. 0x200 is not among the rows because it switches blending off,
        // which is checked on its own below.
        const BlendFactors f = blendFactorsFor(row.mode | 8);
        EXPECT_EQ(f.enabled, row.f.enabled) << row.mode;
        EXPECT_EQ(f.sourceColour, row.f.sourceColour) << row.mode;
        EXPECT_EQ(f.sourceAlpha, row.f.sourceAlpha) << row.mode;
        EXPECT_EQ(f.destinationColour, row.f.destinationColour) << row.mode;
        EXPECT_EQ(f.destinationAlpha, row.f.destinationAlpha) << row.mode;
    }
    EXPECT_FALSE(blendFactorsFor(0x200).enabled);
}

// ---- Custom materials

class BindingEncoder : public ql3dRenderEncoder {
public:
    // Uniforms, textures and plain draws are logged; the other overrides are empty, so pipeline,
    // depth and vertex buffer calls do not show up in the list compared at the end.
    BindingEncoder() : ql3dRenderEncoder(nullptr, nullptr, nullptr) {}
    void waitForFence(const std::shared_ptr<GpuFence>&) override {}
    void updateFence(const std::shared_ptr<GpuFence>&) override {}
    void setPipelineState(const std::shared_ptr<RenderPipelineState>&) override {}
    void setDepthStencilState(const std::shared_ptr<DepthStencilState>&) override {}
    void setVertexBuffer(const std::shared_ptr<GpuBuffer>&, uint64_t, uint32_t) override {}
    void setVertexUniformBuffer(const std::shared_ptr<GpuBuffer>& b, uint64_t, uint32_t i) override {
        calls.push_back("vuniform " + std::to_string(i) + " " + std::to_string(b ? b->length() : 0));
    }
    void setFragmentUniformBuffer(const std::shared_ptr<GpuBuffer>& b, uint64_t, uint32_t i) override {
        calls.push_back("funiform " + std::to_string(i) + " " + std::to_string(b ? b->length() : 0));
    }
    void setVertexTexture(const std::shared_ptr<GpuTexture>&, uint32_t i) override { calls.push_back("vtexture " + std::to_string(i)); }
    void setFragmentTexture(const std::shared_ptr<GpuTexture>&, uint32_t i) override {
        calls.push_back("ftexture " + std::to_string(i));
    }
    void setFragmentSamplerState(const std::shared_ptr<SamplerState>&, uint32_t) override {}
    void setStencilReference(uint32_t, uint32_t) override {}
    void setDepthBias(float, float, float) override {}
    void draw(uint32_t, uint32_t, uint32_t, uint32_t) override { calls.push_back("draw"); }
    void drawIndexed(uint32_t, uint32_t, uint32_t, const std::shared_ptr<GpuBuffer>&, uint64_t, uint32_t) override {}
    void setBlendColor(float, float, float, float) override {}
    std::vector<std::string> calls;
};

TEST(BatchFrame, CustomMaterialsBindTheirUniformsAndTexturesWithTheirBatches) {
    // Slot 0 is material 20 and slot 15 is material 80, which makes one slot for every 4 numbers;
    // 8 lies below the range and 84 above it. The blend bit 0x80 does not affect the slot.
    EXPECT_EQ(BatchState::customSlotOf(20), 0);
    EXPECT_EQ(BatchState::customSlotOf(80 | 0x80), 15);
    EXPECT_EQ(BatchState::customSlotOf(8), -1);
    EXPECT_EQ(BatchState::customSlotOf(84), -1);

    auto device = createNullContext();
    BatchRenderer renderer(device);
    // Gives the same kind of pipeline for any material asked for. The lambda holds device by
    // reference, so device has to stay alive while the renderer may call it.
    renderer.setPipelineResolver(
        [&](uint32_t, bool) { return device->createRenderPipeline(RenderPipelineDesc{}); });
    const float tint[4] = {1, 0, 0, 1};
    renderer.setFragmentUniforms(24, tint, sizeof tint);
    const float small[1] = {2};
    // The first call stored 4 floats, 16 bytes; these 4 bytes do not shrink the block, which is
    // why the encoder sees "funiform 0 16" at the end.
    renderer.setFragmentUniforms(24, small, sizeof small); // the block keeps its largest length
    TextureDesc desc;
    desc.width = desc.height = 2;
    renderer.setCustomMaterialTexture(24, false, 3, device->createTextureWithData(desc, MappedBuffer(), 8));
    {
        test::ErrorTexts errors;
        // Material 8 has no slot, so its uniforms are reported as an error, and its batch below
        // draws without any binding.
        renderer.setVertexUniforms(8, tint, sizeof tint); // not a custom material
        EXPECT_TRUE(errors.contains("not a custom material"));
    }
    auto encoder = std::make_shared<BindingEncoder>();
    // flush sends its draws to the encoder pushed here, so the push has to come before it; the pop
    // afterwards keeps the context stack balanced.
    pushRenderContext(encoder);
    renderer.beginFrame(64, 64);
    renderer.addQuad(nullptr, 24, {0, 0, 10, 10}, kWhite);
    renderer.addQuad(nullptr, 8, {20, 0, 30, 10}, kWhite);
    renderer.flush();
    popRenderContext();
    // Two materials make two batches. The bindings of material 24 come before its draw, and the
    // batch of material 8 adds a draw only.
    EXPECT_EQ(encoder->calls, (std::vector<std::string>{"funiform 0 16", "ftexture 3", "draw", "draw"}));
}

} // namespace
} // namespace ql
