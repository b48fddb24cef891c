#include "battle_view/state/BattleScreen.h"

#include "battle_view/state/BattleMode.h"
#include "battle_view/state/BattleVisual.h"
#include "battle_view/state/ClientBattleManager.h"

namespace ql {

BattleScreen::BattleScreen(ClientBattleManager& manager) : manager_(manager) {}

bool BattleScreen::isEndDisplayActive() const {
    const float e = endTimer;
    const float b = endBannerDuration;
    return (e > 0.0f && (e != b || endSkip)) || (e <= 0.0f && e > b);
}

void BattleScreen::onBattleEnded() {
    if (endTimer >= 0.0f) {
        return;
    }
    endTimer = 1.0f;
    if (manager_.mode().localBattle != nullptr) {
        manager_.mode().sendBattleReport();
    }
}

void BattleScreen::update(float dt) {
    if (!introDone) {
        introTime += dt;
        introDone = introTime >= kIntroSeconds;
    }
    if (endTimer < 0.0f) {
        return;
    }
    endTimer += dt;
    if (!endRuleDone_ && (endTimer >= endBannerDuration || endSkip)) {
        runEndRule();
    }
}

void BattleScreen::runEndRule() {
    endRuleDone_ = true;
    if (manager_.hideView) {
        return;
    }
    if (manager_.keptMessage() != nullptr) {
        // The result arrived: the view stops and the result takes the screen.
        manager_.clearEffects();
        manager_.hideView = true;
        manager_.stopEffectSounds();
    }
    const ClientBattleState* state = manager_.state();
    if (manager_.mode().localBattle != nullptr && state != nullptr &&
        (manager_.mode().deviceBattleKind == 1 || state->battleType == 8)) {
        manager_.leaveDeviceBattle();
        manager_.hideView = true;
    }
}

} // namespace ql
