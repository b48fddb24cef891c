/*
 * Chooses what the hint pointer points at over a character popup. The work has two steps: one
 * reads the running home's level and item state into a plain set of marks, the other turns those
 * marks, the popup's flags and the current hint step into one target, or hides the pointer. The
 * second step does not look at the player itself, so the marks must be made for the popup's own
 * character.
 */
#include "screens/home/CharacterPopupHint.h"

#include "app/HomeMode.h"
#include "app/HomeShortcuts.h"
#include "battle_view/hud/CharacterStatsPopup.h"
#include "data/rows/CharacterData.h"
#include "home/HomeLogic.h"
#include "home/IndexedValueTable.h"
#include "home/PlayerState.h"
#include "screens/home/HintPointer.h"
#include "screens/home/HomeHints.h"

namespace ql {

namespace {

constexpr int32_t kFirstItemKind = 4;
constexpr int32_t kSecondItemKind = 5;

} // namespace

CharacterHintMarks characterHintMarks(const GameData* character) {
    CharacterHintMarks marks;
    const HomeMode* home = runningHomeMode();
    const PlayerState* player = home != nullptr ? home->player() : nullptr;
    if (character == nullptr || player == nullptr) {
        return marks;
    }
    const HomeLogic& logic = home->logic();
    const int32_t level = player->getLevel(character);
    marks.firstUnlock = logic.hasSelectionLevel(character);
    // Reaching the unlock level is enough: with an unlock level of 5, level 5 gives true and level
    // 4 false.
    marks.kind4Unlocked = level >= logic.getTierTable().itemUnlockLevel(kFirstItemKind);
    marks.kind5Unlocked = level >= logic.getTierTable().itemUnlockLevel(kSecondItemKind);
    marks.holdsKind4 = player->sumTable23Values(kFirstItemKind, character) > 0;
    marks.holdsKind5 = player->sumTable23Values(kSecondItemKind, character) > 0;
    return marks;
}

void showCharacterPopupHint(CharacterPopup& popup, HintPointer& pointer, const CharacterHintMarks& marks) {
    auto shows = [](const DisplayObject* target) { return target != nullptr && target->isVisible(); };
    auto point = [&pointer](DisplayObject* target, const char* text) {
        // A null target is still passed on, with false beside it; only the main target is tested
        // for being visible beforehand.
        pointer.show(target, target != nullptr, text, true, false);
    };
    DisplayObject* main = popup.hintTarget(0);
    if (popup.hintFlag() && shows(main)) {
        point(main, kCharacterHintText);
        return;
    }
    const int step = getHintStep();
    const GameData* character = popup.character();
    // Without the null test, no character on either side would compare equal and count as a match.
    const bool about = character != nullptr && character == hintCharacter();
    if (step == 2 && about) {
        point(popup.hintTarget(1), kCharacterHintText);
    } else if (step == 12 && marks.firstUnlock) {
        point(popup.hintTarget(2), kCharacterHintTextB);
    } else if (!popup.noCardHint() && !marks.holdsKind4 && marks.kind4Unlocked) {
        point(popup.itemCardHintField(0), kCharacterHintTextC);
    } else if (!popup.noCardHint() && !marks.holdsKind5 && marks.kind5Unlocked) {
        point(popup.itemCardHintField(1), kCharacterHintTextD);
    } else if (step == 4 && about && shows(main)) {
        point(main, kCharacterHintText);
    } else {
        pointer.hide();
    }
}

} // namespace ql
