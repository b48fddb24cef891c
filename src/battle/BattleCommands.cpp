#include <algorithm>

#include "battle/Battle.h"
#include "battle/BattleGeometry.h"
#include "battle/CharacterObject.h"
#include "battle/GameModes.h"
#include "core/BitUtils.h"
#include "core/Log.h"
#include "core/String.h"

// What the players' commands do to the battle: moves, stops, attacks, the super, marks, emotes, leaving
// and the surrender vote. Commands come from the network or the device's input, so every index and point
// is checked before use.

namespace ql {

namespace {

constexpr int32_t kMoveReach = 900;
constexpr int32_t kMarkTicks = 5;
constexpr size_t kMaxBatchCommands = 256;

} // namespace

void Battle::resetIdle(const GameObject& object) {
    // The counter of the object's own player entry: a player steering another one's character keeps
    // that owner from idling, not itself.
    if (BattlePlayer* owner = getPlayer(object.owner)) {
        owner->idleTicks = 0;
    }
}

bool Battle::queueCommands(int32_t playerIndex, std::vector<BattleInputCommand> batch) {
    if (getPlayer(playerIndex) == nullptr) {
        return false; // a batch for a missing player is dropped without a message
    }
    if (static_cast<int32_t>(pendingCommands.size()) >= kMaxQueuedBatches) {
        reportError(String("Battle::queueCommands: a full queue; batch dropped"));
        return false;
    }
    if (batch.size() > kMaxBatchCommands) {
        batch.resize(kMaxBatchCommands);
    }
    pendingCommands.push_back(std::move(batch));
    pendingCommandPlayers.push_back(playerIndex);
    return true;
}

void Battle::applyPendingCommands() {
    for (size_t i = 0; i < pendingCommands.size() && i < pendingCommandPlayers.size(); ++i) {
        for (const BattleInputCommand& command : pendingCommands[i]) {
            applyCommand(command, pendingCommandPlayers[i]);
        }
    }
    pendingCommands.clear();
    pendingCommandPlayers.clear();
}

void Battle::applyCommand(const BattleInputCommand& command, int32_t playerIndex) {
    if (ended && command.kind != BattleInputCommand::kKindReaction && command.kind != BattleInputCommand::kKindPlacement) {
        return;
    }
    BattlePlayer* player = playerIndex < playerCount ? getPlayer(playerIndex) : nullptr;
    if (command.kind == 4) {
        if (variant == 1 || variant == 6 || variant == 7) {
            endRequested = true;
        }
        return;
    }
    if (command.kind == BattleInputCommand::kKindReaction) {
        if (player == nullptr) {
            return;
        }
        const int32_t id = command.reactionId;
        if (id == 6 || id == 7) {
            player->emoteVote = id == 6;
            return;
        }
        const int32_t cooldown = ended ? emoteCooldownAfterEnd : emoteCooldownTicks;
        if (player->lastEmoteTick >= 1 && tick < player->lastEmoteTick + cooldown) {
            return;
        }
        player->lastEmote = id;
        player->lastEmoteTick = tick;
        if (id >= 1 && id <= 10) {
            player->addStat(34 + id, 1, player->currentLoadout);
        }
        return;
    }
    if (command.kind == 12) {
        if ((gameMode == 6 || gameMode == 9) && surrenderVoteEnabled && player != nullptr && surrenderVoters() == 2) {
            applySurrenderVote(*player);
        }
        return;
    }
    // The object the player steers: the one it controls, else its character.
    const int32_t steeredId = player == nullptr ? -1 : player->controlledObjectId != 0 ? player->controlledObjectId : player->characterId;
    auto* character = static_cast<CharacterObject*>(objects.getObjectByIdOfType(steeredId, 0));
    if (character == nullptr || player == nullptr || !character->isAlive() || character->actionState == 4 || roundPhase > 0 ||
        (character->isBot && player->controlledObjectId == 0) || (isStartSignalMode(gameMode) && !playStarted) ||
        (command.kind == 11 && gameMode == 13)) {
        return;
    }
    if (player->teamOverride != -1) {
        resetIdle(*character);
        return;
    }
    const int32_t px = std::clamp(command.x, -32767, 32767);
    const int32_t py = std::clamp(command.y, -32767, 32767);
    switch (command.kind) {
    case 0:
    case 1: applyAttackCommand(command, *character, *player, px, py); return;
    case 2: {
        for (const AbilitySlot& slot : character->abilities) {
            if (slot.ability != nullptr && slot.activeTime > 0) {
                if (slot.ability->type == 15 && slot.activeTime > 100) {
                    return; // a running ability of this type holds the character where it is
                }
                break;
            }
        }
        int32_t tx = px;
        int32_t ty = py;
        const int64_t dx = int64_t{tx} - character->x;
        const int64_t dy = int64_t{ty} - character->y;
        const int64_t d2 = dx * dx + dy * dy;
        if (d2 > int64_t{kMoveReach} * kMoveReach) {
            const int32_t length = std::max<int32_t>(1, isqrt64(d2));
            tx = character->x + static_cast<int32_t>(dx * kMoveReach / length);
            ty = character->y + static_cast<int32_t>(dy * kMoveReach / length);
        }
        character->moveTo(tx, ty, false, 0, true);
        resetIdle(*character);
        return;
    }
    case 3:
        if (character->arrivalTick >= tick && !character->inDash) {
            // Stopped where it stands: the path is dropped, as on arrival.
            character->startTick = character->arrivalTick = tick - 1;
            character->pathX.clear();
            character->pathY.clear();
        }
        resetIdle(*character);
        return;
    case 5: character->superAiming = true; return;
    case 6: character->superAiming = false; return;
    case 7:
        character->markedX = px;
        character->markedY = py;
        character->markedTicks = kMarkTicks;
        return;
    case 8:
        if (player->gadget != nullptr) {
            resetIdle(*character);
        }
        return;
    case BattleInputCommand::kKindPlacement:
        if (placeItem(*character, *player, playerIndex, command.value1, command.value2)) {
            resetIdle(*character);
        }
        return;
    default: return;
    }
}

int32_t Battle::surrenderVoters() const {
    int32_t n = 0;
    if (gameMode == 9) {
        bool counted[5] = {false, false, false, false, false};
        for (int32_t i = 0; i < playerCount; ++i) {
            const BattlePlayer* p = getPlayer(i);
            if (p != nullptr && p->team >= 0 && p->team <= 4 && !counted[p->team] &&
                (p->alive || p->spawnPositionSet || p->isAwaitingReturn())) {
                counted[p->team] = true;
                ++n;
            }
        }
        return n;
    }
    for (int32_t i = 0; i < playerCount; ++i) {
        const BattlePlayer* p = getPlayer(i);
        n += p != nullptr && p->alive ? 1 : 0;
    }
    return n - n % 2;
}

void Battle::applySurrenderVote(BattlePlayer& player) {
    player.surrenderVote = true;
    for (int32_t i = 0; i < playerCount; ++i) {
        const BattlePlayer* other = getPlayer(i);
        if (other != nullptr && other->team == player.team && !other->surrenderVote) {
            return;
        }
    }
    // The whole team has voted: it gives up.
    for (int32_t i = 0; i < playerCount; ++i) {
        const BattlePlayer* other = getPlayer(i);
        CharacterObject* character = getPlayerCharacter(i);
        if (other != nullptr && other->alive && other->team == player.team && character != nullptr && character->isAlive()) {
            dealDamage(*character, character->hitPoints * (lowLocalKind ? 10 : 1), -1, -1);
        }
    }
}

bool Battle::isSuperReadyForCommand(const CharacterObject& character) const {
    const int32_t kind = character.rowKind();
    if (kind == 1 || kind == 16) {
        return true;
    }
    const BattlePlayer* player = getPlayer(character.owner);
    return kind == 0 && player != nullptr && player->isChargeFull();
}

void Battle::applyAttackCommand(const BattleInputCommand& command, CharacterObject& character, BattlePlayer& player,
                                int32_t px, int32_t py) {
    const bool super = command.kind == 1;
    const int32_t superSlot = character.superSlot();
    if (super ? superSlot < 0 : (character.row == nullptr || !character.row->hasAttack)) {
        return; // no ability row for the command
    }
    // The row's own aim and holding columns: the super's slot, or the main attack's slot when it has one.
    const AbilityRowInfo* ability = nullptr;
    if (super && static_cast<size_t>(superSlot) < character.abilities.size()) {
        ability = character.abilities[static_cast<size_t>(superSlot)].ability;
    } else if (!super && character.hasMainAttackSlot()) {
        ability = character.abilities[0].ability;
    }
    const CharacterObject* held = character.carriedItem;
    const bool holding = held != nullptr;
    if (holding && !command.flagC && (ability == nullptr || !ability->firesWhileHolding)) {
        return; // a row that does not fire while its character holds an object takes only a forced command
    }
    // A point relative to the character unless the ability aims at an absolute point, the command aims at a
    // place or at a character, or the held object fixes the aim.
    const bool fixedByHeld = holding && held->rowKind() == kFixedAimHeldKind;
    const bool absolute = command.flagB || fixedByHeld || (ability != nullptr && ability->aimsAbsolutely);
    int32_t ax = absolute ? px : character.x + px;
    int32_t ay = absolute ? py : character.y + py;
    if (command.flagB && command.hasRow) {
        if (const GameObject* aimed = objects.getObjectByIdOfType(command.row, 0)) {
            ax = aimed->x;
            ay = aimed->y;
        }
    }
    if (!holding) {
        ax = std::clamp(ax, 1, std::max(1, tileMap.widthUnits() - 2));
        ay = std::clamp(ay, 1, std::max(1, tileMap.heightUnits() - 2));
    }
    const int64_t dx = int64_t{ax} - character.x;
    const int64_t dy = int64_t{ay} - character.y;
    const int32_t d = isqrt64(dx * dx + dy * dy);
    if (d == 0) {
        // At its own feet: 100 units straight ahead along y (towards row 0 for the mirrored side), or
        // the other way when that leaves the map.
        const bool mirrored = character.team == 1 && !isSpecialBattleKind(gameMode);
        const int32_t half = character.getRadius() / 2;
        const int32_t ahead = character.y + (mirrored ? -100 : 100);
        const bool inside = ahead >= half && ahead <= tileMap.heightUnits() - half;
        ax = character.x;
        ay = inside ? ahead : character.y - (mirrored ? -100 : 100);
    } else if (d <= 99) {
        ax = character.x + static_cast<int32_t>(dx * 100 / d);
        ay = character.y + static_cast<int32_t>(dy * 100 / d);
    }
    const bool superReady = super && isSuperReadyForCommand(character);
    if (holding) {
        // A character holding an object does not fire: the command only aims.
        if (character.isBusy() || (super && !superReady)) {
            return;
        }
        character.superAiming = super;
        resetIdle(character);
        return;
    }
    const int32_t stat = command.flagB ? 45 : 46;
    if (super) {
        if (superReady) {
            character.superAiming = true;
            character.useSuper(ax, ay, command.flagB, command.hasRow);
            resetIdle(character);
            player.addStat(stat, 1, player.currentLoadout);
            commandFlag = true;
        }
        return;
    }
    character.superAiming = false;
    if (!character.isBusy()) {
        character.attack(ax, ay, command.flagB, command.hasRow);
    }
    resetIdle(character);
    player.addStat(stat, 1, player.currentLoadout);
}

bool Battle::isItemSpotFree(int32_t x, int32_t y) const {
    if (x < -299 || tileMap.width() == 0) {
        return false;
    }
    const int32_t c = x / 300;
    const int32_t r = y / 300;
    for (const int32_t dc : {0, -1}) {
        for (const int32_t dr : {0, -1}) {
            const int32_t cc = c + dc;
            const int32_t rr = r + dr;
            if (cc < 0 || rr < 0 || cc >= tileMap.width() || rr >= tileMap.height() ||
                !tileMap.isSubTileFree(0, cc * 3 + 1, rr * 3 + 1, false, false)) {
                return false;
            }
        }
    }
    return true;
}

bool Battle::placeItem(CharacterObject& character, BattlePlayer& player, int32_t playerIndex, int32_t slot, int32_t angle) {
    const Loadout* loadout = player.currentLoadoutEntry();
    if (loadout == nullptr || itemObjectRow == nullptr) {
        return false;
    }
    // Item slots are numbered from 6 on: the loadout's item of that number (clamped to its list), or the
    // character row's own item of that number when the loadout has none.
    int32_t itemRow = 0;
    if (!loadout->itemRows.empty()) {
        itemRow = loadout->itemRows[static_cast<size_t>(std::clamp(slot - 6, 0, static_cast<int32_t>(loadout->itemRows.size()) - 1))];
    } else if (const ObjectRow* own = loadout->character; own != nullptr && slot - 6 >= 0 && slot - 6 < 2) {
        itemRow = own->itemRowIds[slot - 6];
    }
    if (itemRow == 0) {
        return false;
    }
    IntPoint at{-1000, -1000};
    for (const int32_t reach : {450, 150}) {
        // Arithmetic shifts: rounding towards minus infinity, as every device does it.
        const IntPoint p{character.x + ((fixedCos(angle) * reach) >> 10) + 150, character.y + ((fixedSin(angle) * reach) >> 10) + 150};
        if (isItemSpotFree(p.x, p.y)) {
            at = p;
            break;
        }
    }
    if (at.x == -1000 || (player.lastItemUseTick >= 1 && tick < player.lastItemUseTick + 20)) {
        return false;
    }
    // The commanding player's items, whichever character it steers.
    for (GameObject* object : objects.type3Objects()) {
        if (object->row != nullptr && object->row->kind == 37 && object->owner == playerIndex && object->team == player.team) {
            static_cast<GameObjectType3*>(object)->expire();
        }
    }
    GameObject* item = createGameObject(itemObjectRow);
    if (item == nullptr) {
        return false;
    }
    item->setPosition(at.x, at.y, 0);
    item->owner = playerIndex;
    item->team = player.team;
    if (item->objectType() == 3) {
        static_cast<GameObjectType3*>(item)->linkValue = itemRow;
    }
    if (!objects.add(item)) {
        return false;
    }
    item->onSpawned();
    player.lastItemUseTick = tick;
    if (slot >= 1 && slot <= 10) {
        player.addStat(34 + slot, 1, player.currentLoadout);
    }
    return true;
}

} // namespace ql
