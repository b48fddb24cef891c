#include <algorithm>

#include "battle/Battle.h"
#include "battle/CharacterObject.h"

// Test commands for a running battle. Nothing in the simulation issues them; a tool or the headless
// client does.

namespace ql {

namespace {

constexpr int32_t kDebugDamage = 500;
constexpr int32_t kJumpTicks = 200;

} // namespace

bool Battle::hasRule(int32_t ruleId) const { return std::find(ruleIds.begin(), ruleIds.end(), ruleId) != ruleIds.end(); }

void Battle::freezeComputerCharacters() {
    for (CharacterObject* character : objects.characters()) {
        if (character->isBot || character->owner < 0 || isOwnedNonPlayer(*character)) {
            character->startTick = character->arrivalTick = -1;
            character->pathX.clear();
            character->pathY.clear();
        }
    }
}

void Battle::applyDebugCommand(int32_t code, int32_t playerIndex) {
    BattlePlayer* player = getPlayer(playerIndex);
    CharacterObject* character = player != nullptr ? getPlayerCharacter(playerIndex) : nullptr;
    switch (code) {
    case 31:
        endCheckPaused = !endCheckPaused;
        if (endCheckPaused) {
            freezeComputerCharacters();
        }
        return;
    case 32:
        if (player != nullptr) {
            player->superCharge = player->superChargeMax;
        }
        return;
    case 35: forceEnd(1, playerIndex); return;
    case 36: forceEnd(-1, playerIndex); return;
    case 107: forceEnd(0, playerIndex); return;
    case 40:
        if (character != nullptr) {
            dealDamage(*character, kDebugDamage, -1, -1);
        }
        return;
    case 89:
        if (character != nullptr) {
            // Pushed from the point 100 units to its right.
            knockback(*character, character->x + 100, character->y, 100, false, false, false, false, 0, false, false, false, 0, 0);
        }
        return;
    case 67: addRule(1); return;
    case 68: addRule(3); return;
    case 69: addRule(2); return;
    case 70: addRule(4); return;
    case 71: addRule(5); return;
    case 79: addRule(9); return;
    case 80: addRule(10); return;
    case 85: addRule(11); return;
    case 104: addRule(12); return;
    case 126: addRule(16); return;
    case 135: addRule(17); return;
    case 180: addRule(18); return;
    case 109:
        fastForwardTicks += kJumpTicks;
        elapsedSeconds += 10.0f;
        return;
    case 136:
        for (CharacterObject* other : objects.characters()) {
            if (other->rowKind() == 0 && other->owner != playerIndex && other->isAlive()) {
                dealDamage(*other, kDebugDamage, -1, -1);
            }
        }
        return;
    case 143:
        if (character != nullptr) {
            tileMap.breakTilesInRadius(tileMap.widthUnits() / 2, tileMap.heightUnits() / 2, tileMap.heightUnits(), 0);
        }
        return;
    case 144:
        if (character != nullptr) {
            tileMap.restoreInRadius(tileMap.widthUnits() / 2, tileMap.heightUnits() / 2, tileMap.heightUnits(), false);
        }
        return;
    default: return;
    }
}

} // namespace ql
