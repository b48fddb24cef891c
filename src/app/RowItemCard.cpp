/*
 * Puts a placeholder item's button in the place of a named clip child, and does so for both parts
 * of every numbered slot of a panel. NumberedSlotPanel finds the slots and makes two cards for
 * each; a RowItemCard builds the item, swaps the button in, and takes it out again when destroyed.
 * The clip owns the button while the card owns the item the button points to, so the button must
 * go first.
 */
#include "app/RowItemCard.h"

#include <string>

#include "core/LocalizedText.h"
#include "core/Log.h"
#include "data/GameData.h"
#include "home/HomeModel.h"
#include "net/MessageRecord.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

namespace ql {

HomeItemButton::HomeItemButton(RowItemCard* owner, const GameData* row, const HomeModelItem* item, int32_t mode,
                               int32_t first, int32_t second)
    : owner_(owner), row_(row), item_(item), mode_(mode), first_(first), second_(second) {
    if (owner_ == nullptr) {
        reportError("home item button without an owner", true);
    }
    // The row passed in wins over the item's row; with neither, or without a localized text, the
    // caption stays empty.
    const GameData* shown = row_ != nullptr ? row_ : (item_ != nullptr ? item_->row : nullptr);
    if (shown != nullptr) {
        if (const String* name = localize(shown->getTextKey())) {
            caption_ = *name;
        }
    }
}

RowItemCard::RowItemCard(MovieClip* ownerClip, const HomeModelItem* sourceEntry, int32_t table63Id, bool current)
    : ownerClip_(ownerClip), current_(current) {
    MovieClip* child = ownerClip_ != nullptr ? ownerClip_->findMovieClip(kChildName) : nullptr;
    // The parent must be a MovieClip, because the swap below casts to it and calls its
    // replaceChild.
    if (child == nullptr || child->getParent() == nullptr || !child->getParent()->isMovieClip()) {
        return;
    }
    child->gotoAndStopAtLabel(kChildFrameLabel);
    item_ = makePlaceholderItem(table63Id, sourceEntry != nullptr ? sourceEntry->row : nullptr);
    auto made = std::make_unique<HomeItemButton>(this, item_->row, item_.get(), 1, 0, 0);
    // Taken before the move, which leaves the unique_ptr empty.
    HomeItemButton* button = made.get();
    auto* parent = static_cast<MovieClip*>(child->getParent());
    // The button takes the child's matrix, colour and display index; the child is freed here.
    std::unique_ptr<DisplayObject> replaced = parent->replaceChild(child, std::move(made));
    if (replaced == nullptr) {
        item_.reset(); // not an instance of its clip: nothing was put in place
        return;
    }
    replaced.reset();
    // Set only once the swap has worked, so the destructor never looks for a button that was not
    // put in place.
    button_ = button;
    button_->setName(String(kChildName));
    button_->setInteractive(false);
    refreshTextFieldsRecursive(button_, false, false, false);
}

RowItemCard::~RowItemCard() {
    if (button_ != nullptr) {
        DisplayObject* parent = button_->getParent();
        if (parent != nullptr && parent->isMovieClip()) {
            // The clip hands ownership back and reset frees the button here, while the item it
            // points to still exists.
            static_cast<MovieClip*>(parent)->removeChildInstance(button_).reset();
        }
        button_ = nullptr;
    }
    item_.reset();
    ownerClip_ = nullptr;
    current_ = false;
}

NumberedSlotPanel::NumberedSlotPanel(MovieClip* clip, const std::vector<const HomeModelItem*>& entries,
                                     int currentSlot) {
    if (clip == nullptr) {
        return;
    }
    // Stops at the first gap: a clip with slot_1, slot_2 and slot_4 has two slots.
    for (int n = 1;; ++n) {
        const std::string name = "slot_" + std::to_string(n);
        MovieClip* slot = clip->findMovieClip(name.c_str());
        if (slot == nullptr) {
            break;
        }
        slots_ = n;
        const bool current = n == currentSlot;
        // Slots count from 1 and entries from 0; with 2 entries, slot 3 gets no source.
        const HomeModelItem* source =
            static_cast<size_t>(n) <= entries.size() ? entries[static_cast<size_t>(n) - 1] : nullptr;
        // A part that is not found gives a card that stays empty, so there are two cards per slot
        // in any case: those of slot 3 are at indexes 4 and 5.
        cards_.push_back(std::make_unique<RowItemCard>(slot->findMovieClip(kEntryPart), source, kEntryCardId, current));
        cards_.push_back(std::make_unique<RowItemCard>(slot->findMovieClip(kEmptyPart), nullptr, kEmptyCardId, current));
    }
}

// The cards go last built first, so each button leaves a clip that is still whole.
NumberedSlotPanel::~NumberedSlotPanel() {
    // Popped one by one because a vector's own destructor promises no order for its elements.
    while (!cards_.empty()) {
        cards_.pop_back();
    }
}

} // namespace ql

