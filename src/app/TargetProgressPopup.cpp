/*
 * Closes itself once its button has queued the spending of the pool; with an empty pool or a
 * refused command it stays open. The amounts are those given at construction.
 */
#include "app/TargetProgressPopup.h"

#include "app/CostTargetActions.h"
#include "app/PopupButtons.h"
#include "home/HomeCommands.h"

namespace ql {

TargetProgressPopup::TargetProgressPopup(int mode, const GameData* row, int32_t progress, int32_t price, int32_t pool)
    : HomeActionPopup(kKind), mode_(mode), row_(row), progress_(progress), price_(price), pool_(pool) {
    addIdButton(*this, kSpendButton);
}

void TargetProgressPopup::onActionButton(Button*, int id) {
    if (id == kSpendButton && pool_ > 0 && queueHomeCommand(std::make_unique<SpendCostPoolCommand>(), home_)) {
        close();
    }
}

} // namespace ql
