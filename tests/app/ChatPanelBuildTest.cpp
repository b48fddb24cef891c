#include <gtest/gtest.h>

#include "AppFixtures.h"
#include "TestSupport.h"
#include "app/ChatPanelSlot.h"
#include "app/GroupState.h"
#include "net/MessageManager.h"
#include "ui/Popup.h"
#include "core/Log.h"
#include "app/ChatPanelSlot.h"
#include "app/ChatPanels.h"
#include "app/ElapsedSecondsCounter.h"
#include "app/HomeUiContext.h"
#include "app/TeamRoom.h"
#include "net/CatalogueMessage.h"
#include "data/ResourceRegistry.h"
#include "files/VirtualFileSystem.h"
#include "net/CatalogueRecords.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/InputField.h"
#include "ui/MovieClip.h"
#include "ui/ScrollView.h"

namespace ql {
namespace {

constexpr char kClipFile[] = "ui/main.qc";

FieldRecord entry(int32_t type, int32_t idLow) {
    std::optional<FieldRecord> made = createStreamEntry(type);
    EXPECT_TRUE(made.has_value());
    FieldRecord& base = made->record("base");
    base.setId("firstId", LongId(1, idLow));
    base.setId("secondId", LongId(7, idLow));
    base.setText("text", String("Bo"));
    if (type == 2) {
        made->setText("text2", String("hi"));
    }
    return std::move(*made);
}

// The panels' clip file in the registry (an earlier test of the same process may have left it there).
bool haveClipFile() { return ResourceRegistry::instance().hasFile(kClipFile) || loadResourceFileNow(kClipFile); }

class ChatPanelBuildTest : public ::testing::Test {
protected:
    void SetUp() override {
        registerClipFileKind();
        VirtualFileSystem::instance()->setPrimary(test::sourcePath("content"));
        createElapsedSecondsCounter();
    }
    void TearDown() override {
        destroyLazyPanelA();
        destroyLazyPanelB();
        destroyElapsedSecondsCounter();
        unloadResource(kClipFile);
    }
};

// Entries that arrive before the build wait in the panel; the first build makes the root with the bottom
// bar under it (at the root's height), the buttons on their children (the group's tabs and room button
// hidden and untouchable, the room's tabs shown), the fade part the list hears, the drawer over the bar's
// input field and the list's view above the bar, and hands the waiting entries to the list in arrival
// order. Later calls build nothing again.
TEST_F(ChatPanelBuildTest, TheFirstBuildMakesThePartsAndHandsOverTheWaitingEntries) {
    ASSERT_TRUE(haveClipFile());
    const struct {
        const char* what;
        ChatPanelBase* panel;
        bool tabsShown;
    } cases[] = {
        {"group", &static_cast<ChatPanelBase&>(createLazyPanelA()), false},
        {"room", &static_cast<ChatPanelBase&>(createLazyPanelB()), true},
    };
    for (const auto& c : cases) {
        ChatPanelBase& panel = *c.panel;
        panel.receiveEntry(entry(6, 2));
        panel.receiveEntry(entry(6, 1));
        EXPECT_FALSE(panel.isBuilt()) << c.what;
        EXPECT_TRUE(panel.chatList().cards().empty()) << c.what << ": held until the build";
        EXPECT_EQ(panel.pendingEntryCount(), 2u) << c.what;

        panel.build();
        ASSERT_TRUE(panel.isBuilt()) << c.what;
        EXPECT_EQ(panel.pendingEntryCount(), 0u) << c.what;
        ASSERT_EQ(panel.chatList().cards().size(), 2u) << c.what;
        EXPECT_EQ(stream_entry::id(panel.chatList().cards()[0]->entry()), LongId(1, 2)) << c.what;
        ASSERT_NE(panel.bottomBar, nullptr) << c.what;
        const DisplayObject* bar = panel.bottomBar->getParent();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->getParent(), panel.root.get()) << c.what;
        EXPECT_FLOAT_EQ(bar->getY(), 300.0f) << c.what;
        ASSERT_NE(panel.chatButton, nullptr) << c.what;
        EXPECT_EQ(panel.chatButton->getListener(), &panel) << c.what;
        ASSERT_NE(panel.badge, nullptr) << c.what;
        EXPECT_FALSE(panel.badge->isVisible()) << c.what;
        for (GameButton* tab : {panel.firstTabButton, panel.secondTabButton}) {
            ASSERT_NE(tab, nullptr) << c.what;
            EXPECT_EQ(tab->isVisible(), c.tabsShown) << c.what;
            EXPECT_EQ(tab->getDisplayClip()->getCurrentFrame(), 0) << c.what;
        }
        ASSERT_NE(panel.chatList().fadePart, nullptr) << c.what;
        EXPECT_EQ(static_cast<Button*>(panel.chatList().fadePart)->getListener(), &panel.chatList()) << c.what;
        EXPECT_FLOAT_EQ(panel.chatList().fadePart->getAlpha(), 0.0f) << c.what;
        ASSERT_NE(panel.drawerField, nullptr) << c.what;
        EXPECT_FALSE(panel.drawerField->field()->isVisible()) << c.what;
        ASSERT_NE(panel.chatList().scrollView, nullptr) << c.what;
        EXPECT_EQ(panel.chatList().scrollView->content().getNumChildren(), 2) << c.what;

        const DisplayObject* root = panel.root.get();
        panel.receiveEntry(entry(6, 3));
        panel.build();
        EXPECT_EQ(panel.root.get(), root) << c.what << ": built once";
        EXPECT_EQ(panel.chatList().cards().size(), 3u) << c.what << ": later entries go straight in";
    }
    auto& group = static_cast<GroupChatPanel&>(*cases[0].panel);
    ASSERT_NE(group.roomButton, nullptr);
    EXPECT_FALSE(group.roomButton->isVisible());
    EXPECT_EQ(group.roomButton->getLastLabelText(), String("Room"));
    auto& room = static_cast<RoomChatPanel&>(*cases[1].panel);
    ASSERT_NE(room.infoButton, nullptr);
    EXPECT_TRUE(room.infoButton->isVisible()) << "configuration value 15 is not set";
    EXPECT_FALSE(room.isBuilding());
}

// A slot fits a built panel to its rectangle's height: the list's view ends at that height and the bar frame
// stands there (the frame, whose clip sits inside it). A panel not built yet has no view to fit.
TEST_F(ChatPanelBuildTest, ASlotFitsTheListAndTheBarToItsHeight) {
    ASSERT_TRUE(haveClipFile());
    for (const float h : {200.0f, 420.0f}) {
        SCOPED_TRACE(h);
        ChatPanelBase& panel = static_cast<ChatPanelBase&>(createLazyPanelA());
        panel.build();
        ASSERT_TRUE(panel.isBuilt());
        const DisplayObject* bar = panel.bottomBar->getParent();
        ASSERT_NE(bar, nullptr);
        Sprite host;
        {
            GroupChatSlot slot(&host, 0, Rect{0.0f, 10.0f, 300.0f, 10.0f + h}, nullptr);
            EXPECT_FLOAT_EQ(bar->getY(), h) << "the bar frame";
            EXPECT_FLOAT_EQ(panel.bottomBar->getY(), 0.0f) << "the clip stays where the frame holds it";
            const ScrollView* view = panel.chatList().scrollView;
            ASSERT_NE(view, nullptr);
            EXPECT_FLOAT_EQ(view->getViewHeight(), h - view->getY());
        }
        destroyLazyPanelA();
    }
    ChatPanelBase& unbuilt = static_cast<ChatPanelBase&>(createLazyPanelB());
    const int lines = getDebugLogCount();
    unbuilt.fitToHeight(200.0f);
    EXPECT_EQ(getDebugLogCount(), lines) << "nothing to fit, nothing to say";
}

// Without its clip file a panel stays unbuilt and keeps the entries for a later build.
TEST_F(ChatPanelBuildTest, WithoutItsClipsThePanelWaits) {
    unloadResource(kClipFile);
    ChatPanelBase& panel = static_cast<ChatPanelBase&>(createLazyPanelA());
    panel.receiveEntry(entry(6, 1));
    panel.build();
    EXPECT_FALSE(panel.isBuilt());
    EXPECT_EQ(panel.pendingEntryCount(), 1u);
    ASSERT_TRUE(haveClipFile());
    panel.build();
    EXPECT_TRUE(panel.isBuilt());
    EXPECT_EQ(panel.chatList().cards().size(), 1u);
}

// The room bar's submit sends the drawer's text (14359) and empties the drawer whether or not it went out.
TEST_F(ChatPanelBuildTest, TheRoomBarsSubmitEmptiesTheDrawer) {
    ASSERT_TRUE(haveClipFile());
    auto& room = static_cast<RoomChatPanel&>(createLazyPanelB());
    room.build();
    ASSERT_NE(room.drawerField, nullptr);
    room.drawerField->setText(String("hello"));
    auto* bar = dynamic_cast<ScalableWidget*>(room.bottomBar->getParent());
    ASSERT_NE(bar, nullptr);
    bar->onTextEntrySubmit(nullptr);
    EXPECT_TRUE(room.drawerField->text().isEmpty());
}

// Both bars hide the room and info parts, once the bar stands at its label.
TEST_F(ChatPanelBuildTest, BothBarsHideTheirRoomAndInfoParts) {
    ASSERT_TRUE(haveClipFile());
    for (ChatPanelBase* panel : {static_cast<ChatPanelBase*>(&createLazyPanelA()), static_cast<ChatPanelBase*>(&createLazyPanelB())}) {
        panel->build();
        ASSERT_TRUE(panel->isBuilt());
        auto* bar = dynamic_cast<ScalableWidget*>(panel->bottomBar->getParent());
        ASSERT_NE(bar, nullptr);
        for (const char* name : {"room_part", "info_part"}) {
            const DisplayObject* part = bar->getChildByName(name);
            ASSERT_NE(part, nullptr) << panel->panelName().c_str() << " " << name;
            EXPECT_FALSE(part->isVisible()) << panel->panelName().c_str() << " " << name;
        }
    }
}

// A panel holds a bounded number of entries before its build: the oldest go first, and the build hands the
// newest to the list in arrival order.
TEST_F(ChatPanelBuildTest, EntriesHeldBeforeTheBuildAreBounded) {
    ASSERT_TRUE(haveClipFile());
    ChatPanelBase& panel = static_cast<ChatPanelBase&>(createLazyPanelA());
    const int32_t extra = 3;
    for (int32_t i = 0; i < static_cast<int32_t>(ChatPanelBase::kMaxHeldEntries) + extra; ++i) {
        panel.receiveEntry(entry(6, i));
    }
    EXPECT_EQ(panel.pendingEntryCount(), ChatPanelBase::kMaxHeldEntries);
    panel.build();
    ASSERT_EQ(panel.chatList().cards().size(), ChatPanelBase::kMaxHeldEntries);
    EXPECT_EQ(stream_entry::id(panel.chatList().cards().front()->entry()), LongId(1, extra));
    EXPECT_EQ(stream_entry::id(panel.chatList().cards().back()->entry()),
              LongId(1, static_cast<int32_t>(ChatPanelBase::kMaxHeldEntries) + extra - 1));
}

// The fade part is the list's jump button: its press asks the list to jump, and the panel's frame makes the
// list follow the newest entry again. An entry that arrives while the list is shown makes the fade part hop
// over the panel's frames.
TEST_F(ChatPanelBuildTest, ThePanelsFrameRunsTheListsHopAndJump) {
    ASSERT_TRUE(haveClipFile());
    for (ChatPanelBase* panel : {static_cast<ChatPanelBase*>(&createLazyPanelA()), static_cast<ChatPanelBase*>(&createLazyPanelB())}) {
        SCOPED_TRACE(panel->panelName().c_str());
        panel->build();
        ASSERT_TRUE(panel->isBuilt());
        StreamList& list = panel->chatList();
        ASSERT_NE(list.fadePart, nullptr);
        EXPECT_EQ(list.jumpButton, list.fadePart);

        Sprite host;
        std::unique_ptr<ChatPanelSlot> slot;
        if (panel->chatList().mode() == 1) {
            slot = std::make_unique<GroupChatSlot>(&host, 0, Rect{0.0f, 0.0f, 300.0f, 300.0f}, nullptr);
        } else {
            slot = std::make_unique<RoomChatSlot>(&host, 0, Rect{0.0f, 0.0f, 300.0f, 300.0f}, nullptr);
        }
        ASSERT_TRUE(list.isShown());
        const DisplayObject* hopping = static_cast<Button*>(list.fadePart)->getDisplayClip();
        ASSERT_NE(hopping, nullptr);
        const float restY = hopping->getY();
        panel->receiveEntry(entry(6, 9));
        ASSERT_TRUE(list.isHopRunning());
        panel->update(0.1f);
        EXPECT_LT(hopping->getY(), restY) << "up in the hop";
        for (int i = 0; i < 10; ++i) {
            panel->update(0.1f);
        }
        EXPECT_NEAR(hopping->getY(), restY, 0.01f) << "back at rest";

        list.setFollowsEnd(false);
        list.onButtonPressed(*static_cast<Button*>(list.fadePart));
        EXPECT_TRUE(list.jumpRequested && list.jumpScrollRequested);
        panel->update(0.016f);
        EXPECT_FALSE(list.jumpRequested || list.jumpScrollRequested) << "the frame took the requests";
        EXPECT_TRUE(list.followsEnd());
    }
}

// The drawer's text goes out from its own submit (the return key) and from the chat button with the drawer
// open; the drawer is empty afterwards. The group sends 14315, the room 14359.
class ChatPanelDrawerSendTest : public ChatPanelBuildTest, protected test::PeerSession {
protected:
    void SetUp() override {
        ChatPanelBuildTest::SetUp();
        openPeerSession();
    }
    void TearDown() override {
        closePeerSession();
        GroupState::deleteInstance();
        ChatPanelBuildTest::TearDown();
    }
    std::vector<std::string> requests(size_t count) {
        peer.waitFor([count](const PeerStats& s) { return s.accountRequests.size() >= count; }, 3000);
        return peer.stats().accountRequests;
    }
};

TEST_F(ChatPanelDrawerSendTest, TheDrawersTextGoesOutFromItsSubmitAndFromTheChatButton) {
    ASSERT_TRUE(haveClipFile());
    for (ChatPanelBase* panel : {static_cast<ChatPanelBase*>(&createLazyPanelA()), static_cast<ChatPanelBase*>(&createLazyPanelB())}) {
        SCOPED_TRACE(panel->panelName().c_str());
        panel->build();
        ASSERT_NE(panel->drawerField, nullptr);
        ASSERT_NE(panel->chatButton, nullptr);
        panel->drawerField->setActive(true);
        panel->drawerField->view().insertText(String("typed"));
        panel->drawerField->view().insertText(String("\n")); // the return key submits
        EXPECT_TRUE(panel->drawerField->text().isEmpty()) << "sent from the submit";

        panel->drawerField->setActive(true);
        panel->drawerField->view().insertText(String("pressed"));
        ASSERT_EQ(panel->drawerField->text(), String("pressed"));
        panel->setDrawerOpen(true);
        panel->onButtonPressed(*panel->chatButton);
        EXPECT_FALSE(panel->isDrawerOpen());
        EXPECT_TRUE(panel->drawerField->text().isEmpty()) << "sent from the chat button";
        panel->drawerField->setActive(false);
    }
    const std::vector<std::string> expected = {"14315 \"typed\"", "14315 \"pressed\"", "14359 \"typed\"",
                                               "14359 \"pressed\""};
    EXPECT_EQ(requests(expected.size()), expected);
}

// The chat button opens the drawer: its text entry shows and takes the keyboard; the press that sends closes
// it again, and a collapse (a popup over the panels) takes the entry away at the next frame.
TEST_F(ChatPanelDrawerSendTest, TheOpenDrawerShowsItsEntryAndTakesTheKeyboard) {
    ASSERT_TRUE(haveClipFile());
    for (ChatPanelBase* panel : {static_cast<ChatPanelBase*>(&createLazyPanelA()), static_cast<ChatPanelBase*>(&createLazyPanelB())}) {
        SCOPED_TRACE(panel->panelName().c_str());
        panel->build();
        ASSERT_NE(panel->drawerField, nullptr);
        ASSERT_NE(panel->chatButton, nullptr);
        TextField* entry = panel->drawerField->field();
        EXPECT_FALSE(entry->isVisible()) << "closed after the build";
        panel->onButtonPressed(*panel->chatButton);
        ASSERT_TRUE(panel->isDrawerOpen());
        EXPECT_TRUE(entry->isVisible());
        EXPECT_EQ(currentTextInput(), panel->drawerField) << "typing goes to the drawer";
        panel->drawerField->view().insertText(String("hello"));
        panel->onButtonPressed(*panel->chatButton);
        EXPECT_FALSE(panel->isDrawerOpen());
        EXPECT_FALSE(entry->isVisible());
        EXPECT_NE(currentTextInput(), panel->drawerField);

        panel->onButtonPressed(*panel->chatButton);
        ASSERT_TRUE(entry->isVisible());
        panel->collapse();
        panel->update(0.016f);
        EXPECT_FALSE(entry->isVisible()) << "collapsed: the entry goes with the drawer";
        EXPECT_NE(currentTextInput(), panel->drawerField);

        // Hiding the panel's root hides the open drawer's entry with it; the next frame leaves it so.
        panel->onButtonPressed(*panel->chatButton);
        ASSERT_EQ(currentTextInput(), panel->drawerField);
        panel->drawerField->setActive(false);
        panel->root->setVisible(false);
        panel->update(0.016f);
        EXPECT_NE(currentTextInput(), panel->drawerField) << "a hidden panel takes no keyboard";
        panel->setDrawerOpen(false);
    }
}

// The held room's stream (24131) reaches the room chat panel: held before its build, listed after it; a
// withdrawn entry (24319's handling) marks its card removed.
TEST_F(ChatPanelBuildTest, TheRoomsStreamReachesTheRoomChat) {
    ASSERT_TRUE(haveClipFile());
    auto& room = static_cast<RoomChatPanel&>(createLazyPanelB());
    HomeUiContext& context = HomeUiContext::getInstance();
    context.teamRoom = std::make_unique<TeamRoom>();
    context.teamRoom->id = LongId(3, 4);
    const auto deliver = [&context](int32_t idLow, int32_t roomLow) {
        auto message = makeCatalogueMessage(24131);
        FieldRecord& fields = message->fields();
        fields.setNumber("playerHigh", 3);
        fields.setNumber("playerLow", roomLow);
        fields.at("entries").present = true;
        fields.at("entries").records.push_back(entry(6, idLow));
        return context.onEntriesMessage(fields);
    };
    EXPECT_TRUE(deliver(1, 4));
    EXPECT_FALSE(deliver(2, 5)) << "another room's stream";
    EXPECT_EQ(room.pendingEntryCount(), 1u);
    room.build();
    EXPECT_TRUE(deliver(3, 4));
    ASSERT_EQ(room.chatList().cards().size(), 2u);
    context.onRoomEntryRemoved(LongId(3, 4), LongId(1, 3));
    EXPECT_TRUE(room.chatList().cards()[1]->isRemoved());
    HomeUiContext::deleteInstance();
}

} // namespace
} // namespace ql
