#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "GlTestSupport.h"
#include "TestSupport.h"
#include "render/FullScreenPasses.h"
#include "render/device/RenderEncoder.h"
#include "render/BatchRenderer.h"
#include "render/SnapshotTarget.h"
#include "render/TextureSlot.h"
#include "ui/ClipExportTexture.h"
#include "ui/ClipHolder.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/ClipTexture.h"
#include "ui/MovieClip.h"
#include "ui/Stage.h"
#include "ui/StageRenderer.h"

namespace ql {
namespace {

// A clip file with one export, "badge": a red square of side x side design units with a blue one to its right.
std::unique_ptr<ClipFile> redBlueBadgeFile(float side) {
    ClipFileWriter w;
    w.addShape(1, {{0, 0, side, side, 255, 0, 0, 255}, {side, 0, 2 * side, side, 0, 0, 255, 255}});
    w.addTimeline(2, {{1, ""}});
    w.addExport("badge", 2);
    const std::vector<uint8_t> bytes = w.write();
    return ClipFile::fromBytes(bytes.data(), bytes.size(), String("badge.qc"));
}

// Draws the texture over a side x side target and reads the target back.
std::vector<uint8_t> drawTexture(GlContext& device, const std::shared_ptr<GpuTexture>& texture, uint32_t side) {
    auto target = device.createRenderTarget(side, side, PixelFormat::kRgba8, PixelFormat::kDepth24Stencil8, 2, 0, 1);
    RenderPassDesc pass;
    pass.colorAttachments[0].loadAction = 2;
    pass.colorAttachments[0].storeAction = 1;
    pass.depthAttachment.loadAction = 2;
    pass.stencilAttachment.loadAction = 2;
    auto commands = device.mainCommandQueue()->commandBuffer();
    auto encoder = commands->renderEncoder(device.createPassDescription(pass), target);
    EXPECT_TRUE(blitFullScreen(encoder, texture));
    encoder->endEncoding();
    commands->commit();
    commands->waitUntilCompleted();
    std::vector<uint8_t> pixels(side * side * 4);
    EXPECT_TRUE(static_cast<GlFramebuffer*>(target.get())->readPixels(0, 0, side, side, pixels.data(), pixels.size(),
                                                                      side * 4));
    return pixels;
}

std::unique_ptr<ClipFile> clipWithTexture(uint8_t tag) {
    // 8 x 8: white at (0, 0), black elsewhere. A 1 x 1 level sampled from (0, 0) is white; an averaged one
    // is nearly black.
    ClipFileTexture t;
    t.tag = tag;
    t.width = 8;
    t.height = 8;
    t.pixels.assign(8 * 8 * 4, 0);
    for (size_t i = 3; i < t.pixels.size(); i += 4) t.pixels[i] = 255;
    t.pixels[0] = t.pixels[1] = t.pixels[2] = 255;
    ClipFileWriter w;
    w.addTexture(std::move(t));
    const std::vector<uint8_t> bytes = w.write();
    auto file = std::make_unique<ClipFile>(String("levels.qc"));
    String failure;
    if (!file->readBytes(bytes.data(), bytes.size(), ClipLoadOptions(), failure)) return nullptr;
    return file;
}

TEST(ClipTextureImageTest, StoredLevelsAreSampledWhereGeneratedOnesWouldBe) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    setCurrentDevice(device);
    struct Case {
        uint8_t tag;
        bool white; // the 1 x 1 draw reads the stored level (white), not a generated average
    };
    for (const Case c : {Case{19, true}, Case{16, false}}) {
        std::unique_ptr<ClipFile> file = clipWithTexture(c.tag);
        ASSERT_NE(file, nullptr);
        std::shared_ptr<GpuTexture> texture = file->texture(0)->deviceTexture(*device);
        ASSERT_NE(texture, nullptr);
        const std::vector<uint8_t> one = drawTexture(*device, texture, 1);
        if (c.white) {
            EXPECT_GE(one[0], 250) << int(c.tag);
        } else {
            EXPECT_LE(one[0], 16) << int(c.tag);
        }
        EXPECT_EQ(one[3], 255);
        file->texture(0)->releaseDeviceTexture();
    }
    setCurrentDevice(nullptr);
    device->shutdown();
}

TEST(ClipTextureImageTest, ClipExportsAreDrawnIntoTheirTextureSlot) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    setCurrentDevice(device);
    {
        // Red on the left, blue on the right, 20 x 10 design units shown at 8 x 4 pixels.
        std::unique_ptr<ClipFile> file = redBlueBadgeFile(10);
        ASSERT_NE(file, nullptr);
        ClipExportTexture picture(file->instantiateExport("badge"), 8, 4);
        StageRenderer stage(device);
        std::vector<uint8_t> pixels(8 * 4 * 4);
        EXPECT_FALSE(picture.readPixels(pixels.data(), pixels.size())); // nothing drawn yet
        ASSERT_TRUE(picture.render(stage.batches()));
        ASSERT_NE(picture.textureSlot.texture, nullptr);
        EXPECT_EQ(picture.textureSlot.width, 8);
        EXPECT_EQ(picture.textureSlot.height, 4);
        ASSERT_TRUE(picture.readPixels(pixels.data(), pixels.size()));
        auto at = [&](int x, int y) { return std::vector<uint8_t>(&pixels[(y * 8 + x) * 4], &pixels[(y * 8 + x) * 4 + 4]); };
        EXPECT_EQ(at(1, 1), (std::vector<uint8_t>{255, 0, 0, 255}));
        EXPECT_EQ(at(6, 2), (std::vector<uint8_t>{0, 0, 255, 255}));
        // A new clip empties the slot until drawn again; without a clip nothing is drawn.
        picture.setClip(nullptr, 8, 4);
        EXPECT_EQ(picture.textureSlot.texture, nullptr);
        EXPECT_FALSE(picture.render(stage.batches()));
    }
    setCurrentDevice(nullptr);
    device->shutdown();
}

