// The home screen's per-frame share of the home actions: the attention badges and the cost target
// selection.

#include "app/CostTargetActions.h"
#include "app/HomeMode.h"
#include "app/HomeScreenHolder.h"
#include "home/HomeLogic.h"

namespace ql {

void HomeScreenHolder::updateHomeActions() {
    // The marks change only with the home data or with commands run: counted again when either moved, so
    // a steady frame does no work here.
    const HomeContext* context = home_.context();
    if (context != attentionContext_ || home_.commandsSent() != attentionCommandsSent_) {
        attentionContext_ = context;
        attentionCommandsSent_ = home_.commandsSent();
        attentionMarks = {home_.logic().countAttentionMarks(0), home_.logic().countAttentionMarks(1)};
        ++attentionCounts;
    }
    runTargetPopupCheck(&home_);
}

} // namespace ql
