#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/Button.h"
#include "ui/DisplayObject.h"
#include "ui/Popup.h"
#include "ui/ProgressBarView.h"

// The lists, cards and popups the home screens build from the player model: the character grid, the
// button lists over tables 28 and 14, the unlock list, a character card's state and level texts, a
// progress bar between two values, the tier list of a track, and the popups opened from model state (a
// character's values, a featured character, a track entry, the queued value) including the pending open
// request that links and notifications leave for the home. Texts are localized where a key is named;
// clips and layouts are the views' own. Main thread only.

namespace ql {

class GameData;
class HomeLogic;
class HomeMode;
class IndexedValueTable;
class ModelHolder;
class ModelViewportDisplay;
class PlayerState;
class PopupManager;
class TextField;
struct TierRow;

// What a tap on a character's card opens (the character popup): the character row and the player whose
// levels it shows; true when a popup was shown. The client installs it; without one a tap does nothing.
using CharacterCardOpener = std::function<bool(const GameData* character, const PlayerState* player)>;
void setCharacterCardOpener(CharacterCardOpener opener);
// Runs the installed opener (false without one or without a character).
bool openCharacterCard(const GameData* character, const PlayerState* player);

// A card for one row: a backing, the row's name, a state label and a level text. A card of a character
// (table 16) takes taps: a touch that begins and ends on it opens the character popup for `player`.
class RowCard : public Sprite {
public:
    static constexpr float kWidth = 120.0f;
    static constexpr float kHeight = 150.0f;

