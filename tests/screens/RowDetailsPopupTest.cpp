// The row details popup (kind 168), the item strip popup (kind 114), the player action popup, the value
// pick page and the two-button widget, from the sample clips: what they show, the order in which they
// let their items go, the messages and pages their buttons send and open.

#include "screens/cards/RowDetailsPopup.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "CurrentHome.h"
#include "HomePressFixture.h"
#include "PopupTestSupport.h"
#include "app/GroupState.h"
#include "app/HomeMode.h"
#include "app/HomeScreenHolder.h"
#include "app/HomeShortcuts.h"
#include "app/PlayerRequests.h"
#include "MemoryTexts.h"
#include "data/CsvTable.h"
#include "net/CatalogueMessage.h"
#include "render/BatchRenderer.h"
#include "render/device/null/NullContext.h"
#include "screens/ScreenPopups.h"
#include "screens/cards/PageServices.h"
#include "screens/cards/PlayerActionPopups.h"
#include "screens/home/PlayerPages.h"
#include "ui/MovieClip.h"
#include "ui/PagedPopup.h"
#include "ui/PopupManager.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"
#include "ui/TouchDispatcher.h"

namespace ql {
namespace {
namespace row_details_test {

std::string textOf(MovieClip* clip, const char* name) {
    TextField* field = clip != nullptr ? clip->findTextField(name) : nullptr;
    return field != nullptr ? std::string(field->getText().c_str()) : std::string("<none>");
}

bool visibleChild(MovieClip* clip, const char* name) {
    DisplayObject* child = clip != nullptr ? clip->getChildByName(name) : nullptr;
    return child != nullptr && child->isVisible();
}

// A profile page that remembers what it was made for.
class ProfilePage final : public TabPage {
public:
    ProfilePage(const LongId& player, int mode) : TabPage(kPlayerPageId), player(player), mode(mode) {}
    LongId player;
    int mode = -1;
};

class RowDetailsPopupTest : public test::PopupStage<test::WithScreensKinds<HomePressFixture>>, protected test::PageSends {
protected:
    void SetUp() override {
        PopupStage::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        texts = std::make_unique<test::MemoryTexts>();
        texts->texts.emplace(first->getTextKey().c_str(), String("First row"));
        catchPageSends();
        DetailItem::releaseWatcher() = [this](const DetailItem& item, int index, ScrollView* view) {
            released.push_back({index, view != nullptr && view->content().getChildIndex(&item) >= 0});
        };
    }
    void TearDown() override {
        DetailItem::releaseWatcher() = nullptr;
        playerPageMaker() = nullptr;
        releasePageSends();
        texts.reset();
        PopupStage::TearDown();
    }
    // The filled columns of the row, in order.
    static std::vector<std::string> filledColumns(const GameData& row) {
        std::vector<std::string> names;
        const CsvTable* table = row.getCsvTable();
        for (int column = 0; table != nullptr && column < table->getColumnCount(); ++column) {
            if (!row.getStringColumn(column).isEmpty()) {
                names.emplace_back(table->getColumnName(column).c_str());
            }
        }
        return names;
    }

