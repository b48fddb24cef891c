// The home's card list popups opened by kind and driven by taps on the stage: the table-43 list's pick
// (command 527 queued, or the lock's reason floated), the entry list's tabs (their marks, badges and the
// seen commands of a tab left behind), the entry status popup and the row request's question (12998 to the
// peer).
#include <gtest/gtest.h>

#include <map>
#include <typeinfo>
#include <memory>
#include <string>
#include <vector>

#include "KeyTexts.h"
#include "AppFixtures.h"
#include "ModelPopupsFixture.h"
#include "PopupTestSupport.h"
#include "ReadyHome.h"
#include "app/HomeMode.h"
#include "app/HomeScreen.h"
#include "app/HomeSharedQueries.h"
#include "app/ModeManager.h"
#include "app/RewardViewMaker.h"
#include "app/ScreenPopupMaker.h"
#include "core/LocalizedText.h"
#include "data/DataTables.h"
#include "data/rows/Table43Data.h"
#include "home/HomeCommands.h"
#include "home/HomeContext.h"
#include "home/HomeEntry.h"
#include "home/HomeModel.h"
#include "home/PayloadRecords.h"
#include "home/HomeLogic.h"
#include "home/HomeSettings.h"
#include "screens/ScreenPopups.h"
#include "screens/cards/CardListPopups.h"
#include "screens/cards/EntryBrowserPopup.h"
#include "screens/cards/EntryListPage.h"
#include "screens/cards/EntryStatusPopup.h"
#include "screens/cards/RowRequestPopup.h"
#include "screens/cards/Table43CardList.h"
#include "screens/home/HomeLayoutScreen.h"
#include "screens/home/RewardStepStrip.h"
#include "screens/home/TimedSlotsPopup.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/PopupKinds.h"
#include "ui/PopupManager.h"
#include "ui/Stage.h"
#include "ui/TextField.h"

