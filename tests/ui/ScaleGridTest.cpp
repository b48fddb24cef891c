#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/Log.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"
#include "ui/ShapeKinds.h"

namespace ql::test {
namespace {

ShapeItem quad(float left, float top, float right, float bottom) {
    ShapeItem item;
    item.rect = {left, top, right, bottom};
    item.uv = {0, 0, 1, 1};
    return item;
}

// A 0..40 square, grid 10..30 on both axes, under a clip scaled by s: the outer 10 units keep their size
// on screen (10 / s in the shape's space), the middle takes the rest.
TEST(ScaleGridShape, OuterPartsKeepTheirSizeAndTheMiddleStretches) {
    const QuadRect grid{10, 10, 30, 30};
    struct Row {
        float scale;
        int pieces;
        float firstCut; // where the left outer part ends, in the shape's space
        float lastCut;  // where the right outer part starts
    };
    const Row rows[] = {
        {1.0f, 9, 10.0f, 30.0f},   // unscaled: only cut
        {2.0f, 9, 5.0f, 35.0f},    // 10 on screen = 5 here
        {4.0f, 9, 2.5f, 37.5f},
        {0.4f, 4, 20.0f, 20.0f},   // 25 + 25 > 40: the outer parts share the extent, the middle vanishes
        {-2.0f, 9, 5.0f, 35.0f},   // a mirrored clip: the size counts
    };
    for (const Row& row : rows) {
        std::vector<ShapeItem> out;
        ScaleGridShape::layoutItems({quad(0, 0, 40, 40)}, grid, row.scale, row.scale, out);
        ASSERT_EQ(static_cast<int>(out.size()), row.pieces) << row.scale;
        EXPECT_FLOAT_EQ(out.front().rect.left, 0.0f);
        EXPECT_FLOAT_EQ(out.front().rect.right, row.firstCut) << row.scale;
        EXPECT_FLOAT_EQ(out.back().rect.right, 40.0f);
        EXPECT_FLOAT_EQ(out.back().rect.left, row.lastCut) << row.scale;
        // Texture coordinates follow the cut, not the moved edges.
        EXPECT_FLOAT_EQ(out.front().uv.right, 0.25f);
        EXPECT_FLOAT_EQ(out.back().uv.left, 0.75f);
    }
}

TEST(ScaleGridShape, ItemsAreCutOnlyWhereAGridLineCrossesThem) {
    const QuadRect grid{10, 10, 30, 30};
    std::vector<ShapeItem> out;
    // A corner item (no cut), a top edge item (cut twice across x), a middle item (no cut).
    ScaleGridShape::layoutItems({quad(0, 0, 10, 10), quad(0, 0, 40, 10), quad(12, 12, 28, 28)}, grid, 2.0f, 2.0f,
                                out);
    ASSERT_EQ(out.size(), 5u);
    EXPECT_FLOAT_EQ(out[0].rect.right, 5.0f);
    EXPECT_FLOAT_EQ(out[0].rect.bottom, 5.0f);
    EXPECT_FLOAT_EQ(out[2].rect.left, 5.0f);  // the edge's middle stretches between the moved lines
    EXPECT_FLOAT_EQ(out[2].rect.right, 35.0f);
    // The middle item: 12..28 of the 10..30 middle maps into 5..35.
    EXPECT_FLOAT_EQ(out[4].rect.left, 5.0f + 2.0f * 1.5f);
    EXPECT_FLOAT_EQ(out[4].rect.right, 35.0f - 2.0f * 1.5f);
    // A grid beyond the items: the item lies in the corner and keeps its size on screen (20 x 2 = 40).
    ScaleGridShape::layoutItems({quad(0, 0, 40, 40)}, QuadRect{50, 50, 60, 60}, 2.0f, 2.0f, out);
    ASSERT_EQ(out.size(), 1u);
    EXPECT_FLOAT_EQ(out[0].rect.right, 20.0f);
    // Items that draw nothing (inverted, empty) are left out and do not widen the extent.
    ScaleGridShape::layoutItems({quad(40, 40, 0, 0), quad(5, 5, 5, 9), quad(0, 0, 40, 40)}, grid, 2.0f, 2.0f, out);
    ASSERT_EQ(out.size(), 9u);
    EXPECT_FLOAT_EQ(out.front().rect.right, 5.0f);
    ScaleGridShape::layoutItems({quad(40, 40, 0, 0)}, grid, 2.0f, 2.0f, out);
    EXPECT_TRUE(out.empty());
    // No items.
    ScaleGridShape::layoutItems({}, grid, 2.0f, 2.0f, out);
    EXPECT_TRUE(out.empty());
}

std::vector<uint8_t> gridFile(std::array<int16_t, 4> grid, uint16_t gridTimeline = 10) {
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 40, 40, 255, 255, 255, 255}});
    w.addTimeline(10, {{1, "frame"}});
    w.addTimeline(11, {{1, "plain"}, {10, "panel"}});
    w.addExport("outer", 11);
    w.addScaleGrid(gridTimeline, grid);
    return w.write();
}

