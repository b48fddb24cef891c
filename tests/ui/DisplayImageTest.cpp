#include <gtest/gtest.h>

#include <cmath>

#include <cstdlib>
#include <string>

#include "GlTestSupport.h"
#include "PngImage.h"
#include "TestSupport.h"
#include "render/BatchRenderer.h"
#include "render/RenderContextStack.h"
#include "render/device/RenderEncoder.h"
#include "render/device/null/NullContext.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "text/Font.h"
#include "text/FontManager.h"
#include "text/GlyphCache.h"
#include "port/input/KeyInput.h"
#include "ui/InputField.h"
#include "ui/ShopShelfPopup.h"
#include "ui/LoadingScreen.h"
#include "ui/MeshShape.h"
#include "ui/StageRenderer.h"
#include "ui/MovieClip.h"
#include "ui/ScrollView.h"
#include "ui/Stage.h"

namespace ql {
namespace {

constexpr uint32_t kSize = 64;

void compareWithReference(const std::string& name, const test::RgbaImage& image) {
    test::compareWithReference("tests/ui/images", name, image);
}

using test::expectPixel;

// The sample screen: a red square; a green square moved by a matrix and tinted half-dark by a colour
// transform; a masked section in which a blue band shows only inside a small mask square; and a second
// frame in which the red square has moved.
std::unique_ptr<ClipFile> screenFile() {
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 16, 16, 255, 0, 0, 255}});
    w.addShape(2, {{0, 0, 16, 16, 0, 255, 0, 255}});
    w.addShape(3, {{36, 36, 52, 52, 255, 255, 255, 255}}); // the mask
    w.addShape(4, {{0, 40, 64, 48, 0, 0, 255, 255}});      // the masked band
    w.addMaskMarker(5, 38);
    w.addMaskMarker(6, 39);
    w.addMaskMarker(7, 40);
    Matrix2x3 right;
    right.tx = 32;
    Matrix2x3 down;
    down.ty = 16;
    ColorTransform dim;
    dim.setMultiplyRgb(0.5f, 0.5f, 0.5f);
    const uint16_t mRight = w.addMatrix(right);
    const uint16_t mDown = w.addMatrix(down);
    const uint16_t cDim = w.addColorTransform(dim);
    const std::vector<ClipFilePlacement> common = {{1, mRight, cDim}, {2, 0xFFFF, 0xFFFF}, {3, 0xFFFF, 0xFFFF},
                                                   {4, 0xFFFF, 0xFFFF}, {5, 0xFFFF, 0xFFFF}, {6, 0xFFFF, 0xFFFF}};
    ClipFileFrame first{{{0, 0xFFFF, 0xFFFF}}, "start"};
    first.placements.insert(first.placements.end(), common.begin(), common.end());
    ClipFileFrame second{{{0, mDown, 0xFFFF}}, ""};
    second.placements.insert(second.placements.end(), common.begin(), common.end());
    w.addTimelineFrames(10,
                        {{1, "red"}, {2, "green"}, {5, "maskBegin"}, {3, "mask"}, {6, "maskContent"}, {4, "band"},
                         {7, "maskEnd"}},
                        {first, second}, 10);
    w.addExport("screen", 10);
    const auto bytes = w.write();
    return ClipFile::fromBytes(bytes.data(), bytes.size(), String("screen.qc"));
}

class DisplayImageTest : public ::testing::Test {
protected:
    void SetUp() override { device_ = test::makeGlDevice(); }
    void TearDown() override {
        if (device_) device_->shutdown();
    }

