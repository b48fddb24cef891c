#include "battle_view/state/BattleGuide.h"

namespace ql {

namespace {

constexpr float kStartedDelay = 0.001f;

} // namespace

std::vector<GuideStep> BattleGuide::defaultSteps() {
    GuideStep move;
    move.startDelay = 1.0f;
    move.endKind = 1;
    GuideStep attack;
    attack.startDelay = 0.5f;
    attack.endKind = 2;
    attack.opensAttack = true;
    GuideStep super;
    super.startDelay = 0.5f;
    super.endKind = 3;
    super.opensSuper = true;
    return {move, attack, super};
}

bool BattleGuide::currentStarted() const {
    return !isDone() && steps_[static_cast<size_t>(current_)].startDelay <= kStartedDelay;
}

bool BattleGuide::isOpenedBy(bool GuideStep::*flag) const {
    for (int32_t i = 0; i < stepCount(); ++i) {
        if (steps_[static_cast<size_t>(i)].*flag) {
            return i < current_ || (i == current_ && steps_[static_cast<size_t>(i)].startDelay <= kStartedDelay);
        }
    }
    return false;
}

bool BattleGuide::isAtAimStep() const {
    if (isDone()) {
        return false;
    }
    const GuideStep& step = steps_[static_cast<size_t>(current_)];
    return !step.altHintMark && (step.endKind == 2 || step.endKind == 3);
}

void BattleGuide::finishCurrent(float dt) {
    steps_[static_cast<size_t>(current_)].state = kDone;
    ++current_;
    if (!isDone()) {
        update(nullptr, dt); // the next step starts in the same frame
    }
}

void BattleGuide::update(const ClientBattleObject*, float dt) {
    startReported_ = true;
    if (isDone()) {
        return;
    }
    GuideStep& step = steps_[static_cast<size_t>(current_)];
    if (step.startDelay > 0.0f) {
        step.startDelay -= dt;
        if (step.startDelay > kStartedDelay) {
            return;
        }
        step.startDelay = 0.0f;
    }
    if (step.endKind == 0) {
        finishCurrent(dt);
    }
}

void BattleGuide::reportAction(int32_t endKind) {
    if (currentStarted() && steps_[static_cast<size_t>(current_)].endKind == endKind) {
        finishCurrent(0.0f);
    }
}

} // namespace ql
