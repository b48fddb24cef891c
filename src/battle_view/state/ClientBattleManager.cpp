#include "battle_view/state/ClientBattleManager.h"

#include <cmath>

#include "app/GameInstance.h"
#include "app/HomeScreenHolder.h"
#include "app/SoundManager.h"
#include "battle/Battle.h"
#include "battle_view/state/BattleLink.h"
#include "battle_view/state/BattleMode.h"
#include "battle_view/state/ClientBattleState.h"

namespace ql {

namespace {

ClientBattleManager* gManager = nullptr;

} // namespace

ClientBattleManager* getClientBattleManager() { return gManager; }

ClientBattleManager::ClientBattleManager(BattleMode& mode) : ModeController(&mode), mode_(mode) {
    controlsEnabled = !introCountdownEnabled;
    gManager = this;
}

ClientBattleManager::~ClientBattleManager() {
    if (Battle* battle = mode_.deviceBattle(); battle != nullptr && battle->listener == &mode_.snapshotSink()) {
        battle->listener = &battle->defaultListener;
    }
    if (gManager == this) {
        gManager = nullptr;
    }
}

ClientBattleState* ClientBattleManager::state() const { return mode_.battleState.get(); }

void ClientBattleManager::enter() {
    ModeController::enter();
    setIdleTimerDisabled(true); // the screen stays on while the battle is shown
    leaveSent = false;
    mode_.snapshotSink().ignoreSnapshots = false;
    if (Battle* battle = mode_.deviceBattle()) {
        battle->listener = &mode_.snapshotSink();
    }
}

void ClientBattleManager::leave() {
    if (Battle* battle = mode_.deviceBattle(); battle != nullptr && battle->listener == &mode_.snapshotSink()) {
        battle->listener = &battle->defaultListener;
    }
    mode_.snapshotSink().ignoreSnapshots = true;
    // The common leave of a play screen: the background black again, the logic detached, the real-time
    // channel dropped, every sound stopped, the idle timer allowed again.
    if (GameInstance* game = GameInstance::current()) {
        game->setClearColor(0);
    }
    ModeController::leave();
    mode_.link().closeChannel();
    SoundManager::instance().stopAll();
    setIdleTimerDisabled(false);
}

void ClientBattleManager::update(float dt, float dt2) {
    (void)dt2;
    ++frames;
    totalTime += dt;
    idleTime += dt;
    if (pulseActive) {
        pulseValue -= pulseRate * dt;
        if (pulseValue <= 0.0f) {
            pulseValue = 0.0f;
            pulseActive = false;
        }
    }
    const ClientBattleState* s = state();
    if (s != nullptr) {
        const int32_t own = s->ownObjectId;
        followsOther = s->followedObjectId != 0 && s->followedObjectId != own;
    }
}

bool ClientBattleManager::onTouchMove(const TouchEvent& event) {
    const ClientBattleState* s = state();
    if (s != nullptr && (s->viewState == 1 || s->viewState == 2)) {
        if (!spectatorToggle && spectatorView != nullptr) {
            spectatorView->onTouchMove(event);
        }
        return false;
    }
    if (event.touchId == stickTouchId && stickTouchId != -1) {
        stickPosition[0] = event.x;
        stickPosition[1] = event.y;
        if (screenToMap) {
            screenToMap(event.x, event.y, stickWorldPosition[0], stickWorldPosition[1]);
        } else {
            stickWorldPosition[0] = static_cast<int32_t>(event.x);
            stickWorldPosition[1] = static_cast<int32_t>(event.y);
        }
        if (isHomeEntered() && stickFollowSetting == 0) {
            float dx = stickPosition[0] - stickAnchor[0];
            float dy = stickPosition[1] - stickAnchor[1];
            const float d2 = dx * dx + dy * dy;
            const float d = std::sqrt(d2);
            const float radius = stickWidget.size * stickWidget.scale * 0.5f;
            if (d > radius) {
                if (d2 > 9.99999944e-11f) {
                    dx /= d;
                    dy /= d;
                }
                stickAnchor[0] += dx * (d - radius);
                stickAnchor[1] += dy * (d - radius);
            }
        }
    } else if (event.touchId == secondTouchId && secondTouchId != -1) {
        secondTouchPosition[0] = event.x;
        secondTouchPosition[1] = event.y;
    }
    return false;
}

void ClientBattleManager::onTouch1(int) { idleTime = 0.0f; }
void ClientBattleManager::onTouch2(int) { idleTime = 0.0f; }

void ClientBattleManager::keepResultMessage(MessagePtr message) { keptMessage_ = std::move(message); }

void ClientBattleManager::leaveDeviceBattle() {
    if (leaveSent) {
        return;
    }
    leaveSent = true;
    hideView = true;
    mode_.leaveBattle();
}

bool ClientBattleManager::canUseMoveControl() const {
    if (!controlsEnabled || ownObjectBusy || ownObjectLocked) {
        return false;
    }
    return moveActive;
}

bool ClientBattleManager::canUseAttackControl() const {
    if (!controlsEnabled || ownObjectBusy || ownObjectLocked || steeringProjectile) {
        return false;
    }
    return aimingActive;
}

bool ClientBattleManager::canUseSuperControl() const {
    if (!controlsEnabled || ownObjectBusy || followsOther || ownObjectLocked || steeringProjectile) {
        return false;
    }
    return superActive;
}

bool ClientBattleManager::aimIndicatorsAllowed() const {
    const ClientBattleState* s = state();
    return s != nullptr && s->battleOutcome == -1;
}

bool ClientBattleManager::idleWarningDue() const {
    const ClientBattleState* s = state();
    if (s == nullptr || s->isLocalBattle) {
        return false;
    }
    switch (s->gameMode) {
    case 6: case 13: case 14: case 15: case 24: case 28: return false;
    default: return idleTime >= kIdleLimitSeconds - 3.0f;
    }
}

float ClientBattleManager::introTimeLeft() const {
    const ClientBattleState* s = state();
    if (!introCountdownEnabled || s == nullptr) {
        return 0.0f;
    }
    return kIntroLength - static_cast<float>(s->playbackMs) * 0.001f;
}

bool ClientBattleManager::isInIntroWindow() const {
    const float countdown = -introTimeLeft();
    return introCountdownEnabled && countdown > -3.2f && countdown < -0.5f;
}

void ClientBattleManager::setPulse(float value, float rate) {
    const ClientBattleState* s = state();
    if (s == nullptr || !s->playing || s->battleOutcome != -1) {
        return;
    }
    pulseActive = true;
    pulseValue = value;
    pulseRate = rate;
}

} // namespace ql
