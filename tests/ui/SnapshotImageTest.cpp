#include <gtest/gtest.h>

#include <string>

#include "GlTestSupport.h"
#include "PngImage.h"
#include "render/device/RenderEncoder.h"
#include "ui/BlurBackdrop.h"
#include "ui/CachedSprite.h"
#include "ui/TextField.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"
#include "ui/OffscreenImage.h"
#include "ui/DrawContext.h"
#include "ui/Stage.h"
#include "ui/StageRenderer.h"

namespace ql {
namespace {

constexpr uint32_t kSize = 64;

Shape* solid(Shape& shape, const QuadRect& rect, std::array<float, 4> rgba) {
    ShapeItem item;
    item.rect = rect;
    item.rgba = rgba;
    shape.setItems({item});
    return &shape;
}

class SnapshotImageTest : public ::testing::Test {
protected:
    void SetUp() override { device_ = test::makeGlDevice(); }
    void TearDown() override {
        renderer_.reset();
        if (device_) device_->shutdown();
    }

    // One frame of the stage through the game's stage renderer, cleared to `clear` (RGBA) first, read back.
    test::RgbaImage frame(Stage& stage, float dt, uint32_t clear = 0x000000FFu) {
        if (!renderer_) renderer_ = std::make_unique<StageRenderer>(device_);
        auto target =
            device_->createRenderTarget(kSize, kSize, PixelFormat::kRgba8, PixelFormat::kDepth24Stencil8, 2, 0, 1);
        RenderPassDesc passDesc;
        passDesc.colorAttachments[0].loadAction = 2;
        passDesc.colorAttachments[0].storeAction = 1;
        passDesc.colorAttachments[0].clearValue = clear;
        auto commands = device_->mainCommandQueue()->commandBuffer();
        auto encoder = commands->renderEncoder(device_->createPassDescription(passDesc), target);
        renderer_->draw(stage, encoder, kSize, kSize, dt);
        encoder->endEncoding();
        commands->commit();
        commands->waitUntilCompleted();
        test::RgbaImage image{kSize, kSize, std::vector<uint8_t>(kSize * kSize * 4)};
        auto* gl = static_cast<GlFramebuffer*>(target.get());
        EXPECT_TRUE(gl->readPixels(0, 0, kSize, kSize, image.pixels.data(), image.pixels.size(), kSize * 4));
        return image;
    }

    static std::array<int, 4> at(const test::RgbaImage& image, int x, int y) {
        const size_t i = (static_cast<size_t>(y) * kSize + static_cast<size_t>(x)) * 4;
        return {image.pixels[i], image.pixels[i + 1], image.pixels[i + 2], image.pixels[i + 3]};
    }

