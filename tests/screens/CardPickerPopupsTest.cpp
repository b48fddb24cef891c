// The card pickers in the running home over the sample data: the character picker made by kind and in its
// modes (the command a chosen character queues, the caller's list, the selection, the counter panel), the
// player cards popup (its request, its cards from the received data, the proposal a chosen card sends),
// the held and missing characters of the base entries, the fill by tier and where the grid goes.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "AppFixtures.h"
#include "CurrentHome.h"
#include "LogCapture.h"
#include "app/ClientSession.h"
#include "app/GameInstance.h"
#include "app/HomeShortcuts.h"
#include "app/HomeEventPopups.h"
#include "app/HomeMode.h"
#include "app/ModeManager.h"
#include "data/DataTables.h"
#include "data/ResourceRegistry.h"
#include "data/SavedTable40Rows.h"
#include "data/rows/CellRowsGroup1.h"
#include "data/rows/Table23Data.h"
#include "home/CharacterOrder.h"
#include "home/FieldCommand.h"
#include "home/HomeContext.h"
#include "home/HomeEventLists.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "battle_view/hud/CharacterStatsPopup.h"
#include "home/HomeSettings.h"
#include "home/IndexedValueTable.h"
#include "home/PlayerState.h"
#include "net/MessageManager.h"
#include "screens/cards/CardPickerPopups.h"
#include "app/HomeScreenHolder.h"
#include "screens/home/HomeLayoutNames.h"
#include "screens/home/HomeLayoutScreen.h"
#include "screens/home/HomePanelSet.h"
#include "screens/home/RoomView.h"
#include "app/TeamRoom.h"
#include "ui/Button.h"
#include "ui/ClipFile.h"
#include "ui/ListLayout.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/Stage.h"
#include "ui/TouchDispatcher.h"
#include "StageTaps.h"

namespace ql::card_picker_test {
namespace {

const LongId kPlayer(1, 100000);
const LongId kOther(7, 4242);

class CardPickerPopupsTest : public test::AppSampleDataTest {
protected:
    void SetUp() override {
        ASSERT_TRUE(test::useSampleContent());
        registerClipFileKind();
        ASSERT_TRUE(ResourceRegistry::instance().hasFile(card_picker::kClipFile) ||
                    loadResourceFileNow(card_picker::kClipFile));
        setMainStage(&stage);
        stage.setViewport(1024, 576);
        game.start(nullptr);
        PopupManager::createInstance();
        popups = PopupManager::findInstance();
        installHomeLayoutScreen();
        home = &test::enterCurrentHome(session, modes, kPlayer);
        MessageManager::setGlobal(&manager);
        state = home->logic().getPlayerState();
        for (int i = 0; i < DataTables::getTable(23)->rowCount(); ++i) {
            const auto* entry = static_cast<const Table23Data*>(DataTables::getRow(23, i));
            if (const GameData* character = entry != nullptr ? visibleBaseCharacter(*entry) : nullptr) {
                collection.emplace_back(character, entry);
            }
        }
    }
    void TearDown() override {
        MessageManager::setGlobal(nullptr);
        popups->closeAll();
        HomeScreen::setMaker(nullptr);
        modes.reset();
        setModeManager(game.modeManager());
        ModeManager::setModeFactory(ModeKind::kHome, nullptr);
        PopupManager::destroyInstance();
        setMainStage(nullptr);
    }
    // The player holds the collection's character n (its base entry counted once).
    void hold(size_t n) { state->setListValue(0, collection[n].second, 1, 0); }
    // The rows of the pending commands of the type (their first field).
    std::vector<const GameData*> pendingRows(int32_t type) const {
        std::vector<const GameData*> out;
        for (const std::unique_ptr<Command>& command : home->logic().getCommandManager().getPending()) {
            const auto* fields = dynamic_cast<const FieldCommand*>(command.get());
            if (command->getType() == type) {
                out.push_back(fields != nullptr && !fields->getFields().empty() ? fields->getRow(0) : nullptr);
            }
        }
        return out;
    }
    // Shows the popup on the manager; answers it.
    template <class T>
    T* show(std::unique_ptr<T> made) {
        T* popup = made.get();
        EXPECT_TRUE(popups->showPopup(std::move(made), false, true));
        return popup;
    }
    static bool closed(const Popup& popup) { return popup.isClosing() || popup.isClosed(); }
    static const CollectionCard* cardOf(const CardListPanel& list, const GameData* row) {
        for (const auto& card : list.cards()) {
            if (card->row() == row) {
                return card.get();
            }
        }
        return nullptr;
    }