    test::RgbaImage drawFrame(Stage& stage, float dt) {
        auto target = device_->createRenderTarget(kSize, kSize, PixelFormat::kRgba8, PixelFormat::kDepth24Stencil8, 2,
                                                  0, 1);
        RenderPassDesc passDesc;
        passDesc.colorAttachments[0].loadAction = 2;
        passDesc.colorAttachments[0].storeAction = 1;
        passDesc.colorAttachments[0].clearValue = 0x000000FFu;
        passDesc.depthAttachment.loadAction = 2;
        passDesc.stencilAttachment.loadAction = 2;
        auto commands = device_->mainCommandQueue()->commandBuffer();
        auto encoder = commands->renderEncoder(device_->createPassDescription(passDesc), target);
        BatchRenderer renderer(device_);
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
        pushRenderContext(encoder);
        renderer.beginFrame(kSize, kSize);
        stage.drawFrame(renderer, kSize, kSize, dt);
        renderer.flush();
        renderer.endFrame();
        popRenderContext();
        encoder->endEncoding();
        commands->commit();
        commands->waitUntilCompleted();
        test::RgbaImage image{kSize, kSize, std::vector<uint8_t>(kSize * kSize * 4)};
        auto* gl = static_cast<GlFramebuffer*>(target.get());
        EXPECT_TRUE(gl->readPixels(0, 0, kSize, kSize, image.pixels.data(), image.pixels.size(), kSize * 4));
        return image;
    }

    // The stage through the game's own stage renderer (glyph atlas, text programs), read back.
    test::RgbaImage drawWithStageRenderer(Stage& stage, uint32_t width = kSize, uint32_t height = kSize) {
        auto target =
            device_->createRenderTarget(width, height, PixelFormat::kRgba8, PixelFormat::kDepth24Stencil8, 2, 0, 1);
        RenderPassDesc passDesc;
        passDesc.colorAttachments[0].loadAction = 2;
        passDesc.colorAttachments[0].storeAction = 1;
        passDesc.colorAttachments[0].clearValue = 0x000000FFu;
        StageRenderer renderer(device_);
        auto commands = device_->mainCommandQueue()->commandBuffer();
        auto encoder = commands->renderEncoder(device_->createPassDescription(passDesc), target);
        renderer.draw(stage, encoder, width, height, 0.0f);
        encoder->endEncoding();
        commands->commit();
        commands->waitUntilCompleted();
        test::RgbaImage image{width, height, std::vector<uint8_t>(static_cast<size_t>(width) * height * 4)};
        auto* gl = static_cast<GlFramebuffer*>(target.get());
        EXPECT_TRUE(gl->readPixels(0, 0, width, height, image.pixels.data(), image.pixels.size(), width * 4));
        return image;
    }

    std::shared_ptr<GlContext> device_;
    std::array<std::shared_ptr<RenderPipelineState>, 2> pipelines_;
};

TEST_F(DisplayImageTest, AClipFromTheWriterDrawsItsFramesMatricesColoursAndMasks) {
    QL_REQUIRE_GL(device_);
    auto file = screenFile();
    ASSERT_NE(file, nullptr);
    auto clip = file->instantiateExport("screen");
    ASSERT_NE(clip, nullptr);
    Stage stage;
    stage.root().addChild(clip.get());

    const auto first = drawFrame(stage, 0.1f);
    expectPixel(first, 8, 8, {255, 0, 0, 255});   // red at the origin
    expectPixel(first, 40, 8, {0, 127, 0, 255});  // green moved right and dimmed
    expectPixel(first, 44, 44, {0, 0, 255, 255}); // the band inside the mask
    expectPixel(first, 20, 44, {0, 0, 0, 255});   // the band outside the mask
    expectPixel(first, 8, 24, {0, 0, 0, 255});
    compareWithReference("clip_frame0", first);

    const auto second = drawFrame(stage, 0.1f); // a frame duration later: frame 1
    EXPECT_EQ(clip->getCurrentFrame(), 1);
    expectPixel(second, 8, 8, {0, 0, 0, 255});
    expectPixel(second, 8, 24, {255, 0, 0, 255}); // red moved down
    compareWithReference("clip_frame1", second);
    stage.root().removeAllChildren();
}

TEST_F(DisplayImageTest, ATurnedShapeDrawsTurnedNotAsItsBox) {
    QL_REQUIRE_GL(device_);
    Shape square;
    ShapeItem item;
    item.rect = {-16, -16, 16, 16};
    item.rgba = {1, 1, 1, 1};
    square.setItems({item});
    Matrix2x3 turned; // a quarter turn's half about the centre of the frame
    const float h = std::sqrt(0.5f);
    turned.a = h;
    turned.b = h;
    turned.c = -h;
    turned.d = h;
    turned.tx = 32;
    turned.ty = 32;
    square.setMatrix(turned);
    Stage stage;
    stage.root().addChild(&square);
    const auto image = drawFrame(stage, 0.0f);
    expectPixel(image, 32, 32, {255, 255, 255, 255}); // the centre
    expectPixel(image, 32, 12, {255, 255, 255, 255}); // a tip of the diamond, outside the square it came from
    expectPixel(image, 12, 12, {0, 0, 0, 255});       // a corner of the box around it stays clear
    expectPixel(image, 51, 51, {0, 0, 0, 255});
    stage.root().removeAllChildren();
}

