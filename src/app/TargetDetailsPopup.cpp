/*
 * Turns the two buttons of the details popup into home commands that carry the row given at
 * construction. Without a row the buttons do nothing. The values are a copy made once, so a change
 * of the target while the popup is open does not show.
 */
#include "app/TargetDetailsPopup.h"

#include "app/CostTargetActions.h"
#include "app/PopupButtons.h"
#include "home/HomeCommands.h"
#include "ui/PopupManager.h"

namespace ql {

bool TargetDetailsPopup::onTouchBegin(const TouchEvent& event) {
    if (PopupManager* popups = PopupManager::findInstance()) {
        TransientPopup* bubble = popups->getTransientPopup();
        if (bubble != nullptr && bubble->getKind() == kDismissedBubbleKind) {
            bubble->setClosing();
        }
    }
    HomeActionPopup::onTouchBegin(event);
    return true;
}

TargetDetailsPopup::TargetDetailsPopup(const Values& values) : HomeActionPopup(kKind), values_(values) {
    addIdButton(*this, kReleaseButton);
    addIdButton(*this, kPreviewButton);
}

void TargetDetailsPopup::onActionButton(Button*, int id) {
    if (values_.row == nullptr) {
        return;
    }
    if (id == kReleaseButton) {
        auto command = std::make_unique<ReleaseCostTargetCommand>();
        command->setRow(0, values_.row);
        // Closes only if the command was queued, so a refused release leaves the popup up for
        // another try; the preview below leaves it open either way.
        if (queueHomeCommand(std::move(command), home_)) {
            close();
        }
    } else if (id == kPreviewButton) {
        auto command = std::make_unique<PreviewCostEntryCommand>();
        command->setRow(0, values_.row);
        queueHomeCommand(std::move(command), home_);
    }
}

} // namespace ql