    Stage stage;
    GameInstance game;
    ClientSession session{ConnectionSettings{}, ClientVersion{}};
    std::unique_ptr<ModeManager> modes;
    HomeMode* home = nullptr;
    MessageManager manager;
    PopupManager* popups = nullptr;
    PlayerState* state = nullptr;
    std::vector<std::pair<const GameData*, const Table23Data*>> collection;
};

// The held characters and the missing ones split the characters of the visible base entries, each in
// table order; without a player every character is missing.
TEST_F(CardPickerPopupsTest, TheBaseRowsSplitIntoHeldAndMissingCharacters) {
    ASSERT_GE(collection.size(), 3u);
    hold(0);
    hold(2);
    std::vector<const GameData*> held;
    std::vector<const GameData*> missing;
    collectBaseRows(held, state, false);
    collectBaseRows(missing, state, true);
    EXPECT_EQ(held, (std::vector<const GameData*>{collection[0].first, collection[2].first}));
    ASSERT_EQ(missing.size(), collection.size() - 2);
    EXPECT_EQ(missing.front(), collection[1].first);
    std::vector<const GameData*> none;
    collectBaseRows(none, nullptr, false);
    EXPECT_TRUE(none.empty());
    collectBaseRows(none, nullptr, true);
    EXPECT_EQ(none.size(), collection.size());
}

// The home's characters button makes kind 39 from the registry: the whole collection in the grid, which
// stands one place before the content in the content's parent (before the sample's frame, over its
// background); the counter shows held of all; the home
// finds it by kind for its counter and list events. Kind 63 is its openers' only.
TEST_F(CardPickerPopupsTest, TheCharacterPickerIsMadeByKindOverTheCollection) {
    ASSERT_GE(collection.size(), 2u);
    hold(1);
    PopupKindRegistry& registry = PopupKindRegistry::instance();
    std::unique_ptr<Popup> made = registry.create(CharacterPickerPopup::kKind);
    ASSERT_NE(made, nullptr);
    auto* picker = popupCast<CharacterPickerPopup>(made.get());
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->getPopupKind(), 39);
    EXPECT_EQ(picker->mode(), 0);
    ASSERT_NE(picker->content(), nullptr) << "the sample export's content";
    ASSERT_NE(picker->cardList(), nullptr);
    EXPECT_EQ(picker->cardList()->cards().size(), collection.size()) << "not its own cards: the collection";
    Sprite* parent = picker->content()->getParent();
    ASSERT_NE(parent, nullptr);
    EXPECT_EQ(picker->cardList()->getParent(), parent);
    // One place before the content: in front of the sample's background, behind its frame and content.
    const int grid = parent->getChildIndex(picker->cardList());
    EXPECT_EQ(grid + 2, parent->getChildIndex(picker->content()));
    auto* clip = dynamic_cast<MovieClip*>(parent);
    DisplayObject* background = clip != nullptr ? clip->getChildByName("bg") : nullptr;
    ASSERT_NE(background, nullptr);
    EXPECT_LT(parent->getChildIndex(background), grid) << "the grid is not covered";
    EXPECT_EQ(picker->countText(), String::format("1 / %d", static_cast<int>(collection.size())));
    ASSERT_NE(picker->directionButton(), nullptr);
    EXPECT_TRUE(picker->directionButton()->isVisible()) << "outside modes 1 and 2";
    ASSERT_NE(picker->sortButton(), nullptr);
    EXPECT_NE(queryPopupInterface<IHomeEventPopup>(made.get()), nullptr);
    EXPECT_TRUE(registry.holdsType(PlayerCardsPopup::kKind, typeid(PlayerCardsPopup)));
    test::errorsDuring([&] { EXPECT_EQ(registry.create(PlayerCardsPopup::kKind), nullptr); });
}

// Mode 1 shows the held characters (kind 6); a chosen one queues exactly one 570 with its row and closes
// the picker; under another popup a choice does nothing; mode 2 shows the caller's entries (kind 2, in
// order, indexed) and a choice there does nothing.
TEST_F(CardPickerPopupsTest, AChosenCharacterQueuesItsCommandOnlyInModeOneAndOnTop) {
    ASSERT_GE(collection.size(), 3u);
    hold(0);
    hold(2);
    {
        CharacterPickerPopup* picker = show(CharacterPickerPopup::create(0, 0, CharacterPickerPopup::kChooseMode, nullptr));
        ASSERT_EQ(picker->cardList()->cards().size(), 2u);
        EXPECT_FALSE(picker->directionButton()->isVisible());
        EXPECT_EQ(picker->cardList()->cards()[0]->getCardKind(), 6);
        auto* chosen = const_cast<CollectionCard*>(cardOf(*picker->cardList(), collection[2].first));
        ASSERT_NE(chosen, nullptr);
        // Another popup on top: ignored.
        ASSERT_TRUE(popups->showPopup(std::make_unique<Popup>(Popup::kDefaultKind), false, true));
        picker->onCardChosen(*chosen);
        EXPECT_TRUE(pendingRows(570).empty());
        EXPECT_FALSE(closed(*picker));
        popups->getTopPopup()->close();
        popups->update(0.016f);
        popups->update(0.016f);
        ASSERT_EQ(popups->getTopPopup(), picker);
        picker->onCardChosen(*chosen);
        EXPECT_EQ(pendingRows(570), (std::vector<const GameData*>{collection[2].first}));
        EXPECT_TRUE(closed(*picker));
    }
    popups->closeAll();
    popups->update(0.016f);
    const CardEntries list = {{collection[1].first, collection[1].second, 3, 4, 5},
                              {collection[0].first, collection[0].second, 6, 7, 8}};
    CharacterPickerPopup* picker = show(CharacterPickerPopup::create(0, 0, CharacterPickerPopup::kCallerListMode, &list));
    const CollectionCards& cards = picker->cardList()->cards();
    ASSERT_EQ(cards.size(), 2u);
    const CollectionCard* first = cardOf(*picker->cardList(), collection[1].first);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getCardKind(), 2);
    EXPECT_EQ(first->values().index, 0);
    EXPECT_EQ(first->values().base, collection[1].second);
    EXPECT_EQ(first->values().list1, 3);
    EXPECT_EQ(first->values().list2, 4);
    EXPECT_EQ(first->values().contextLevel, 5);
    EXPECT_TRUE(first->inMainGroup());
    EXPECT_EQ(cardOf(*picker->cardList(), collection[0].first)->values().index, 1);
    picker->onCardChosen(*const_cast<CollectionCard*>(first));
    EXPECT_EQ(pendingRows(570).size(), 1u) << "only the first picker's";
    EXPECT_FALSE(closed(*picker));
}

