/*
 * Builds two popups that show a grid of cards and act on the card the player taps: one over the
 * player's own characters or a list its caller supplies, one over another player's cards. Each
 * popup passes itself to a CardListPanel as its card provider, so the panel gets its cards, card
 * kind and tap handling through the popup's overrides. Taps end in a queued home command, a detail
 * popup or a server message. The grid is put into the content's parent beside the content, not
 * under it, so each destructor detaches it before its data goes. Free functions at the end open
 * the popups and register their kinds.
 */
#include "screens/cards/CardPickerPopups.h"

#include <algorithm>
#include <tuple>
#include <utility>

#include "app/CodedBreadcrumbs.h"
#include "app/CostTargetActions.h"
#include "app/HomeMode.h"
#include "app/HomeShortcuts.h"
#include "battle_view/hud/CharacterStatsPopup.h"
#include "core/LocalizedText.h"
#include "core/Log.h"
#include "data/GameData.h"
#include "data/SavedTable40Rows.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table23Data.h"
#include "home/CharacterOrder.h"
#include "home/HomeCommands.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/IndexedValueTable.h"
#include "home/PlayerState.h"
#include "net/CatalogueMessage.h"
#include "net/MessageManager.h"
#include "screens/home/HintPointer.h"
#include "screens/home/HomePanelSet.h"
#include "ui/Button.h"
#include "ui/ListLayout.h"
#include "ui/MovieClip.h"
#include "ui/PopupManager.h"
#include "ui/TextField.h"

