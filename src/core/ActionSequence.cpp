#include "core/ActionSequence.h"

#include <utility>

namespace ql {

UiAction::~UiAction() = default;

bool UiAction::signal(int32_t /*code*/) { return false; }

void UiAction::finish() {}

bool UiAction::isInstant() const { return false; }

ActionSequence::~ActionSequence() = default;

void ActionSequence::add(std::unique_ptr<UiAction> action) {
    if (action != nullptr) {
        actions_.push_back(std::move(action));
    }
}

bool ActionSequence::step(float dt) {
    // A loop rather than a call of step per instant action, so a long chain of them uses no stack.
    for (;;) {
        if (state_ == kStopped) {
            return false;
        }
        if (actions_.empty()) {
            return true;
        }
        // The action leaves the queue before it is deleted, so a destructor that looks at the sequence
        // sees it without the action.
        if (!actions_.front()->step(dt)) {
            return false;
        }
        const bool instant = actions_.front()->isInstant();
        std::unique_ptr<UiAction> done = std::move(actions_.front());
        actions_.pop_front();
        done.reset();
        if (!instant) {
            if (state_ == kStopAfterCurrent) {
                state_ = kStopped;
            }
            return false;
        }
    }
}

bool ActionSequence::signal(int32_t code) {
    for (const auto& action : actions_) {
        if (action->signal(code)) {
            return true;
        }
    }
    return false;
}

void ActionSequence::finish() {
    for (const auto& action : actions_) {
        action->finish();
    }
}

void ActionSequence::stopAfterCurrent() {
    if (state_ == kRunning) {
        state_ = kStopAfterCurrent;
    }
}

SetValueAction::~SetValueAction() = default;

bool SetValueAction::signal(int32_t /*code*/) { return false; }

void SetValueAction::finish() {}

bool SetValueAction::isInstant() const { return true; }

bool SetValueAction::step(float /*dt*/) {
    if (target_ != nullptr) {
        *target_ = value_;
    }
    return true;
}

void setValueNowOrLater(ActionSequence& sequence, int32_t* target, bool immediate, int32_t value) {
    if (target == nullptr) {
        return;
    }
    if (immediate) {
        *target = value;
        return;
    }
    if (value != 0) {
        *target = 0;
    }
    sequence.add(std::make_unique<SetValueAction>(target, value));
}

} // namespace ql
