// Render-pass nodes drawn by the OpenGL ES device (surfaceless EGL) and read back: a UV texture copied,
// swizzled and blurred in two passes, compared with the same work done on the CPU. Skipped with one line
// on a machine without a driver.
//
// Texture rows are uploaded row 0 first and read back top row first; on this device row 0 of a texture
// is the bottom of the image, so a read-back frame is the texture's rows in reverse order.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "core/MappedBuffer.h"
#include "graph/FilterNodes.h"
#include "graph/FontPort.h"
#include "graph/FontRef.h"
#include "graph/GraphPort.h"
#include "graph/NodeGraph.h"
#include "graph/TextureSource.h"
#include "graph/UvTextureNode.h"
#include "render/device/CommandBuffer.h"
#include "render/device/gl/GlContext.h"

namespace ql {
namespace {

std::shared_ptr<GlContext> makeDevice() {
    setenv("EGL_PLATFORM", "surfaceless", 0);
    SurfaceConfig config;
    config.allowedGraphicsApi = GraphicsApi::kGles3;
    return std::static_pointer_cast<GlContext>(createGlContext(config));
}

// Publishes a fixed texture.
class ImageNode : public ReflectedObject {
public:
    ImageNode() {
        port = addTextureOutput(*this, &texture, "texture");
        markDirty();
    }
    const char* typeName() const override { return "Test|Image"; }
    void evaluate() override { port->bumpVersion(); }
    std::shared_ptr<GpuTexture> texture;
    TexturePort* port = nullptr;
};

struct Image {
    int w = 0, h = 0;
    std::vector<uint8_t> texels; // RGBA8, texture row 0 first
    const uint8_t* at(int x, int y) const { return &texels[(static_cast<size_t>(y) * w + x) * 4]; }
};

std::shared_ptr<GpuTexture> upload(ql3dContext& device, const Image& image) {
    TextureDesc desc;
    desc.width = static_cast<uint32_t>(image.w);
    desc.height = static_cast<uint32_t>(image.h);
    MappedBuffer data = MappedBuffer::createAnonymous(image.texels.size());
    std::memcpy(data.data(), image.texels.data(), image.texels.size());
    return device.createTextureWithData(desc, data, desc.width * 4);
}

// The node's output as texture rows (row 0 first).
Image readBack(GlContext& device, RenderPassNode& node, CommandBuffer& commands, size_t output = 0) {
    commands.commit();
    commands.waitUntilCompleted();
    Image out;
    out.w = node.width();
    out.h = node.height();
    std::vector<uint8_t> frame(static_cast<size_t>(out.w) * out.h * 4);
    auto* gl = static_cast<GlFramebuffer*>(node.target(output).get());
    EXPECT_TRUE(gl->readPixels(0, 0, static_cast<uint32_t>(out.w), static_cast<uint32_t>(out.h), frame.data(),
                               frame.size(), static_cast<uint32_t>(out.w) * 4));
    out.texels.resize(frame.size());
    const size_t row = static_cast<size_t>(out.w) * 4;
    for (int y = 0; y < out.h; ++y) {
        std::memcpy(&out.texels[static_cast<size_t>(y) * row], &frame[static_cast<size_t>(out.h - 1 - y) * row], row);
    }
    (void)device;
    return out;
}

int worstDifference(const Image& a, const Image& b) {
    if (a.w != b.w || a.h != b.h) return 256;
    int worst = 0;
    for (size_t i = 0; i < a.texels.size(); ++i) worst = std::max(worst, std::abs(a.texels[i] - b.texels[i]));
    return worst;
}

// The blur node's work on the CPU: five taps 1 4 6 4 1 along (dx, dy), clamped to the edge.
Image blur(const Image& in, int dx, int dy) {
    static const int weights[5] = {1, 4, 6, 4, 1};
    Image out = in;
    for (int y = 0; y < in.h; ++y) {
        for (int x = 0; x < in.w; ++x) {
            for (int c = 0; c < 4; ++c) {
                float sum = 0;
                for (int i = 0; i < 5; ++i) {
                    const int px = std::clamp(x + dx * (i - 2), 0, in.w - 1);
                    const int py = std::clamp(y + dy * (i - 2), 0, in.h - 1);
                    sum += static_cast<float>(weights[i]) * in.at(px, py)[c] / 255.0f;
                }
                out.texels[(static_cast<size_t>(y) * in.w + x) * 4 + c] =
                    static_cast<uint8_t>(std::lround(sum / 16.0f * 255.0f));
            }
        }
    }
    return out;
}

class RenderPassGlTest : public ::testing::Test {
protected:
    void SetUp() override {
        device_ = makeDevice();
        if (!device_) GTEST_SKIP() << "no OpenGL ES driver (EGL) on this machine: GL tests skipped";
        graph_ = NodeGraph::create();
        graph_->addLibrary(renderPassNodeLibrary());
        context_ = GraphRenderContext{device_, device_->mainCommandQueue()->commandBuffer()};
        graph_->setContext(&context_);
    }
    void TearDown() override {
        if (graph_) graph_->setContext(nullptr);
        graph_.reset();
        context_ = {};
        if (device_) device_->shutdown();
    }
    template <typename T>
    std::shared_ptr<T> add() {
        auto node = std::static_pointer_cast<T>(graph_->createNode(T::kTypeName));
        graph_->addNode(node);
        return node;
    }
    void link(ReflectedObject& from, ReflectedObject& to) {
        ASSERT_TRUE(graph_->link(*from.findOutput("texture"), *to.findInput("input")));
    }

