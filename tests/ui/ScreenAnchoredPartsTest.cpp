/*
 * Places exported clips on anchor points of the usable screen, which is the viewport minus its
 * insets, divided by the scale. A clip file written in memory exports a base name with a kind
 * suffix for some kinds only, so both found and missing parts are covered. The placement depends
 * on the global main stage, which is set before the first part is added and reset at the end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/ScreenAnchoredParts.h"
#include "ui/Stage.h"

namespace ql::test {
namespace {

TEST(ScreenAnchoredParts, PartsSitOnTheirAnchorsOfTheUsableScreen) {
    ClipFileWriter w;
    w.addShape(1, {{-5, -5, 5, 5, 255, 0, 0, 255}});
    w.addTimeline(10, {{1, "dot"}});
    // Kinds 2, 3, 5 and 6 are left out on purpose. The export "other_a2" has a different base name
    // and must not stand in for kind 2 of "hud".
    for (int kind : {0, 1, 4, 7, 8, 9}) {
        w.addExport(String::format("hud_a%d", kind), 10);
    }
    w.addExport("other_a2", 10);
    const auto bytes = w.write();
    auto file = ClipFile::fromBytes(bytes.data(), bytes.size(), String("hud.qc"));
    ASSERT_NE(file, nullptr);

    // 1000 x 600 pixels, insets 40 left and 20 top, 2 pixels a unit: a usable screen of 480 x 290 units.
    Stage stage;
    stage.setViewport(1000, 600);
    stage.setInsets(40, 20);
    stage.setScale(2);
    setMainStage(&stage);
    Sprite holder;
    std::vector<std::unique_ptr<MovieClip>> parts;
    parts.push_back(nullptr); // parts already there stay
    addScreenAnchoredParts(holder, *file, String("hud"), parts);
    // One entry that was already there, one empty leading entry and ten kinds make 12.
    ASSERT_EQ(parts.size(), 12u);
    EXPECT_EQ(parts[1], nullptr) << "the leading empty entry";

    using Point = std::tuple<float, float>;
    struct Case {
        int kind;
        bool present;
        Point at;
    };
    // The far corner is ((1000 - 40) / 2, (600 - 20) / 2) = (480, 290) and the centre half of
    // that, (240, 145). Positions count from the usable area's own corner, so kind 7 sits at (0,
    // 0) despite the insets.
    const Case cases[] = {
        {0, true, {240, 145}}, {1, true, {240, 145}}, {2, false, {}},       {3, false, {}},
        {4, true, {480, 290}}, {5, false, {}},        {6, false, {}},       {7, true, {0, 0}},
        {8, true, {480, 0}},   {9, true, {0, 290}},
    };
    int shown = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // Kind k is stored at index k + 2, after the existing entry and the empty one. Missing
        // kinds keep a null slot, so the indices do not shift.
        const MovieClip* part = parts[static_cast<size_t>(c.kind) + 2].get();
        ASSERT_EQ(part != nullptr, c.present);
        if (part != nullptr) {
            EXPECT_EQ(Point(part->getMatrix().tx, part->getMatrix().ty), c.at);
            EXPECT_EQ(part->getParent(), &holder);
            EXPECT_TRUE(part->isInteractive()) << "an anchored part takes touches";
            ++shown;
        }
    }
    // Missing kinds add no child, so the holder has only the six parts that were found.
    EXPECT_EQ(holder.getNumChildren(), shown);
    EXPECT_EQ(addScreenAnchoredPart(holder, *file, String("hud"), 10), nullptr);
    EXPECT_EQ(addScreenAnchoredPart(holder, *file, String("hud"), -1), nullptr);

    // Every anchor point of a usable screen of 100 x 60.
    for (int kind = 0; kind < kScreenAnchorKinds; ++kind) {
        static constexpr float kExpected[10][2] = {{50, 30}, {50, 30}, {50, 0},  {50, 60}, {100, 60},
                                                   {0, 30},  {100, 30}, {0, 0},  {100, 0}, {0, 60}};
        // Starts from -1, a value no anchor has, so a kind that leaves the outputs unwritten fails
        // the comparison.
        float x = -1, y = -1;
        screenAnchorPoint(kind, 100, 60, x, y);
        EXPECT_EQ(Point(x, y), Point(kExpected[kind][0], kExpected[kind][1])) << kind;
    }

    // Odd sizes round down to whole units.
    stage.setScale(1);
    stage.setInsets(0, 0);
    stage.setViewport(301, 101);
    std::unique_ptr<MovieClip> centre = addScreenAnchoredPart(holder, *file, String("hud"), 4);
    ASSERT_NE(centre, nullptr);
    EXPECT_EQ(Point(centre->getMatrix().tx, centre->getMatrix().ty), Point(301, 101)) << "kind 4: bottom right";
    std::unique_ptr<MovieClip> middle = addScreenAnchoredPart(holder, *file, String("hud"), 0);
    ASSERT_NE(middle, nullptr);
    // Half of 301 x 101 is (150.5, 50.5), rounded down to (150, 50).
    EXPECT_EQ(Point(middle->getMatrix().tx, middle->getMatrix().ty), Point(150, 50));

    // A file that exports the base name itself uses it for every kind.
    ClipFileWriter plain;
    plain.addShape(1, {{-5, -5, 5, 5, 255, 0, 0, 255}});
    plain.addTimeline(10, {{1, "dot"}});
    plain.addExport("bar", 10);
    const auto plainBytes = plain.write();
    auto plainFile = ClipFile::fromBytes(plainBytes.data(), plainBytes.size(), String("bar.qc"));
    ASSERT_NE(plainFile, nullptr);
    EXPECT_NE(addScreenAnchoredPart(holder, *plainFile, String("bar"), 8), nullptr);
    EXPECT_EQ(addScreenAnchoredPart(holder, *plainFile, String("baz"), 8), nullptr) << "neither name";

    // Kept in a table at the kind's index: a missing export and a kind outside 0..9 leave the table alone.
    std::vector<std::unique_ptr<MovieClip>> table(2);
    MovieClip* kept = addScreenAnchoredPartAt(holder, *file, String("hud"), 7, table);
    ASSERT_NE(kept, nullptr);
    // The table grows just far enough for the index: kind 7 needs 7 + 1 = 8 slots. The table owns
    // the clip, and the returned pointer only refers to it.
    ASSERT_EQ(table.size(), 8u);
    EXPECT_EQ(table[7].get(), kept);
    EXPECT_EQ(kept->getParent(), &holder);
    EXPECT_EQ(addScreenAnchoredPartAt(holder, *file, String("hud"), 2, table), nullptr);
    // Slot 2 exists since the table grew, but the file has no such export, so it stays null.
    EXPECT_EQ(table[2], nullptr);
    EXPECT_EQ(addScreenAnchoredPartAt(holder, *file, String("hud"), 12, table), nullptr);
    EXPECT_EQ(table.size(), 8u);
    // The parts are owned by the vectors and local pointers, not by the holder, so they are
    // detached here while they are still alive.
    holder.removeAllChildren();
    // The stage is a local variable; the global pointer must be cleared before it goes out of
    // scope.
    setMainStage(nullptr);
}

} // namespace
} // namespace ql::test
