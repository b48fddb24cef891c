#include "app/RowChoicePopup.h"

#include "app/HomePopupActions.h"
#include "app/PopupButtons.h"

namespace ql {

RowChoicePopup::RowChoicePopup(const GameData* first, const GameData* second)
    : Popup(kKind), first_(first), second_(second) {
    addIdButton(*this, kConfirmButton);
}

bool RowChoicePopup::press(int id) {
    return pressPopupButton(*this, id);
}

void RowChoicePopup::onActionButton(Button*, int id) {
    if (id == kConfirmButton) {
        confirmRowChoice(*this, home_);
    }
}

} // namespace ql
