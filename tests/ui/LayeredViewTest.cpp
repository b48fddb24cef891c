/*
 * Checks that a new layer index is stored and also hands the view's object to its owner's holder,
 * provided the flag is set, the index has changed and it lies in range. A recording owner notes
 * the calls in order.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "core/Log.h"
#include "ui/DisplayObject.h"
#include "ui/LayeredView.h"

namespace ql::test {
namespace {

struct HolderLog : LayerHolders {
    std::vector<std::pair<int32_t, DisplayObject*>> added;
    void addToHolder(int32_t index, DisplayObject& object) override { added.emplace_back(index, &object); }
};

TEST(LayeredViewTest, TheIndexMovesTheObjectIntoItsHolderOnlyWithTheLayerFlag) {
    Sprite object;
    HolderLog owner;
    LayeredView view;
    view.object = &object;
    view.owner = &owner;
    setLayerIndex(view, 5); // the flag is not set: stored only
    EXPECT_EQ(view.layerIndex, 5);
    EXPECT_TRUE(owner.added.empty());
    view.flags = LayeredView::kLayerFlag;
    setLayerIndex(view, 5); // unchanged
    EXPECT_TRUE(owner.added.empty());
    // -128 and 126 are the outermost indices accepted. 127 and -129, one step outside, each log an
    // error and leave the stored 126 alone.
    setLayerIndex(view, -128);
    setLayerIndex(view, 126);
    EXPECT_EQ(owner.added, (std::vector<std::pair<int32_t, DisplayObject*>>{{-128, &object}, {126, &object}}));
    const int errors = getErrorCount();
    setLayerIndex(view, 127);
    setLayerIndex(view, -129);
    EXPECT_EQ(getErrorCount(), errors + 2);
    EXPECT_EQ(view.layerIndex, 126);
    EXPECT_EQ(owner.added.size(), 2u);
    view.object = nullptr;
    setLayerIndex(view, 3); // no display object: stored only
    EXPECT_EQ(view.layerIndex, 3);
    EXPECT_EQ(owner.added.size(), 2u);
}

} // namespace
} // namespace ql::test
