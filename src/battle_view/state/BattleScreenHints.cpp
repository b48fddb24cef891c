// The guided battle's hint marks on the on-screen controls and the idle warning.

#include "battle_view/state/BattleScreen.h"

#include <algorithm>

#include "battle_view/hud/BattleCountdownOverlay.h"
#include "ui/MovieClip.h"
#include "ui/WidgetSprites.h"

namespace ql {

std::unique_ptr<Sprite> BattleScreen::makeHintArrow() {
    // The mark waits hidden in its holder and shows, bobbing, as soon as it is placed on its control.
    auto holder = std::make_unique<AnimatedClipHolder>(battleScreenPartsFile(), String(countdown_overlay::kHintArrowExport));
    holder->showClip(true);
    return holder;
}

void BattleScreen::removeHintArrow() {
    if (hintArrow != nullptr) {
        hintArrow->removeFromParent();
        hintArrow.reset();
    }
    hintArrowKind = kNoHint;
}

void BattleScreen::showHintArrow(bool alternative, bool onSuper) {
    removeHintArrow();
    Sprite* base = onSuper ? superStickBase.get() : attackStickBase.get();
    hintArrow = makeHintArrow();
    hintArrowKind = alternative ? kAlternativeHint : onSuper ? kSuperHint : kAttackHint;
    hintArrowTarget = onSuper ? 2 : 1;
    if (base != nullptr) {
        base->addChild(hintArrow.get());
    }
    ++hintMarksShown;
}

void BattleScreen::showMoveHintArrow() {
    removeHintArrow();
    hintArrow = makeHintArrow();
    hintArrowKind = kMoveHint;
    hintArrowTarget = 0;
    if (moveStickBase != nullptr) {
        moveStickBase->addChild(hintArrow.get());
    }
    ++hintMarksShown;
}

void BattleScreen::setMoveStickFrame(int32_t frame) {
    moveStickFrame = frame;
    if (hintArrow != nullptr && hintArrowTarget == 0 && moveStickBase != nullptr) {
        moveStickBase->addChild(hintArrow.get()); // to the top again
    }
}

void BattleScreen::setAttackStickFrame(int32_t frame) {
    attackStickFrame = frame;
    if (hintArrow != nullptr && hintArrowTarget == 1 && attackStickBase != nullptr) {
        attackStickBase->addChild(hintArrow.get());
    }
}

void BattleScreen::refreshSuperHintArrow() {
    if (hintArrow != nullptr && hintArrowTarget == 2 && superStickBase != nullptr) {
        superStickBase->addChild(hintArrow.get());
    }
}

void BattleScreen::showStepHint(int32_t endKind, bool alternative, int32_t index) {
    if (endKind == 5 && index == 0) {
        showMoveHintArrow();
    } else if (endKind == 2 || endKind == 3) {
        showHintArrow(alternative, endKind == 3);
    } else {
        removeHintArrow();
    }
}

void BattleScreen::showIdleWarning(float dy) {
    idleWarningPending = true;
    idleWarningY += dy;
}

void BattleScreen::dismissIdleWarning() {
    idleWarningPending = false;
    // A warning on the screen jumps to its exit (its last 19 frames) unless it is already in its last 20.
    if (idleWarningClip != nullptr && idleWarningClip->isVisible()) {
        const int32_t n = idleWarningClip->getFrameCount();
        if (idleWarningClip->getCurrentFrame() < n - 20) {
            idleWarningClip->playRangeOnce(std::max(n - 19, 0), n - 1);
        }
    }
}

void BattleScreen::onMainAttackFired() {
    ++mainAttackFeedbacks;
    dismissIdleWarning();
}

} // namespace ql