    explicit RowCard(const GameData* row);
    ~RowCard() override;
    const GameData* row() const { return row_; }
    // The touch's begin is left to the popup around the card (it is not consumed).
    bool onTouchEnd(const TouchEvent& event) override;
    // The player whose levels a tap's character popup shows (null: the popup shows level 1).
    const PlayerState* player = nullptr;
    TextField& nameField() const { return *name_; }
    TextField& stateField() const { return *state_; }
    TextField& levelField() const { return *level_; }
    TextField& pointsField() const { return *points_; }
    // The status code the card shows (-1 before fillCharacterCard set one).
    int32_t status = -1;
    // Shows the card's visual: the table-52 row of the card's row (first among `owned`, the player's own
    // visual rows, else the table's default; cardVisualRow) built on the card's face, a game button over the
    // backing made from that row's clip once its file is registered. The row shown, null when none is
    // found (the old visual is gone all the same).
    const GameData* showVisual(const std::vector<const GameData*>& owned);
    const GameData* visualRow() const { return visualRow_; }
    // The face the visual is built on (null before showVisual; without a registered clip it has none).
    const GameButton* face() const { return face_.get(); }

private:
    const GameData* row_;
    const GameData* visualRow_ = nullptr;
    std::unique_ptr<GameButton> face_;
    std::unique_ptr<Shape> back_;
    std::unique_ptr<TextField> name_, state_, level_, points_;
};

// A sprite that owns what it shows (cards, buttons, text lines), in order.
class OwningList : public Sprite {
public:
    ~OwningList() override;
    DisplayObject* add(std::unique_ptr<DisplayObject> item);
    int count() const { return static_cast<int>(items_.size()); }
    DisplayObject* at(int i) const { return items_[static_cast<size_t>(i)].get(); }
    // The item's row when it is a card or a row button; else null.
    const GameData* rowAt(int i) const;

private:
    std::vector<std::unique_ptr<DisplayObject>> items_;
};

// A list button for one row: its label is the row's name; a press hands the row to the list's handler.
class RowButton : public Button {
public:
    explicit RowButton(const GameData* row);
    const GameData* row() const { return row_; }
    const String& labelText() const;

private:
    const GameData* row_;
    TextField* label_ = nullptr; // owned as the button's target
};

class RowButtonList : public OwningList, public IButtonListener {
public:
    std::function<void(const GameData* row)> onPress;
    void onButtonPressed(Button& button) override;
    RowButton* buttonAt(int i) const { return static_cast<RowButton*>(at(i)); }
};

// The player's characters (the base entries the player holds) as cards, in rarity order 0 to 6 (table
// order within a rarity), four to a row; each card is filled with status 0 and the character's level.
inline constexpr int kCharacterGridColumns = 4;
std::unique_ptr<OwningList> buildCharacterGrid(const HomeLogic& logic);
// One button per row of table 28 whose character is released (status 3) or that names none, ascending
// by Order; with a character, only the rows of that character.
std::unique_ptr<RowButtonList> buildTable28List(const HomeLogic& logic, const GameData* character = nullptr);
// One button per enabled row of table 14, in table order.
std::unique_ptr<RowButtonList> buildTable14List();
// Cards for the unlockable table-52 rows of the kind linked to row (those the player holds first, each part
// in the variant order), then
// for the table-40 rows of that kind when the kind is one the notices know (0, 5, 3, 6 or 7).
std::unique_ptr<OwningList> buildUnlockList(const HomeLogic& logic, int32_t kind, const GameData* row);

// The card status codes: 0 owned, 1 new, 2 locked, 3 can unlock, 4 coming soon, 5 maximum level; 6
// leaves the card as it is. Any other code is reported and changes nothing; the result says whether the
// card changed. The level texts show "Lv. level" and, below the maximum, "points / needed".
bool fillCharacterCard(RowCard& card, int32_t status, int32_t level, int32_t points, int32_t needed);

// A bar for a tier (entry) from one value to another toward the next tier's threshold.
std::unique_ptr<ProgressBarView> createProgressBarForEntry(const IndexedValueTable& table, const TierRow& entry,
                                                           int32_t from, int32_t to);

// The tier list of a track in a panel: one "level: value" line per tier (IndexedValueTable::showInPanel).
std::unique_ptr<OwningList> showIndexedValues(const IndexedValueTable& table, int32_t kind, int32_t id);

// A popup around a list or a few text lines (the model popups below).
// A popup from model state. It may show 3-D models: a scene it owns and updates every frame (setModel),
// and model viewports, each of which follows a clip of the popup: every frame it takes the clip's position
// and alpha, then runs its frame. A touch on it first closes the transient popup of the popup manager; the
// back button closes it; the home screen's elements hide under it.
class ModelPopup : public Popup {
public:
    // The model popup itself, as the code that finds one on top asks for it.
    static constexpr PopupInterfaceTag kPopupInterface{"model_popup"};
    void* popupInterface(const PopupInterfaceTag& tag) override {
        return &tag == &kPopupInterface ? this : Popup::popupInterface(tag);
    }
    // A popup of the base kind showing one of the views (model_popup below).
    ModelPopup(int view, const String& title);
    // What the popup shows: one of model_popup's views.
    int view() const { return view_; }
    ~ModelPopup() override;
    // Takes the scene the popup updates every frame (null: none).
    void setModel(std::unique_ptr<ModelHolder> model);
    ModelHolder* model() const { return model_.get(); }
    // Takes a viewport that follows `clip` (a display object inside the popup): the view is added to the
    // clip's parent just above it, and shown where the clip is. Null, reported, without a view or a clip
    // in a sprite.
    ModelViewportDisplay* addModelHolder(std::unique_ptr<ModelViewportDisplay> view, DisplayObject* clip);
    int modelHolderCount() const { return static_cast<int>(holders_.size()); }
    ModelViewportDisplay* modelHolderAt(int i) const { return holders_[static_cast<size_t>(i)].view.get(); }
    void update(float dt) override;
    bool onTouchBegin(const TouchEvent& event) override;
    void onBackButton(Button&) override { close(); }
    bool keepsHomeElementsVisible() const override { return false; }
    const String& title() const;
    // Takes the content; null clears it.
    void setContent(std::unique_ptr<Sprite> content);
    Sprite* content() const { return content_.get(); }
    TextField* addLine(const String& text);
    int lineCount() const { return static_cast<int>(lines_.size()); }
    const String& lineAt(int i) const;
    Button* okButton() const { return ok_; }
    int32_t form = 1;
    // What the popup is about (a character, a track's row, a queued value).
    const GameData* row = nullptr;
    int32_t value = 0;
    // Runs once when the OK button is pressed (before the popup closes).
    std::function<void()> onOk;

private:
    struct HeldModel {
        std::unique_ptr<ModelViewportDisplay> view;
        DisplayObject* clip = nullptr;
    };
    std::unique_ptr<ModelHolder> model_;
    std::vector<HeldModel> holders_;
    std::unique_ptr<TextField> title_;
    std::unique_ptr<Sprite> content_;
    std::vector<std::unique_ptr<TextField>> lines_;
    Button* ok_ = nullptr;
    int view_ = 0;
};

// What a model popup shows. Every model popup answers the base kind (Popup::kDefaultKind), so one is open at a
// time beside the other popups of that kind; the view tells them apart.
namespace model_popup {
inline constexpr int kCharacterValues = 1;
// Where the character-values popup shows the character's model: a viewport of this kind and size that
// follows the popup's content, an empty sprite this far below the centre.
inline constexpr float kModelPlaceY = 90.0f;
inline constexpr int kModelViewKind = 0;
inline constexpr float kModelViewSize = 160.0f;
inline constexpr int kFeatured = 2;
inline constexpr int kQueue = 3;
inline constexpr int kTrackEntry = 4;
inline constexpr int kUnlockList = 5;
inline constexpr int kOrderList = 6;
inline constexpr int kTierList = 7;
inline constexpr int kCollection = 8;
// From this list-2 value on a character's values popup takes its second form.
inline constexpr int32_t kSecondFormValue = 500;
} // namespace model_popup

// Each opens its popup through the popup manager (null: the process's) and says whether it opened.
// The character's list-1 and list-2 values (form 2 from kSecondFormValue in list 2).
bool showCharacterValuePopup(const PlayerState& player, const GameData* row, PopupManager* popups = nullptr);
// The n-th featured character: the characters the context lists as recent at the server time (seconds).
bool showEntryPopup(const HomeLogic& logic, int n, int64_t serverSeconds, PopupManager* popups = nullptr);
// The entry of row on progress track id (its tier on the premium or free ladder); a row without one
// logs a debug line and opens nothing.
bool showTrackPopup(const HomeLogic& logic, int32_t id, const GameData* row, PopupManager* popups = nullptr);
// When no popup is open, no take is already queued and the player's queue (list 15) holds a value: the
// queue popup for the first value, whose button takes it (TakeQueuedValueCommand).
bool showQueuedPopup(HomeMode& home, PopupManager* popups = nullptr);

// A request to open a view, left by links and notifications for the home: (type, row, id); type -1 is
// none. One per process.
struct PendingOpenRequest {
    int32_t type = -1;
    const GameData* row = nullptr;
    int32_t id = -1;
    // The type of the request opened last (-1 before any): what the game was last asked to open.
    int32_t openedType = -1;
    void reset() { *this = PendingOpenRequest(); }
};
PendingOpenRequest& pendingOpenRequest();
// Reads the pending request and opens by type: 0 the bundle's reward popup, 1 the same after choosing its
// form by whether the bundle can be bought (display mode 2 to buy, 1 to look); 2 the row's detail popup
// (a character's values, else the item reward popup for home entry id); 3 the collection; 4 the tier
// list of the newest progress track; 5 the reward of the counter block's item id; 6 the row's unlock
// list; 9 to 13 the track entry of row on track id (only with a progress track); 7, 8 and any other type
// the order list of the row. Then the request is reset. True when a popup opened.
bool openPendingRequest(HomeMode& home, PopupManager* popups = nullptr);
// A notification's payload as an open request: kind = type, then two 32-bit little-endian ints (row
// global id, id). False (nothing stored) for a short payload.
bool storeOpenRequestFromNotification(int32_t kind, const std::vector<uint8_t>& payload);

} // namespace ql
