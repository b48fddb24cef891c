/*
 * Ages a list of timed steps by the frame's delta, calls the ones whose delay has passed and
 * erases those that reached the end. An action that a step adds during update waits in pending_,
 * so adding cannot reallocate the vector that the loop walks.
 */
#include "app/ActionSet.h"

#include <algorithm>
#include <cmath>

namespace ql {

namespace {

float sane(float value) {
    return std::isfinite(value) && value > 0.0f ? value : 0.0f;
}

} // namespace

void ActionSet::add(float delay, float duration, Step step) {
    if (!step) {
        return;
    }
    Action action;
    action.delay = sane(delay);
    action.duration = sane(duration);
    action.step = std::move(step);
    lastEnd_ = std::max(lastEnd_, action.delay + action.duration);
    (updating_ ? pending_ : actions_).push_back(std::move(action));
}

void ActionSet::addAfterLast(float delay, float duration, Step step) {
    // With lastEnd_ at 2, a delay of 0.5 and a duration of 1, the action starts at 2.5 and
    // lastEnd_ becomes 3.5.
    add(lastEnd_ + sane(delay), duration, std::move(step));
}

void ActionSet::update(float dt) {
    dt = sane(dt);
    updating_ = true;
    for (Action& action : actions_) {
        action.time += dt;
        if (action.time < action.delay) {
            continue;
        }
        // Delay 1, duration 2 and time 2 give 0.5; an overshooting frame is clamped, so the last
        // call gets exactly 1.
        const float progress =
            action.duration > 0.0f ? std::min(1.0f, (action.time - action.delay) / action.duration) : 1.0f;
        action.step(progress);
        action.done = progress >= 1.0f;
    }
    updating_ = false;
    actions_.erase(std::remove_if(actions_.begin(), actions_.end(), [](const Action& a) { return a.done; }),
                   actions_.end());
    for (Action& action : pending_) {
        actions_.push_back(std::move(action));
    }
    pending_.clear();
    lastEnd_ = std::max(0.0f, lastEnd_ - dt);
}

} // namespace ql
