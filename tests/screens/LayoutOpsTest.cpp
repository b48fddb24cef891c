#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "data/CsvSection.h"
#include "data/CsvTable.h"
#include "data/GameData.h"
#include "screens/SampleScreenClips.h"
#include "screens/home/LayoutOps.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/TextField.h"
#include "ui/DisplayObject.h"
#include "ui/Stage.h"

namespace ql {
namespace {

TEST(LayoutOpsTest, TheNineSliceGridKeepsTheMiddleAndScalesTheEdgesUpToTheCentre) {
    const QuadRect inner{20.0f, 10.0f, 80.0f, 50.0f};
    const QuadRect outer{0.0f, 0.0f, 100.0f, 60.0f};
    const struct {
        float v, k, x, y;
    } cases[] = {
        {10.0f, 1.0f, 10.0f, 10.0f},  // k = 1: every point stays
        {90.0f, 1.0f, 90.0f, 55.0f},  // (y: 55 past inner's bottom, kept at k = 1)
        {10.0f, 0.0f, 0.0f, 0.0f},    // k = 0: left of inner.left maps to outer.left
        {90.0f, 0.0f, 100.0f, 60.0f}, // and right of inner.right to outer.right
        {50.0f, 0.0f, 50.0f, 30.0f},  // the middle stays
        {10.0f, 8.0f, 50.0f, 30.0f},  // never past inner's centre
    };
    for (const auto& c : cases) {
        EXPECT_FLOAT_EQ(nineSliceX(inner, outer, c.v, c.k), c.x) << c.v << " k " << c.k;
    }
    EXPECT_FLOAT_EQ(nineSliceY(inner, outer, 55.0f, 1.0f), 55.0f);
    EXPECT_FLOAT_EQ(nineSliceY(inner, outer, 5.0f, 0.0f), 0.0f);
    EXPECT_FLOAT_EQ(nineSliceY(inner, outer, 55.0f, 0.0f), 60.0f);
    EXPECT_FLOAT_EQ(nineSliceY(inner, outer, 5.0f, 9.0f), 30.0f);
}

TEST(LayoutOpsTest, ListAndBitHelpers) {
    const std::vector<int> list = {4, 7, 7, 9};
    EXPECT_EQ(indexOfValue(list, 7), 1);
    EXPECT_EQ(indexOfValue(list, 4), 0);
    EXPECT_EQ(indexOfValue(list, 5), -1);
    EXPECT_EQ(indexOfValue(std::vector<int>{}, 5), -1);
    EXPECT_EQ(lowSevenBits(0x1FF), 0x7F);
    EXPECT_EQ(lowSevenBits(0x80), 0);
    EXPECT_EQ(lowSevenBits(-1), 0x7F);
}

TEST(LayoutOpsTest, AnObjectThatDrawsNothingMeasuresAsAPointAndABubbleAnchorsOverATarget) {
    Stage stage;
    stage.setViewport(1024, 576);
    Sprite empty;
    empty.setPosition(30.0f, 40.0f);
    empty.setVisible(false);
    stage.root().addChild(&empty);
    float width = -1.0f;
    float height = -1.0f;
    measureOwnSize(empty, width, height);
    EXPECT_EQ(width, 0.0f);
    EXPECT_EQ(height, 0.0f);
    EXPECT_FALSE(empty.isVisible()) << "its visible flag is put back";
    float x = 0.0f;
    float y = 0.0f;
    bubbleAnchorPoint(empty, x, y);
    EXPECT_FLOAT_EQ(x, empty.getStageBounds().left);
    EXPECT_FLOAT_EQ(y, empty.getStageBounds().top);
    stage.root().removeChild(&empty);
}

// Named texts are looked for through a list of clips in order; the point of one is its box's centre on the
// stage, lowered by half the height a taller screen has beyond 576.
TEST(LayoutOpsTest, ANamedTextIsFoundThroughTheClipsAndGivesItsStagePoint) {
    registerSampleScreenClips();
    const String file(sample_clips::kHomePanelsFile);
    std::unique_ptr<MovieClip> header = instantiatePanelPart(file, String("row_actions_header"));
    std::unique_ptr<MovieClip> texts = instantiatePanelPart(file, String("row_actions_texts"));
    ASSERT_NE(header, nullptr);
    ASSERT_NE(texts, nullptr);
    const struct {
        int viewportHeight;
        float y;
    } cases[] = {{576, 100.0f}, {500, 100.0f}, {776, 200.0f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.viewportHeight);
        Stage stage;
        setMainStage(&stage);
        stage.setViewport(1024, c.viewportHeight);
        stage.root().addChild(header.get());
        stage.root().addChild(texts.get());
        texts->setPosition(200.0f, 100.0f);
        MovieClip* clips[] = {nullptr, header.get(), texts.get()};
        EXPECT_EQ(findNamedTextInClips(clips, "text_2"), texts->findTextField("text_2"));
        EXPECT_EQ(findNamedTextInClips(clips, "title"), header->findTextField("title")) << "the first clip that has it";
        float x = -1.0f;
        float y = -1.0f;
        EXPECT_TRUE(screenPointOfNamedText(clips, "text_2", x, y));
        EXPECT_FLOAT_EQ(x, 200.0f);
        EXPECT_FLOAT_EQ(y, c.y);
        EXPECT_FALSE(screenPointOfNamedText(clips, "missing", x, y));
        EXPECT_EQ(x, 0.0f);
        EXPECT_EQ(y, 0.0f);
        stage.root().removeAllChildren();
        setMainStage(nullptr);
    }
    Sprite cached;
    EXPECT_EQ(findCachedOrNamedChild(&cached, texts.get(), "text_1"), &cached);
    EXPECT_EQ(findCachedOrNamedChild(nullptr, texts.get(), "text_1"), texts->getChildByName("text_1"));
    EXPECT_NE(findCachedOrNamedChild(nullptr, texts.get(), "text_1"), nullptr);
    EXPECT_EQ(findCachedOrNamedChild(nullptr, nullptr, "text_1"), nullptr);
}

// An object measured in an ancestor's space: its parents' transforms up to the ancestor apply; one that
// draws nothing is the single point at its position there.
TEST(LayoutOpsTest, AnEmptyObjectMeasuredInAnAncestorIsThePointAtItsPosition) {
    Sprite outer;
    Sprite middle;
    Sprite empty;
    outer.setPosition(1000.0f, 1000.0f);
    middle.setPosition(100.0f, 10.0f);
    empty.setPosition(30.0f, 40.0f);
    outer.addChild(&middle);
    middle.addChild(&empty);
    const QuadRect box = empty.getBoundsIn(&outer);
    EXPECT_FLOAT_EQ(box.left, 130.0f);
    EXPECT_FLOAT_EQ(box.right, 130.0f);
    EXPECT_FLOAT_EQ(box.top, 50.0f);
    EXPECT_FLOAT_EQ(box.bottom, 50.0f);
    middle.removeChild(&empty);
    outer.removeChild(&middle);
}

// The icon fills the box along one side and its bounds' centre is the box's centre; the same export
// again keeps the clip, an empty one removes it.
TEST(LayoutOpsTest, AnIconBoxFitsItsExportInsideAndCentresIt) {
    registerSampleScreenClips();
    for (const QuadRect size : {QuadRect{0, 0, 40.0f, 40.0f}, QuadRect{0, 0, 300.0f, 20.0f}}) {
        const float w = size.right;
        const float h = size.bottom;
        SCOPED_TRACE(w);
        IconBox box(String(sample_clips::kHomePanelsFile), w, h);
        box.setIcon(String("panel_common"));
        MovieClip* icon = box.iconClip();
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->getParent(), &box);
        const QuadRect b = icon->getBounds();
        EXPECT_NEAR((b.left + b.right) * 0.5f, w * 0.5f, 1e-3f);
        EXPECT_NEAR((b.top + b.bottom) * 0.5f, h * 0.5f, 1e-3f);
        EXPECT_NEAR(std::max((b.right - b.left) / w, (b.bottom - b.top) / h), 1.0f, 1e-4f);
        box.setIcon(String("panel_common"));
        EXPECT_EQ(box.iconClip(), icon) << "the same export is kept";
        box.setIcon(String());
        EXPECT_EQ(box.iconClip(), nullptr);
        EXPECT_EQ(box.getChildCountShort(), 0);
    }
}

TEST(LayoutOpsTest, AnAspectBoxCorrectsTheContentToItsRatioAroundTheCentre) {
    const struct {
        QuadRect content;
        int rx, ry;
        bool keeps;
        QuadRect box;
    } cases[] = {
        {{0, 0, 200, 100}, 1, 1, false, {50, 0, 150, 100}},   // wider: the height stays
        {{0, 0, 50, 100}, 2, 1, false, {0, 37.5f, 50, 62.5f}}, // narrower: the width stays
        {{0, 0, 50, 100}, 0, -3, false, {0, 25, 50, 75}},      // ratios below 1 count as 1
        {{0, 0, 200, 100}, 1, 1, true, {0, 0, 200, 100}},     // the content's own size
    };
    for (const auto& c : cases) {
        AspectBox box(nullptr, c.rx, c.ry, c.keeps);
        box.fit(nullptr, c.content);
        EXPECT_FLOAT_EQ(box.box().left, c.box.left);
        EXPECT_FLOAT_EQ(box.box().top, c.box.top);
        EXPECT_FLOAT_EQ(box.box().right, c.box.right);
        EXPECT_FLOAT_EQ(box.box().bottom, c.box.bottom);
    }
}

// An object is measured through the transforms of the ancestors given (outermost first) and its own; with
// none given, in its own space. One that draws nothing (or is hidden and not forced visible) is the single
// point of its position there.
TEST(LayoutOpsTest, AnObjectIsMeasuredThroughTheAncestorsGiven) {
    Sprite outer;
    Sprite middle;
    Shape shape;
    Sprite empty;
    ShapeItem item;
    item.rect = {0.0f, 0.0f, 10.0f, 20.0f};
    shape.setItems({item});
    outer.setPosition(1000.0f, 1000.0f);
    middle.setPosition(100.0f, 10.0f);
    shape.setPosition(30.0f, 40.0f);
    empty.setPosition(30.0f, 40.0f);
    outer.addChild(&middle);
    middle.addChild(&shape);
    middle.addChild(&empty);
    const DisplayObject* const middleOnly[] = {&middle};
    const DisplayObject* const both[] = {&outer, &middle};
    const struct {
        DisplayObject* object;
        std::span<const DisplayObject* const> chain;
        bool hidden;
        bool force;
        QuadRect box;
    } cases[] = {
        {&shape, {}, false, false, {0, 0, 10, 20}},
        {&shape, middleOnly, false, false, {130, 50, 140, 70}},
        {&shape, both, false, false, {1130, 1050, 1140, 1070}},
        {&shape, both, true, true, {1130, 1050, 1140, 1070}},
        {&shape, both, true, false, {1130, 1050, 1130, 1050}},
        {&empty, both, false, false, {1130, 1050, 1130, 1050}},
        {&empty, {}, false, false, {0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.chain.size() << " hidden " << c.hidden << " force " << c.force);
        c.object->setVisible(!c.hidden);
        QuadRect box{};
        BoundsVisitor::measureInAncestor(*c.object, c.chain, box, c.force);
        EXPECT_FLOAT_EQ(box.left, c.box.left);
        EXPECT_FLOAT_EQ(box.top, c.box.top);
        EXPECT_FLOAT_EQ(box.right, c.box.right);
        EXPECT_FLOAT_EQ(box.bottom, c.box.bottom);
        EXPECT_EQ(c.object->isVisible(), !c.hidden) << "the visible flag is put back";
        EXPECT_FLOAT_EQ(c.object->getX(), 30.0f) << "the own transform is put back";
    }
    middle.removeAllChildren();
    outer.removeChild(&middle);
}

// An icon row makes one icon per mode id that is not negative and a final one of kind 17, centred on the
// text field at the sample icon's width plus the gap; a missing sample or text field builds nothing.
TEST(LayoutOpsTest, AnIconRowCentresItsIconsOnTheTextField) {
    registerSampleScreenClips();
    const String file(sample_clips::kHomePanelsFile);
    const std::vector<int32_t> modes = {3, -1, 5};
    const struct {
        const std::vector<int32_t>* modes;
        std::vector<int> kinds;
    } cases[] = {{nullptr, {17}}, {&modes, {3, 5, 17}}};
    for (const auto& c : cases) {
        std::unique_ptr<MovieClip> clip = instantiatePanelPart(file, String(sample_clips::kLowerBubbleExport));
        ASSERT_NE(clip, nullptr);
        TextField* text = clip->findTextField(sample_clips::kBubbleText);
        ASSERT_NE(text, nullptr);
        text->setPosition(200.0f, 50.0f);
        std::vector<int> made;
        IconRow row([&](int kind, const char*) {
            made.push_back(kind);
            return std::make_unique<Sprite>();
        });
        ASSERT_TRUE(row.build(c.modes, *clip, sample_clips::kBubbleText, sample_clips::kBubbleArrow, 6.0f));
        EXPECT_EQ(made, c.kinds);
        EXPECT_FALSE(clip->getChildByName(sample_clips::kBubbleArrow)->isVisible()) << "the sample is hidden";
        ASSERT_EQ(row.count(), static_cast<int>(c.kinds.size()));
        // The sample arrow is 20 wide; the icons are centred on the text's bounds.
        QuadRect own{};
        BoundsVisitor::measureInAncestor(*text, {}, own, true);
        const float centreX = 200.0f + (own.left + own.right) * 0.5f;
        const float step = 20.0f + 6.0f;
        for (int i = 0; i < row.count(); ++i) {
            EXPECT_FLOAT_EQ(row.icon(i)->getX(), centreX - step * 0.5f * static_cast<float>(row.count() - 1) + i * step);
            EXPECT_FLOAT_EQ(row.icon(i)->getY(), 50.0f + (own.top + own.bottom) * 0.5f);
            EXPECT_EQ(row.icon(i)->getParent(), text->getParent());
        }
    }
    std::unique_ptr<MovieClip> clip = instantiatePanelPart(file, String(sample_clips::kLowerBubbleExport));
    IconRow none([](int, const char*) { return std::make_unique<Sprite>(); });
    EXPECT_FALSE(none.build(nullptr, *clip, sample_clips::kBubbleText, "no_icon", 6.0f));
    EXPECT_FALSE(none.build(nullptr, *clip, "no_text", sample_clips::kBubbleArrow, 6.0f));
    EXPECT_EQ(none.count(), 0);
}

// The array grows to 5 when empty and doubles when full, keeping its icons.
TEST(LayoutOpsTest, AnIconRowsArrayGrowsToFiveThenDoubles) {
    IconRow row(nullptr);
    std::vector<DisplayObject*> added;
    const int capacities[] = {5, 5, 5, 5, 5, 10, 10, 10, 10, 10, 20};
    for (int expected : capacities) {
        auto icon = std::make_unique<Sprite>();
        added.push_back(icon.get());
        row.add(std::move(icon));
        EXPECT_EQ(row.capacity(), expected) << row.count();
    }
    row.reserve(4);
    EXPECT_EQ(row.capacity(), 20) << "never shrinks";
    row.reserve(32);
    EXPECT_EQ(row.capacity(), 32);
    for (int i = 0; i < row.count(); ++i) {
        EXPECT_EQ(row.icon(i), added[static_cast<size_t>(i)]);
    }
}

// An icon box shows the export a row names for an item: element `item` of its IconExport column.
TEST(LayoutOpsTest, AnIconBoxShowsTheExportItsRowNamesForTheItem) {
    registerSampleScreenClips();
    constexpr std::string_view kRows = "Name,IconExport\n"
                                       "String,String\n"
                                       "medal,panel_common\n"
                                       ",panel_8002\n";
    CsvSection section(kRows.data(), static_cast<int>(kRows.size()), String("icons.csv"));
    ASSERT_NE(section.getTable(), nullptr);
    GameData row(nullptr);
    row.attachRow(section.getTable()->getRow(0), 1);
    IconBox box(String(sample_clips::kHomePanelsFile), 40.0f, 40.0f);
    const struct {
        const GameData* row;
        int item;
        const char* shown;
    } cases[] = {{&row, 0, "panel_common"}, {&row, 1, "panel_8002"}, {nullptr, 0, ""}};
    for (const auto& c : cases) {
        box.setIcon(c.row, c.item);
        EXPECT_STREQ(box.shownExport().c_str(), c.shown) << c.item;
        EXPECT_EQ(box.iconClip() != nullptr, *c.shown != '\0') << c.item;
    }
}

} // namespace
} // namespace ql
