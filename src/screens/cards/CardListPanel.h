#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/ActionCardButton.h"
#include "ui/ClipWidget.h"

// The card grid of the collection and the card pickers: one ListLayout of three columns holding the main
// cards, then two titled sections (the cards still to come, then the cards coming next or featured).
//
// The panel asks its provider (the popup that shows it) for the grid's top, its own cards when it has
// them, the selected row, the card kind and whether the sort direction is kept. Without own cards the
// panel builds one card per collection character from the home model (buildCollectionCards). The sort
// mode and direction outlive a run in the keychain. A re-sort moves every card from where it stood to its
// new place. Main thread only.

namespace ql {

class GameData;
class HomeLogic;
class ListLayout;
class MovieClip;
struct RowIntPair;
class Table23Data;

namespace card_list {
inline constexpr const char kClipFile[] = "builtin/card_list_panel.qc";
inline constexpr const char kExport[] = "card_list_panel";
inline constexpr const char kFirstSectionKey[] = "card_list.section_later";
inline constexpr const char kSecondSectionKey[] = "card_list.section_next";
// Keychain entries (followed by the environment's name).
inline constexpr const char kSortModeEntry[] = "card_sort_mode.";
inline constexpr const char kSortDirectionEntry[] = "card_sort_descending.";
inline constexpr int kSortModeCount = 6;
inline constexpr int kColumns = 3;
inline constexpr float kMoveSpeed = 4.5f;
inline constexpr float kMoveDelay = 1.0f;
inline constexpr float kMoveDelayStep = 0.01f;
} // namespace card_list

// The values a collection card is built from.
struct CollectionCardValues {
    const GameData* character = nullptr;
    const Table23Data* base = nullptr;
    bool owned = false;
    const RowIntPair* modelEntry = nullptr;
    int32_t list1 = 0;
    int32_t list2 = 0;
    // The model's state of the row: 1 usable (3), 2 not selectable (0), 0 otherwise.
    int32_t stateCode = 0;
    int32_t modelLevel = 0;
    int32_t contextLevel = 0;
    int32_t itemCount = 0;
    int32_t itemAmount = 0;
    int32_t providerNumber = 0;
    bool selected = false;
    int32_t index = 0;
};

// One card of the grid: the card button with its values and its move between two places.
class CollectionCard : public ActionCardButton {
public:
    CollectionCard(const CollectionCardValues& values, int32_t kind, int32_t variant);

    const CollectionCardValues& values() const { return values_; }
    const GameData* row() const { return values_.character; }
    int32_t variant() const { return variant_; }
    // The owned cards make up the grid's main group.
    bool inMainGroup() const { return values_.owned; }

    // The move: from the start to the end at `speed` of the distance per second, after `delay` seconds.
    void startMove(float speed, float delay);
    void setMoveEnd(float x, float y);
    float startX() const { return startX_; }
    float startY() const { return startY_; }
    float endX() const { return endX_; }
    float endY() const { return endY_; }
    float speed() const { return speed_; }
    float delay() const { return delay_; }
    bool isMoving() const { return moving_; }
    // Steps the move (the panel runs it every frame).
    void update(float dt);

private:
    CollectionCardValues values_;
    int32_t variant_ = 0;
    float startX_ = 0.0f;
    float startY_ = 0.0f;
    float speed_ = 0.0f;
    float delay_ = 0.0f;
    float endX_ = 0.0f;
    float endY_ = 0.0f;
    float progress_ = 0.0f;
    bool moving_ = false;
};

using CollectionCards = std::vector<std::unique_ptr<CollectionCard>>;

// What the panel asks the popup that shows it.
class CardListProvider {
public:
    virtual ~CardListProvider() = default;
    virtual void onCardChosen(CollectionCard& card) = 0;
    virtual float getTopOffset() const = 0;
    virtual int32_t getCardKind(int32_t amount) const = 0;
    virtual bool hasOwnCards() const = 0;
    virtual void fillCards(CollectionCards& cards) = 0;
    virtual const GameData* getSelectedEntry() const = 0;
    // Non-zero: the list does not store its sort direction.
    virtual int32_t getSortFlag() const = 0;
    // The number shown for an item amount (the amount itself by default).
    virtual int32_t numberForAmount(int32_t amount) const { return amount; }
};

// One card per collection character (the characters of the visible base entries of table 23, in table
// order), built from the player's and the model's values.
void buildCollectionCards(CollectionCards& cards, const CardListProvider& provider, int32_t variant,
                          const HomeLogic& logic);
// Sorts by the mode (0 class, 1 score, 2 level, 3 second value, 4 item amount, 5 newest), descending when
// asked; equal cards keep their order.
void sortCollectionCards(CollectionCards& cards, int mode, bool descending);
// The next of the six modes (0 after 5 and for any mode out of range).
int nextCardSortMode(int mode);

class CardListPanel : public ScalableWidget {
public:
    // `logic` is the home the cards come from (null: only the provider's own cards). The panel hears the
    // logic's changes of the team, of a character's state and of the model, each of which rebuilds the
    // cards and refreshes their texts (refreshCardCollection); it stops hearing them when it goes. When
    // `logic` is the running home's, the panel follows that home's lifetime: a panel deleted after its home
    // went (a picker the home closed, deleted on a later frame) leaves the lists alone. Any other logic
    // outlives the panel.
    CardListPanel(CardListProvider& provider, const HomeLogic* logic, int32_t variant = 0);
    ~CardListPanel() override;
    CardListPanel(const CardListPanel&) = delete;
    CardListPanel& operator=(const CardListPanel&) = delete;

    ListLayout* list() const { return list_.get(); }
    const CollectionCards& cards() const { return cards_; }
    int sortMode() const { return sortMode_; }
    bool sortDescending() const { return sortDescending_; }

    // The cards dropped and made again, laid out, then the list's room grown by the grid's top.
    void rebuild();
    // Makes and lays out the cards.
    void fill();
    // toggleDirection flips the direction, else the next mode; stored, then the cards move to their new
    // places.
    void changeSort(bool toggleDirection);
    // Marks the card of the row as selected; false when no card shows it.
    bool select(const GameData* row);
    CollectionCard* selectedCard() const { return selected_; }

    void update(float dt) override;
    bool isScrolling() const;
    void onButtonPressed(Button& button) override;

private:
    // Puts a card into the main list or a section; false when it is not shown.
    bool place(CollectionCard& card, bool resorting);
    void layout();
    void storeSort() const;

    CardListProvider& provider_;
    const HomeLogic* logic_ = nullptr;
    // Set with the running home's lifetime when logic_ is that home's logic.
    std::weak_ptr<const void> logicAlive_;
    bool logicGuarded_ = false;
    std::unique_ptr<ListLayout> list_;
    CollectionCards cards_;
    CollectionCard* selected_ = nullptr;
    int sortMode_ = 0;
    bool sortDescending_ = false;
    int32_t variant_ = 0;
};

// The panel's cards made again (CardListPanel::rebuild), then every text field of the panel laid out again.
void refreshCardCollection(CardListPanel& panel);
// A callable holding the panel: each call runs refreshCardCollection on it (the panel must outlive it).
std::function<void()> cardCollectionRefresher(CardListPanel& panel);

} // namespace ql
