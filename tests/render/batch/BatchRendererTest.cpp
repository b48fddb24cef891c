#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "GlTestSupport.h"
#include "LogCapture.h"
#include "PngImage.h"
#include "TestSupport.h"
#include "render/BatchRenderer.h"
#include "render/BitmapFont.h"
#include "render/BitmapText.h"
#include "render/ProjectedPolygon.h"
#include "render/RenderContextStack.h"
#include "render/StripMeshSink.h"
#include "render/device/RenderEncoder.h"
#include "render/device/null/NullContext.h"

namespace ql {
namespace {

constexpr std::array<float, 4> kRed{1, 0, 0, 1};
constexpr std::array<float, 4> kGreen{0, 1, 0, 1};
constexpr std::array<float, 4> kBlue{0, 0, 1, 1};

// ---- Construction count

TEST(BatchRendererCount, EveryConstructionCountsOnceAndGoingAwayUncountsNothing) {
    const uint64_t before = constructedBatchRendererCount();
    {
        BatchRenderer first(nullptr);
        EXPECT_EQ(constructedBatchRendererCount(), before + 1);
        BatchRenderer second(createNullContext());
        EXPECT_EQ(constructedBatchRendererCount(), before + 2);
    }
    EXPECT_EQ(constructedBatchRendererCount(), before + 2);
}

// ---- Free stage area

TEST(BatchRendererFreeStageArea, StageLessInsetsLessTheTakenAreaOrTheNoneValue) {
    BatchRenderer renderer(nullptr);
    renderer.setScale(2.0f);
    // 200 x 100 pixels = 100 x 50 stage units; insets 20 and 9 pixels wide = 10 and 4 units (truncated).
    renderer.beginFrameWithOffset(200, 100, 12.0f, 8.0f, 5.0f, 4.0f);
    struct Case {
        int a, b;
        int64_t free;
    };
    const Case cases[] = {
        {0, 0, 90 * 46},    {10, 6, 90 * 46 - 60}, {90, 46, 0},
        {91, 0, BatchRenderer::kNoFreeStageArea}, {0, 47, BatchRenderer::kNoFreeStageArea},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " x " << c.b);
        EXPECT_EQ(renderer.freeStageArea(c.a, c.b), c.free);
    }
    renderer.endFrame();