TEST_F(DisplayImageTest, AZoomedScrollViewShowsItsContentMagnifiedAndClippedToTheView) {
    QL_REQUIRE_GL(device_);
    // A 64 x 64 content of four coloured quadrants behind a 32 x 32 view at (16, 16), zoomed to 2 about the
    // content's centre: the view shows the inner 16 x 16 of the content, each quadrant 16 pixels wide.
    const std::array<std::array<float, 4>, 4> colours = {{{1, 0, 0, 1}, {0, 1, 0, 1}, {0, 0, 1, 1}, {1, 1, 1, 1}}};
    std::array<Shape, 4> quadrants;
    ScrollView view(32, 32);
    for (int i = 0; i < 4; ++i) {
        ShapeItem item;
        const float x = static_cast<float>(i % 2) * 32;
        const float y = static_cast<float>(i / 2) * 32;
        item.rect = {x, y, x + 32, y + 32};
        item.rgba = colours[static_cast<size_t>(i)];
        quadrants[static_cast<size_t>(i)].setItems({item});
        view.addContent(&quadrants[static_cast<size_t>(i)]);
    }
    view.updateContentSize(64, 64);
    view.setPosition(16, 16);
    view.getScroller().setZoomLimits(1, 2);
    view.getScroller().setPositionAndZoom(32, 32, 2);
    Stage stage;
    stage.root().addChild(&view);
    const auto image = drawFrame(stage, 0.0f);
    expectPixel(image, 20, 20, {255, 0, 0, 255});
    expectPixel(image, 44, 20, {0, 255, 0, 255});
    expectPixel(image, 20, 44, {0, 0, 255, 255});
    expectPixel(image, 44, 44, {255, 255, 255, 255});
    for (const auto& outside : {std::array<int, 2>{8, 8}, {56, 8}, {8, 56}, {56, 56}, {32, 4}, {60, 32}}) {
        expectPixel(image, outside[0], outside[1], {0, 0, 0, 255}); // clipped to the view
    }
    compareWithReference("scroll_zoom", image);
    view.clearContent();
    stage.root().removeAllChildren();
}

// A view inside another view draws only inside both, and what the outer view draws after the inner one is
// still clipped to the outer view.
TEST_F(DisplayImageTest, ANestedScrollViewStaysInsideTheOuterView) {
    QL_REQUIRE_GL(device_);
    ScrollView outer(32, 32);
    outer.setPosition(16, 16);
    ScrollView inner(64, 64);
    Shape white;
    ShapeItem whole;
    whole.rect = {0, 0, 64, 64};
    whole.rgba = {1, 1, 1, 1};
    white.setItems({whole});
    inner.addContent(&white);
    inner.updateContentSize(64, 64);
    Shape red;
    ShapeItem band;
    band.rect = {-16, 24, 48, 40};
    band.rgba = {1, 0, 0, 1};
    red.setItems({band});
    outer.addContent(&inner);
    outer.addContent(&red);
    outer.updateContentSize(64, 64);
    Stage stage;
    stage.root().addChild(&outer);
    const auto image = drawFrame(stage, 0.0f);
    expectPixel(image, 20, 20, {255, 255, 255, 255});
    expectPixel(image, 30, 44, {255, 0, 0, 255});
    for (const auto& outside : {std::array<int, 2>{56, 56}, {56, 20}, {20, 56}, {8, 44}, {60, 44}}) {
        expectPixel(image, outside[0], outside[1], {0, 0, 0, 255}); // outside the outer view
    }
    outer.clearContent();
    inner.clearContent();
    stage.root().removeAllChildren();
}

