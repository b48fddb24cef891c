/*
 * Advances float animations one update at a time and retires them when their cycles are used up.
 * Each pass of the manager tells the listeners, adds time to the tween, waits out its delay, then
 * either writes eased values through the target pointers or calls finishCycle, which decides
 * between another round and completion. The tween list, its count and the time of the last pass
 * are shared state, so erasing goes through one helper that keeps the count in step with the list.
 */
#include "core/Tween.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <utility>

namespace ql {

namespace {

// Float to int toward zero, saturating (NaN gives 0), so that a long clock-based phase cannot overflow.
int32_t truncateToInt(float x) {
    if (!(x == x)) {
        return 0;
    }
    // The float constant rounds to 2147483648, and the next smaller float, 2147483520, fits an
    // int, so the cast below stays in range.
    if (x >= 2147483647.0f) {
        return INT32_MAX;
    }
    if (x <= -2147483648.0f) {
        return INT32_MIN;
    }
    return static_cast<int32_t>(x);
}

} // namespace

// ---- Tween

bool Tween::equals(const Tween& other) const {
    if (duration != other.duration || easingType != other.easingType || easingVariant != other.easingVariant) {
        return false;
    }
    // Only the other tween's count decides how much is compared: against a count of 0, matching
    // duration and easing are enough.
    const int32_t n = other.targetCount < 0 ? 0 : other.targetCount;
    if (static_cast<size_t>(n) > targets.size() || static_cast<size_t>(n) > other.targets.size()) {
        return false;
    }
    for (int32_t i = 0; i < n; ++i) {
        if (targets[i].start != other.targets[i].start || targets[i].end != other.targets[i].end) {
            return false;
        }
    }
    return true;
}

int32_t Tween::finishCycle() {
    if (repeat1 < 0 && repeat2 < 0) {
        return repeat1;
    }
    elapsed = 0.0f;
    // Clearing this makes the listeners hear a start again for the next round.
    started = false;
    const size_t n = targetCount < 0 ? 0 : std::min(static_cast<size_t>(targetCount), targets.size());
    for (size_t i = 0; i < n; ++i) {
        TweenTarget& t = targets[i];
        if (yoyo) {
            std::swap(t.start, t.end);
        }
        // After a swap the start is where this round ended, so a 0 to 10 tween writes 10 here;
        // without yoyo it returns to 0.
        if (t.target != nullptr) {
            *t.target = t.start;
        }
    }
    // The larger counter is lowered first, and a tie lowers repeat1: counters 1 and 2 return 1, 0,
    // 0 and then -1, which makes four cycles.
    if (repeat2 > repeat1) {
        --repeat2;
        return repeat1;
    }
    --repeat1;
    return repeat1;
}

// ---- TweenManager

void TweenManager::setEasing(int16_t type, const EasingFunction* easing) {
    if (type < 0) {
        return;
    }
    if (static_cast<size_t>(type) >= easings_.size()) {
        easings_.resize(static_cast<size_t>(type) + 1, nullptr);
    }
    easings_[static_cast<size_t>(type)] = easing;
}

void TweenManager::installStandardEasings() {
    const auto& easings = standardEasings();
    for (size_t type = 0; type < easings.size(); ++type) {
        setEasing(static_cast<int16_t>(type), easings[type]);
    }
}

// The list keeps its elements in place, so the reference survives later additions, and a tween
// added from a callback during update is still reached in that pass.
Tween& TweenManager::add(Tween tween) {
    tweens_.push_back(std::move(tween));
    tweenCount_ = static_cast<int32_t>(tweens_.size());
    return tweens_.back();
}

void TweenManager::addListener(TweenListener* listener) {
    listeners_.push_back(listener);
}

// Only the first match goes, so a listener added twice needs two removals.
void TweenManager::removeListener(TweenListener* listener) {
    for (auto it = listeners_.begin(); it != listeners_.end(); ++it) {
        if (*it == listener) {
            listeners_.erase(it);
            return;
        }
    }
}

std::list<Tween>::iterator TweenManager::erase(std::list<Tween>::iterator it) {
    auto next = tweens_.erase(it);
    tweenCount_ = static_cast<int32_t>(tweens_.size());
    return next;
}

void TweenManager::remove(const Tween& tween) {
    for (auto it = tweens_.begin(); it != tweens_.end(); ++it) {
        if (it->equals(tween)) {
            erase(it);
            return;
        }
    }
}

void TweenManager::update(int64_t now) {
    // Zero stands for no earlier time, so the first pass gets a difference of 0. Clearing it when
    // the last tween completes keeps the idle gap out of the next tween's time.
    if (lastTime_ == 0) {
        lastTime_ = now;
    }
    tweenCount_ = static_cast<int32_t>(tweens_.size());
    // The 32-bit difference of the time stamps.
    const auto delta = static_cast<float>(
        static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(now) - static_cast<uint64_t>(lastTime_))));

    for (auto it = tweens_.begin(); it != tweens_.end();) {
        Tween& tween = *it;
        if (!tween.started) {
            for (size_t i = 0; i < listeners_.size(); ++i) {
                listeners_[i]->onTweenStart(tween);
            }
            tween.started = true;
        }
        for (size_t i = 0; i < listeners_.size(); ++i) {
            listeners_[i]->onTweenUpdate(tween);
        }
        if (tween.onUpdate != nullptr) {
            tween.onUpdate();
        }
        tween.elapsed += tween.clockBased ? delta : 1.0f;

        // The comparison is strict and the surplus is dropped: with a delay of 0 counted in
        // updates, the first update only sets running and the second writes step 1.
        if (!tween.running) {
            if (tween.elapsed > tween.delay) {
                tween.running = true;
                tween.elapsed = 0.0f;
            }
            ++it;
            continue;
        }

        const int32_t step = truncateToInt(tween.elapsed);
        const int32_t steps = truncateToInt(tween.duration);
        // A tween without targets has nothing to write and ends its cycle on the first update
        // after the delay, whatever its duration.
        if (step < steps && tween.targetCount >= 1) {
            if (tween.elapsed < tween.duration) {
                const EasingFunction* easing =
                    static_cast<size_t>(tween.easingType) < easings_.size() && tween.easingType >= 0
                        ? easings_[static_cast<size_t>(tween.easingType)]
                        : nullptr;
                const size_t n = std::min(static_cast<size_t>(tween.targetCount), tween.targets.size());
                for (size_t i = 0; i < n; ++i) {
                    const TweenTarget& t = tween.targets[i];
                    if (t.target == nullptr) {
                        continue;
                    }
                    *t.target = easing != nullptr ? easing->evaluate(tween.easingVariant, static_cast<float>(step),
                                                                     t.start, t.end - t.start,
                                                                     static_cast<float>(steps))
                                                  : 0.0f;
                }
            }
            ++it;
            continue;
        }

        if (tween.finishCycle() >= 0) {
            // Plays again from the next update; it stays running, so the delay is not waited again.
            ++it;
            continue;
        }
        for (size_t i = 0; i < listeners_.size(); ++i) {
            listeners_[i]->onTweenComplete(tween);
        }
        if (tween.onComplete != nullptr) {
            const TweenCallback complete = tween.onComplete;
            complete();
            tween.onComplete = nullptr;
            tween.onUpdate = nullptr;
        }
        // The completed tween itself leaves the list (not merely the first one equal to it, which may be
        // another tween still running).
        it = erase(it);
        if (tweenCount_ == 0) {
            lastTime_ = 0;
        }
    }
    if (lastTime_ != 0) {
        lastTime_ = now;
    }
}

} // namespace ql
