#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ui/ClipWidget.h"
#include "ui/Panel.h"
#include "ui/Popup.h"
#include "ui/PopupParts.h"
#include "ui/ScrollList.h"
#include "ui/ScrollView.h"

namespace ql::test {
namespace {

std::unique_ptr<Shape> box(float left, float top, float right, float bottom) {
    auto shape = std::make_unique<Shape>();
    ShapeItem item;
    item.rect = {left, top, right, bottom};
    shape->setItems({item});
    return shape;
}

TEST(ScrollListTest, RowsAreCentredAndOverlapByFiveUnits) {
    ScrollView view(300, 100);
    {
        ScrollList list(view, 300);
        // Rows 100 wide and 30 high; the second draws around its own origin.
        DisplayObject* a = list.appendCentredRow(box(0, 0, 100, 30));
        DisplayObject* b = list.appendCentredRow(box(-50, -15, 50, 15));
        DisplayObject* c = list.appendCentredRow(box(0, 0, 200, 30));
        ASSERT_EQ(list.rowCount(), 3);
        const QuadRect ra = a->getBounds(), rb = b->getBounds(), rc = c->getBounds();
        EXPECT_FLOAT_EQ(ra.left, 100.0f);
        EXPECT_FLOAT_EQ(ra.top, 0.0f);
        EXPECT_FLOAT_EQ(rb.left, 100.0f);
        EXPECT_FLOAT_EQ(rb.top, 25.0f);
        EXPECT_FLOAT_EQ(rc.left, 50.0f);
        EXPECT_FLOAT_EQ(rc.top, 50.0f);
        EXPECT_FLOAT_EQ(list.runningY(), 75.0f);
        EXPECT_EQ(view.content().getNumChildren(), 3);
        EXPECT_EQ(list.appendCentredRow(nullptr), nullptr);
    }
    EXPECT_EQ(view.content().getNumChildren(), 0); // the list took its rows away
}

TEST(ScrollListTest, ScrollToItemBringsTheFirstRowWithTheKeyToTheTop) {
    // Ten rows 30 high (25 apart) in a view 100 high: the scrolled area is 255 high, so the view scrolls at
    // most 155 units.
    ScrollView view(300, 100);
    ScrollList list(view, 300);
    const char* keys[] = {"a", "b", "c", "", "d", "c", "e", "f", "g", "h"};
    for (const char* key : keys) {
        list.appendCentredRow(box(0, 0, 100, 30), String(key));
    }
    struct Case {
        const char* key;
        bool found;
        float scrolled; // after the call
    };
    const Case cases[] = {
        {"c", true, 50.0f},   // the first "c", not the second
        {"a", true, 0.0f},
        {"e", true, 150.0f},
        {"h", true, 155.0f},  // the last row: as far as the area goes
        {"zz", false, 155.0f}, // unknown: stays where it was
        {"", false, 155.0f},   // a row without a key is never found
    };
    for (const Case& c : cases) {
        EXPECT_EQ(list.scrollToItem(String(c.key)), c.found) << c.key;
        EXPECT_NEAR(view.getNegatedY(), c.scrolled, 0.01f) << c.key;
        EXPECT_NEAR(view.getNegatedX(), 0.0f, 0.01f) << c.key;
    }
    // Over a duration the view glides there.
    EXPECT_TRUE(list.scrollToItem(String("a"), 0.5f));
    EXPECT_GT(view.getNegatedY(), 100.0f); // not there yet
    for (int i = 0; i < 60; ++i) {
        view.getScroller().update(1.0f / 60.0f);
    }
    DrawContext context;
    view.draw(context, Matrix2x3{}, ColorTransform{}, 0, 0.0f);
    EXPECT_NEAR(view.getNegatedY(), 0.0f, 0.5f);
}

TEST(PriorityRowsTest, HighestFirstTiesInOrderRowsReused) {
    registerPopupParts();
    ScalableWidget owner;
    owner.setClip(instantiatePanelPart(String(Popup::kPopupClipFile), String(popup_parts::kQuestionExport)));
    ASSERT_NE(owner.getClip(), nullptr);
    std::vector<std::unique_ptr<DisplayObject>> rows;
    int made = 0;
    auto makeRow = [&]() -> std::unique_ptr<DisplayObject> {
        ++made;
        return box(-20, 0, 20, 10);
    };
    std::vector<std::string> order;
    auto items = [&](std::vector<std::pair<int, std::string>> list) {
        std::vector<PriorityItem> result;
        for (const auto& [priority, name] : list) {
            result.push_back({priority, [&order, name = name](DisplayObject&) { order.push_back(name); }});
        }
        return result;
    };
    const float end = rebuildPriorityRows(owner, items({{1, "low"}, {5, "first"}, {3, "mid"}, {5, "second"}}), rows, 7.0f, makeRow);
    EXPECT_EQ(order, (std::vector<std::string>{"first", "second", "mid", "low"}));
    EXPECT_FLOAT_EQ(end, 47.0f);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_FLOAT_EQ(rows[2]->getY(), 27.0f);
    EXPECT_FLOAT_EQ(rows[2]->getX(), 180.0f); // half the clip's 360-unit width
    EXPECT_EQ(rows[0]->getParent(), owner.getClip());
    // A second rebuild reuses the rows and makes only what is missing.
    order.clear();
    rebuildPriorityRows(owner, items({{0, "a"}, {0, "b"}, {0, "c"}, {0, "d"}, {9, "e"}}), rows, 0.0f, makeRow);
    EXPECT_EQ(made, 5);
    EXPECT_EQ(order, (std::vector<std::string>{"e", "a", "b", "c", "d"}));
}

} // namespace
} // namespace ql::test