namespace ql {
namespace {

class CardListPopupsTest : public test::PopupStage<test::ModelPopupsFixture>, protected test::OwnHomeModes {
protected:
    static void SetUpTestSuite() {
        ModelPopupsFixture::SetUpTestSuite();
        registerCardListPopupKinds();
    }
    void TearDown() override {
        leaveOwnHome();
        PopupStage::TearDown();
    }
    // A running home; configuration value 6 at 1 when openAll; the context holds the entries made by
    // (type, number, kind).
    struct EntryShape {
        int32_t type, number, kind;
    };
    HomeMode* runHome(bool openAll, std::vector<EntryShape> entries = {}) {
        return runOwnHome(
            [openAll](HomeSettings& settings, HomeModel&) {
                if (openAll) {
                    settings.addConfigValue(table43_list::kOpenAllConfigValue, 1);
                }
            },
            [entries](HomeContext& context) {
                for (const EntryShape& shape : entries) {
                    std::unique_ptr<HomeEntry> entry = createHomeEntry(shape.type);
                    entry->number = shape.number;
                    entry->extra = shape.kind;
                    context.entries.push_back(std::move(entry));
                }
            });
    }
    static std::vector<int32_t> pendingSeen(const HomeMode& home) {
        std::vector<int32_t> numbers;
        for (const auto& command : home.logic().getCommandManager().getPending()) {
            if (command->getType() == ValueCommand::kType) {
                numbers.push_back(static_cast<const ValueCommand&>(*command).getInt(0));
            }
        }
        return numbers;
    }
    // The popup of the kind made through the registry, shown and opened.
    template <class T>
    T* showKind(int kind) {
        std::unique_ptr<Popup> made = PopupKindRegistry::instance().create(kind);
        T* popup = dynamic_cast<T*>(made.get());
        EXPECT_NE(popup, nullptr) << kind;
        if (popup == nullptr || !popups->showPopup(std::move(made), true, false, true)) {
            return nullptr;
        }
        settle();
        return popup;
    }
    static std::vector<const GameData*> pendingPicks(const HomeMode& home) {
        std::vector<const GameData*> rows;
        for (const auto& command : home.logic().getCommandManager().getPending()) {
            if (command->getType() == SetProgressSecondRowCommand::kType) {
                rows.push_back(static_cast<const SetProgressSecondRowCommand&>(*command).getRow(0));
            }
        }
        return rows;
    }
    static std::vector<std::string> floatingTexts() {
        std::vector<std::string> texts;
        const PopupManager& manager = *PopupManager::findInstance();
        for (int i = 0; i < PopupManager::kFloatingSlots; ++i) {
            const FloatingTextSlot& slot = manager.floatingSlot(i);
            if (slot.clip != nullptr) {
                texts.emplace_back(slot.clip->getText().c_str());
            }
        }
        return texts;
    }
};

const Table43Card* cardOf(const Table43CardList& list, const char* rowName) {
    for (const auto& card : list.cards()) {
        if (card->row().getName() == String(rowName)) {
            return card.get();
        }
    }
    return nullptr;
}

// A tapped card whose row the lock check lets through queues the pick with that row; a locked one queues
// nothing and floats the reason: the required level and the order for a row that stands for nothing, the
// character's name for one that does. With configuration value 6 at 1 every row goes through.
TEST_F(CardListPopupsTest, ATappedTable43CardPicksItsRowOrFloatsWhyNot) {
    const test::InstalledTexts texts({{"TID_TABLE43_LOCKED_3", String("locked: <NAME> <LEVEL> <ORDER>")}});
    const GameData* knight = test::named(16, "knight");
    ASSERT_NE(knight, nullptr);
    const std::string knightName = localizedRowName(knight).c_str();
    const struct {
        const char* row;
        bool openAll;
        bool picked;
        std::string floated;
    } cases[] = {
        {"link_archer", false, true, ""},
        {"link_tower", false, false, "locked: <NAME> 9 1"},
        {"link_knight_guard", false, false, "locked: " + knightName + " <LEVEL> <ORDER>"},
        {"link_tower", true, true, ""},
        {"link_knight_guard", true, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.row << (c.openAll ? ", every row open" : ""));
        HomeMode* home = runHome(c.openAll);
        ASSERT_NE(home, nullptr);
        auto* list = showKind<Table43CardList>(Table43CardList::kKind);
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->cards().size(), 3u) << "the orders 0, 1 and 2";
        const Table43Card* card = cardOf(*list, c.row);
        ASSERT_NE(card, nullptr);
        EXPECT_EQ(card->isLocked(), !c.picked);
        tap(*const_cast<Table43Card*>(card));
        const std::vector<const GameData*> picks = pendingPicks(*home);
        if (c.picked) {
            ASSERT_EQ(picks.size(), 1u);
            EXPECT_EQ(picks[0], &card->row());
            EXPECT_TRUE(floatingTexts().empty());
        } else {
            EXPECT_TRUE(picks.empty()) << "a lock never sends the pick";
            EXPECT_EQ(floatingTexts(), std::vector<std::string>{c.floated});
        }
        EXPECT_NE(popups->findPopupByType(Table43CardList::kKind), nullptr) << "a pick leaves the list up";
        leaveOwnHome();
    }
}

// The list stands from the top of the usable screen, its background grown by the height beyond the design
// height; its close button closes it.
TEST_F(CardListPopupsTest, TheTable43ListFillsTheUsableHeightAndItsCloseButtonClosesIt) {
    ASSERT_NE(runHome(false), nullptr);
    auto* list = showKind<Table43CardList>(Table43CardList::kKind);
    ASSERT_NE(list, nullptr);
    MovieClip* clip = list->getClip();
    ASSERT_NE(clip, nullptr);
    DisplayObject* background = clip->getChildByName(table43_list::kBackground);
    ASSERT_NE(background, nullptr);
    EXPECT_NEAR(background->getHeight(), usableScreenHeight(), 1.0f);
    Button* close = list->labelledCloseButton();
    ASSERT_NE(close, nullptr);
    tap(*close);
    settle();
    EXPECT_EQ(popups->findPopupByType(Table43CardList::kKind), nullptr);
}

// The tab buttons' marks and unseen-count badges on the first fill (which marks nothing seen); a tap on the
// other tab makes it current, queues the seen commands of the entries of the tab left behind and refreshes
// both buttons. With configuration value 6 at 1 no badge shows.
TEST_F(CardListPopupsTest, TheEntryListsTabsMarkTheCurrentOneCountTheUnseenAndSwitchByTap) {
    // Tab 0: kind 0 (two that ask to be seen, one that does not); tab 1: kinds 8 and 1 (one asks).
    const std::vector<EntryShape> entries = {{57, 1, 0}, {81, 2, 0}, {60, 3, 0}, {82, 4, 8}, {70, 5, 1}};
    const struct {
        bool noBadges;
        int badge0, badge1; // -1: hidden
    } cases[] = {{false, 2, 1}, {true, -1, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.noBadges ? "configuration value 6 at 1" : "badges");
        HomeMode* home = runHome(c.noBadges, entries);
        ASSERT_NE(home, nullptr);
        auto* page = showKind<EntryListPage>(EntryListPage::kKind);
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(page->currentTab(), 0);
        EXPECT_EQ(page->rows().size(), 3u);
        EXPECT_TRUE(pendingSeen(*home).empty()) << "the first fill marks nothing";
        const auto tabClip = [page](int tab) { return static_cast<GameButton*>(page->tabButton(tab))->clip(); };
        const auto marker = [&](int tab) { return tabClip(tab)->findMovieClip(entry_list::kTabMarker)->getCurrentFrame(); };
        const auto badge = [&](int tab) {
            MovieClip* b = tabClip(tab)->findMovieClip(entry_list::kTabBadge);
            return b->isVisible() ? std::stoi(test::text(b->findTextField(entry_list::kBadgeCount)->getText())) : -1;
        };
        ASSERT_NE(page->tabButton(0), nullptr);
        ASSERT_NE(page->tabButton(1), nullptr);
        EXPECT_EQ(marker(0), 1);
        EXPECT_EQ(marker(1), 0);
        EXPECT_EQ(badge(0), c.badge0);
        EXPECT_EQ(badge(1), c.badge1);
        tap(*page->tabButton(1));
        EXPECT_EQ(page->currentTab(), 1);
        EXPECT_EQ(page->rows().size(), 2u);
        EXPECT_EQ(pendingSeen(*home), (std::vector<int32_t>{1, 2})) << "the tab left behind is seen";
        EXPECT_EQ(marker(0), 0);
        EXPECT_EQ(marker(1), 1);
        EXPECT_EQ(badge(1), c.badge1) << "the entries of the shown tab are not marked yet";
        leaveOwnHome();
    }
}

// The entry list's and the timed reward popup's clip close buttons are their close buttons: shown, so the
// back key goes to them (and not on to the home's quit question), and a tap on the stage closes the popup.
TEST_F(CardListPopupsTest, TheClipsCloseButtonClosesTheEntryListAndTheTimedRewardPopup) {
    HomeMode* home = runHome(false, {{57, 1, 0}});
    ASSERT_NE(home, nullptr);
    for (const int kind : {EntryListPage::kKind, TimedSlotsPopup::kKind}) {
        SCOPED_TRACE(kind);
        auto* popup = showKind<Popup>(kind);
        ASSERT_NE(popup, nullptr);
        Button* close = popup->closeButton();
        ASSERT_NE(close, nullptr) << "the clip's close button";
        EXPECT_EQ(close->getName(), String(Panel::kCloseNames[0]));
        EXPECT_TRUE(close->isVisible());
        tap(*close);
        EXPECT_TRUE(test::closingOrGone(*popups, popup));
        popups->closeAll();
        popups->update(0.016f);
    }
}

// The screens' progress track popup is the timed reward popup: the opener the ladder's choice follows up
// with shows kind 128 over the running home, and the value it is given is the flag every step item is made
// with from the start.
TEST_F(CardListPopupsTest, TheProgressTrackOpenerShowsTheTimedRewardPopupWithItsValue) {
    HomeMode* home = runOwnHome(nullptr, [](HomeContext& context) {
        auto ladder = std::make_unique<RewardLadder>();
        for (int s = 0; s < 2; ++s) {
            ladder->steps.push_back(std::make_unique<RewardLadderStep>());
            ladder->steps.back()->value = 31 + s;
            for (int t = 0; t < 2; ++t) {
                ladder->steps.back()->tiers.push_back(std::make_unique<RewardLadderTier>());
                ladder->steps.back()->tiers.back()->value = 10 * s + t;
            }
        }
        ladder->extraE = 32;
        ladder->extraA = 1;
        ladder->extraC = 3600;
        context.ladder = std::move(ladder);
    });
    ASSERT_NE(home, nullptr);
    installScreenPopups();
    ASSERT_TRUE(screenPopupMaker().progressTrackPopup);
    for (int32_t value : {1, 0}) {
        SCOPED_TRACE(value);
        ASSERT_EQ(popups->findPopupByType(TimedSlotsPopup::kKind), nullptr);
        ASSERT_TRUE(openProgressTrackPopup(value));
        settle();
        auto* shown = dynamic_cast<TimedSlotsPopup*>(popups->findPopupByType(TimedSlotsPopup::kKind));
        ASSERT_NE(shown, nullptr) << "the opener showed no timed reward popup";
        EXPECT_EQ(popups->getPopupCount(), 1);
        EXPECT_EQ(shown->itemFlag(), value);
        ASSERT_FALSE(shown->items().empty()) << "the record's steps give items";
        for (const auto& item : shown->items()) {
            EXPECT_EQ(item->flag(), value) << "step " << item->step();
        }
        popups->closeAll();
        popups->update(0.016f);
    }
}

// The home's reset of the kind-38 popup brings it back to its first tab.
TEST_F(CardListPopupsTest, TheEntryListGoesBackToItsFirstTabWhenTheHomeAsks) {
    HomeMode* home = runHome(false, {{57, 1, 0}, {82, 4, 8}});
    ASSERT_NE(home, nullptr);
    auto* page = showKind<EntryListPage>(EntryListPage::kKind);
    ASSERT_NE(page, nullptr);
    tap(*page->tabButton(1));
    ASSERT_EQ(page->currentTab(), 1);
    auto* events = static_cast<IHomeEventPopup*>(page->popupInterface(IHomeEventPopup::kPopupInterface));
    ASSERT_NE(events, nullptr);
    events->resetToFirstTab();
    EXPECT_EQ(page->currentTab(), 0);
    EXPECT_EQ(pendingSeen(*home), (std::vector<int32_t>{1, 4}));
}

// A notice the open page shows may be resolved (taken out of the context and freed) while the page stays
// open; the page is not told. A later tab switch marks the entries still held and passes over the gone one.
TEST_F(CardListPopupsTest, AnEntryResolvedUnderTheOpenPageIsPassedOverWhenTheTabIsLeft) {
    HomeMode* home = runHome(false, {{57, 1, 0}, {81, 2, 0}, {82, 4, 8}});
    ASSERT_NE(home, nullptr);
    auto* page = showKind<EntryListPage>(EntryListPage::kKind);
    ASSERT_NE(page, nullptr);
    ASSERT_EQ(page->rows().size(), 2u);
    ResolveNoticeCommand resolve;
    resolve.setInt(0, 1);
    resolve.execute(const_cast<HomeLogic&>(home->logic()), 0, 0); // as the home runs it
    ASSERT_EQ(home->logic().getHomeContext()->findHomeEntry(1), nullptr);
    EXPECT_EQ(page->rows().front()->entry(), nullptr) << "the row's entry has left the context";
    tap(*page->tabButton(1));
    EXPECT_EQ(page->currentTab(), 1);
    EXPECT_EQ(pendingSeen(*home), (std::vector<int32_t>{2})) << "only the entry still held is marked";
    tap(*page->tabButton(0));
    EXPECT_EQ(page->rows().size(), 1u) << "the resolved entry is no longer listed";
}

// The entry browser's opener makes the status popup from the entry: its role's name under the heading (the
// alternative name while home model value 10040 is 1 and the texts hold one; nothing for a role outside
// 1 to 8); both of its buttons close it.
TEST_F(CardListPopupsTest, TheEntryStatusPopupNamesTheEntrysRoleAndEitherButtonClosesIt) {
    const test::InstalledTexts texts({{entry_status::kHeadingKey, String("Status")},
                                      {"TID_ROLE_3", String("Elder")},
                                      {"TID_ROLE_3_ALT", String("Veteran")},
                                      {"TID_ROLE_5", String("Member")}});
    const struct {
        int32_t role;
        bool altModel;
        bool okButton;
        const char* status;
    } cases[] = {{3, false, true, "Elder"},   {3, true, false, "Veteran"}, {5, true, true, "Member"},
                 {9, false, false, ""},       {0, false, true, ""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "role " << c.role << (c.altModel ? ", value 10040 at 1" : ""));
        ASSERT_NE(runOwnHome([&c](HomeSettings&, HomeModel& model) {
            if (c.altModel) {
                model.configValues.push_back({entry_status::kAltRoleModelValue, 1});
            }
        }), nullptr);
        ProfileSummary entry;
        entry.value = c.role;
        ASSERT_TRUE(openRegisteredPlayerPopup(entry_browser::kStatusPopupKind, entry));
        auto* popup = dynamic_cast<EntryStatusPopup*>(popups->findPopupByType(EntryStatusPopup::kKind));
        ASSERT_NE(popup, nullptr);
        settle();
        MovieClip* clip = popup->getClip();
        EXPECT_EQ(test::text(clip->findTextField(entry_status::kHeading)->getText()), "Status");
        EXPECT_EQ(test::text(clip->findTextField(entry_status::kStatusText)->getText()), c.status);
        for (const char* hidden : entry_status::kHiddenChildren) {
            EXPECT_FALSE(clip->getChildByName(hidden)->isVisible()) << hidden;
        }
        Button* ok = nullptr;
        Button* close = nullptr;
        for (const auto& action : popup->buttonActions()) {
            (action->id == entry_status::kOkId ? ok : close) = action->button;
        }
        ASSERT_NE(ok, nullptr);
        ASSERT_NE(close, nullptr);
        tap(*(c.okButton ? ok : close));
        settle();
        EXPECT_EQ(popups->findPopupByType(EntryStatusPopup::kKind), nullptr);
        leaveOwnHome();
    }
}

// The home layout screen's installation registers the card list kinds, each with its class; the status
// popup is made only from its entry; the engine's quit question keeps a kind of its own range.
TEST_F(CardListPopupsTest, TheCardListKindsAreRegisteredWithTheirClasses) {
    const HomeScreen::Maker previous = HomeScreen::maker();
    installHomeLayoutScreen();
    HomeScreen::setMaker(previous); // the other tests' homes keep the screen they had
    PopupKindRegistry& kinds = PopupKindRegistry::instance();
    const struct {
        int kind;
        const std::type_info& type;
        bool madeByKind;
    } cases[] = {{Table43CardList::kKind, typeid(Table43CardList), true},
                 {EntryListPage::kKind, typeid(EntryListPage), true},
                 {RowRequestPopup::kKind, typeid(RowRequestPopup), true},
                 {EntryStatusPopup::kKind, typeid(EntryStatusPopup), false},
                 {TimedSlotsPopup::kKind, typeid(TimedSlotsPopup), true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_TRUE(kinds.holdsType(c.kind, c.type));
        EXPECT_EQ(kinds.entriesOf(c.kind).size(), 1u) << "one class for the kind";
        std::unique_ptr<Popup> made = kinds.create(c.kind);
        EXPECT_EQ(made != nullptr, c.madeByKind);
        if (made != nullptr) {
            EXPECT_EQ(made->getKind(), c.kind);
        }
    }
    EXPECT_GE(kQuitQuestionPopupKind, engine_popup_kinds::kFirst);
}

class RowRequestPopupTest : public CardListPopupsTest, protected test::PeerSession {
protected:
    void SetUp() override {
        CardListPopupsTest::SetUp();
        openPeerSession();
    }
    void TearDown() override {
        closePeerSession();
        CardListPopupsTest::TearDown();
    }
    std::vector<std::string> requestsAfter(size_t count, int timeoutMs) {
        peer.waitFor([count](const PeerStats& s) { return s.accountRequests.size() >= count; }, timeoutMs);
        return peer.stats().accountRequests;
    }
};

// A tapped card opens its question (title, text, no extras); its send button sends the card's row once and
// closes it, its other button only closes it; the list stays up under it either way.
TEST_F(RowRequestPopupTest, ATappedCardAsksAndItsSendButtonRequestsTheRow) {
    const test::InstalledTexts texts({{row_request::kConfirmTitleKey, String("Request?")},
                                      {row_request::kConfirmTextKey, String("Ask for this row")},
                                      {row_request::kSendLabelKey, String("Send")}});
    const struct {
        bool send;
    } cases[] = {{false}, {true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.send ? "send" : "cancel");
        auto* list = showKind<RowRequestPopup>(RowRequestPopup::kKind);
        ASSERT_NE(list, nullptr);
        ASSERT_EQ(list->cards().size(), static_cast<size_t>(DataTables::getTable(row_request::kTable)->rowCount()));
        ASSERT_GE(list->cards().size(), 2u);
        const GameData& row = list->cards()[1]->row();
        tap(*list->cards()[1]);
        Popup* question = popups->getTopPopup();
        ASSERT_NE(question, list);
        ASSERT_NE(question, nullptr);
        MovieClip* clip = question->getClip();
        ASSERT_NE(clip, nullptr);
        EXPECT_EQ(test::text(clip->findTextField(Panel::kTitleField)->getText()), "Request?");
        EXPECT_EQ(test::text(clip->findTextField(row_request::kConfirmText)->getText()), "Ask for this row");
        for (const char* extra : popup_extras::kNames) {
            EXPECT_FALSE(clip->getChildByName(extra)->isVisible()) << extra;
        }
        Button* send = nullptr;
        Button* cancel = nullptr;
        for (const auto& action : question->buttonActions()) {
            (action->message != nullptr ? send : cancel) = action->button;
        }
        ASSERT_NE(send, nullptr);
        ASSERT_NE(cancel, nullptr);
        ASSERT_NE(dynamic_cast<GameButton*>(send), nullptr);
        EXPECT_EQ(test::text(static_cast<GameButton*>(send)->clip()->findTextField("label")->getText()), "Send");
        settle();
        tap(*(c.send ? send : cancel));
        settle();
        EXPECT_EQ(popups->getTopPopup(), list) << "the question closed";
        const std::vector<std::string> expected =
            c.send ? std::vector<std::string>{"12998 row " + std::to_string(row.getGlobalId())} : std::vector<std::string>{};
        EXPECT_EQ(requestsAfter(expected.size() + (c.send ? 0 : 1), c.send ? 3000 : 200), expected);
        popups->closeAll();
        popups->update(0.016f);
    }
}

} // namespace
} // namespace ql
