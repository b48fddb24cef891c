#include "battle/AbilitySlot.h"

#include "battle/Battle.h"
#include "battle/BattlePlayer.h"
#include "battle/CharacterObject.h"
#include "battle/GameObject.h"
#include "battle/BattleGeometry.h"
#include "core/BitUtils.h"
#include "data/DataTables.h"
#include "data/GameData.h"

namespace ql {

namespace {

// level damage: damage + (per-level damage / 20) x level, held to the int32 range.
int32_t abilityDamage(const AbilityRowInfo& row, int32_t level) {
    const int64_t value = int64_t{row.damage} + int64_t{row.levelDamage / 20} * std::clamp(level, 0, 1000);
    return static_cast<int32_t>(std::clamp<int64_t>(value, 0, 10000000));
}

// The ability's shot as the player's skin shows it: the skin's first projectile for the first slot, its
// second for the second, else the row given.
const ObjectRow* skinnedShot(const CharacterObject& character, const AbilitySlot& slot, const ObjectRow* shot) {
    const Battle* b = character.battle();
    if (const CharacterSkin* skin = b != nullptr ? b->skinOf(character.owner) : nullptr) {
        const bool firstSlot = !character.abilities.empty() && &character.abilities.front() == &slot;
        if (const ObjectRow* skinShot = firstSlot ? skin->firstProjectile : skin->secondProjectile) {
            return skinShot;
        }
    }
    return shot;
}

// A shot of an ability (attack kind 2) from the character to the aim point, on the character's team.
void fireAbilityShot(CharacterObject& character, const ObjectRow* shot, IntPoint aim, int32_t damage, int32_t speedAdjust) {
    Battle* b = character.battle();
    if (b == nullptr || character.manager == nullptr) {
        return;
    }
    ProjectileObject* projectile =
        fireProjectile(-1, -1, &character, character, shot, aim.x, aim.y, damage, 0, 0, false, speedAdjust, *b, 0, 2);
    if (projectile != nullptr) {
        projectile->team = character.team;
        projectile->takeFiringValues();
    }
}

// Ability type 2, sub-type 16: the character becomes a character of the player's skin's row, else of the
// ability's linked row, at its place (the old one leaves without a death); the new one keeps the row's value
// (scaled for the mode-7 boss).
void replaceCharacter(CharacterObject& character, const AbilityRowInfo& row, int32_t value) {
    Battle* b = character.battle();
    const CharacterSkin* skin = b != nullptr ? b->skinOf(character.owner) : nullptr;
    const ObjectRow* into = skin != nullptr && skin->character != nullptr ? skin->character
                            : b != nullptr && b->rowCache != nullptr ? b->rowCache->find(row.linkedCharacterId)
                                                                     : nullptr;
    if (into == nullptr || into->objectType() != 0 || !character.isAlive()) {
        return;
    }
    const BattlePlayer* player = b->getPlayer(character.owner);
    const Loadout* loadout = player != nullptr ? player->currentLoadoutEntry() : nullptr;
    CharacterObject* next = b->spawnCharacter(into, loadout != nullptr ? loadout->perk : PerkHolder{}, character.owner,
                                              character.team, character.isBot);
    if (next == nullptr) {
        return;
    }
    next->setPosition(character.x, character.y, character.z);
    next->faceAngle(character.facingAngle);
    next->bonusValue = value;
    character.cancelOwnedProjectiles();
    character.hitPoints = 0;
    character.corpseTicks = 0;
}

// Ability type 13: the player's first standing object of kind 43 sends the ability's shot back to the
// character (homing on it, run ahead by the shot's fast-forward ticks) and ends.
void recallShot(CharacterObject& character, const AbilityRowInfo& row, const ObjectRow* shot, int32_t damage) {
    Battle* b = character.battle();
    if (b == nullptr || shot == nullptr || shot->objectType() != 1 || character.manager == nullptr) {
        return;
    }
    GameObjectType3* source = nullptr;
    for (GameObject* object : b->objects.type3Objects()) {
        auto* candidate = static_cast<GameObjectType3*>(object);
        if (candidate->owner == character.owner && candidate->row != nullptr && candidate->row->kind == 43 &&
            !candidate->armed) {
            source = candidate;
            break;
        }
    }
    if (source == nullptr) {
        return;
    }
    // From the object to the character, credited to the character, with the row's flight time.
    ProjectileObject* projectile = fireProjectile(source->x, source->y, &character, *source, shot, character.x, character.y,
                                                  damage, 0, 0, false, 0, *b, 0, 2);
    if (projectile == nullptr) {
        return;
    }
    projectile->team = character.team;
    projectile->targetId = character.id;
    projectile->takeFiringValues();
    projectile->fastForward();
    source->expire();
    (void)row;
}

// Ability type 16: the player's objects of kind 49 end; two new ones of the battle's pair row stand at the
// character and at the target point (link value 3, timer 20).
void placeObjectPair(CharacterObject& character, int32_t atX, int32_t atY) {
    Battle* b = character.battle();
    if (b == nullptr) {
        return;
    }
    for (GameObject* object : b->objects.type3Objects()) {
        if (object->owner == character.owner && object->row != nullptr && object->row->kind == 49) {
            static_cast<GameObjectType3*>(object)->expire();
        }
    }
    const ObjectRow* pairRow = b->abilityPairRow;
    if (pairRow == nullptr || pairRow->objectType() != 3) {
        return;
    }
    const IntPoint points[2] = {{character.x, character.y}, {atX, atY}};
    for (const IntPoint& at : points) {
        auto* object = static_cast<GameObjectType3*>(createGameObject(pairRow));
        if (object == nullptr) {
            return;
        }
        object->setPosition(at.x, at.y, 0);
        object->owner = character.owner;
        object->team = character.team;
        object->linkValue = 3;
        object->fuse = 20;
        b->objects.add(object);
    }
}

} // namespace

AbilitySlot::AbilitySlot(const AbilityRowInfo* row, int32_t slotIndex) : ability(row), index(slotIndex) {
    charge = fullCharge();
}

void AbilitySlot::addCharge(int32_t amount) {
    // Capped at the row's uses x 1,000 only: a row without uses drops to 0, and a negative amount may take
    // the charge below 0. The int32 range bounds what the sum can reach.
    const int64_t cap = int64_t{ability != nullptr ? ability->uses : 0} * 1000;
    const int64_t value = std::min(int64_t{charge} + int64_t{amount} * costUses * 10, cap);
    charge = static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

int32_t AbilitySlot::scaledChargeTime(const CharacterObject& character) const {
    if (ability == nullptr) {
        return 0;
    }
    const Battle* b = character.battle();
    if (b != nullptr && b->gameMode == 7 && character.team == 1) {
        return b->bossChargeScale != 0 ? static_cast<int32_t>(int64_t{ability->chargeTimeMs} * 10 / b->bossChargeScale) : 0;
    }
    return ability->chargeTimeMs;
}

int32_t AbilitySlot::modeScaledValue(const CharacterObject& character) const {
    if (ability == nullptr) {
        return 0;
    }
    const Battle* b = character.battle();
    if (b != nullptr && b->gameMode == 7 && character.team == 1) {
        return b->bossChargeScale != 0 ? static_cast<int32_t>(int64_t{ability->value} * 10 / b->bossChargeScale) : 0;
    }
    return ability->value;
}

AbilityDescription describeAbility(const ObjectRow& character, const AbilityRowInfo& ability, ObjectRowCache& rows) {
    AbilityDescription out;
    if (const GameData* data = DataTables::getRowByGlobalId(ability.globalId)) {
        out.baseKey = data->getStringByColumnName(String("Text1"));
    }
    const ObjectRow* shot = rows.find(ability.projectileId);
    const ObjectRow* area = shot != nullptr ? rows.find(shot->areaRowId) : nullptr;
    const ObjectRow* chained = shot != nullptr ? rows.find(shot->chainedRowId) : nullptr;
    if (area != nullptr && area->kind == 1) {
        out.phraseKey = String("TID_ABILITY_AREA_SECONDS");
        out.number = area->durationMs / 1000;
    } else if (shot != nullptr && shot->multiplier) {
        out.phraseKey = String("TID_ABILITY_MULTIPLIER");
        out.number = 1;
        out.numberText = String("1.5");
    } else if (chained != nullptr) {
        // How much smaller the chained shot starts (its start radius percentage, 0 read as 100).
        out.phraseKey = String("TID_ABILITY_CHAIN_PERCENT");
        out.number = 100 - (chained->radiusStartPercent != 0 ? chained->radiusStartPercent : 100);
    } else if (shot != nullptr && shot->kind == 12) {
        // A linking shot: how long the link holds (its link value in ticks), and the link entry's value.
        out.phraseKey = String("TID_ABILITY_LINK_SECONDS");
        out.number = shot->linkValue / 20;
        out.value = character.linkEntryValue;
    } else {
        out.phraseKey = String("TID_ABILITY_SECONDS");
        out.number = ability.durationMs / 1000;
        if (ability.type == 7) {
            out.further.push_back({String("TID_ABILITY_REDUCTION"), ability.reductionPercent});
            if (ability.durationStepMs >= 1000) {
                out.further.push_back({String("TID_ABILITY_STEP_SECONDS"), ability.durationStepMs / 1000});
            }
        }
    }
    return out;
}

bool AbilitySlot::use(CharacterObject& character, int32_t aimX, int32_t aimY, bool arg, bool arg2) {
    if (!canUse()) {
        return false;
    }
    character.prepareAbilityUse();
    activeTime = std::max(1, ability->durationMs);
    if (ability->type == 3) {
        // A kind-11 effect on the character lengthens this use by its perk's value in seconds.
        for (const PerkEffect& effect : character.perkEffects) {
            if (effect.type == 11) {
                activeTime = static_cast<int32_t>(
                    std::clamp<int64_t>(int64_t{activeTime} + int64_t{effect.percent} * 1000, INT32_MIN, INT32_MAX));
                break;
            }
        }
    }
    if (index == 1 && ability->type == 18 && character.row != nullptr && character.row->characterClass == 13) {
        summonFromCharacter(character);
    }
    if (ability->consumesCharges) {
        costUses = charge / 1000;
        if (charge >= 2000 && ability->durationStepMs > 0) {
            const int64_t extra = int64_t{ability->durationMs / ability->durationStepMs} * (costUses - 1) * ability->durationStepMs;
            activeTime = static_cast<int32_t>(std::min<int64_t>(int64_t{activeTime} + extra, 600000));
        }
    }
    const IntPoint target = character.computeAbilityTarget(index, aimX, aimY);
    targetX = target.x;
    targetY = target.y;
    character.markCombatTick();
    character.castTime = ability->castTimeMs;
    activated = true;
    firePending = true;
    useArg = arg;
    useArg2 = arg2;
    const AbilityRowInfo* before = ability;
    bool changed = false;
    if (ability->instant) {
        update(character, kStepMs);
        changed = ability != before;
    }
    if (character.isBot && !changed) {
        update(character, kStepMs);
    }
    return true;
}

bool AbilitySlot::interrupt(CharacterObject& character, bool force) {
    if (!force || ability == nullptr) {
        return false;
    }
    if (activated && ability->castTimeMs > 0) {
        activeTime = 0;
        for (AbilitySlot& slot : character.abilities) {
            slot.cooldown = 0;
        }
        if (index == 1) {
            if (Battle* b = character.battle()) {
                if (BattlePlayer* player = b->getPlayer(character.owner)) {
                    player->superCharge = 0;
                }
            }
        }
        activated = firePending = false;
        return true;
    }
    const int32_t type = ability->type;
    if (activeTime <= 0 || (type != 0 && type != 2 && type != 8 && type != 14)) {
        return false;
    }
    activeTime = 0;
    for (AbilitySlot& slot : character.abilities) {
        slot.cooldown = slot.ability != nullptr ? slot.ability->interruptCooldownMs : 0;
    }
    activated = firePending = false;
    endGadgetEffects(character);
    if (type == 0) {
        character.attackFlag = false;
        character.attackCounter = -1;
    }
    return true;
}

void AbilitySlot::endGadgetEffects(CharacterObject& character) {
    Battle* b = character.battle();
    BattlePlayer* player = b != nullptr ? b->getPlayer(character.owner) : nullptr;
    Gadget* gadget = player != nullptr ? player->gadget.get() : nullptr;
    if (character.rowKind() != 0 || gadget == nullptr || !gadget->active || character.row == nullptr || ability == nullptr) {
        return;
    }
    if (ability->globalId == character.row->abilities[0].globalId && gadget->kind == 23 && gadget->linkFirstAbility) {
        gadget->active = false;
    } else if (ability->globalId == character.row->abilities[1].globalId && gadget->kind == 31 && gadget->linkSecondAbility) {
        gadget->active = false;
        gadget->heldValue = 0;
    }
}

bool AbilitySlot::activate(CharacterObject& character) {
    Battle* b = character.battle();
    const AbilityRowInfo& row = *ability;
    character.abilityReadyFlag = false;
    if (character.meterKind == 0 && character.row != nullptr) {
        // Using an ability grants the meter the character's row names.
        character.meterKind = character.row->meterKind;
    }
    if (index == 1) {
        character.queuedActivation = true; // sent in the status group until the second slot has run its course
    }
    if (row.aimsAtPoint) {
        character.faceAngle(fixedAtan2(targetX - character.x, targetY - character.y));
    }
    if (character.attackHold > 0) {
        // A held attack only keeps both slots cooling down for the hold.
        for (AbilitySlot& slot : character.abilities) {
            slot.cooldown = character.attackHold;
        }
        return true;
    }
    if (index == 1 && character.row != nullptr && character.row->countsActivations && b != nullptr) {
        if (BattlePlayer* player = b->getPlayer(character.owner)) {
            ++player->activationCount;
        }
    }
    if (index == 0) {
        cooldown = activeTime + row.cooldownMs;
    } else if (row.type == 0 || row.type == 2 || row.type == 8) {
        // This use's active time, then each slot's own cooldown.
        for (AbilitySlot& slot : character.abilities) {
            slot.cooldown = activeTime + (slot.ability != nullptr ? slot.ability->cooldownMs : 0);
        }
    }
    if (row.uses > 0) {
        spendUse();
    }
    bool skipRest = false;
    const ObjectRow* abilityShot = row.projectileId != 0 && b != nullptr && b->rowCache != nullptr ? b->rowCache->find(row.projectileId)
                                                                                                  : nullptr;
    if (index == 1 && useArg && character.row != nullptr && character.row->characterClass == 10) {
        // A class-10 character's second ability, used with its first flag, buffs the character instead.
        if (abilityShot != nullptr) {
            const int64_t buff = int64_t{abilityShot->allyBuff} + int64_t{abilityShot->allyBuff / 20} * std::clamp(level, 0, 1000);
            if (buff > character.buffValue) {
                character.buffValue = static_cast<int32_t>(std::min<int64_t>(buff, 10000000));
                character.buffKind = abilityShot->buffKind;
                character.buffTick = b != nullptr ? b->tick : 0;
            }
        }
        activeTime = 0;
        activated = false;
        return false;
    }
    switch (row.type) {
    case 0: {
        const int32_t damage = abilityDamage(row, level);
        const ObjectRow* shot = row.projectileId != 0 && b != nullptr && b->rowCache != nullptr ? b->rowCache->find(row.projectileId)
                                                                                               : nullptr;
        character.attackInterval = row.attackIntervalMs;
        character.beginAttack(targetX, targetY, 0, row.rangeSubTiles, row.reach, damage, damage, row.shots, row.size, shot, 0,
                              index == 1 ? CharacterObject::kAttackSuper : CharacterObject::kAttackMainSlot);
        if (row.statusKind == 2 || row.statusKind == 13) {
            // The row's status stays on the user for its time: a damage boost, or a parting shot.
            TimedEffect status;
            status.kind = row.statusKind;
            status.remaining = status.startValue = std::max(1, row.statusTimeMs / kStepMs);
            if (row.statusKind == 2) {
                status.value = row.statusValue;
            } else {
                status.amount = damage;
                status.range = row.statusValue;
                status.playerIndex = character.owner;
                status.team = character.team;
                status.projectileRowId = row.projectileId;
            }
            character.timedEffects.push_back(status);
        }
        if (row.knockDistance > 0) {
            character.knockOnHit = true;
            character.knockOnHitDistance = row.knockDistance;
        }
        if (row.performsAttack) {
            character.performAttack();
        }
        skipRest = row.followUp == 2;
        break;
    }
    case 1:
        // A volley of the row's projectile towards the point (the row's shots, one tick apart).
        character.fireAbilityVolley(*this);
        break;
    case 2:
        if (row.subType == 16) {
            replaceCharacter(character, row, modeScaledValue(character));
            break;
        }
        // A row without projectile dashes.
        if (row.projectileId == 0) {
            character.startDash(targetX, targetY, row.movementKind);
            // What the dash leaves where it lands: the row's object, with the ability's damage and the
            // character's secondary attack.
            character.dashLandingRow = row.spawnedRowId != 0 && b != nullptr && b->rowCache != nullptr
                                           ? b->rowCache->find(row.spawnedRowId)
                                           : nullptr;
            character.dashDamage[0] = abilityDamage(row, level);
            character.dashDamage[1] = 0;
            character.dashModifiers = character.ringShotModifiers();
        } else {
            character.fireAbilityVolley(*this);
        }
        break;
    case 10:
        if (b != nullptr && b->rowCache != nullptr) {
            character.overrideShots(b->rowCache->find(row.projectileId), b->rowCache->find(row.projectile2Id),
                                    row.overrideTicks > 0 ? row.overrideTicks : std::max(1, row.durationMs / kStepMs));
        }
        break;
    case 12: skipRest = true; break;
    case 13:
        recallShot(character, row, skinnedShot(character, *this, abilityShot), abilityDamage(row, level));
        skipRest = true;
        break;
    case 16:
        placeObjectPair(character, targetX, targetY);
        break;
    case 17:
        if (b != nullptr && b->rowCache != nullptr) {
            const IntPoint aim = row.aimsAtPoint ? IntPoint{targetX, targetY} : IntPoint{character.x, character.y};
            fireAbilityShot(character, b->rowCache->find(row.projectile2Id), aim, abilityDamage(row, level), row.speedValue);
        }
        break;
    default:
        // Types 6, 8, 9, 11, 15 and the others: the slot's active time is the timed state the character
        // reads (hasActiveAbility, the spin of movement kind 15).
        break;
    }
    activated = false;
    return skipRest;
}

void AbilitySlot::update(CharacterObject& character, int32_t stepMs) {
    if (ability == nullptr || !ability->present()) {
        return;
    }
    Battle* b = character.battle();
    if (firePending) {
        if (ability->type == 17 && b != nullptr && b->rowCache != nullptr) {
            const IntPoint aim = ability->aimsAtPoint ? IntPoint{targetX, targetY} : IntPoint{character.x, character.y};
            // The player's skin replaces the ability's shot; the shot itself deals no damage.
            fireAbilityShot(character, skinnedShot(character, *this, b->rowCache->find(ability->projectileId)), aim, 0, 0);
        }
        firePending = false;
    }
    // Whether the slot was active when this update began: an activation that ends the active time at once
    // (the class-10 buff) ends it within this update.
    const bool wasActive = activeTime > 0;
    if (activated && activate(character)) {
        return;
    }
    activeTime = std::max(0, activeTime - stepMs);
    chargeDelay = std::max(0, chargeDelay - stepMs);
    timer = std::max(0, timer - stepMs);
    reflectTimer = std::max(0, reflectTimer - stepMs);
    if (cooldown > 0) {
        cooldown -= stepMs;
        if (cooldown <= 0) {
            cooldown = 0;
            if (ability->chargeDelayFlag) {
                chargeDelay = kChargeDelayMs;
            }
        }
    } else {
        cooldown = 0;
    }
    const int32_t t = scaledChargeTime(character);
    if (cooldown == 0 && t > 0 && chargeDelay == 0) {
        const int64_t gain = int64_t{stepMs} * 1000 / t;
        const int64_t total = b != nullptr && b->fastCharge ? gain * (1 + kFastChargeFactor) : gain;
        charge = static_cast<int32_t>(std::min<int64_t>(int64_t{charge} + total, fullCharge()));
    }
    if (wasActive && activeTime == 0 && ability->type == 0) {
        character.attackFlag = false;
        character.attackCounter = -1;
    }
}

} // namespace ql
