// The card grid of the collection over the sample characters, its sort and the cards' moves; the table-43
// card list; the entry list page and its tabs; the hint pointer's upkeep under and over other popups.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

#include "CurrentHome.h"
#include "TestPopupManager.h"
#include "data/DataClasses.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/KeychainFlags.h"
#include "app/HomeUiContext.h"
#include "data/rows/Table23Data.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table43Data.h"
#include "home/CharacterOrder.h"
#include "home/HomeContext.h"
#include "home/HomeEntry.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/PlayerState.h"
#include "screens/cards/CardListPanel.h"
#include "screens/cards/EntryListPage.h"
#include "screens/cards/Table43CardList.h"
#include "screens/home/HintPointer.h"
#include "screens/home/HomeHints.h"
#include "ui/Button.h"
#include "ui/ListLayout.h"
#include "ui/Popup.h"
#include "ui/Stage.h"
#include "ui/TextField.h"

namespace ql::test {
namespace {

class Provider final : public CardListProvider {
public:
    void onCardChosen(CollectionCard& card) override { chosen.push_back(card.row()); }
    float getTopOffset() const override { return 12.0f; }
    int32_t getCardKind(int32_t) const override { return 6; }
    bool hasOwnCards() const override { return own; }
    void fillCards(CollectionCards& cards) override {
        for (const GameData* row : ownRows) {
            CollectionCardValues v;
            v.character = row;
            v.owned = true;
            v.index = static_cast<int32_t>(cards.size());
            cards.push_back(std::make_unique<CollectionCard>(v, 2, 0));
        }
    }
    const GameData* getSelectedEntry() const override { return selected; }
    int32_t getSortFlag() const override { return sortFlag; }

    bool own = false;
    std::vector<const GameData*> ownRows;
    const GameData* selected = nullptr;
    int32_t sortFlag = 0;
    std::vector<const GameData*> chosen;
};

class CardGridsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { registerAllDataClasses(); }
    static void TearDownTestSuite() { DataTables::unloadAll(); }

    void SetUp() override {
        ASSERT_TRUE(useSampleContent(43));
        setMainStage(&stage);
        stage.setViewport(1024, 576);
        testPopupManager();
        auto context = std::make_unique<HomeContext>();
        context->setSettings(std::make_unique<HomeSettings>());
        context->setModel(std::make_unique<HomeModel>());
        logic.init(std::move(context), &player, 0);
        deleteKeychainEntry(environmentSettingName(card_list::kSortModeEntry));
        deleteKeychainEntry(environmentSettingName(card_list::kSortDirectionEntry));
    }
    void TearDown() override {
        logic.destroy();
        setHintStep(kNoHintStep);
        PopupManager::destroyInstance();
        setMainStage(nullptr);
    }
    // The characters of the visible base entries, in table order, with their base entries.
    std::vector<std::pair<const GameData*, const Table23Data*>> collection() const {
        std::vector<std::pair<const GameData*, const Table23Data*>> out;
        for (int i = 0; i < DataTables::getTable(23)->rowCount(); ++i) {
            const auto* entry = static_cast<const Table23Data*>(DataTables::getRow(23, i));
            if (const GameData* character = entry != nullptr ? visibleBaseCharacter(*entry) : nullptr) {
                out.emplace_back(character, entry);
            }
        }
        return out;
    }

