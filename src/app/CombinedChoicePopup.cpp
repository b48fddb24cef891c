#include "app/CombinedChoicePopup.h"

#include "app/HomePopupActions.h"
#include "app/PopupButtons.h"

namespace ql {

CombinedChoicePopup::CombinedChoicePopup(int32_t currentIndex, int32_t doneCount, int32_t tierCount)
    : HomeActionPopup(kKind), currentIndex_(currentIndex), doneCount_(doneCount), tierCount_(tierCount) {
    addIdButton(*this, kOpenCurrentButton);
}

void CombinedChoicePopup::onActionButton(Button*, int id) {
    if (id == kOpenCurrentButton) {
        openCombinedEntryPopup(currentIndex_, home_);
    }
}

} // namespace ql