// A missing caller's list and a fill in a mode without own cards are reported; the picker stays with an
// empty list.
TEST_F(CardPickerPopupsTest, AMissingCallerListIsReportedAndLeavesTheListEmpty) {
    std::unique_ptr<CharacterPickerPopup> picker;
    const int errors = test::errorsDuring([&] { picker = CharacterPickerPopup::create(0, 0, CharacterPickerPopup::kCallerListMode, nullptr); });
    EXPECT_GE(errors, 1);
    ASSERT_NE(picker, nullptr);
    EXPECT_TRUE(picker->cardList()->cards().empty());
    EXPECT_FALSE(closed(*picker));
    auto plain = CharacterPickerPopup::create(0, 0, 0, nullptr);
    CollectionCards cards;
    EXPECT_GE(test::errorsDuring([&] { plain->fillCards(cards); }), 1);
    EXPECT_TRUE(cards.empty());
}

// The selected entry: the linked context's row at the index when it has one, else the held character at
// the index, the last one for an index beyond them; a selector selects its card.
TEST_F(CardPickerPopupsTest, TheSelectedEntryFallsBackToTheLastHeldCharacter) {
    ASSERT_GE(collection.size(), 3u);
    hold(0);
    hold(1);
    const struct {
        int32_t index;
        size_t expected;
    } cases[] = {{0, 0}, {1, 1}, {2, 1}, {9, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        auto picker = CharacterPickerPopup::create(1, c.index, CharacterPickerPopup::kChooseMode, nullptr);
        EXPECT_EQ(picker->getSelectedEntry(), collection[c.expected].first);
        ASSERT_NE(picker->cardList()->selectedCard(), nullptr);
        EXPECT_EQ(picker->cardList()->selectedCard()->row(), collection[c.expected].first);
    }
    HomeSettings* linked = home->logic().getHomeContext()->getLinkedContext();
    ASSERT_TRUE(linked->setRowAt(1, collection[2].first));
    auto picker = CharacterPickerPopup::create(0, 1, CharacterPickerPopup::kChooseMode, nullptr);
    EXPECT_EQ(picker->getSelectedEntry(), collection[2].first);
    EXPECT_EQ(picker->cardList()->selectedCard(), nullptr) << "selector 0 selects nothing";
}

// The provider's answers and the home's queries of the two popups.
TEST_F(CardPickerPopupsTest, TheProvidersAnswerByModeAndTheHomeQueriesByKind) {
    const CardEntries list;
    const struct {
        int32_t mode;
        int32_t kind;
        bool own;
    } modes_[] = {{0, 3, false}, {1, 6, true}, {2, 2, true}, {5, 3, false}};
    for (const auto& c : modes_) {
        SCOPED_TRACE(c.mode);
        auto picker = CharacterPickerPopup::create(0, 0, c.mode, &list);
        EXPECT_EQ(picker->getCardKind(99), c.kind);
        EXPECT_EQ(picker->hasOwnCards(), c.own);
        EXPECT_EQ(picker->canClose(), c.own);
        EXPECT_EQ(picker->homeShowsGroupArea(), !c.own);
        EXPECT_TRUE(picker->homeShowsBadges());
        EXPECT_EQ(picker->getSortFlag(), 0);
        for (int i = 0; i < 9; ++i) {
            EXPECT_FALSE(picker->allowsHomeElement(i));
        }
    }
    PlayerCardsPopup cards(kOther);
    EXPECT_EQ(cards.getPopupKind(), 63);
    EXPECT_EQ(cards.getCardKind(0), 5);
    EXPECT_TRUE(cards.hasOwnCards());
    EXPECT_EQ(cards.getSortFlag(), 2);
    EXPECT_EQ(cards.getSelectedEntry(), nullptr);
    EXPECT_FALSE(cards.homeShowsBadges());
    EXPECT_TRUE(cards.homeShowsGroupArea());
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(cards.allowsHomeElement(i), i < 3 || i > 6) << i;
    }
}