    std::shared_ptr<GlContext> device_;
    std::unique_ptr<StageRenderer> renderer_;
};

TEST_F(SnapshotImageTest, ACachedSpriteShowsItsChildrenAndRedrawsThemOnlyWhenDirty) {
    QL_REQUIRE_GL(device_);
    Stage stage;
    CachedSprite cached(32, 32, {0, 0, 32, 32});
    Shape square;
    Shape band;
    cached.addChild(solid(square, {0, 0, 16, 16}, {1, 0, 0, 1}));
    cached.addChild(solid(band, {0, 24, 32, 32}, {0, 0, 1, 1}));
    cached.setMatrix([] {
        Matrix2x3 m;
        m.tx = 16;
        m.ty = 8;
        return m;
    }());
    stage.root().addChild(&cached);

    const auto first = frame(stage, 0.1f);
    test::expectPixel(first, 20, 12, {255, 0, 0, 255}); // the square, moved by the sprite's matrix
    test::expectPixel(first, 40, 12, {0, 0, 0, 255});   // transparent in the texture: the clear shows
    test::expectPixel(first, 30, 36, {0, 0, 255, 255}); // the band at the bottom of the texture
    test::expectPixel(first, 8, 12, {0, 0, 0, 255});
    test::compareWithReference("tests/ui/images", "cached_sprite", first);
    EXPECT_EQ(cached.renderCount(), 1);

    solid(square, {0, 0, 16, 16}, {0, 1, 0, 1}); // changed, not marked: the texture stays
    const auto kept = frame(stage, 0.1f);
    test::expectPixel(kept, 20, 12, {255, 0, 0, 255});
    cached.markDirty();
    frame(stage, 0.0f); // no time step: still the old texture
    EXPECT_EQ(cached.renderCount(), 1);
    const auto redrawn = frame(stage, 0.1f);
    test::expectPixel(redrawn, 20, 12, {0, 255, 0, 255});
    EXPECT_EQ(cached.renderCount(), 2);
    stage.root().removeAllChildren();
}

TEST_F(SnapshotImageTest, ABlurBackdropBlursWhatLiesUnderItAndNothingAboveIt) {
    QL_REQUIRE_GL(device_);
    Stage stage;
    Shape left;
    Shape right;
    Shape popup;
    BlurBackdrop backdrop;
    stage.root().addChild(solid(left, {0, 0, 32, 64}, {1, 0, 0, 1}));
    stage.root().addChild(solid(right, {32, 0, 64, 64}, {0, 1, 0, 1}));
    stage.root().addChild(&backdrop);
    stage.root().addChild(solid(popup, {24, 24, 40, 40}, {1, 1, 1, 1}));

    const auto image = frame(stage, 0.1f);
    EXPECT_EQ(backdrop.captureCount(), 1);
    test::expectPixel(image, 2, 4, {255, 0, 0, 255});  // far from the edge: still red
    test::expectPixel(image, 61, 4, {0, 255, 0, 255}); // and green
    const auto edge = at(image, 32, 4);
    EXPECT_GT(edge[0], 60); // the sharp edge is soft: red and green mix on both sides of it
    EXPECT_GT(edge[1], 60);
    const auto nearLeft = at(image, 28, 4);
    EXPECT_GT(nearLeft[1], 10);
    EXPECT_LT(nearLeft[1], 128);
    test::expectPixel(image, 32, 32, {255, 255, 255, 255}); // the popup above the backdrop stays sharp
    const auto besidePopup = at(image, 21, 32);
    EXPECT_LT(besidePopup[2], 3) << "the popup must not bleed into its own backdrop";
    test::compareWithReference("tests/ui/images", "blur_backdrop", image);

    popup.setVisible(false);
    backdrop.setVisible(false);
    const auto plain = frame(stage, 0.1f);
    test::expectPixel(plain, 31, 4, {255, 0, 0, 255}); // without the backdrop the edge is sharp
    test::expectPixel(plain, 32, 4, {0, 255, 0, 255});
    stage.root().removeAllChildren();
}


// Where nothing lies under the backdrop the frame's own clear colour shows through it, not black.
TEST_F(SnapshotImageTest, ABlurBackdropOverAnEmptyPartOfTheStageShowsTheFramesColour) {
    QL_REQUIRE_GL(device_);
    Stage stage;
    Shape left;
    BlurBackdrop backdrop;
    stage.root().addChild(solid(left, {0, 0, 24, 64}, {1, 0, 0, 1}));
    stage.root().addChild(&backdrop);
    const auto image = frame(stage, 0.1f, 0x0000FFFFu);
    EXPECT_EQ(backdrop.captureCount(), 1);
    test::expectPixel(image, 2, 4, {255, 0, 0, 255});
    test::expectPixel(image, 56, 32, {0, 0, 255, 255}); // nothing under it here: the blue the frame was cleared to
    stage.root().removeAllChildren();
}

TEST_F(SnapshotImageTest, ACachedSpriteUnderABackdropShowsInTheBlur) {
    QL_REQUIRE_GL(device_);
    Stage stage;
    CachedSprite cached(32, 32, {0, 0, 64, 64});
    Shape left;
    Shape right;
    cached.addChild(solid(left, {0, 0, 32, 64}, {1, 0, 0, 1}));
    cached.addChild(solid(right, {32, 0, 64, 64}, {0, 1, 0, 1}));
    BlurBackdrop backdrop;
    stage.root().addChild(&cached);
    stage.root().addChild(&backdrop);
    frame(stage, 0.1f);
    const auto image = frame(stage, 0.1f); // the second frame draws the kept texture
    EXPECT_EQ(cached.renderCount(), 1);
    test::expectPixel(image, 2, 4, {255, 0, 0, 255});
    test::expectPixel(image, 61, 4, {0, 255, 0, 255});
    stage.root().removeAllChildren();
}


TEST_F(SnapshotImageTest, ATranslucentShadeDarkensWhatIsBelowIt) {
    QL_REQUIRE_GL(device_);
    Stage stage;
    Shape red;
    Shape shade;
    stage.root().addChild(solid(red, {0, 0, 64, 64}, {1, 0, 0, 1}));
    stage.root().addChild(solid(shade, {0, 0, 32, 64}, {0, 0, 0, 0.5f}));
    const auto image = frame(stage, 0.0f);
    test::expectPixel(image, 8, 8, {128, 0, 0, 255}); // half dark, still opaque
    test::expectPixel(image, 40, 8, {255, 0, 0, 255});
    stage.root().removeAllChildren();
}

// A clip of two frames at 10 per second over a blue band 32 x 16: a red square at the left, then at the right.
std::unique_ptr<MovieClip> twoFrameClip() {
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 32, 16, 0, 0, 255, 255}});
    w.addShape(2, {{0, 0, 16, 16, 255, 0, 0, 255}});
    Matrix2x3 right;
    right.tx = 16;
    const uint16_t mRight = w.addMatrix(right);
    ClipFileFrame first{{{0, 0xFFFF, 0xFFFF}, {1, 0xFFFF, 0xFFFF}}, "left"};
    ClipFileFrame second{{{0, 0xFFFF, 0xFFFF}, {1, mRight, 0xFFFF}}, "right"};
    w.addTimelineFrames(10, {{1, "band"}, {2, "square"}}, {first, second}, 10);
    w.addExport("moving", 10);
    const auto bytes = w.write();
    static std::shared_ptr<ClipFile> file;
    file = ClipFile::fromBytes(bytes.data(), bytes.size(), String("moving.qc"));
    return file ? file->instantiateExport("moving") : nullptr;
}