TEST(ScaleGridShape, ClipsWithAGridBuildTheirOwnShapesAroundIt) {
    const auto bytes = gridFile({10, 10, 30, 30});
    auto file = ClipFile::fromBytes(bytes.data(), bytes.size(), String("grid.qc"));
    ASSERT_NE(file, nullptr);
    auto clip = file->instantiateExport("outer");
    ASSERT_NE(clip, nullptr);
    // The outer clip has no grid: its own shape is plain; the nested clip's shape carries a copy of its grid.
    EXPECT_EQ(dynamic_cast<ScaleGridShape*>(clip->getChildByName("plain")), nullptr);
    MovieClip* panel = clip->findMovieClip("panel");
    ASSERT_NE(panel, nullptr);
    auto* shape = dynamic_cast<ScaleGridShape*>(panel->getChildByName("frame"));
    ASSERT_NE(shape, nullptr);
    EXPECT_FLOAT_EQ(shape->getGrid().left, 10.0f);
    EXPECT_FLOAT_EQ(shape->getGrid().bottom, 30.0f);
    EXPECT_FALSE(shape->ownsItems());
    // Scaled by 3, the shape still spans 0..120 in the outer clip's space.
    panel->setScale(3.0f);
    const QuadRect bounds = panel->getBounds();
    EXPECT_FLOAT_EQ(bounds.left, 0.0f);
    EXPECT_FLOAT_EQ(bounds.right, 120.0f);
}

TEST(ScaleGridShape, AGridForAnUnknownTimelineOrAnEmptyRectangleIsRefused) {
    struct Row {
        std::array<int16_t, 4> grid;
        uint16_t timeline;
    };
    const Row rows[] = {{{10, 10, 30, 30}, 99}, {{10, 10, 10, 30}, 10}, {{10, 30, 30, 10}, 10}};
    for (const Row& row : rows) {
        const auto bytes = gridFile(row.grid, row.timeline);
        String failure;
        ClipFile file{String("bad.qc")};
        EXPECT_FALSE(file.readBytes(bytes.data(), bytes.size(), failure)) << row.timeline;
        EXPECT_FALSE(failure.isEmpty());
    }
}

TEST(MovieClipEmpty, AnEmptyClipHasNothingAndPlaysSafely) {
    auto clip = MovieClip::createEmpty();
    ASSERT_NE(clip, nullptr);
    EXPECT_TRUE(clip->getExportName().isEmpty());
    EXPECT_EQ(clip->getInstanceCount(), 0);
    EXPECT_EQ(clip->getFrameCount(), 0);
    EXPECT_EQ(clip->getCurrentFrame(), 0);
    EXPECT_EQ(clip->getRangeStart(), 0);
    EXPECT_EQ(clip->getRangeEnd(), -1);
    EXPECT_FALSE(clip->isLoopingRange());
    EXPECT_EQ(clip->getPlayState(), MovieClip::kPlaying);
    // Time passes, frames are asked for: nothing divides by zero, nothing changes.
    DrawContext context;
    context.measuring = true;
    clip->draw(context, Matrix2x3{}, ColorTransform{}, 0, 0.5f);
    clip->gotoFrame(3);
    clip->gotoTime(2.0f);
    EXPECT_EQ(clip->getFrameCount(), 0);
    EXPECT_EQ(clip->getDuration(), 0.0f);
    auto second = MovieClip::createEmpty();
    EXPECT_NE(second.get(), clip.get());
}

TEST(ShapeItems, ClearedItemsDrawNothing) {
    Shape shape;
    shape.setItems({quad(0, 0, 10, 10), quad(5, 5, 20, 20)});
    EXPECT_TRUE(shape.ownsItems());
    EXPECT_EQ(shape.getBounds().right, 20.0f);
    shape.clearItems();
    EXPECT_EQ(shape.getItemCount(), 0);
    const QuadRect bounds = shape.getBounds();
    EXPECT_EQ(bounds.right - bounds.left, 0.0f);
}

} // namespace
} // namespace ql::test