// The player cards popup asks for the player's data when made and shows nothing before it; the data's
// entries become cards in order, each showing the fields of the last entry with the same row.
TEST_F(CardPickerPopupsTest, ThePlayersCardsComeFromTheReceivedDataTheLastOfARowWinning) {
    ASSERT_GE(collection.size(), 2u);
    PlayerCardsPopup popup(kOther);
    ASSERT_EQ(popup.sentRequests().size(), 1u);
    const std::string request(popup.sentRequests()[0].c_str());
    EXPECT_EQ(request.rfind("14113 ", 0), 0u) << request;
    EXPECT_NE(request.find("playerId=7-4242"), std::string::npos) << request;
    ASSERT_NE(popup.cardList(), nullptr);
    EXPECT_TRUE(popup.cardList()->cards().empty()) << "no data yet";

    auto data = std::make_unique<PlayerCardsData>();
    data->entries = {{collection[0].first, collection[0].second, 1, 1, 1},
                     {collection[1].first, collection[1].second, 2, 2, 2},
                     {collection[0].first, collection[0].second, 3, 3, 3}};
    popup.setPlayerData(std::move(data));
    const CollectionCards& cards = popup.cardList()->cards();
    ASSERT_EQ(cards.size(), 3u);
    std::vector<int32_t> firstRowValues;
    for (const auto& card : cards) {
        EXPECT_EQ(card->getCardKind(), 5);
        if (card->row() == collection[0].first) {
            firstRowValues.push_back(card->values().list1);
        } else {
            EXPECT_EQ(card->values().list1, 2);
        }
    }
    EXPECT_EQ(firstRowValues, (std::vector<int32_t>{3, 3})) << "both show the last entry's fields";
}

// A chosen card is proposed to the player (14369: the quick message of kind 1, the player, the card's
// GlobalId as the item value) and the popup closes; a card without a row sends nothing and closes too.
TEST_F(CardPickerPopupsTest, AChosenCardIsProposedToThePlayerAndThePopupCloses) {
    ASSERT_FALSE(collection.empty());
    const GameData* proposal = firstTable40RowOfKind(1);
    for (const bool withRow : {true, false}) {
        SCOPED_TRACE(withRow);
        PlayerCardsPopup popup(kOther);
        CollectionCardValues v;
        v.character = withRow ? collection[0].first : nullptr;
        CollectionCard card(v, 5, 0);
        popup.onCardChosen(card);
        EXPECT_TRUE(closed(popup));
        ASSERT_EQ(popup.sentRequests().size(), withRow ? 2u : 1u);
        if (withRow) {
            const std::string sent(popup.sentRequests()[1].c_str());
            EXPECT_EQ(sent.rfind("14369 ", 0), 0u) << sent;
            EXPECT_NE(sent.find("playerId=7-4242"), std::string::npos) << sent;
            EXPECT_NE(sent.find("value2=" + std::to_string(collection[0].first->getGlobalId())), std::string::npos)
                << sent;
            if (proposal != nullptr) {
                EXPECT_NE(sent.find("row=" + std::string(proposal->getName().c_str()) + ","), std::string::npos) << sent;
            }
        }
    }
}

// The sort button steps the grid's sort mode and shows the new mode's name.
TEST_F(CardPickerPopupsTest, TheSortButtonStepsTheModeAndShowsItsName) {
    PlayerCardsPopup popup(kOther);
    ASSERT_NE(popup.sortButton(), nullptr) << "the sample export's sort button";
    const int before = popup.cardList()->sortMode();
    popup.onActionButton(popup.sortButton(), card_picker::kSortId);
    EXPECT_EQ(popup.cardList()->sortMode(), nextCardSortMode(before));
    EXPECT_EQ(popup.sortButton()->getLastLabelText(), cardSortModeName(nextCardSortMode(before)));
    // The first dialog handler closes the popup by itself (not by pressing the close button).
    ASSERT_NE(popup.closeButton(), nullptr);
    popup.closeButton()->setVisible(false);
    static_cast<Panel&>(popup).onBackButton(*popup.sortButton());
    EXPECT_TRUE(closed(popup)) << "the first dialog handler closes";
}

