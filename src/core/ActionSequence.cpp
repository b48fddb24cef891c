#include "core/ActionSequence.h"

namespace ql {

SequenceAction::~SequenceAction() = default;

bool SequenceAction::signal(int32_t /*code*/) { return false; }

void SequenceAction::finish() {}

bool SequenceAction::isInstant() const { return false; }

void ActionSequence::add(std::unique_ptr<SequenceAction> action) {
    if (action != nullptr) {
        actions_.push_back(std::move(action));
    }
}

bool ActionSequence::step() {
    while (!actions_.empty()) {
        if (!actions_.front()->run()) {
            return false;
        }
        actions_.pop_front();
    }
    return true;
}

SetValueAction::~SetValueAction() = default;

bool SetValueAction::signal(int32_t /*code*/) { return false; }

void SetValueAction::finish() {}

bool SetValueAction::isInstant() const { return true; }

bool SetValueAction::run() {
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
