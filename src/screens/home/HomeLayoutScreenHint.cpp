// The home screen's hint step and hint pointer.
#include "screens/home/HomeLayoutScreen.h"

#include "app/HomeSharedQueries.h"
#include "app/TeamDraftPopup.h"
#include "battle_view/hud/CharacterStatsPopup.h"
#include "data/rows/CharacterData.h"
#include "home/HomeModel.h"
#include "screens/home/CharacterPopupHint.h"
#include "screens/home/HintPointer.h"
#include "screens/home/HomeHints.h"
#include "screens/home/HomeLayoutNames.h"
#include "ui/Button.h"
#include "ui/MovieClip.h"
#include "ui/Popup.h"
#include "ui/PopupManager.h"

namespace ql {

namespace {

// The popup kind over which new hints wait.
constexpr int kHintHoldingPopupKind = 169;
// Home-model value 46 at 0 turns the hints on.
constexpr int32_t kHintsSwitchValue = 46;

} // namespace

void HomeLayoutScreen::startHints() {
    const HomeModel* model = currentHomeModelOfContext();
    setHomeHintsSwitch(model != nullptr && model->getIntValue(kHintsSwitchValue, 0) == 0);
}

void HomeLayoutScreen::computeHintStep() {
    setHintStep(kNoHintStep);
    setHintCharacter(nullptr);
    if (!homeHintsSwitch()) {
        return;
    }
    // The player's progress (stage value, progress count, level table, track list) is not kept by this
    // client's home model yet: no rule gives a step, so none is shown.
}

HintPointer* HomeLayoutScreen::hintPointer() {
    PopupManager* popups = PopupManager::findInstance();
    if (hintPointer_ != nullptr && &hintPointer_->manager() != popups) {
        hintPointer_.reset(); // made for a popup manager that is gone
    }
    if (hintPointer_ == nullptr && popups != nullptr) {
        hintPointer_ = std::make_unique<HintPointer>(*popups);
    }
    return hintPointer_.get();
}

bool HomeLayoutScreen::hintsHeld() const {
    const PopupManager* popups = PopupManager::findInstance();
    const Popup* top = popups != nullptr ? popups->getTopPopup() : nullptr;
    return top != nullptr && top->getKind() == kHintHoldingPopupKind;
}

void HomeLayoutScreen::updateHintPointer(bool held, float dt) {
    HintPointer* pointer = hintPointer();
    if (pointer == nullptr) {
        return;
    }
    PopupManager* popups = PopupManager::findInstance();
    Popup* top = popups != nullptr ? popups->getTopPopup() : nullptr;
    // The character popup on top points at its own parts (its hint flag points even without a step).
    if (auto* character = dynamic_cast<CharacterPopup*>(top)) {
        showCharacterPopupHint(*character, *pointer, characterHintMarks(character->character()));
        return;
    }
    // The loadout popup on top shows its own hint (none while its hints are off).
    if (auto* loadout = queryPopupInterface<LoadoutPopup>(top)) {
        const PopupHint& hint = loadout->hint();
        pointer->showText(hint.target, hint.shown, hint.text, hint.anchored, false);
        return;
    }
    const int step = getHintStep();
    if (step == kNoHintStep) {
        pointer->hide();
        return;
    }
    if (top != nullptr) {
        if (!top->updateHomeHint(held, dt)) {
            pointer->hide();
        }
        return;
    }
    auto point = [pointer, step](DisplayObject* target, bool anchored = true) {
        pointer->show(target, target != nullptr, hintTextKey(step), anchored, false);
    };
    switch (step) {
    case 0:
    case 7:
        if (isSideMenuReady()) {
            point(findRoleButton(kHomePlayButton));
        } else {
            pointer->hide();
        }
        break;
    case 1:
    case 3:
        if (!held) {
            point(findRoleButton(kHomePulsingButton));
        }
        break;
    case 2:
    case 4:
        point(findRoleButton(kHomeCharactersButton));
        break;
    case 5:
        point(findRoleButton(kHomeCounterButton3));
        break;
    case 6:
        if (!held) {
            point(findRoleButton(kHomeEntryIndexButton));
        }
        break;
    case 8:
    case 9:
    case 10:
    case 11:
        if (!held) {
            Button* pulsing = findRoleButton(kHomePulsingButton);
            point(pulsing != nullptr ? static_cast<DisplayObject*>(pulsing->clip()) : nullptr, false);
        }
        break;
    case 13:
        if (!held) {
            point(findRoleButton(kHomeSocialGroupButton));
        }
        break;
    case 12:
    case 14:
    case 15:
        pointer->hide();
        break;
    default:
        // The track and card hints (16 to 19) point through bubbles at widgets this screen does not show
        // yet.
        break;
    }
}

} // namespace ql
