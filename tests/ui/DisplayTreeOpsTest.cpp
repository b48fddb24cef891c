#include <gtest/gtest.h>

#include <memory>

#include "render/BatchRenderer.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/DisplayTreeOps.h"
#include "ui/MovieClip.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"

namespace ql::test {
namespace {

TEST(DisplayTreeOps, DisablingGreysAddedColoursAndReachesEveryChild) {
    struct Row {
        uint8_t add[3];
        uint8_t after[3];
    };
    const Row rows[] = {
        {{90, 60, 30}, {60, 60, 60}},
        {{1, 1, 0}, {1, 1, 0}}, // a sum of 2: left alone
        {{2, 1, 0}, {1, 1, 1}},
        {{255, 255, 255}, {255, 255, 255}},
        {{0, 0, 0}, {0, 0, 0}},
    };
    for (const Row& row : rows) {
        Sprite parent;
        Sprite child;
        Shape leaf;
        parent.addChild(&child);
        child.addChild(&leaf);
        ColorTransform& c = leaf.colorTransform();
        c.addRed = row.add[0];
        c.addGreen = row.add[1];
        c.addBlue = row.add[2];
        setDisabledRecursive(&parent, true);
        EXPECT_NE(parent.getFlags() & RenderFlag::kDisabled, 0u);
        EXPECT_NE(child.getFlags() & RenderFlag::kDisabled, 0u);
        EXPECT_NE(leaf.getFlags() & RenderFlag::kDisabled, 0u);
        EXPECT_EQ(c.addRed, row.after[0]) << int(row.add[0]);
        EXPECT_EQ(c.addGreen, row.after[1]);
        EXPECT_EQ(c.addBlue, row.after[2]);
        // Enabling again clears the flag everywhere and keeps the colours.
        setDisabledRecursive(&parent, false);
        EXPECT_EQ(leaf.getFlags() & RenderFlag::kDisabled, 0u);
        EXPECT_EQ(c.addRed, row.after[0]);
    }
    setDisabledRecursive(nullptr, true); // nothing
}

// A clip whose second frame does not show its "hidden" clip instance (holding a shape).
std::unique_ptr<ClipFile> twoFrameFile() {
    ClipFileWriter w;
    w.addShape(1, {{0, 0, 10, 10, 255, 255, 255, 255}});
    w.addTimeline(10, {{1, "dot"}});
    ClipFileFrame both{{{0, 0xFFFF, 0xFFFF}, {1, 0xFFFF, 0xFFFF}}, ""};
    ClipFileFrame first{{{0, 0xFFFF, 0xFFFF}}, ""};
    w.addTimelineFrames(11, {{1, "shape"}, {10, "hidden"}}, {first, both});
    w.addExport("outer", 11);
    const auto bytes = w.write();
    return ClipFile::fromBytes(bytes.data(), bytes.size(), String("ops.qc"));
}

TEST(DisplayTreeOps, ClipsReachTheirInstancesThatAreNotShown) {
    auto file = twoFrameFile();
    ASSERT_NE(file, nullptr);
    auto clip = file->instantiateExport("outer");
    ASSERT_NE(clip, nullptr);
    MovieClip* hidden = clip->findMovieClip("hidden");
    ASSERT_NE(hidden, nullptr);
    ASSERT_NE(hidden->getParent(), clip.get()); // frame 0 does not show it
    setDisabledRecursive(clip.get(), true);
    EXPECT_NE(hidden->getFlags() & RenderFlag::kDisabled, 0u);
    EXPECT_NE(hidden->getChildByName("dot")->getFlags() & RenderFlag::kDisabled, 0u);

    // Shapes make their parents touch targets: the outer clip and the hidden one, nothing more.
    clip->setInteractive(false);
    EXPECT_FALSE(hidden->isInteractive());
    auto* dot = static_cast<Shape*>(hidden->getChildByName("dot"));
    ASSERT_TRUE(dot->isShape());
    EXPECT_FALSE(dot->getPreciseHitTest());
    clip->setShapesTouchable(true);
    EXPECT_TRUE(clip->isInteractive());
    EXPECT_TRUE(hidden->isInteractive());
    EXPECT_TRUE(dot->getPreciseHitTest()); // its touches follow its outline
    clip->setShapesTouchable(false);
    EXPECT_FALSE(dot->getPreciseHitTest()); // back to its box on the stage
    EXPECT_TRUE(hidden->isInteractive());
}

TEST(DisplayTreeOps, LayingOutTextsReachesNestedAndHiddenFields) {
    ClipFileWriter w;
    w.addTextField(1, String("AB"));
    w.addTimeline(10, {{1, "inner"}});
    ClipFileFrame first{{{0, 0xFFFF, 0xFFFF}}, ""};
    w.addTimelineFrames(11, {{1, "shown"}, {10, "hidden"}, {1, "never"}}, {first});
    w.addExport("outer", 11);
    const auto bytes = w.write();
    auto file = ClipFile::fromBytes(bytes.data(), bytes.size(), String("texts.qc"));
    ASSERT_NE(file, nullptr);
    auto clip = file->instantiateExport("outer");
    ASSERT_NE(clip, nullptr);
    // Without a font a measurement latches the field's notice: that shows which fields were laid out.
    TextField* fields[] = {clip->findTextField("shown"), clip->findTextField("never"),
                           clip->findMovieClip("hidden")->findTextField("inner")};
    for (TextField* field : fields) {
        ASSERT_NE(field, nullptr);
        field->setNoticeLatch(false);
    }
    Sprite extra; // a plain sprite child with a field of its own
    TextField own;
    own.setText(String("C"));
    extra.addChild(&own);
    clip->addChild(&extra);
    MovieClip::layoutTexts(*clip);
    for (TextField* field : fields) {
        EXPECT_TRUE(field->getNoticeLatch());
    }
    EXPECT_TRUE(own.getNoticeLatch());
    clip->removeChild(&extra);
}

TEST(DisplayTreeOps, LockingAButtonDimsItsWholeTree) {
    GameButton button;
    Sprite label;
    label.colorTransform().addRed = 90;
    button.addChild(&label);
    button.setLocked(true, String("locked"));
    EXPECT_NE(label.getFlags() & RenderFlag::kDisabled, 0u);
    EXPECT_EQ(label.getColorTransform().addGreen, 30);
    button.setLocked(false, String());
    EXPECT_EQ(label.getFlags() & RenderFlag::kDisabled, 0u);
    EXPECT_EQ(button.getFlags() & RenderFlag::kDisabled, 0u);
    button.removeChild(&label);
}

TEST(DisplayTreeOps, ListOptionsOfAScrollView) {
    ScrollView view(100, 100);
    view.setScrollerByteOption(1);
    EXPECT_TRUE(view.getScroller().isZoomEnabled());
    view.setScrollerByteOption(0);
    EXPECT_FALSE(view.getScroller().isZoomEnabled());
    // The int option aligns content smaller than the view (lists: 12, the top-left corner).
    view.setScrollerIntOption(5);
    EXPECT_EQ(view.getScrollerIntOption(), 5);
    view.setScrollerIntOption(12);
    EXPECT_EQ(view.getScroller().getAlignment(), 12u);
}

TEST(DisplayTreeOps, AHitRectCountsWhereItReachesTheViewport) {
    struct Row {
        QuadRect rect;
        float tx;
        bool onScreen;
    };
    const Row rows[] = {
        {{0, 0, 10, 10}, 0, true},
        {{0, 0, 10, 10}, 100, false},  // starts exactly at the right edge: outside
        {{0, 0, 10, 10}, -10, false},  // ends exactly at the left edge
        {{0, 0, 10, 10}, -9, true},
    };
    for (const Row& row : rows) {
        Sprite sprite;
        DrawContext context;
        context.viewport = {0, 0, 100, 100};
        Matrix2x3 m;
        m.tx = row.tx;
        EXPECT_FALSE(sprite.isHitRectOnScreen(context, m));
        sprite.setHitRect(row.rect);
        EXPECT_EQ(sprite.isHitRectOnScreen(context, m), row.onScreen) << row.tx;
    }
}

} // namespace
} // namespace ql::test
