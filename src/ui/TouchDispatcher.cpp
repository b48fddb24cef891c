/*
 * Keeps a fixed table of slots, one for each touch that is down, and turns the platform's reports
 * into events for the registered receivers. A report finds its slot by touch id, updates or frees
 * it, and then sends a copy of the event through notify, or through offer when one receiver may
 * take it. The slot is changed before any receiver runs, so a receiver that calls back into the
 * dispatcher meets the new state. Moves, ends and cancels of an id that did not begin here are
 * dropped.
 */
#include "ui/TouchDispatcher.h"

#include <algorithm>

#include "core/Time.h"

namespace ql {

namespace {

// A slot that holds no touch: its id is -1, which no platform touch has.
TouchEvent freeSlot() {
    // A new TouchEvent has touch id 1, which would read as a touch that is down, so the id must be
    // overwritten.
    TouchEvent slot;
    slot.touchId = -1;
    return slot;
}

} // namespace

void TouchDispatcher::init() {
    // The receivers are dropped without a cancel notification, and pressureCounts_ keeps its
    // value.
    receivers_.clear();
    for (TouchEvent& slot : slots_) {
        slot = freeSlot();
    }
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
    // The slots stay taken: the touches go on for the other receivers.
    for (const TouchEvent& slot : slots_) {
        receiver->onTouchCancelled(slot.touchId);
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

int TouchDispatcher::findSlot(int touchId) const {
    // An id of -1 finds the first free slot, so callers must turn negative ids away before they
    // look up a touch.
    for (int i = 0; i < kSlotCount; ++i) {
        if (slots_[static_cast<size_t>(i)].touchId == touchId) {
            return i;
        }
    }
    return -1;
}

template <typename F>
void TouchDispatcher::notify(F&& call) {
    // The copy keeps its capacity, so a steady stream of touches allocates nothing. A nested dispatch
    // (a receiver that feeds a touch back in) gets a list of its own.
    std::vector<ITouchReceiver*> receivers;
    receivers.swap(scratch_);
    // A receiver added during the pass is not in this copy and first hears of the next event.
    receivers.assign(receivers_.begin(), receivers_.end());
    for (ITouchReceiver* receiver : receivers) {
        // A receiver removed by an earlier one in this pass is not called any more.
        if (hasReceiver(receiver)) {
            call(receiver);
        }
    }
    receivers.clear();
    // The buffer goes back unless a nested pass has left one at least as large.
    if (scratch_.capacity() < receivers.capacity()) {
        scratch_.swap(receivers);
    }
}

template <typename F>
bool TouchDispatcher::offer(F&& call) {
    bool taken = false;
    notify([&taken, &call](ITouchReceiver* r) {
        // notify still walks the rest of the list after a take; the test turns those calls into
        // nothing.
        if (!taken) taken = call(r);
    });
    return taken;
}

TouchEvent makePointerEvent(float x, float y) {
    TouchEvent event;
    event.x = event.previousX = event.startX = x;
    event.y = event.previousY = event.startY = y;
    event.time = event.previousTime = getTimeTicks();
    event.phase = 1;
    return event;
}

void TouchDispatcher::touchBegan(int touchId, float x, float y, float pressure) {
    if (touchId < 0 || findSlot(touchId) >= 0) {
        return;
    }
    const int free = findSlot(-1);
    if (free < 0) {
        return;
    }
    TouchEvent& slot = slots_[static_cast<size_t>(free)];
    // This assignment resets the whole slot, the id to 1 included, so the id and pressure have to
    // be set after it.
    slot = makePointerEvent(x, y);
    slot.startTime = slot.time;
    slot.touchId = touchId;
    slot.pressure = pressure;
    // A copy, because a receiver may end this touch during the call and so free the slot.
    const TouchEvent event = slot;
    offer([&event](ITouchReceiver* r) { return r->offerTouchBegan(event); });
}

bool TouchDispatcher::touchMoved(int touchId, float x, float y, float pressure) {
    const int index = touchId < 0 ? -1 : findSlot(touchId);
    if (index < 0) {
        return false;
    }
    TouchEvent& slot = slots_[static_cast<size_t>(index)];
    // Done before the test for a change: a first move at the begin's own position sets the phase
    // and move time but is not offered.
    if (slot.phase != 2) {
        slot.moveTime = getTimeTicks();
        slot.phase = 2;
    }
    const bool changed = x != slot.x || y != slot.y || (pressureCounts_ && pressure != slot.pressure);
    if (!changed) {
        return false;
    }
    // The old values shift back before the new ones go in: a touch that begins at x 10 and moves
    // to 14, then 20, reports previousX 14, x 20 and startX 10.
    slot.previousTime = slot.time;
    slot.time = getTimeTicks();
    slot.previousX = slot.x;
    slot.previousY = slot.y;
    slot.x = x;
    slot.y = y;
    slot.pressure = pressure;
    const TouchEvent event = slot;
    return offer([&event](ITouchReceiver* r) { return r->offerTouchMoved(event); });
}

void TouchDispatcher::touchEnded(int touchId, float x, float y) {
    const int index = touchId < 0 ? -1 : findSlot(touchId);
    if (index < 0) {
        return;
    }
    TouchEvent event = slots_[static_cast<size_t>(index)];
    event.previousX = event.x;
    event.previousY = event.y;
    event.x = x;
    event.y = y;
    event.previousTime = event.time;
    event.time = getTimeTicks();
    event.endTime = event.time;
    event.phase = 3;
    // Freed before the receivers run, so one of them may begin a touch with the same id at once.
    slots_[static_cast<size_t>(index)] = freeSlot();
    bool taken = false;
    // notify instead of offer, since the receivers after the taker still need a call.
    notify([&event, &taken](ITouchReceiver* r) {
        if (taken) {
            r->onTouchCancelled(event.touchId);
        } else {
            taken = r->offerTouchEnded(event);
        }
    });
}

void TouchDispatcher::touchEnded(int touchId) {
    const int index = touchId < 0 ? -1 : findSlot(touchId);
    if (index < 0) {
        return;
    }
    const TouchEvent& slot = slots_[static_cast<size_t>(index)];
    // The position is passed by value, so it survives the freeing of the slot inside the call.
    touchEnded(touchId, slot.x, slot.y);
}

void TouchDispatcher::touchCancelled(int touchId) {
    const int index = touchId < 0 ? -1 : findSlot(touchId);
    if (index < 0) {
        return;
    }
    slots_[static_cast<size_t>(index)] = freeSlot();
    notify([touchId](ITouchReceiver* r) { r->onTouchCancelled(touchId); });
}

} // namespace ql