TEST_F(DisplayImageTest, ArcsWedgesRingsAndRibbonsDrawTheirMeshes) {
    QL_REQUIRE_GL(device_);
    constexpr float kPi = 3.14159265f;
    // Feathered: a red three-quarter ring sector open at the bottom (as thick as two feathers: solid in its
    // middle, soft at both edges) and a green quarter wedge pointing down (its outline band and edges),
    // through the stage renderer's coverage program with a 4-texel feather texture.
    ASSERT_TRUE(installFeatherTexture(*device_, 4, DrawContext::kTextMaterial));
    ArcShape sector(22, 30, 1.0f, -kPi / 2, 1.5f * kPi);
    sector.setColour({1, 0, 0, 1});
    sector.setPosition(32, 32);
    ArcShape wedge(0, 14, 1.0f, kPi / 2, kPi / 2);
    wedge.setColour({0, 1, 0, 1});
    wedge.setPosition(32, 32);
    Stage stage;
    stage.root().addChild(&sector);
    stage.root().addChild(&wedge);
    const auto feathered = drawWithStageRenderer(stage);
    expectPixel(feathered, 32, 6, {255, 0, 0, 255}); // middle of the band above the centre
    expectPixel(feathered, 32, 60, {0, 0, 0, 255});  // the opening below
    expectPixel(feathered, 32, 32, {0, 0, 0, 255});  // the hole
    expectPixel(feathered, 32, 1, {0, 0, 0, 255});   // outside the outer edge
    compareWithReference("arc_sector_wedge", feathered);
    stage.root().removeAllChildren();
    setFeatherTexture({});

    // Flat: a white elliptical ring with its inner circle, and a blue ribbon across the frame.
    ArcShape ring(12, 28, 2.0f, 0.0f, 0.0f);
    ring.setPosition(32, 32);
    RibbonShape ribbon({{-0.8f, -0.8f, 0}, {0, 0.2f, 0}, {0.8f, -0.4f, 0}}, 0.06f, Matrix4{}, 64, 64);
    ribbon.setColour({0, 0, 1, 1});
    stage.root().addChild(&ring);
    stage.root().addChild(&ribbon);
    const auto flat = drawWithStageRenderer(stage);
    expectPixel(flat, 6, 32, {255, 255, 255, 255}); // the outer circle's band
    expectPixel(flat, 32, 32, {0, 0, 0, 255});      // the ring's hole
    expectPixel(flat, 32, 26, {0, 0, 255, 255});    // the ribbon's middle point (0, 0.2)
    compareWithReference("ring_ribbon", flat);
    stage.root().removeAllChildren();
}

TEST_F(DisplayImageTest, TheShippedLoadingScreenShowsItsProgress) {
    QL_REQUIRE_GL(device_);
    const std::string path = test::sourcePath("content/ui/main.qc");
    FILE* f = std::fopen(path.c_str(), "rb");
    ASSERT_NE(f, nullptr) << path;
    std::vector<uint8_t> bytes(1 << 16);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), f));
    std::fclose(f);
    std::shared_ptr<ClipFile> file = ClipFile::fromBytes(bytes.data(), bytes.size(), String("ui/main.qc"));
    ASSERT_NE(file, nullptr);
    auto screen = LoadingScreen::fromFile(file);
    ASSERT_NE(screen, nullptr);
    Stage stage;
    stage.setScale(static_cast<float>(kSize) / 1024.0f); // the 1024-unit-wide stage on 64 pixels
    screen->attach(stage);
    screen->setProgress(0.5f);
    // Through the game's own stage renderer: the logo's emblem is a textured shape of the file.
    const auto image = drawWithStageRenderer(stage);
    expectPixel(image, 2, 2, {0x1a, 0x22, 0x38, 255});  // background
    expectPixel(image, 8, 35, {0xe0, 0xb0, 0x40, 255}); // half the bar
    expectPixel(image, 48, 35, {0x30, 0x3a, 0x50, 255}); // the rest of the track
    expectPixel(image, 30, 15, {0xe0, 0xb0, 0x40, 255}); // the emblem's gold top-left square
    expectPixel(image, 33, 15, {0xf4, 0xf0, 0xe0, 255}); // and its pale top-right square
    // The progress ring around the logo: the right half, from the top clockwise.
    ASSERT_NE(screen->ring(), nullptr);
    EXPECT_NEAR(screen->ring()->getSweep(), 3.14159265f, 1e-5f);
    EXPECT_NEAR(screen->ring()->getCentreAngle(), 0.0f, 1e-5f);
    compareWithReference("loading_screen", image);
    screen->detach();
}

