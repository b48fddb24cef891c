// What the entered home gives the popups made by their kind: the kind-90 confirmation's home action and
// follow-up, the command popups' commands into the home mode, the text-entry popup's length, message and
// close; and what it takes back as it leaves.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "AppFixtures.h"
#include "GamePopupsTest.h"
#include "ReadyHome.h"
#include "app/HomeScreen.h"
#include "app/HomeMode.h"
#include "app/HomePopupHooks.h"
#include "app/HomeScreenHolder.h"
#include "home/HomeCommands.h"
#include "net/MessageManager.h"
#include "ui/CountPopup.h"
#include "ui/FlyingItem.h"
#include "ui/MovieClip.h"
#include "ui/InputField.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"
#include "ui/ScreenPopups.h"
#include "ui/SmallPanels.h"
#include "ui/TextEntryPopup.h"

namespace ql {
namespace {

using test::GamePopupsTest;
using test::ReadyHome;

class HomePopupHooksTest : public GamePopupsTest {
protected:
    template <class P>
    P* open(const char* name) {
        std::unique_ptr<Popup> made = PopupKindRegistry::instance().createByName(String(name));
        P* popup = popupCast<P>(made.get());
        return popup != nullptr && popups->showPopup(std::move(made)) ? popup : nullptr;
    }
};

// The map-name popup's class is the map editor's, which this library sits below: a stand-in holds its
// kind while the confirmation opens it by kind.
class MapNameStandIn : public Popup {
public:
    MapNameStandIn() : Popup(small_panels::kMapNamePopupKind) {}
};

TEST_F(HomePopupHooksTest, TheConfirmationLeavesTheRoomViewAndOpensTheMapNamePopupByKind) {
    PopupKindRegistry& registry = PopupKindRegistry::instance();
    const bool standIn = !registry.isRegistered(small_panels::kMapNamePopupKind);
    if (standIn) {
        ASSERT_TRUE(registry.registerKind<MapNameStandIn>(small_panels::kMapNamePopupKind, String("map_name_stand_in"),
                                                          [](int) { return std::make_unique<MapNameStandIn>(); }));
    }
    ReadyHome home(nullptr);
    HomeScreenHolder* holder = home.mode->controller();
    ASSERT_NE(holder, nullptr);
    ASSERT_NE(holder->homeScreen, nullptr);
    holder->homeScreen->roomView.shown = true;
    const int resets = holder->homeScreen->roomView.resets;
    FollowUpPopup* confirmation = open<FollowUpPopup>("follow_up");
    ASSERT_NE(confirmation, nullptr);
    confirmation->onActionButton(nullptr, FollowUpPopup::kButtonId);
    EXPECT_FALSE(holder->homeScreen->roomView.shown);
    EXPECT_EQ(holder->homeScreen->roomView.resets, resets + 1);
    ASSERT_NE(popups->getTopPopup(), nullptr);
    EXPECT_EQ(popups->getTopPopup()->getKind(), small_panels::kMapNamePopupKind);
    EXPECT_TRUE(confirmation->isClosing() || confirmation->isClosed());
    popups->closeAll();
    if (standIn) {
        registry.unregisterName(String("map_name_stand_in"));
    }
}

TEST_F(HomePopupHooksTest, CommandPopupsQueueTheirValueCommandIntoTheHomeMode) {
    struct Case {
        const char* name;
        bool confirms; // answered by a button (and the home refreshed), else closed
        int logValue;
    };
    std::vector<int> refreshed; // the home screen's refreshes while each popup answered
    for (const Case& c : {Case{"confirm_command", true, command_popup::kConfirmLogValue},
                          Case{"close_command", false, command_popup::kCloseLogValue}}) {
        ReadyHome home(nullptr);
        HomeScreenHolder* holder = home.mode->controller();
        ASSERT_NE(holder, nullptr);
        CommandPopup* popup = open<CommandPopup>(c.name);
        ASSERT_NE(popup, nullptr) << c.name;
        popup->setTarget(7);
        const int refreshes = holder->screenRefreshes;
        if (c.confirms) {
            popup->onActionButton(nullptr, 2);
        } else {
            popup->close();
        }
        const auto& pending = home.mode->logic().getCommandManager().getPending();
        ASSERT_EQ(pending.size(), 1u) << c.name;
        ASSERT_EQ(pending[0]->getType(), ValueCommand::kType);
        const auto& command = static_cast<const ValueCommand&>(*pending[0]);
        EXPECT_EQ(command.getInt(0), 7) << c.name;
        EXPECT_EQ(command.getInt(1), c.logValue) << c.name;
        refreshed.push_back(holder->screenRefreshes - refreshes);
        popups->closeAll();
    }
    // Each closing refreshes the home as any popup's does; the confirmation asks once more.
    ASSERT_EQ(refreshed.size(), 2u);
    EXPECT_EQ(refreshed[0], refreshed[1] + 1);
    // Without a home the popups queue nothing.
    CloseCommandPopup* orphan = open<CloseCommandPopup>("close_command");
    ASSERT_NE(orphan, nullptr);
    orphan->setTarget(7);
    orphan->close();
    EXPECT_EQ(orphan->queuedCount(), 0);
}

// The hooks hold the holder and its home: a holder that goes without having left takes them along, and
// only the holder that installed the hooks in place removes them.
TEST_F(HomePopupHooksTest, AHolderThatGoesWithoutLeavingTakesItsHooksAlong) {
    auto hooksInPlace = [] {
        return command_popup::installedHomeHooks().queue != nullptr && TextEntryPopup::installedHooks().send != nullptr;
    };
    HomeMode home(nullptr);
    auto older = std::make_unique<HomeScreenHolder>(home);
    auto newer = std::make_unique<HomeScreenHolder>(home);
    older->enter();
    EXPECT_EQ(homePopupHooksOwner(), older.get());
    newer->enter();
    EXPECT_EQ(homePopupHooksOwner(), newer.get());
    older.reset(); // never left; the hooks in place are the newer holder's
    EXPECT_EQ(homePopupHooksOwner(), newer.get());
    EXPECT_TRUE(hooksInPlace());
    newer.reset(); // never left either
    EXPECT_EQ(homePopupHooksOwner(), nullptr);
    EXPECT_FALSE(hooksInPlace());
    // A command popup opened now queues nothing into the home that went.
    CloseCommandPopup* orphan = open<CloseCommandPopup>("close_command");
    ASSERT_NE(orphan, nullptr);
    orphan->setTarget(7);
    orphan->close();
    EXPECT_EQ(orphan->queuedCount(), 0);
    EXPECT_TRUE(home.logic().getCommandManager().getPending().empty());
}

// The popup manager's home refresher, home-bar mover and screen layer belong to the holder entered last: an
// older holder that goes (left or not) leaves them in place, and the newer one's going takes them off.
TEST_F(HomePopupHooksTest, AnOlderHolderGoingLeavesTheNewerHoldersPopupManagerHome) {
    HomeMode home(nullptr); // one home: the mode's going takes the popup manager along
    for (const bool olderLeaves : {false, true}) {
        SCOPED_TRACE(olderLeaves ? "the older holder leaves, then goes" : "the older holder goes without leaving");
        auto older = std::make_unique<HomeScreenHolder>(home);
        auto newer = std::make_unique<HomeScreenHolder>(home);
        older->enter();
        newer->enter();
        ASSERT_NE(newer->homeScreen, nullptr);
        if (olderLeaves) {
            older->leave();
        }
        older.reset();
        EXPECT_EQ(popupManagerHomeHolder(), newer.get());
        // The refresher still reaches the newer holder's screen.
        const int refreshes = newer->screenRefreshes;
        popups->refreshTopPopup();
        EXPECT_EQ(newer->screenRefreshes, refreshes + 1);
        EXPECT_TRUE(PopupManager::moveHomeBar(false));
        // A full-screen popup still hides the newer holder's screen, and its closing shows it again.
        std::unique_ptr<Popup> made = createTextPopup(12, String("cover"));
        ASSERT_NE(made, nullptr);
        made->setFullScreen(true);
        Popup* const full = made.get();
        ASSERT_TRUE(popups->showPopup(std::move(made)));
        EXPECT_FALSE(newer->homeScreen->isVisible());
        EXPECT_NE(popups->removePopup(full), nullptr);
        EXPECT_TRUE(newer->homeScreen->isVisible());
        newer.reset();
        EXPECT_EQ(popupManagerHomeHolder(), nullptr);
        EXPECT_FALSE(PopupManager::moveHomeBar(false));
    }
}

// The items flying to the home's counters are drawn on the entered home screen's item layer: its top
// layer when it has one, else its clip, else (the stand-in without a clip) the screen itself; with the
// holder gone none is placed.
TEST_F(HomePopupHooksTest, ItemsFlyOnTheEnteredHomeScreensItemLayer) {
    HomeMode home(nullptr);
    auto holder = std::make_unique<HomeScreenHolder>(home);
    holder->enter();
    HomeScreen* screen = holder->homeScreen.get();
    ASSERT_NE(screen, nullptr);
    Shape counter;
    FlyingItem::setCounterFinder([&](int kind) -> DisplayObject* { return kind == 2 ? &counter : nullptr; });
    Sprite top;
    std::unique_ptr<MovieClip> clip = instantiatePopupPart(popup_parts::kQuestionExport);
    ASSERT_NE(clip, nullptr);
    MovieClip* const shownClip = clip.get();
    struct Case {
        const char* what;
        Sprite* topLayer;
        bool withClip;
        Sprite* expected;
    };
    const Case cases[] = {{"no clip, no top layer: the screen", nullptr, false, screen},
                          {"a top layer", &top, false, &top},
                          {"a clip, no top layer: the clip", nullptr, true, shownClip},
                          {"a clip and a top layer: the top layer", &top, true, &top}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.withClip && clip != nullptr) {
            screen->setClip(std::move(clip));
        }
        screen->setTopLayer(c.topLayer);
        EXPECT_EQ(screen->itemLayer(), c.expected);
        ASSERT_EQ(popups->addFlyingItemToHome(2, 2, 10.0f, 10.0f), 2);
        for (int i = 0; i < popups->flyingItemCount(); ++i) {
            EXPECT_EQ(popups->flyingItemAt(i)->getParent(), c.expected);
        }
        popups->removeFlyingItems(2);
    }
    screen->setTopLayer(nullptr);
    holder.reset();
    EXPECT_EQ(popups->addFlyingItemToHome(2, 2, 10.0f, 10.0f), 0) << "no home screen";
    FlyingItem::setCounterFinder(nullptr);
}

class HomeTextEntryTest : public HomePopupHooksTest, protected test::PeerSession {
protected:
    void SetUp() override {
        HomePopupHooksTest::SetUp();
        openPeerSession();
    }
    void TearDown() override {
        closePeerSession();
        HomePopupHooksTest::TearDown();
    }
};

TEST_F(HomeTextEntryTest, TheEntryTakesTheHomeLengthSendsItsTextAndClosesOnceItWentOut) {
    TextEntryPopup* homeless = open<TextEntryPopup>("text_entry");
    ASSERT_NE(homeless, nullptr);
    ASSERT_NE(homeless->entry(), nullptr);
    EXPECT_EQ(homeless->entry()->maxTextLength(), text_entry_popup::kDefaultMaxLength);
    popups->closeAll();

    ReadyHome home([](HomeSettings&, HomeModel& model) { model.configValues.push_back(ConfigValue{11, 6}); });
    MessageManager::setGlobal(&manager); // the peer session's, in place of the home session's idle one
    TextEntryPopup* popup = open<TextEntryPopup>("text_entry");
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(popup->entry(), nullptr);
    EXPECT_EQ(popup->entry()->maxTextLength(), 6);
    popup->entry()->setText(String("broken door"));
    popup->update(1.5f); // nothing sent yet: the popup stays
    EXPECT_FALSE(popup->isClosing() || popup->isClosed());
    EXPECT_STREQ(popup->entry()->text().c_str(), "broken");
    for (int frame = 0; frame < 60 && !popup->isOpenOrIdle(); ++frame) {
        popups->update(0.016f); // the popup opens
    }
    ASSERT_EQ(MessageManager::global(), &manager);
    popup->onActionButton(nullptr, text_entry_popup::kSendId);
    EXPECT_EQ(popup->sentCount(), 1);
    ASSERT_TRUE(peer.waitFor([](const PeerStats& s) { return !s.textRequests.empty(); }, 3000));
    EXPECT_EQ(peer.stats().textRequests, (std::vector<std::string>{"17683 \"broken\""}));
    const int texts = popups->liveFloatingTexts();
    popup->update(1.5f);
    EXPECT_TRUE(popup->isClosing() || popup->isClosed());
    EXPECT_EQ(popups->liveFloatingTexts(), texts + 1);
    popups->closeAll();
}

} // namespace
} // namespace ql
