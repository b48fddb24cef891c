// The player list popup (kind 37) opened by kind from the sample clip: the rows of the account requests'
// player list, the empty-list text, the home's model view and the menus.

#include "screens/cards/PlayerListPopup.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "AppFixtures.h"
#include "CurrentHome.h"
#include "HomePressFixture.h"
#include "MemoryTexts.h"
#include "PopupTestSupport.h"
#include "app/AccountRequests.h"
#include "app/ClientSession.h"
#include "app/ModeManager.h"
#include "net/MessageManager.h"
#include "app/FriendList.h"
#include "app/HomeScreenHolder.h"
#include "app/PlayerListPanel.h"
#include "screens/ScreenPopups.h"
#include "screens/home/HomePanelSet.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/ScrollView.h"
#include "ui/Scroller.h"
#include "ui/TextField.h"

namespace ql {
namespace {

namespace pl = player_list_popup;

std::vector<std::unique_ptr<FriendEntry>> players(std::initializer_list<const char*> names) {
    std::vector<std::unique_ptr<FriendEntry>> out;
    int32_t low = 1;
    for (const char* name : names) {
        auto entry = std::make_unique<FriendEntry>();
        entry->playerId = LongId(2, low++);
        entry->displayName = String(name);
        out.push_back(std::move(entry));
    }
    return out;
}

class PlayerListPopupTest : public test::WithScreensKinds<HomePressFixture>, protected test::RunningHome {
protected:
    void SetUp() override {
        WithScreensKinds::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        AccountRequests::instance().reset();
        // After the game's start, which installs its own.
        texts = test::memoryTexts({{"TID_PLAYER_LIST_TITLE", "Players"}, {"TID_PLAYER_LIST_EMPTY", "Nobody yet"}});
        // The running home (the one the popup finds) with its model view.
        enterRunningHome(LongId(1, 100000));
        ASSERT_NE(running->controller(), nullptr);
        holder().modelViewport = &modelView;
    }
    void TearDown() override {
        if (running != nullptr && running->controller() != nullptr) {
            holder().releaseModelView();
        }
        leaveRunningHome(game);
        AccountRequests::instance().reset();
        texts.reset();
        HomePressFixture::TearDown();
    }
    HomeScreenHolder& holder() { return *running->controller(); }
    PlayerListPopup* openByKind() {
        std::unique_ptr<Popup> made = PopupKindRegistry::instance().create(PlayerListPopup::kKind);
        auto* popup = queryPopupInterface<PlayerListPopup>(made.get());
        EXPECT_NE(popup, nullptr);
        EXPECT_TRUE(popups->showPopup(std::move(made), false, true, false));
        return popup;
    }
    static TextField* emptyText(const PlayerListPopup& popup) {
        return popup.getClip() != nullptr ? popup.getClip()->findTextField(pl::kEmptyText) : nullptr;
    }

    std::unique_ptr<test::MemoryTexts> texts;
    Sprite modelView;
};

// Without a list in the store: no rows, the empty-list text hidden, the home's model view fading in; the
// list across the usable width in the placeholder's place, and the two menus with their panels.
TEST_F(PlayerListPopupTest, WithoutAListItShowsNothingAndTheModelViewFadesIn) {
    PlayerListPopup* popup = openByKind();
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(popup->getClip(), nullptr);
    EXPECT_EQ(std::string(popup->getClip()->findTextField("title")->getText().c_str()), "Players");
    ASSERT_NE(popup->list(), nullptr);
    EXPECT_TRUE(popup->list()->getScrollY());
    EXPECT_FALSE(popup->list()->getScrollX());
    EXPECT_EQ(popup->getClip()->findTextField(pl::kPlaceholder), nullptr); // replaced
    EXPECT_TRUE(popup->rows().empty());
    ASSERT_NE(emptyText(*popup), nullptr);
    EXPECT_FALSE(emptyText(*popup)->isVisible());
    EXPECT_TRUE(holder().modelViewFadePending());
    ASSERT_NE(popup->groupMenu(), nullptr);
    for (const int panel : pl::kGroupMenuPanels) {
        EXPECT_NE(popup->groupMenu()->getPanel(panel), nullptr) << panel;
    }
    EXPECT_EQ(popup->groupMenu()->getPanel(pl::kSecondMenuPanel), nullptr);
    ASSERT_NE(popup->secondMenu(), nullptr);
    EXPECT_NE(popup->secondMenu()->getPanel(pl::kSecondMenuPanel), nullptr);
}

// Two fingers on the list never pinch it: the list cannot be zoomed.
TEST_F(PlayerListPopupTest, TheListCannotBeZoomed) {
    PlayerListPopup* popup = openByKind();
    ASSERT_NE(popup, nullptr);
    ASSERT_NE(popup->list(), nullptr);
    Scroller& scroller = popup->list()->getScroller();
    ASSERT_TRUE(scroller.beginTouch(1, 10.0f, 10.0f));
    ASSERT_TRUE(scroller.beginTouch(2, 40.0f, 40.0f));
    scroller.moveTouch(2, 140.0f, 140.0f);
    EXPECT_FALSE(scroller.isPinching());
    scroller.cancelAllTouches();
}

// The popup's clip has neither a close nor a back button; its back button handler closes it.
TEST_F(PlayerListPopupTest, TheBackButtonClosesIt) {
    PlayerListPopup* popup = openByKind();
    ASSERT_NE(popup, nullptr);
    Button back;
    static_cast<Panel&>(*popup).onBackButton(back);
    EXPECT_TRUE(popup->isClosing() || popup->isClosed());
}

// An empty list shows the empty-list text and lets the model view go; a list of players gets one row per
// player, centred across the list and stacked from the top margin.
TEST_F(PlayerListPopupTest, AnEmptyListShowsItsTextAndAListItsRows) {
    AccountRequests::instance().setPlayerList({});
    PlayerListPopup* empty = openByKind();
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->rows().empty());
    ASSERT_NE(emptyText(*empty), nullptr);
    EXPECT_TRUE(emptyText(*empty)->isVisible());
    EXPECT_EQ(std::string(emptyText(*empty)->getText().c_str()), "Nobody yet");
    EXPECT_FALSE(holder().modelViewFadePending());
    EXPECT_EQ(holder().modelViewport, nullptr);
    popups->closePopupOfKind(PlayerListPopup::kKind);
    popups->update(1.0f);