    std::shared_ptr<GlContext> device_;
    std::shared_ptr<NodeGraph> graph_;
    GraphRenderContext context_;
};

TEST_F(RenderPassGlTest, UvTextureCopiedAndSwizzled) {
    auto uv = add<UvTextureNode>();
    uv->tilesX = 2;
    uv->vStart = 0.25f;
    auto copy = add<PlainFilterNode>();
    auto swizzle = add<IntQuadFilterNode>();
    swizzle->k = {2, 1, 0, 7}; // blue and red swapped, alpha forced to 1
    link(*uv, *copy);
    link(*uv, *swizzle);
    ASSERT_TRUE(graph_->evaluate());
    Image expected{256, 256, uvTexels(uv->params())};
    const Image copied = readBack(*device_, *copy, *context_.commandBuffer);
    EXPECT_LE(worstDifference(copied, expected), 1);
    const Image swizzled = readBack(*device_, *swizzle, *context_.commandBuffer);
    Image swapped = expected;
    for (size_t i = 0; i < swapped.texels.size(); i += 4) std::swap(swapped.texels[i], swapped.texels[i + 2]);
    EXPECT_LE(worstDifference(swizzled, swapped), 1);
    // Spot check of the coordinates themselves: two tiles across, v from 0.25 up.
    EXPECT_NEAR(copied.at(0, 0)[0], 1, 1);
    EXPECT_NEAR(copied.at(127, 0)[0], 254, 1);
    EXPECT_NEAR(copied.at(128, 0)[0], 1, 1);
    EXPECT_NEAR(copied.at(0, 255)[1], 255, 1);
    EXPECT_NEAR(copied.at(0, 0)[1], 64, 1);
}

TEST_F(RenderPassGlTest, TwoPassBlurMatchesTheCpu) {
    // A white dot and a red bar on opaque black, 24 x 16: edges, clamping and both directions show.
    Image source{24, 16, std::vector<uint8_t>(24 * 16 * 4, 0)};
    for (size_t i = 3; i < source.texels.size(); i += 4) source.texels[i] = 255;
    auto set = [&](int x, int y, uint8_t r, uint8_t g, uint8_t b) {
        uint8_t* t = &source.texels[(static_cast<size_t>(y) * 24 + x) * 4];
        t[0] = r, t[1] = g, t[2] = b;
    };
    set(11, 7, 255, 255, 255);
    for (int y = 0; y < 16; ++y) set(0, y, 255, 0, 0);
    auto image = std::make_shared<ImageNode>();
    image->texture = upload(*device_, source);
    graph_->addNode(image);
    auto horizontal = add<FloatPairFilterNode>();
    horizontal->a = 1;
    horizontal->b = 0;
    auto vertical = add<FloatPairFilterNode>(); // constructed as (0, 1)
    link(*image, *horizontal);
    link(*horizontal, *vertical);
    ASSERT_TRUE(graph_->evaluate());
    EXPECT_EQ(vertical->width(), 24);
    EXPECT_EQ(vertical->height(), 16);
    const Image gpu = readBack(*device_, *vertical, *context_.commandBuffer);
    const Image cpu = blur(blur(source, 1, 0), 0, 1);
    EXPECT_LE(worstDifference(gpu, cpu), 2);
    EXPECT_NEAR(gpu.at(11, 7)[1], std::lround(255.0 * 36 / 256), 2); // the dot's centre: 6/16 x 6/16
    EXPECT_EQ(gpu.at(20, 2)[0], 0);                                    // far from both: untouched black
}

TEST_F(RenderPassGlTest, AFilterRedrawsOnlyWhenItsInputChanges) {
    auto uv = add<UvTextureNode>();
    auto copy = add<PlainFilterNode>();
    link(*uv, *copy);
    ASSERT_TRUE(graph_->evaluate());
    EXPECT_EQ(copy->frames(), 1);
    graph_->evaluate(); // nothing changed
    EXPECT_EQ(copy->frames(), 1);
    uv->flipV = true;   // a new texture: the copy follows
    uv->markDirty();
    graph_->evaluate();
    EXPECT_EQ(copy->frames(), 2);
    const Image flipped = readBack(*device_, *copy, *context_.commandBuffer);
    EXPECT_LE(worstDifference(flipped, Image{256, 256, uvTexels(uv->params())}), 1);
}

class ColourOut : public ReflectedObject {
public:
    ColourOut() { addColorOutput(*this, &colour, "colour"); }
    const char* typeName() const override { return "Test|Colour"; }
    uint32_t colour = 0;
};

TEST_F(RenderPassGlTest, LevelsAndBlendMatchTheCpu) {
    auto uv = add<UvTextureNode>();
    auto levels = add<LevelsNode>();
    levels->e[0] = {0.25f, 0.25f, 0.25f, 0.0f};
    levels->e[1] = {0.75f, 0.75f, 0.75f, 1.0f};
    levels->e[2] = {2.0f, 1.0f, 1.0f, 1.0f}; // red brightened by gamma 2
    link(*uv, *levels);
    auto blend = add<BlendNode>();
    ASSERT_TRUE(graph_->link(*uv->findOutput("texture"), *blend->findInput("a")));
    blend->mask.level = 0.5f;
    ASSERT_TRUE(graph_->evaluate());
    EXPECT_EQ(blend->frames(), 0); // b not linked yet: nothing drawn
    auto colour = std::make_shared<ColourOut>();
    colour->colour = 0xFF0000FFu; // opaque red
    graph_->addNode(colour);
    ASSERT_TRUE(graph_->link(*colour->findOutput("colour"), *blend->findInput("b")));
    graph_->evaluate();
    ASSERT_EQ(blend->frames(), 1);

    const Image uvImage{256, 256, uvTexels(uv->params())};
    Image wantLevels = uvImage, wantBlend = uvImage;
    const float outOf[4] = {255, 0, 0, 255};
    for (size_t i = 0; i < uvImage.texels.size(); ++i) {
        const size_t c = i % 4;
        const float v = uvImage.texels[i] / 255.0f;
        float t = std::clamp((v - levels->e[0][c]) / (levels->e[1][c] - levels->e[0][c]), 0.0f, 1.0f);
        t = std::pow(t, 1.0f / levels->e[2][c]);
        wantLevels.texels[i] = static_cast<uint8_t>(std::lround(t * 255.0f));
        wantBlend.texels[i] = static_cast<uint8_t>(std::lround((uvImage.texels[i] + outOf[c]) / 2.0f));
    }
    EXPECT_LE(worstDifference(readBack(*device_, *levels, *context_.commandBuffer), wantLevels), 2);
    context_.commandBuffer = device_->mainCommandQueue()->commandBuffer();
    EXPECT_LE(worstDifference(readBack(*device_, *blend, *context_.commandBuffer), wantBlend), 2);
}

TEST_F(RenderPassGlTest, ChannelCombineAndRotateMatchTheCpu) {
    auto uv = add<UvTextureNode>();
    auto combine = add<ChannelCombineNode>();
    combine->s = {0, 1, 4, 0};
    ASSERT_TRUE(graph_->link(*uv->findOutput("texture"), *combine->findInput("c0")));
    auto colour = std::make_shared<ColourOut>();
    colour->colour = 0x00008000u; // green 128
    graph_->addNode(colour);
    ASSERT_TRUE(graph_->link(*colour->findOutput("colour"), *combine->findInput("c1")));
    auto rotate = add<RotateNode>();
    rotate->angle = 180.0f;
    link(*uv, *rotate);
    ASSERT_TRUE(graph_->evaluate());
    EXPECT_EQ(combine->width(), 256); // the size of the one linked texture
    const Image uvImage{256, 256, uvTexels(uv->params())};
    Image wantCombine = uvImage, wantRotate = uvImage;
    for (int y = 0; y < 256; ++y) {
        for (int x = 0; x < 256; ++x) {
            uint8_t* t = &wantCombine.texels[(static_cast<size_t>(y) * 256 + x) * 4];
            t[1] = 128;
            t[2] = 0;
            std::memcpy(&wantRotate.texels[(static_cast<size_t>(y) * 256 + x) * 4], uvImage.at(255 - x, 255 - y), 4);
        }
    }
    EXPECT_LE(worstDifference(readBack(*device_, *combine, *context_.commandBuffer), wantCombine), 2);
    context_.commandBuffer = device_->mainCommandQueue()->commandBuffer();
    EXPECT_LE(worstDifference(readBack(*device_, *rotate, *context_.commandBuffer), wantRotate), 2);
}

// A font output gives its glyph atlas.
class AtlasFontOut : public ReflectedObject {
public:
    AtlasFontOut() { port = addFontOutput(*this, &font, "font"); }
    const char* typeName() const override { return "Test|AtlasFontOut"; }
    FontRef font;
    FontPort* port;
};

// The combined image takes the size of its image sources, a font's atlas among them.
TEST_F(RenderPassGlTest, ChannelCombineTakesTheSizeOfALinkedFontsAtlas) {
    std::shared_ptr<GpuTexture> atlas = solidColorTexture(device_.get(), 0xFF00FF00u); // 1 x 1
    int resolved = 1;
    FontRefResolver resolver;
    resolver.fontOf = [&resolved](const FontKey&) -> void* { return &resolved; };
    resolver.atlasOf = [&atlas](const FontKey&, int32_t) { return atlas; };
    setFontRefResolver(resolver);
    auto font = std::make_shared<AtlasFontOut>();
    font->font = FontRef::fromName("Atlas font");
    graph_->addNode(font);
    auto combine = add<ChannelCombineNode>();
    ASSERT_TRUE(graph_->link(*font->port, *combine->findInput("c0")));
    EXPECT_TRUE(graph_->evaluate());
    EXPECT_EQ(combine->width(), 1);
    EXPECT_EQ(combine->height(), 1);
    setFontRefResolver({});
}

TEST_F(RenderPassGlTest, GradientMapMatchesTheCpu) {
    auto uv = add<UvTextureNode>();
    auto map = add<GradientMapNode>();
    map->mode = 1;            // keyed by red
    map->amount.level = 1.0f; // fully mapped (a new node maps nothing)
    map->stops.stops = {{0, 0xFF0000FFu}, {127, 0xFF00FF00u}, {255, 0x80FF0000u}};
    link(*uv, *map);
    ASSERT_TRUE(graph_->evaluate());
    uint32_t strip[GradientMapNode::kStripTexels];
    rasterizeGradient(map->stops, strip, GradientMapNode::kStripTexels);
    const Image uvImage{256, 256, uvTexels(uv->params())};
    Image want = uvImage;
    for (size_t i = 0; i < want.texels.size(); i += 4) {
        const int texel = static_cast<int>(std::floor(uvImage.texels[i] / 255.0f * 254.0f + 0.5f));
        for (int c = 0; c < 4; ++c) want.texels[i + c] = static_cast<uint8_t>(strip[texel] >> (8 * c));
    }
    // The strip's texels are truncated; the shader's sampling may land a step off either way.
    EXPECT_LE(worstDifference(readBack(*device_, *map, *context_.commandBuffer), want), 3);
}

TEST_F(RenderPassGlTest, PatternCheckerAndNoiseDraw) {
    auto pattern = add<PatternGeneratorNode>();
    pattern->mode = 1;
    pattern->k1 = 4;
    pattern->size = 64;
    auto noise = add<GeneratorNode>();
    noise->size = 32;
    // Generators have no inputs: link each to a copy so that they are in the evaluation order.
    auto copy = add<PlainFilterNode>();
    link(*pattern, *copy);
    auto noiseCopy = add<PlainFilterNode>();
    link(*noise, *noiseCopy);
    ASSERT_TRUE(graph_->evaluate());
    Image want{64, 64, std::vector<uint8_t>(64 * 64 * 4, 255)};
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const uint8_t v = ((x / 16 + y / 16) % 2) != 0 ? 255 : 0;
            uint8_t* t = &want.texels[(static_cast<size_t>(y) * 64 + x) * 4];
            t[0] = t[1] = t[2] = v;
        }
    }
    EXPECT_LE(worstDifference(readBack(*device_, *copy, *context_.commandBuffer), want), 1);
    context_.commandBuffer = device_->mainCommandQueue()->commandBuffer();
    const Image grey = readBack(*device_, *noiseCopy, *context_.commandBuffer);
    int lowest = 255, highest = 0;
    for (size_t i = 0; i < grey.texels.size(); i += 4) {
        EXPECT_EQ(grey.texels[i], grey.texels[i + 1]);
        lowest = std::min<int>(lowest, grey.texels[i]);
        highest = std::max<int>(highest, grey.texels[i]);
    }
    EXPECT_GT(highest - lowest, 32); // it varies
}

