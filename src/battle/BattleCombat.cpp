#include <algorithm>

#include "battle/Battle.h"
#include "battle/CharacterObject.h"
#include "battle/GameModes.h"
#include "battle/GameObject.h"
#include "core/BattleRandom.h"
#include "core/Log.h"
#include "core/String.h"

// Damage, deaths with their kill credit, respawns and the winner of a battle.

namespace ql {

namespace {

constexpr int32_t kSafeSpawnDistance = 900; // no enemy this near a respawn point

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

} // namespace

bool isScoringTarget(const CharacterObject* object) {
    if (object == nullptr) {
        return false;
    }
    const Battle* b = object->battle();
    const int32_t mode = b != nullptr ? b->gameMode : -1;
    return object->rowKind() == 0 || object->rowKind() == 7 || mode == 8 || mode == 10 || mode == 18 || mode == 29 ||
           mode == 30;
}

void chargeAttacker(const CharacterObject* target, int32_t amount, bool superCharge, bool fromDamageTaken, BattlePlayer* player,
                    const CharacterObject* attacker) {
    (void)target;
    (void)attacker;
    if (player == nullptr || amount == 0) {
        return;
    }
    const int32_t v = amount > 0 ? std::max(1, amount) : amount;
    player->addCharge(v, superCharge ? 0 : 100, fromDamageTaken, false);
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
    for (AbilitySlot& slot : character.abilities) {
        slot.setLevel(level - 1);
    }
}

bool Battle::respawnsInMode() const { return !isSpecialBattleKind(gameMode); }

int32_t Battle::dealDamage(CharacterObject& target, int32_t amount, int32_t sourcePlayer, int32_t sourceTeam) {
    if (amount <= 0 || !target.isAlive() || target.spawnProtected || ended || target.team == sourceTeam) {
        return 0;
    }
    DamageFlags flags;
    flags.recordAttacker = sourcePlayer >= 0;
    return applyHit(target, amount, sourcePlayer, flags);
}

bool Battle::isEnvironmentOrBoss(int32_t attackerIndex) const {
    return attackerIndex == -1 || ((variant == 3 || variant == 7) && playerCount > 0 && attackerIndex == playerCount - 1);
}

void Battle::recordAttacker(CharacterObject& target, int32_t attackerIndex, int32_t damage) {
    for (CharacterObject::AttackerEntry& entry : target.attackers) {
        if (entry.playerIndex == attackerIndex) {
            entry.damage = static_cast<int32_t>(std::clamp<int64_t>(int64_t{entry.damage} + damage, 0, INT32_MAX));
            return;
        }
    }
    if (target.attackers.size() < 16) {
        target.attackers.push_back({attackerIndex, std::max(0, damage), 0});
    }
}

bool Battle::takeDamage(CharacterObject& target, int32_t attackerIndex, int32_t damage, int32_t sourceX, int32_t sourceY,
                        const DamageFlags& flags) {
    if (!target.isAlive()) {
        return false;
    }
    int32_t d = std::max(1, damage);
    if (!flags.raw) {
        if (ended) {
            return false;
        }
        if (target.spawnProtected) {
            if (flags.recordAttacker) {
                recordAttacker(target, attackerIndex, 0);
            }
            return false;
        }
        if (target.isUntargetable() && !flags.ignoreUntargetable) {
            return false;
        }
        const int32_t kind = target.rowKind();
        if (target.delayedDeathTick > 0 || kind == 13 || kind == 19 || target.protectTicks > 0) {
            return false;
        }
    }
    if (isEnvironmentOrBoss(attackerIndex) && target.row != nullptr) {
        const int32_t percent = target.row->environmentDamagePercent > 0 ? target.row->environmentDamagePercent : 100;
        d = static_cast<int32_t>(std::clamp<int64_t>(int64_t{d} * percent / 100, 1, INT32_MAX));
    }
    if (!flags.raw) {
        const int32_t u = target.reductionTicks > 0 && target.reductionPercent > 0 ? target.reductionPercent : -1;
        if (u >= 100) {
            recordAttacker(target, attackerIndex, 0);
            return false;
        }
        if (u >= 1) {
            d = std::max(1, d - static_cast<int32_t>(int64_t{d} * u / 100));
        }
    }
    if (tick < target.vulnerableEndTick) {
        d = static_cast<int32_t>(std::clamp<int64_t>(d + int64_t{d} * target.vulnerablePercent / 100, 1, INT32_MAX));
    }
    if (attackerIndex >= 0 && attackerIndex != target.owner) {
        target.lastAttackerIndex = attackerIndex;
    }
    if (flags.recordDirection) {
        target.lastHitAngle = fixedAtan2(target.x - sourceX, target.y - sourceY);
    }
    applyHit(target, d, attackerIndex, flags);
    return true;
}

int32_t Battle::applyHit(CharacterObject& target, int32_t amount, int32_t sourcePlayer, const DamageFlags& flags) {
    const int32_t dealt = std::min(amount, target.hitPoints);
    if (flags.recordAttacker) {
        recordAttacker(target, sourcePlayer, dealt);
    }
    target.hitPoints -= dealt;
    target.lastHitTick = tick;
    if (sourcePlayer >= 0 && sourcePlayer != target.owner) {
        target.lastAttackerIndex = sourcePlayer;
    }
    target.healthEvents.push_back({dealt, sourcePlayer, 0});
    BattlePlayer* source = getPlayer(sourcePlayer);
    if (source != nullptr) {
        source->addStat(kStatDamageDealt, dealt, 0);
        if (target.isBot) {
            target.noteEnemy(getPlayerCharacter(sourcePlayer)); // a bot learns where the attack came from
        }
    }
    if (target.hitPoints <= 0) {
        processDeath(target, sourcePlayer, flags);
    }
    return dealt;
}

void Battle::processDeath(CharacterObject& target, int32_t sourcePlayer, const DamageFlags& flags) {
    BattlePlayer* source = getPlayer(sourcePlayer);
    // A row with a death area leaves it behind: the character's own blast, in its team.
    if (!flags.noSideEffects && target.row != nullptr && target.row->areaRowId != 0 && rowCache != nullptr) {
        spawnArea(rowCache->find(target.row->areaRowId), target.x, target.y, target.owner, target.team, target.outgoingDamage());
    }
    // Its carried shots end with it.
    target.cancelOwnedProjectiles();
    BattlePlayer* victim = getPlayer(target.owner);
    const int32_t streakBefore = victim != nullptr ? victim->statValue(kStatKillStreak, 0) : 0;
    if (victim != nullptr && victim->characterId == target.id) {
        victim->addStat(kStatDeaths, 1, 0);
        resetKillStreak(*victim);
        if (!respawnsInMode()) {
            victim->noRespawn = true;
        }
    }
    if (source != nullptr && source != victim && target.rowKind() == 0) {
        recordKillStreak(*source);
        if (respawnsInMode()) {
            source->addScore(1);
        }
    }
    // What the victim carried scatters around it (the mode's drops).
    if (target.rowKind() == 0) {
        int32_t n = ended ? 0 : target.heldPoints;
        if (victim != nullptr && n > 0) {
            if (gameMode == 11 || gameMode == 0) {
                victim->addScore(-n);
            }
            if (gameMode == 0) {
                victim->addStat(kStatPickupsLost, n, 0);
            }
        }
        target.heldPoints = 0;
        if (gameMode == 6 || gameMode == 9 || gameMode == 14) {
            n = std::min(streakBefore / 3 + 1, 5);
        }
        if (n >= 1 && !ended && !flags.noSideEffects) {
            if (const ObjectRow* drop = dropRowForMode(gameMode)) {
                dropAround(target, n, drop);
            }
        }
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
    for (int32_t k = 0; k < std::min(count, 32); ++k) {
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

int32_t Battle::pickFreeRespawnTile(char symbol, int32_t team) {
    const int32_t width = tileMap.layout().width();
    const int32_t first = chooseMarkerTile(symbol, -1);
    if (first < 0 || width <= 0) {
        return first;
    }
    // From a drawn marker on, the first one with no living character of another team close by.
    int32_t count = 0;
    while (chooseMarkerTile(symbol, count) >= 0) {
        ++count;
    }
    int32_t start = 0;
    while (start < count && chooseMarkerTile(symbol, start) != first) {
        ++start;
    }
    for (int32_t k = 0; k < count; ++k) {
        const int32_t tile = chooseMarkerTile(symbol, (start + k) % count);
        const int64_t cx = tileCentre(tile % width);
        const int64_t cy = tileCentre(tile / width);
        bool threatened = false;
        for (const CharacterObject* other : objects.characters()) {
            const int64_t dx = other->x - cx;
            const int64_t dy = other->y - cy;
            if (other->isAlive() && other->team != team && other->x != GameObject::kUnplaced &&
                dx * dx + dy * dy < int64_t{kSafeSpawnDistance} * kSafeSpawnDistance) {
                threatened = true;
                break;
            }
        }
        if (!threatened) {
            return tile;
        }
    }
    return first;
}

CharacterObject* Battle::spawnCharacter(int32_t playerIndex) {
    BattlePlayer* player = getPlayer(playerIndex);
    const Loadout* loadout = player != nullptr ? player->currentLoadoutEntry() : nullptr;
    const int32_t width = tileMap.layout().width();
    if (loadout == nullptr || loadout->character == nullptr || width <= 0) {
        return nullptr;
    }
    // Team 0 starts on the '1' markers, every other team on the '2' markers; a battle of single players
    // deals out all markers in turn. The first life takes the player's own marker, a respawn draws one.
    const bool solo = !respawnsInMode();
    int32_t tile = -1;
    if (player->deathTick == 0 && !player->spawnPositionSet) {
        int32_t ordinal = 0;
        for (int32_t i = 0; i < playerIndex; ++i) {
            const BattlePlayer* other = getPlayer(i);
            ordinal += other != nullptr && (solo || other->team == player->team) ? 1 : 0;
        }
        if (solo) {
            tile = chooseMarkerTile(ordinal % 2 == 0 ? '1' : '2', ordinal / 2);
        } else {
            tile = chooseMarkerTile(player->team == 0 ? '1' : '2', ordinal);
        }
    }
    if (tile < 0 && isTeammateSpawnMode(gameMode) && player->deathTick != 0) {
        // These modes bring a player back beside a living teammate; with none, not yet.
        const CharacterObject* anchor = nullptr;
        for (int32_t i = 0; i < playerCount && anchor == nullptr; ++i) {
            const BattlePlayer* mate = getPlayer(i);
            const CharacterObject* c = mate != nullptr && i != playerIndex && mate->team == player->team ? getPlayerCharacter(i) : nullptr;
            anchor = c != nullptr && c->isAlive() ? c : nullptr;
        }
        if (anchor == nullptr) {
            return nullptr;
        }
        tile = spawnTileNear(*anchor);
    }
    if (tile < 0) {
        tile = pickFreeRespawnTile(player->team == 0 || solo ? '1' : '2', player->team);
    }
    int32_t atX = 0;
    int32_t atY = 0;
    if (tile >= 0) {
        atX = tileCentre(tile % width);
        atY = tileCentre(tile / width);
    } else {
        atX = nextInRange(300, std::max(301, tileMap.widthUnits() - 300));
        atY = nextInRange(300, std::max(301, tileMap.heightUnits() - 300));
    }
    IntPoint free;
    if (CharacterObject::findWalkablePoint(1, atX, atY, tileMap, free, true)) {
        atX = free.x;
        atY = free.y;
    }
    CharacterObject* character = spawnCharacter(loadout->character, loadout->perk, playerIndex, player->team, player->isBot);
    if (character == nullptr) {
        return nullptr;
    }
    character->setPosition(atX, atY, 0);
    player->setSpawnPosition(character->x, character->y);
    if (player->deathTick != 0) {
        character->protectionStartTick = tick;
        character->spawnProtected = true;
    }
    return character;
}

void Battle::updateSpawns() {
    if (!respawnsInMode() || ended) {
        return;
    }
    const int32_t delay = respawnDelayTicks >= 0 ? respawnDelayTicks : getModeRespawnDelay(gameMode) * 20;
    for (int32_t i = 0; i < playerCount; ++i) {
        BattlePlayer* player = getPlayer(i);
        if (player == nullptr || player->alive || player->noRespawn || tick < player->deathTick + delay) {
            continue;
        }
        spawnCharacter(i);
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
        add(player->team, character->x, character->y, markerValueOf(*character));
    }
    for (const CharacterObject* character : objects.characters()) {
        if (character->isAlive() && character->rowKind() != 0) {
            add(character->team, character->x, character->y, 2);
        }
    }
    for (std::vector<TeamMarker>& list : teamMarkers) {
        list.erase(std::remove_if(list.begin(), list.end(), [](const TeamMarker& m) { return !m.filled; }), list.end());
    }
}

} // namespace ql