namespace ql {

namespace {

// The popup's x at half the usable width, its list area reset (which shows its inner content again).
void placeAndReset(Popup& popup) {
    float width = 0.0f;
    float height = 0.0f;
    // Both sizes come back from one call, but only the width is used: a usable width of 1000 puts
    // the popup at x 500, and its y stays as it was.
    PopupManager::usableScreen(width, height);
    popup.setX(width * 0.5f);
    popup.resetListArea();
}

// Turns a listed entry into a card that always counts as owned. The second row becomes the card's
// base only if it really is a Table23Data; a null or other row leaves the base null. The index is
// the card's place in the grid's vector, so callers must pass the position the card will have.
std::unique_ptr<CollectionCard> makeCard(const CardEntry& entry, int32_t kind, int32_t index) {
    CollectionCardValues v;
    v.character = entry.row;
    v.base = dynamic_cast<const Table23Data*>(entry.secondRow);
    v.owned = true;
    v.list1 = entry.valueA;
    v.list2 = entry.valueB;
    v.contextLevel = entry.valueC;
    v.index = index;
    return std::make_unique<CollectionCard>(v, kind, 0);
}

// The content's two dialog buttons (either may be missing): the first as the popup's back button, the
// second as its home button, so that the popup's own press handling runs the two dialog handlers.
std::pair<Button*, Button*> makeDialogButtons(Popup& popup) {
    MovieClip* inner = popup.content() != nullptr ? popup.content()->getClip() : nullptr;
    std::pair<Button*, Button*> out{nullptr, nullptr};
    if (inner == nullptr) {
        return out;
    }
    // Each name is looked up before it is adopted, so content without that button leaves its half
    // of the pair null and the other button still works. The callers tie the pair to backButton_
    // and homeButton_, so its order decides which handler a press runs.
    if (inner->getChildByName(card_picker::kOkButton) != nullptr) {
        if (GameButton* button = popup.adoptGameButton(*inner, card_picker::kOkButton)) {
            button->setSound(Panel::buttonSound());
            out.first = button;
        }
    }
    if (inner->getChildByName(card_picker::kCancelButton) != nullptr) {
        if (GameButton* button = popup.adoptGameButton(*inner, card_picker::kCancelButton)) {
            button->setSound(Panel::popupButtonSound());
            out.second = button;
        }
    }
    return out;
}

const Table23Data* baseOf(const GameData* character) { return findBaseTable23Row(character); }

} // namespace

bool CardEntry::sameData(const CardEntry& other) const {
    if (row == nullptr || other.row == nullptr) {
        return false;
    }
    // The pointer test is the quick path. Two different row objects still match when both table id
    // and global id agree; the global id is compared together with the table, not alone.
    return row == other.row || (row->getTableId() == other.row->getTableId() && row->getGlobalId() == other.row->getGlobalId());
}

String cardSortModeName(int mode) {
    static constexpr const char* kDefaults[card_list::kSortModeCount] = {"Class", "Score", "Level",
                                                                          "Rank",  "Amount", "Newest"};
    // A mode outside 0 to kSortModeCount - 1 is treated as mode 0, which keeps the array access in
    // range: mode -1 gives the name stored for mode 0, or "Class" when there is none.
    const int m = mode >= 0 && mode < card_list::kSortModeCount ? mode : 0;
    return localizedTextOr(String::format(card_picker::kSortNameKeyFormat, m).c_str(), kDefaults[m]);
}

void addCardList(Popup& popup, CardListPanel& list) {
    ScalableWidget* content = popup.content();
    Sprite* parent = content != nullptr ? content->getParent() : nullptr;
    if (parent == nullptr) {
        popup.addChild(&list);
        return;
    }
    // Taken before the grid is inserted, since the insertion can move the content's own index.
    // Content at index 3 gives 2; content at index 0 gives -1, which is raised to 0 below.
    const int at = parent->getChildIndex(content) - 1;
    parent->addChildAt(&list, std::max(at, 0));
}

void fillCardsByTier(CollectionCards& cards, const HomeLogic& logic, ListLayout* list) {
    const PlayerState* state = logic.getPlayerState();
    std::vector<const GameData*> held;
    collectBaseRows(held, state, false);
    // Stays at -1 when no held character has a base row; the tier loop then never runs and no card
    // is made.
    int32_t maxTier = -1;
    for (const GameData* character : held) {
        if (const Table23Data* base = baseOf(character)) {
            maxTier = std::max(maxTier, base->getKeyword1Index());
        }
    }
    const int32_t maxPoints = logic.getTierTable().maxLevelPoints();
    // The walk below the maximum runs over all tiers before the walk at the maximum starts. The
    // two point tests exclude each other, so a character cannot get a card in both. With a maximum
    // of 10, a character at 9 can be taken by the first walk and one at 10 by the second.
    for (const bool atMaximum : {false, true}) {
        for (int32_t tier = 0; tier <= maxTier; ++tier) {
            for (const GameData* character : held) {
                const Table23Data* base = baseOf(character);
                const auto* row = dynamic_cast<const CharacterData*>(character);
                // Characters with flag 2 are passed over here although they counted towards
                // maxTier. A tier that holds only such characters simply adds no card.
                if (base == nullptr || base->getKeyword1Index() != tier || (row != nullptr && row->getFlag2())) {
                    continue;
                }
                const int32_t points = state != nullptr ? state->getValue4(character) : 0;
                if (atMaximum ? points != maxPoints : points >= maxPoints) {
                    continue;
                }
                CollectionCardValues v;
                v.character = character;
                v.base = base;
                v.owned = true;
                // Counted from the vector's present size, so cards the caller already had in it
                // keep their places and the new ones number on from there.
                v.index = static_cast<int32_t>(cards.size());
                auto card = std::make_unique<CollectionCard>(v, 4, 0);
                card->setScale(1.0f);
                cards.push_back(std::move(card));
                // Leaves only the innermost loop: the first fitting character in held order stands
                // for its tier, and the walk goes on to the next tier.
                break;
            }
        }
    }
    if (list != nullptr) {
        // Every card in the vector is added, including those present before this call. The list
        // gets plain pointers while the vector keeps ownership, so the cards must stay in the
        // vector as long as the list shows them.
        for (const auto& card : cards) {
            list->addItem(card.get());
        }
        list->layoutItems(card_list::kColumns, false, false, 0.0f, 0.0f);
    }
}

// ---- CharacterPickerPopup

CharacterPickerPopup::CharacterPickerPopup(int32_t selector, int32_t index, int32_t mode, const CardEntries* callerList)
    : HomeEventPopup(kKind, String(card_picker::kClipFile), String(card_picker::kCharacterExport), PanelLook()),
      index_(index), mode_(mode) {
    // The entries are copied before the grid is made, because fillCards reads them from
    // callerEntries_; the caller's list need not outlive this constructor. A missing list is
    // reported and leaves the picker with no entries.
    if (mode_ == kCallerListMode) {
        if (callerList == nullptr) {
            reportError(String("character picker: the caller's list is missing"));
        } else {
            callerEntries_ = *callerList;
        }
    }
    placeAndReset(*this);
    std::tie(backButton_, homeButton_) = makeDialogButtons(*this);
    showHintPointer(nullptr, false, "", true, false);
    cardList_ = std::make_unique<CardListPanel>(*this, logic());
    addCardList(*this, *cardList_);
    // Must come after the grid is made: the direction arrow and the sort button's label are read
    // from cardList_, and without it they would show ascending and mode 0.
    refreshCounterPanels(nullptr);
    if (selector != 0) {
        if (const GameData* row = getSelectedEntry()) {
            cardList_->select(row);
        }
    }
    if (const HomeLogic* home = logic(); home != nullptr && home->anyNewItemAvailable()) {
        queueHomeCommand(std::make_unique<UnlockOpenItemsCommand>());
    }
    addAppCodedBreadcrumb(card_picker::kOpenedBreadcrumb);
}

std::unique_ptr<CharacterPickerPopup> CharacterPickerPopup::create(int32_t selector, int32_t index, int32_t mode,
                                                                   const CardEntries* callerList) {
    return std::make_unique<CharacterPickerPopup>(selector, index, mode, callerList);
}

CharacterPickerPopup::~CharacterPickerPopup() {
    // cardList_ is declared before callerEntries_, so by default it would be destroyed after it.
    // Dropping it here first means the grid never outlives the entries, and it leaves its parent
    // while the popup's base part still exists.
    if (cardList_ != nullptr) {
        cardList_->removeFromParent();
        cardList_.reset();
    }
    callerEntries_.clear();
    chosen_ = nullptr;
}

// Asked for anew at each use and not kept, so callers test the result for null each time.
const HomeLogic* CharacterPickerPopup::logic() const { return runningHomeLogic(); }

int32_t CharacterPickerPopup::getCardKind(int32_t) const {
    return mode_ == kChooseMode ? 6 : mode_ == kCallerListMode ? 2 : 3;
}

void CharacterPickerPopup::fillCards(CollectionCards& cards) {
    if (mode_ == kCallerListMode) {
        // The size is read before the push, so the indexes run 0, 1, 2 in the caller's order. The
        // kind 2 passed here is the one getCardKind returns for this mode, and the two must stay
        // equal.
        for (const CardEntry& entry : callerEntries_) {
            cards.push_back(makeCard(entry, 2, static_cast<int32_t>(cards.size())));
        }
        return;
    }
    // Only modes 1 and 2 supply cards, in step with hasOwnCards. In any other mode a call here is
    // reported as an error and adds nothing.
    if (mode_ != kChooseMode) {
        reportError(String::format("character picker: mode %d has no cards of its own", mode_));
        return;
    }
    const HomeLogic* home = logic();
    const PlayerState* state = home != nullptr ? home->getPlayerState() : nullptr;
    const HomeContext* context = home != nullptr ? home->getHomeContext() : nullptr;
    std::vector<const GameData*> held;
    collectBaseRows(held, state, false);
    const int32_t kind = getCardKind(0);
    for (const GameData* character : held) {
        CollectionCardValues v;
        v.character = character;
        v.base = findBaseTable23Row(character);
        v.owned = true;
        // Without a running home or player state the player's values fall back to 0 and the
        // pointers to null, so a card is still made for each held row.
        v.list1 = state != nullptr ? state->getListValue(1, character) : 0;
        v.list2 = state != nullptr ? state->getListValue(2, character) : 0;
        v.contextLevel = home != nullptr ? home->currentLevel(character) : 0;
        const HomeModelItem* item =
            state != nullptr && context != nullptr ? context->findEntryForRow(*state, character) : nullptr;
        v.itemCount = item != nullptr ? item->getOfferCount() : 0;
        v.itemAmount = item != nullptr ? item->getStock() : 0;
        v.providerNumber = numberForAmount(v.itemAmount);
        v.modelEntry = home != nullptr ? home->findModelRowEntry(character) : nullptr;
        v.index = static_cast<int32_t>(cards.size());
        cards.push_back(std::make_unique<CollectionCard>(v, kind, 0));
    }
}

const GameData* CharacterPickerPopup::getSelectedEntry() const {
    const HomeLogic* home = logic();
    const HomeContext* context = home != nullptr ? home->getHomeContext() : nullptr;
    const HomeSettings* linked = context != nullptr ? context->getLinkedContext() : nullptr;
    // A row from the linked context wins. A null there, like a missing home or context, falls
    // through to the held characters.
    if (const GameData* row = linked != nullptr ? linked->getRowAt(index_) : nullptr) {
        return row;
    }
    std::vector<const GameData*> held;
    collectBaseRows(held, home != nullptr ? home->getPlayerState() : nullptr, false);
    // This test must stay ahead of the clamp: with no rows the upper bound would be -1, below the
    // lower bound 0, which std::clamp does not allow. With 5 rows, index 9 picks row 4 and index
    // -1 picks row 0.
    if (held.empty()) {
        return nullptr;
    }
    return held[static_cast<size_t>(std::clamp<int32_t>(index_, 0, static_cast<int32_t>(held.size()) - 1))];
}

bool CharacterPickerPopup::isOnTop() const {
    const PopupManager* popups = PopupManager::findInstance();
    const Popup* top = popups != nullptr ? popups->getTopPopup() : nullptr;
    // With no popup manager or no top popup the picker counts as being on top, so taps are refused
    // only when another popup lies above it.
    return top == nullptr || top == this;
}

void CharacterPickerPopup::onCardChosen(CollectionCard& card) {
    if (!isOnTop() || mode_ == kCallerListMode) {
        return;
    }
    const GameData* row = card.row();
    if (mode_ == kChooseMode) {
        auto command = std::make_unique<SetLastRowCommand>();
        command->setRow(0, row);
        queueHomeCommand(std::move(command));
        close();
        return;
    }
    chosen_ = row;
    // The character's entry in the home (our cards carry none of their own), and the caller's index as
    // the character popup's origin.
    const HomeLogic* home = logic();
    const PlayerState* state = home != nullptr ? home->getPlayerState() : nullptr;
    const HomeContext* context = home != nullptr ? home->getHomeContext() : nullptr;
    const HomeModelItem* entry = state != nullptr && context != nullptr ? context->findEntryForRow(*state, row) : nullptr;
    PopupManager* popups = PopupManager::findInstance();
    // The cast gives null when the card's row is not a CharacterData, and a popup that create does
    // not return is not shown. The picker itself stays open below the detail popup.
    std::unique_ptr<CharacterPopup> detail =
        CharacterPopup::create(dynamic_cast<const CharacterData*>(row), state, false, entry, index_);
    if (popups != nullptr && detail != nullptr) {
        popups->showPopup(std::move(detail), false, false);
    }
}

bool CharacterPickerPopup::onTouchBegin(const TouchEvent& event) {
    if (HomeMode* home = runningHomeMode()) {
        home->refreshHomeScreen(0, nullptr);
    }
    return HomeEventPopup::onTouchBegin(event);
}

void CharacterPickerPopup::update(float dt) {
    // The base update is not called from here, so the opening and closing animation has to be
    // advanced explicitly, before the grid.
    updateOpenCloseAnimation(dt);
    if (cardList_ != nullptr) {
        cardList_->update(dt);
    }
}

void CharacterPickerPopup::onActionButton(Button*, int id) {
    if ((id == card_picker::kDirectionId || id == card_picker::kSortId) && cardList_ != nullptr) {
        // One call serves both buttons: true for the direction button, false for the sort button.
        // The refresh after it brings the arrow and the mode name into line with the grid's new
        // state.
        cardList_->changeSort(id == card_picker::kDirectionId);
        refreshCounterPanels(nullptr);
    }
}

void CharacterPickerPopup::refreshLists() {
    if (cardList_ != nullptr) {
        cardList_->rebuild();
    }
}

void CharacterPickerPopup::refreshCounterPanels(Popup* /*reopen*/) {
    // Done ahead of the content checks, so an open character popup is refreshed even when this
    // picker has no clip and returns early.
    if (PopupManager* popups = PopupManager::findInstance()) {
        if (Popup* detail = popups->findOpenPopupType27()) {
            detail->refresh();
        }
    }
    ScalableWidget* widget = content();
    MovieClip* inner = widget != nullptr ? widget->getClip() : nullptr;
    if (inner == nullptr) {
        return;
    }
    // Held of all the collection's characters.
    const HomeLogic* home = logic();
    std::vector<const GameData*> held;
    std::vector<const GameData*> missing;
    collectBaseRows(held, home != nullptr ? home->getPlayerState() : nullptr, false);
    collectBaseRows(missing, home != nullptr ? home->getPlayerState() : nullptr, true);
    const auto a = static_cast<int32_t>(held.size());
    // The total is the held and the missing rows together: 12 held and 30 missing show as "12 /
    // 42" in the default text.
    const auto b = static_cast<int32_t>(held.size() + missing.size());

    // The clip and its two buttons are looked up once and kept in members; later refreshes only
    // update them. A child that was not found is looked for again on the next refresh.
    if (counterClip_ == nullptr) {
        counterClip_ = inner->findMovieClip(card_picker::kCounterClip);
    }
    widget->setVisible(true);
    widget->setInteractive(true);
    if (counterClip_ == nullptr) {
        return;
    }
    counterClip_->setVisible(true);
    counterClip_->setInteractive(true);
    if (directionButton_ == nullptr) {
        directionButton_ = adoptGameButtonWithId(card_picker::kDirectionButton, card_picker::kDirectionId, *counterClip_);
    }
    if (directionButton_ != nullptr) {
        if (MovieClip* clip = directionButton_->clip(); clip != nullptr) {
            if (MovieClip* direction = clip->findMovieClip(card_picker::kDirectionChild)) {
                const bool descending = cardList_ != nullptr && cardList_->sortDescending();
                direction->gotoAndStopAtLabel(descending ? card_picker::kDescendingLabel : card_picker::kAscendingLabel);
            }
        }
        directionButton_->setVisible(!hasOwnCards());
    }
    TextField* count = counterClip_->findTextField(card_picker::kCountText);
    bool sortButtonMade = false;
    if (sortButton_ == nullptr) {
        // Measured before the new text is set, as the shift at the end needs the old width. Once
        // the sort button exists this block is skipped and the width stays as first measured.
        countTextWidth_ = count != nullptr ? count->getWidth() : 0.0f;
        sortButton_ = adoptGameButtonWithId(card_picker::kSortButton, card_picker::kSortId, *counterClip_);
        sortButtonMade = sortButton_ != nullptr;
    }
    if (sortButton_ != nullptr) {
        sortButton_->setInteractive(true);
        sortButton_->setLabel(cardSortModeName(cardList_ != nullptr ? cardList_->sortMode() : 0), true);
    }
    countText_ = localizedTextOr(card_picker::kCountKey, "<HELD> / <TOTAL>")
                     .replace(String(card_picker::kHeldToken), String::format("%d", a))
                     .replace(String(card_picker::kTotalToken), String::format("%d", b));
    if (count != nullptr) {
        count->setText(countText_);
        // Moves the panel by half of the text's change in width, only in the refresh that made the
        // sort button. A width going from 100 to 140 moves it 20 to the right. Repeating this on
        // later refreshes would add the shift to x again and the panel would drift.
        if (sortButtonMade && countTextWidth_ > 0.0f) {
            counterClip_->setX(counterClip_->getX() + (count->getWidth() - countTextWidth_) * 0.5f);
        }
    }
}

// ---- PlayerCardsPopup

PlayerCardsPopup::PlayerCardsPopup(const LongId& playerId)
    : Popup(kKind, String(card_picker::kClipFile), String(card_picker::kPlayerCardsExport), PanelLook()),
      playerId_(std::make_unique<LongId>(playerId)) {
    // The lambda reads playerId_, which the initialiser list has already filled. No data has
    // arrived at this point, so the grid made below has no cards until setPlayerData is called.
    send(card_picker::kPlayerDataRequestType, [&](CatalogueMessage& m) { m.fields().setId("playerId", *playerId_); });
    placeAndReset(*this);
    std::tie(backButton_, homeButton_) = makeDialogButtons(*this);
    cardList_ = std::make_unique<CardListPanel>(*this, runningHomeLogic());
    addCardList(*this, *cardList_);
    MovieClip* inner = content() != nullptr ? content()->getClip() : nullptr;
    if (inner != nullptr) {
        if (TextField* header = inner->findTextField(card_picker::kHeaderText)) {
            header->setText(formatLongId(*playerId_));
        }
        // Here the sort button sits directly in the content's clip, not in a counter clip as in
        // the character picker, and there is no direction button.
        sortButton_ = adoptGameButtonWithId(card_picker::kSortButton, card_picker::kSortId, *inner);
        if (sortButton_ != nullptr) {
            sortButton_->setLabel(cardSortModeName(cardList_->sortMode()), true);
        }
    }
}

PlayerCardsPopup::~PlayerCardsPopup() {
    // The grid goes before data_ and playerId_, both of which its provider calls read.
    if (cardList_ != nullptr) {
        cardList_->removeFromParent();
        cardList_.reset();
    }
    if (data_ != nullptr) {
        data_->entries.clear();
        data_.reset();
    }
    playerId_.reset();
}

bool PlayerCardsPopup::send(int32_t type, const std::function<void(CatalogueMessage&)>& fill) {
    return sendTracedCatalogueMessage(type, fill, sentRequests_, kMaxKeptRequests);
}

void PlayerCardsPopup::setPlayerData(std::unique_ptr<PlayerCardsData> data) {
    data_ = std::move(data);
    // Handing in null is allowed: it drops the earlier data, and fillCards then adds no cards.
    if (cardList_ != nullptr) {
        cardList_->rebuild();
    }
}

void PlayerCardsPopup::fillCards(CollectionCards& cards) {
    if (data_ == nullptr) {
        return;
    }
    // One card is made per entry, duplicates included, but all duplicates show the values of the
    // last one. Entries A at level 3, B, A at level 5 give three cards: A at 5, B, A at 5. An
    // entry without a row matches nothing, not even itself, and shows its own values.
    const CardEntries& entries = data_->entries;
    for (size_t k = 0; k < entries.size(); ++k) {
        // The last entry carrying the same data as entry k (entry k itself when no later one does).
        const CardEntry* shown = &entries[k];
        // Counts down with an unsigned index: the test runs before the decrement, so j goes from
        // size - 1 to 0 and the loop ends without using a wrapped value.
        for (size_t j = entries.size(); j-- > 0;) {
            if (entries[j].sameData(entries[k])) {
                shown = &entries[j];
                break;
            }
        }
        cards.push_back(makeCard(*shown, getCardKind(0), static_cast<int32_t>(k)));
    }
}

void PlayerCardsPopup::onCardChosen(CollectionCard& card) {
    const GameData* row = card.row();
    // A card without a row sends nothing, yet the popup still closes below.
    if (playerId_ != nullptr && row != nullptr) {
        const GameData* proposal = firstTable40RowOfKind(card_picker::kCardProposalKind);
        send(card_picker::kProposalType, [&](CatalogueMessage& m) {
            // The proposal goes out even when no table 40 row of that kind is found, with 0 as its
            // row. The chosen card travels in value2 as its global id.
            m.fields().setNumber("row", proposal != nullptr ? proposal->getGlobalId() : 0);
            m.fields().setId("playerId", *playerId_);
            m.fields().setNumber("value1", 0);
            m.fields().setNumber("value2", row->getGlobalId());
            m.fields().setNumber("value3", 0);
        });
    }
    close();
}

bool PlayerCardsPopup::onTouchBegin(const TouchEvent& event) {
    if (HomeMode* home = runningHomeMode()) {
        home->refreshHomeScreen(0, nullptr);
    }
    return Popup::onTouchBegin(event);
}

void PlayerCardsPopup::update(float dt) {
    updateOpenCloseAnimation(dt);
    if (cardList_ != nullptr) {
        cardList_->update(dt);
    }
}

void PlayerCardsPopup::onActionButton(Button*, int id) {
    if (id == card_picker::kSortId && cardList_ != nullptr) {
        // This popup passes only false, so a press moves the sort mode and never flips the
        // direction. The label is set again afterwards because nothing else here follows the
        // grid's mode.
        cardList_->changeSort(false);
        if (sortButton_ != nullptr) {
            sortButton_->setLabel(cardSortModeName(cardList_->sortMode()), true);
        }
    }
}

bool openMemberPopup(const HomePanelSet& panelSet) {
    PopupManager* popups = PopupManager::findInstance();
    const LongId* target = panelSet.target();
    // The order of the tests matters: target is dereferenced only after it is known not to be
    // null. The popup copies the id, so it does not depend on the panel set afterwards.
    return popups != nullptr && target != nullptr &&
           popups->showPopup(std::make_unique<PlayerCardsPopup>(*target), false, false);
}

bool openCharacterPicker(int32_t selector, int32_t index, int32_t mode) {
    PopupManager* popups = PopupManager::findInstance();
    // Since no list is passed, mode 2 through this function reports the missing list and opens
    // with no entries; callers with a list use create directly.
    return popups != nullptr && popups->showPopup(CharacterPickerPopup::create(selector, index, mode, nullptr), false, false);
}

void registerCardPickerPopupKinds() {
    PopupKindRegistry& registry = PopupKindRegistry::instance();
    registry.registerKind<CharacterPickerPopup>(CharacterPickerPopup::kKind, String("character_picker"),
                                                [](int) { return CharacterPickerPopup::create(0, 0, 0, nullptr); });
    registry.registerOpenedKind<PlayerCardsPopup>(PlayerCardsPopup::kKind, String("player_cards"));
}

} // namespace ql
