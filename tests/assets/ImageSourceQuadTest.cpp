/*
 * Checks how an image source picks a frame and draws it as a quad, and how a clip drawn into a
 * texture serves as such a source. The quad tests run on a null device: StripSource notes the
 * times it is asked for, and RecordingSink catches the vertices and state the renderer sends out.
 * The clip tests use ColourClip, first on the null device to count drawings, then on OpenGL to
 * read the pixels back.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <vector>

#include "assets/GeneratedImage.h"
#include "render/BatchRenderer.h"
#include "render/StripMeshSink.h"
#include "render/device/GpuResource.h"
#include "render/device/null/NullContext.h"

namespace ql {
namespace {

// Frames of a strip: frame k shows the k-th tenth of the texture.
class StripSource : public ImageSource {
public:
    StripSource(std::shared_ptr<GpuTexture> texture, int32_t frames, bool still = false)
        : texture_(std::move(texture)), frames_(frames), still_(still) {}
    // Without a texture the width is 0, which the undrawable case below uses.
    float width() const override { return texture_ ? static_cast<float>(texture_->desc().width) : 0.0f; }
    bool isStill() const override { return still_; }
    int32_t frameCount() const override { return frames_; }
    // The texture window is the same for every time, so a test learns which frame was chosen from
    // the recorded time and not from u. The v range runs from 1 down to 0.
    ImageFrame frameAt(float time) override {
        asked.push_back(time);
        ImageFrame f;
        f.texture = texture_;
        f.uMin = 0.1f;
        f.uMax = 0.2f;
        f.vMin = 1.0f;
        f.vMax = 0.0f;
        f.time = time;
        return f;
    }
    std::vector<float> asked;

private:
    std::shared_ptr<GpuTexture> texture_;
    int32_t frames_;
    bool still_;
};

struct Vertex {
    float x, y, u, v;
};

class RecordingSink : public StripMeshSink {
public:
    // Keeps only the latest state, while the vertices pile up across quads.
    bool beginTextureHolder(const std::shared_ptr<GpuTexture>&, uint32_t s, const QuadRect&) override {
        state = s;
        return true;
    }
    void announceQuad() override { ++quads; }
    void announceStrip(int) override {}
    // The colour is dropped; the tests look at positions and texture coordinates.
    void addVertex(float x, float y, float u, float v, const std::array<float, 4>&) override {
        vertices.push_back({x, y, u, v});
    }
    uint32_t state = 0;
    int quads = 0;
    std::vector<Vertex> vertices;
};

// Only the size of the texture matters to the callers, so it is made from an empty buffer.
std::shared_ptr<GpuTexture> texture(const std::shared_ptr<ql3dContext>& device, uint32_t w, uint32_t h) {
    TextureDesc desc;
    desc.width = w;
    desc.height = h;
    return device->createTextureWithData(desc, MappedBuffer(), 8);
}

TEST(ImageSourceQuad, AnAxisAlignedQuadOfTheTexturesSizeAroundTheOrigin) {
    auto device = createNullContext();
    BatchRenderer renderer(device);
    RecordingSink sink;
    // The sink is declared after the renderer and is destroyed before it, so it must be detached
    // at the end of the test or the renderer would keep a dangling pointer.
    renderer.setVertexSink(&sink);
    StripSource source(texture(device, 101, 40), 1, true);
    // A quarter turn (the y axis stretched by 2) and a move: the corners (-50, -20) and (50, 20) land at
    // (140, 50) and (60, 150); the quad is the upright rectangle they span.
    const std::array<float, 6> turned{0, 1, -2, 0, 100, 100};
    // The matrix {m0..m5} maps x to m0 * x + m2 * y + m4 and y to m1 * x + m3 * y + m5. For (-50,
    // -20) that gives -2 * -20 + 100 = 140 and -50 + 100 = 50.
    ASSERT_TRUE(source.drawQuad(renderer, turned, 0, 0x1234, {1, 1, 1, 1}, false, 0, 0.25f));
    EXPECT_EQ(source.asked, std::vector<float>{0.25f}) << "a still source shows the time asked for";
    ASSERT_EQ(sink.vertices.size(), 4u);
    const Vertex& first = sink.vertices[0];
    const Vertex& last = sink.vertices[3];
    EXPECT_FLOAT_EQ(first.x, 140.0f); // -2 * -20 + 100: half-width 50 (101 / 2), half-height 20
    EXPECT_FLOAT_EQ(first.y, 50.0f);
    EXPECT_FLOAT_EQ(last.x, 60.0f);
    EXPECT_FLOAT_EQ(last.y, 150.0f);
    // The corners run first, across the row, down the column, opposite: vertex 1 shares y with the
    // first and vertex 2 shares x with it.
    EXPECT_EQ(sink.vertices[1].y, first.y) << "the second corner shares the first's row: upright";
    EXPECT_EQ(sink.vertices[2].x, first.x);
    // The coordinate passes through a 16-bit step that truncates: 0.1 * 65535 = 6553.5 becomes
    // 6553, which is slightly below 0.1 when divided back.
    EXPECT_FLOAT_EQ(first.u, static_cast<float>(static_cast<uint32_t>(0.1f * 65535.0f)) / 65535.0f);
    EXPECT_FLOAT_EQ(first.v, 1.0f);
    EXPECT_FLOAT_EQ(last.v, 0.0f);
    EXPECT_EQ(sink.state, 0x1234u) << "material slot 0 keeps the state";
    renderer.setVertexSink(nullptr);
}

TEST(ImageSourceQuad, AgePicksTheFrameAndTheSlotPicksTheBlend) {
    auto device = createNullContext();
    BatchRenderer renderer(device);
    RecordingSink sink;
    renderer.setVertexSink(&sink);
    struct Case {
        int32_t frames;
        float rate;
        float age;
        // The chosen frame divided by the rate, which is the time frameAt() should be asked for.
        float expectedTime;
    };
    // NaN fails every ordered comparison, so limiting the age to a range does not by itself catch
    // it.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The age is a fraction of the whole run of frames: 0.55 * 10 = 5.5 truncates to frame 5,
    // asked for at 5 / 20 = 0.25. An age of 1 would give frame 10 and is held at 9.
    const Case cases[] = {
        {10, 20.0f, 1.0f, 9 / 20.0f},  // the last frame, not one past it
        {10, 20.0f, 0.55f, 5 / 20.0f},
        {10, 20.0f, -3.0f, 0.0f},      // clamped to the first
        {10, 20.0f, nan, 0.0f},
        {10, 0.0f, 0.5f, 0.0f},        // no rate: frames sit at time 0
        {0, 20.0f, 0.5f, 0.0f},        // no frames
    };
    const std::array<float, 6> identity{1, 0, 0, 1, 0, 0};
    for (const Case& c : cases) {
        // A new source for each case keeps the list of asked times to one entry. It is not still,
        // so its age decides the frame.
        StripSource source(texture(device, 16, 16), c.frames);
        source.setRate(c.rate);
        // The 7.0 is the time a still source would show; no case expects it, so a moving source
        // must not pass it on.
        ASSERT_TRUE(source.drawQuad(renderer, identity, 3, 0xFFFF, {1, 1, 1, 1}, true, c.age, 7.0f));
        ASSERT_EQ(source.asked.size(), 1u);
        EXPECT_FLOAT_EQ(source.asked[0], c.expectedTime) << c.frames << " frames, age " << c.age;
        // The state goes in with all its low 16 bits set, so the old blend bits must be cleared
        // before 2 is put at bit 7; otherwise they would show through.
        EXPECT_EQ(sink.state, (0xFFFFu & ~BatchState::kBlendMask) | (2u << 7)) << "slot 3: blend 2";
    }
    // With no texture nothing is drawn, and the call says so by returning false.
    StripSource empty(nullptr, 1);
    EXPECT_FALSE(empty.drawQuad(renderer, identity, 0, 0, {1, 1, 1, 1}, false, 0, 0));
    renderer.setVertexSink(nullptr);
}

} // namespace
} // namespace ql

#include "GlTestSupport.h"
#include "render/ClipContent.h"
#include "render/SnapshotTarget.h"

namespace ql {
namespace {

// A clip of `frames` frames, 20 x 10 pixels: frame k fills its box with colour k of a table and counts
// what it was asked.
class ColourClip : public IClipContent {
public:
    explicit ColourClip(int32_t frames) : frames_(frames) {}
    int32_t frameCount() const override { return frames_; }
    float frameTime() const override { return 0.05f; }
    // Only notes the frame. draw() later paints the one noted last, so the order is showFrame(),
    // then draw().
    void showFrame(int32_t frame) override { shown.push_back(frame); }
    std::array<float, 2> size() override { return {20, 10}; }
    // Fills the clip's box scaled by the given factors, so an 8 x 4 target needs 0.4 for both.
    // Before any showFrame() it paints frame 0.
    void draw(BatchRenderer& renderer, float sx, float sy) override {
        ++draws;
        scales = {sx, sy};
        static const std::array<float, 4> colours[] = {{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}};
        const int32_t frame = shown.empty() ? 0 : shown.back();
        renderer.addQuad(nullptr, 0, {0, 0, 20 * sx, 10 * sy}, colours[frame % 3]);
    }
    std::string fileName() const override { return "clips/colour.qc"; }
    std::vector<int32_t> shown;
    int draws = 0;
    std::array<float, 2> scales{};

private:
    int32_t frames_;
};

TEST(ClipFrameSource, FramesFollowTheRateWrapAndAreDrawnOnlyWhenTheyChange) {
    auto device = createNullContext();
    auto clip = std::make_shared<ColourClip>(3);
    ClipFrameSource source(clip, device);
    EXPECT_FLOAT_EQ(source.width(), 20.0f);
    EXPECT_EQ(source.height(), 10);
    EXPECT_FLOAT_EQ(source.rate(), 20.0f) << "one frame per frame time";
    EXPECT_EQ(source.frameCount(), 3);
    struct Step {
        float time;
        uint32_t index; // trunc(rate x time)
        int32_t shown;  // the clip's frame: index mod 3
        int draws;      // drawings so far
    };
    const float inf = std::numeric_limits<float>::infinity();
    // The steps share one source and must stay in this order, as the drawing counts add up. From
    // 0.15 to -1 the index goes from 3 to 0 but the clip's frame stays 0, so nothing is redrawn:
    // it is the wrapped frame that is compared, not the index.
    const Step steps[] = {
        {0.0f, 0, 0, 1},   {0.04f, 0, 0, 1},  // the same frame is not drawn again
        {0.05f, 1, 1, 2},  {0.15f, 3, 0, 3},  // wraps
        {-1.0f, 0, 0, 3},  {inf, 0, 0, 3},    // negative and non-finite times are frame 0 (shown already)
        {0.1f, 2, 2, 4},
    };
    for (const Step& s : steps) {
        const ImageFrame frame = source.frameAt(s.time);
        EXPECT_EQ(frame.frameIndex, s.index) << s.time;
        EXPECT_EQ(clip->shown.back(), s.shown) << s.time;
        EXPECT_EQ(clip->draws, s.draws) << s.time;
        EXPECT_NE(frame.texture, nullptr);
    }
    // A given size scales the clip's box onto it.
    ClipFrameSource sized(clip, 40, 5, device);
    // 40 / 20 = 2 across and 5 / 10 = 0.5 down. The two factors are independent, so the
    // proportions are not kept.
    sized.frameAt(0);
    EXPECT_EQ(clip->scales, (std::array<float, 2>{2.0f, 0.5f}));
    // Without a clip the source still answers, with a frame that has no texture.
    EXPECT_EQ(ClipFrameSource(nullptr, device).frameAt(0).texture, nullptr);
}

TEST(ClipFrameSource, TheTextureShowsTheFrameOfTheTime) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    BatchRenderer like(device);
    std::shared_ptr<RenderPipelineState> pipeline;
    // Builds the pipeline on the first request and returns that same one for every state asked
    // for.
    like.setPipelineResolver([&](uint32_t, bool) {
        if (!pipeline) {
            RenderPipelineDesc desc = test::colorPipelineDesc(*device);
            // The layout must match BatchVertex byte for byte, or the vertices would be read out
            // of step.
            desc.vertexLayouts[0].stride = sizeof(BatchVertex);
            desc.vertexLayouts[0].attributes[1].offset = 16;
            desc.depthFormat = desc.stencilFormat = PixelFormat::kDepth24Stencil8;
            pipeline = device->createRenderPipeline(desc);
        }
        return pipeline;
    });
    {
        // The clip and the source live in an inner block so that they are gone before the device
        // is shut down.
        auto clip = std::make_shared<ColourClip>(3);
        ClipFrameSource source(clip, 8, 4, device, &like);
        const std::array<std::array<int, 4>, 3> colours{{{255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}}};
        // Each entry differs from the one before, so every pass redraws. Frame 1 comes twice, the
        // second time over a texture that last held another colour.
        for (int k : {1, 2, 0, 1}) {
            // The extra 0.001 keeps the time off the frame boundary, where rounding could put rate
            // times time just below k and select the previous frame.
            const ImageFrame frame = source.frameAt(static_cast<float>(k) * 0.05f + 0.001f);
            ASSERT_NE(frame.texture, nullptr);
            EXPECT_FLOAT_EQ(frame.vMin, 1.0f) << "rows bottom first on OpenGL";
            ASSERT_NE(source.image(), nullptr);
            std::vector<uint8_t> pixels(8 * 4 * 4);
            ASSERT_TRUE(source.image()->readPixels(pixels.data(), pixels.size()));
            // Offsets 0 and 124 of the 128 bytes are the first and last pixel, in opposite
            // corners, so a box that did not fill the texture would be noticed.
            for (size_t corner : {size_t{0}, pixels.size() - 4}) {
                EXPECT_EQ((std::array<int, 4>{pixels[corner], pixels[corner + 1], pixels[corner + 2], pixels[corner + 3]}),
                          colours[static_cast<size_t>(k)])
                    << "frame " << k;
            }
        }
    }
    device->shutdown();
}

} // namespace
} // namespace ql
