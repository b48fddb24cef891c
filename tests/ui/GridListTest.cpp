/*
 * Checks list layout, press reporting and small helpers for named children, using a clip
 * instantiated from an in-memory clip file. Grid items are added to that clip and read back by
 * position, while the button list goes on a stage and gets its press through the touch dispatcher.
 * The helper tests change one clip step after step, so later checks build on the state left by
 * earlier ones.
 */
#include <gtest/gtest.h>

#include <vector>

#include "LogCapture.h"
#include "render/device/null/NullContext.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/GridList.h"
#include "ui/ScreenWidgetHelpers.h"
#include "ui/Stage.h"
#include "ui/TextField.h"
#include "ui/TouchDispatcher.h"

namespace ql::test {
namespace {

// The box starts at its own origin, so the position the grid gives it is the only offset.
std::unique_ptr<Shape> gridBox(float w, float h) {
    auto s = std::make_unique<Shape>();
    ShapeItem item;
    item.rect = {0, 0, w, h};
    s->setItems({item});
    return s;
}

// list: an empty board, five badges, a kind badge, a "title" field, a three-frame "meter" clip and a
// "toggle_part"; holder: a clip with a "toggle_part".
std::shared_ptr<ClipFile> listFile() {
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 10, 10, 255, 255, 255, 255}});
    w.addTextField(2, "title");
    // Three frames make 2 the last valid index of "meter", which the clamping checks rely on.
    std::vector<ClipFileFrame> frames(3);
    for (auto& f : frames) f.placements = {{0}};
    w.addTimelineFrames(10, {{1, "face"}}, frames);
    std::vector<ClipFileChild> children;
    // The names come from the helpers' own constants, so the clip keeps matching what they look
    // up.
    for (const char* name : screen_helpers::kBadgeNames) children.push_back({1, name});
    children.push_back({1, screen_helpers::kKindBadge});
    children.push_back({2, "title"});
    children.push_back({10, "meter"});
    children.push_back({1, ToggleHolder::kPartName});
    w.addTimeline(20, children);
    w.addExport("list", 20);
    const auto bytes = w.write();
    return ClipFile::fromBytes(bytes.data(), bytes.size(), String("lists.qc"));
}

TEST(GridList, ItemsFillTwoColumnsRowByRow) {
    auto file = listFile();
    GridList grid;
    EXPECT_FALSE(grid.addItem(gridBox(100, 50))) << "no clip yet";
    grid.setClip(file->instantiateExport("list"));
    // Places are cell centres: item 4 falls in row 2, column 0, so x = 0 * 100 + 50 and y = 2 * 50
    // + 25 = 125.
    const float expected[5][2] = {{50, 25}, {150, 25}, {50, 75}, {150, 75}, {50, 125}};
    for (const auto& place : expected) {
        ASSERT_TRUE(grid.addItem(gridBox(100, 50)));
        DisplayObject* item = grid.itemAt(grid.itemCount() - 1);
        EXPECT_FLOAT_EQ(item->getX(), place[0]);
        EXPECT_FLOAT_EQ(item->getY(), place[1]);
        // An accepted item becomes a child of the clip, not of the grid object itself, which is
        // why adding fails before a clip is set.
        EXPECT_EQ(item->getParent(), grid.getClip());
    }
}

TEST(ButtonList, ButtonsOverRectanglesReportToTheList) {
    // The list itself is the listener of the buttons it makes, so overriding the callback is
    // enough to count presses.
    struct Recording : ButtonList {
        int presses = 0;
        void onButtonPressed(Button&) override { ++presses; }
    };
    auto file = listFile();
    std::shared_ptr<ql3dContext> device = createNullContext();
    BatchRenderer renderer{device};
    Stage stage;
    TouchDispatcher touches;
    touches.addReceiver(&stage);
    {
        Recording list;
        list.setClip(file->instantiateExport("list"));
        // The rectangle lies well away from the clip's 10 by 10 shapes, so the touch at 220, 220
        // tests the rectangle and not drawn content.
        GameButton* button = list.addButton({200, 200, 240, 240});
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(list.buttons().size(), 1u);
        stage.root().addChild(&list);
        renderer.beginFrame(256, 256);
        stage.drawFrame(renderer, 256, 256, 0.0f);
        renderer.endFrame();
        touches.touchBegan(1, 220, 220);
        touches.touchEnded(1, 220, 220);
        EXPECT_EQ(list.presses, 1);
        // The root was given the address of a local list, so it has to let go before this block
        // ends and destroys it.
        stage.root().removeAllChildren();
    }
    touches.removeReceiver(&stage);
}