TEST(ClipTextureImageTest, AClipHolderDrawsTheClipItShowsIntoItsTexture) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    setCurrentDevice(device);
    {
        // Red on the left, blue on the right: 8 x 8 design units each, at the texture's top left.
        std::unique_ptr<ClipFile> file = redBlueBadgeFile(8);
        ASSERT_NE(file, nullptr);
        std::unique_ptr<MovieClip> kept = file->instantiateExport("badge");
        ASSERT_NE(kept, nullptr);
        StageRenderer stage(device);
        pushCurrentBatchRenderer(&stage.batches());
        // Asked for 4 x 4: its own target is still 16 x 16.
        ClipHolder holder(4, 4);
        holder.showClip(kept.get());
        ASSERT_TRUE(holder.render(ClipHolder::kRenderStill, nullptr, 0.0f));
        ASSERT_NE(holder.texture().texture, nullptr);
        EXPECT_EQ(holder.renderCount(), 1);
        // Into a target of the caller's: the same picture, read back.
        SnapshotTarget target(device, 16, 16, &stage.batches());
        ASSERT_TRUE(holder.render(0, &target, 0.1f));
        std::vector<uint8_t> pixels(16 * 16 * 4);
        ASSERT_TRUE(target.readPixels(pixels.data(), pixels.size()));
        auto at = [&](int x, int y) { return std::vector<uint8_t>(&pixels[(y * 16 + x) * 4], &pixels[(y * 16 + x) * 4 + 4]); };
        EXPECT_EQ(at(2, 2), (std::vector<uint8_t>{255, 0, 0, 255}));
        EXPECT_EQ(at(12, 2), (std::vector<uint8_t>{0, 0, 255, 255}));
        EXPECT_EQ(at(4, 12)[3], 0); // below the shapes the texture stays clear
        // Both drawings count, into its own texture and into the given one.
        EXPECT_EQ(holder.renderCount(), 2);
        popCurrentBatchRenderer();
    }
    setCurrentDevice(nullptr);
    device->shutdown();
}