// The pass's model matrix places its quad: at half scale only the middle half of the target is drawn, the
// rest keeps the pass's clear colour (transparent black).
TEST_F(RenderPassGlTest, TheModelMatrixPlacesThePassQuad) {
    auto pattern = add<PatternGeneratorNode>();
    pattern->mode = 1;
    pattern->k1 = 1;
    pattern->size = 32;
    auto copy = add<PlainFilterNode>();
    link(*pattern, *copy);
    copy->transform.m[0] = 0.5f;
    copy->transform.m[5] = 0.5f;
    ASSERT_TRUE(graph_->evaluate());
    const Image image = readBack(*device_, *copy, *context_.commandBuffer);
    ASSERT_EQ(image.w, 32);
    EXPECT_EQ(image.at(2, 2)[3], 0) << "outside the quad";
    EXPECT_EQ(image.at(29, 29)[3], 0) << "outside the quad";
    EXPECT_EQ(image.at(16, 16)[3], 255) << "inside the quad";
    EXPECT_EQ(image.at(9, 9)[3], 255) << "inside the quad";
}

} // namespace
} // namespace ql

namespace ql {
namespace {

// Two outputs and a target input: output 0 copies the target, output 1 shows the half texel the pass was
// given (times four), so the target's binding, its size and each attachment's write mask can be read back.
class SplitPassNode : public RenderPassNode {
public:
    SplitPassNode() : RenderPassNode(true, {"colour", "half"}) { outputFormats_.push_back(PixelFormat::kRgba8); }
    const char* typeName() const override { return "Test|Split pass"; }
    void maskFirstOutput(int32_t mask) { writeMasks_[0] = mask; }

protected:
    GraphFragmentProgram fragmentProgram() const override {
        return {"test_split_frag", R"(#version 300 es
precision highp float;
uniform sampler2D texture10;
layout(std140) uniform FragmentUniforms1 { vec4 sizeAndHalf; };
in vec2 vUv;
layout(location = 0) out vec4 outColour;
layout(location = 1) out vec4 outHalf;
void main() { outColour = texture(texture10, vUv); outHalf = vec4(sizeAndHalf.zw * 4.0, 0.0, 1.0); }
)"};
    }
};

TEST_F(RenderPassGlTest, TwoOutputsAndTheTargetInput) {
    auto image = std::make_shared<ImageNode>();
    Image solid{8, 4, {}};
    for (int i = 0; i < solid.w * solid.h; ++i) solid.texels.insert(solid.texels.end(), {10, 200, 30, 255});
    image->texture = upload(*device_, solid);
    graph_->addNode(image);
    auto split = std::make_shared<SplitPassNode>();
    split->setOutputSize(16, 16);
    graph_->addNode(split);
    ASSERT_EQ(split->outputCount(), 2u);
    ASSERT_TRUE(split->findOutput("half"));
    auto copy = add<PlainFilterNode>(); // a reader of output 0, so that the pass is in the evaluation order
    ASSERT_TRUE(graph_->link(*split->findOutput("colour"), *copy->findInput("input")));

    // Unlinked, the target is the default UV texture (256 x 256): half a texel is 1/512.
    ASSERT_TRUE(graph_->evaluate());
    Image half = readBack(*device_, *split, *context_.commandBuffer, 1);
    EXPECT_NEAR(half.at(3, 3)[0], 2, 1);
    EXPECT_NEAR(half.at(3, 3)[1], 2, 1);

    ASSERT_TRUE(graph_->link(*image->findOutput("texture"), *split->findInput("target")));
    ASSERT_TRUE(graph_->evaluate());
    const Image copied = readBack(*device_, *split, *context_.commandBuffer, 0);
    half = readBack(*device_, *split, *context_.commandBuffer, 1);
    const uint8_t* c = copied.at(5, 9);
    EXPECT_EQ(std::vector<int>(c, c + 4), (std::vector<int>{10, 200, 30, 255}));
    EXPECT_NEAR(half.at(5, 9)[0], 64, 1);  // 0.5 / 8 * 4
    EXPECT_NEAR(half.at(5, 9)[1], 128, 1); // 0.5 / 4 * 4
    const int32_t pipelines = split->pipelinesMade();

    // A new write mask on output 0 (red only: bit 3 is red on this device) makes a new pipeline; the
    // attachment is cleared and only its red channel drawn.
    split->maskFirstOutput(8);
    split->markDirty();
    ASSERT_TRUE(graph_->evaluate());
    EXPECT_EQ(split->pipelinesMade(), pipelines + 1);
    const Image masked = readBack(*device_, *split, *context_.commandBuffer, 0);
    EXPECT_EQ(std::vector<int>(masked.at(5, 9), masked.at(5, 9) + 4), (std::vector<int>{10, 0, 0, 0}));
    split->markDirty();
    ASSERT_TRUE(graph_->evaluate());
    EXPECT_EQ(split->pipelinesMade(), pipelines + 1); // nothing changed: the pipeline stays
}

} // namespace
} // namespace ql