// The fill by tier: one card per item class below the maximum level's points, then one per class at the
// maximum, each the first of its class in table order.
TEST_F(CardPickerPopupsTest, TheFillByTierTakesTheFirstCharacterOfEachTierBelowThenAtTheMaximum) {
    ASSERT_GE(collection.size(), 2u);
    for (size_t i = 0; i < collection.size(); ++i) {
        hold(i);
    }
    const int32_t maxPoints = home->logic().getTierTable().maxLevelPoints();
    // The first character reaches the maximum.
    state->setListValue(4, collection[0].first, maxPoints, 0);
    CollectionCards cards;
    fillCardsByTier(cards, home->logic());
    // What the walk should pick.
    int32_t maxTier = -1;
    for (const auto& [character, base] : collection) {
        maxTier = std::max(maxTier, base->getKeyword1Index());
    }
    std::vector<const GameData*> expected;
    for (const bool atMax : {false, true}) {
        for (int32_t tier = 0; tier <= maxTier; ++tier) {
            for (size_t i = 0; i < collection.size(); ++i) {
                const bool reached = i == 0 && maxPoints > 0;
                if (collection[i].second->getKeyword1Index() == tier && reached == atMax) {
                    expected.push_back(collection[i].first);
                    break;
                }
            }
        }
    }
    std::vector<const GameData*> got;
    for (const auto& card : cards) {
        got.push_back(card->row());
        EXPECT_EQ(card->getCardKind(), 4);
        EXPECT_TRUE(card->inMainGroup());
    }
    EXPECT_EQ(got, expected);
    if (maxPoints > 0) {
        EXPECT_NE(std::find(got.begin(), got.end(), collection[0].first), got.end()) << "in the second walk";
    }
}

// A popup without content takes the grid as its own child.
TEST_F(CardPickerPopupsTest, APopupWithoutContentTakesTheGridItself) {
    Popup bare(Popup::kDefaultKind);
    ASSERT_EQ(bare.content(), nullptr);
    PlayerCardsPopup provider(kOther);
    CardListPanel list(provider, nullptr);
    addCardList(bare, list);
    EXPECT_EQ(list.getParent(), &bare);
    list.removeFromParent();
}

