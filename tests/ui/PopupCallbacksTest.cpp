/*
 * Exercises the small callables that popups use. A holder runs entries tagged with an owner and
 * counts those that answer true, while the factory functions return a callable that is mostly
 * called at once to see its effect on a panel, an item list, a scroll list or a display object.
 * Null targets are passed too, since the callables must cope with them. A last test checks that
 * one render flag can be switched without touching another.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ui/DisplayObject.h"
#include "ui/Panel.h"
#include "ui/PopupCallbacks.h"
#include "ui/ScreenRecords.h"
#include "ui/ScrollList.h"
#include "ui/ScrollView.h"

namespace ql::test {
namespace {

TEST(CallbackHolder, RunsEntriesInOrderAndAnOwnerTakesAllOfItsEntriesAway) {
    CallbackHolder holder;
    std::vector<int> ran;
    int ownerA = 0, ownerB = 0;
    holder.add(OwnedCallbackEntry([&] { ran.push_back(1); return true; }, &ownerA));
    holder.add(OwnedCallbackEntry([&] { ran.push_back(2); return false; }, &ownerB));
    holder.add(OwnedCallbackEntry([&] { ran.push_back(3); return true; }, &ownerA));
    holder.add(OwnedCallbackEntry()); // no operation: refused
    EXPECT_EQ(holder.size(), 3u);
    EXPECT_EQ(OwnedCallbackEntry().value, -1.0);
    // The result counts the entries that answered true, the first and the third; the second
    // answers false but still runs and does not stop the third.
    EXPECT_EQ(holder.runAll(), 2);
    EXPECT_EQ(ran, (std::vector<int>{1, 2, 3}));
    holder.removeOwner(&ownerA);
    ran.clear();
    // Only the entry of the other owner is left, and it answers false, so the count is 0 although
    // it ran.
    EXPECT_EQ(holder.runAll(), 0);
    EXPECT_EQ(ran, (std::vector<int>{2}));
}

TEST(CallbackHolder, AnEntryThatRemovesItsOwnerDuringTheRunDoesNotBreakIt) {
    CallbackHolder holder;
    int owner = 0, runs = 0;
    // The running entry removes itself and the one after it. The second must then be skipped,
    // while the answer of the first still counts, which makes both the result and the number of
    // runs 1.
    holder.add(OwnedCallbackEntry([&] { ++runs; holder.removeOwner(&owner); return true; }, &owner));
    holder.add(OwnedCallbackEntry([&] { ++runs; return true; }, &owner));
    EXPECT_EQ(holder.runAll(), 1);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(holder.size(), 0u);
}

TEST(PopupCallbacks, OnlyEventFourClosesThePopup) {
    const struct {
        int32_t event;
        bool closes;
    } cases[] = {{0, false}, {3, false}, {5, false}, {-4, false}, {4, true}};
    for (const auto& c : cases) {
        Panel panel;
        popupEventHandler(&panel)(c.event);
        // Closing may still be under way after the event, so either state counts as closed.
        EXPECT_EQ(panel.isClosed() || panel.isClosing(), c.closes) << c.event;
    }
    popupEventHandler(nullptr)(4); // nothing to close
}

TEST(PopupCallbacks, ItemsAreMarkedDirtyAndTheListScrollsToTheOwnersRow) {
    std::vector<ScreenItem> items{{1, 2}, {3, 4, 0}};
    EXPECT_TRUE(markItemsDirty(&items)());
    EXPECT_EQ(items[0].dirty, 1);
    EXPECT_EQ(items[1].dirty, 1);
    EXPECT_TRUE(markItemsDirty(nullptr)());

    // The view is 40 high and each box 25, so the rows from 6 to 9 more than fill it and row 6 can
    // stand at its top.
    ScrollView view(100.0f, 40.0f);
    ScrollList list(view, 100.0f);
    for (int row = 0; row < 10; ++row) {
        ShapeItem box;
        box.rect = {0, 0, 100, 25};
        auto shape = std::make_unique<Shape>();
        shape->setItems({box});
        list.appendCentredRow(std::move(shape), String("row ") + row);
    }
    EXPECT_TRUE(scrollToOwnerItem(&list, String("row 6"))());
    EXPECT_FLOAT_EQ(view.getNegatedY(), list.rowTop(6));
    EXPECT_TRUE(scrollToOwnerItem(&list, String("no such row"))()); // answers true, scrolls nowhere
    // The offset is still that of row 6, so an unknown name does not send the list back to its
    // start.
    EXPECT_FLOAT_EQ(view.getNegatedY(), list.rowTop(6));
    EXPECT_TRUE(scrollToOwnerItem(nullptr, String("row 1"))());
}

TEST(PopupCallbacks, ParentAndNullTests) {
    Sprite parent;
    Sprite child;
    parent.addChild(&child);
    EXPECT_EQ(ownerParent(&child)(), &parent);
    EXPECT_EQ(ownerParent(&parent)(), nullptr);
    EXPECT_EQ(ownerParent(nullptr)(), nullptr);
    EXPECT_TRUE(isOwnerNull(nullptr)());
    EXPECT_FALSE(isOwnerNull(&parent)());
    // The child is destroyed before the parent, so the parent must stop listing it first.
    parent.removeAllChildren();
}

TEST(DisplayFlags, FlagSixteenIsSetAndClearedAlone) {
    Sprite sprite;
    sprite.addRenderFlags(RenderFlag::kDisabled | 0x400u); // bits above the render flags are not taken
    EXPECT_EQ(sprite.getFlags(), RenderFlag::kDisabled);
    sprite.setRenderFlag16(true);
    // The whole flag word is compared, so a setter that disturbed the other flag would fail here.
    EXPECT_EQ(sprite.getFlags(), RenderFlag::kDisabled | 16u);
    sprite.setRenderFlag16(false);
    EXPECT_EQ(sprite.getFlags(), RenderFlag::kDisabled);

}

} // namespace
} // namespace ql::test
