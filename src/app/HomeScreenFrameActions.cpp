// The home screen's per-frame share of the home actions: the attention badges, the open target popup and
// the cost target selection.

#include "app/CostTargetActions.h"
#include "app/HomeMode.h"
#include "app/HomeScreenHolder.h"
#include "app/TargetPopup.h"
#include "home/HomeLogic.h"
#include "ui/PopupManager.h"

namespace ql {

void HomeScreenHolder::updateHomeActions() {
    // The marks change only with the home data, the model's changes or commands sent: counted again when
    // one of them moved, so a steady frame does no work here.
    const HomeContext* context = home_.context();
    if (context != attentionContext_ || home_.commandsSent() != attentionCommandsSent_ ||
        modelChanges != attentionModelChanges_) {
        attentionContext_ = context;
        attentionCommandsSent_ = home_.commandsSent();
        attentionModelChanges_ = modelChanges;
        attentionMarks = {home_.logic().countAttentionMarks(0), home_.logic().countAttentionMarks(1)};
        ++attentionCounts;
        // An open target popup follows the list, and announces a milestone its target passed.
        const PopupManager* popups = PopupManager::findInstance();
        if (auto* view =
                popups != nullptr ? queryPopupInterface<TargetPopup>(popups->findPopupByType(TargetPopup::kKind)) : nullptr) {
            refreshTargetList(*view, &home_);
            checkMilestone(*view, &home_);
        }
    }
    runTargetPopupCheck(&home_);
}

} // namespace ql