TEST(ScreenHelpers, BadgesShowOnlyTheFirstThatApplies) {
    struct Case {
        uint32_t flags;
        bool shown[5];
    };
    // Flags A, B, C and D select badges 0, 2, 3 and 4, with the earlier flag winning. B, C and D
    // together show badge 2 only, and badge 1 stays hidden in these cases.
    const Case cases[] = {
        {0, {false, false, false, false, false}},
        {kBadgeA | kBadgeC, {true, false, false, false, false}},
        {kBadgeB | kBadgeC | kBadgeD, {false, false, true, false, false}},
        {kBadgeC | kBadgeD, {false, false, false, true, false}},
        {kBadgeD, {false, false, false, false, true}},
    };
    auto file = listFile();
    auto clip = file->instantiateExport("list");
    for (const Case& c : cases) {
        // The same clip serves all cases, so each call must also hide the badge shown by the one
        // before.
        setExclusiveBadges(*clip, c.flags);
        for (int i = 0; i < 5; ++i) {
            EXPECT_EQ(clip->getChildByName(screen_helpers::kBadgeNames[i])->isVisible(), c.shown[i])
                << "flags " << c.flags << " badge " << i;
        }
    }
}

TEST(ScreenHelpers, SmallOperationsOnNamedChildren) {
    // Only kinds 0 and 3 of those tried have an icon frame; -1 reports that there is none.
    for (const auto& [kind, frame] : std::vector<std::pair<int, int>>{{0, 3}, {3, 4}, {1, -1}, {-1, -1}}) {
        EXPECT_EQ(modeIconFrame(kind), frame) << kind;
    }
    auto file = listFile();
    auto clip = file->instantiateExport("list");
    MovieClip* meter = clip->findMovieClip("meter");
    ASSERT_TRUE(gotoAndStopClamped(*clip, "meter", 2, 0));
    EXPECT_EQ(meter->getCurrentFrame(), 2);
    ASSERT_TRUE(gotoAndStopClamped(*clip, "meter", 3, 1)); // past the end: the fallback
    EXPECT_EQ(meter->getCurrentFrame(), 1);
    // A child that exists but is a text field is refused, as it has no timeline to move.
    EXPECT_FALSE(gotoAndStopClamped(*clip, "title", 0, 0));

    EXPECT_TRUE(setTextFieldFlag16(*clip, "title"));
    EXPECT_EQ(clip->findTextField("title")->getAlignFlags() & 0xF0, 0x10);
    EXPECT_EQ(findTextFieldOrReport(clip.get(), String("title"), true), clip->findTextField("title"));
    // A failed lookup returns null either way; the last argument decides whether it also logs an
    // error. A null clip counts as a failed lookup.
    EXPECT_EQ(errorsDuring([&] { EXPECT_EQ(findTextFieldOrReport(clip.get(), String("none"), true), nullptr); }), 1);
    EXPECT_EQ(errorsDuring([&] { findTextFieldOrReport(clip.get(), String("none"), false); }), 0);
    EXPECT_EQ(errorsDuring([&] { findTextFieldOrReport(nullptr, String("none"), true); }), 1);

    for (const auto& [kind, shown] : std::vector<std::pair<int, bool>>{{14, true}, {15, true}, {13, false}}) {
        showKindBadge(*clip, kind);
        EXPECT_EQ(clip->getChildByName(screen_helpers::kKindBadge)->isVisible(), shown) << kind;
    }
    // The loop ended with kind 13, which hides the badge, so it is shown again to give
    // hideStoredChild something to hide.
    showKindBadge(*clip, 14);
    hideStoredChild(*clip);
    EXPECT_FALSE(clip->getChildByName(screen_helpers::kKindBadge)->isVisible());

    // The holder switches the clip and its named part together, so both are checked after hiding.
    ToggleHolder holder(clip.get());
    holder.setVisible(false);
    EXPECT_FALSE(clip->isVisible());
    EXPECT_FALSE(clip->getChildByName(ToggleHolder::kPartName)->isVisible());
    holder.setVisible(true);
    EXPECT_TRUE(clip->getChildByName(ToggleHolder::kPartName)->isVisible());

    QuadRect record{};
    meter->setPosition(20, 30);
    // The bounds are the 10 by 10 face moved by the clip's position: left is 0 + 20 and bottom 10
    // + 30 = 40, with y growing downwards.
    cacheBoundsInParent(record, *meter);
    EXPECT_FLOAT_EQ(record.left, 20.0f);
    EXPECT_FLOAT_EQ(record.bottom, 40.0f);
}

} // namespace
} // namespace ql::test
