#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "app/HomeEventPopups.h"
#include "core/LongId.h"
#include "core/String.h"
#include "screens/cards/CardListPanel.h"
#include "ui/Popup.h"

// The two card pickers of the home: popups that show a card grid (CardListPanel) and act on the card the
// player chooses; each is the grid's provider.
//
// - CharacterPickerPopup (kind 39): the player's characters, or a list its caller hands in. Mode 1 queues
//   the "last row" command (570) for the chosen character and closes; mode 2 (the caller's list) only
//   shows; any other mode shows the whole collection and opens the character popup of the chosen one. It
//   carries the collection's counter panel (held / total, the sort direction and the sort name).
// - PlayerCardsPopup (kind 63): the cards of another player. It asks the server for the player's data
//   (14113) when made and shows the cards once the data is handed to it; a chosen card is proposed to that
//   player (14369 with the quick message of kind 1) and the popup closes.
//
// Main thread only.

namespace ql {

class Button;
class CatalogueMessage;
class HomeLogic;
class ListLayout;
class MovieClip;
class GameButton;
class HomePanelSet;
class TextField;

namespace card_picker {
inline constexpr const char kClipFile[] = "ui/main.qc";
inline constexpr const char kCharacterExport[] = "character_picker_popup";
inline constexpr const char kPlayerCardsExport[] = "player_cards_popup";
// The children of the popups' content. The two dialog buttons: the first runs the first dialog handler
// (onBackButton: the popup closes), the second the second (onHomeButton: every open popup closes).
inline constexpr const char kOkButton[] = "ok_btn";
inline constexpr const char kCancelButton[] = "cancel_btn";
inline constexpr const char kCounterClip[] = "counter";
inline constexpr const char kCountText[] = "count_text";
inline constexpr const char kDirectionButton[] = "direction_btn";
inline constexpr const char kDirectionChild[] = "direction";
inline constexpr const char kDescendingLabel[] = "descending";
inline constexpr const char kAscendingLabel[] = "ascending";
inline constexpr const char kSortButton[] = "sort_btn";
inline constexpr const char kHeaderText[] = "header";
// The count text: "<HELD> / <TOTAL>".
inline constexpr const char kCountKey[] = "character_picker.count";
inline constexpr const char kHeldToken[] = "<HELD>";
inline constexpr const char kTotalToken[] = "<TOTAL>";
// The sort modes' names: the key of mode n is the format with n.
inline constexpr const char kSortNameKeyFormat[] = "card_list.sort_%d";
// The button ids (onActionButton).
inline constexpr int kDirectionId = 3;
inline constexpr int kSortId = 4;
// The crash report's breadcrumb of an opened picker.
inline constexpr int kOpenedBreadcrumb = 9;
// The quick message (table 40) a card proposal carries.
inline constexpr int32_t kCardProposalKind = 1;
inline constexpr int32_t kPlayerDataRequestType = 14113;
inline constexpr int32_t kProposalType = 14369;
} // namespace card_picker

// A card of a list handed in or received: the card's row, its second row and three values (the player's
// values of lists 1 and 2 and its level).
struct CardEntry {
    const GameData* row = nullptr;
    const GameData* secondRow = nullptr;
    int32_t valueA = 0;
    int32_t valueB = 0;
    int32_t valueC = 0;

    // The two entries' rows carry the same data (the same row of the same table; no row matches no row).
    bool sameData(const CardEntry& other) const;
};
using CardEntries = std::vector<CardEntry>;

// Another player's data as far as the cards popup reads it: the entries of its cards, in the order sent.
struct PlayerCardsData {
    CardEntries entries;
};

// The name of a sort mode (stored key kSortNameKeyFormat, English default).
String cardSortModeName(int mode);

// Puts the grid behind the popup's content: into the content's parent one place before the content (the
// first place when the content is first); a popup without content, or whose content has no parent, takes
// the grid as its own child.
void addCardList(Popup& popup, CardListPanel& list);

// One card per tier of the player's characters (collectBaseRows of the held ones; the tier of a character
// is its base entry's item class): first, for each tier from 0 to the highest, the first character of that
// tier whose level points are below the maximum level's; then the same walk over the characters at the
// maximum. At most one card per tier and walk; each card kind 4, no provider, available. The cards are
// appended in that order; with a list they are added to it and laid out in rows of three.
void fillCardsByTier(CollectionCards& cards, const HomeLogic& logic, ListLayout* list = nullptr);

class CharacterPickerPopup final : public HomeEventPopup, public CardListProvider {
public:
    QL_POPUP_CLASS(CharacterPickerPopup, HomeEventPopup, "character_picker")
    static constexpr int kKind = 39;
    static constexpr int32_t kChooseMode = 1;
    static constexpr int32_t kCallerListMode = 2;

    // selector: non-zero selects the character at the index (getSelectedEntry); index: the caller's
    // position; mode: see above; callerList: the list mode 2 shows (copied; required there).
    CharacterPickerPopup(int32_t selector, int32_t index, int32_t mode, const CardEntries* callerList);
    static std::unique_ptr<CharacterPickerPopup> create(int32_t selector, int32_t index, int32_t mode,
                                                        const CardEntries* callerList);
    ~CharacterPickerPopup() override;