TEST(OffscreenImage, APreRenderedStripShowsTheFrameOfItsTime) {
    struct Row {
        float time;
        int frame;
    };
    for (const Row& row : {Row{0.0f, 0}, Row{0.11f, 3}, Row{0.3f, 9}, Row{0.34f, 9}, Row{-1.0f, 0}}) {
        EXPECT_EQ(preRenderedFrameAt(row.time, 1.0f / 30.0f, 10), row.frame) << row.time;
    }
    EXPECT_EQ(preRenderedFrameAt(1.0f, 0.0f, 10), 0); // a clip that never advances
}

TEST_F(SnapshotImageTest, AnOffscreenImageShowsItsClipPreRenderedOrLive) {
    QL_REQUIRE_GL(device_);
    auto clip = twoFrameClip();
    ASSERT_NE(clip, nullptr);
    Stage stage;
    OffscreenImage strip(std::move(clip), 32, 16);
    stage.root().addChild(&strip);
    frame(stage, 0.0f); // makes the stage renderer's pipelines
    ASSERT_TRUE(strip.preRender(renderer_->batches()));
    EXPECT_EQ(strip.preRenderedFrames(), 2);
    const auto first = frame(stage, 0.0f);
    test::expectPixel(first, 4, 4, {255, 0, 0, 255});
    test::expectPixel(first, 20, 4, {0, 0, 255, 255});
    strip.update(0.15f); // into the second frame
    EXPECT_EQ(strip.shownFrame(), 1);
    const auto second = frame(stage, 0.0f);
    test::expectPixel(second, 4, 4, {0, 0, 255, 255});
    test::expectPixel(second, 20, 4, {255, 0, 0, 255});
    strip.update(0.1f); // 0.25 s wraps to 0.05 s
    EXPECT_EQ(strip.shownFrame(), 0);

    // Live and not animating: drawn once, whatever the frames do.
    OffscreenImage still(twoFrameClip(), 64, 32);
    still.setAnimating(false);
    still.setMatrix([] {
        Matrix2x3 m;
        m.ty = 32;
        return m;
    }());
    stage.root().addChild(&still);
    for (int i = 0; i < 3; ++i) {
        still.update(0.2f);
        frame(stage, 0.2f);
    }
    EXPECT_EQ(still.renderCount(), 1);
    still.setAnimating(true);
    still.update(0.15f); // the clip's timer runs; its frame moves at the next drawing with time
    frame(stage, 0.15f);
    still.update(0.15f);
    const auto live = frame(stage, 0.15f);
    EXPECT_EQ(still.renderCount(), 3);
    EXPECT_EQ(still.shownFrame(), 1);
    test::expectPixel(live, 40, 40, {255, 0, 0, 255}); // the square on the right half, scaled by two
    test::expectPixel(live, 8, 40, {0, 0, 255, 255});
    test::compareWithReference("tests/ui/images", "offscreen_image", live);
    stage.root().removeAllChildren();
}

