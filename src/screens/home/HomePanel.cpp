/*
 * Fills the numbered slots of a panel's clip with buttons for the rows that selectSavedTable40Rows
 * picks. The fill runs on the change into item mode: it gathers the objects now in the slots,
 * placeholders at first and its own earlier buttons later, and swaps them for new ones through the
 * parent clip. The clip owns what is placed in it, while itemButtons only remembers the objects in
 * slot order so that the next fill can find them.
 */
#include "screens/home/HomePanel.h"

#include "core/LocalizedText.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/SavedTable40Rows.h"
#include "data/rows/CellRowsGroup1.h"
#include "ui/MovieClip.h"

namespace ql {

namespace {

constexpr int kItemRowTable = 40;
constexpr int kItemVariantTable = 52;
constexpr int32_t kVariantBaseKind = 8;

// The first row of table 40 of kind 8, in row order; null when there is none.
const GameData* firstKind8Row() {
    const DataTable* table = DataTables::getTable(kItemRowTable);
    const int count = table != nullptr ? table->rowCount() : 0;
    for (int i = 0; i < count; ++i) {
        const auto* row = dynamic_cast<const Table40Data*>(table->rowAt(i));
        if (row != nullptr && row->getKind() == kVariantBaseKind) {
            return row;
        }
    }
    return nullptr;
}

} // namespace

RowItemButton::RowItemButton(const GameData* row40, const GameData* row52, HomePanel* owner)
    : row40_(row40), row52_(row52), owner_(owner) {
    const GameData* shown = row52_ != nullptr ? row52_ : row40_;
    if (shown != nullptr) {
        if (const String* name = localize(shown->getTextKey())) {
            caption_ = *name;
        }
    }
}

HomePanel::~HomePanel() {
    // Frees the list of pointers only; the buttons stay in the clip, which outlives the panel.
    itemButtons.reset();
    clip = nullptr;
}

void HomePanel::refresh(int32_t newMode) {
    // Worked out before mode is overwritten. Calling refresh(1) twice fills once, while going 1,
    // 0, 1 fills twice.
    const bool entering = newMode == kItemMode && mode != kItemMode;
    mode = newMode;
    if (entering) {
        fillItemSlots();
    }
}

void HomePanel::fillItemSlots() {
    if (clip == nullptr) {
        return;
    }
    Array<DisplayObject*> slots(10);
    // The old pointers are copied out before the list is dropped, since they are the slots to
    // replace.
    if (itemButtons != nullptr) {
        for (int i = 0; i < itemButtons->count(); ++i) {
            slots.add((*itemButtons)[i]);
        }
        itemButtons.reset();
    } else {
        for (int i = 1; i <= kMaxItemSlots; ++i) {
            MovieClip* child = clip->findMovieClipByString(String::format(kItemSlotFormat, i));
            // The first gap ends the search: with item_1, item_2 and item_4 in the clip, only two
            // slots are found.
            if (child == nullptr) {
                break;
            }
            slots.add(child);
        }
    }
    const int n = slots.count();
    itemButtons = std::make_unique<Array<DisplayObject*>>(n);
    Array<GameData*> rows(n);
    selectSavedTable40Rows(rows, n);
    const GameData* r8 = firstKind8Row();
    const int filled = rows.count() < n ? rows.count() : n;
    for (int i = 0; i < filled; ++i) {
        const GameData* row = rows[i];
        // Stays null for a null row or one from another table, which the check below treats as a
        // slot to keep.
        std::unique_ptr<RowItemButton> button;
        if (row != nullptr && row->getTableId() == kItemRowTable) {
            button = std::make_unique<RowItemButton>(row, nullptr, this);
        } else if (row != nullptr && row->getTableId() == kItemVariantTable) {
            button = std::make_unique<RowItemButton>(r8, row, this);
        }
        DisplayObject* old = slots[i];
        DisplayObject* parent = old != nullptr ? old->getParent() : nullptr;
        if (button == nullptr || parent == nullptr || !parent->isMovieClip()) {
            // No button for this row: the slot keeps its object, and the next fill still finds it.
            if (old != nullptr) {
                itemButtons->add(old);
            }
            continue;
        }
        // Taken before the move into replaceChild, which leaves button empty.
        DisplayObject* placed = button.get();
        // The button takes the slot's matrix, colour and index; the old slot object is deleted here.
        std::unique_ptr<DisplayObject> replaced = static_cast<MovieClip*>(parent)->replaceChild(old, std::move(button));
        if (replaced == nullptr) {
            itemButtons->add(old); // not an instance of its clip: the slot stays as it was
            continue;
        }
        replaced.reset();
        itemButtons->add(placed);
    }
}

} // namespace ql
