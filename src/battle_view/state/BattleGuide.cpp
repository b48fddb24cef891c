#include "battle_view/state/BattleGuide.h"

#include <cmath>

#include "battle_view/state/ClientBattleObject.h"

namespace ql {

std::vector<GuideStep> BattleGuide::defaultSteps() {
    GuideStep move;
    move.startDelay = 1.0f;
    move.endKind = 1;
    move.endRadius = -1; // no place to reach: the player's first move ends it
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
    return !isDone() && steps_[static_cast<size_t>(current_)].state == GuideStep::kRunning;
}

bool BattleGuide::isOpenedBy(bool GuideStep::*flag) const {
    for (int32_t i = 0; i < stepCount(); ++i) {
        if (steps_[static_cast<size_t>(i)].*flag) {
            return i < current_ || (i == current_ && steps_[static_cast<size_t>(i)].state != GuideStep::kWaiting);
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

void BattleGuide::advance(const ClientBattleObject* ownObject, float dt, const GuideWorld* world) {
    ++current_;
    if (!isDone()) {
        update(ownObject, dt, world); // the next step is updated in the same frame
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

bool GuideStep::endConditionMet(const ClientBattleObject* ownObject, float dt, const GuideWorld* world) {
    switch (endKind) {
    case 0:
        endTimer -= dt;
        return endTimer <= 0.0f;
    case 1: return ownObject != nullptr && BattleGuide::distanceTo(*ownObject, endPoint) <= endRadius;
    case 2: return world != nullptr && world->liveOtherTeamObjects == 0;
    case 3: return world != nullptr && world->battleFlag;
    case 4: return world != nullptr && world->ownObjectFlag;
    case 5: return world != nullptr && world->itemObjects <= highlightCount;
    default: return false; // an unknown end kind keeps the step running
    }
}

void GuideStep::end() {
    if (state == kRunning) {
        state = kEnding;
    }
    if (state == kEnding) {
        state = kDone; // no popup to wait for: the step is through
    }
}

bool GuideStep::update(const ClientBattleObject* ownObject, int32_t /*index*/, float dt, const GuideWorld* world) {
    bool started = false;
    if (state == kWaiting) {
        startDelay -= dt;
        if (startDelay > 0.0f) {
            return false;
        }
        // A step placed on the map waits for the own object to come near its start point.
        if (startKind == 1 && (ownObject == nullptr || BattleGuide::distanceTo(*ownObject, startPoint) > startRadius)) {
            return false;
        }
        state = kRunning;
        started = true;
    }
    if (state == kRunning && endConditionMet(ownObject, dt, world)) {
        end();
    } else if (state == kEnding) {
        end();
    }
    return started;
}

void BattleGuide::update(const ClientBattleObject* ownObject, float dt, const GuideWorld* world) {
    startReported_ = true;
    if (isDone()) {
        return;
    }
    GuideStep& step = steps_[static_cast<size_t>(current_)];
    if (step.update(ownObject, current_, dt, world) && stepStarted) {
        stepStarted(step, current_);
    }
    if (step.state == GuideStep::kDone) {
        advance(ownObject, dt, world);
    }
}

void BattleGuide::reportAction(int32_t endKind) {
    if (currentStarted() && steps_[static_cast<size_t>(current_)].endKind == endKind) {
        steps_[static_cast<size_t>(current_)].end();
        advance(nullptr, 0.0f, nullptr);
    }
}

} // namespace ql