    Stage stage;
    PlayerState player;
    HomeLogic logic;
};

// Owned characters fill the main grid of three columns from the provider's top; the others wait in the
// first section; every card knows where it stands and is not moving.
TEST_F(CardGridsTest, TheGridShowsOwnedCardsFirstAndTheRestInTheFirstSection) {
    const auto characters = collection();
    ASSERT_GE(characters.size(), 2u);
    player.setListValue(0, characters[0].second, 1, 0); // the first character is owned
    player.setListValue(1, characters[0].first, 40, 0);
    Provider provider;
    provider.selected = characters[1].first;
    CardListPanel panel(provider, &logic);
    ASSERT_NE(panel.list(), nullptr);
    ASSERT_EQ(panel.cards().size(), characters.size());
    ListLayout& list = *panel.list();
    ASSERT_EQ(list.items().size(), 1u);
    const auto* owned = static_cast<const CollectionCard*>(list.items()[0]);
    EXPECT_EQ(owned->row(), characters[0].first);
    EXPECT_EQ(owned->values().list1, 40);
    EXPECT_EQ(owned->getCardKind(), 6);
    EXPECT_EQ(owned->variant(), 3) << "the default cards take the variant + 3";
    EXPECT_FLOAT_EQ(owned->getY(), std::floor(12.0f + owned->getHeight() * 0.5f));
    EXPECT_EQ(list.firstSectionItems().size(), characters.size() - 1);
    EXPECT_TRUE(list.secondSectionItems().empty());
    for (const auto& card : panel.cards()) {
        EXPECT_FALSE(card->isMoving());
        EXPECT_FLOAT_EQ(card->endX(), card->getX());
        EXPECT_EQ(card->values().selected, card->row() == characters[1].first);
    }
    // A tap on a card tells the provider.
    panel.onButtonPressed(*panel.cards()[0]);
    ASSERT_EQ(provider.chosen.size(), 1u);
    EXPECT_TRUE(panel.select(characters[1].first));
    EXPECT_FALSE(panel.select(nullptr));
}

// A re-sort stores the mode (and the direction unless the provider keeps it) and moves each card from where
// it stood, the later ones after a little longer.
TEST_F(CardGridsTest, ASortStoresItsModeAndMovesTheCardsToTheirNewPlaces) {
    const auto characters = collection();
    for (const auto& [character, base] : characters) {
        player.setListValue(0, base, 1, 0);
    }
    player.setListValue(1, characters.front().first, 5, 0);
    player.setListValue(1, characters.back().first, 90, 0);
    const struct {
        int32_t sortFlag;
        const char* storedDirection;
    } cases[] = {{0, "1"}, {2, ""}};
    for (const auto& c : cases) {
        deleteKeychainEntry(environmentSettingName(card_list::kSortModeEntry));
        deleteKeychainEntry(environmentSettingName(card_list::kSortDirectionEntry));
        Provider provider;
        provider.sortFlag = c.sortFlag;
        CardListPanel panel(provider, &logic);
        ASSERT_EQ(panel.list()->items().size(), characters.size());
        panel.changeSort(false); // mode 1: the score
        EXPECT_EQ(panel.sortMode(), 1);
        panel.changeSort(true); // descending
        EXPECT_EQ(readKeychainEntry(environmentSettingName(card_list::kSortModeEntry)), String("1"));
        EXPECT_EQ(readKeychainEntry(environmentSettingName(card_list::kSortDirectionEntry)), String(c.storedDirection));
        ASSERT_GE(panel.cards().size(), 2u);
        const CollectionCard& first = *panel.cards()[0];
        EXPECT_EQ(first.row(), characters.back().first) << "the highest score first";
        EXPECT_FLOAT_EQ(panel.cards()[1]->delay(), 1.01f);
        EXPECT_FLOAT_EQ(first.speed(), 4.5f);
        if (first.isMoving()) {
            EXPECT_FLOAT_EQ(first.getX(), first.startX());
        }
        for (int frame = 0; frame < 200; ++frame) {
            panel.update(0.05f);
        }
        for (const auto& card : panel.cards()) {
            EXPECT_FALSE(card->isMoving());
            EXPECT_FLOAT_EQ(card->getX(), card->endX());
            EXPECT_FLOAT_EQ(card->getY(), card->endY());
        }
    }
    // A new panel starts in the stored mode.
    Provider provider;
    CardListPanel again(provider, &logic);
    EXPECT_EQ(again.sortMode(), 1);
    EXPECT_EQ(nextCardSortMode(5), 0);
    EXPECT_EQ(nextCardSortMode(7), 0);
}

// The panel hears the logic's team, character-state and model changes: each rebuilds the cards from the
// player's state as it stands then. Other lists leave it alone, and once the panel is gone the logic's lists
// hold none of its entries and raising them is harmless.
TEST_F(CardGridsTest, ThePanelRebuildsOnTheLogicsChangesAndLeavesItsListsWhenItGoes) {
    const auto characters = collection();
    ASSERT_GE(characters.size(), 2u);
    HomeEventLists& events = logic.events();
    const HomeEventLists::List heard[] = {HomeEventLists::kTeamChanged, HomeEventLists::kCharacterState,
                                          HomeEventLists::kModelReplaced};
    for (const HomeEventLists::List list : heard) {
        SCOPED_TRACE(static_cast<int>(list));
        player.clearList(0, 0);
        Provider provider;
        auto panel = std::make_unique<CardListPanel>(provider, &logic);
        EXPECT_EQ(events.countOwned(panel.get()), 3);
        ASSERT_TRUE(panel->list()->items().empty()) << "nothing owned yet";
        player.setListValue(0, characters[0].second, 1, 0);
        events.raise(HomeEventLists::kOffersReplaced);
        EXPECT_TRUE(panel->list()->items().empty()) << "a list the panel does not hear";
        events.raise(list);
        ASSERT_EQ(panel->list()->items().size(), 1u);
        EXPECT_EQ(static_cast<const CollectionCard*>(panel->list()->items()[0])->row(), characters[0].first);
        const void* gone = panel.get();
        panel.reset();
        EXPECT_EQ(events.countOwned(gone), 0);
        events.raise(list);
    }
}

// A provider with cards of its own fills the grid; without a home nothing else is built.
TEST_F(CardGridsTest, AProvidersOwnCardsFillTheGrid) {
    const auto characters = collection();
    Provider provider;
    provider.own = true;
    provider.ownRows = {characters[0].first, characters[1].first};
    CardListPanel panel(provider, nullptr);
    ASSERT_EQ(panel.cards().size(), 2u);
    EXPECT_EQ(panel.list()->items().size(), 2u);
    EXPECT_EQ(panel.cards()[0]->getCardKind(), 2);
}

// The refresher the panel's owner keeps makes the cards again from what the provider holds now, and each
// call does so anew; the selection goes with the old cards.
TEST_F(CardGridsTest, TheRefresherRebuildsTheCardsFromTheProvider) {
    const auto characters = collection();
    ASSERT_GE(characters.size(), 3u);
    Provider provider;
    provider.own = true;
    provider.ownRows = {characters[0].first};
    CardListPanel panel(provider, nullptr);
    ASSERT_EQ(panel.cards().size(), 1u);
    ASSERT_TRUE(panel.select(characters[0].first));
    const std::function<void()> refresh = cardCollectionRefresher(panel);
    for (const size_t count : {3u, 2u}) {
        std::vector<const GameData*> rows;
        for (size_t i = 0; i < count; ++i) {
            rows.push_back(characters[i].first);
        }
        provider.ownRows = rows;
        refresh();
        ASSERT_EQ(panel.cards().size(), count);
        EXPECT_EQ(panel.list()->items().size(), count);
        for (size_t i = 0; i < count; ++i) {
            EXPECT_EQ(panel.cards()[i]->row(), rows[i]) << i;
        }
        EXPECT_EQ(panel.selectedCard(), nullptr);
    }
}

// Table 43 is walked by its order column until a number no row carries: the sample's first two rows both
// carry 0, so the first of them stands for order 0 (its character usable at the home), then the orders 1
// and 2; each card's lock follows the player's level against the row's required level.
TEST_F(CardGridsTest, TheTable43ListWalksTheOrderColumnAndLocksByLevel) {
    const auto* first = static_cast<const Table43Data*>(DataTables::getRow(43, 0));
    ASSERT_NE(first, nullptr);
    const GameData* character = first->character.get();
    Table43CardList noHome(nullptr, 0.0f);
    ASSERT_EQ(noHome.cards().size(), 1u) << "a row naming a character needs the home to show it";
    EXPECT_EQ(noHome.cards()[0]->row().getName(), String("link_tower"));
    ASSERT_EQ(logic.getRowTimeState(character), 3) << "the sample's character is usable";
    Table43CardList shown(&logic, 0.0f);
    ASSERT_EQ(shown.cards().size(), 3u);
    const struct {
        const char* row;
        bool locked;
    } cases[] = {{"link_archer", false}, {"link_tower", true}, {"link_knight_guard", true}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(shown.cards()[i]->row().getName(), String(cases[i].row));
        EXPECT_EQ(shown.cards()[i]->isLocked(), cases[i].locked) << cases[i].row;
    }
    EXPECT_EQ(&shown.cards()[0]->row(), first);
    EXPECT_EQ(shown.list()->items().size(), 3u);
}

std::unique_ptr<HomeEntry> entry(int32_t type, int32_t number, int32_t kind, int32_t state = 0, bool marked = false) {
    std::unique_ptr<HomeEntry> e = createHomeEntry(type);
    e->number = number;
    e->extra = kind;
    e->value = state;
    e->flag = marked;
    return e;
}

// The tabs take the entries by (kind, code); any other tab takes none and shows the empty text.
TEST_F(CardGridsTest, TheEntryTabsTakeTheirKindsAndAnEmptyTabShowsItsText) {
    const struct {
        int32_t type;
        int32_t kind;
        bool tab0;
        bool tab1;
    } cases[] = {
        {60, 0, true, false}, {53, 7, false, true}, {61, 7, false, true}, {54, 7, false, false},
        {66, 5, false, true}, {67, 5, false, false}, {70, 8, false, true}, {71, 1, false, true},
        {72, 2, false, false},
    };
    HomeContext& context = *logic.getHomeContext();
    int32_t number = 1;
    for (const auto& c : cases) {
        std::unique_ptr<HomeEntry> e = entry(c.type, number++, c.kind);
        EXPECT_EQ(entryPassesFilter(0, *e, &logic), c.tab0) << c.type << "/" << c.kind;
        EXPECT_EQ(entryPassesFilter(1, *e, &logic), c.tab1) << c.type << "/" << c.kind;
        EXPECT_FALSE(entryPassesFilter(2, *e, &logic));
        context.entries.push_back(std::move(e));
    }
    EXPECT_EQ(collectContextEntries(1, &logic).size(), 5u);
    EntryListPage page(&logic, 0);
    ASSERT_NE(page.list(), nullptr);
    EXPECT_EQ(page.rows().size(), 1u);
    EXPECT_EQ(page.rows()[0]->entry(), context.entries[0].get());
    ASSERT_NE(page.emptyText(), nullptr);
    EXPECT_FALSE(page.emptyText()->isVisible());
    page.rebuild(1, true);
    EXPECT_EQ(page.list()->items().size(), 5u);
    page.rebuild(4, false);
    EXPECT_TRUE(page.rows().empty());
    EXPECT_TRUE(page.emptyText()->isVisible());
    EXPECT_EQ(page.emptyText()->getText(), String(entry_list::kEmptyKey));
}

// Only the seen-asking types not yet marked send the seen command, and only while a home runs.
TEST_F(CardGridsTest, OnlyTheSeenAskingEntriesAreMarkedAndOnlyAtTheHome) {
    EXPECT_FALSE(markEntrySeen(*entry(57, 1, 0))) << "no home mode runs";
    EXPECT_FALSE(markEntrySeen(*entry(60, 1, 0)));
    EXPECT_FALSE(markEntrySeen(*entry(85, 1, 0, 0)));
    EXPECT_FALSE(markEntrySeen(*entry(81, 1, 0, 0, true)));
}

class PlainPopup final : public Popup {
public:
    explicit PlainPopup(bool keeps) : keeps_(keeps) {}
    bool updateHomeHint(bool, float) override { return keeps_; }

private:
    bool keeps_;
};

// Under a popup that keeps no pointer the pointer goes; on top, the hint button shows for step 3.
TEST_F(CardGridsTest, APopupsHintPointerGoesUnderAnotherPopupAndItsButtonShowsForStepThree) {
    PopupManager& popups = *PopupManager::findInstance();
    HintPointer pointer(popups);
    Button target;
    target.setPosition(500, 400);
    stage.root().addChild(&target);
    auto below = std::make_unique<PlainPopup>(false);
    PlainPopup* lower = below.get();
    ASSERT_TRUE(popups.showPopup(std::move(below), false, true));
    Button hintButton;
    setHintStep(3);
    updatePopupHintPointer(*lower, &hintButton, &logic);
    EXPECT_TRUE(hintButton.isVisible());
    setHintStep(kNoHintStep);
    updatePopupHintPointer(*lower, &hintButton, &logic);
    EXPECT_FALSE(hintButton.isVisible()) << "no stage past the first";
    const struct {
        bool keeps;
        bool pointerStays;
    } cases[] = {{true, true}, {false, false}};
    for (const auto& c : cases) {
        pointer.show(&target, true, "home.hint", true, false);
        auto top = std::make_unique<PlainPopup>(c.keeps);
        Popup* upper = top.get();
        ASSERT_TRUE(popups.showPopup(std::move(top), false, true));
        updatePopupHintPointer(*lower, &hintButton, &logic);
        EXPECT_EQ(pointer.clip() != nullptr, c.pointerStays) << c.keeps;
        popups.removePopup(upper);
    }
    target.removeFromParent();
}

} // namespace
} // namespace ql::test