// The home screen opens them: its characters button the collection without a selection, the centre member
// button the picker selecting the centre's character, the context menu's member panel the cards of its
// target player.
TEST_F(CardPickerPopupsTest, TheHomeScreensButtonsOpenThePickers) {
    ASSERT_GE(collection.size(), 2u);
    hold(1);
    HomeScreenHolder* holder = home->controller();
    ASSERT_NE(holder, nullptr);
    if (holder->homeScreen == nullptr) {
        holder->enter();
    }
    auto& screen = static_cast<HomeLayoutScreen&>(*holder->homeScreen);
    const struct {
        HomeRole role;
        bool selects;
    } cases[] = {{kHomeCharactersButton, false}, {kHomeCentreMember, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(homeName(c.role));
        popups->closeAll();
        popups->update(0.016f);
        Button* pressed = c.role == kHomeCentreMember ? screen.memberButton(0) : screen.findRoleButton(c.role);
        ASSERT_NE(pressed, nullptr);
        screen.onButtonPressed(*pressed);
        auto* picker = popupCast<CharacterPickerPopup>(popups->findPopupByType(CharacterPickerPopup::kKind));
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(picker->mode(), 0);
        const CollectionCard* selected = picker->cardList()->selectedCard();
        EXPECT_EQ(selected != nullptr ? selected->row() : nullptr, c.selects ? collection[1].first : nullptr);
    }
    popups->closeAll();
    popups->update(0.016f);
    HomePanelSet& set = screen.panelSet();
    ASSERT_TRUE(set.openAt(kOther, *screen.findRoleButton(kHomePlayButton), false));
    ASSERT_NE(set.getPanel(8009), nullptr);
    screen.onButtonPressed(*set.getPanel(8009));
    auto* cards = popupCast<PlayerCardsPopup>(popups->findPopupByType(PlayerCardsPopup::kKind));
    ASSERT_NE(cards, nullptr);
    ASSERT_NE(cards->playerId(), nullptr);
    EXPECT_EQ(*cards->playerId(), kOther);
}

// The picker's counter buttons: the direction button flips the grid's direction and its mark follows; the
// sort button steps the mode and shows the mode's name.
TEST_F(CardPickerPopupsTest, ThePickersCounterButtonsResortTheGrid) {
    auto picker = CharacterPickerPopup::create(0, 0, 0, nullptr);
    ASSERT_NE(picker->directionButton(), nullptr);
    ASSERT_NE(picker->sortButton(), nullptr);
    CardListPanel& list = *picker->cardList();
    MovieClip* mark = picker->directionButton()->clip()->findMovieClip(card_picker::kDirectionChild);
    ASSERT_NE(mark, nullptr);
    for (int step = 0; step < 2; ++step) {
        const bool before = list.sortDescending();
        picker->onActionButton(picker->directionButton(), card_picker::kDirectionId);
        EXPECT_EQ(list.sortDescending(), !before);
        EXPECT_EQ(mark->getCurrentFrame(),
                  mark->getFrameIndexByLabel(!before ? card_picker::kDescendingLabel : card_picker::kAscendingLabel));
    }
    const int mode = list.sortMode();
    picker->onActionButton(picker->sortButton(), card_picker::kSortId);
    EXPECT_EQ(list.sortMode(), nextCardSortMode(mode));
    EXPECT_EQ(picker->sortButton()->getLastLabelText(), cardSortModeName(nextCardSortMode(mode)));
    EXPECT_FALSE(closed(*picker)) << "the counter buttons do not close";
}

// The collection picker as the home opens it, all by taps on the stage: the characters button opens it;
// its close button and a tap on the shade leave it open (mode 0 refuses the closes the player asks for);
// its first dialog button, the back key or its second dialog button close it (the second closes every
// open popup).
TEST_F(CardPickerPopupsTest, TheCollectionPickerClosesByItsDialogButtonsAndTheBackKey) {
    HomeScreenHolder* holder = home->controller();
    ASSERT_NE(holder, nullptr);
    if (holder->homeScreen == nullptr) {
        holder->enter();
    }
    auto& screen = static_cast<HomeLayoutScreen&>(*holder->homeScreen);
    // The stage the game shows (the home screen and the popups are on it).
    Stage* shown = game.getStage();
    ASSERT_NE(shown, nullptr);
    TouchDispatcher touches;
    touches.addReceiver(shown);
    const auto frames = [&] {
        for (int i = 0; i < 20; ++i) {
            popups->update(0.05f);
        }
    };
    enum class Way { kFirstDialog, kBackKey, kSecondDialog };
    for (const Way way : {Way::kFirstDialog, Way::kBackKey, Way::kSecondDialog}) {
        SCOPED_TRACE(static_cast<int>(way));
        popups->closeAll();
        frames();
        Button* opener = screen.findRoleButton(kHomeCharactersButton);
        ASSERT_NE(opener, nullptr);
        ASSERT_EQ(opener->getStage(), shown);
        test::tapStageCentre(touches, *opener);
        frames();
        auto* picker = popupCast<CharacterPickerPopup>(popups->findPopupByType(CharacterPickerPopup::kKind));
        ASSERT_NE(picker, nullptr) << "the characters button opens the picker";
        ASSERT_EQ(picker->mode(), 0);
        ASSERT_EQ(popups->getTopPopup(), picker);
        ASSERT_NE(picker->closeButton(), nullptr);
        ASSERT_NE(picker->backButton(), nullptr) << "the first dialog button";
        ASSERT_NE(picker->homeButton(), nullptr) << "the second dialog button";
        ASSERT_EQ(picker->getStage(), shown);

        test::tapStageCentre(touches, *picker->closeButton());
        test::tapStage(touches, 2.0f, 2.0f); // the shade, beside the picker
        frames();
        ASSERT_FALSE(closed(*picker)) << "mode 0 refuses the close button and the shade";

        switch (way) {
        case Way::kFirstDialog:
            test::tapStageCentre(touches, *picker->backButton());
            break;
        case Way::kBackKey:
            game.onBackKey();
            break;
        case Way::kSecondDialog:
            test::tapStageCentre(touches, *picker->homeButton());
            break;
        }
        EXPECT_TRUE(closed(*picker));
        frames();
        EXPECT_EQ(popups->findPopupByType(CharacterPickerPopup::kKind), nullptr);
    }
    touches.removeReceiver(shown);
}

// Outside modes 1 and 2 a chosen character is remembered and its character popup opens over the picker,
// on the character's entry in the home (none when the home has none) and with the picker's index as its
// origin.
TEST_F(CardPickerPopupsTest, AChosenCharacterOfTheCollectionOpensItsCharacterPopup) {
    ASSERT_GE(collection.size(), 2u);
    HomeModel* model = home->logic().getHomeContext()->getModel();
    ASSERT_NE(model, nullptr);
    auto item = std::make_unique<HomeModelItem>();
    item->row = collection[0].first;
    const HomeModelItem* entry = item.get();
    model->events.push_back(std::move(item));
    const struct {
        size_t character;
        int32_t index;
        const HomeModelItem* entry;
    } cases[] = {{0, 2, entry}, {1, 0, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.character);
        popups->closeAll();
        popups->update(0.016f);
        CharacterPickerPopup* picker = show(CharacterPickerPopup::create(0, c.index, 0, nullptr));
        const GameData* row = collection[c.character].first;
        auto* card = const_cast<CollectionCard*>(cardOf(*picker->cardList(), row));
        ASSERT_NE(card, nullptr);
        picker->onCardChosen(*card);
        EXPECT_EQ(picker->chosen(), row);
        auto* detail = dynamic_cast<CharacterPopup*>(popups->getTopPopup());
        ASSERT_NE(detail, nullptr);
        EXPECT_EQ(detail->getPopupKind(), PopupManager::kCharacterPopupKind);
        EXPECT_EQ(detail->character(), row);
        EXPECT_EQ(detail->entry(), c.entry);
        EXPECT_EQ(detail->originTag(), c.index);
        EXPECT_FALSE(closed(*picker));
        EXPECT_TRUE(pendingRows(570).empty());
    }
    popups->closeAll();
    popups->update(0.016f);
    model->events.pop_back();
}

// The chosen character's popup stands on the usable screen although the picker shows it where it stands,
// and its close button closes it, by a tap on the stage or by the back key; the picker is on top again.
TEST_F(CardPickerPopupsTest, TheChosenCharactersPopupClosesByItsCloseButtonAndTheBackKey) {
    ASSERT_FALSE(collection.empty());
    Stage* shown = game.getStage();
    ASSERT_NE(shown, nullptr);
    TouchDispatcher touches;
    touches.addReceiver(shown);
    float width = 0.0f;
    float height = 0.0f;
    PopupManager::usableScreen(width, height);
    for (const bool backKey : {false, true}) {
        SCOPED_TRACE(backKey ? "the back key" : "a tap on the close button");
        popups->closeAll();
        popups->update(0.016f);
        CharacterPickerPopup* picker = show(CharacterPickerPopup::create(0, 0, 0, nullptr));
        auto* card = const_cast<CollectionCard*>(cardOf(*picker->cardList(), collection[0].first));
        ASSERT_NE(card, nullptr);
        picker->onCardChosen(*card);
        auto* detail = dynamic_cast<CharacterPopup*>(popups->getTopPopup());
        ASSERT_NE(detail, nullptr);
        for (int i = 0; i < 20; ++i) {
            popups->update(0.05f);
        }
        Button* close = detail->closeButton();
        ASSERT_NE(close, nullptr) << "the clip's close button";
        EXPECT_TRUE(close->isVisible());
        const QuadRect box = close->getStageBounds();
        EXPECT_TRUE(box.left >= 0.0f && box.right <= width && box.top >= 0.0f && box.bottom <= height)
            << box.left << "," << box.top << " " << box.right << "," << box.bottom;
        if (backKey) {
            game.onBackKey();
        } else {
            test::tapStageCentre(touches, *close);
        }
        EXPECT_TRUE(closed(*detail));
        for (int i = 0; i < 20; ++i) {
            popups->update(0.05f);
        }
        EXPECT_EQ(popups->getTopPopup(), picker);
        EXPECT_FALSE(closed(*picker));
    }
    popups->closeAll();
    popups->update(0.016f);
    touches.removeReceiver(shown);
}

// The room view's openers: the own slot opens the collection picker with the first held character
// selected; the slot of another, id-less member of a mode-24 room in the own team opens it with the held
// character of that member's place selected; the member menu's cards panel opens the target's cards.
TEST_F(CardPickerPopupsTest, TheRoomViewsSlotsAndMemberMenuOpenThePickers) {
    ASSERT_GE(collection.size(), 3u);
    for (size_t n = 0; n < 3; ++n) {
        hold(n);
    }
    std::vector<const GameData*> held;
    collectBaseRows(held, state, false);
    ASSERT_EQ(held.size(), 3u);
    TeamRoom room;
    room.kind = 1;
    room.modeValue = 24;
    room.id = LongId(77, 1);
    for (const LongId& id : {kPlayer, LongId(), LongId(), kOther}) {
        TeamRoom::Member member;
        member.id = id;
        member.isLeader = id == kPlayer;
        member.team = id == kOther ? 1 : 0;
        member.activityState = 1;
        member.name = String("member");
        room.members.push_back(std::move(member));
    }
    ASSERT_TRUE(room.isMode24());
    std::unique_ptr<RoomView> view = RoomView::create(room);
    const auto slotOf = [&](const TeamRoom::Member& member) -> RoomMemberSlot* {
        for (RoomMemberSlot* slot : view->slots()) {
            if (slot->member() == &member) {
                return slot;
            }
        }
        return nullptr;
    };
    const auto pickerAfterTapOn = [&](RoomMemberSlot& slot) {
        popups->closeAll();
        popups->update(0.016f);
        slot.onPressed(slot);
        return popupCast<CharacterPickerPopup>(popups->findPopupByType(CharacterPickerPopup::kKind));
    };
    const auto selectedRow = [](const CharacterPickerPopup& picker) {
        const CollectionCard* card = picker.cardList()->selectedCard();
        return card != nullptr ? card->row() : nullptr;
    };

    RoomMemberSlot* own = slotOf(room.members[0]);
    ASSERT_NE(own, nullptr);
    CharacterPickerPopup* picker = pickerAfterTapOn(*own);
    ASSERT_NE(picker, nullptr) << "the own slot opens the picker";
    EXPECT_EQ(picker->mode(), 0);
    EXPECT_EQ(picker->index(), 0);
    EXPECT_EQ(selectedRow(*picker), held[0]);

    for (const size_t m : {size_t{1}, size_t{2}}) {
        SCOPED_TRACE(m);
        RoomMemberSlot* slot = slotOf(room.members[m]);
        ASSERT_NE(slot, nullptr);
        ASSERT_TRUE(slot->showsItems());
        ASSERT_EQ(slot->positionInTeam(), static_cast<int>(m));
        picker = pickerAfterTapOn(*slot);
        ASSERT_NE(picker, nullptr) << "an id-less member's slot opens the picker";
        EXPECT_EQ(picker->mode(), 0);
        EXPECT_EQ(picker->index(), slot->positionInTeam());
        EXPECT_EQ(selectedRow(*picker), held[m]);
    }

    popups->closeAll();
    popups->update(0.016f);
    RoomMemberSlot* other = slotOf(room.members[3]);
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(view->memberMenu().openAt(kOther, *other, true));
    ASSERT_NE(view->memberMenu().getPanel(8009), nullptr);
    view->onButtonPressed(*view->memberMenu().getPanel(8009));
    auto* cards = popupCast<PlayerCardsPopup>(popups->findPopupByType(PlayerCardsPopup::kKind));
    ASSERT_NE(cards, nullptr) << "the cards panel opens the target's cards";
    ASSERT_NE(cards->playerId(), nullptr);
    EXPECT_EQ(*cards->playerId(), kOther);
    ASSERT_FALSE(cards->sentRequests().empty());
    EXPECT_EQ(std::string(cards->sentRequests()[0].c_str()).rfind("14113 ", 0), 0u);
    popups->closeAll();
    popups->update(0.016f);
    view.reset();
}

// Both pickers hold a card panel that hears the running home's lists and leaves them as it goes. A shown
// picker closed while the home runs leaves them when the manager deletes it; a shown picker still open when
// the home ends (log-out, a battle, a lost connection) goes with the home's popups while the home's logic
// still stands; a picker held outside the manager and deleted after the home went leaves the gone logic
// alone (the sanitizer runs see any touch of it).
TEST_F(CardPickerPopupsTest, APickerLeavesTheHomesListsAndNeverTouchesAGoneHome) {
    enum class Ends { kPickerClosed, kHomeWithPickerShown, kHomeBeforeHeldPicker };
    struct Case {
        const char* name;
        bool characters; // the character picker, else the player cards popup
        Ends ends;
    };
    const Case cases[] = {
        {"character picker closed in the running home", true, Ends::kPickerClosed},
        {"player cards closed in the running home", false, Ends::kPickerClosed},
        {"character picker shown as the home ends", true, Ends::kHomeWithPickerShown},
        {"player cards shown as the home ends", false, Ends::kHomeWithPickerShown},
        {"character picker held past the home", true, Ends::kHomeBeforeHeldPicker},
        {"player cards held past the home", false, Ends::kHomeBeforeHeldPicker},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (modes == nullptr) {
            home = &test::enterCurrentHome(session, modes, kPlayer);
            PopupManager::createInstance();
            popups = PopupManager::findInstance();
            state = home->logic().getPlayerState();
        }
        hold(0);
        HomeEventLists& events = home->events();
        std::unique_ptr<Popup> picker;
        const CardListPanel* panel = nullptr;
        if (c.characters) {
            auto made = CharacterPickerPopup::create(0, 0, CharacterPickerPopup::kChooseMode, nullptr);
            panel = made->cardList();
            picker = std::move(made);
        } else {
            auto made = std::make_unique<PlayerCardsPopup>(kOther);
            panel = made->cardList();
            picker = std::move(made);
        }
        ASSERT_NE(panel, nullptr);
        EXPECT_EQ(events.countOwned(panel), 3);
        EXPECT_EQ(panel->cards().size(), c.characters ? 1u : 0u);
        Popup* shown = c.ends == Ends::kHomeBeforeHeldPicker ? nullptr : picker.get();
        if (shown != nullptr) {
            ASSERT_TRUE(popups->showPopup(std::move(picker), false, true));
        }
        switch (c.ends) {
        case Ends::kPickerClosed:
            shown->close();
            popups->update(0.016f);
            popups->update(0.016f);
            EXPECT_EQ(popups->getPopupCount(), 0);
            EXPECT_EQ(events.countOwned(panel), 0) << "the deleted panel left the lists";
            break;
        case Ends::kHomeWithPickerShown:
            modes.reset();
            EXPECT_EQ(PopupManager::findInstance(), nullptr) << "the home took its popups with it";
            break;
        case Ends::kHomeBeforeHeldPicker:
            modes.reset();
            EXPECT_EQ(runningHomeLogic(), nullptr);
            picker.reset(); // after the home and its logic are gone
            break;
        }
        if (modes == nullptr) {
            setModeManager(game.modeManager());
            home = nullptr;
            state = nullptr;
            popups = nullptr;
        }
    }
    PopupManager::createInstance(); // for the fixture's tear-down
    popups = PopupManager::findInstance();
}

} // namespace
} // namespace ql::card_picker_test