    EXPECT_EQ(currentFreeStageArea(1, 1), BatchRenderer::kNoFreeStageArea);
    pushCurrentBatchRenderer(&renderer);
    EXPECT_EQ(currentFreeStageArea(10, 6), 90 * 46 - 60);
    // An unset scale counts as 0.1: the insets then take far more than the (empty) stage.
    renderer.setScale(0.0f);
    EXPECT_EQ(currentFreeStageArea(0, 0), BatchRenderer::kNoFreeStageArea);
    popCurrentBatchRenderer();
}

// ---- Stencil handling of a flush

// An encoder that counts the depth-stencil states and stencil references it is given.
class StencilCountingEncoder final : public ql3dRenderEncoder {
public:
    using ql3dRenderEncoder::ql3dRenderEncoder;
    int depthStencilStates = 0;
    int stencilReferences = 0;
    int draws = 0;
    void waitForFence(const std::shared_ptr<GpuFence>&) override {}
    void updateFence(const std::shared_ptr<GpuFence>&) override {}
    void setPipelineState(const std::shared_ptr<RenderPipelineState>&) override {}
    void setDepthStencilState(const std::shared_ptr<DepthStencilState>&) override { ++depthStencilStates; }
    void setVertexBuffer(const std::shared_ptr<GpuBuffer>&, uint64_t, uint32_t) override {}
    void setVertexUniformBuffer(const std::shared_ptr<GpuBuffer>&, uint64_t, uint32_t) override {}
    void setFragmentUniformBuffer(const std::shared_ptr<GpuBuffer>&, uint64_t, uint32_t) override {}
    void setVertexTexture(const std::shared_ptr<GpuTexture>&, uint32_t) override {}
    void setFragmentTexture(const std::shared_ptr<GpuTexture>&, uint32_t) override {}
    void setFragmentSamplerState(const std::shared_ptr<SamplerState>&, uint32_t) override {}
    void setStencilReference(uint32_t, uint32_t) override { ++stencilReferences; }
    void setDepthBias(float, float, float) override {}
    void draw(uint32_t, uint32_t, uint32_t, uint32_t) override { ++draws; }
    void drawIndexed(uint32_t, uint32_t, uint32_t, const std::shared_ptr<GpuBuffer>&, uint64_t, uint32_t) override {}
    void setBlendColor(float, float, float, float) override {}
};

TEST(BatchRendererFlush, MasksUseTheStencilOnlyOverADepthStencilTargetAndWithoutTheCallersFlag) {
    struct Case {
        const char* name;
        uint32_t depthStencilFormat;
        int flags;
        int depthStencilStates; // at least this many when masks take the stencil, else exactly
        bool masked;
    };
    const Case cases[] = {
        {"depth-stencil target", PixelFormat::kDepth24Stencil8, 0, 2, true},
        {"no depth-stencil: the default state once", 0, 0, 1, false},
        {"the caller's depth-stencil state", PixelFormat::kDepth24Stencil8, BatchRenderer::kFlushCallerDepthStencil, 0,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto device = createNullContext();
        auto target = device->createRenderTarget(64, 64, PixelFormat::kRgba8, c.depthStencilFormat, 2, 0, 1);
        ASSERT_NE(target, nullptr);
        auto encoder = std::make_shared<StencilCountingEncoder>(device->mainCommandQueue()->commandBuffer(),
                                                                device->createPassDescription(RenderPassDesc{}), target);
        auto pipeline = device->createRenderPipeline(RenderPipelineDesc{});
        std::vector<bool> colourWrites;
        BatchRenderer renderer(device);
        renderer.setPipelineResolver([&](uint32_t, bool writes) {
            colourWrites.push_back(writes);
            return pipeline;
        });
        pushRenderContext(encoder);
        renderer.beginFrame(64, 64);
        renderer.pushMask();
        renderer.addQuad(nullptr, 0, {8, 8, 56, 56}, kRed); // the mask's shape
        renderer.applyMaskState(StencilUse::kTest);
        renderer.addQuad(nullptr, 0, {0, 0, 64, 64}, kGreen); // its content
        renderer.popMask();
        renderer.flush(c.flags);
        renderer.endFrame();
        popRenderContext();
        EXPECT_EQ(encoder->draws, 2);
        if (c.masked) {
            EXPECT_GE(encoder->depthStencilStates, c.depthStencilStates);
            EXPECT_GE(encoder->stencilReferences, 1);
            EXPECT_EQ(colourWrites, (std::vector<bool>{false, true}));
        } else {
            // The masked content is drawn unmasked: no stencil reference, the shape drawn as any quad.
            EXPECT_EQ(encoder->depthStencilStates, c.depthStencilStates);
            EXPECT_EQ(encoder->stencilReferences, 0);
            EXPECT_EQ(colourWrites, (std::vector<bool>{true, true}));
        }
    }
}

// ---- Render-context stack

std::shared_ptr<ql3dRenderEncoder> nullEncoder(const std::shared_ptr<ql3dContext>& device) {
    auto target = device->createRenderTarget(64, 64, PixelFormat::kRgba8, PixelFormat::kDepth24Stencil8, 2, 0, 1);
    auto pass = device->createPassDescription(RenderPassDesc{});
    return device->mainCommandQueue()->commandBuffer()->renderEncoder(pass, target);
}

TEST(RenderContextStack, TopIsCurrentAndExpiredEncodersReadAsNone) {
    auto device = createNullContext();
    EXPECT_EQ(currentRenderContext(), nullptr);
    auto a = nullEncoder(device);
    auto b = nullEncoder(device);
    pushRenderContext(a);
    pushRenderContext(b);
    EXPECT_EQ(currentRenderContext(), b);
    popRenderContext();
    EXPECT_EQ(currentRenderContext(), a);
    a.reset();
    EXPECT_EQ(currentRenderContext(), nullptr); // released while on the stack
    EXPECT_EQ(renderContextDepth(), 1);
    popRenderContext();
    EXPECT_EQ(renderContextDepth(), 0);
    test::ErrorTexts errors;
    popRenderContext(); // unbalanced: reported, not a crash
    EXPECT_TRUE(errors.contains("empty"));
}

// ---- Batching

struct Quad {
    int texture; // index into the fixture's textures, -1 none
    uint32_t material;
    QuadRect rect;
};

// Two distinct 4 x 4 textures, so that quads can differ by texture alone.
void makeTwoBatchTextures(ql3dContext& device, std::array<std::shared_ptr<GpuTexture>, 2>& textures) {
    for (auto& t : textures) {
        TextureDesc desc;
        desc.width = desc.height = 4;
        t = device.createTextureWithData(desc, MappedBuffer::createAnonymous(64), 16);
        ASSERT_NE(t, nullptr);
    }
}

struct BatchCase {
    const char* name;
    std::vector<Quad> quads;
    uint32_t batches;
};

class BatchCountTest : public ::testing::TestWithParam<BatchCase> {};

TEST_P(BatchCountTest, QuadsMergeUnlessAnOverlapOrdersThem) {
    auto device = createNullContext();
    std::array<std::shared_ptr<GpuTexture>, 2> textures;
    ASSERT_NO_FATAL_FAILURE(makeTwoBatchTextures(*device, textures));
    BatchRenderer renderer(device);
    renderer.beginFrame(64, 64);
    for (const Quad& q : GetParam().quads) {
        renderer.addQuad(q.texture < 0 ? nullptr : textures[static_cast<size_t>(q.texture)], q.material, q.rect, kRed);
    }
    EXPECT_EQ(renderer.batchCount(), GetParam().batches);
}

const QuadRect kLeft{0, 0, 10, 10};
const QuadRect kMiddle{20, 0, 30, 10};
const QuadRect kRight{40, 0, 50, 10};
const QuadRect kOverLeft{5, 5, 15, 15};
const QuadRect kOverBoth{10, 10, 20, 20};

INSTANTIATE_TEST_SUITE_P(
    Cases, BatchCountTest,
    ::testing::Values(BatchCase{"one_texture", {{0, 0, kLeft}, {0, 0, kMiddle}, {0, 0, kRight}}, 1},
                      BatchCase{"aba_apart", {{0, 0, kLeft}, {1, 0, kMiddle}, {0, 0, kRight}}, 2},
                      BatchCase{"aba_overlap", {{0, 0, kLeft}, {1, 0, kMiddle}, {0, 0, kOverLeft}}, 2},
                      BatchCase{"ab_then_a_over_b", {{0, 0, kLeft}, {1, 0, kOverLeft}, {0, 0, kOverBoth}}, 3},
                      BatchCase{"material_splits", {{0, 0, kLeft}, {0, 1, kMiddle}, {0, 0, kRight}}, 2},
                      BatchCase{"untextured", {{-1, 0, kLeft}, {-1, 0, kMiddle}}, 1},
                      BatchCase{"empty_quad_dropped", {{0, 0, QuadRect{5, 5, 5, 9}}}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(BatchRenderer, CommandsAndMasksStopMerging) {
    auto device = createNullContext();
    BatchRenderer renderer(device);
    renderer.beginFrame(64, 64);
    renderer.addQuad(nullptr, 0, kLeft, kRed);
    renderer.setClipRect(true, {0, 0, 60, 32});
    renderer.addQuad(nullptr, 0, kMiddle, kRed); // same key, but after the scissor
    renderer.beginMask(MaskValue::kFirst);
    renderer.addQuad(nullptr, 0, kRight, kRed);
    renderer.useMask();
    renderer.addQuad(nullptr, 0, kLeft, kRed);
    renderer.endMask();
    renderer.addQuad(nullptr, 0, kRight, kRed);
    EXPECT_EQ(renderer.batchCount(), 6u);
}

// Scissor commands are recorded only when the scissor changes, so quads around a clip set again still
// merge: each case sets up a clip, draws a quad, makes the second clip call and draws a quad of the same
// key; the batch count tells whether a command came between them.
TEST(BatchRenderer, OnlyAChangedScissorIsRecorded) {
    const QuadRect whole{0, 0, 64, 64};
    const QuadRect inner{0, 0, 60, 32};
    const struct {
        const char* name;
        bool firstEnabled;
        QuadRect first;
        bool secondEnabled;
        QuadRect second;
        size_t batches; // after the second quad
    } cases[] = {
        {"same clip again", true, inner, true, inner, 2},             // command, one merged batch
        {"another clip", true, inner, true, {0, 0, 50, 32}, 4},       // command, batch, command, batch
        {"off while off", false, whole, false, whole, 1},             // nothing recorded at all
        {"whole viewport while off", false, whole, true, whole, 1},   // the whole viewport needs no scissor
        {"whole viewport while on", true, inner, true, whole, 4},     // turning it off is a command
        {"off while on", true, inner, false, whole, 4},
        {"empty clip", true, inner, true, {10, 10, 10, 20}, 2},       // records nothing, culls the quad
    };
    for (const auto& c : cases) {
        BatchRenderer renderer(createNullContext());
        renderer.beginFrame(64, 64);
        renderer.setClipRect(c.firstEnabled, c.first);
        renderer.addQuad(nullptr, 0, kLeft, kRed);
        renderer.setClipRect(c.secondEnabled, c.second);
        renderer.addQuad(nullptr, 0, {12, 0, 22, 10}, kRed);
        EXPECT_EQ(renderer.batchCount(), c.batches) << c.name;
        renderer.endFrame();
    }
}

// A flush hands the scissor in force on: the first drawing after it begins with it again, so it is clipped
// in whichever pass it is drawn; a new frame starts without one.
TEST(BatchRenderer, TheScissorInForceIsRecordedAgainAfterAFlush) {
    auto device = createNullContext();
    BatchRenderer renderer(device);
    renderer.setPipelineResolver([](uint32_t, bool) { return nullptr; });
    renderer.beginFrame(64, 64);
    renderer.setClipRect(true, {0, 0, 60, 32});
    renderer.addQuad(nullptr, 0, kLeft, kRed);
    renderer.flush();
    EXPECT_EQ(renderer.batchCount(), 0u);
    renderer.setClipRect(true, {0, 0, 60, 32});
    EXPECT_EQ(renderer.batchCount(), 0u) << "the same clip records nothing";
    renderer.addQuad(nullptr, 0, kLeft, kRed);
    EXPECT_EQ(renderer.batchCount(), 2u) << "the scissor command again, then the quad";
    renderer.setClipRect(false);
    renderer.flush();
    renderer.addQuad(nullptr, 0, kLeft, kRed);
    EXPECT_EQ(renderer.batchCount(), 1u) << "no scissor in force";
    renderer.setClipRect(true, {0, 0, 60, 32});
    renderer.flush();
    renderer.endFrame();
    renderer.beginFrame(64, 64);
    renderer.addQuad(nullptr, 0, kLeft, kRed);
    EXPECT_EQ(renderer.batchCount(), 1u) << "a new frame draws without the last frame's scissor";
    renderer.setClipRect(true, {0, 0, 60, 32});
    EXPECT_EQ(renderer.batchCount(), 2u) << "and records it when it is set";
    renderer.endFrame();
}

TEST(BatchRenderer, FlushWithoutARenderContextDiscardsTheBatches) {
    auto device = createNullContext();
    BatchRenderer renderer(device);
    renderer.setPipelineResolver([](uint32_t, bool) { return nullptr; });
    renderer.beginFrame(64, 64);
    renderer.addQuad(nullptr, 0, kLeft, kRed);
    EXPECT_EQ(renderer.flush(), 0u);
    EXPECT_EQ(renderer.batchCount(), 0u);
}

TEST(BatchRenderer, ProjectionsMapQuadsUntilPopped) {
    auto device = createNullContext();
    BatchRenderer renderer(device);
    renderer.beginFrame(64, 32);
    const Matrix4& frame = renderer.projection();
    EXPECT_FLOAT_EQ(frame.transformPoint({0, 0, 0}).x, -1.0f); // top-left pixel corner
    EXPECT_FLOAT_EQ(frame.transformPoint({0, 0, 0}).y, 1.0f);
    EXPECT_FLOAT_EQ(frame.transformPoint({64, 32, 0}).x, 1.0f);
    EXPECT_FLOAT_EQ(frame.transformPoint({64, 32, 0}).y, -1.0f);
    renderer.pushProjection(orthographicProjection(0, 128, 64, 0, -1, 1)); // a half-size view
    EXPECT_EQ(renderer.projectionDepth(), 1u);
    EXPECT_FLOAT_EQ(renderer.projection().transformPoint({64, 32, 0}).x, 0.0f);
    renderer.popProjection();
    EXPECT_FLOAT_EQ(renderer.projection().transformPoint({64, 32, 0}).x, 1.0f);
    EXPECT_EQ(test::errorsDuring([&] { renderer.popProjection(); }), 1);
    renderer.pushProjection(Matrix4{});
    renderer.beginFrame(64, 32); // a new frame starts from its own projection
    EXPECT_EQ(renderer.projectionDepth(), 0u);
}

// Under a perspective projection each point is divided by its w; a plain projection pushed over it maps
// without the divide until popped; a point behind the eye lands far out but finite; a new frame starts
// without the divide.
TEST(BatchRenderer, PerspectiveProjectionsDivideEachPointByItsW) {
    auto device = createNullContext();
    BatchRenderer renderer(device);
    renderer.beginFrame(64, 32);
    const Matrix4 perspective = Matrix4::fromRows(1, 0, 0, 0, //
                                                  0, 1, 0, 0, //
                                                  0, 0, 1, 0, //
                                                  1, 0, 0, 1); // w = 1 + x
    float x = 0.0f, y = 0.0f;
    renderer.pushPerspectiveProjection(perspective);
    renderer.projectPoint(3.0f, 2.0f, x, y);
    EXPECT_FLOAT_EQ(x, 0.75f);
    EXPECT_FLOAT_EQ(y, 0.5f);
    renderer.pushProjection(perspective);
    renderer.projectPoint(3.0f, 2.0f, x, y);
    EXPECT_FLOAT_EQ(x, 3.0f);
    renderer.popProjection();
    EXPECT_TRUE(renderer.projectionDividesByW());
    renderer.projectPoint(3.0f, 2.0f, x, y);
    EXPECT_FLOAT_EQ(x, 0.75f);
    renderer.projectPoint(-2.0f, 1.0f, x, y); // w = -1: behind the eye
    EXPECT_TRUE(std::isfinite(x) && std::isfinite(y));
    EXPECT_LT(x, -1000.0f);
    EXPECT_GT(y, 1000.0f);
    renderer.popProjection();
    EXPECT_FALSE(renderer.projectionDividesByW());
    renderer.pushPerspectiveProjection(perspective);
    renderer.beginFrame(64, 32);
    EXPECT_FALSE(renderer.projectionDividesByW());
    renderer.projectPoint(64.0f, 0.0f, x, y);
    EXPECT_FLOAT_EQ(x, 1.0f);
    renderer.endFrame();
}

// A quad drawn under a pushed projection is judged where the projection puts it on screen: it does not
// join a batch drawn before one it covers there, and a later screen quad over it does not move before it.
TEST(BatchRenderer, QuadsUnderAProjectionMergeByWhereTheyLand) {
    auto device = createNullContext();
    std::array<std::shared_ptr<GpuTexture>, 2> textures;
    ASSERT_NO_FATAL_FAILURE(makeTwoBatchTextures(*device, textures));
    BatchRenderer renderer(device);
    renderer.beginFrame(64, 64);
    renderer.addQuad(textures[0], 0, kLeft, kRed);
    renderer.addQuad(textures[1], 0, kRight, kRed);
    renderer.pushProjection(orthographicProjection(0, 6.4f, 6.4f, 0, -1, 1)); // ten pixels a unit
    renderer.addQuad(textures[0], 0, {4, 0, 5, 1}, kRed);                  // on screen: over kRight
    EXPECT_EQ(renderer.batchCount(), 3u);
    renderer.addQuad(textures[0], 0, {0, 2, 1, 3}, kRed); // same space, nothing after it: joins
    EXPECT_EQ(renderer.batchCount(), 3u);
    renderer.popProjection();
    renderer.addQuad(textures[1], 0, {42, 2, 48, 8}, kRed); // screen units again, over the projected quad
    EXPECT_EQ(renderer.batchCount(), 4u);
    renderer.addQuad(textures[0], 0, {20, 40, 30, 50}, kRed); // clear of everything after batch 2: joins it
    EXPECT_EQ(renderer.batchCount(), 4u);
}

TEST(BatchRenderer, CurrentRendererStack) {
    auto device = createNullContext();
    BatchRenderer a(device);
    setCurrentBatchRenderer(&a);
    {
        BatchRenderer b(device);
        pushCurrentBatchRenderer(&b);
        EXPECT_EQ(currentBatchRenderer(), &b);
        popCurrentBatchRenderer();
        EXPECT_EQ(currentBatchRenderer(), &a);
        pushCurrentBatchRenderer(&b);
    } // b goes away while current
    EXPECT_EQ(currentBatchRenderer(), nullptr);
    popCurrentBatchRenderer();
    EXPECT_EQ(currentBatchRenderer(), &a);
    EXPECT_EQ(test::errorsDuring([] { popCurrentBatchRenderer(); }), 1);
    setCurrentBatchRenderer(nullptr);
}

// ---- Frames on Mesa, compared with reviewed references within 2 per channel

constexpr uint32_t kSize = 64;

void compareWithReference(const std::string& name, const test::RgbaImage& image) {
    test::compareWithReference("tests/render/batch/images", name, image);
}

using test::expectPixel;

class BatchImageTest : public ::testing::Test {
protected:
    void SetUp() override { device_ = test::makeGlDevice(); }
    void TearDown() override {
        if (device_) device_->shutdown();
    }

    // Pipelines of the test materials: 0 the coloured quad, drawn with or without colour writes, over a
    // depth-stencil target.
    void setUpRenderer(BatchRenderer& renderer) {
        renderer.setPipelineResolver([this](uint32_t, bool colourWrites) {
            auto& slot = pipelines_[colourWrites ? 1 : 0];
            if (!slot) {
                RenderPipelineDesc desc = test::colorPipelineDesc(*device_);
                desc.vertexLayouts[0].stride = sizeof(BatchVertex);
                desc.vertexLayouts[0].attributes[1].offset = 16;
                desc.depthFormat = desc.stencilFormat = PixelFormat::kDepth24Stencil8;
                if (!colourWrites) desc.colorAttachments[0].writeMask = 0;
                slot = device_->createRenderPipeline(desc);
            }
            return slot;
        });
    }

    test::RgbaImage drawFrame(const std::function<void(BatchRenderer&)>& body, BatchStats* stats = nullptr) {
        auto target = device_->createRenderTarget(kSize, kSize, PixelFormat::kRgba8, PixelFormat::kDepth24Stencil8, 2,
                                                  0, 1);
        EXPECT_NE(target, nullptr);
        RenderPassDesc passDesc;
        passDesc.colorAttachments[0].loadAction = 2;
        passDesc.colorAttachments[0].storeAction = 1;
        passDesc.colorAttachments[0].clearValue = 0x000000FFu;
        passDesc.depthAttachment.loadAction = 2;
        passDesc.stencilAttachment.loadAction = 2;
        auto commands = device_->mainCommandQueue()->commandBuffer();
        auto encoder = commands->renderEncoder(device_->createPassDescription(passDesc), target);
        BatchRenderer renderer(device_);
        setUpRenderer(renderer);
        pushRenderContext(encoder);
        renderer.beginFrame(kSize, kSize, commands); // the frame's vertices go through the upload pools
        body(renderer);
        renderer.flush();
        renderer.endFrame();
        popRenderContext();
        if (stats != nullptr) *stats = renderer.stats();
        encoder->endEncoding();
        commands->commit();
        commands->waitUntilCompleted();
        test::RgbaImage image{kSize, kSize, std::vector<uint8_t>(kSize * kSize * 4)};
        auto* gl = static_cast<GlFramebuffer*>(target.get());
        EXPECT_TRUE(gl->readPixels(0, 0, kSize, kSize, image.pixels.data(), image.pixels.size(), kSize * 4));
        return image;
    }

    std::shared_ptr<GlContext> device_;
    std::array<std::shared_ptr<RenderPipelineState>, 2> pipelines_;
};

TEST_F(BatchImageTest, OverlappingQuadsKeepTheirOrder) {
    QL_REQUIRE_GL(device_);
    BatchStats stats;
    const auto image = drawFrame(
        [](BatchRenderer& r) {
            r.addQuad(nullptr, 0, {0, 0, 32, 32}, kRed);
            r.addQuad(nullptr, 1, {16, 16, 48, 48}, kGreen); // another material over the red one
            r.addQuad(nullptr, 0, {32, 32, 64, 64}, kBlue);  // over the green: a third batch
            r.addQuad(nullptr, 0, {40, 0, 64, 8}, kBlue);    // joins the blue batch
        },
        &stats);
    EXPECT_EQ(stats.batches, 3u);
    EXPECT_EQ(stats.drawCalls, 3u);
    EXPECT_EQ(stats.quads, 4u);
    expectPixel(image, 4, 4, {255, 0, 0, 255});
    expectPixel(image, 24, 24, {0, 255, 0, 255});
    expectPixel(image, 40, 40, {0, 0, 255, 255});
    expectPixel(image, 50, 4, {0, 0, 255, 255});
    expectPixel(image, 4, 60, {0, 0, 0, 255});
    compareWithReference("batched_quads", image);
}

// A projected strip lands on the pixels its points map to, as a quad of the same box does: the left half by
// a quad, the top right quarter by a strip of two triangles from points in clip space.
TEST_F(BatchImageTest, AProjectedStripFillsTheBoxItsPointsMapTo) {
    QL_REQUIRE_GL(device_);
    const Vector3 points[4] = {{0, 1, 0}, {1, 1, 0}, {0, 0, 0}, {1, 0, 0}};
    const uint32_t uvs[4] = {0, 0, 0, 0};
    PolygonColour green;
    green.multiplier = 0x00FF00FFu;
    bool drawn = false;
    BatchStats stats;
    const auto image = drawFrame(
        [&](BatchRenderer& r) {
            r.addQuad(nullptr, 0, {0, 0, 32, 64}, kRed);
            drawn = drawProjectedPoints(r, Matrix4::identity(), points, uvs, 4, nullptr, 0, green, false);
        },
        &stats);
    EXPECT_TRUE(drawn);
    EXPECT_EQ(stats.triangles, 4u);
    expectPixel(image, 4, 40, {255, 0, 0, 255});
    expectPixel(image, 33, 1, {0, 255, 0, 255});
    expectPixel(image, 62, 30, {0, 255, 0, 255});
    expectPixel(image, 48, 16, {0, 255, 0, 255}); // on the diagonal both triangles share
    expectPixel(image, 48, 40, {0, 0, 0, 255});   // below the strip
}

TEST_F(BatchImageTest, ScissorClipsUntilDisabled) {
    QL_REQUIRE_GL(device_);
    const auto image = drawFrame([](BatchRenderer& r) {
        r.setClipRect(true, {8, 8, 24, 40});
        r.addQuad(nullptr, 0, {0, 0, 64, 64}, kRed);
        r.setClipRect(false);
        r.addQuad(nullptr, 0, {48, 0, 64, 64}, kGreen);
    });
    expectPixel(image, 8, 8, {255, 0, 0, 255});
    expectPixel(image, 23, 39, {255, 0, 0, 255});
    expectPixel(image, 7, 8, {0, 0, 0, 255});
    expectPixel(image, 24, 20, {0, 0, 0, 255});
    expectPixel(image, 60, 60, {0, 255, 0, 255});
    compareWithReference("batched_scissor", image);
}

TEST_F(BatchImageTest, MasksDrawOnlyInsideTheirStencilValue) {
    QL_REQUIRE_GL(device_);
    const uint8_t values[] = {MaskValue::kFirst, MaskValue::kSecond, MaskValue::kFirstInverted,
                              MaskValue::kSecondInverted};
    const auto image = drawFrame([&](BatchRenderer& r) {
        // Four mask shapes, one per quadrant column band, each with its own value; then one full-width
        // quad per value that must land only inside its own mask.
        const std::array<float, 4> colours[] = {kRed, kGreen, kBlue, {1, 1, 1, 1}};
        for (int i = 0; i < 4; ++i) {
            const float x = 16.0f * static_cast<float>(i);
            r.beginMask(values[i]);
            r.addQuad(nullptr, 0, {x + 4, 8, x + 12, 56}, kRed);
            r.useMask();
            r.addQuad(nullptr, 0, {0, 0, 64, 64}, colours[i]);
            r.endMask();
        }
    });
    expectPixel(image, 8, 32, {255, 0, 0, 255});
    expectPixel(image, 24, 32, {0, 255, 0, 255});
    expectPixel(image, 40, 32, {0, 0, 255, 255});
    expectPixel(image, 56, 32, {255, 255, 255, 255});
    expectPixel(image, 2, 32, {0, 0, 0, 255});  // outside every mask
    expectPixel(image, 8, 60, {0, 0, 0, 255});  // below the masks
    compareWithReference("batched_masks", image);
}

TEST_F(BatchImageTest, ABatchLargerThanAnUploadBlockIsDrawnInPieces) {
    QL_REQUIRE_GL(device_);
    BatchStats stats;
    // 2,000 one-pixel quads of one batch: 384,000 bytes of vertices, more than a 327,680-byte block.
    const auto image = drawFrame(
        [](BatchRenderer& r) {
            for (int i = 0; i < 2000; ++i) {
                const float x = static_cast<float>(i % 64), y = static_cast<float>(i / 64);
                r.addQuad(nullptr, 0, {x, y, x + 1, y + 1}, kGreen);
            }
        },
        &stats);
    EXPECT_EQ(stats.batches, 1u);
    EXPECT_EQ(stats.quads, 2000u);
    EXPECT_EQ(stats.drawCalls, 2u);
    expectPixel(image, 0, 0, {0, 255, 0, 255});
    expectPixel(image, 1999 % 64, 1999 / 64, {0, 255, 0, 255}); // the last quad, in the second piece
    expectPixel(image, 2000 % 64, 2000 / 64, {0, 0, 0, 255});
}

constexpr const char* kTextFragmentShader = R"(#version 300 es
precision mediump float;
uniform sampler2D texture0;
in vec2 vUv;
in vec4 vColor;
out vec4 fragColor;
void main() { fragColor = vec4(vColor.rgb, vColor.a * texture(texture0, vUv).r); }
)";

TEST_F(BatchImageTest, TextFromTheShippedBitmapFontIsOneBatch) {
    QL_REQUIRE_GL(device_);
    setCurrentDevice(device_); // the font's page texture is made on the current device
    auto font = readBitmapFont(test::sourcePath("content/fonts/debug.fnt"));
    setCurrentDevice(nullptr);
    ASSERT_NE(font, nullptr);
    ASSERT_NE(font->glyphTexture(), nullptr);
    std::shared_ptr<RenderPipelineState> textPipeline;
    BatchStats stats;
    const auto image = drawFrame(
        [&](BatchRenderer& r) {
            r.setPipelineResolver([&](uint32_t material, bool) {
                if (material == 7) {
                    if (!textPipeline) {
                        RenderPipelineDesc desc;
                        desc.vertexFunction = device_->createShaderFunction("text_vs", true, glsl::kTexturedVertex);
                        desc.fragmentFunction = device_->createShaderFunction("text_fs", false, kTextFragmentShader);
                        VertexLayout layout;
                        layout.stride = sizeof(BatchVertex);
                        layout.attributes = {VertexAttribute{0, 29, 0, "position", 0},
                                             VertexAttribute{1, 29, 8, "uv", 0},
                                             VertexAttribute{2, 31, 16, "color", 0}};
                        desc.vertexLayouts = {layout};
                        desc.cullMode = 0;
                        desc.depthFormat = desc.stencilFormat = PixelFormat::kDepth24Stencil8;
                        ColorAttachmentDesc& c = desc.colorAttachments[0];
                        c.pixelFormat = PixelFormat::kRgba8;
                        c.rgbBlendOperation = c.alphaBlendOperation = 1;
                        c.sourceRgbBlendFactor = c.sourceAlphaBlendFactor = 4;
                        c.destinationRgbBlendFactor = c.destinationAlphaBlendFactor = 5;
                        textPipeline = device_->createRenderPipeline(desc);
                    }
                    return textPipeline;
                }
                return std::shared_ptr<RenderPipelineState>();
            });
            EXPECT_EQ(drawBitmapText(r, *font, "HI 42", 4, 4, {1, 1, 0, 1}, 7), 5u);
            drawBitmapText(r, *font, "ok", 4, 30, {0, 1, 1, 1}, 7, 2.0f);
        },
        &stats);
    EXPECT_EQ(stats.batches, 1u);
    EXPECT_EQ(stats.drawCalls, 1u);
    // 'H' texel for pixel: its left stem is x 4, y 4..10, its bar row 3 (y 7).
    expectPixel(image, 4, 6, {255, 255, 0, 255});
    expectPixel(image, 6, 7, {255, 255, 0, 255});
    expectPixel(image, 6, 5, {0, 0, 0, 255}); // inside the H, above the bar
    compareWithReference("bitmap_text", image);
}

// The same text through the renderer's own bitmap-text program: the one-paged font is one channel, so
// the one-channel variant runs and the frame matches the reference of the hand-made pipeline.
TEST_F(BatchImageTest, BitmapTextThroughItsProgramVariantMatchesTheReference) {
    QL_REQUIRE_GL(device_);
    setCurrentDevice(device_);
    auto font = readBitmapFont(test::sourcePath("content/fonts/debug.fnt"));
    setCurrentDevice(nullptr);
    ASSERT_NE(font, nullptr);
    ASSERT_EQ(font->glyphTexture()->desc().pixelFormat, 264u);
    BatchStats stats;
    const auto image = drawFrame(
        [&](BatchRenderer& r) {
            r.setPipelineResolver({}); // nothing else could draw it
            useBitmapTextProgram(r);
            drawBitmapText(r, *font, "HI 42", 4, 4, {1, 1, 0, 1}, kBitmapTextMaterial);
            drawBitmapText(r, *font, "ok", 4, 30, {0, 1, 1, 1}, kBitmapTextMaterial, 2.0f);
            // Built once per key; another format is another variant.
            const auto grey = r.shaderVariants(kBitmapTextMaterial, 0, false, 264);
            ASSERT_NE(grey.first, nullptr);
            ASSERT_NE(grey.second, nullptr);
            EXPECT_EQ(r.shaderVariants(kBitmapTextMaterial, 0, false, 264).second, grey.second);
            EXPECT_NE(r.shaderVariants(kBitmapTextMaterial, 0, false, 70).second, grey.second);
            EXPECT_EQ(r.shaderVariants(9, 0, false, 264).second, nullptr); // no program, none for material 0
        },
        &stats);
    EXPECT_EQ(stats.drawCalls, 1u);
    // Colours as in the reference; alpha stays opaque here, where the reference's straight-alpha blend
    // squared the coverage of edge texels into the target's alpha.
    test::RgbaImage reference;
    ASSERT_TRUE(test::readPng(test::sourcePath("tests/render/batch/images/bitmap_text.png"), &reference));
    ASSERT_EQ(reference.pixels.size(), image.pixels.size());
    int worst = 0;
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        if (i % 4 == 3) {
            EXPECT_EQ(image.pixels[i], 255) << i;
        } else {
            worst = std::max(worst, std::abs(int{image.pixels[i]} - int{reference.pixels[i]}));
        }
    }
    EXPECT_LE(worst, 2);
}

// Variants by texture: a one-channel texture's grey is its coverage; a render target's rows are stored
// bottom first, so its variant turns the texture coordinates over.
TEST_F(BatchImageTest, ProgramVariantsFollowTheTexture) {
    QL_REQUIRE_GL(device_);
    auto texture = [&](uint32_t usage) {
        TextureDesc desc;
        desc.width = 1;
        desc.height = 2;
        desc.pixelFormat = 264;
        desc.usage = usage;
        MappedBuffer texels = MappedBuffer::createAnonymous(2);
        texels.data()[0] = 255; // first row
        texels.data()[1] = 0;
        return device_->createTextureWithData(desc, texels, 1);
    };
    const auto plain = texture(1), target = texture(5);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(target, nullptr);
    const auto image = drawFrame([&](BatchRenderer& r) {
        useBitmapTextProgram(r);
        r.addQuad(plain, kBitmapTextMaterial, {0, 0, 16, 32}, {1, 1, 1, 1});
        r.addQuad(target, kBitmapTextMaterial, {32, 0, 48, 32}, {1, 1, 1, 1});
    });
    expectPixel(image, 8, 4, {255, 255, 255, 255});
    expectPixel(image, 8, 28, {0, 0, 0, 255});
    expectPixel(image, 40, 4, {0, 0, 0, 255});
    expectPixel(image, 40, 28, {255, 255, 255, 255});
}

TEST_F(BatchImageTest, FreeCornerQuadsTrianglesAndRingSectors) {
    QL_REQUIRE_GL(device_);
    BatchStats stats;
    const auto image = drawFrame(
        [](BatchRenderer& r) {
            // A square turned by 45 degrees around (16, 16): a diamond reaching 12 pixels out.
            r.addQuadCorners(nullptr, 0, {{{16, 4}, {28, 16}, {16, 28}, {4, 16}}}, kRed);
            // One triangle in the top-right corner; same key, no overlap: joins the diamond's batch.
            const BatchPoint triangle[] = {{40, 4}, {60, 4}, {40, 24}, {1, 1}}; // the fourth point is ignored
            r.addTriangles(nullptr, 0, triangle, nullptr, 4, kRed);
            // A quarter wedge (right-down quadrant) and a half ring (upper half) in the lower half.
            r.addRingSector(nullptr, 1, {16, 48}, 0, 14, 0, 1.5707964f, kGreen);
            r.addRingSector(nullptr, 1, {48, 48}, 8, 14, 3.1415927f, 6.2831853f, kBlue);
        },
        &stats);
    EXPECT_EQ(stats.batches, 2u);
    EXPECT_EQ(stats.drawCalls, 2u);
    expectPixel(image, 16, 16, {255, 0, 0, 255}); // diamond centre
    expectPixel(image, 7, 7, {0, 0, 0, 255});     // inside the box, outside the turned square
    expectPixel(image, 25, 16, {255, 0, 0, 255});
    expectPixel(image, 42, 6, {255, 0, 0, 255});  // triangle
    expectPixel(image, 58, 22, {0, 0, 0, 255});   // beyond its hypotenuse
    expectPixel(image, 22, 54, {0, 255, 0, 255}); // wedge, inside the quadrant
    expectPixel(image, 10, 54, {0, 0, 0, 255});   // left of it
    expectPixel(image, 22, 42, {0, 0, 0, 255});   // above it
    expectPixel(image, 48, 37, {0, 0, 255, 255}); // ring, top
    expectPixel(image, 48, 45, {0, 0, 0, 255});   // its hole
    expectPixel(image, 48, 58, {0, 0, 0, 255});   // the lower half is not drawn
}

TEST_F(BatchImageTest, RectOutlinesFrameTheirRectangleThroughTheMatrix) {
    QL_REQUIRE_GL(device_);
    BatchStats stats;
    const auto image = drawFrame(
        [](BatchRenderer& r) {
            // A 20 x 12 frame of 3-pixel lines at (4, 4); the same frame scaled by 2 and moved to (8, 36).
            r.drawRectOutline({1, 0, 0, 1, 0, 0}, kRed, 4, 4, 20, 12, 3);
            r.drawRectOutline({2, 0, 0, 2, 0, 32}, kGreen, 4, 2, 12, 12, 1.5f);
            r.drawRectOutline({1, 0, 0, 1, 0, 0}, kBlue, 40, 4, 8, 4, 10); // line wider than half: a solid box
        },
        &stats);
    EXPECT_EQ(stats.batches, 1u);
    expectPixel(image, 5, 10, {255, 0, 0, 255});  // left line
    expectPixel(image, 14, 5, {255, 0, 0, 255});  // top line
    expectPixel(image, 22, 14, {255, 0, 0, 255}); // bottom-right corner
    expectPixel(image, 14, 10, {0, 0, 0, 255});   // the hollow
    expectPixel(image, 9, 40, {0, 255, 0, 255});  // scaled: line 3 pixels wide at x 8..11
    expectPixel(image, 12, 44, {0, 0, 0, 255});   // inside the scaled frame
    expectPixel(image, 30, 58, {0, 255, 0, 255}); // bottom-right of the scaled frame (32, 60)
    expectPixel(image, 44, 6, {0, 0, 255, 255});
}

// A run of quads makes one batch choice for its box: quads committed to it join that batch; another
// material inside the box orders the next run after it; commits outside a run are ignored.
TEST(BatchRenderer, QuadRunsChooseTheirBatchOnceForTheirBox) {
    BatchRenderer renderer(createNullContext());
    renderer.beginFrame(64, 64);
    renderer.commitQuad({0, 0, 4, 4}, kRed); // no run open
    EXPECT_EQ(renderer.batchCount(), 0u);
    ASSERT_TRUE(renderer.beginQuadRun(nullptr, 1, {0, 0, 30, 10}));
    for (float x : {0.0f, 10.0f, 20.0f}) renderer.commitQuad({x, 0, x + 8, 10}, kRed);
    renderer.endQuadRun();
    EXPECT_EQ(renderer.batchCount(), 1u);
    renderer.addQuad(nullptr, 2, {8, 2, 10, 4}, kGreen); // between two glyphs, inside the box
    ASSERT_TRUE(renderer.beginQuadRun(nullptr, 1, {0, 0, 30, 10}));
    renderer.commitQuad({0, 0, 8, 10}, kRed);
    EXPECT_EQ(renderer.batchCount(), 3u);
    renderer.setClipRect(true, {0, 0, 32, 32}); // a command ends the run
    renderer.commitQuad({0, 0, 8, 10}, kRed);
    EXPECT_EQ(renderer.batchCount(), 4u);
    EXPECT_FALSE(renderer.beginQuadRun(nullptr, 1, {40, 40, 50, 50})); // outside the clip: culled
    EXPECT_FALSE(renderer.beginQuadRun(nullptr, 1, {5, 5, 5, 9}));     // no area
    renderer.endFrame();
}

// A frame's line fades across its width: the outer corners sample the built-in texture's dark, opaque row
// and the inner ones its light, half-transparent middle (material 1 in the multiply mode reads the alpha).
TEST(BatchRenderer, RectOutlinesSampleTheRampFromTheirOuterToTheirInnerEdge) {
    struct Sink : StripMeshSink {
        std::vector<std::pair<std::shared_ptr<GpuTexture>, uint32_t>> shapes;
        std::vector<std::array<float, 4>> vertices; // x, y, u, v
        bool beginTextureHolder(const std::shared_ptr<GpuTexture>& texture, uint32_t state, const QuadRect&) override {
            shapes.emplace_back(texture, state);
            return true;
        }
        void announceQuad() override {}
        void announceStrip(int) override {}
        void addVertex(float x, float y, float u, float v, const std::array<float, 4>&) override {
            vertices.push_back({x, y, u, v});
        }
    } sink;
    BatchRenderer renderer(createNullContext());
    renderer.setVertexSink(&sink);
    renderer.beginFrame(64, 64);
    renderer.drawRectOutline({1, 0, 0, 1, 0, 0}, kRed, 10, 10, 20, 10, 2);
    renderer.endFrame();
    ASSERT_EQ(sink.shapes.size(), 1u);
    EXPECT_NE(sink.shapes[0].first, nullptr);
    EXPECT_EQ(sink.shapes[0].first, renderer.builtinTexture());
    EXPECT_EQ(sink.shapes[0].second, 0x101u);
    ASSERT_EQ(sink.vertices.size(), 24u);
    int outer = 0, inner = 0;
    for (const auto& v : sink.vertices) {
        const bool onEdge = v[0] == 10 || v[0] == 30 || v[1] == 10 || v[1] == 20;
        const bool inset = (v[0] == 12 || v[0] == 28) && (v[1] == 12 || v[1] == 18);
        ASSERT_TRUE(onEdge != inset) << v[0] << "," << v[1];
        EXPECT_FLOAT_EQ(v[2], onEdge ? 0.0f : 0xE665 / 65535.0f);
        EXPECT_FLOAT_EQ(v[3], onEdge ? 0x1999 / 65535.0f : 0x7FFF / 65535.0f);
        (onEdge ? outer : inner) += 1;
    }
    EXPECT_EQ(outer, 12);
    EXPECT_EQ(inner, 12);
    renderer.setVertexSink(nullptr);
}

TEST(BatchRenderer, ShapesWithoutAreaOrWithNonFinitePointsDrawNothing) {
    BatchRenderer renderer(createNullContext());
    renderer.beginFrame(64, 64);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    renderer.addQuadCorners(nullptr, 0, {{{1, 4}, {5, 4}, {9, 4}, {3, 4}}}, kRed); // all on one row
    renderer.addQuadCorners(nullptr, 0, {{{nan, 1}, {5, 1}, {5, 5}, {1, 5}}}, kRed);
    const BatchPoint points[] = {{0, 0}, {inf, 0}, {0, 9}};
    renderer.addTriangles(nullptr, 0, points, nullptr, 3, kRed);
    renderer.addTriangles(nullptr, 0, points, nullptr, 2, kRed); // under one triangle
    renderer.addTriangles(nullptr, 0, nullptr, nullptr, 3, kRed);
    renderer.addRingSector(nullptr, 0, {32, 32}, 10, 10, 0, 1, kRed); // no width
    renderer.addRingSector(nullptr, 0, {32, 32}, 0, 10, 1, 1, kRed);  // no sweep
    renderer.addRingSector(nullptr, 0, {32, 32}, 0, nan, 0, 1, kRed);
    renderer.drawRectOutline({1, 0, 0, 1, 0, 0}, kRed, 0, 0, 10, 0, 2);   // no height
    renderer.drawRectOutline({1, 0, 0, 1, 0, 0}, kRed, 0, 0, 10, 10, 0);  // no line
    renderer.drawRectOutline({1, 0, 0, 1, nan, 0}, kRed, 0, 0, 10, 10, 1); // broken matrix
    EXPECT_EQ(renderer.batchCount(), 0u);
    renderer.addRingSector(nullptr, 0, {32, 32}, 0, 1e9f, 0, 100.0f, kRed); // huge: capped segments
    EXPECT_EQ(renderer.batchCount(), 1u);
    renderer.endFrame();
}

TEST_F(BatchImageTest, NestedMasksClipToEveryEnclosingLevel) {
    QL_REQUIRE_GL(device_);
    const auto image = drawFrame([](BatchRenderer& r) {
        r.pushMask();
        r.addQuad(nullptr, 0, {8, 8, 56, 56}, kRed); // outer shape
        r.applyMaskState(StencilUse::kTest);
        r.addQuad(nullptr, 0, {0, 0, 64, 64}, kRed);
        r.pushMask();
        r.addQuad(nullptr, 0, {0, 0, 32, 64}, kRed); // inner shape, reaching past the outer one
        r.applyMaskState(StencilUse::kTest);
        r.addQuad(nullptr, 0, {0, 0, 64, 64}, kGreen);
        r.popMask(); // back inside the outer mask only
        r.addQuad(nullptr, 0, {40, 0, 64, 64}, kBlue);
        r.popMask();
        EXPECT_EQ(r.maskDepth(), 0u);
        // A second outermost mask gets a value of its own; its content is drawn outside its shape.
        r.pushMask();
        r.addQuad(nullptr, 0, {0, 0, 4, 4}, kRed);
        r.applyMaskState(StencilUse::kTestOutside);
        r.addQuad(nullptr, 0, {0, 0, 8, 8}, {1, 1, 1, 1});
        r.popMask();
    });
    expectPixel(image, 20, 20, {0, 255, 0, 255}); // inside both
    expectPixel(image, 20, 4, {0, 0, 0, 255});    // inner shape outside the outer mask
    expectPixel(image, 36, 20, {255, 0, 0, 255}); // outer only
    expectPixel(image, 48, 20, {0, 0, 255, 255}); // outer again after the pop
    expectPixel(image, 48, 60, {0, 0, 0, 255});
    expectPixel(image, 60, 20, {0, 0, 0, 255});
    expectPixel(image, 6, 6, {255, 255, 255, 255});
    expectPixel(image, 2, 2, {0, 0, 0, 255});
}

TEST_F(BatchImageTest, MaskValuesStartAgainAfterTheLastOneWithoutLeakingIntoOldMasks) {
    QL_REQUIRE_GL(device_);
    const auto image = drawFrame([](BatchRenderer& r) {
        for (int i = 0; i < 256; ++i) { // the 255th mask's shape is on the left, the 256th's on the right
            r.pushMask();
            const float x = i == 254 ? 0.0f : i == 255 ? 32.0f : 60.0f;
            r.addQuad(nullptr, 0, {x, 0, x + 4, 4}, kRed);
            r.applyMaskState(StencilUse::kTest);
            if (i == 255) r.addQuad(nullptr, 0, {0, 0, 64, 64}, kGreen);
            r.popMask();
        }
    });
    expectPixel(image, 34, 2, {0, 255, 0, 255});
    expectPixel(image, 2, 2, {0, 0, 0, 255});
    expectPixel(image, 34, 10, {0, 0, 0, 255});
}

TEST(BatchRenderer, NestedMaskLevelsStopMergingAndAPopWithoutAPushIsReported) {
    BatchRenderer renderer(createNullContext());
    renderer.beginFrame(64, 64);
    EXPECT_EQ(test::errorsDuring([&] { renderer.popMask(); }), 1);
    renderer.pushMask();
    renderer.addQuad(nullptr, 0, kLeft, kRed);
    renderer.applyMaskState(StencilUse::kTest);
    renderer.addQuad(nullptr, 0, kRight, kRed);
    renderer.pushMask();
    EXPECT_EQ(renderer.maskDepth(), 2u);
    renderer.addQuad(nullptr, 0, kMiddle, kRed);
    renderer.popMask();
    renderer.popMask();
    renderer.addQuad(nullptr, 0, kMiddle, kRed);
    EXPECT_EQ(renderer.batchCount(), 4u);
    renderer.pushMask();
    renderer.beginFrame(64, 64); // a new frame starts with no open level
    EXPECT_EQ(renderer.maskDepth(), 0u);
}

} // namespace
} // namespace ql
