#include "ui/PanelOperations.h"

#include "ui/DisplayObject.h"
#include "ui/TweenAction.h"

namespace ql {

void popInTarget(PopInHolder& holder) {
    if (holder.target == nullptr) {
        return;
    }
    holder.sequence.reset();
    auto sequence = std::make_unique<ActionSequence>();
    const int32_t scale = static_cast<int32_t>(TweenProperty::kScale);
    sequence->add(std::make_unique<TweenAction>(scale, kPopInGrowSeconds, holder.target, kPopInFromScale, kPopInPeakScale,
                                                true, tween_easing::kQuadratic, tween_easing::kInToo));
    sequence->add(std::make_unique<TweenAction>(scale, kPopInSettleSeconds, holder.target, kPopInPeakScale, 1.0f, true,
                                                tween_easing::kQuadratic, tween_easing::kOut));
    holder.target->setVisible(false);
    holder.sequence = std::move(sequence);
}

LinkHandler& getLinkHandler() {
    static LinkHandler handler;
    return handler;
}

} // namespace ql
