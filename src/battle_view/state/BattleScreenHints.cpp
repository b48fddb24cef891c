// The guided battle's hint marks on the on-screen controls and the idle warning.

#include "battle_view/state/BattleScreen.h"

#include <algorithm>

#include "battle_view/hud/BattleCountdownOverlay.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"
#include "ui/WidgetSprites.h"

namespace ql {

std::unique_ptr<Sprite> BattleScreen::makeHintArrow(const char* exportName) {
    // The mark waits hidden in its holder and shows, bobbing, as soon as it is placed on its control.
    auto holder = std::make_unique<AnimatedClipHolder>(battleScreenPartsFile(), String(exportName));
    holder->showClip(true);
    return holder;
}

std::unique_ptr<Sprite> BattleScreen::makeHintArrow() { return makeHintArrow(countdown_overlay::kHintArrowExport); }

// Takes the mark off its stick before freeing it, since addChild was given only the raw pointer.
// hintArrowTarget, hintArrowExport and hintArrowText keep their last values, so test hintArrow
// before relying on them.
void BattleScreen::removeHintArrow() {
    if (hintArrow != nullptr) {
        hintArrow->removeFromParent();
        hintArrow.reset();
    }
    hintArrowKind = kNoHint;
}

// The alternative flag wins over onSuper for the export, text and kind, but the stick still
// follows onSuper. With both true the mark uses kHintArrowAlternativeExport and kAlternativeHint,
// yet goes on the super stick with target 2.
void BattleScreen::showHintArrow(bool alternative, bool onSuper) {
    namespace co = countdown_overlay;
    removeHintArrow();
    Sprite* base = onSuper ? superStickBase.get() : attackStickBase.get();
    const char* exportName = alternative ? co::kHintArrowAlternativeExport
                             : onSuper   ? co::kHintArrowSuperExport
                                         : co::kHintArrowAttackExport;
    std::unique_ptr<Sprite> arrow = makeHintArrow(exportName);
    hintArrowText = battleHudText(alternative ? co::kHintAlternativeTextKey : co::kHintTextKey);
    // makeHintArrow hands back a plain Sprite, so the cast is what gives access to the clip and
    // its text field. Without either, the mark goes up with no text written.
    if (auto* holder = dynamic_cast<AnimatedClipHolder*>(arrow.get()); holder != nullptr && holder->getClip() != nullptr) {
        if (TextField* text = holder->getClip()->findTextField(co::kHintTextField)) {
            text->setText(hintArrowText);
            text->setAlignFlags(co::kHintTextAlignFlags);
        }
    }
    hintArrow = std::move(arrow);
    hintArrowExport = String(exportName);
    hintArrowKind = alternative ? kAlternativeHint : onSuper ? kSuperHint : kAttackHint;
    hintArrowTarget = onSuper ? 2 : 1;
    // A screen without this stick still owns and counts the mark, which then has no parent.
    if (base != nullptr) {
        base->addChild(hintArrow.get());
    }
    ++hintMarksShown;
}

void BattleScreen::showMoveHintArrow() {
    removeHintArrow();
    hintArrow = makeHintArrow(countdown_overlay::kHintArrowExport);
    hintArrowExport = String(countdown_overlay::kHintArrowExport);
    hintArrowText = String();
    hintArrowKind = kMoveHint;
    // Target 0 is the move stick, 1 the attack stick and 2 the super stick; the stick refreshes
    // below use it to find whose mark to raise.
    hintArrowTarget = 0;
    if (moveStickBase != nullptr) {
        moveStickBase->addChild(hintArrow.get());
    }
    ++hintMarksShown;
}

namespace {

// A stick's clip at the touch handling's frame (0 at rest, 1 held), kept to the clip's frames.
void stopStickClip(MovieClip* clip, int32_t frame) {
    // An empty clip is skipped because its upper bound would be -1, below the lower one, which
    // std::clamp does not allow.
    if (clip != nullptr && clip->getFrameCount() > 0) {
        clip->gotoAndStop(std::clamp(frame, 0, clip->getFrameCount() - 1));
    }
}

} // namespace

void BattleScreen::setMoveStickFrame(int32_t frame) {
    moveStickFrame = frame;
    stopStickClip(moveStickBaseClip.get(), frame);
    stopStickClip(moveStickKnobClip.get(), frame);
    if (hintArrow != nullptr && hintArrowTarget == 0 && moveStickBase != nullptr) {
        moveStickBase->addChild(hintArrow.get()); // to the top again
    }
}

void BattleScreen::setAttackStickFrame(int32_t frame) {
    attackStickFrame = frame;
    stopStickClip(attackStickBaseClip.get(), frame);
    stopStickClip(attackStickKnobClip.get(), frame);
    if (hintArrow != nullptr && hintArrowTarget == 1 && attackStickBase != nullptr) {
        attackStickBase->addChild(hintArrow.get());
    }
}

void BattleScreen::refreshSuperHintArrow() {
    if (hintArrow != nullptr && hintArrowTarget == 2 && superStickBase != nullptr) {
        superStickBase->addChild(hintArrow.get());
    }
}

// Kind 5 gets the move mark at index 0 alone; with index 1 it reaches the last branch and clears
// whatever mark was up.
void BattleScreen::showStepHint(int32_t endKind, bool alternative, int32_t index) {
    if (endKind == 5 && index == 0) {
        showMoveHintArrow();
    } else if (endKind == 2 || endKind == 3) {
        showHintArrow(alternative, endKind == 3);
    } else {
        removeHintArrow();
    }
}

// The offset adds up over calls: two calls with 10 move idleWarningY by 20.
void BattleScreen::showIdleWarning(float dy) {
    idleWarningPending = true;
    idleWarningY += dy;
}

void BattleScreen::dismissIdleWarning() {
    idleWarningPending = false;
    // A warning on the screen jumps to its exit (its last 19 frames) unless it is already in its last 20.
    if (idleWarningClip != nullptr && idleWarningClip->isVisible()) {
        const int32_t n = idleWarningClip->getFrameCount();
        // With 100 frames, a warning at frame 50 is below 80 and plays frames 81 to 99; one at
        // frame 80 or later is left as it is.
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
