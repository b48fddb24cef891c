#include "ui/ActionSet.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace ql {

namespace {

float sane(float value) {
    return std::isfinite(value) && value > 0.0f ? value : 0.0f;
}

} // namespace

ActionSet::ActionSet() = default;

ActionSet::~ActionSet() = default;

void ActionSet::add(std::unique_ptr<UiAction> action) {
    if (action != nullptr) {
        (stepping_ ? pending_ : actions_).push_back(std::move(action));
    }
}

void ActionSet::add(float delay, float duration, Step step) {
    if (!step) {
        return;
    }
    delay = sane(delay);
    duration = sane(duration);
    lastEnd_ = std::max(lastEnd_, delay + duration);
    add(std::make_unique<TimedStepAction>(delay, duration, std::move(step)));
}

void ActionSet::addAfterLast(float delay, float duration, Step step) {
    add(lastEnd_ + sane(delay), duration, std::move(step));
}

bool ActionSet::step(float dt) {
    dt = sane(dt);
    if (!stepping_) {
        stepping_ = true;
        // By index: an action may add to the set while it steps (that lands in pending_).
        for (size_t i = 0; i < actions_.size() && !clearRequested_;) {
            if (actions_[i]->step(dt)) {
                std::unique_ptr<UiAction> done = std::move(actions_[i]);
                actions_.erase(actions_.begin() + static_cast<std::ptrdiff_t>(i));
                done.reset();
            } else {
                ++i;
            }
        }
        stepping_ = false;
        if (clearRequested_) {
            clearRequested_ = false;
            clear();
            return true;
        }
        for (auto& action : pending_) {
            actions_.push_back(std::move(action));
        }
        pending_.clear();
        lastEnd_ = std::max(0.0f, lastEnd_ - dt);
    }
    return isEmpty();
}

bool ActionSet::signal(int32_t code) {
    bool taken = false;
    for (const auto& action : actions_) {
        taken = action->signal(code) || taken;
    }
    return taken;
}

void ActionSet::finish() {
    for (const auto& action : actions_) {
        action->finish();
    }
}

void ActionSet::clear() {
    if (stepping_) {
        // Deleting the actions would pull them from under the running step: they go when it ends.
        clearRequested_ = true;
        return;
    }
    actions_.clear();
    pending_.clear();
    lastEnd_ = 0.0f;
}

TimedStepAction::TimedStepAction(float delay, float duration, ActionSet::Step step)
    : delay_(sane(delay)), duration_(sane(duration)), step_(std::move(step)) {}

TimedStepAction::~TimedStepAction() = default;

bool TimedStepAction::step(float dt) {
    time_ += sane(dt);
    if (time_ < delay_) {
        return false;
    }
    const float progress = duration_ > 0.0f ? std::min(1.0f, (time_ - delay_) / duration_) : 1.0f;
    if (step_) {
        step_(progress);
    }
    return progress >= 1.0f;
}

} // namespace ql
