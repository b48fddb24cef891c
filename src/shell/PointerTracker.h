#pragma once

#include <functional>
#include <vector>

// Pointer tracking: per pointer the time it was first seen, its current and previous position and
// pressure, and the time of its last change. A change (a new position, or a new pressure when the tracker
// uses pressure) is offered to the listeners in order until one handles it; a repeat of the same values is
// no change. The shell runs the window's pointer moves through it, so a move to where the pointer already
// was reaches no one. Main thread only.

namespace ql {

struct TrackedPointer {
    int pointer = 0;
    double firstSeen = 0.0;
    double lastChange = 0.0;
    float x = 0.0f;
    float y = 0.0f;
    float pressure = 0.0f;
    float previousX = 0.0f;
    float previousY = 0.0f;
    float previousPressure = 0.0f;
};

class PointerTracker {
public:
    // True when the listener handled the change (the later ones are not asked).
    using Listener = std::function<bool(const TrackedPointer&)>;
    // A tracker holds at most this many pointers; a pointer beyond them is not tracked.
    static constexpr size_t kMaxPointers = 32;

    explicit PointerTracker(bool usesPressure = false);
    void addListener(Listener listener);
    // Seconds of the clock the times are read from (the process's steady clock by default).
    void setClock(std::function<double()> clock);

    // True when the values were a change (whether or not a listener handled it).
    bool updatePointer(int pointer, float x, float y, float pressure);
    // The pointer is lifted: it is forgotten.
    void forget(int pointer);
    const TrackedPointer* find(int pointer) const;
    size_t count() const { return pointers_.size(); }

private:
    bool usesPressure_;
    std::function<double()> clock_;
    std::vector<Listener> listeners_;
    std::vector<TrackedPointer> pointers_;
};

} // namespace ql
