#pragma once

#include <cstdint>
#include <memory>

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

} // namespace ql