// A clip whose shapes draw from a texture of its file: a 4 x 4 texture of four coloured quarters (one
// half-transparent), drawn at 1:8 with the nearest-texel filter, once plain and once tinted by a colour
// transform, over a red backdrop that the transparent quarter lets through.
TEST_F(DisplayImageTest, ATexturedClipDrawsItsTextureThroughTheStageRenderer) {
    QL_REQUIRE_GL(device_);
    ClipFileWriter w;
    ClipFileTexture quarters;
    quarters.tag = 34; // nearest texel
    quarters.width = 4;
    quarters.height = 4;
    const uint8_t colours[4][4] = {{255, 255, 255, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 0, 128}};
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            const uint8_t* c = colours[(y / 2) * 2 + x / 2];
            quarters.pixels.insert(quarters.pixels.end(), c, c + 4);
        }
    }
    w.addTexture(quarters);
    w.addShape(1, {{0, 0, 64, 64, 255, 0, 0, 255}}); // the backdrop
    ClipFilePolygon quad;
    quad.record = 17; // texture coordinates in texels
    quad.x = {0, 32, 32, 0};
    quad.y = {0, 0, 32, 32};
    quad.u = {0, 4, 4, 0};
    quad.v = {0, 0, 4, 4};
    w.addTexturedShape(2, {quad});
    Matrix2x3 right;
    right.tx = 32;
    right.ty = 32;
    ColorTransform half;
    half.setMultiplyRgb(0.5f, 0.5f, 0.5f);
    const uint16_t m = w.addMatrix(right);
    const uint16_t c = w.addColorTransform(half);
    w.addTimelineFrames(3, {{1, "backdrop"}, {2, "plain"}, {2, "tinted"}},
                        {ClipFileFrame{{{0, 0xFFFF, 0xFFFF}, {1, 0xFFFF, 0xFFFF}, {2, m, c}}, ""}});
    w.addExport("picture", 3);
    const auto bytes = w.write(true);
    std::unique_ptr<ClipFile> file = ClipFile::fromBytes(bytes.data(), bytes.size(), String("picture.qc"));
    ASSERT_NE(file, nullptr);
    auto clip = file->instantiateExport("picture");
    ASSERT_NE(clip, nullptr);
    Stage stage;
    stage.root().addChild(clip.get());
    const auto image = drawWithStageRenderer(stage);
    expectPixel(image, 4, 4, {255, 255, 255, 255});  // white quarter
    expectPixel(image, 28, 4, {0, 255, 0, 255});     // green quarter
    expectPixel(image, 4, 28, {0, 0, 255, 255});     // blue quarter
    expectPixel(image, 28, 28, {255, 128, 0, 255});  // half-transparent yellow over the red backdrop
    expectPixel(image, 36, 36, {128, 128, 128, 255}); // the tinted copy: white at half
    expectPixel(image, 48, 8, {255, 0, 0, 255});     // only the backdrop
    compareWithReference("clip_textured", image);
    stage.root().removeAllChildren();
}

