#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/Button.h"

// The card of a panel slot that holds no received item: a placeholder item built from a table-63 row,
// shown by a HomeItemButton put in the place of the slot clip's named child. Main thread only; a card
// never outlives the clip it was built on.

namespace ql {

class GameData;
class HomeModelItem;
class MovieClip;
class RowItemCard;

// A button that shows a home item: it keeps its owner, the item and the ints it was made with, and shows
// the localized name of the row (else of the item's row) as its caption. A null owner is reported.
class HomeItemButton : public GameButton {
public:
    HomeItemButton(RowItemCard* owner, const GameData* row, const HomeModelItem* item, int32_t mode,
                   int32_t first, int32_t second);

    RowItemCard* owner() const { return owner_; }
    const GameData* row() const { return row_; }
    const HomeModelItem* item() const { return item_; }
    int32_t mode() const { return mode_; }
    int32_t first() const { return first_; }
    int32_t second() const { return second_; }
    const String& caption() const { return caption_; }

private:
    RowItemCard* owner_;
    const GameData* row_;
    const HomeModelItem* item_;
    int32_t mode_;
    int32_t first_;
    int32_t second_;
    String caption_;
};

class RowItemCard {
public:
    // The named child of the owner clip the card replaces, and the frame it is stopped at first.
    static constexpr const char kChildName[] = "item_card";
    static constexpr const char kChildFrameLabel[] = "placeholder";

    // Builds the card on `ownerClip` for the table-63 id: the placeholder item takes the source entry's
    // row (none without an entry). Without the named child the card stays empty and the clip unchanged.
    RowItemCard(MovieClip* ownerClip, const HomeModelItem* sourceEntry, int32_t table63Id, bool current);
    virtual ~RowItemCard();
    RowItemCard(const RowItemCard&) = delete;
    RowItemCard& operator=(const RowItemCard&) = delete;

    // 1 for a card of the panel's current slot, 2 otherwise.
    virtual int stateCode() const { return current_ ? 1 : 2; }

    MovieClip* ownerClip() const { return ownerClip_; }
    const HomeModelItem* item() const { return item_.get(); }
    HomeItemButton* button() const { return button_; }
    bool isCurrent() const { return current_; }

private:
    MovieClip* ownerClip_ = nullptr;
    std::unique_ptr<HomeModelItem> item_;
    HomeItemButton* button_ = nullptr; // owned by the clip it stands in; taken back on destruction
    bool current_ = false;
};

// A panel whose clip shows numbered slots (`slot_1`, `slot_2`, … up to the first missing number). Every
// slot child holds two parts, `with_entry` and `without_entry`: the first gets the card of table-63 id 16
// with the slot's source entry, the second the card of id 17 without one. The cards of the current slot are
// marked current. The panel keeps its cards; they leave the clip with the panel.
class NumberedSlotPanel {
public:
    static constexpr int32_t kEntryCardId = 16;
    static constexpr int32_t kEmptyCardId = 17;
    static constexpr const char kEntryPart[] = "with_entry";
    static constexpr const char kEmptyPart[] = "without_entry";

    // `entries[n - 1]` is the source entry of slot n (null or past the end: none); `currentSlot` counts
    // from 1 (0: no slot is current).
    NumberedSlotPanel(MovieClip* clip, const std::vector<const HomeModelItem*>& entries, int currentSlot);
    ~NumberedSlotPanel();
    NumberedSlotPanel(const NumberedSlotPanel&) = delete;
    NumberedSlotPanel& operator=(const NumberedSlotPanel&) = delete;

    int slotCount() const { return slots_; }
    const std::vector<std::unique_ptr<RowItemCard>>& cards() const { return cards_; }

private:
    int slots_ = 0;
    std::vector<std::unique_ptr<RowItemCard>> cards_;
};

} // namespace ql
