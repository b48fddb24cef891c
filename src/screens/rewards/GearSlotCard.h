#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "app/ResourceFileSet.h"
#include "core/String.h"

// The button that shows one equipment item, or one equipment slot of a character, in the card clip of a
// style: it places the item's icon and sets the card's state labels (owned, current, unowned, available,
// locked, new items) from the player model. Owners refresh it when the model changes and select it when a
// strip's selection moves. Main thread only.

namespace ql {

class DataClipSlot;
class DisplayObject;
class GameButton;
class GameData;
class ItemTextRef;
class MovieClip;
class Table23Data;
class TransientPopup;

namespace gear_slot_card {
inline constexpr const char kClipFile[] = "ui/item_cards.qc";
inline constexpr const char kGearPrefix[] = "gear_card";  // items of parameter 4
inline constexpr const char kOtherPrefix[] = "star_card"; // items of any other parameter
inline constexpr const char kSuffixes[5][8] = {"_a", "_b", "_c", "_d", "_e"};
inline constexpr const char kWideLead[] = "wide_";
inline constexpr const char kSlotExport[] = "slot_card";
inline constexpr const char kIconFile[] = "ui/item_icons.qc";
inline constexpr const char kGearIconFormat[] = "%s_gear_%d";
inline constexpr const char kOtherIconFormat[] = "%s_star_%d";
// Children and labels of the card clip.
inline constexpr const char kIconPlaceholder[] = "icon";
inline constexpr const char kStateChild[] = "state";
inline constexpr const char kFlashChild[] = "flash";
inline constexpr const char kBadgeChild[] = "badge";
inline constexpr const char kBadgeText[] = "badge_text";
inline constexpr const char kSelectionChild[] = "selection";
inline constexpr const char kStatusChild[] = "status";
inline constexpr const char kStatusText[] = "status_text";
inline constexpr const char kSecondText[] = "status_text_2";
inline constexpr const char kFrameChild[] = "frame";
// The equipment record's columns: the frame it shows, and the frame of a slot whose item is not held.
inline constexpr const char kRecordFrameColumn[] = "CardFrame";
inline constexpr const char kRecordSecondColumn[] = "CardFrameLocked";
inline constexpr const char kAvailableMarker[] = "available_marker";
inline constexpr const char kOwnedLabel[] = "owned";
inline constexpr const char kNotCurrentLabel[] = "not_current";
inline constexpr const char kUnownedLabel[] = "unowned";
inline constexpr const char kAvailableLabel[] = "available";
inline constexpr const char kLockedLabel[] = "locked";
inline constexpr const char kBadgeNewLabel[] = "new";
inline constexpr const char kBadgeCountLabel[] = "count";
inline constexpr const char kBadgeInitialLabel[] = "initial";
inline constexpr const char kNewKey[] = "TID_ITEM_NEW";
inline constexpr const char kNewCountFormat[] = "%d"; // the badge's count of new items
inline constexpr const char kSelectedKey[] = "TID_ITEM_SELECTED";
inline constexpr const char kStatusKey[] = "TID_ITEM_STATUS";
inline constexpr float kUnselectedScale = 0.85f;
// A home character card's item cards: style 2 for the current player's card, 11 for another's.
inline constexpr int32_t kOwnCharacterCardStyle = 2;
inline constexpr int32_t kOtherCharacterCardStyle = 11;
// The gear tips of a character card: this base plus the card's index (parameter 4, else the other one).
inline constexpr int kGearTipBase = 1050;
inline constexpr int kOtherTipBase = 1060;
} // namespace gear_slot_card

class GearSlotCard {
public:
    // A card of an item (a table-23 row; may be null), placed where `placeholder` stands when given.
    static std::unique_ptr<GearSlotCard> create(int32_t style, const Table23Data* item, DisplayObject* placeholder);
    // A card of a character's equipment slot, with the record placed there when given.
    static std::unique_ptr<GearSlotCard> createForSlot(int32_t style, const GameData* character, int32_t value,
                                                       const GameData* record, int32_t slot,
                                                       DisplayObject* placeholder);
    virtual ~GearSlotCard();
    GearSlotCard(const GearSlotCard&) = delete;
    GearSlotCard& operator=(const GearSlotCard&) = delete;

    // The export a style shows an item of the parameter in (empty: the style binds no clip).
    static String exportFor(int32_t style, int32_t param);

    void refresh();
    void select(bool selected);
    // The flash child shown and played once from its first frame.
    void playFlash();
    void setDisplayOnly(bool displayOnly);
    // A locked card's button is disabled and its clip, with everything in it, takes no touches; unlocking
    // gives both back.
    void setLocked(bool locked);
    bool isLocked() const { return locked_; }
    // The item's information bubble at the card's clip (showCardInfoBubble); null for a slot card.
    TransientPopup* showInfoBubble(bool flag, int offset, bool compact) const;

    int32_t style() const { return style_; }
    GameButton* button() const { return button_.get(); }
    const ItemTextRef* item() const { return item_.get(); }
    DataClipSlot* iconSlot() const { return icon_; }
    bool isSelected() const { return selected_; }
    bool isDisplayOnly() const { return displayOnly_; }
    // The clip whose frames show the state: the card clip's state child, else the card clip.
    MovieClip* stateClip() const;
    MovieClip* cardClip() const;

private:
    GearSlotCard() = default;
    void chooseClip();
    std::unique_ptr<DataClipSlot> makeIcon();
    void finish(DisplayObject* placeholder);
    void refreshItem();
    void refreshSlot();
    void showSlotFrames(int32_t frame, int32_t iconFrame);
    bool slotUnlocked() const;
    bool slotIsCurrent() const;
    bool marksAvailable() const;

    int32_t style_ = 0;
    // The card's own clip files, held while its clips show (released after the button and icon go).
    HeldName clipFile_;
    HeldName iconFile_;
    std::unique_ptr<GameButton> button_;
    std::unique_ptr<ItemTextRef> item_;
    DataClipSlot* icon_ = nullptr; // held by the card clip, in the icon placeholder's place
    const GameData* record_ = nullptr;
    bool selected_ = false;
    bool displayOnly_ = false;
    bool locked_ = false;
    bool unlockEffectRunning_ = false;
};

// The item cards of a character card of the home (parameter 4 first, then 5): the clip holding a place per
// parameter, the card's index among the home's character cards (its gear tips) and whether it shows the
// current player.
struct CharacterItemCards {
    MovieClip* cardClip = nullptr;
    std::array<const char*, 2> places{}; // the card clip's children the cards stand at
    int index = 0;
    bool currentPlayer = false;
    std::array<std::unique_ptr<GearSlotCard>, 2> cards;
};

// The card of parameter 4 or 5 shows the item (or none): the card of the same item is only refreshed unless
// forced; otherwise the old card goes and, for an item, a display-only card without listener is built at
// the parameter's place, added to the card clip, and flashes; the card's gear tip is asked to close.
void refreshCharacterItemCard(CharacterItemCards& owner, const Table23Data* item, int32_t param, bool force);
// The id of a character card's gear tip for the parameter.
int gearTipId(int index, int32_t param);
// The popup manager's tip of that id, when it is the one shown, is asked to close.
void closeGearTip(int index, int32_t param);

} // namespace ql
