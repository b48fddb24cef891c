#include "app/ChatPanelSlot.h"

#include <gtest/gtest.h>

#include <memory>

#include "TestSupport.h"
#include "TestPopupManager.h"
#include "app/ChatPanels.h"
#include "app/LazyPanel.h"
#include "core/Log.h"
#include "net/CatalogueRecords.h"
#include "ui/DisplayObject.h"
#include "ui/Popup.h"
#include "ui/PopupManager.h"
#include "ui/ScreenCallables.h"

namespace ql {
namespace {

class ChatPanelSlotTest : public ::testing::Test {
protected:
    void SetUp() override {
        createLazyPanelA().root = std::make_unique<Sprite>();
        createLazyPanelB().root = std::make_unique<Sprite>();
    }
    void TearDown() override {
        PopupManager::destroyInstance();
        destroyLazyPanelA();
        destroyLazyPanelB();
    }
    static DisplayObject* rootA() { return getLazyPanelA()->getRoot(); }
    // A host's display tree with two children already in it.
    static std::unique_ptr<Sprite> host() {
        auto sprite = std::make_unique<Sprite>();
        sprite->addChild(new Sprite());
        sprite->addChild(new Sprite());
        return sprite;
    }
    static void dropChildren(Sprite& sprite) {
        while (sprite.getNumChildren() > 0) {
            DisplayObject* child = sprite.getChildAt(0);
            const bool panelRoot = (getLazyPanelA() != nullptr && child == rootA()) ||
                                   (getLazyPanelB() != nullptr && child == getLazyPanelB()->getRoot());
            if (panelRoot) {
                sprite.removeChildAt(0);
            } else {
                delete child;
            }
        }
    }
};

TEST_F(ChatPanelSlotTest, TheSlotPutsThePanelAtItsPlaceAndTakesItOutWhenDestroyed) {
    auto first = host();
    {
        GroupChatSlot slot(first.get(), 1, Rect{10.0f, 40.0f, 110.0f, 340.0f}, nullptr);
        ASSERT_EQ(rootA()->getParent(), first.get());
        EXPECT_EQ(first->getChildIndex(rootA()), 1);
        EXPECT_FLOAT_EQ(rootA()->getX(), 60.0f) << "the rectangle's centre";
        EXPECT_FLOAT_EQ(rootA()->getY(), 40.0f) << "the rectangle's top";
        ASSERT_NE(slot.link(), nullptr);
        EXPECT_EQ(slot.link()->host, &slot);
        EXPECT_EQ(getLazyPanelA()->currentLink(), slot.link());
    }
    EXPECT_EQ(rootA()->getParent(), nullptr);
    EXPECT_EQ(getLazyPanelA()->currentLink(), nullptr);
    dropChildren(*first);
}

// A second host taking the panel moves its root there with one debug line; the first slot's link has lost
// its owner, so destroying that slot leaves the second host alone, and the first slot takes the panel back
// when it attaches again.
TEST_F(ChatPanelSlotTest, ASecondHostTakesThePanelAndTheFirstTakesItBack) {
    auto firstHost = host();
    auto secondHost = host();
    auto first = std::make_unique<GroupChatSlot>(firstHost.get(), 0, Rect{}, nullptr);
    const int lines = getDebugLogCount();
    GroupChatSlot second(secondHost.get(), 2, Rect{}, nullptr);
    // The move, and the fit of a panel whose list has no view (the test's panel is a bare root).
    EXPECT_EQ(getDebugLogCount() - lines, 2);
    EXPECT_EQ(rootA()->getParent(), secondHost.get());
    EXPECT_EQ(first->link()->getOwner(), nullptr);
    EXPECT_EQ(second.link()->getOwner(), getLazyPanelA());

    first->attachPanel();
    EXPECT_EQ(rootA()->getParent(), firstHost.get());
    EXPECT_EQ(second.link()->getOwner(), nullptr);
    second.attachPanel();
    first.reset();
    EXPECT_EQ(rootA()->getParent(), secondHost.get()) << "a slot without the panel takes nothing out";
    EXPECT_EQ(getLazyPanelA()->currentLink(), second.link());
    dropChildren(*firstHost);
    dropChildren(*secondHost);
}

TEST_F(ChatPanelSlotTest, AStaleDetachLeavesTheCurrentLink) {
    LazyPanel& panel = *getLazyPanelA();
    std::unique_ptr<LazyPanelLink> old(panel.attach());
    std::unique_ptr<LazyPanelLink> current(panel.attach());
    const int lines = getDebugLogCount();
    panel.detach(old.get());
    EXPECT_EQ(getDebugLogCount() - lines, 1);
    EXPECT_EQ(panel.currentLink(), current.get());
    old.reset(); // a released link deletes without touching the panel
    EXPECT_EQ(panel.currentLink(), current.get());
}

TEST_F(ChatPanelSlotTest, TheGroupSlotIsShownOnlyForAGroupMember) {
    auto parent = host();
    GroupChatSlot slot(parent.get(), 0, Rect{}, nullptr);
    slot.refresh(); // the player is in no group
    EXPECT_FALSE(slot.isShown());
    EXPECT_TRUE(static_cast<GroupChatPanel*>(getLazyPanelA())->isListShown()) << "the list is refreshed";
    EXPECT_FALSE(rootA()->isVisible());
    dropChildren(*parent);
}

// The room slot is shown while its panel's list holds an entry (no room is current here).
TEST_F(ChatPanelSlotTest, TheRoomSlotIsShownWhileItsListHoldsAnEntry) {
    auto parent = host();
    RoomChatSlot slot(parent.get(), 0, Rect{0.0f, 5.0f, 20.0f, 100.0f}, nullptr);
    EXPECT_EQ(getLazyPanelB()->getRoot()->getParent(), parent.get());
    slot.refresh();
    EXPECT_FALSE(slot.isShown());
    std::optional<FieldRecord> entry = createStreamEntry(6);
    ASSERT_TRUE(entry.has_value());
    static_cast<RoomChatPanel*>(getLazyPanelB())->chatList().addEntry(std::move(*entry));
    slot.refresh();
    EXPECT_TRUE(slot.isShown());
    EXPECT_FALSE(slot.isOnSecondTab()) << "no chat popup is open";
    dropChildren(*parent);
}

TEST_F(ChatPanelSlotTest, ChatPanelsByMode) {
    const struct {
        int32_t mode;
        LazyPanel* panel;
    } cases[] = {{0, nullptr}, {1, getLazyPanelA()}, {2, getLazyPanelB()}, {3, nullptr}, {-1, nullptr}};
    for (const auto& c : cases) {
        EXPECT_EQ(getChatPanelByMode(c.mode), c.panel) << c.mode;
    }
}

// Any popup that opens closes both chat drawers and clears the hosts' list buffers; the roots stay where
// they are.
TEST_F(ChatPanelSlotTest, OpeningAPopupCollapsesBothPanels) {
    auto parent = host();
    ListBuffers groupBuffers;
    groupBuffers.ids = std::make_unique<int32_t[]>(3);
    groupBuffers.filled = true;
    ListBuffers roomBuffers;
    roomBuffers.filled = true;
    GroupChatSlot group(parent.get(), 0, Rect{}, &groupBuffers);
    RoomChatSlot room(parent.get(), 0, Rect{}, &roomBuffers);
    getLazyPanelA()->drawerOpen = true;
    getLazyPanelB()->drawerOpen = true;
    installLazyPanelDismissal();
    ASSERT_TRUE(test::testPopupManager()->showPopup(std::make_unique<Popup>(Popup::kDefaultKind)));
    EXPECT_FALSE(getLazyPanelA()->isDrawerOpen());
    EXPECT_FALSE(getLazyPanelB()->isDrawerOpen());
    EXPECT_FALSE(groupBuffers.filled);
    EXPECT_EQ(groupBuffers.ids, nullptr);
    EXPECT_FALSE(roomBuffers.filled);
    EXPECT_EQ(rootA()->getParent(), parent.get());
    test::testPopupManager()->closeAll();
    dropChildren(*parent);
}

// A panel that goes before its slot leaves the slot its link, without an owner: the slot owns the link,
// so the panel lets go of it instead of deleting it. Were the panel to delete it, the slot would be left
// pointing at freed memory, read it on its next refresh and free it a second time when it goes.
TEST_F(ChatPanelSlotTest, APanelDestroyedBeforeItsSlot) {
    auto parent = host();
    auto slot = std::make_unique<GroupChatSlot>(parent.get(), 0, Rect{}, nullptr);
    LazyPanelLink* link = slot->link();
    destroyLazyPanelA();
    EXPECT_EQ(parent->getNumChildren(), 2) << "the root went with its panel";
    ASSERT_EQ(slot->link(), link) << "the slot still holds its own link";
    EXPECT_EQ(link->getOwner(), nullptr);
    EXPECT_EQ(link->host, slot.get()) << "the link is intact, not released and freed";
    EXPECT_FALSE(slot->isShown());
    createLazyPanelA().root = std::make_unique<Sprite>();
    slot->refresh(); // not in a group: stays hidden, and the old link is not reused
    EXPECT_EQ(slot->link(), link);
    slot.reset(); // deletes its link once
    EXPECT_EQ(getLazyPanelA()->currentLink(), nullptr);
    dropChildren(*parent);
}

} // namespace
} // namespace ql