    std::unique_ptr<test::MemoryTexts> texts;
    struct Release {
        int index;
        bool stillInView;
    };
    std::vector<Release> released;
};

// Shown through its opener, the popup stands centred on the usable width, answers kind 168, titles itself with the row's localised key, hides
// the title icon and the empty text, shows the inner frame and lists one item per filled column (its name
// and value) in the scroll view.
TEST_F(RowDetailsPopupTest, ThePopupListsTheRowsFilledColumnsUnderItsTitle) {
    ASSERT_TRUE(showRowDetailsPopup(first));
    auto* popup = popupCast<RowDetailsPopup>(popups->findPopupByType(RowDetailsPopup::kKind));
    ASSERT_NE(popup, nullptr);
    MovieClip* clip = popup->getClip();
    ASSERT_NE(clip, nullptr);
    EXPECT_EQ(popup->row(), first);
    float width = 0.0f;
    float height = 0.0f;
    PopupManager::usableScreen(width, height);
    EXPECT_FLOAT_EQ(popup->getX(), width * 0.5f) << "centred on the usable width";
    EXPECT_EQ(textOf(clip, row_details::kTitleField), "First row");
    EXPECT_FALSE(visibleChild(clip, row_details::kTitleIcon));
    EXPECT_TRUE(visibleChild(clip, row_details::kInnerFrame));
    EXPECT_FALSE(visibleChild(clip, row_details::kEmptyText));
    ASSERT_NE(popup->scrollView(), nullptr);

    const std::vector<std::string> columns = filledColumns(*first);
    ASSERT_FALSE(columns.empty());
    ASSERT_EQ(popup->items().size(), columns.size());
    const CsvTable* table = first->getCsvTable();
    for (size_t i = 0; i < columns.size(); ++i) {
        const DetailItem& item = *popup->items()[i];
        EXPECT_EQ(textOf(item.getClip(), row_details::kItemName), columns[i]);
        const int column = table->getColumnIndex(columns[i].c_str());
        EXPECT_EQ(textOf(item.getClip(), row_details::kItemValue), first->getStringColumn(column).c_str());
        EXPECT_GE(popup->scrollView()->content().getChildIndex(&item), 0);
    }
    EXPECT_EQ(PopupKindRegistry::instance().findKind(String("row_details")), RowDetailsPopup::kKind);
}

// Each frame steps the items; its close button closes it; going, it releases every item from the last to
// the first while the scroll view still shows them.
TEST_F(RowDetailsPopupTest, ClosingReleasesTheItemsLastFirstBeforeTheScrollViewGoes) {
    ASSERT_TRUE(showRowDetailsPopup(first));
    auto* popup = popupCast<RowDetailsPopup>(popups->findPopupByType(RowDetailsPopup::kKind));
    ASSERT_NE(popup, nullptr);
    const int count = static_cast<int>(popup->items().size());
    ASSERT_GT(count, 1);
    popups->update(0.25f);
    EXPECT_FLOAT_EQ(popup->items().back()->seconds(), 0.25f);

    ASSERT_NE(popup->dialogButton(), nullptr);
    frames(30);
    released.clear();
    tap(*popup->dialogButton()); // the popup goes within the frames that play the button's release
    for (int i = 0; i < 20 && popups->getPopupCount() > 0; ++i) {
        frames(1);
    }
    EXPECT_EQ(popups->getPopupCount(), 0);
    ASSERT_EQ(static_cast<int>(released.size()), count);
    for (int i = 0; i < count; ++i) {
        EXPECT_EQ(released[static_cast<size_t>(i)].index, count - 1 - i);
        EXPECT_TRUE(released[static_cast<size_t>(i)].stillInView) << "item " << count - 1 - i;
    }
}

// The registry makes the strip popup of kind 114; made for rows it puts one item per row side by side on
// its strip, each named by its row's localised key.
TEST_F(RowDetailsPopupTest, TheItemStripShowsOneItemPerRowSideBySide) {
    std::unique_ptr<Popup> made = PopupKindRegistry::instance().create(ItemStripPopup::kKind);
    ASSERT_NE(popupCast<ItemStripPopup>(made.get()), nullptr);
    EXPECT_EQ(popupCast<ItemStripPopup>(made.get())->items().count(), 0);

    std::unique_ptr<ItemStripPopup> popup = ItemStripPopup::create({first, second, nullptr, first});
    ASSERT_NE(popup->strip(), nullptr);
    ASSERT_EQ(popup->items().count(), 3);
    EXPECT_EQ(popup->spacing(), item_strip::kDefaultSpacing);
    EXPECT_EQ(textOf(popup->items()[0]->getClip(), row_details::kItemName), "First row");
    for (int i = 1; i < popup->items().count(); ++i) {
        EXPECT_GT(popup->items()[i]->getX(), popup->items()[i - 1]->getX());
        EXPECT_FLOAT_EQ(popup->items()[i]->getY(), popup->items()[0]->getY());
        EXPECT_GE(popup->strip()->content().getChildIndex(popup->items()[i]), 0);
    }
    popup->update(0.5f);
    EXPECT_FLOAT_EQ(popup->items()[2]->seconds(), 0.5f);
}

// A touch on the popup refreshes the running home's screen first, then is taken as by any panel.
TEST_F(RowDetailsPopupTest, ATouchOnThePopupRefreshesTheHomeScreen) {
    ClientSession session{ConnectionSettings{}, ClientVersion{}};
    std::unique_ptr<ModeManager> modes;
    struct Restore {
        GameInstance& game;
        ~Restore() {
            setModeManager(game.modeManager());
            ModeManager::setModeFactory(ModeKind::kHome, nullptr);
        }
    } restore{game};
    HomeMode& running = test::enterCurrentHome(session, modes, LongId(1, 2));
    ASSERT_EQ(runningHomeMode(), &running);
    HomeScreenHolder* holder = running.controller();
    ASSERT_NE(holder, nullptr);
    ASSERT_TRUE(showRowDetailsPopup(first));
    auto* popup = popupCast<RowDetailsPopup>(popups->findPopupByType(RowDetailsPopup::kKind));
    ASSERT_NE(popup, nullptr);
    auto* top = show<CountingPopup>(Popup::kDefaultKind);
    const auto before = holder->screenRefreshes;
    const int topBefore = top->refreshes;
    TouchEvent touch;
    EXPECT_TRUE(popup->onTouchBegin(touch));
    EXPECT_EQ(holder->screenRefreshes, before + 1);
    EXPECT_EQ(top->refreshes, topBefore + 1) << "the home's refresh refreshes the popup on top";
    popups->closeAll();
    popups->update(10.0f);
}

// A touch on the strip refreshes the popup on top and is taken as by any panel.
TEST_F(RowDetailsPopupTest, ATouchOnTheStripRefreshesTheTopPopup) {
    std::unique_ptr<ItemStripPopup> made = ItemStripPopup::create({first});
    ItemStripPopup* popup = made.get();
    ASSERT_TRUE(popups->showPopup(std::move(made)));
    auto* top = show<CountingPopup>(Popup::kDefaultKind);
    TouchEvent touch;
    EXPECT_TRUE(popup->onTouchBegin(touch));
    EXPECT_EQ(top->refreshes, 1);
}

// On a screen of an odd usable width the popup stands on the exact half, not a unit's half to the left.
TEST_F(RowDetailsPopupTest, ThePopupStandsOnTheExactHalfOfAnOddWidth) {
    Stage& stage = *game.getStage();
    const QuadRect viewport = stage.viewport();
    stage.setViewport(1023.0f, 576.0f);
    ASSERT_EQ(mainStage(), &stage);
    float width = 0.0f;
    float height = 0.0f;
    PopupManager::usableScreen(width, height);
    ASSERT_FLOAT_EQ(std::fmod(width, 2.0f), 1.0f) << "an odd width";
    RowDetailsPopup popup(first);
    EXPECT_FLOAT_EQ(popup.getX(), width * 0.5f);
    stage.setViewport(viewport.right - viewport.left, viewport.bottom - viewport.top);
}

// The item strip keeps kind 114; the second player confirmation is a dialog of kind 3 in dialog type 114.
// Either opens while the other is open, in both orders, and each is found as itself; the open strip is the
// popup of kind 114 that the keyed number lists reach.
TEST_F(RowDetailsPopupTest, TheItemStripAndTheSecondPlayerConfirmationOpenTogetherAndTheStripTakesTheKeyedLists) {
    for (const bool stripFirst : {true, false}) {
        SCOPED_TRACE(stripFirst ? "the strip first" : "the confirmation first");
        auto strip = ItemStripPopup::create({first});
        auto confirm = std::make_unique<PlayerConfirmPopup>(player_requests::kSecondConfirmDialogType,
                                                            makeCatalogueMessage(player_requests::kSecondConfirmType),
                                                            String("Ann"));
        ItemStripPopup* shownStrip = strip.get();
        PlayerConfirmPopup* shownConfirm = confirm.get();
        if (stripFirst) {
            ASSERT_TRUE(popups->showPopup(std::move(strip)));
            ASSERT_TRUE(popups->showPopup(std::move(confirm)));
        } else {
            ASSERT_TRUE(popups->showPopup(std::move(confirm)));
            ASSERT_TRUE(popups->showPopup(std::move(strip)));
        }
        EXPECT_EQ(popups->findOpenPopup<ItemStripPopup>(ItemStripPopup::kKind), shownStrip);
        EXPECT_EQ(findPlayerConfirmPopup(player_requests::kSecondConfirmDialogType), shownConfirm);
        EXPECT_EQ(findPlayerConfirmPopup(player_requests::kFirstConfirmDialogType), nullptr);
        EXPECT_EQ(shownConfirm->getPopupKind(), player_requests::kConfirmKind);
        // The server's keyed number lists go to the strip, never to the confirmation; once the strip
        // closes they stay with the caller.
        TallyListController table;
        MessagePtr lists(makeCatalogueMessage(group_requests::kTallyKeyListsType).release());
        EXPECT_TRUE(table.passKeyLists(lists));
        EXPECT_EQ(lists, nullptr);
        EXPECT_EQ(shownStrip->keyListsTaken(), 1);
        EXPECT_TRUE(shownConfirm->holdsMessage());
        shownStrip->close();
        lists.reset(makeCatalogueMessage(group_requests::kTallyKeyListsType).release());
        EXPECT_FALSE(table.passKeyLists(lists));
        EXPECT_NE(lists, nullptr);
        EXPECT_EQ(shownStrip->keyListsTaken(), 1);
        popups->closeAll();
        popups->update(10.0f);
    }
}

// The player action popup: a table of its buttons and what each does; it stays open after every one.
TEST_F(RowDetailsPopupTest, ThePlayerActionButtonsOpenTheProfileOrSendAboutThePlayer) {
    const LongId player(7, 42);
    std::vector<std::pair<LongId, int>> pages;
    playerPageMaker() = [&pages](const LongId& id, int mode) {
        pages.emplace_back(id, mode);
        return std::make_unique<ProfilePage>(id, mode);
    };
    struct Case {
        const char* name;
        GameButton* (PlayerActionPopup::*button)() const;
        int32_t sentType; // 0: nothing sent
        bool opensPage;
    };
    const Case cases[] = {
        {"profile", &PlayerActionPopup::profileButton, 0, true},
        {"first message", &PlayerActionPopup::firstMessageButton, player_action_popup::kFirstMessageType, false},
        {"second message", &PlayerActionPopup::secondMessageButton, player_action_popup::kSecondMessageType, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sent.clear();
        pages.clear();
        auto made = std::make_unique<PlayerActionPopup>(player);
        PlayerActionPopup* popup = made.get();
        ASSERT_TRUE(popups->showPopup(std::move(made), true, false, true));
        frames(30);
        GameButton* button = (popup->*c.button)();
        ASSERT_NE(button, nullptr);
        tap(*button);
        frames(5);
        if (c.sentType != 0) {
            ASSERT_EQ(sent.size(), 1u);
            EXPECT_EQ(sent[0].type, c.sentType);
            EXPECT_EQ(sent[0].id, player);
        } else {
            EXPECT_TRUE(sent.empty());
        }
        if (c.opensPage) {
            ASSERT_EQ(pages.size(), 1u);
            EXPECT_EQ(pages[0].first, player);
            EXPECT_EQ(pages[0].second, kPopupPlayerPageMode);
            EXPECT_NE(findPagedPopup(), nullptr);
        } else {
            EXPECT_TRUE(pages.empty());
        }
        EXPECT_FALSE(popup->isClosing() || popup->isClosed());
        popup->close();
        popups->update(1.0f);
    }
    EXPECT_EQ(PopupKindRegistry::instance().findKind(String("player_action")), Popup::kDefaultKind);
}

// The popup's close button is its clip's close child: a tap on it closes the popup and sends nothing.
TEST_F(RowDetailsPopupTest, ThePlayerActionPopupsCloseButtonClosesIt) {
    auto made = std::make_unique<PlayerActionPopup>(LongId(7, 42));
    PlayerActionPopup* popup = made.get();
    ASSERT_TRUE(popups->showPopup(std::move(made), true, false, true));
    frames(30);
    Button* close = popup->closeButton();
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->getName(), String(Panel::kCloseNames[0]));
    tap(*close);
    frames(5);
    // The manager may have deleted the closed popup by now: look for it on the stack, never through it.
    bool stillOpen = false;
    for (int i = 0; i < popups->getPopupCount(); ++i) {
        const Popup* shown = popups->getPopupAt(i);
        stillOpen = stillOpen || (shown == popup && !shown->isClosing() && !shown->isClosed());
    }
    EXPECT_FALSE(stillOpen);
    EXPECT_TRUE(sent.empty());
}

// Without a profile page to show (no page maker, or one that makes none) the profile button shows no paged
// popup, and a paged popup already open stays.
TEST_F(RowDetailsPopupTest, AProfileWithNoPageShowsNoEmptyPagedPopup) {
    const LongId player(7, 42);
    const PlayerPageMaker makers[] = {nullptr, [](const LongId&, int) { return std::unique_ptr<TabPage>(); }};
    for (const PlayerPageMaker& maker : makers) {
        SCOPED_TRACE(maker ? "a maker of no page" : "no maker");
        playerPageMaker() = maker;
        EXPECT_FALSE(openPlayerPageInNewPopup(player, kPopupPlayerPageMode));
        popups->update(1.0f);
        EXPECT_EQ(findPagedPopup(), nullptr);
        PagedPopup* open = createPagedPopup();
        ASSERT_NE(open, nullptr);
        ASSERT_TRUE(open->push(std::make_unique<TabPage>(kPlayerPageId)));
        EXPECT_FALSE(openPlayerPageInNewPopup(player, kPopupPlayerPageMode));
        popups->update(1.0f);
        EXPECT_EQ(findPagedPopup(), open);
        open->close();
        for (int i = 0; i < 20; ++i) {
            popups->update(0.1f);
        }
    }
}

// A value button hands its value to the callback and the page leaves; a button of no value does nothing.
TEST_F(RowDetailsPopupTest, AValueButtonHandsItsValueOnAndThePageLeaves) {
    for (int pick = 0; pick < 3; ++pick) {
        SCOPED_TRACE(pick);
        std::vector<int32_t> got;
        ValuePickPage page({5, 10, 25}, [&got](int32_t value) { got.push_back(value); });
        EXPECT_EQ(page.getPageId(), value_pick_page::kPageId);
        ASSERT_EQ(page.valueButtons().size(), 3u);
        GameButton other;
        page.onButtonPressed(other);
        EXPECT_TRUE(got.empty());
        EXPECT_FALSE(page.isClosing());
        page.valueButtons()[static_cast<size_t>(pick)].first->press();
        EXPECT_EQ(got, std::vector<int32_t>{page.valueButtons()[static_cast<size_t>(pick)].second});
        EXPECT_TRUE(page.isClosing());
    }
}

// Resetting the two-button widget puts a pressed button back to normal and enables a disabled one.
TEST_F(RowDetailsPopupTest, ResettingTheDialogButtonsEnablesBoth) {
    DialogButtonsWidget widget;
    ASSERT_NE(widget.firstButton(), nullptr);
    ASSERT_NE(widget.secondButton(), nullptr);
    widget.firstButton()->setState(Button::kPressed);
    widget.secondButton()->setEnabled(false);
    widget.resetDialogButtons();
    EXPECT_EQ(widget.firstButton()->getState(), Button::kNormal);
    EXPECT_TRUE(widget.secondButton()->isEnabled());
    EXPECT_EQ(widget.secondButton()->getState(), Button::kNormal);
}

} // namespace row_details_test
} // namespace
} // namespace ql
