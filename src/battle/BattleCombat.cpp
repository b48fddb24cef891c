#include <algorithm>

#include "battle/Battle.h"
#include "battle/BattleUtilities.h"
#include "battle/CharacterObject.h"
#include "battle/GameModes.h"
#include "battle/GameObject.h"
#include "battle/SnapshotRecords.h"
#include "core/BattleRandom.h"
#include "core/Log.h"
#include "core/String.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/RowFactory.h"
#include "data/rows/Table03Data.h"

// Damage, deaths with their kill credit, respawns and the winner of a battle.

namespace ql {

namespace {

constexpr int32_t kRespawnTries = 51;
constexpr uint32_t kFreeRespawnDistance2 = 2700u * 2700u; // nobody this near a drawn respawn point

// Statistics of a kill: kills, the current streak and the best streak.
void recordKillStreak(BattlePlayer& killer) {
    killer.addStat(kStatKills, 1, 0);
    killer.addStat(kStatKillStreak, 1, 0);
    const int32_t streak = killer.statValue(kStatKillStreak, 0);
    if (streak > killer.statValue(kStatBestStreak, 0)) {
        killer.setStat(kStatBestStreak, streak, 0);
    }
}

void resetKillStreak(BattlePlayer& victim) { victim.setStat(kStatKillStreak, 0, 0); }

// The damage, healing and death statistics are kept per loadout: keyed by the index of the player's
// current loadout (two loadouts of one character keep apart).
int32_t statKey(const BattlePlayer& player) { return player.currentLoadout; }

// The attacker joins the target's recent attackers for 4 ticks (a known one has its time renewed).
void noteRecentAttacker(CharacterObject& target, int32_t attackerIndex) {
    if (attackerIndex < 0) {
        return;
    }
    for (CharacterObject::RecentAttacker& recent : target.recentAttackers) {
        if (recent.playerIndex == attackerIndex) {
            recent.timer = 4;
            return;
        }
    }
    if (target.recentAttackers.size() < 16) {
        target.recentAttackers.push_back({attackerIndex, 4});
    }
}

} // namespace

bool isScoringTarget(const GameObject* object) {
    if (object == nullptr) {
        return false;
    }
    const Battle* b = object->battle();
    const int32_t mode = b != nullptr ? b->gameMode : -1;
    const auto* character = object->objectType() == 0 ? static_cast<const CharacterObject*>(object) : nullptr;
    const int32_t kind = character != nullptr ? character->rowKind() : object->row != nullptr ? object->row->kind : -1;
    const bool scores = (character != nullptr && kind == 0) || kind == 7 || mode == 8 || mode == 10 || mode == 18 ||
                        mode == 29 || mode == 30;
    // Only characters carry the neutral flag.
    return scores && (character == nullptr || !character->neutral);
}

void chargeAttacker(const CharacterObject* target, int32_t amount, bool superCharge, bool fromDamageTaken, BattlePlayer* player,
                    const GameObject* attacker) {
    if (player == nullptr || amount == 0) {
        return;
    }
    int64_t v = amount;
    const Battle* b = target != nullptr ? target->battle() : attacker != nullptr ? attacker->battle() : nullptr;
    if (b != nullptr) {
        // The configured factors of the battle: mode 7 for team 1, the modes of the scoring rule, rule 13.
        const BattleConfigRow& config = b->config;
        const int32_t mode = b->gameMode;
        if (mode == 7 && player->team == 1) {
            v = v * config.mode7ChargePercent / 100;
        }
        if (mode == 8 || mode == 10 || mode == 18 || mode == 29 || mode == 30) {
            v = v * config.scoringChargePercent / 100;
        }
        if (b->hasRule(13)) {
            v = v * config.rule13ChargePercent / 100;
        }
    }
    // An active perk effect of type 6 on the attacker (without an attacker, on the target) scales the
    // charge; an attacker that is no character (an area, a placed object) carries none.
    const CharacterObject* holder = attacker == nullptr               ? target
                                    : attacker->objectType() == 0 ? static_cast<const CharacterObject*>(attacker)
                                                                  : nullptr;
    if (holder != nullptr) {
        for (const PerkEffect& effect : holder->perkEffects) {
            if (effect.type == 6 && effect.active) {
                v = v * std::max(1, effect.displayValue + 100) / 100;
                break;
            }
        }
    }
    v = std::clamp<int64_t>(v, INT32_MIN, INT32_MAX);
    player->addCharge(amount > 0 && v <= 0 ? 1 : static_cast<int32_t>(v), superCharge, fromDamageTaken, false);
}

BattleConfigRow BattleConfigRow::fromTables() {
    BattleConfigRow config;
    DataTable* table = DataTables::getTable(3);
    for (int i = 0; table != nullptr && i < table->rowCount(); ++i) {
        const GameData* row = table->rowAt(i);
        if (row == nullptr || row->getName() != "BattleConfig" || table->getRowClassId() != rowClassId<Table03Data>()) {
            continue;
        }
        const Array<int32_t>& v = static_cast<const Table03Data*>(row)->intValues;
        int32_t* fields[7] = {&config.healRatio[0],      &config.healRatio[1],           &config.ruleHealRatio[0],
                              &config.ruleHealRatio[1],  &config.mode7ChargePercent,     &config.scoringChargePercent,
                              &config.rule13ChargePercent};
        for (int k = 0; k < 7 && k < v.count(); ++k) {
            *fields[k] = std::clamp(v[k], 0, 100000);
        }
        // The balance settings: the fixed amount, the two percentages and the modes (a bit per mode).
        int32_t* balance[4] = {&config.balanceAmount, &config.balancePercentA, &config.balancePercentB, &config.balanceModeMask};
        for (int k = 0; k < 4 && 7 + k < v.count(); ++k) {
            *balance[k] = k == 3 ? v[7 + k] : std::clamp(v[7 + k], 0, 100000);
        }
        break;
    }
    return config;
}

void applyLevel(CharacterObject& character, const PerkHolder& holder) {
    const int32_t level = std::clamp(holder.level, 1, 100);
    const int64_t perLevel = character.row != nullptr ? character.row->hitpoints / 20 : 0;
    int64_t add = (level - 1) * perLevel;
    character.baseHitPoints = static_cast<int32_t>(std::clamp<int64_t>(character.baseHitPoints + add, 0, 100000000));
    if (holder.perkType == 51) {
        add += std::clamp(holder.values[0], 0, 1000000);
    }
    character.maxHitPoints = static_cast<int32_t>(std::clamp<int64_t>(character.maxHitPoints + add, 1, 100000000));
    character.hitPoints = static_cast<int32_t>(std::clamp<int64_t>(character.hitPoints + add, 1, character.maxHitPoints));
    // The level raises the main attack and the super; other slots keep their own level.
    const int32_t superSlot = character.superSlot();
    for (size_t i = 0; i < character.abilities.size(); ++i) {
        if ((i == 0 && character.hasMainAttackSlot()) || static_cast<int32_t>(i) == superSlot) {
            character.abilities[i].setLevel(level - 1);
        }
    }
    character.hasPerkRow = holder.perkType >= 0;
    if (holder.perkType == 28) {
        character.perkValues[0] = holder.values[0];
        character.perkValues[1] = holder.values[1];
    } else if (holder.perkType == 29) {
        character.modeTotal = static_cast<int32_t>(std::clamp<int64_t>(int64_t{character.modeTotal} + holder.values[0], INT32_MIN, INT32_MAX));
    } else if (holder.perkType >= 2 && holder.perkType <= 159 && holder.perkType != 51 && character.perkEffects.size() < 16) {
        character.perkEffects.push_back({holder.perkType, false, 0, holder.values[0]});
        if (holder.perkType == kPerkFirstAbilityEffect && !character.abilities.empty()) {
            character.abilities[0].effect = kFirstAbilityPerkEffect;
        }
        if (Battle* battle = character.battle(); battle != nullptr && character.id > 0) {
            battle->perkEffectTypesById[character.id].push_back(holder.perkType);
        }
    }
    const int64_t factor = int64_t{level} * 50 + 950; // per mille: 1,000 at level 1
    const Battle* b = character.battle();
    if (b == nullptr || !b->config.balanceAppliesTo(b->gameMode, character)) {
        return;
    }
    const BattleConfigRow& config = b->config;
    character.bonusDamage = static_cast<int32_t>(std::clamp<int64_t>(int64_t{character.bonusDamage} + config.balanceAmount, -1000000, 1000000));
    if (character.rowKind() != 2) {
        const int64_t bonus = factor * config.balancePercentA / 1000 + int64_t{config.balancePercentB} * character.maxHitPoints / 100;
        character.maxHitPoints = static_cast<int32_t>(std::clamp<int64_t>(character.maxHitPoints + bonus, 1, 100000000));
        character.hitPoints = static_cast<int32_t>(std::clamp<int64_t>(character.hitPoints + bonus, 1, character.maxHitPoints));
    }
}

bool BattleConfigRow::balanceAppliesTo(int32_t mode, const CharacterObject& character) const {
    return mode >= 0 && mode < 31 && (balanceModeMask >> mode & 1) != 0 && character.owner >= 0;
}

bool Battle::respawnsInMode() const { return !isSpecialBattleKind(gameMode); }

int32_t Battle::dealDamage(CharacterObject& target, int32_t amount, int32_t sourcePlayer, int32_t sourceTeam,
                           const PlayerHit& hit) {
    if (amount <= 0 || !target.isAlive() || target.team == sourceTeam) {
        return 0;
    }
    DamageFlags flags;
    flags.recordAttacker = sourcePlayer >= 0;
    flags.countsForStats = hit.countsForStats;
    flags.recordDirection = true;
    flags.superCharge = hit.superCharge;
    const GameObject* from = hit.attacker;
    const int32_t before = target.hitPoints;
    takeDamage(target, sourcePlayer, amount, hit.charge, hit.attacker, from != nullptr ? from->x : target.x,
               from != nullptr ? from->y : target.y, hit.sourceRow, flags);
    return std::max(0, before - target.hitPoints);
}

bool Battle::isEnvironmentOrBoss(int32_t attackerIndex) const {
    return attackerIndex == -1 || ((variant == 3 || variant == 7) && playerCount > 0 && attackerIndex == playerCount - 1);
}

void Battle::recordAttacker(CharacterObject& target, int32_t attackerIndex, int32_t damage, const GameObject* attacker) {
    const int32_t assist = attacker != nullptr && attacker->row != nullptr ? attacker->row->abilities[0].assist : 0;
    const int32_t timer = assist > 1 ? 2 : 0;
    for (CharacterObject::AttackerEntry& entry : target.attackers) {
        if (entry.playerIndex == attackerIndex) {
            // The sum may stay below 0: an ally's heal takes its amount off the healer's entry.
            entry.damage = static_cast<int32_t>(std::clamp<int64_t>(int64_t{entry.damage} + damage, INT32_MIN, INT32_MAX));
            entry.timer = timer;
            return;
        }
    }
    if (target.attackers.size() < 16) {
        target.attackers.push_back({attackerIndex, damage, timer});
    }
}

bool Battle::takeDamage(CharacterObject& target, int32_t attackerIndex, int32_t damage, int32_t sourceX, int32_t sourceY,
                        const DamageFlags& flags) {
    return takeDamage(target, attackerIndex, damage, 0, nullptr, sourceX, sourceY, nullptr, flags);
}

bool Battle::takeDamage(CharacterObject& target, int32_t attackerIndex, int32_t damage, int32_t charge, GameObject* attacker,
                        int32_t sourceX, int32_t sourceY, const ObjectRow* sourceRow, const DamageFlags& flags) {
    // A target without hit points still takes the hit's records (direction, last damaged tick, stealth);
    // only the credit, the statistics and the attacker list need hit points.
    const bool hasHitPoints = target.hitPoints > 0;
    const ObjectRow* row = target.row;
    const int32_t kind = target.rowKind();
    const int32_t shift = row != nullptr && row->doubleDamage ? 1 : 0;
    int32_t d = static_cast<int32_t>(std::clamp<int64_t>(int64_t{damage} << shift, 1, INT32_MAX));
    if (!flags.raw) {
        if (ended) {
            return false;
        }
        if (target.spawnProtected) {
            if (flags.recordAttacker) {
                recordAttacker(target, attackerIndex, 0, attacker);
            }
            return false;
        }
        if (target.isUntargetable() && !flags.ignoreUntargetable) {
            return false;
        }
        if (target.delayedDeathTick > 0 || kind == 13 || kind == 19 || target.protectTicks > 0) {
            return false;
        }
    }
    if (target.isImmuneTo(attackerIndex, sourceRow)) {
        return false;
    }
    if (isEnvironmentOrBoss(attackerIndex) && row != nullptr) {
        const int32_t percent = row->environmentDamagePercent > 0 ? row->environmentDamagePercent : 100;
        d = static_cast<int32_t>(std::clamp<int64_t>(int64_t{d} * percent / 100, 1, INT32_MAX));
    }
    if (!flags.raw) {
        int32_t u = target.reductionTicks > 0 && target.reductionPercent > 0 ? target.reductionPercent : -1;
        for (const AbilitySlot& slot : target.abilities) {
            if (u < 0 && slot.ability != nullptr && slot.ability->type == 7 && slot.activeTime > 0 &&
                slot.ability->reductionPercent > 0) {
                u = slot.ability->reductionPercent; // the active guard of the character
            }
        }
        if (row != nullptr && row->characterClass == 13 && kind != 0 && row->class13ReductionPercent >= 1) {
            u = row->class13ReductionPercent;
        }
        if (u >= 100) {
            recordAttacker(target, attackerIndex, 0, attacker);
            return false;
        }
        if (u >= 1) {
            d = std::max(1, d - static_cast<int32_t>(int64_t{d} * u / 100));
        }
    }
    if (tick < target.vulnerableEndTick) {
        d = static_cast<int32_t>(std::clamp<int64_t>(d + int64_t{d} * target.vulnerablePercent / 100, 1, INT32_MAX));
    }
    // Under the protection rule team 0 takes a sixth of the damage and gives a sixth of the charge.
    if (hasRule(kRuleTeamZeroProtection) && target.team == 0 && !target.teamZeroProtected) {
        d = std::max(1, d / 6);
        charge = std::max(1, charge / 6);
    }
    const bool playerCharacter = kind == 0;
    const auto* attackerCharacter =
        attacker != nullptr && attacker->objectType() == 0 ? static_cast<const CharacterObject*>(attacker) : nullptr;
    // What hurt the target: a piercing shot's row, else the row of the attacker (a player character's
    // loadout row).
    if (sourceRow != nullptr && sourceRow->table() == 6 && sourceRow->piercing) {
        target.lastProjectileRow = sourceRow->rowIndex() + 1;
    } else if (sourceRow == nullptr && attacker != nullptr) {
        // A player character is named by its player's current character; anything else by the row that
        // character links (its summon), else by the attacker's own linked row.
        const BattlePlayer* owner = getPlayer(attacker->owner);
        const Loadout* loadout = owner != nullptr ? owner->currentLoadoutEntry() : nullptr;
        const ObjectRow* entry = loadout != nullptr ? loadout->character : nullptr;
        const ObjectRow* from = nullptr;
        if (attackerCharacter != nullptr && attackerCharacter->rowKind() == 0) {
            from = entry != nullptr ? entry : attacker->row;
        } else {
            const auto linkedOf = [this](const ObjectRow* r) -> const ObjectRow* {
                return r != nullptr && r->summonRowId != 0 && rowCache != nullptr ? rowCache->find(r->summonRowId) : nullptr;
            };
            from = linkedOf(entry);
            from = from != nullptr ? from : linkedOf(attacker->row);
        }
        if (from != nullptr) {
            target.lastAttackerRow = from->rowIndex() + 1;
        }
    }
    BattlePlayer* source = getPlayer(attackerIndex);
    BattlePlayer* victim = getPlayer(target.owner);
    // Who hit: the hit marker and the super charge of the attacker's player.
    if (attackerIndex >= 0 && attackerIndex != target.owner && hasHitPoints) {
        if (source != nullptr && attackerCharacter != nullptr && attackerCharacter->rowKind() == 0 && flags.countsForStats) {
            source->markHit(2, tick);
        }
        if (charge != 0 && isScoringTarget(&target)) {
            if (target.chargeOnHit > 0 && source != nullptr) {
                const int64_t g = std::max(0, source->perkValue(114, 1));
                charge = static_cast<int32_t>(std::clamp<int64_t>(charge + charge * g / 100, INT32_MIN, INT32_MAX));
            }
            chargeAttacker(&target, charge, flags.superCharge, false, source, attacker);
        }
        target.lastAttackerIndex = attackerIndex;
    }
    // The last stand of the target's gear: a blow that would fell it leaves it 1 hit point, once a battle.
    const int32_t beforeLastStand = d;
    const int32_t lastStand = target.ownerGearValue(76, 1);
    // (A target without hit points has nothing to keep: the stand would raise it to 1.)
    if (hasHitPoints && d >= target.hitPoints && lastStand >= 1 && victim != nullptr && !victim->lastStandUsed && !flags.noSideEffects &&
        playerCharacter && victim->characterId == target.id) {
        d = target.hitPoints - 1;
        target.lastStandValue = lastStand;
        victim->lastStandUsed = true;
    }
    // The target's player charges from the damage it takes.
    const int32_t takenPercent = row != nullptr ? row->damageTakenChargePercent : 0;
    if (takenPercent > 0 && victim != nullptr && (attackerIndex >= 0 || isScoringTarget(attacker))) {
        const int64_t divisor = int64_t{target.baseHitPoints} * takenPercent / 100;
        const int64_t gain = divisor != 0 ? 4 * (int64_t{d} * 1000 / divisor) : 0;
        chargeAttacker(&target, static_cast<int32_t>(std::clamp<int64_t>(gain, 0, INT32_MAX)), false, true, victim, nullptr);
    }
    // Attribution: the statistics of both players.
    const int32_t h = target.hitPoints;
    const int32_t m = std::min(d, h);
    if (!ended && hasHitPoints) {
        if (attackerIndex == -1) {
            if (attacker != nullptr && attacker->row != nullptr && attacker->row->kind == 12 && kind == 6) {
                addTeamDamage(attacker->team, d);
            }
        } else if (source != nullptr) {
            if (kind == 6) {
                source->addStat(kStatObjectDamage, m, statKey(*source));
                if (gameMode == 2) {
                    source->addStat(kStatMode2ObjectDamage, m, 0); // one entry for the whole battle
                }
            } else if (kind == 12) {
                source->addStat(kStatKind12Damage, m, statKey(*source));
            } else if (gameMode == 13 && kind == 7) {
                source->addModeDamage(d);
            } else if (isScoringTarget(&target)) {
                source->addStat(kStatDamageDealt, m, statKey(*source));
                if (victim != nullptr) {
                    victim->addStat(kStatDamageTaken, d, statKey(*victim));
                }
            } else if (isOwnedNonPlayer(target)) {
                source->addStat(kStatOwnedDamage, m, statKey(*source));
            }
            source->pushFrameValues(target.id, m);
            source->addToCounter(static_cast<int32_t>(std::max<int64_t>(-2 * int64_t{d}, INT32_MIN)));
            if (victim != nullptr) {
                victim->addToCounter(static_cast<int32_t>(std::max<int64_t>(-2 * int64_t{d}, INT32_MIN)));
            }
        }
    }
    if (flags.recordAttacker && hasHitPoints) {
        recordAttacker(target, attackerIndex, beforeLastStand, attacker);
        if (victim != nullptr && playerCharacter) {
            victim->markHit(1, tick);
        }
    }
    if (d >= 1 && target.stealth[0] && target.stealth[1]) {
        target.stealth[0] = false;
    }
    target.hitPoints = std::max(0, h - d);
    target.healthEvents.push_back({m, attackerIndex, 0});
    // The snapshot names the shot that hit this tick (its row's number in its table, plus one), so that
    // the viewers show its impact on the character.
    constexpr int32_t kSkinTable = 29;
    // With it the skin (table 29) the shooter's loadout is shown in, when it has one.
    if (sourceRow != nullptr && sourceRow->objectType() == 1 && sourceRow->globalId > 0) {
        target.hitMarkers[0] = sourceRow->globalId % 1000000 + 1;
        const BattlePlayer* shooter = getPlayer(attackerIndex);
        const Loadout* loadout = shooter != nullptr ? shooter->currentLoadoutEntry() : nullptr;
        if (const int32_t skin = loadout != nullptr ? loadout->presentationRows[0] : 0; skin / 1000000 == kSkinTable) {
            target.hitMarkers[1] = skin % 1000000 + 1;
        }
    }
    if (flags.recordDirection) {
        target.lastHitTick = tick;
        target.lastHitAngle = fixedAtan2(target.x - sourceX, target.y - sourceY);
        if (target.keepsRecentAttackers || (playerCharacter && (gameMode == 6 || gameMode == 9 || gameMode == 28))) {
            noteRecentAttacker(target, attackerIndex);
        }
    }
    if (kind != 6) {
        target.lastDamagedTick = tick;
    }
    if (source != nullptr && target.isBot && attackerIndex != target.owner) {
        target.noteEnemy(getPlayerCharacter(attackerIndex)); // a bot learns where the attack came from
    }
    // The scoring modes of damage: mode 14 counts hits on the big targets, mode 15 hits on player characters.
    if (attackerIndex >= 0 && source != nullptr && !ended &&
        ((gameMode == 14 && (kind == 1 || kind == 16)) || (gameMode == 15 && playerCharacter))) {
        source->addScore(d);
    }
    // Mode 10 from stage 4 on: every 40,000 hit points the big characters lose count as a step.
    bool stepMarked = false;
    if (gameMode == 10 && (kind == 1 || kind == 16) && stageCounter >= 4) {
        stepMarked = h % 40000 < target.hitPoints % 40000 && target.hitPoints <= target.maxHitPoints - 40000;
    }
    if (kind == 7) {
        kind7Timer = 80;
        kind7Id = target.id;
    }
    const bool died = h > 0 && target.hitPoints == 0;
    if (died && row != nullptr && row->noReset && victim != nullptr) {
        victim->noRespawn = true; // its revival does not bring it back
    }
    if (died && row != nullptr && row->characterClass == 2 && !(flags.raw && flags.noSideEffects)) {
        return true;
    }
    if (died || stepMarked) {
        processDeath(target, attackerIndex, flags, stepMarked);
    }
    return true;
}

int32_t Battle::heal(CharacterObject& target, int32_t healerIndex, int32_t amount, bool fromAlly, const ObjectRow* sourceRow) {
    if (!target.isAlive() || target.rowKind() == 6 || target.isImmuneTo(healerIndex, sourceRow)) {
        return -1;
    }
    int64_t a = std::max(0, amount);
    if (target.row != nullptr && target.row->healingBonusPercent != 0) {
        a += a * target.row->healingBonusPercent / 100;
    }
    // The configured ratios: mode 7 heals team 1 and mode 19 the listed players by one, rule 4 the heals
    // of a row by the other (a denominator of 0 heals nothing).
    if ((gameMode == 7 && target.team == 1) || isModePlayer(target.owner)) {
        a = config.healRatio[1] != 0 ? a * config.healRatio[0] / config.healRatio[1] : 0;
    }
    if (hasRule(4) && sourceRow != nullptr) {
        a = config.ruleHealRatio[1] != 0 ? a * config.ruleHealRatio[0] / config.ruleHealRatio[1] : 0;
    }
    const int32_t old = target.hitPoints;
    target.hitPoints = static_cast<int32_t>(std::clamp<int64_t>(int64_t{old} + std::max<int64_t>(a, 0), 0, target.maxHitPoints));
    const int32_t gained = std::max(0, target.hitPoints - old);
    if (gained == 0) {
        return 0;
    }
    target.healthEvents.push_back({-gained, healerIndex, 0});
    BattlePlayer* healer = getPlayer(healerIndex);
    if (healer != nullptr && !ended && target.rowKind() == 0) {
        healer->addStat(kStatHealing, gained, statKey(*healer));
        healer->addStat(healerIndex == target.owner ? kStatHealedSelf : kStatHealedOthers, gained, statKey(*healer));
    }
    if (fromAlly) {
        const int32_t healed = static_cast<int32_t>(std::min<int64_t>(a, INT32_MAX));
        bool found = false;
        for (CharacterObject::AttackerEntry& entry : target.attackers) {
            if (entry.playerIndex == healerIndex) {
                entry.damage = static_cast<int32_t>(std::max<int64_t>(int64_t{entry.damage} - healed, INT32_MIN));
                entry.timer = 0;
                found = true;
                break;
            }
        }
        if (!found && target.attackers.size() < 16) {
            target.attackers.push_back({healerIndex, -healed, 0});
        }
    }
    return gained;
}

void Battle::processDeath(CharacterObject& target, int32_t attackerIndex, const DamageFlags& flags, bool stepMarked) {
    // A death without a player's hit (the zone, a hazard) is credited to the last player who hit the victim.
    const int32_t sourcePlayer = attackerIndex >= 0 ? attackerIndex : target.lastAttackerIndex;
    BattlePlayer* source = getPlayer(sourcePlayer);
    const bool playerCharacter = target.rowKind() == 0;
    // Modes 3 and 15 score what a victim carried instead of scattering it.
    const bool itemMode = gameMode == 3 || gameMode == 15;
    BattlePlayer* victim = getPlayer(target.owner);
    const int32_t streakBefore = victim != nullptr ? victim->statValue(kStatKillStreak, 0) : 0;
    int32_t n = 0; // the drops of this death
    if (playerCharacter) {
        if (victim != nullptr && victim->characterId == target.id) {
            // The life's state ends with it.
            victim->lifeCounter = 0;
            if (victim->pendingFlag) {
                victim->pendingFlag = false;
                victim->pendingValue = 0;
            }
            if (target.row != nullptr && (target.row->characterClass == 2 || target.row->characterClass == 7)) {
                victim->pendingValue = 0;
            }
            // The slots' cooldowns go with the player to its next character (less the time it waits).
            victim->clearAbilityTimers();
            for (const AbilitySlot& slot : target.abilities) {
                victim->pushAbilityTimer(slot.cooldown);
            }
            if (!respawnsInMode() && victim->perkValue(65, 1) == -1) {
                victim->noRespawn = true; // out for good, unless the revival perk brings it back once
            }
        }
        // What the victim carried scatters around it, or counts against it.
        const int32_t carried = target.heldPoints;
        n = ended ? 0 : carried;
        if (victim != nullptr && !ended) {
            if (gameMode == 11 || gameMode == 0) {
                victim->addScore(-n);
            }
            if (gameMode == 0 && n > 0) {
                victim->addStat(kStatPickupsLost, n, statKey(*victim));
            }
            if (victim->characterId == target.id) {
                victim->addStat(kStatDeaths, 1, statKey(*victim));
                victim->addStat(kStatCarried, -200 * carried, statKey(*victim));
                resetKillStreak(*victim);
            }
        }
        if (victim != nullptr) {
            victim->deathValue = itemMode ? 2 : carried - n;
        }
        target.heldPoints = 0;
        if (gameMode == 6 || gameMode == 9 || gameMode == 14) {
            n = std::min(streakBefore / 3 + 1, 5);
        }
        if (victim != nullptr) {
            // A link to another player's object ends: that player is linked to no one any more.
            if (const GameObject* linked = objects.findPositiveId(victim->linkedObjectId); linked != nullptr) {
                if (BattlePlayer* other = getPlayer(linked->owner)) {
                    other->linkedIndex = -1;
                }
            }
            victim->linkedObjectId = 0;
            victim->linkedIndex = -1;
        }
    } else if (stepMarked) {
        n = 1;
    } else {
        switch (target.rowKind()) {
        case 10: n = 1; break;
        case 11: n = 3; break;
        case 6: n = 0; break;
        case 20: n = target.row != nullptr ? target.row->dropCount : 0; break;
        default: n = target.heldPoints; break;
        }
    }
    // What the character left for its drop owner: an object of the drop value's damage, owned by the
    // drop owner's object.
    if (!flags.noSideEffects && !stepMarked && target.dropValue > 0 && dropOwnerRow != nullptr) {
        spawnAreaObjects(dropOwnerRow, target.x, target.y, 1, 999, target.owner, target.team, *this, target.dropValue, 0,
                         objects.findPositiveId(target.dropOwnerId), 0);
    }
    // The kill: its score and its streak. Modes 3 and 15 score the carried items (a million points each in
    // mode 15), modes 25 and 28 one point, the other modes nothing. A player's own hit that fells its
    // character is its own kill. A death that no player brought about goes to a player of another team,
    // the one carrying the star first, and scores only carried items.
    if (playerCharacter && !ended) {
        BattlePlayer* credited = source;
        int32_t d = itemMode ? n : (gameMode == 25 || gameMode == 28) ? 1 : 0;
        if (credited == nullptr && sourcePlayer < 0 && victim != nullptr) {
            d = itemMode ? n : 0;
            for (int32_t pass = 0; pass < 2 && credited == nullptr; ++pass) {
                for (int32_t i = 0; i < playerCount && credited == nullptr; ++i) {
                    BattlePlayer* other = getPlayer(i);
                    if (other != nullptr && other->team != victim->team && (pass == 1 || other->starFlag)) {
                        credited = other;
                    }
                }
            }
        }
        if (credited != nullptr) {
            if (d >= 1) {
                credited->addScore(gameMode == 15 ? d * 1000000 : d);
                if (gameMode == 28) {
                    credited->lastKillTick = tick;
                } else {
                    credited->addStat(kStatKillScore, d, statKey(*credited));
                }
                if (victim != nullptr && victim->starFlag) {
                    // The star goes to the player who scored the kill.
                    victim->starFlag = false;
                    credited->starFlag = true;
                }
            }
            // A flagged killer (the star carrier), or any killer in a mode that keeps a kill log, lists the
            // kill (the kill feed's source: the victim and what its death scored) and counts its streak.
            const bool logs = credited->starFlag || isKillLogMode(gameMode);
            if (logs) {
                recordKillStreak(*credited);
            }
            if (victim != nullptr) {
                if (logs) {
                    credited->killVictims.push_back(victim->index);
                    credited->killCounts.push_back(d);
                }
                victim->killedBy = credited->index;
                if (d >= 1) {
                    victim->addStat(kStatKilledScore, d, statKey(*victim));
                }
            }
        }
    }
    if (n >= 1) {
        const ObjectRow* drop = itemMode ? nullptr : dropRowForMode(gameMode);
        if (drop != nullptr) {
            dropAround(target, n, drop);
        } else if (!ended) {
            // Where nothing is scattered, the killer picks one item up (seven at most).
            if (CharacterObject* killer = getPlayerCharacter(sourcePlayer)) {
                killer->heldPoints = std::min(killer->heldPoints + 1, 7);
            }
        }
    }
    // What the victim held goes free (not for a marked step); its shots fly on.
    if (!stepMarked && (target.row == nullptr || target.row->characterClass != 11)) {
        target.releaseCarried();
    }
    // A row with a death object leaves it behind. A row of fewer than 3 hit points lights a fuse instead: the
    // character stays at 1 hit point and goes off 30 ticks later. A marked step is no death.
    if (!stepMarked && target.row != nullptr && target.row->areaRowId != 0) {
        if (target.row->hitpoints < 3) {
            target.hitPoints = 1;
            target.delayedDeathTick = tick + 30;
        } else {
            target.hitPoints = 0;
            target.delayedDeathTick = 0;
            target.leaveDeathObject(true);
        }
    }
    if (target.rowKind() == 7 && kind7Id == target.id) {
        kind7Id = 0;
    }
}

void Battle::applyDamage(CharacterObject& target, int32_t amount) { dealDamage(target, amount, -1, -1); }

const ObjectRow* Battle::dropRowForMode(int32_t mode) const {
    switch (mode) {
    case 6: case 9: case 10: case 14: return modeDropRows[0];
    case 11: return modeDropRows[1];
    case 27: return modeDropRows[2];
    case 0: return modeDropRows[3];
    default: return nullptr;
    }
}

void Battle::dropAround(const CharacterObject& victim, int32_t count, const ObjectRow* row) {
    if (row == nullptr || row->objectType() != 3 || tileMap.width() == 0) {
        return;
    }
    struct Band {
        int32_t low, high;
    };
    const Band bands[3] = {{300, 599}, {0, 299}, {600, 1199}};
    const int32_t w = tileMap.widthUnits();
    const int32_t h = tileMap.heightUnits();
    std::vector<IntPoint> placed;
    for (int32_t k = 0; k < std::min(count, kMaxSpawnedAtOnce); ++k) {
        IntPoint at{victim.x, victim.y};
        bool found = false;
        for (int32_t band = 0; band < 3 && !found; ++band) {
            for (int32_t attempt = 0; attempt < 130 && !found; ++attempt) {
                const int32_t radius = nextInRange(bands[band].low, bands[band].high + 1);
                const int32_t angle = rng.next(360);
                const IntPoint p{std::clamp(victim.x + fixedRotateSecond(radius, 0, angle), 1, std::max(1, w - 2)),
                                 std::clamp(victim.y + fixedRotate(radius, 0, angle), 1, std::max(1, h - 2))};
                if (!tileMap.isSubTileFree(1, p.x / 100, p.y / 100, false, false)) {
                    continue;
                }
                if (band == 0) {
                    bool spaced = tileMap.isLineClear(victim.x, victim.y, p.x, p.y);
                    for (const IntPoint& q : placed) {
                        const int64_t dx = int64_t{q.x} - p.x;
                        const int64_t dy = int64_t{q.y} - p.y;
                        spaced = spaced && dx * dx + dy * dy >= 40000;
                    }
                    if (!spaced) {
                        continue;
                    }
                }
                at = p;
                found = true;
            }
        }
        placed.push_back(at);
        auto* drop = static_cast<GameObjectType3*>(createGameObject(row));
        if (drop == nullptr) {
            return;
        }
        drop->throwTo(victim.x, victim.y, victim.z, at.x, at.y, 0);
        drop->owner = -1;
        drop->team = -1;
        drop->teamMark = victim.team;
        drop->revealTick = tick + 2 * k;
        objects.add(drop);
    }
}

int32_t Battle::chooseMarkerTile(char symbol, int32_t index) {
    const MapLayout& layout = tileMap.layout();
    const int32_t width = layout.width();
    const int32_t height = layout.height();
    int32_t count = 0;
    for (int32_t r = 0; r < height; ++r) {
        for (int32_t c = 0; c < width; ++c) {
            count += layout.symbolAt(c, r) == symbol ? 1 : 0;
        }
    }
    if (count == 0) {
        return -1;
    }
    const int32_t wanted = index < 0 ? rng.next(count) : index;
    if (wanted >= count) {
        return -1;
    }
    int32_t seen = 0;
    for (int32_t r = 0; r < height; ++r) {
        for (int32_t c = 0; c < width; ++c) {
            if (layout.symbolAt(c, r) == symbol && seen++ == wanted) {
                return c + r * width;
            }
        }
    }
    return -1;
}

int32_t Battle::pickFreeRespawnTile() {
    const int32_t width = tileMap.layout().width();
    int32_t tile = -1;
    for (int32_t attempt = 0; attempt < kRespawnTries; ++attempt) {
        tile = chooseMarkerTile('1', -1);
        if (tile < 0 || width <= 0) {
            return tile;
        }
        const int32_t cx = tileCentre(tile % width);
        const int32_t cy = tileCentre(tile / width);
        // Squared distances in unsigned 32-bit arithmetic, as the devices compare them.
        const auto near = [cx, cy](int32_t x, int32_t y) {
            const auto dx = static_cast<uint32_t>(x) - static_cast<uint32_t>(cx);
            const auto dy = static_cast<uint32_t>(y) - static_cast<uint32_t>(cy);
            return dx * dx + dy * dy < kFreeRespawnDistance2;
        };
        bool crowded = false;
        for (const CharacterObject* other : objects.characters()) {
            crowded = crowded || (other->rowKind() == 0 && other->x != GameObject::kUnplaced && near(other->x, other->y));
        }
        for (const GameObject* other : objects.objects()) {
            crowded = crowded || (other->objectType() == 2 && other->row != nullptr && other->row->kind == 9 &&
                                  near(other->x, other->y));
        }
        for (size_t q = 0; q < respawnQueueX.size() && q < respawnQueueY.size(); ++q) {
            crowded = crowded || near(respawnQueueX[q], respawnQueueY[q]);
        }
        if (!crowded) {
            return tile;
        }
    }
    return tile;
}

void Battle::updateSpawns() {
    if (roundPhase > 10 || playerCount <= 0) {
        return;
    }
    // A mode without respawns (-1) brings back only revivals, and everyone between the rounds of the round modes.
    const int32_t d = getModeRespawnDelay(gameMode);
    const int32_t delay = respawnDelayTicks >= 0 ? respawnDelayTicks : 20 * d;
    const int32_t width = tileMap.layout().width();
    const auto queuePosition = [this](const BattlePlayer* player) -> int32_t {
        const auto it = std::find(respawnQueue.begin(), respawnQueue.end(), player);
        return it == respawnQueue.end() ? -1 : static_cast<int32_t>(it - respawnQueue.begin());
    };
    int32_t inOrder[2] = {0, 0}; // the start markers handed out in order during this update, per side
    for (int32_t i = 0; i < playerCount; ++i) {
        BattlePlayer* player = getPlayer(i);
        if (player == nullptr) {
            continue;
        }
        const bool revival = player->isAwaitingReturn();
        if (revival && queuePosition(player) < 0) {
            player->deathTick = tick + 40 - delay; // back two seconds from now
        }
        if (d == -1 && !revival && roundPhase != 10) {
            continue;
        }
        const int32_t respawnTick = player->deathTick + delay;
        const bool inStartOrder = player->deathTick == 1;
        if (!player->alive && tick >= respawnTick - 40 && (queuePosition(player) < 0 || inStartOrder)) {
            const CharacterObject* anchor = nullptr;
            if (isTeammateSpawnMode(gameMode) && !revival) {
                for (int32_t j = 0; j < playerCount && anchor == nullptr; ++j) {
                    const BattlePlayer* mate = getPlayer(j);
                    anchor = mate != nullptr && mate->alive && mate->team == player->team ? getPlayerCharacter(j) : nullptr;
                }
                if (anchor == nullptr) {
                    continue; // nobody of the team to come back beside: not yet
                }
            }
            int32_t at[2] = {player->viewX, player->viewY};
            if (!revival) {
                int32_t tile = -1;
                const bool markerSides = variant == 1 || variant == 2 || variant == 8 ||
                                         ((variant == 3 || variant == 7) && gameMode != 10 && gameMode != 18);
                if (width <= 0) {
                    reportError(String("Battle::updateSpawns: no map data for a spawn point"));
                } else if (markerSides) {
                    const int32_t side = player->team == 0 ? 0 : 1;
                    if (debugRun) {
                        const int32_t centre = width * (tileMap.layout().height() / 2) + width / 2;
                        tile = side == 0 ? centre - 1 : centre + 1;
                    } else {
                        const bool alt = isAltSpawnMarkerMode(gameMode) && !inStartOrder;
                        const char code = side == 0 ? (alt ? '6' : '1') : (alt ? '7' : '2');
                        tile = chooseMarkerTile(code, inStartOrder ? inOrder[side]++ : -1);
                    }
                } else if (anchor != nullptr) {
                    tile = spawnTileNear(*anchor);
                } else {
                    tile = pickFreeRespawnTile();
                }
                at[0] = tile >= 0 && width > 0 ? tileCentre(tile % width) : -150;
                at[1] = tile >= 0 && width > 0 ? tileCentre(tile / width) : 150;
            }
            const int32_t q = queuePosition(player);
            if (q < 0) {
                respawnQueue.push_back(player);
                respawnQueueX.push_back(at[0]);
                respawnQueueY.push_back(at[1]);
            } else {
                respawnQueueX[static_cast<size_t>(q)] = at[0];
                respawnQueueY[static_cast<size_t>(q)] = at[1];
            }
            player->setSpawnPosition(at[0], at[1]);
            if (!inStartOrder && spawnEffectRow != nullptr) {
                if (GameObject* effect = createGameObject(spawnEffectRow)) {
                    effect->setPosition(at[0], at[1], 0);
                    effect->owner = i;
                    effect->team = player->team;
                    if (objects.add(effect)) {
                        effect->onSpawned();
                    }
                }
            }
        }
        const int32_t q = queuePosition(player);
        if (player->alive || tick < respawnTick || q < 0) {
            continue;
        }
        const int32_t atX = respawnQueueX[static_cast<size_t>(q)];
        const int32_t atY = respawnQueueY[static_cast<size_t>(q)];
        respawnQueue.erase(respawnQueue.begin() + q);
        respawnQueueX.erase(respawnQueueX.begin() + q);
        respawnQueueY.erase(respawnQueueY.begin() + q);
        // The entry advances once however often it was listed, and leaves the list.
        if (removeEntriesWithId(loadoutAdvanceIds, i) > 0) {
            player->advanceLoadout();
        }
        player->alive = true;
        player->spawnPositionSet = false;
        const Loadout* loadout = player->currentLoadoutEntry();
        CharacterObject* c = loadout != nullptr ? spawnCharacter(loadout->character, loadout->perk, i, player->team, player->isBot)
                                                : nullptr;
        player->setStat(kStatKillStreak, 0, 0);
        if (c == nullptr) {
            continue; // the upkeep finds no character and counts the entry dead again
        }
        if (revival) {
            player->noRespawn = true;
            c->hitPoints = static_cast<int32_t>(int64_t{c->maxHitPoints} * player->perkValue(65, 1) / 100);
            if (!inStartOrder) {
                c->protectionStartTick = tick - player->perkValue(65, 2);
                c->spawnProtected = c->protectionStartTick >= 0;
            }
        } else if (!inStartOrder) {
            c->protectionStartTick = tick;
            c->spawnProtected = tick >= 0;
        }
        c->setPosition(atX, atY, 0);
        c->faceRowStartAngle();
        // The cooldowns the slots had at the death, less the time the player waited; none after a revival.
        const int64_t waitedMs = int64_t{delay} * kTickMs;
        for (size_t k = 0; k < c->abilities.size(); ++k) {
            const int64_t left = revival ? 0 : player->getAbilityTimer(static_cast<int32_t>(k)) - waitedMs;
            c->abilities[k].cooldown = static_cast<int32_t>(std::clamp<int64_t>(left, 0, INT32_MAX));
        }
        // The super waits its respawn wait (a third of it before the round starts; none without one); after
        // a revival the perk's share of it.
        const int32_t superSlot = c->superSlot();
        const int64_t wait = superSlot >= 0 && superSlot < 2 && c->row != nullptr ? c->row->abilities[superSlot].respawnWaitSeconds : 0;
        if (superSlot >= 0 && static_cast<size_t>(superSlot) < c->abilities.size()) {
            int64_t timer = wait * (roundPhase < 1 ? 33000 : 100000) / 100;
            if (revival) {
                timer = int64_t{std::max(0, player->perkValue(65, 3))} * wait * 1000 / 100;
            }
            c->abilities[static_cast<size_t>(superSlot)].cooldown = static_cast<int32_t>(std::clamp<int64_t>(timer, 0, INT32_MAX));
        }
        c->heldPoints = player->carriedCount;
        // What the entry left in play follows its new character.
        for (CharacterObject* other : objects.characters()) {
            if (other != c && other->owner == i) {
                other->leaderId = c->id;
            }
        }
        c->wanderCountdown = 40;
        for (GameObject* object : objects.type3Objects()) {
            if (object->owner == i) {
                static_cast<GameObjectType3*>(object)->linkedCharacter = c;
            }
        }
    }
}

int32_t Battle::winningTeam() const {
    if (forcedWinnerTeam == 100) {
        return -1;
    }
    if (forcedWinnerTeam >= 0) {
        return forcedWinnerTeam;
    }
    if (!respawnsInMode()) {
        // The last team standing; when nobody stands, the team of the one who fell last.
        int32_t winner = -1;
        int32_t standing = 0; // teams with someone standing
        int32_t lastFall = -1;
        int32_t lastFallTeam = -1;
        for (int32_t i = 0; i < playerCount; ++i) {
            const BattlePlayer* player = getPlayer(i);
            const CharacterObject* character = getPlayerCharacter(i);
            if (player == nullptr) {
                continue;
            }
            if (character != nullptr && character->isAlive()) {
                if (standing == 0 || player->team != winner) {
                    ++standing;
                }
                winner = player->team;
            } else if (player->deathTick > lastFall) {
                lastFall = player->deathTick;
                lastFallTeam = player->team;
            }
        }
        return standing == 1 ? winner : standing == 0 ? lastFallTeam : -1;
    }
    const int32_t a = teamScore(0);
    const int32_t b = teamScore(1);
    return a > b ? 0 : b > a ? 1 : -1;
}

int32_t Battle::markerValueOf(const CharacterObject& character) const {
    const BattlePlayer* player = getPlayer(character.owner);
    if (player == nullptr || character.rowKind() != 0) {
        return 2;
    }
    if (character.inDash) {
        const int32_t dash = player->perkValue(10, 1);
        return dash != -1 ? dash : 2;
    }
    const int32_t p = player->perkValue(135, 1);
    if (p <= 0) {
        // An active gadget of kind 12 widens what the team sees around its holder: by its mode, a wide
        // reveal, or the reach of the object linked to the character.
        const Gadget* gadget = player->gadget.get();
        if (gadget == nullptr || gadget->kind != 12 || !gadget->active) {
            return 2;
        }
        if (gadget->modeValue == 0) {
            return 100;
        }
        const GameObject* linked = character.attachedObject;
        if (gadget->modeValue == 1 && linked != nullptr && linked->row != nullptr) {
            return linked->row->size / 300; // the area's radius in tiles
        }
        return 2;
    }
    for (const AbilitySlot& slot : character.abilities) {
        if (slot.ability != nullptr && slot.activeTime > 0) {
            return slot.ability->type == 15 ? p : 2;
        }
    }
    return 2;
}

TeamMarker* Battle::takeTeamMarker(int32_t team) {
    if (team < 0 || team >= playerCount || team >= static_cast<int32_t>(teamMarkers.size())) {
        return nullptr;
    }
    std::vector<TeamMarker>& list = teamMarkers[static_cast<size_t>(team)];
    for (TeamMarker& marker : list) {
        if (!marker.filled) {
            marker.filled = true;
            return &marker;
        }
    }
    TeamMarker& added = list.emplace_back();
    added.filled = true;
    return &added;
}

void Battle::updateTeamMarkers() {
    // Markers are reused from tick to tick: all free, filled in order, the ones left free dropped.
    for (std::vector<TeamMarker>& list : teamMarkers) {
        for (TeamMarker& marker : list) {
            marker.filled = false;
        }
    }
    const auto add = [&](int32_t team, int32_t x, int32_t y, int32_t value) {
        if (TeamMarker* marker = takeTeamMarker(team)) {
            marker->x = x;
            marker->y = y;
            marker->markerFlag = false;
            marker->circle = true;
            marker->ticksLeft = 0;
            marker->radius = std::clamp(value, 0, 100);
        }
    };
    for (int32_t i = 0; i < playerCount; ++i) {
        BattlePlayer* player = getPlayer(i);
        const CharacterObject* character = getPlayerCharacter(i);
        if (player == nullptr || character == nullptr) {
            continue;
        }
        player->setViewPosition(character->x, character->y);
        const int32_t value = markerValueOf(*character);
        add(player->team, character->x, character->y, value);
        // The entry keeps its character's marker value for the snapshots it views (int:4 there).
        player->markerValue = std::clamp(value, -kSnapshotMarkerValueMost, kSnapshotMarkerValueMost);
    }
    for (const CharacterObject* character : objects.characters()) {
        if (character->isAlive() && character->rowKind() != 0 && !character->staysUnmarked) {
            add(character->team, character->x, character->y, 2);
        }
    }
    for (std::vector<TeamMarker>& list : teamMarkers) {
        list.erase(std::remove_if(list.begin(), list.end(), [](const TeamMarker& m) { return !m.filled; }), list.end());
    }
}

} // namespace ql
