/*
 * Keeps the ids of the touches that are down in a fixed set of slots, where -1 marks a free one,
 * and passes begin, move and end on to the registered receivers in list order. A move or an end
 * whose id holds no slot is dropped.
 */
#include "app/TouchDispatcher.h"

#include <algorithm>

namespace ql {

void TouchDispatcher::init() {
    receivers_.clear();
    slots_.fill(-1);
}

void TouchDispatcher::addReceiver(ITouchReceiver* receiver) {
    if (receiver != nullptr) {
        receivers_.push_back(receiver);
    }
}

void TouchDispatcher::removeReceiver(ITouchReceiver* receiver) {
    auto it = std::find(receivers_.begin(), receivers_.end(), receiver);
    if (it == receivers_.end()) {
        return;
    }
    // Free slots are passed on too, so a receiver has to accept -1 as an id here.
    for (const int touchId : slots_) {
        receiver->onTouchCancelled(touchId);
    }
    // Found again: a cancel notification may have changed the list.
    it = std::find(receivers_.begin(), receivers_.end(), receiver);
    if (it != receivers_.end()) {
        receivers_.erase(it);
    }
}

bool TouchDispatcher::hasReceiver(const ITouchReceiver* receiver) const {
    return std::find(receivers_.begin(), receivers_.end(), receiver) != receivers_.end();
}

template <typename F>
void TouchDispatcher::notify(F&& call) {
    // A copy is walked, as a receiver may add or remove receivers during its call, which would
    // invalidate the iterators of the member list.
    const std::vector<ITouchReceiver*> receivers = receivers_;
    for (ITouchReceiver* receiver : receivers) {
        // A receiver removed by an earlier one in this pass is not called any more.
        if (hasReceiver(receiver)) {
            call(receiver);
        }
    }
}

void TouchDispatcher::touchBegan(int touchId) {
    // With no free slot the touch is ignored; a negative id could be mistaken for a free slot's
    // mark.
    auto free = std::find(slots_.begin(), slots_.end(), -1);
    if (free == slots_.end() || touchId < 0) {
        return;
    }
    *free = touchId;
    notify([touchId](ITouchReceiver* r) { r->onTouch1(touchId); });
}

void TouchDispatcher::touchMoved(int touchId) {
    if (std::find(slots_.begin(), slots_.end(), touchId) == slots_.end() || touchId < 0) {
        return;
    }
    notify([touchId](ITouchReceiver* r) { r->onTouch2(touchId); });
}

void TouchDispatcher::touchEnded(int touchId) {
    auto slot = std::find(slots_.begin(), slots_.end(), touchId);
    if (slot == slots_.end() || touchId < 0) {
        return;
    }
    *slot = -1;
    notify([touchId](ITouchReceiver* r) { r->onTouch3(touchId); });
}

} // namespace ql
