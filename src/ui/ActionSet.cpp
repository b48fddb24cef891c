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
        (walking_ > 0 ? pending_ : actions_).push_back(std::move(action));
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
        ++walking_;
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
        --walking_;
        stepping_ = false;
        const bool cleared = clearRequested_ && walking_ == 0;
        settle();
        if (cleared) {
            return true;
        }
        lastEnd_ = std::max(0.0f, lastEnd_ - dt);
    }
    return isEmpty();
}

bool ActionSet::signal(int32_t code) {
    bool taken = false;
    ++walking_;
    // Only the actions there when the signal came; by index, as one of them may add to the set, clear it
    // or step it while it takes the signal.
    const size_t count = actions_.size();
    for (size_t i = 0; i < count && i < actions_.size() && !clearRequested_; ++i) {
        if (actions_[i] != nullptr) {
            taken = actions_[i]->signal(code) || taken;
        }
    }
    --walking_;
    settle();
    return taken;
}

void ActionSet::finish() {
    ++walking_;
    const size_t count = actions_.size();
    for (size_t i = 0; i < count && i < actions_.size() && !clearRequested_; ++i) {
        if (actions_[i] != nullptr) {
            actions_[i]->finish();
        }
    }
    --walking_;
    settle();
}

void ActionSet::settle() {
    if (walking_ > 0) {
        return; // an outer walk over the actions settles when it ends
    }
    if (clearRequested_) {
        clearRequested_ = false;
        clear();
        return;
    }
    for (auto& action : pending_) {
        actions_.push_back(std::move(action));
    }
    pending_.clear();
}

void ActionSet::clear() {
    if (walking_ > 0) {
        // Deleting the actions would pull them from under the running walk: they go when it ends.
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
