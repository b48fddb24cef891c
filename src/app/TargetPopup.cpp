/*
 * Lists the entries of one group and turns button presses into home commands or further popups.
 * rebuild fills items_ and picks current_, selectIndex moves it, and the select button acts on
 * that item, while the remove button asks the home's list for its target. The popup itself changes
 * no target; it queues commands.
 */
#include "app/TargetPopup.h"

#include "app/CostTargetActions.h"
#include "app/PopupButtons.h"
#include "data/GameData.h"
#include "home/HomeCommands.h"
#include "home/HomeContext.h"

namespace ql {

TargetPopup::TargetPopup() : HomeActionPopup(kKind) {
    for (int id : {kSelectButton, kRemoveButton, kDetailsButton, kProgressButton, kSpendButton}) {
        addIdButton(*this, id);
    }
}

void TargetPopup::rebuild(int32_t group, const std::vector<SelectionChoice*>& entries, const GameData* current) {
    group_ = group;
    items_.clear();
    current_ = -1;
    for (const SelectionChoice* entry : entries) {
        if (entry == nullptr) {
            continue;
        }
        // The test for current_ < 0 keeps the first match when a row occurs twice. The index
        // counts items_, not entries, so skipped null entries do not shift it: null, A, B with B
        // current gives 1.
        if (current_ < 0 && current != nullptr && entry->row == current) {
            current_ = static_cast<int>(items_.size());
        }
        items_.push_back({entry->row, entry->getClass()});
    }
    if (current_ < 0 && !items_.empty()) {
        current_ = 0;
    }
    ++rebuilds_;
}

void TargetPopup::refreshInPlace() {
    ++inPlaceRefreshes_;
}

const TargetPopup::Item* TargetPopup::currentItem() const {
    return current_ >= 0 && current_ < static_cast<int>(items_.size()) ? &items_[static_cast<size_t>(current_)]
                                                                       : nullptr;
}

bool TargetPopup::selectIndex(int index) {
    if (index < 0 || index >= static_cast<int>(items_.size())) {
        return false;
    }
    current_ = index;
    return true;
}

// Remembers the global id rather than the row pointer, so a later comparison needs no live row; a
// null row is stored as -1.
void TargetPopup::showRow(const GameData* row, int32_t percent) {
    storedRowId_ = row != nullptr ? row->getGlobalId() : -1;
    storedPercent_ = percent;
}

Button* TargetPopup::findButton(int id) const {
    return findPopupButton(*this, id);
}

void TargetPopup::onActionButton(Button*, int id) {
    const Item* item = currentItem();
    switch (id) {
    case kSelectButton:
        if (item != nullptr && item->row != nullptr) {
            auto command = std::make_unique<SelectCostTargetCommand>();
            command->setRow(0, item->row);
            queueHomeCommand(std::move(command), home_);
        }
        break;
    case kRemoveButton: {
        // The target comes from the list at the time of the press, as the item on show may be
        // another one.
        const HomeSelections* list = currentCostList(home_);
        const SelectionChoice* target = list != nullptr ? list->target() : nullptr;
        if (target != nullptr && target->row != nullptr) {
            auto command = std::make_unique<RemoveCostTargetCommand>();
            command->setRow(0, target->row);
            queueHomeCommand(std::move(command), home_);
        }
        break;
    }
    case kDetailsButton:
        openTargetDetailsPopup(home_);
        break;
    case kProgressButton:
        openTargetProgressPopup(0, home_);
        break;
    case kSpendButton:
        queueHomeCommand(std::make_unique<SpendCostPoolCommand>(), home_);
        break;
    default:
        break;
    }
}

} // namespace ql