// A still clip of one frame: the blue band alone.
std::unique_ptr<MovieClip> bandClip() {
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 32, 16, 0, 0, 255, 255}});
    ClipFileFrame only{{{0, 0xFFFF, 0xFFFF}}, "band"};
    w.addTimelineFrames(10, {{1, "band"}}, {only}, 10);
    w.addExport("band", 10);
    const auto bytes = w.write();
    static std::shared_ptr<ClipFile> file;
    file = ClipFile::fromBytes(bytes.data(), bytes.size(), String("band.qc"));
    return file ? file->instantiateExport("band") : nullptr;
}

TEST_F(SnapshotImageTest, AnOffscreenImageGivenAnotherClipDropsItsStripAndShowsTheNewClipStopped) {
    QL_REQUIRE_GL(device_);
    Stage stage;
    OffscreenImage strip(twoFrameClip(), 32, 16);
    ASSERT_NE(strip.content(), nullptr);
    stage.root().addChild(&strip);
    frame(stage, 0.0f);
    ASSERT_TRUE(strip.preRender(renderer_->batches()));
    strip.update(0.15f);
    ASSERT_EQ(strip.shownFrame(), 1);

    // The clip shown already: nothing changes, the strip stays.
    std::unique_ptr<MovieClip> same(strip.content());
    EXPECT_FALSE(strip.setClip(std::move(same)));
    EXPECT_EQ(strip.preRenderedFrames(), 2);
    ASSERT_NE(strip.content(), nullptr);

    // Another clip of two frames: it stops at the frame shown, and the image draws it live.
    const int drawnBefore = strip.renderCount(); // the live drawing before the strip was made
    auto next = twoFrameClip();
    MovieClip* nextClip = next.get();
    EXPECT_TRUE(strip.setClip(std::move(next)));
    EXPECT_EQ(strip.content(), nextClip);
    EXPECT_FALSE(strip.isPreRendered());
    EXPECT_EQ(nextClip->getCurrentFrame(), 1);
    EXPECT_EQ(nextClip->getPlayState(), MovieClip::kStopped);
    const auto live = frame(stage, 0.2f);
    EXPECT_EQ(strip.renderCount(), drawnBefore + 1);
    test::expectPixel(live, 20, 4, {255, 0, 0, 255}); // the second frame's square, at the right
    test::expectPixel(live, 4, 4, {0, 0, 255, 255});
    frame(stage, 0.0f);
    EXPECT_EQ(strip.renderCount(), drawnBefore + 1) << "a stopped clip is not drawn again";

    // A clip without that frame is only stopped, and the new clip is drawn even on its old frame number.
    auto band = bandClip();
    ASSERT_NE(band, nullptr);
    MovieClip* bandShown = band.get();
    EXPECT_TRUE(strip.setClip(std::move(band)));
    EXPECT_EQ(bandShown->getCurrentFrame(), 0);
    EXPECT_EQ(bandShown->getPlayState(), MovieClip::kStopped);
    const auto still = frame(stage, 0.0f);
    EXPECT_EQ(strip.renderCount(), drawnBefore + 2);
    test::expectPixel(still, 20, 4, {0, 0, 255, 255});
    test::expectPixel(still, 4, 4, {0, 0, 255, 255});
    stage.root().removeAllChildren();
}