TEST_F(DisplayImageTest, TextFieldsDrawTheirGlyphsFromTheAtlas) {
    QL_REQUIRE_GL(device_);
    const char* sans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (FILE* f = std::fopen(sans, "rb")) {
        std::fclose(f);
    } else {
        GTEST_SKIP() << "DejaVu Sans is not installed";
    }
    std::unique_ptr<Font> font(Font::createFromFile(String(sans), 20));
    ASSERT_NE(font, nullptr);
    ASSERT_NE(GlyphCache::create(256, 256), nullptr);
    Stage stage;
    Shape backdrop;
    ShapeItem item;
    item.rect = {0, 0, 64, 64};
    item.rgba = {0.1f, 0.1f, 0.3f, 1.0f};
    backdrop.setItems({item});
    TextField field;
    field.setFont(font.get());
    field.setBox({2, 20, 62, 44});
    field.setTextColour({1.0f, 0.8f, 0.2f, 1.0f});
    field.setText(String("Hi!"));
    stage.root().addChild(&backdrop);
    stage.root().addChild(&field);

    auto target = device_->createRenderTarget(kSize, kSize, PixelFormat::kRgba8, PixelFormat::kDepth24Stencil8, 2, 0, 1);
    RenderPassDesc passDesc;
    passDesc.colorAttachments[0].loadAction = 2;
    passDesc.colorAttachments[0].storeAction = 1;
    passDesc.colorAttachments[0].clearValue = 0x000000FFu;
    passDesc.depthAttachment.loadAction = 2;
    passDesc.stencilAttachment.loadAction = 2;
    StageRenderer renderer(device_);
    auto commands = device_->mainCommandQueue()->commandBuffer();
    auto encoder = commands->renderEncoder(device_->createPassDescription(passDesc), target);
    EXPECT_EQ(renderer.draw(stage, encoder, kSize, kSize, 0.0f), 2u); // the backdrop, then the glyphs
    encoder->endEncoding();
    commands->commit();
    commands->waitUntilCompleted();
    test::RgbaImage image{kSize, kSize, std::vector<uint8_t>(kSize * kSize * 4)};
    auto* gl = static_cast<GlFramebuffer*>(target.get());
    ASSERT_TRUE(gl->readPixels(0, 0, kSize, kSize, image.pixels.data(), image.pixels.size(), kSize * 4));
    int lit = 0;
    for (uint32_t y = 20; y < 44; ++y) {
        for (uint32_t x = 2; x < 62; ++x) {
            lit += image.pixels[(y * kSize + x) * 4] > 200; // the text's red over the dark backdrop
        }
    }
    EXPECT_GT(lit, 20);
    expectPixel(image, 60, 4, {26, 26, 77, 255}); // the backdrop away from the text
    compareWithReference("text_glyphs", image);
    stage.root().removeAllChildren();
    GlyphCache::destroy();
}

// An outlined text bent along an arc, the caret lit after its last character and a marked range framed
// by a line that fades inwards, through the game's stage renderer.
TEST_F(DisplayImageTest, AnOutlinedArcTextWithItsCaretAndMarkedFrame) {
    QL_REQUIRE_GL(device_);
    const char* sans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (FILE* f = std::fopen(sans, "rb")) {
        std::fclose(f);
    } else {
        GTEST_SKIP() << "DejaVu Sans is not installed";
    }
    std::unique_ptr<Font> font(Font::createFromFile(String(sans), 22));
    ASSERT_NE(font, nullptr);
    ASSERT_NE(GlyphCache::create(256, 256), nullptr);
    Stage stage;
    Shape backdrop;
    ShapeItem item;
    item.rect = {0, 0, 64, 64};
    item.rgba = {0.2f, 0.5f, 0.3f, 1.0f};
    backdrop.setItems({item});
    TextField field;
    field.setFont(font.get());
    field.setAutoFit(false);
    field.setBox({4, 14, 62, 50});
    field.setTextColour({1.0f, 1.0f, 1.0f, 1.0f});
    field.setOutlineColour({0.6f, 0.0f, 0.0f, 1.0f});
    field.setText(String("arc"));
    field.setArc(6000); // about 66 degrees: the ends rise
    field.setMarkedRange(1, 1);
    field.setCaret(3, true);
    stage.root().addChild(&backdrop);
    stage.root().addChild(&field);
    // The caret 0.3 s into its phase: fully faded in.
    BatchRenderer warmUp(createNullContext());
    warmUp.beginFrame(kSize, kSize);
    stage.drawFrame(warmUp, kSize, kSize, 0.3f);
    warmUp.endFrame();
    ASSERT_EQ(TextField::caretAlpha(field.getCaretTime()), 255);
    const test::RgbaImage image = drawWithStageRenderer(stage);
    int ring = 0;
    int white = 0;
    for (size_t i = 0; i < image.pixels.size(); i += 4) {
        ring += image.pixels[i] > 110 && image.pixels[i] < 180 && image.pixels[i + 1] < 40; // the dark red ring
        white += image.pixels[i] > 230 && image.pixels[i + 1] > 230 && image.pixels[i + 2] > 230;
    }
    EXPECT_GT(ring, 20);
    EXPECT_GT(white, 20);
    compareWithReference("text_outline_arc", image);
    stage.root().removeAllChildren();
    GlyphCache::destroy();
}

