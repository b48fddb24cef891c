// A reward item view drawn on the OpenGL ES device (Mesa): its clip shows the amount band's background and
// only the type marker of the entry's type.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "StageRendererImage.h"
#include "TestSupport.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/RewardEntry.h"
#include "data/rows/Table45Data.h"
#include "screens/rewards/RewardItemView.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/ClipInit.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/Stage.h"

namespace ql {
namespace {

// Draws one reward item view on a graphics device and compares three pixels of the result. A small
// clip file is built in memory and registered under a built-in name, the view sets its clip up for
// one entry, and a local stage renders it. The display row of type 4 has to be loaded before the
// view is made, because the band comes from it.
constexpr uint32_t kWidth = 256;
constexpr uint32_t kHeight = 128;
constexpr char kFile[] = "builtin/reward_item_view_image.qc";
// Each frame has its own strong channel, so a wrong band shows in a single pixel.
constexpr unsigned kBandRgb[3] = {0xC03030, 0x30C030, 0x3030C0};
constexpr unsigned kMarkerRgb = 0xF0E040;

std::shared_ptr<ClipFile> makeFile() {
    ClipFileWriter w;
    for (uint16_t i = 0; i < 3; ++i) {
        const unsigned c = kBandRgb[i];
        // The casts keep the lowest byte: 0x30C030 shifted by 8 is 0x30C0, which leaves 0xC0 for
        // green.
        w.addShape(static_cast<uint16_t>(1 + i), {{0, 0, 200, 100, static_cast<uint8_t>(c >> 16),
                                                   static_cast<uint8_t>(c >> 8), static_cast<uint8_t>(c), 255}});
    }
    w.addShape(4, {{0, 0, 20, 20, kMarkerRgb >> 16, kMarkerRgb >> 8 & 0xFF, kMarkerRgb & 0xFF, 255}});
    w.addTimelineFrames(10, {{1, String("a")}, {2, String("b")}, {3, String("c")}},
                        {{{{0}}, String()}, {{{1}}, String()}, {{{2}}, String()}});
    const uint16_t first = w.addMatrix(Matrix2x3{1, 0, 0, 1, 20, 40});
    const uint16_t second = w.addMatrix(Matrix2x3{1, 0, 0, 1, 100, 40});
    // Both markers use the same shape and colour, so only their places, x 20 to 40 and x 100 to
    // 120, tell them apart.
    w.addTimelineFrames(11, {{10, String("bg")}, {4, String("type_3")}, {4, String("type_4")}},
                        {{{{0}, {1, first, 0xFFFF}, {2, second, 0xFFFF}}, String()}});
    w.addExport("card", 11);
    const std::vector<uint8_t> bytes = w.write();
    return std::shared_ptr<ClipFile>(ClipFile::fromBytes(bytes.data(), bytes.size(), String(kFile)));
}

// Type 4 of the sample data bands amounts at 10 and 100 (frames 0 and 1): 11 shows the second band, and
// layout 3 shows the marker of type 4 alone.
TEST(RewardItemViewImageTest, TheBandAndTheTypeMarkerAreDrawn) {
    std::shared_ptr<GlContext> device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    registerAllDataClasses();
    // Skipped when an earlier test has already loaded the data.
    if (findTable45RowById(4) == nullptr) {
        ASSERT_TRUE(loadDataSet(String((test::sourceDir() + "/content").c_str()), 0).ok());
    }
    static const std::shared_ptr<ClipFile> file = makeFile();
    registerBuiltInClipFile(String(kFile), file);
    std::unique_ptr<MovieClip> clip = loadClipInitNamed(String(kFile), String("card"));
    ASSERT_NE(clip, nullptr);
    const RewardEntry entry(4, 11, nullptr, -1);
    // The clip stays the caller's; the view, declared later, is destroyed before it.
    std::unique_ptr<RewardItemView> view = RewardItemView::create(&entry, 3, clip.get());
    {
        Stage stage;
        stage.setViewport(kWidth, kHeight);
        setMainStage(&stage);
        stage.root().addChild(clip.get());
        const test::RgbaImage image = test::renderStageImage(device, stage, kWidth, kHeight);
        auto expectRgb = [&](uint32_t x, uint32_t y, unsigned rgb, const char* what) {
            // Four bytes a pixel, row by row: (10, 10) starts at (10 * 256 + 10) * 4 = 10280.
            const uint8_t* p = &image.pixels[(static_cast<size_t>(y) * kWidth + x) * 4];
            EXPECT_NEAR(p[0], rgb >> 16 & 0xFF, 3) << what;
            EXPECT_NEAR(p[1], rgb >> 8 & 0xFF, 3) << what;
            EXPECT_NEAR(p[2], rgb & 0xFF, 3) << what;
        };
        expectRgb(10, 10, kBandRgb[1], "the second band");
        expectRgb(110, 50, kMarkerRgb, "the type-4 marker");
        // Inside the type-3 marker's place, where the background has to show through.
        expectRgb(30, 50, kBandRgb[1], "no type-3 marker");
        // The stage is local, so the clip leaves it and the main stage is cleared before it goes.
        stage.root().removeChild(clip.get());
        setMainStage(nullptr);
    }
}

} // namespace
} // namespace ql