TEST_F(SnapshotImageTest, BlendModesOfSpritesReachTheirShapes) {
    QL_REQUIRE_GL(device_);
    struct Row {
        uint32_t mode;
        std::array<float, 4> rgba;
        std::array<int, 4> want; // over opaque red
    };
    const Row rows[] = {
        {0, {0, 1, 0, 0.5f}, {128, 128, 0, 255}},     // normal: half over
        {1, {0, 1, 0, 1}, {255, 255, 0, 255}},        // additive
        {2, {0.5f, 0.5f, 0.5f, 1}, {128, 0, 0, 255}}, // multiply
        {3, {0, 0, 1, 1}, {255, 0, 255, 255}},        // screen
        {4, {0, 1, 0, 0.5f}, {0, 128, 0, 128}},       // opaque: replaces (premultiplied)
    };
    for (const Row& row : rows) {
        Stage stage;
        Shape red;
        Sprite layer;
        Shape top;
        stage.root().addChild(solid(red, {0, 0, 64, 64}, {1, 0, 0, 1}));
        layer.addChild(solid(top, {0, 0, 32, 32}, row.rgba));
        layer.setBlendMode(row.mode);
        stage.root().addChild(&layer);
        const auto image = frame(stage, 0.0f);
        SCOPED_TRACE(row.mode);
        test::expectPixel(image, 8, 8, row.want);
        test::expectPixel(image, 48, 48, {255, 0, 0, 255});
        layer.removeAllChildren();
        stage.root().removeAllChildren();
    }
}

TEST_F(SnapshotImageTest, TheGlobalDirtyMarkRedrawsEveryCachedSpriteOnce) {
    QL_REQUIRE_GL(device_);
    Stage stage;
    CachedSprite left(16, 16, {0, 0, 16, 16});
    CachedSprite right(16, 16, {0, 0, 16, 16});
    Shape a;
    Shape b;
    left.addChild(solid(a, {0, 0, 16, 16}, {1, 0, 0, 1}));
    right.addChild(solid(b, {0, 0, 16, 16}, {0, 0, 1, 1}));
    right.setPosition(32, 0);
    stage.root().addChild(&left);
    stage.root().addChild(&right);
    frame(stage, 0.1f);
    EXPECT_EQ(left.renderCount(), 1);
    EXPECT_EQ(right.renderCount(), 1);
    solid(a, {0, 0, 16, 16}, {0, 1, 0, 1});
    TextField::setSizeTagMode(static_cast<uint8_t>(TextField::sizeTagMode() ^ 1)); // texts look different now
    const auto redrawn = frame(stage, 0.1f);
    test::expectPixel(redrawn, 8, 8, {0, 255, 0, 255});
    EXPECT_EQ(left.renderCount(), 2);
    EXPECT_EQ(right.renderCount(), 2);
    frame(stage, 0.1f); // the mark is spent for both
    EXPECT_EQ(left.renderCount(), 2);
    EXPECT_EQ(right.renderCount(), 2);
    TextField::setSizeTagMode(static_cast<uint8_t>(TextField::sizeTagMode() ^ 1));
    stage.root().removeAllChildren();
}

} // namespace
} // namespace ql
