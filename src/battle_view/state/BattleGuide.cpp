#include "battle_view/state/BattleGuide.h"

#include <cmath>

#include "battle_view/state/ClientBattleObject.h"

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
        update(nullptr, dt); // the next step starts in the same frame (a placed one waits for a frame)
    }
}

int64_t BattleGuide::distanceTo(const ClientBattleObject& object, const int32_t (&point)[2]) {
    const int64_t dx = int64_t{object.x} - point[0], dy = int64_t{object.y} - point[1];
    const uint64_t square = static_cast<uint64_t>(dx * dx + dy * dy);
    auto root = static_cast<uint64_t>(std::sqrt(static_cast<double>(square)));
    while (root * root > square) {
        --root;
    }
    while ((root + 1) * (root + 1) <= square) {
        ++root;
    }
    return static_cast<int64_t>(root);
}

void BattleGuide::update(const ClientBattleObject* ownObject, float dt) {
    startReported_ = true;
    if (isDone()) {
        return;
    }
    GuideStep& step = steps_[static_cast<size_t>(current_)];
    if (step.state == 0) {
        if (step.startDelay > 0.0f) {
            step.startDelay -= dt;
            if (step.startDelay > kStartedDelay) {
                return;
            }
            step.startDelay = 0.0f;
        }
        // A step placed on the map waits for the own object to come near its start point.
        if (step.startKind == 1 &&
            (ownObject == nullptr || distanceTo(*ownObject, step.startPoint) > step.startRadius)) {
            step.startDelay = kStartedDelay * 2.0f; // not started yet: the controls it opens stay closed
            return;
        }
        step.state = 1;
        if (stepStarted) {
            stepStarted(step, current_);
        }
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
