/*
 * Keeps one entry per pointer and compares each incoming sample with it, so listeners hear only of
 * differences. updatePointer finds or adds the entry, shifts its current values to the previous
 * ones and then asks the listeners in the order they were added. An entry stays until forget
 * removes it.
 */
#include "shell/PointerTracker.h"

#include <algorithm>
#include <chrono>

namespace ql {

PointerTracker::PointerTracker(bool usesPressure)
    : usesPressure_(usesPressure), clock_([] {
          return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
      }) {}

void PointerTracker::addListener(Listener listener) {
    // An empty function is dropped here because updatePointer calls the stored listeners without
    // testing them.
    if (listener) listeners_.push_back(std::move(listener));
}

void PointerTracker::setClock(std::function<double()> clock) {
    if (clock) clock_ = std::move(clock);
}

bool PointerTracker::updatePointer(int pointer, float x, float y, float pressure) {
    auto it = std::find_if(pointers_.begin(), pointers_.end(),
                           [pointer](const TrackedPointer& tracked) { return tracked.pointer == pointer; });
    if (it == pointers_.end()) {
        // Only a new pointer can be refused: with 32 held, a 33rd gets false until forget frees a
        // place.
        if (pointers_.size() >= kMaxPointers) return false;
        TrackedPointer fresh;
        fresh.pointer = pointer;
        fresh.firstSeen = clock_();
        pointers_.push_back(fresh);
        it = pointers_.end() - 1;
    }
    TrackedPointer& tracked = *it;
    const bool moved = tracked.x != x || tracked.y != y;
    // Without usesPressure_, a different pressure alone is no change; it is stored with the next
    // move.
    const bool pressed = usesPressure_ && tracked.pressure != pressure;
    if (!moved && !pressed) return false;
    tracked.previousX = tracked.x;
    tracked.previousY = tracked.y;
    tracked.previousPressure = tracked.pressure;
    tracked.x = x;
    tracked.y = y;
    tracked.pressure = pressure;
    tracked.lastChange = clock_();
    // A copy: a listener may forget the pointer while it is asked.
    const TrackedPointer change = tracked;
    for (const Listener& listener : listeners_) {
        if (listener(change)) break;
    }
    return true;
}

void PointerTracker::forget(int pointer) {
    pointers_.erase(std::remove_if(pointers_.begin(), pointers_.end(),
                                   [pointer](const TrackedPointer& tracked) { return tracked.pointer == pointer; }),
                    pointers_.end());
}

// The result points into the vector, so it holds only until a pointer is added or forgotten.
const TrackedPointer* PointerTracker::find(int pointer) const {
    for (const TrackedPointer& tracked : pointers_) {
        if (tracked.pointer == pointer) return &tracked;
    }
    return nullptr;
}

} // namespace ql