// A holder asked for its one picture while no renderer is current (as during the game's update) waits;
// the next stage draw draws it before the stage, once: its callback runs, the clip is let go and the
// texture shows the clip. A later stage draw draws nothing again; a holder let go while waiting is
// forgotten, and one without a clip never waits.
TEST(ClipTextureImageTest, AClipHolderAskedBetweenFramesIsDrawnOnceByTheNextStageDraw) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    setCurrentDevice(device);
    {
        std::unique_ptr<ClipFile> file = redBlueBadgeFile(8);
        ASSERT_NE(file, nullptr);
        StageRenderer stageRenderer(device);
        Stage stage;
        const auto drawStage = [&] {
            auto target = device->createRenderTarget(16, 16, PixelFormat::kRgba8, PixelFormat::kDepth24Stencil8, 2, 0, 1);
            RenderPassDesc passDesc;
            auto commands = device->mainCommandQueue()->commandBuffer();
            auto encoder = commands->renderEncoder(device->createPassDescription(passDesc), target);
            stageRenderer.draw(stage, encoder, 16, 16, 0.0f);
            encoder->endEncoding();
            commands->commit();
            commands->waitUntilCompleted();
        };
        const size_t before = ClipHolder::waitingClips();
        pushCurrentBatchRenderer(nullptr);
        ClipHolder holder(16, 16);
        holder.setClip(file->instantiateExport("badge"));
        std::vector<bool> results;
        ASSERT_TRUE(holder.renderOnce(ClipHolder::kRenderStill, true, [&](bool drawn) { results.push_back(drawn); }));
        EXPECT_TRUE(holder.waitsForRenderer());
        EXPECT_TRUE(holder.renderOnce(ClipHolder::kRenderStill, true)) << "asked again: still the one waiting";
        EXPECT_EQ(ClipHolder::waitingClips(), before + 1);
        {
            ClipHolder dropped(16, 16);
            dropped.setClip(file->instantiateExport("badge"));
            ASSERT_TRUE(dropped.renderOnce(ClipHolder::kRenderStill, false));
            EXPECT_EQ(ClipHolder::waitingClips(), before + 2);
        }
        EXPECT_EQ(ClipHolder::waitingClips(), before + 1) << "a holder let go while waiting leaves the list";
        ClipHolder empty(16, 16);
        EXPECT_FALSE(empty.renderOnce(ClipHolder::kRenderStill, false)) << "nothing to draw: nothing waits";
        EXPECT_FALSE(empty.waitsForRenderer());
        EXPECT_EQ(ClipHolder::drawWaitingClips(), 0) << "still no renderer current";
        EXPECT_TRUE(results.empty());
        // An owner's own drawing waits the same way and stands in for the holder's render.
        ClipHolder through(16, 16);
        through.setClip(file->instantiateExport("badge"));
        int ownDrawings = 0;
        std::vector<bool> throughResults;
        ASSERT_TRUE(through.drawOnce([&] { return ++ownDrawings < 0; }, true,
                                     [&](bool drawn) { throughResults.push_back(drawn); }));
        EXPECT_TRUE(through.waitsForRenderer());
        EXPECT_EQ(ownDrawings, 0);
        popCurrentBatchRenderer();

        drawStage();
        EXPECT_EQ(ownDrawings, 1);
        EXPECT_EQ(throughResults, std::vector<bool>{false}) << "its callback hears the owner's result";
        EXPECT_EQ(through.renderCount(), 0) << "the holder did not draw the clip itself";
        EXPECT_EQ(through.getClip(), nullptr);
        EXPECT_EQ(results, std::vector<bool>{true});
        EXPECT_FALSE(holder.waitsForRenderer());
        EXPECT_EQ(holder.getClip(), nullptr) << "the clip goes once drawn";
        EXPECT_EQ(holder.renderCount(), 1);
        EXPECT_EQ(ClipHolder::waitingClips(), before);
        ASSERT_NE(holder.texture().texture, nullptr);
        const std::vector<uint8_t> pixels = drawTexture(*device, holder.texture().texture, 16);
        // Red on the left half, blue on the right (whichever way up the rows come back).
        int redLeft = 0, blueRight = 0, other = 0;
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                const uint8_t* p = &pixels[static_cast<size_t>(y * 16 + x) * 4];
                const bool red = p[0] == 255 && p[1] == 0 && p[2] == 0 && p[3] == 255;
                const bool blue = p[0] == 0 && p[1] == 0 && p[2] == 255 && p[3] == 255;
                redLeft += red && x < 8 ? 1 : 0;
                blueRight += blue && x >= 8 ? 1 : 0;
                other += (red && x >= 8) || (blue && x < 8) ? 1 : 0;
            }
        }
        EXPECT_EQ(redLeft, 64);
        EXPECT_EQ(blueRight, 64);
        EXPECT_EQ(other, 0);
        drawStage();
        EXPECT_EQ(results.size(), 1u) << "drawn exactly once";
        EXPECT_EQ(ownDrawings, 1);
        EXPECT_EQ(holder.renderCount(), 1);
        EXPECT_TRUE(holder.renderOnce(ClipHolder::kRenderStill, true)) << "asked after its drawing: nothing more";
        EXPECT_EQ(holder.renderCount(), 1);
    }
    setCurrentDevice(nullptr);
    device->shutdown();
}

} // namespace
} // namespace ql
