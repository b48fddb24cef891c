/*
 * Places one box beside another under a common parent and checks where its visible bounds end up.
 * Each table row builds its own parent, anchor and object, calls the placement with a gap of 5 and
 * reads the bounds back, so rows do not influence each other.
 */
#include <gtest/gtest.h>

#include "ui/DisplayObject.h"
#include "ui/PlaceBeside.h"

namespace ql {
namespace {

void setPlaceBesideBox(Shape& shape, const QuadRect& rect) {
    ShapeItem item;
    item.rect = rect;
    shape.setItems({item});
}

TEST(PlaceBesideTest, TheObjectMovesToTheAnchorsEdgeByItsAlignment) {
    struct Case {
        const char* what;
        int alignment;
        bool inside;
        float left; // the object's box afterwards (30 wide; the anchor spans 100..200)
    };
    // Outside left is 100 - 5 - 30 = 65 and inside left 100 + 5 = 105; outside right is 200 + 5 =
    // 205 and inside right 200 - 5 - 30 = 165. The centre is 150 - 15 = 135 and leaves the gap
    // out.
    const Case cases[] = {
        {"left, outside", 0, false, 65},  {"left, inside", 0, true, 105},
        {"right, outside", 1, false, 205}, {"right, inside", 1, true, 165},
        {"centre", 2, false, 135},         {"centre, inside", 2, true, 135},
        {"another value counts as left", 7, false, 65},
    };
    for (const Case& c : cases) {
        Sprite parent;
        Shape anchor;
        setPlaceBesideBox(anchor, {0, 0, 100, 20});
        anchor.setPosition(100, 40);
        Shape object;
        // A placement that used the origin instead of the box would land 10 off here.
        setPlaceBesideBox(object, {-10, -5, 20, 5}); // its box starts 10 left of its origin
        object.setPosition(-50, 7);
        parent.addChild(&anchor);
        parent.addChild(&object);
        placeBeside(object, anchor, c.alignment, c.inside, 5.0f);
        const QuadRect box = object.getBounds();
        EXPECT_NEAR(box.left, c.left, 0.01f) << c.what;
        EXPECT_NEAR(box.right - box.left, 30.0f, 0.01f) << c.what;
        EXPECT_FLOAT_EQ(object.getY(), 7.0f) << c.what; // only x moves
        // The children are destroyed before the parent, so they leave its child list first.
        parent.removeChild(&object);
        parent.removeChild(&anchor);
    }
}

} // namespace
} // namespace ql
