#pragma once

#include <cstdint>
#include <memory>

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
    void setDisplayOnly(bool displayOnly);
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
    std::unique_ptr<DataClipSlot> makeIcon() const;
    void finish(DisplayObject* placeholder);
    void refreshItem();
    void refreshSlot();
    void showSlotFrames(int32_t frame, int32_t iconFrame);
    bool slotUnlocked() const;
    bool slotIsCurrent() const;
    bool marksAvailable() const;

    int32_t style_ = 0;
    std::unique_ptr<GameButton> button_;
    std::unique_ptr<ItemTextRef> item_;
    DataClipSlot* icon_ = nullptr; // held by the card clip, in the icon placeholder's place
    const GameData* record_ = nullptr;
    bool selected_ = false;
    bool displayOnly_ = false;
    bool unlockEffectRunning_ = false;
};

} // namespace ql
