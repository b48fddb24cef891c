#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/LongId.h"
#include "home/IndexedValueTable.h"
#include "ui/DisplayObject.h"
#include "ui/PanelOperations.h"

namespace ql::panel_operations_test {
namespace {

struct Held {
    int kindValue;
    LongId id;
    int kind() const { return kindValue; }
    LongId key() const { return id; }
};

struct Item {
    Held* held;
    Held* heldObject() const { return held; }
};

TEST(PanelOperationsTest, FindLastItemOfKindsTakesTheMatchNearestTheEnd) {
    Held first{8, LongId(1, 5)};
    Held wrongKind{3, LongId(1, 5)};
    Held otherKey{2, LongId(5, 1)};
    Held last{2, LongId(1, 5)};
    Item a{&first}, b{&wrongKind}, c{&otherKey}, d{&last}, empty{nullptr};
    const std::vector<Item*> items = {&a, &b, &empty, &c, &d, nullptr};

    EXPECT_EQ(findLastItemOfKinds(items, 8, 2, LongId(1, 5)), &last);
    EXPECT_EQ(findLastItemOfKinds(items, 8, 9, LongId(1, 5)), &first);
    EXPECT_EQ(findLastItemOfKinds(items, 2, 2, LongId(5, 1)), &otherKey);
    EXPECT_EQ(findLastItemOfKinds(items, 8, 2, LongId(0, 5)), nullptr); // the high half counts
    EXPECT_EQ(findLastItemOfKinds(std::vector<Item*>{}, 8, 2, LongId(1, 5)), nullptr);
}

TEST(PanelOperationsTest, SlotKeyForMode) {
    const struct {
        int value;
        int key;
    } cases[] = {{1, 4}, {0, 3}, {2, 3}, {-1, 3}};
    for (const auto& c : cases) {
        EXPECT_EQ(slotKeyForMode(c.value), c.key) << c.value;
    }
}

TEST(PanelOperationsTest, PopInGrowsPastFullSizeThenSettlesAndRestartsWhenCalledAgain) {
    Sprite target(0);
    PopInHolder holder;
    popInTarget(holder); // no target: nothing
    EXPECT_EQ(holder.sequence, nullptr);

    holder.target = &target;
    popInTarget(holder);
    ASSERT_NE(holder.sequence, nullptr);
    EXPECT_FALSE(target.isVisible());
    holder.sequence->step(0.0f);
    EXPECT_TRUE(target.isVisible());
    EXPECT_FLOAT_EQ(target.getScaleX(), 0.5f);
    float peak = 0.0f;
    bool done = false;
    for (int frame = 0; frame < 60 && !done; ++frame) {
        done = holder.sequence->step(1.0f / 60.0f);
        peak = std::max(peak, target.getScaleX());
    }
    EXPECT_TRUE(done);
    EXPECT_NEAR(peak, 1.1f, 0.02f);
    EXPECT_FLOAT_EQ(target.getScaleX(), 1.0f);

    holder.sequence->step(0.0f);
    popInTarget(holder);
    holder.sequence->step(0.1f);
    popInTarget(holder); // twice in a row: from the start again
    holder.sequence->step(0.0f);
    EXPECT_FLOAT_EQ(target.getScaleX(), 0.5f);
}

TEST(PanelOperationsTest, TheLinkHandlerIsOneObjectThatTakesNoLink) {
    EXPECT_EQ(&getLinkHandler(), &getLinkHandler());
    EXPECT_FALSE(getLinkHandler().takesLink("game://anything"));
}

} // namespace
} // namespace ql::panel_operations_test