    AccountRequests::instance().setPlayerList(players({"Ada", "Bo"}));
    PlayerListPopup* popup = openByKind();
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->rows().size(), 2u);
    EXPECT_EQ(popup->lastCount(), 2);
    EXPECT_FALSE(emptyText(*popup)->isVisible());
    const float half = popup->list()->getClipRect().right * 0.5f;
    EXPECT_FLOAT_EQ(popup->rows()[0]->getX(), half);
    EXPECT_FLOAT_EQ(popup->rows()[0]->getY(), pl::kTopMargin);
    EXPECT_FLOAT_EQ(popup->rows()[1]->getY(), pl::kTopMargin + PlayerListRow::kRowHeight);
    EXPECT_EQ(popup->rows()[1]->entry()->displayName, String("Bo"));
    EXPECT_GE(popup->list()->getContentRect().bottom, pl::kTopMargin + 2 * PlayerListRow::kRowHeight);
}

// A new count in the store fills the open popup again in its next frame.
TEST_F(PlayerListPopupTest, ANewCountFillsTheListAgain) {
    AccountRequests::instance().setPlayerList(players({"Ada"}));
    PlayerListPopup* popup = openByKind();
    ASSERT_NE(popup, nullptr);
    ASSERT_EQ(popup->rows().size(), 1u);
    AccountRequests::instance().setPlayerList(players({"Ada", "Bo", "Cy"}));
    popup->update(0.0f);
    EXPECT_EQ(popup->rows().size(), 3u);
    EXPECT_EQ(popup->lastCount(), 3);
}

// The popup's end lets the home's model view go.
TEST_F(PlayerListPopupTest, ItsEndReleasesTheModelView) {
    {
        PlayerListPopup popup;
        EXPECT_TRUE(holder().modelViewFadePending());
    }
    EXPECT_FALSE(holder().modelViewFadePending());
    EXPECT_EQ(holder().modelViewport, nullptr);
}

// Over a connected session: the first opening of the run asks for the list (14114), a second one does not.
class PlayerListRequestTest : public PlayerListPopupTest, protected test::PeerSession {
protected:
    void SetUp() override {
        PlayerListPopupTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        previous = MessageManager::global();
        openPeerSession();
    }
    void TearDown() override {
        closePeerSession();
        MessageManager::setGlobal(previous);
        PlayerListPopupTest::TearDown();
    }
    MessageManager* previous = nullptr;
};

TEST_F(PlayerListRequestTest, OpeningTwiceInOneRunAsksForTheListOnce) {
    ASSERT_FALSE(AccountRequests::instance().playerListRequested());
    ASSERT_NE(openByKind(), nullptr);
    EXPECT_TRUE(AccountRequests::instance().playerListRequested());
    popups->closePopupOfKind(PlayerListPopup::kKind);
    popups->update(1.0f);
    ASSERT_NE(openByKind(), nullptr);
    ASSERT_TRUE(peer.waitFor([](const PeerStats& s) { return !s.accountRequests.empty(); }, 3000));
    EXPECT_FALSE(peer.waitFor([](const PeerStats& s) { return s.accountRequests.size() > 1; }, 300));
    EXPECT_EQ(peer.stats().accountRequests, (std::vector<std::string>{"14114"}));
}

} // namespace
} // namespace ql