    // The grid's questions.
    void onCardChosen(CollectionCard& card) override;
    float getTopOffset() const override { return topOffset_; }
    int32_t getCardKind(int32_t amount) const override;
    bool hasOwnCards() const override { return mode_ == kChooseMode || mode_ == kCallerListMode; }
    void fillCards(CollectionCards& cards) override;
    // The linked context's row at the index; else the held character at min(index, count - 1).
    const GameData* getSelectedEntry() const override;
    int32_t getSortFlag() const override { return 0; }

    bool onTouchBegin(const TouchEvent& event) override;
    void update(float dt) override;
    // The first dialog handler (the ok button, the back key) closes the picker in every mode; the close
    // button, a tap on the shade and other closes the player asks for only in modes 1 and 2.
    void onBackButton(Button&) override { close(); }
    bool canClose() const override { return hasOwnCards(); }
    void onActionButton(Button* button, int id) override;
    bool homeShowsBadges() const override { return true; }
    bool homeShowsSideBadge(int) const override { return false; }
    bool homeShowsGroupArea() const override { return !hasOwnCards(); }

    // The home's model changed: the counter panel anew; its lists: the cards anew.
    void updateCounterPanels() override { refreshCounterPanels(nullptr); }
    void refreshLists() override;
    // The counter panel: held / total characters, the direction button (hidden in modes 1 and 2) and the
    // sort button with the grid's sort name; an open character popup is refreshed first. `reopen` is the
    // popup to show again above a rebuilt character popup (kept for the caller; may be null).
    void refreshCounterPanels(Popup* reopen);

    CardListPanel* cardList() const { return cardList_.get(); }
    int32_t mode() const { return mode_; }
    int32_t index() const { return index_; }
    const CardEntries& callerEntries() const { return callerEntries_; }
    const GameData* chosen() const { return chosen_; }
    MovieClip* counterClip() const { return counterClip_; }
    GameButton* directionButton() const { return directionButton_; }
    GameButton* sortButton() const { return sortButton_; }
    const String& countText() const { return countText_; }

private:
    const HomeLogic* logic() const;
    bool isOnTop() const;

    std::unique_ptr<CardListPanel> cardList_;
    int32_t index_ = 0;
    int32_t mode_ = 0;
    CardEntries callerEntries_;
    const GameData* chosen_ = nullptr;
    float topOffset_ = 0.0f;
    MovieClip* counterClip_ = nullptr;
    GameButton* directionButton_ = nullptr;
    GameButton* sortButton_ = nullptr;
    float countTextWidth_ = 0.0f;
    String countText_;
};

class PlayerCardsPopup final : public Popup, public CardListProvider {
public:
    QL_POPUP_CLASS(PlayerCardsPopup, Popup, "player_cards")
    static constexpr int kKind = 63;
    static constexpr int kMaxKeptRequests = 16;

    // Asks the server for the player's data (14113) and shows an empty grid until it arrives.
    explicit PlayerCardsPopup(const LongId& playerId);
    ~PlayerCardsPopup() override;

    // The player's data arrived: kept, and the grid is filled from it.
    void setPlayerData(std::unique_ptr<PlayerCardsData> data);
    const PlayerCardsData* playerData() const { return data_.get(); }

    // The grid's questions.
    void onCardChosen(CollectionCard& card) override;
    float getTopOffset() const override { return topOffset_; }
    int32_t getCardKind(int32_t) const override { return 5; }
    bool hasOwnCards() const override { return true; }
    void fillCards(CollectionCards& cards) override;
    const GameData* getSelectedEntry() const override { return nullptr; }
    int32_t getSortFlag() const override { return 2; }

    bool onTouchBegin(const TouchEvent& event) override;
    void update(float dt) override;
    // The first dialog handler closes the popup.
    void onBackButton(Button&) override { close(); }
    void onActionButton(Button* button, int id) override;
    bool homeShowsBadges() const override { return false; }
    bool homeShowsSideBadge(int index) const override { return index < 3 || index > 6; }
    bool homeShowsGroupArea() const override { return true; }

    const LongId* playerId() const { return playerId_.get(); }
    CardListPanel* cardList() const { return cardList_.get(); }
    GameButton* sortButton() const { return sortButton_; }
    // What the popup sent, "<type> <fields>" each (the first kMaxKeptRequests).
    const std::vector<String>& sentRequests() const { return sentRequests_; }

private:
    bool send(int32_t type, const std::function<void(CatalogueMessage&)>& fill);

    std::unique_ptr<LongId> playerId_;
    std::unique_ptr<PlayerCardsData> data_;
    std::unique_ptr<CardListPanel> cardList_;
    GameButton* sortButton_ = nullptr;
    float topOffset_ = 0.0f;
    std::vector<String> sentRequests_;
};

// The member popup of a panel set (the home's and the room view's member menus): the cards popup of the
// set's target player, shown unforced at its own place. False without a target or when it is not shown
// (one of its kind is open).
bool openMemberPopup(const HomePanelSet& panelSet);
// The character picker made with (selector, index, mode) and no caller's list, shown unforced at its own
// place; false when it is not shown.
bool openCharacterPicker(int32_t selector, int32_t index, int32_t mode);

// Kind 39 (made by kind as the home's characters button opens it: the collection, no selection) and kind
// 63 (made by its openers with the player's id).
void registerCardPickerPopupKinds();

} // namespace ql
