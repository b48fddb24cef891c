/*
 * Builds the cards of the collection grid from the home's data or takes them from the provider,
 * sorts them, places them in the list and animates them to new places. A rebuild drops the cards
 * and makes new ones through fill, while changeSort keeps them and starts a move on each. In both,
 * place hands the cards to the list in sorted order, layout positions them, and only then does
 * setMoveEnd read those positions as the ends. cards_ owns the cards; the list and selected_ are
 * given plain pointers, so both are cleared before a card is deleted.
 */
#include "screens/cards/CardListPanel.h"

#include <algorithm>
#include <cmath>

#include "app/HomeMode.h"
#include "app/HomeShortcuts.h"
#include "app/HomeUiContext.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/KeychainFlags.h"
#include "data/rows/Table23Data.h"
#include "home/CharacterOrder.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeModel.h"
#include "home/PlayerState.h"
#include "screens/cards/CardPageClips.h"
#include "screens/home/HintPointer.h"
#include "ui/ListLayout.h"
#include "ui/MovieClip.h"
#include "ui/Panel.h"
#include "ui/ScrollView.h"
#include "ui/TextField.h"

namespace ql {

// ---- CollectionCard

CollectionCard::CollectionCard(const CollectionCardValues& values, int32_t kind, int32_t variant)
    : ActionCardButton(false), values_(values), variant_(variant) {
    // Clamped before the narrowing cast: a kind of 300 becomes 255, where the cast alone would
    // wrap it to 44.
    setCardKind(static_cast<uint8_t>(std::clamp(kind, 0, 255)));
    if (values_.character != nullptr) {
        setName(values_.character->getNameText());
        setStripText(true, values_.character->getNameText());
    }
}

// Takes the start from where the card stands now, so it has to run before the layout places the
// card anew; the end follows through setMoveEnd. A call during a move starts over from the point
// reached, with the full delay.
void CollectionCard::startMove(float speed, float delay) {
    startX_ = getX();
    startY_ = getY();
    speed_ = speed;
    delay_ = delay;
    progress_ = 0.0f;
    moving_ = true;
}

// Meant for the moment after a layout. Without a move running the start is set to the same place
// and nothing is left to animate; with one, the card goes back to its start and update carries it
// to the end.
void CollectionCard::setMoveEnd(float x, float y) {
    endX_ = x;
    endY_ = y;
    if (!moving_) {
        startX_ = x;
        startY_ = y;
        return;
    }
    if (endX_ == startX_ && endY_ == startY_) {
        moving_ = false; // already where it belongs
        return;
    }
    setPosition(startX_, startY_); // the layout placed it at its end: the move starts where it stood
}

void CollectionCard::update(float dt) {
    if (!moving_) {
        return;
    }
    if (delay_ > 0.0f) {
        delay_ -= dt;
        if (delay_ > 0.0f) {
            return;
        }
        // The frame time left over when the delay runs out goes into the move: with a delay of
        // 0.01 and a dt of 0.03, delay_ falls to -0.02 and the move gets 0.02 seconds.
        dt = -delay_;
        delay_ = 0.0f;
    }
    // At a speed of 4.5 the progress reaches 1 after about 0.22 seconds; the min keeps a long
    // frame from overshooting the end.
    progress_ = std::min(1.0f, progress_ + speed_ * dt);
    // Fast at first and slow at the end: a progress of 0.5 is already 0.75 of the way.
    const float eased = 1.0f - (1.0f - progress_) * (1.0f - progress_);
    setPosition(startX_ + (endX_ - startX_) * eased, startY_ + (endY_ - startY_) * eased);
    if (progress_ >= 1.0f) {
        // Sets the end itself, since the interpolated sum can be off by a rounding error.
        setPosition(endX_, endY_);
        moving_ = false;
    }
}

// ---- building and sorting

void buildCollectionCards(CollectionCards& cards, const CardListProvider& provider, int32_t variant,
                          const HomeLogic& logic) {
    // Either may be null: without the player state every card counts as unowned with list values
    // of 0, and the item values need both.
    const PlayerState* state = logic.getPlayerState();
    const HomeContext* context = logic.getHomeContext();
    const DataTable* table = DataTables::getTable(23);
    const GameData* selected = provider.getSelectedEntry();
    // Asked once, with amount 0, so all cards of one build share a kind.
    const int32_t kind = provider.getCardKind(0);
    for (int i = 0; table != nullptr && i < table->rowCount(); ++i) {
        const auto* entry = static_cast<const Table23Data*>(DataTables::getRow(23, i));
        const GameData* character = entry != nullptr ? visibleBaseCharacter(*entry) : nullptr;
        if (character == nullptr) {
            continue;
        }
        CollectionCardValues v;
        v.character = character;
        v.base = entry;
        v.owned = state != nullptr && state->getCount(entry) > 0;
        v.modelEntry = logic.findModelRowEntry(character);
        v.list1 = state != nullptr ? state->getListValue(1, character) : 0;
        v.list2 = state != nullptr ? state->getListValue(2, character) : 0;
        const int32_t status = logic.getRowTimeState(character);
        v.stateCode = status == 3 ? 1 : status == 0 ? 2 : 0;
        v.modelLevel = logic.valueForLevel(character);
        v.contextLevel = logic.currentLevel(character);
        const HomeModelItem* item =
            state != nullptr && context != nullptr ? context->findEntryForRow(*state, character) : nullptr;
        v.itemCount = item != nullptr ? item->getOfferCount() : 0;
        v.itemAmount = item != nullptr ? item->getStock() : 0;
        v.providerNumber = provider.numberForAmount(v.itemAmount);
        v.selected = selected != nullptr && selected == character;
        // The position among the cards made, before sorting, and not the table row: when row 0 is
        // skipped, row 1 gets index 0 in an empty vector.
        v.index = static_cast<int32_t>(cards.size());
        cards.push_back(std::make_unique<CollectionCard>(v, kind, variant));
    }
}

namespace {

int64_t sortKey(const CollectionCard& card, int mode) {
    const CollectionCardValues& v = card.values();
    switch (mode) {
    case 1:
        return v.list1;
    case 2:
        return v.contextLevel;
    case 3:
        return v.list2;
    case 4:
        return v.itemAmount;
    case 5:
        return v.character != nullptr ? v.character->getGlobalId() : 0;
    default:
        // Class first, then the order column within it: class 2 with order 37 gives 200037.
        // Classes stay apart as long as the order values lie between 0 and 99999. The product is
        // taken in 64 bits, so a large class does not overflow an int.
        return int64_t{getItemClass(v.character)} * 100000 + getOrderColumn(v.character);
    }
}

} // namespace

void sortCollectionCards(CollectionCards& cards, int mode, bool descending) {
    std::stable_sort(cards.begin(), cards.end(), [mode, descending](const auto& a, const auto& b) {
        const int64_t ka = sortKey(*a, mode);
        const int64_t kb = sortKey(*b, mode);
        // Descending swaps the comparison instead of negating it: a negated less-than would be
        // true for equal keys and break the strict ordering std::stable_sort needs. changeSort
        // sorts the cards as they stand, so ties keep the order of the previous sort.
        return descending ? ka > kb : ka < kb;
    });
}

int nextCardSortMode(int mode) { return mode >= 0 && mode < card_list::kSortModeCount - 1 ? mode + 1 : 0; }

// ---- CardListPanel

namespace {

String sortEntryName(const char* prefix) { return environmentSettingName(prefix); }

int readStoredSortMode() {
    const String text = readKeychainEntry(sortEntryName(card_list::kSortModeEntry));
    const int mode = text.isEmpty() ? 0 : text.toInt();
    // A stored number outside 0 to 5, such as 6, counts as 0, so sortMode_ starts within the known
    // modes.
    return mode >= 0 && mode < card_list::kSortModeCount ? mode : 0;
}

} // namespace

CardListPanel::CardListPanel(CardListProvider& provider, const HomeLogic* logic, int32_t variant)
    : provider_(provider), logic_(logic), variant_(variant) {
    setPageClip(*this, card_list::kClipFile, card_list::kExport);
    // Both sort settings have to be read before the rebuild below, since fill sorts by them. With
    // a non-zero sort flag the list starts ascending, whatever is stored.
    sortMode_ = readStoredSortMode();
    sortDescending_ = provider_.getSortFlag() == 0 &&
                      readKeychainEntry(sortEntryName(card_list::kSortDirectionEntry)) == String("1");
    // Without a clip list_ stays null: the cards are still made and sorted but not placed, which
    // is why other methods test list_ first.
    if (MovieClip* clip = getClip()) {
        list_ = ListLayout::create(*clip, ListLayout::kVertical, ListLayout::kFitToBottom, ListLayout::kFitExtraWidth,
                                   String("sections"), String(card_list::kFirstSectionKey),
                                   String(card_list::kSecondSectionKey));
    }
    rebuild();
    if (HomeMode* home = runningHomeMode(); home != nullptr && logic_ == &home->logic()) {
        logicAlive_ = home->lifetime();
        logicGuarded_ = true;
    }
    if (logic_ != nullptr) {
        for (const HomeEventLists::List heard :
             {HomeEventLists::kTeamChanged, HomeEventLists::kCharacterState, HomeEventLists::kModelReplaced}) {
            logic_->events().add(heard, this, [this](const HomeEvent&) { refreshCardCollection(*this); });
        }
    }
}

CardListPanel::~CardListPanel() {
    // A weak_ptr that was never set also reads as expired, so logicGuarded_ tells a home that has
    // gone from a logic that was never tracked; the latter still has to drop the callbacks holding
    // this panel.
    if (logic_ != nullptr && !(logicGuarded_ && logicAlive_.expired())) {
        logic_->events().removeOwner(this);
    }
    if (list_ != nullptr) {
        list_->removeAll();
    }
    selected_ = nullptr;
    while (!cards_.empty()) {
        cards_.pop_back();
    }
    list_.reset();
}

void CardListPanel::rebuild() {
    if (list_ != nullptr) {
        list_->removeAll();
    }
    // Would dangle once the cards are cleared. The selection is not restored afterwards; a caller
    // that wants it back has to call select again.
    selected_ = nullptr;
    cards_.clear();
    fill();
    if (list_ != nullptr) {
        list_->extendClip(provider_.getTopOffset());
    }
}

// Uses list_ untested, so callers check it first. An owned card skips the release checks and is
// shown in the main group in every case.
bool CardListPanel::place(CollectionCard& card, bool resorting) {
    if (card.inMainGroup()) {
        list_->addItem(&card);
        return true;
    }
    const GameData* row = card.row();
    const HomeContext* context = logic_ != nullptr ? logic_->getHomeContext() : nullptr;
    // The second section: a fill takes the next release and the featured characters; a re-sort the ones
    // released at the cycle's end while it is still near, and the featured ones.
    bool second = false;
    if (logic_ != nullptr) {
        const bool coming = resorting ? logic_->isCycleEndSoon(row) : context != nullptr && context->isRowNextRelease(row);
        second = coming || logic_->isFlaggedAndCounted(row);
    }
    // Decided before the too-early test, so a featured character is shown even when it unlocks
    // beyond the next entry. Without a logic neither test applies and an unowned card lands in the
    // first section.
    if (second) {
        list_->addSecondSectionItem(&card);
        return true;
    }
    // What unlocks beyond the next entry is not shown.
    if (context != nullptr && context->isRowTooEarly(row)) {
        return false;
    }
    list_->addFirstSectionItem(&card);
    return true;
}

void CardListPanel::layout() {
    list_->layoutItems(card_list::kColumns, false, false, provider_.getTopOffset(), 0.0f, 0.0f);
}

void CardListPanel::fill() {
    // The provider's own cards win even when there is a logic; with neither source no cards are
    // made.
    if (provider_.hasOwnCards()) {
        provider_.fillCards(cards_);
    } else if (logic_ != nullptr) {
        buildCollectionCards(cards_, provider_, variant_ + 3, *logic_);
    }
    sortCollectionCards(cards_, sortMode_, sortDescending_);
    if (list_ == nullptr) {
        return;
    }
    for (const auto& card : cards_) {
        card->setListener(this);
        card->setVisible(place(*card, false));
    }
    layout();
    hideHintPointer();
    for (const auto& card : cards_) {
        card->setMoveEnd(card->getX(), card->getY());
    }
}

void CardListPanel::storeSort() const {
    writeKeychainEntry(sortEntryName(card_list::kSortModeEntry), String::format("%d", sortMode_));
    // The same condition as the constructor's read: a list that does not keep its direction leaves
    // the stored one untouched.
    if (provider_.getSortFlag() == 0) {
        writeKeychainEntry(sortEntryName(card_list::kSortDirectionEntry), String(sortDescending_ ? "1" : "0"));
    }
}

void CardListPanel::changeSort(bool toggleDirection) {
    if (toggleDirection) {
        sortDescending_ = !sortDescending_;
    } else {
        sortMode_ = nextCardSortMode(sortMode_);
    }
    // Stored ahead of the list test, so the choice lasts even when there is no list to reorder.
    storeSort();
    if (list_ == nullptr) {
        return;
    }
    list_->removeAll();
    sortCollectionCards(cards_, sortMode_, sortDescending_);
    for (size_t i = 0; i < cards_.size(); ++i) {
        CollectionCard& card = *cards_[i];
        // The start is recorded here, ahead of the layout. The waits are staggered in the new
        // order: card 0 sets off after 1 second, card 20 after 1.2.
        card.startMove(card_list::kMoveSpeed, card_list::kMoveDelay + card_list::kMoveDelayStep * static_cast<float>(i));
        card.setVisible(place(card, true));
    }
    layout();
    // A second pass, because the positions are final only once the layout has seen all the cards.
    for (const auto& card : cards_) {
        card->setMoveEnd(card->getX(), card->getY());
    }
}

bool CardListPanel::select(const GameData* row) {
    selected_ = nullptr;
    // Runs to the end without a break, so the last card wins if several show the row. A null row
    // just clears the selection and gives false.
    for (const auto& card : cards_) {
        if (row != nullptr && card->row() == row) {
            selected_ = card.get();
        }
    }
    if (selected_ != nullptr && list_ != nullptr) {
        scrollChildBelowHeader(*list_, *selected_, *selected_);
    }
    return selected_ != nullptr;
}

void CardListPanel::update(float dt) {
    if (list_ != nullptr) {
        list_->view().setVisible(true);
        list_->update(dt);
    }
    for (const auto& card : cards_) {
        card->update(dt);
    }
}

bool CardListPanel::isScrolling() const { return list_ != nullptr && list_->view().getOptionFlag(); }

void CardListPanel::onButtonPressed(Button& button) {
    if (isScrolling()) {
        return;
    }
    for (const auto& card : cards_) {
        if (card.get() == &button) {
            // The return right after the call keeps the loop from touching cards_ again should the
            // provider rebuild the panel from onCardChosen.
            provider_.onCardChosen(*card);
            return;
        }
    }
}

void refreshCardCollection(CardListPanel& panel) {
    panel.rebuild();
    // Has to follow the rebuild to reach the text fields of the new cards.
    refreshTextFieldsRecursive(&panel, false, false, false);
}

std::function<void()> cardCollectionRefresher(CardListPanel& panel) {
    return [&panel] { refreshCardCollection(panel); };
}

} // namespace ql
