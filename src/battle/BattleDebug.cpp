#include <algorithm>

#include "battle/Battle.h"
#include "battle/CharacterObject.h"

// Test commands for a running battle. Nothing in the simulation issues them; a tool or the headless
// client does.

namespace ql {

namespace {

constexpr int32_t kDebugDamage = 500;
constexpr int32_t kJumpTicks = 200;
constexpr int32_t kDebugCharge = 1000;
constexpr int32_t kDebugPlacementCountdown = 999999;
constexpr int32_t kGadgetSpent = 3;

} // namespace

bool Battle::hasRule(int32_t ruleId) const { return std::find(ruleIds.begin(), ruleIds.end(), ruleId) != ruleIds.end(); }

void Battle::freezeComputerCharacters() {
    for (CharacterObject* character : objects.characters()) {
        if (character->isBot || character->owner < 0 || isOwnedNonPlayer(*character)) {
            // Stopped where it stands: its move started and ended on the tick before.
            character->startTick = character->arrivalTick = tick - 1;
            character->pathX.clear();
            character->pathY.clear();
        }
    }
}

void Battle::applyDebugCommand(int32_t code, int32_t playerIndex) {
    BattlePlayer* player = getPlayer(playerIndex);
    CharacterObject* character = player != nullptr ? getPlayerCharacter(playerIndex) : nullptr;
    // The characters as they are before the command: what it kills or spawns does not change the list.
    const std::vector<CharacterObject*> characters = objects.characters();
    const auto strike = [&](CharacterObject& target, int32_t damage) {
        takeDamage(target, -1, damage, target.x, target.y, DamageFlags{});
    };
    switch (code) {
    case 31:
        endCheckPaused = !endCheckPaused;
        if (endCheckPaused) {
            freezeComputerCharacters();
        }
        return;
    case 32:
        if (player != nullptr) {
            const Loadout* loadout = player->currentLoadoutEntry();
            if (loadout != nullptr && loadout->character != nullptr && loadout->character->chargeRate == 0) {
                player->superCharge = player->superChargeMax;
            } else {
                player->addCharge(kDebugCharge, false, false, false);
            }
        }
        return;
    case 35: forceEnd(1, playerIndex); return;
    case 36: forceEnd(-1, playerIndex); return;
    case 107: forceEnd(0, playerIndex); return;
    case 40:
        if (character != nullptr) {
            strike(*character, kDebugDamage);
        }
        return;
    case 50:
        if (gameMode == 8 || gameMode == 29) {
            for (CharacterObject* c : characters) {
                if (c->team == 1 && c->isAlive()) {
                    strike(*c, c->hitPoints);
                }
            }
            placementCountdown = kDebugPlacementCountdown;
        } else if (gameMode == 10 || gameMode == 18) {
            // The big target's spawn tick steps back through the stages of the mode.
            for (CharacterObject* c : characters) {
                if (c->rowKind() == 1 || c->rowKind() == 16) {
                    const int32_t t = c->spawnTick;
                    c->spawnTick = t >= 0 ? -2000 : t == -2000 ? -4000 : t == -4000 ? -6000 : t == -6000 ? -8000 : t;
                    break;
                }
            }
        }
        return;
    case 86:
        if (player != nullptr && player->gadget != nullptr) {
            // The gadget's record: uses left, then its state.
            player->gadget->values[0] = 0;
            player->gadget->values[1] = kGadgetSpent;
        }
        return;
    case 115:
        for (CharacterObject* c : characters) {
            if (c->row != nullptr && c->row->linkedRow && c->isAlive()) {
                strike(*c, c->hitPoints);
            }
        }
        return;
    case 116: objects.pathsInSnapshots = !objects.pathsInSnapshots; return; // the paths shown for debugging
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
        for (CharacterObject* other : characters) {
            if (other->rowKind() == 0 && other->owner != playerIndex && other->isAlive()) {
                strike(*other, kDebugDamage);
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
