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
