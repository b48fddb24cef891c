/*
 * Connects one confirm button to confirmRowChoice, which receives the popup itself and can read
 * both rows from it; other button ids do nothing.
 */
#include "app/RowChoicePopup.h"

#include "app/HomePopupActions.h"
#include "app/PopupButtons.h"

namespace ql {

RowChoicePopup::RowChoicePopup(const GameData* first, const GameData* second)
    : HomeActionPopup(kKind), first_(first), second_(second) {
    addIdButton(*this, kConfirmButton);
}

void RowChoicePopup::onActionButton(Button*, int id) {
    if (id == kConfirmButton) {
        confirmRowChoice(*this, home_);
    }
}

} // namespace ql