TEST_F(DisplayImageTest, AMarkupFieldTintsTaggedGlyphsAndAPlainFieldShowsTheTags) {
    QL_REQUIRE_GL(device_);
    const char* sans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (FILE* f = std::fopen(sans, "rb")) {
        std::fclose(f);
    } else {
        GTEST_SKIP() << "DejaVu Sans is not installed";
    }
    std::unique_ptr<Font> font(Font::createFromFile(String(sans), 20));
    ASSERT_NE(font, nullptr);
    ASSERT_NE(GlyphCache::create(256, 256), nullptr);
    struct Case {
        bool markup;
        int wantGreen; // pixels of the tag's green: some with markup, none without
        int wantRed;   // pixels of the field's red
    };
    for (const Case& c : {Case{true, 1, 0}, Case{false, 0, 1}}) {
        Stage stage;
        TextField field;
        field.setFont(font.get());
        field.setBox({2, 20, 62, 44});
        field.setTextColour({1.0f, 0.0f, 0.0f, 1.0f});
        field.setMarkup(c.markup);
        field.setText(String("<c00FF00>Hi</c>"));
        stage.root().addChild(&field);
        const test::RgbaImage image = drawWithStageRenderer(stage);
        int green = 0, red = 0;
        for (size_t i = 0; i < image.pixels.size(); i += 4) {
            green += image.pixels[i + 1] > 150 && image.pixels[i] < 60;
            red += image.pixels[i] > 150 && image.pixels[i + 1] < 60;
        }
        EXPECT_EQ(green > 3, c.wantGreen == 1) << "markup " << c.markup << ": " << green << " green pixels";
        EXPECT_EQ(red > 3, c.wantRed == 1) << "markup " << c.markup << ": " << red << " red pixels";
        stage.root().removeAllChildren();
    }
    GlyphCache::destroy();
}

TEST_F(DisplayImageTest, AnEmojiDrawsInItsOwnColoursNotTheFieldsColour) {
    QL_REQUIRE_GL(device_);
    const char* sans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    const char* emoji = "/usr/share/fonts/truetype/noto/NotoColorEmoji.ttf";
    for (const char* path : {sans, emoji}) {
        if (FILE* f = std::fopen(path, "rb")) {
            std::fclose(f);
        } else {
            GTEST_SKIP() << path << " is not installed";
        }
    }
    std::unique_ptr<Font> font(Font::createFromFile(String(sans), 32));
    ASSERT_NE(font, nullptr);
    ASSERT_NE(GlyphCache::create(256, 256), nullptr);
    Stage stage;
    TextField field;
    field.setFont(font.get());
    field.setBox({8, 8, 60, 60});
    field.setTextColour({0.0f, 0.0f, 1.0f, 1.0f}); // blue: an emoji drawn as tinted coverage would be blue
    field.setText(String("\xF0\x9F\x8D\x8E")); // U+1F34E, a red apple (only the emoji font has it)
    stage.root().addChild(&field);
    const test::RgbaImage image = drawWithStageRenderer(stage);
    int red = 0, blue = 0;
    for (size_t i = 0; i < image.pixels.size(); i += 4) {
        red += image.pixels[i] > 150 && image.pixels[i + 1] < 100 && image.pixels[i + 2] < 100;
        blue += image.pixels[i + 2] > 150 && image.pixels[i] < 60 && image.pixels[i + 1] < 60;
    }
    EXPECT_GT(red, 20);
    EXPECT_EQ(blue, 0);
    stage.root().removeAllChildren();
    GlyphCache::destroy();
}

