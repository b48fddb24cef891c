/*
 * Ties a controller to its mode's logic through the logic's listener slot, and carries out two
 * shared events, a sound row and a floating text. Entering fills the slot and leaving empties it.
 * The two process-wide pointers at the end are borrowed: setting or clearing one deletes nothing.
 */
#include "app/ModeController.h"

#include "app/Mode.h"
#include "app/SoundManager.h"
#include "core/LocalizedText.h"
#include "ui/PopupManager.h"

namespace ql {

void ModeController::enter() {
    attachListener(this);
    entered_ = true;
}

void ModeController::leave() {
    attachListener(nullptr);
    entered_ = false;
}

void ModeController::attachListener(LogicListener* listener) {
    if (withoutLogic_ || owner_ == nullptr) {
        return;
    }
    // Without a slot nothing is attached, yet enter still marks the controller entered, so the
    // logic must exist before enter runs.
    if (LogicListenerSlot* slot = owner_->logicListenerSlot()) {
        slot->setListener(listener);
    }
}

void ModeController::playSoundRow(const GameData* row) {
    SoundManager::instance().playSound(row, -1, -1, 1.0f, 0.0f, 1.0f);
}

void ModeController::showMessageText(const String& text) {
    if (text.isEmpty()) {
        return;
    }
    const String shown = *localize(text);
    PopupManager* popups = getPopupManager();
    if (popups == nullptr) {
        return;
    }
    float x = floatingTextAnchor[0];
    float y = floatingTextAnchor[1];
    // One negative coordinate discards both: an anchor of (300, -1) on an 800 by 600 usable screen
    // becomes (400, 300).
    if (x < 0.0f || y < 0.0f) {
        float width = 0.0f;
        float height = 0.0f;
        PopupManager::usableScreen(width, height);
        x = width * 0.5f;
        y = height * 0.5f;
    }
    popups->showFloatingTextAt(x, y, shown, PopupManager::kWhite, 0.0f);
}

namespace {
ModeController* gBattleController = nullptr;
} // namespace

ModeController* battleController() { return gBattleController; }

void setBattleController(ModeController* controller) { gBattleController = controller; }

namespace {
ModeController* gMapEditController = nullptr;
} // namespace

ModeController* mapEditController() { return gMapEditController; }
void setMapEditController(ModeController* controller) { gMapEditController = controller; }

} // namespace ql
