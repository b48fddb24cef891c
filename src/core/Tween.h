#pragma once

#include "core/Easing.h"

#include <cstdint>
#include <list>
#include <vector>

// A runner that animates float values over time. Each Tween drives target floats from a start value to an
// end value along an easing curve, after an optional delay, optionally repeating and reversing (yoyo).
// The owner calls TweenManager::update once per frame; the manager writes the eased values straight into
// the target floats. Not safe for concurrent use; runs on the thread that owns the manager.

namespace ql {

struct TweenTarget {
    float* target = nullptr; // the animated float; null entries are skipped
    float end = 0;
    float start = 0;
};

// The tween runner takes any easing family (core/Easing.h) by the variant numbers 0, 1 and 2.
using EasingFunction = Easing;

using TweenCallback = void (*)();

struct Tween {
    std::vector<TweenTarget> targets;
    int32_t targetCount = 0; // how many of the targets are animated
    float duration = 0;      // time units: clock units when clock-based, else updates
    int16_t easingType = 0;  // index of the manager's easing object
    int16_t easingVariant = 0;
    float delay = 0;         // time units before the tween starts running
    float elapsed = 0;       // time units in the current phase
    bool clockBased = false; // elapsed advances by the clock difference, else by 1 per update
    bool started = false;
    bool running = false;    // the delay has passed
    bool yoyo = false;       // start and end swap at the end of every cycle
    int32_t repeat1 = -1;    // repeat counters R1, R2 (negative = none)
    int32_t repeat2 = -1;
    TweenCallback onComplete = nullptr;
    TweenCallback onUpdate = nullptr;

    // Same duration, easing type and variant, and the same start and end values for the other tween's
    // first targetCount targets. Target pointers, delay, flags, counters and callbacks are not compared.
    bool equals(const Tween& other) const;
    // Ends one cycle; negative when the tween is complete. R1 + max(R2, 0) + 1 cycles in all when R1 >= 0,
    // one when R1 < 0.
    int32_t finishCycle();
};

class TweenListener {
public:
    virtual ~TweenListener() = default;
    virtual void onTweenStart(Tween& tween) = 0;
    virtual void onTweenUpdate(Tween& tween) = 0;
    virtual void onTweenComplete(Tween& tween) = 0;
};

class TweenManager {
public:
    // The easing object of a type (not owned; null removes it). A tween whose type has no easing object
    // writes 0 into its targets, like an unknown variant.
    void setEasing(int16_t type, const EasingFunction* easing);
    // The shared easing objects as types 0 to 10, in EasingKind order (a tween's easingType is then an
    // EasingKind).
    void installStandardEasings();

    // Adds a tween at the end of the list; returns the stored copy (valid until it is removed).
    Tween& add(Tween tween);
    void addListener(TweenListener* listener);
    void removeListener(TweenListener* listener);

    // Advances every tween by the time since the previous update (the first update advances by 0).
    void update(int64_t now);
    // Removes the first tween that equals the given one; nothing when none does.
    void remove(const Tween& tween);

    int32_t tweenCount() const { return tweenCount_; }
    int64_t lastTime() const { return lastTime_; }
    const std::list<Tween>& tweens() const { return tweens_; }

private:
    std::list<Tween>::iterator erase(std::list<Tween>::iterator it);

    std::vector<const EasingFunction*> easings_;
    int64_t lastTime_ = 0;
    std::list<Tween> tweens_;
    std::vector<TweenListener*> listeners_;
    int32_t tweenCount_ = 0;
};

} // namespace ql