TEST_F(DisplayImageTest, TheShopShelfShowsItsTabsPricesEntrySelectionAndLinks) {
    QL_REQUIRE_GL(device_);
    const char* sans = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    if (FILE* f = std::fopen(sans, "rb")) {
        std::fclose(f);
    } else {
        GTEST_SKIP() << "DejaVu Sans is not installed";
    }
    ASSERT_NE(GlyphCache::create(512, 512), nullptr);
    FontManager::create()->registerFont(Font::createFromFile(String(sans), 14), String("ui"));
    {
        Stage stage;
        stage.setViewport(400, 240);
        ShopShelfPopup shelf(100);
        shelf.setAnimatesOpen(false);
        shelf.setPosition(200, 120);
        stage.root().addChild(&shelf);
        shelf.selectOffer(2); // the third tab, price 80: affordable
        ASSERT_TRUE(shelf.buy()); // a receipt in the lower strip; 20 coins left, the price now red
        shelf.search()->setActive(true);
        shelf.search()->view().insertText(String("card packs"));
        shelf.search()->view().select(5, 5);
        shelf.update(0.2f); // the purchase bubble is open
        const test::RgbaImage image = drawWithStageRenderer(stage, 400, 240);
        // The third tab's bar is lit (checked), the first's is not; the buy button is green.
        auto at = [&](uint32_t x, uint32_t y) { return &image.pixels[(static_cast<size_t>(y) * 400 + x) * 4]; };
        const uint8_t* bar = at(200 + 130, 120 - 82);
        EXPECT_NEAR(bar[2], 200, 3);
        const uint8_t* unlit = at(200 - 130, 120 - 82);
        EXPECT_NEAR(unlit[2], 176, 3);
        const uint8_t* buy = at(200 + 80, 120 + 50);
        EXPECT_NEAR(buy[1], 160, 3);
        // The selected word lies under a tint: the search box is no longer plain white there.
        std::vector<QuadRect> rects;
        ASSERT_GT(shelf.search()->field()->selectionRects(rects), 0);
        const QuadRect r = rects[0];
        const uint8_t* tinted = at(static_cast<uint32_t>(200 + (r.left + r.right) / 2), static_cast<uint32_t>(120 + r.top + 2));
        EXPECT_LT(tinted[0], 250);
        compareWithReference("shop_shelf", image);
        stage.root().removeAllChildren();
    }
    FontManager::destroy();
    releaseGlyphAtlasTexture();
    GlyphCache::destroy();
}

TEST_F(DisplayImageTest, AScaleGridKeepsAPanelsBorderThinWhenTheClipGrows) {
    QL_REQUIRE_GL(device_);
    // A 16 x 16 panel: a white 4-unit border around a red middle, its grid on the middle.
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 16, 4, 255, 255, 255, 255}, {0, 12, 16, 16, 255, 255, 255, 255},
                   {0, 4, 4, 12, 255, 255, 255, 255}, {12, 4, 16, 12, 255, 255, 255, 255},
                   {4, 4, 12, 12, 255, 0, 0, 255}});
    w.addTimeline(10, {{1, "frame"}});
    w.addScaleGrid(10, {4, 4, 12, 12});
    w.addExport("panel", 10);
    const auto bytes = w.write();
    auto file = ClipFile::fromBytes(bytes.data(), bytes.size(), String("panel.qc"));
    ASSERT_NE(file, nullptr);
    auto clip = file->instantiateExport("panel");
    ASSERT_NE(clip, nullptr);
    clip->setScale(3.0f); // 48 x 48 at (8, 8)
    clip->setPosition(8, 8);
    Stage stage;
    stage.root().addChild(clip.get());
    const auto image = drawFrame(stage, 0.0f);
    expectPixel(image, 10, 32, {255, 255, 255, 255}); // the left border, still 4 wide
    expectPixel(image, 14, 32, {255, 0, 0, 255});     // red from x 12 on: scaled plainly it would be white
    expectPixel(image, 32, 10, {255, 255, 255, 255});
    expectPixel(image, 32, 14, {255, 0, 0, 255});
    expectPixel(image, 49, 32, {255, 0, 0, 255});
    expectPixel(image, 54, 32, {255, 255, 255, 255}); // the right border, 52..56
    expectPixel(image, 58, 32, {0, 0, 0, 255});       // outside the panel
    stage.root().removeAllChildren();
}

} // namespace
} // namespace ql
