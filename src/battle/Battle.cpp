/*
 * Runs a battle tick by tick. step applies the pending commands, tests for the end, advances the
 * objects and the mode rules in tickBody, writes the snapshots and only then raises tick. Entries
 * are owned by players and tied to their characters by object id alone, so a failed lookup is how
 * a fallen character is noticed. The round, lead and forced results meet in checkEnd, forceEnd and
 * teamScore, which endStatistics reads when the battle ends. Arena, map and entries have to be set
 * up before the first step.
 */
#include "battle/Battle.h"

#include <algorithm>
#include <climits>
#include <utility>
#include <vector>

#include "battle/BattleMapSource.h"
#include "battle/BattleSnapshot.h"
#include "battle/BattleUtilities.h"
#include "battle/CharacterObject.h"
#include "battle/GameModes.h"
#include "core/Log.h"
#include "core/String.h"
#include "data/DataTables.h"
#include "data/rows/DataTable03.h"
#include "data/rows/Table03Data.h"
#include "data/rows/Table20Data.h"

namespace ql {

// The player slots start empty and addPlayer fills them. There are as many marker lists as slots,
// because in a battle without sides an entry can be a team of its own.
Battle::Battle(int32_t newVariant, int32_t newGameMode, int32_t newModePlayerCount)
    : variant(newVariant), gameMode(newGameMode), modePlayerCount(std::clamp(newModePlayerCount, 0, kMaxModePlayers)) {
    objects.setBattle(this);
    players.resize(static_cast<size_t>(modePlayerCount));
    teamMarkers.resize(static_cast<size_t>(modePlayerCount));
    // Without the constants table bossChargeScale keeps the value it was declared with.
    if (const DataTable03* constants = DataTable03::cast(DataTables::getTable3())) {
        bossChargeScale = constants->getIntConstant(kBossChargeScaleConstant);
    }
    emoteCooldownTicks = emoteCooldownSetting(false);
    emoteCooldownAfterEnd = emoteCooldownSetting(true);
}

int32_t Battle::emoteCooldownSetting(bool afterEnd) {
    // The global settings' emote cool-downs; a data set without them keeps 60 ticks (20 after the end).
    const Table03Data* row = Table03Data::findInTable3(afterEnd ? kEmoteCooldownAfterEndSetting : kEmoteCooldownSetting);
    // A stored value of zero or less counts as missing, so a data row cannot switch the cool-down
    // off.
    return row != nullptr && row->intValue > 0 ? row->intValue : (afterEnd ? 20 : 60);
}

Battle::~Battle() = default;

// Selects the arena and the mode that goes with it; a null row changes nothing, not even the mode.
// The player and marker lists only grow here, so entries already added survive a change to a
// smaller mode, while modePlayerCount still takes the smaller number and limits addPlayer. The
// score target and the lead time go back to their defaults, so other values have to be set after
// this call.
void Battle::setArena(const GameData* row, int32_t mode) {
    if (row == nullptr) {
        return;
    }
    customMap.clear(); // an arena from the data replaces a map made on the device
    arenaRow = row;
    gameMode = mode;
    modePlayerCount = std::clamp(getModePlayerCount(mode), 0, kMaxModePlayers);
    if (static_cast<int32_t>(players.size()) < modePlayerCount) {
        players.resize(static_cast<size_t>(modePlayerCount));
    }
    teamMarkers.resize(static_cast<size_t>(std::max<int32_t>(modePlayerCount, static_cast<int32_t>(teamMarkers.size()))));
    scoreTarget = kLeadModeScoreTarget;
    leadHoldSeconds = 18;
}

// Accepts an object of whatever type under the entry's id, where getPlayerCharacter insists on
// type 0.
bool Battle::hasPlayerObject(int32_t playerIndex) const {
    const BattlePlayer* player = getPlayer(playerIndex);
    return player != nullptr && objects.getObjectById(player->characterId) != nullptr;
}

void Battle::setPlayerBot(int32_t playerIndex, bool value) {
    BattlePlayer* player = getPlayer(playerIndex);
    if (player == nullptr) {
        return;
    }
    // The viewers were counted when the entries were added; a change of the flag later leaves their
    // number (and so the streams the step writes) as it was.
    player->isBot = value;
    if (value) {
        player->idleTicks = 0;
    }
    // The character carries its own copy of the flag, set in placeCharacter, so both have to
    // change together.
    if (CharacterObject* character = getPlayerCharacter(playerIndex)) {
        character->isBot = value;
    }
}

// Adds to a team's total and grows the list on demand: team 3 on an empty list creates four
// entries, three of them 0. Teams outside 0 to 1000 are dropped, which bounds the growth.
void Battle::addTeamDamage(int32_t team, int32_t amount) {
    if (team < 0 || team > 1000) {
        return;
    }
    if (static_cast<int32_t>(teamDamage.size()) < team + 1) {
        teamDamage.resize(static_cast<size_t>(team + 1), 0);
    }
    teamDamage[static_cast<size_t>(team)] += amount;
}

// Turns a window of damage per tick, newest first, into damage per 20 ticks. The span runs from
// the first to the last positive slot, and spans under 20 ticks are still divided by 20, so one
// hit of 400 gives 400 and not a huge rate. Hits of 100 in slot 0 and 300 in slot 10 give 20 * 400
// / 20 = 400. No positive slot gives 0.
int32_t Battle::damageBurstValue(const std::vector<int32_t>& window) {
    int32_t first = -1;
    int32_t lastPositive = -1;
    int32_t positives = 0;
    for (size_t i = 0; i < window.size(); ++i) {
        if (window[i] > 0) {
            if (first < 0) {
                first = static_cast<int32_t>(i);
            }
            lastPositive = static_cast<int32_t>(i);
            ++positives;
        }
    }
    if (first < 0) {
        return 0;
    }
    // With several hits, last sits one slot before the oldest one. Spans of fewer than 20 slots
    // take that hit back in through end; longer ones leave it out: 100 in slot 0 and 300 in slot
    // 40 give 20 * 100 / 40 = 50.
    const int32_t last = positives == 1 ? first : lastPositive - 1;
    const int32_t end = last - first < 19 ? last + 1 : last;
    int64_t sum = 0;
    // A single hit in the final slot puts end one past the window, so the size test is needed
    // here.
    for (int32_t i = first; i <= end && i < static_cast<int32_t>(window.size()); ++i) {
        sum += window[static_cast<size_t>(i)];
    }
    return static_cast<int32_t>(std::min<int64_t>(20 * sum / std::max(20, last - first + 1), INT32_MAX));
}

// Moves the player's damage window on by one tick. The window is created on first use, and with
// damageWindowSeconds at 0 it stays empty and the call does nothing. It is cleared after
// quietLimitSeconds without damage, or once its burst value falls back to 0 after having been
// positive.
void Battle::updateDamageWindow(BattlePlayer& player) {
    const int32_t slots = std::max(damageWindowSeconds * 20, 1);
    if (player.damageWindow.empty() && damageWindowSeconds > 0) {
        player.damageWindow.assign(static_cast<size_t>(slots), 0);
    }
    if (player.damageWindow.empty()) {
        return;
    }
    // Rotating through reverse iterators shifts the slots one place towards the end and brings the
    // oldest to the front, where the next line overwrites it with this tick's damage.
    std::rotate(player.damageWindow.rbegin(), player.damageWindow.rbegin() + 1, player.damageWindow.rend());
    player.damageWindow[0] = player.frameDamage;
    if (player.frameDamage != 0) {
        // The damage has moved into the window; left standing, it would be counted again on the
        // next tick.
        player.frameDamage = 0;
        player.quietTicks = 0;
    } else {
        ++player.quietTicks;
        if (player.quietTicks >= quietLimitSeconds * 20) {
            std::fill(player.damageWindow.begin(), player.damageWindow.end(), 0);
            player.quietTicks = 0;
            player.damageWindowActive = false;
            return;
        }
    }
    if (damageBurstValue(player.damageWindow) > 0) {
        player.damageWindowActive = true;
        return;
    }
    if (!player.damageWindowActive) {
        return;
    }
    std::fill(player.damageWindow.begin(), player.damageWindow.end(), 0);
    player.quietTicks = 0;
    player.damageWindowActive = false;
}

// Rates how closely a character is engaged with enemies it could fight now. Enemies in reach, with
// a clear path and seen both ways, add points by distance, and the sum has no cap here;
// updateAwards limits it. The first 600 ticks (30 seconds) score nothing.
int32_t Battle::engagementScore(const CharacterObject& character) const {
    if (tick < 600) {
        return 0;
    }
    const bool fullHealth = character.hitPoints >= character.maxHitPoints;
    // A charged ability counts only at full health: a damaged character with charge 1000 still
    // scores in the lowest row of values.
    const bool abilityReady = fullHealth && !character.abilities.empty() && character.abilities[0].charge >= 1000;
    const bool mirrored = character.team == 1 && !isSpecialBattleKind(gameMode);
    const std::vector<TeamMarker>* markers =
        character.team >= 0 && character.team < static_cast<int32_t>(teamMarkers.size())
            ? &teamMarkers[static_cast<size_t>(character.team)]
            : nullptr;
    const int32_t range = character.row != nullptr ? character.row->rangeSubTiles * 100 : 0;
    // A main attack that flies over walls needs no clear path to its target.
    const ObjectRow* mainAttack = character.attackRow();
    const bool ignoresWalls = mainAttack != nullptr && mainAttack->fliesOverWalls;
    int32_t score = 0;
    for (const GameObject* object : objects.objects()) {
        if (object->objectType() != 0) {
            // Stopping at the first object of another type relies on the object list keeping its
            // characters in front.
            break;
        }
        const auto& other = *static_cast<const CharacterObject*>(object);
        if (&other == &character || other.rowKind() != 0 || other.team == character.team) {
            continue;
        }
        const int64_t dx = (int64_t{other.x} - character.x) / 100;
        const int64_t dy = (int64_t{other.y} - character.y) / 100;
        const int64_t m = dx * dx + dy * dy;
        // Distances are compared squared, in steps of 100 units, which spares a square root. 1226
        // is just above 35 * 35, so 35 steps still count. An enemy 2000 and 1000 units away has m
        // = 20 * 20 + 10 * 10 = 500 and needs a range of at least 23, since 22 * 22 is only 484.
        if (m >= 1226 || int64_t{range / 100} * (range / 100) < m) {
            continue;
        }
        if (!tileMap.isLineClearToArea(character.x, character.y, other.x, other.y, 100)) {
            continue;
        }
        const std::vector<TeamMarker>* otherMarkers =
            other.team >= 0 && other.team < static_cast<int32_t>(teamMarkers.size())
                ? &teamMarkers[static_cast<size_t>(other.team)]
                : nullptr;
        // Each sees the other: by its team's view, or because it still remembers the other from a recent
        // sighting.
        const auto remembers = [](const CharacterObject& who, const CharacterObject& whom) {
            return std::find(who.knownEnemies.begin(), who.knownEnemies.end(), &whom) != who.knownEnemies.end();
        };
        // Both directions have to hold, and in either one a remembered sighting can stand in for
        // the view. An enemy that sees the character without being seen adds nothing.
        if ((!objects.isVisibleTo(tileMap, character.x, character.y, markers, other.x, other.y, mirrored, character.team) &&
             !remembers(character, other)) ||
            (!objects.isVisibleTo(tileMap, other.x, other.y, otherMarkers, character.x, character.y, mirrored, other.team) &&
             !remembers(other, character))) {
            continue;
        }
        if (!ignoresWalls && !tileMap.isLineClear(character.x, character.y, other.x, other.y)) {
            continue;
        }
        const int32_t near = abilityReady ? 400 : fullHealth ? 200 : 50;
        const int32_t middle = abilityReady ? 300 : fullHealth ? 150 : 35;
        const int32_t far = abilityReady ? 200 : fullHealth ? 100 : 25;
        // The limits lie just above 12 * 12 and 24 * 24. With m = 500 the enemy falls in the
        // middle band: 300 with the ability ready, 150 at full health alone, 35 when damaged.
        score += m < 145 ? near : m < 577 ? middle : far;
    }
    return score;
}

// Does its work on every sixth call: the counter is read before it is raised, so the values 0 to 4
// return early and 5 goes on.
void Battle::updateAwards() {
    const int32_t before = awardCounter++;
    if (before < 5) {
        return;
    }
    awardCounter = 0;
    for (CharacterObject* character : objects.characters()) {
        if (character->rowKind() != 0) {
            continue;
        }
        const int32_t s = engagementScore(*character);
        if (BattlePlayer* player = getPlayer(character->owner)) {
            // Standing apart from the fight costs 300, while a gain stops at 700 however many
            // enemies are near. Characters without an entry, such as those with owner -1, are
            // passed over by getPlayer.
            player->addToCounter(s <= 0 ? -300 : std::min(s, 700));
        }
    }
}

// Advances the damage window of entry 0, then puts objects on the marked map tiles that have none.
// The window comes first because it has to move every tick, also while the countdown holds the
// placement back.
void Battle::placeMapObjects() {
    if (BattlePlayer* first = getPlayer(0)) {
        updateDamageWindow(*first);
    }
    // The countdown goes on falling below 1, so once it has run out the map is searched on every
    // call until removePlacedObject sets it again.
    const int32_t c = placementCountdown--;
    if (c > 1) {
        return;
    }
    const MapLayout& layout = tileMap.layout();
    // The order matters: a symbol is paired with the entry of mapObjectRows at the same index.
    const char symbols[4] = {'0', '2', '3', '4'};
    for (int kind = 0; kind < 4; ++kind) {
        const ObjectRow* row = mapObjectRows[kind];
        if (row == nullptr) {
            continue;
        }
        for (int32_t r = 0; r < layout.height(); ++r) {
            for (int32_t col = 0; col < layout.width(); ++col) {
                // Tiles are numbered row by row: column 3 of row 2 on a map 21 wide is 3 + 2 * 21
                // = 45.
                const int32_t index = col + r * layout.width();
                if (layout.symbolAt(col, r) != symbols[kind] ||
                    std::find(placedTiles.begin(), placedTiles.end(), index) != placedTiles.end()) {
                    continue;
                }
                GameObject* object = createGameObject(row);
                if (object == nullptr) {
                    continue;
                }
                object->setPosition(tileCentre(col), tileCentre(r), 0);
                object->owner = -1;
                object->team = 1;
                object->startTick = tick;
                if (object->objectType() == 0) {
                    static_cast<CharacterObject*>(object)->spawnTick = tick;
                }
                object->faceRowStartAngle();
                // A refused object leaves its tile unrecorded, so the tile is tried again on the
                // next call.
                if (!objects.add(object)) {
                    continue;
                }
                // The three lists run in parallel: removePlacedObject finds the id and uses its
                // position for the tile and the flag, so they have to be extended together. The id
                // is read after the add, as in placeCharacter.
                placedTiles.push_back(index);
                placedIds.push_back(object->id);
                placedFlags.push_back(0);
            }
        }
    }
}

// Ticks an object has to wait at the start of the battle, or 0 when no delay is active or the
// object belongs to no battle. updatePlayers compares with "less than", so an intro of 60 ticks
// gives 59 and holds for ticks 0 to 58.
int32_t getStartDelay(const GameObject& object) {
    const Battle* battle = object.battle();
    if (battle == nullptr || !battle->startDelayActive) {
        return 0;
    }
    return battle->getIntroTicks() - 1;
}

// Restarts the random sequence, so it belongs before the first draw; a later call changes the
// draws that follow.
void Battle::setSeed(uint32_t seed) {
    randomSeed = seed;
    rng.state = static_cast<int32_t>(seed);
}

// Loads a map from text the caller supplies. Variant 0 is refused here, and neither the layout
// extras nor the map's rule ids are touched, unlike in the overload below.
bool Battle::loadTileMap(const TileKindSet& kinds, std::string_view layoutText,
                         const std::vector<std::string_view>& layers) {
    if (variant == 0) {
        reportError(String("Battle::loadTileMap: the battle has no map source"));
        return false;
    }
    const bool ok = tileMap.load(kinds, layoutText, layers, gameMode);
    // Set from the map as it stands after the load, whether or not that succeeded; 22 columns are
    // the first width that counts as wide.
    wideArena = tileMap.width() > 21;
    return ok;
}

// Looks the map up from the variant, mode, arena and settings, so setArena has to come first. The
// unnamed second number is ignored. If no map is found, the current map and its rule ids stay as
// they were.
bool Battle::loadTileMap(const TileKindSet& kinds, int32_t, int32_t mapIndex, int32_t option) {
    BattleMapRequest request;
    request.variant = variant;
    request.gameMode = gameMode;
    request.mapIndex = mapIndex;
    request.option = option;
    request.arenaRow = arenaRow;
    request.settingsRow = settingsRow;
    request.customMap = &customMap;
    BattleMapText map;
    if (!resolveBattleMap(request, map)) {
        reportError(String(("Battle::loadTileMap: " + map.error).c_str()));
        return false;
    }
    const bool ok = tileMap.load(kinds, map.layout, std::vector<std::string_view>(map.layers.begin(), map.layers.end()), gameMode);
    if (ok) {
        tileMap.setLayoutExtras(std::move(map.extras));
    }
    wideArena = tileMap.width() > 21;
    mapRuleIds = map.ruleIds; // added later by addMapRules
    return ok;
}

// Takes ownership of the entry and returns its index, or -1 when there is no entry or the mode is
// full; a refused entry is destroyed with the argument. Slots are filled in order, and because
// playerCount stays below modePlayerCount the index lies within players.
int32_t Battle::addPlayer(std::unique_ptr<BattlePlayer> player) {
    if (player == nullptr || playerCount >= modePlayerCount) {
        reportError(String("Battle::addPlayer: no player or no free slot"));
        return -1;
    }
    const int32_t index = playerCount++;
    player->index = index;
    // writeSnapshots gives stream i to entry i for i below this count. Entries that are not bots
    // therefore have to be added before the bots for each viewer to get its own stream.
    if (!player->isBot) {
        ++viewerCount;
    }
    // playerPointers_ is the plain list handed to the encoder and the input reset; it borrows what
    // players owns and has to keep the same indexes.
    playerPointers_.resize(static_cast<size_t>(playerCount), nullptr);
    playerPointers_[static_cast<size_t>(index)] = player.get();
    players[static_cast<size_t>(index)] = std::move(player);
    return index;
}

// Creates a character at a position and links it to the entry. An index without an entry is
// allowed and gives a character with owner and team -1. Returns null for a row of another type or
// when the object list refuses the character.
CharacterObject* Battle::placeCharacter(int32_t playerIndex, const ObjectRow* row, int32_t x, int32_t y) {
    BattlePlayer* player = getPlayer(playerIndex);
    if (row == nullptr || row->objectType() != 0) {
        reportError(String("Battle::placeCharacter: not a character row"));
        return nullptr;
    }
    auto* character = static_cast<CharacterObject*>(createGameObject(row));
    character->owner = player != nullptr ? playerIndex : -1;
    character->team = player != nullptr ? player->team : -1;
    character->isBot = player != nullptr && player->isBot;
    character->spawnTick = tick;
    if (!objects.add(character)) {
        return nullptr;
    }
    character->setPosition(x, y, 0);
    if (player != nullptr) {
        // The id is read after the add and becomes the only link between entry and character.
        // Placing a second character for the same entry moves the link to the new one.
        player->characterId = character->id;
        player->alive = true;
        player->setSpawnPosition(character->x, character->y);
    }
    return character;
}

// Null both for an index out of range and for a slot not yet filled, so callers have to test the
// result.
BattlePlayer* Battle::getPlayer(int32_t index) const {
    if (index < 0 || index >= static_cast<int32_t>(players.size())) {
        return nullptr;
    }
    return players[static_cast<size_t>(index)].get();
}

// Besides the list's size the number of added entries limits the team: with a single entry, team 1
// has no markers and the result is null.
std::vector<TeamMarker>* Battle::getTeamMarkers(int32_t team) {
    if (team < 0 || team >= playerCount || team >= static_cast<int32_t>(teamMarkers.size())) {
        return nullptr;
    }
    return &teamMarkers[static_cast<size_t>(team)];
}

// Finds the character through its id on every call instead of holding a pointer, so a removed
// object gives null and not a stale address. The result may still be a character that is not
// alive; callers that care test isAlive as well.
CharacterObject* Battle::getPlayerCharacter(int32_t index) const {
    if (index < 0 || index >= playerCount) {
        return nullptr;
    }
    const BattlePlayer* player = getPlayer(index);
    if (player == nullptr) {
        return nullptr;
    }
    return static_cast<CharacterObject*>(objects.getObjectByIdOfType(player->characterId, 0));
}

int32_t Battle::getIntroTicks() const { return getModeIntroTicks(gameMode); }
int32_t Battle::getBaseTicks() const { return getModeBaseTicks(gameMode); }

// An index outside the chosen list reads as 0.
int32_t Battle::getPairValue(bool second, int32_t index) const {
    const std::vector<int32_t>& list = second ? pairValuesSecond : pairValuesFirst;
    return index >= 0 && index < static_cast<int32_t>(list.size()) ? list[static_cast<size_t>(index)] : 0;
}

// In mode 19 placedTiles is read as a list of player indexes, not of map tiles.
bool Battle::isModePlayer(int32_t playerIndex) const {
    return gameMode == 19 && playerIndex >= 0 &&
           std::find(placedTiles.begin(), placedTiles.end(), playerIndex) != placedTiles.end();
}

// Forgets a placed object so that its tile can be filled again; an unknown id is ignored. In mode
// 14 the record stays and only its flag is set, so the positions in the lists do not shift.
void Battle::removePlacedObject(int32_t id) {
    const auto it = std::find(placedIds.begin(), placedIds.end(), id);
    if (it == placedIds.end()) {
        return;
    }
    // The position is taken before the erase, which invalidates the iterator.
    const auto i = static_cast<size_t>(it - placedIds.begin());
    if (gameMode == 14) {
        if (i < placedFlags.size()) {
            placedFlags[i] = 1;
        }
        return;
    }
    placedIds.erase(it);
    // The freed tile is filled again once the placement countdown has run out.
    placementCountdown = kPlacementCountdown;
    if (i < placedTiles.size()) {
        placedTiles.erase(placedTiles.begin() + static_cast<std::ptrdiff_t>(i));
    }
    if (i < placedFlags.size()) {
        placedFlags.erase(placedFlags.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

// Adds the time passed and tells how many ticks the battle is behind, without running them.
// Fractions stay in elapsedSeconds: at 50 ms a tick, 1.03 seconds make 20 whole ticks, and at tick
// 18 the result is 2. It can be negative when the battle has run ahead, for example after a
// fast-forward.
int32_t Battle::ticksDue(float seconds) {
    elapsedSeconds += seconds;
    const double ticks = static_cast<double>(elapsedSeconds) * 1000.0 / kTickMs;
    return static_cast<int32_t>(ticks) - tick;
}

void Battle::beginInputFrame() { objects.resetFrameInput(playerPointers_); }

// Passes no streams, but a local battle still delivers its snapshots to the listener. With a
// fast-forward pending, a single step covers more than one tick.
void Battle::runTicks(int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        step(nullptr, nullptr);
    }
}

// Plays one tick, plus one for each pending fast-forward tick: with fastForwardTicks at 3 a call
// plays four. Commands are applied once, before the first of them.
void Battle::step(std::vector<BitStream>* streams, BitStream* spectatorStream) {
    applyPendingCommands();
    while (true) {
        // ended is never cleared here, so endTick and the statistics are set once. The ticks after
        // that still move objects and write snapshots.
        if (!ended) {
            ended = checkEnd();
            if (ended) {
                endTick = tick + 1;
                endStatistics();
            }
        }
        for (BattlePlayer* player : playerPointers_) {
            if (player != nullptr) {
                // A snapshot lists the kills of its own tick only.
                player->killVictims.clear();
                player->killCounts.clear();
            }
        }
        tickBody();
        // Between the intervals and after the end the snapshot carries -1 for the leader.
        const int32_t leaderIndex = tick % kLeaderInterval == 0 && !ended ? findLeader() : -1;
        writeSnapshots(streams, spectatorStream, leaderIndex);
        // Raised after the snapshot, so the snapshot bears the number of the tick it shows.
        ++tick;
        if (fastForwardTicks >= 1) {
            --fastForwardTicks;
            // The ticks of a fast-forward share one call, so the frame input is reset between
            // them. The streams are reset on each pass too, and the caller receives only the last
            // tick in them.
            beginInputFrame();
            continue;
        }
        return;
    }
}

void Battle::writeSnapshots(std::vector<BitStream>* streams, BitStream* spectatorStream, int32_t leaderIndex) {
    // The leader goes into the upper 32 bits and the mode into the lower: leader 2 in mode 7 gives
    // 2 * 4294967296 + 7 = 8589934599. The unsigned cast keeps the mode from spilling into the
    // leader's half.
    const int64_t modeAndLeader = (static_cast<int64_t>(leaderIndex) << 32) | static_cast<uint32_t>(gameMode);
    if (isLocal) {
        auto stream = std::make_unique<BitStream>(kLocalStreamCapacity);
        BattlePlayer* viewer = battleSpectatorSwitch() ? nullptr : getPlayer(localViewer);
        std::vector<TeamMarker>* markers = viewer != nullptr ? getTeamMarkers(viewer->team) : nullptr;
        const int32_t result = encodeBattleSnapshot(objects, *stream, tileMap, viewer, playerPointers_, markers, tick,
                                                    leadDeadlineTick, modeAndLeader);
        if (gameMode == 7) {
            writeSnapshotTrailer(*stream, (result & 1) != 0, objects.trackedX, objects.trackedY);
        }
        // The listener takes over the stream, which is why a new one is made for every tick.
        listener_->deliverSnapshot(tick, std::move(stream));
        return;
    }
    bool seen = false;
    const int32_t count = streams != nullptr ? std::min<int32_t>(viewerCount, static_cast<int32_t>(streams->size())) : 0;
    for (int32_t i = 0; i < count; ++i) {
        BitStream& stream = (*streams)[static_cast<size_t>(i)];
        stream.reset();
        BattlePlayer* viewer = getPlayer(i);
        std::vector<TeamMarker>* markers = viewer != nullptr ? getTeamMarkers(viewer->team) : nullptr;
        const int32_t result = encodeBattleSnapshot(objects, stream, tileMap, viewer, playerPointers_, markers, tick,
                                                    leadDeadlineTick, modeAndLeader);
        // Bit 0 of the result is gathered over all viewers, so one of them is enough to set it for
        // everybody.
        seen = seen || (result & 1) != 0;
    }
    // A second pass is needed because the trailer holds the gathered flag, known only when the
    // last viewer has been encoded.
    if (gameMode == 7) {
        for (int32_t i = 0; i < count; ++i) {
            writeSnapshotTrailer((*streams)[static_cast<size_t>(i)], seen, objects.trackedX, objects.trackedY);
        }
    }
    if (spectatorStream != nullptr) {
        spectatorStream->reset();
        encodeBattleSnapshot(objects, *spectatorStream, tileMap, nullptr, playerPointers_, nullptr, tick,
                             leadDeadlineTick, modeAndLeader);
    }
}

// The order inside a tick is part of the rules. Objects and map move first, the spawns and mode
// updates follow while the battle runs, and the entries are brought up to date last, so a
// character lost anywhere in the tick gets this tick as its time of death.
void Battle::tickBody() {
    // Mode 10 with a creator's parameter of 3 or more plays under battle rule 6 from the first tick on.
    if (gameMode == 10 && modeParameter >= 3 && !mode10RuleAdded) {
        addRule(6, false);
        mode10RuleAdded = true;
    }
    objects.updateAll();
    tileMap.tick(&objects);
    updateRuleTimers();
    kind7Timer = std::max(0, kind7Timer - 1);
    linkedObjectDamageTick();
    if (!ended) {
        updateSpawns();
        if (roundCountOfMode(gameMode) > 1) {
            // Comes after the spawns, so a phase reached here is seen by them on the next tick.
            updateRounds();
        }
        // Mode 11: the last 30 seconds of the battle are its final phase.
        if (gameMode == 11 && !finalPhase && tick >= getModeDurationTicks(gameMode) - 600) {
            finalPhase = true;
        }
        if (isZoneMode(gameMode)) {
            updateZoneDamage();
        }
        if (gameMode == 13) {
            placeMapObjects();
        }
        if (isAwardMode(gameMode)) {
            updateAwards();
        }
    }
    // Traps go off after the spawns and the mode updates: a trap's blast and what its kills drop take
    // their ids and random draws after those of the tick's respawns.
    if (!traps.empty()) {
        updateTraps();
    }
    updateTeamMarkers();
    updatePlayers();
}

namespace {
// A round lasts at most this many ticks (30 s, so that three rounds and their pauses fit in the battle).
constexpr int32_t kBattleRoundTicks = 600;
// The pause between rounds counts `roundPhase` down from this value, one step per kBattleRoundStepTicks:
// above 20 the result shows, 20 to 11 the next round is announced, 10 brings everyone back, below 10 the
// players wait for the start.
constexpr int32_t kBattleRoundPhaseStart = 24;
// A pause is 24 steps of 10 ticks, 240 ticks or 12 seconds; phase 10 is reached after 140 of them.
constexpr int32_t kBattleRoundStepTicks = 10;
} // namespace

// Settles the series from the rounds played. Slots holding -1 (not played) or 100 (drawn) count
// for neither side: results of 0, 100 and 1 make one win each and so a drawn series, 100. With
// endNow the battle is closed at once, as checkEnd needs when time runs out; without it
// updateRounds shows the result first.
void Battle::decideRoundSeries(bool endNow) {
    int32_t wins[2] = {0, 0};
    for (int32_t r : slotValues) {
        if (r == 0 || r == 1) {
            ++wins[r];
        }
    }
    modeFlag = true; // `roundPhase` stays up from here on: the series is over
    roundPhase = std::max(roundPhase, 1);
    roundSeriesWinner = wins[0] == wins[1] ? 100 : (wins[0] > wins[1] ? 0 : 1);
    if (endNow) {
        endRoundSeries();
    }
}

void Battle::endRoundSeries() {
    // The series' winner ends the battle as a declared result does: a draw, or a win for an entry of the
    // winning side.
    if (roundSeriesWinner == 0 || roundSeriesWinner == 1) {
        for (int32_t i = 0; i < playerCount; ++i) {
            // forceEnd takes an entry and derives the side from it, so the first entry of the
            // winning side will do. If that side has none, the loop falls through to the draw.
            if (const BattlePlayer* player = getPlayer(i); player != nullptr && player->team == roundSeriesWinner) {
                forceEnd(1, i);
                return;
            }
        }
    }
    forceEnd(0, 0);
}

// Returns -1 while the round goes on, 0 or 1 for the winning side and 100 for a draw.
int32_t Battle::roundWinner() const {
    int32_t standing[2] = {0, 0};
    int64_t health[2] = {0, 0}; // per side: the standing characters' hit points in percent of their maximum
    for (int32_t i = 0; i < playerCount; ++i) {
        const BattlePlayer* player = getPlayer(i);
        const CharacterObject* character = getPlayerCharacter(i);
        if (player != nullptr && character != nullptr && character->isAlive() && (player->team == 0 || player->team == 1)) {
            ++standing[player->team];
            // Percentages make characters of different size comparable, and the division rounds
            // down: 1500 of 4000 counts as 37. The lower bound of 1 avoids a division by zero.
            health[player->team] += int64_t{character->hitPoints} * 100 / std::max(1, character->maxHitPoints);
        }
    }
    if (standing[0] > 0 && standing[1] > 0 && modeTimer < kBattleRoundTicks) {
        return -1; // still fought
    }
    // More characters standing wins; at the same count (the round's time is up) the healthier side.
    if (standing[0] != standing[1]) {
        return standing[0] > standing[1] ? 0 : 1;
    }
    // The counts are equal here, so none standing on side 0 means none on side 1 either: both fell
    // together.
    if (standing[0] == 0 || health[0] == health[1]) {
        return 100;
    }
    return health[0] > health[1] ? 0 : 1;
}

// Runs the rounds on roundPhase: 0 is a round being fought, higher values count down the pause
// after it. Once modeFlag is set the series is decided and only its closing display is left.
void Battle::updateRounds() {
    const int32_t rounds = roundCountOfMode(gameMode);
    // Sets up the result slots on the first call, with -1 for a round not yet played.
    if (slotValues.size() != static_cast<size_t>(rounds)) {
        slotValues.assign(static_cast<size_t>(rounds), -1);
    }
    if (modeFlag) {
        // The last result shows for a moment before the battle ends.
        if (--roundPhaseTicks <= 0) {
            roundPhaseTicks = kBattleRoundStepTicks;
            roundPhase = std::max(roundPhase - 1, 1);
            // From 24 down to 20 are four steps, so the final result shows for 40 ticks.
            // forceEnded keeps the end from being declared twice.
            if (roundPhase <= 20 && !forceEnded) {
                endRoundSeries();
            }
        }
        return;
    }
    if (roundPhase == 0) {
        modeTimer = std::min(modeTimer + 1, 2047);
        const int32_t winner = roundWinner();
        if (winner == -1) {
            return;
        }
        slotValues[static_cast<size_t>(std::clamp(selectedIndex, 0, rounds - 1))] = winner;
        roundPhase = kBattleRoundPhaseStart;
        roundPhaseTicks = kBattleRoundStepTicks;
        int32_t wins[2] = {0, 0};
        int32_t played = 0;
        for (int32_t r : slotValues) {
            played += r != -1 ? 1 : 0;
            if (r == 0 || r == 1) {
                ++wins[r];
            }
        }
        // More than half of the rounds: 2 of 3, or 3 of 5. Drawn rounds can keep both sides below
        // that, so the series also stops when every slot is filled.
        const int32_t needed = rounds / 2 + 1;
        if (wins[0] >= needed || wins[1] >= needed || played >= rounds) {
            decideRoundSeries(false);
        }
        return;
    }
    if (--roundPhaseTicks > 0) {
        return;
    }
    roundPhaseTicks = kBattleRoundStepTicks;
    --roundPhase;
    if (roundPhase == 10) {
        // Everyone starts the next round whole: the fallen come back (the spawns run at this phase), the
        // standing are healed.
        for (int32_t i = 0; i < playerCount; ++i) {
            if (CharacterObject* character = getPlayerCharacter(i); character != nullptr && character->isAlive()) {
                character->hitPoints = character->maxHitPoints;
            }
        }
    }
    if (roundPhase == 0) {
        selectedIndex = std::min(selectedIndex + 1, rounds - 1);
        // The next round needs its own full time; with the old value roundWinner would treat it as
        // over at once.
        modeTimer = 0;
    }
}

// Hurts living characters outside the zone, whose edge lies margin tiles in from each side of the
// map.
void Battle::updateZoneDamage() {
    const int32_t margin = zoneMargin(gameMode, tick, true);
    for (CharacterObject* character : objects.characters()) {
        if (!character->isAlive()) {
            continue;
        }
        const int32_t c = tileOfUnits(character->x);
        const int32_t r = tileOfUnits(character->y);
        // On a map 60 tiles wide a margin of 5 leaves columns 5 to 54 inside.
        const bool outside = c < margin || c > tileMap.width() - 1 - margin || r < margin || r > tileMap.height() - 1 - margin;
        if (!outside) {
            // Coming back inside starts the count over, and with it the rise of the damage.
            character->zoneCounter = 0;
            continue;
        }
        ++character->zoneCounter;
        // One hit for every 20 ticks outside. The first five deal 1000, the sixth 1300 and the
        // seventh 1600, since the count of hits above 5 adds 300 each.
        if (character->zoneCounter % 20 == 0) {
            // Damage without attacker: the row's environment share applies.
            takeDamage(*character, -1, 1000 + 300 * std::max(0, character->zoneCounter / 20 - 5), character->x,
                       character->y, DamageFlags{});
        }
    }
}

void Battle::updatePlayers() {
    for (int32_t i = 0; i < playerCount; ++i) {
        BattlePlayer* player = getPlayer(i);
        if (player == nullptr) {
            continue;
        }
        CharacterObject* character = getPlayerCharacter(i);
        // The alive flag makes this happen once per death; without it deathTick would move on with
        // every tick the character is gone.
        if (character == nullptr && player->alive) {
            player->alive = false;
            player->spawnPositionSet = false;
            player->deathTick = tick;
        }
        if (character != nullptr) {
            // The carried value: the carried count, and 2 more while the mode's carried item is held.
            const bool holdsItem = character->carriedItem != nullptr && carriedItemRow != nullptr &&
                                   character->carriedItem->row == carriedItemRow;
            player->addStat(kStatCarried, character->heldPoints + (holdsItem ? 2 : 0), player->currentLoadout);
            if (!isNoIdleMode(gameMode)) {
                if (player->isBot) {
                    player->idleTicks = 0;
                } else if (tick < getStartDelay(*character)) {
                    player->idleTicks = 0;
                } else if (!(isStartSignalMode(gameMode) && !playStarted)) {
                    // Idle time counts only for human entries, after the start delay and, in modes
                    // that wait for a start signal, once play has started.
                    ++player->idleTicks;
                }
            }
            if (player->superReadyEvent) {
                player->superReadyEvent = false;
                // A character of many forms takes a form again each time its super becomes ready.
                // The draw is among the alternates of the form it is in now.
                const int32_t slot = character->rowKind() == 11 ? character->superSlot() : -1;
                // Only slots 0 and 1 are taken as an index into the row's abilities; -1 stands for
                // a character of another kind.
                if (slot >= 0 && slot < 2) {
                    chooseAlternateForm(*character, formRowOf(character->row->abilities[slot], character->currentForm));
                }
            }
            // Without a character the view stays where it last was.
            player->setViewPosition(character->x, character->y);
        }
        if (ended) {
            player->idleTicks = 0;
        }
    }
}

// Gives the ability row for a form, converting it from the tables on first use and keeping it in
// formRows. The result may be a reference to baseRow itself, so baseRow has to outlive its use.
const AbilityRowInfo& Battle::formRowOf(const AbilityRowInfo& baseRow, int32_t form) {
    if (form == 0 || form == baseRow.globalId) {
        return baseRow;
    }
    auto known = formRows.find(form);
    if (known == formRows.end()) {
        const auto* data = dynamic_cast<const Table20Data*>(DataTables::getRowByGlobalIdOfTable(form, 20));
        if (data == nullptr) {
            return baseRow; // a form the tables lack: its alternates are the base row's
        }
        known = formRows.emplace(form, abilityRowFromData(*data)).first;
    }
    return known->second;
}

// Tests the reasons to end in order of rank: an explicit request, then the pause, which holds back
// everything below it except in variant 5, then the time limit, a forced end and finally the
// variant's own rule. It also moves the lead deadline forward, so it is meant to run once per
// tick.
bool Battle::checkEnd() {
    if (endRequested) {
        return true;
    }
    if (endCheckPaused && variant != 5) {
        return false;
    }
    const int32_t duration = getModeDurationTicks(gameMode);
    // Mode 22 plays on while its overtime value is above 0, or while the first living character of a row
    // that links a second row carries more than that row's limit.
    bool timeHeld = false;
    if (gameMode == 22) {
        timeHeld = overtimeValue > 0;
        if (!timeHeld) {
            for (const CharacterObject* c : objects.characters()) {
                if (c->isAlive() && c->row != nullptr && c->row->linkedRow) {
                    // Only the first living character with a linked row decides; the break keeps
                    // later ones from being asked.
                    timeHeld = c->heldPoints > c->row->linkedCarryLimit;
                    break;
                }
            }
        }
    }
    // step records tick + 1 as the end, so a mode of 3000 ticks ends in tick 2999 with endTick
    // 3000.
    if (tick >= duration - 1 && !timeHeld) {
        // The series has to be settled before this returns, because endStatistics reads the forced
        // winner right afterwards.
        if (roundCountOfMode(gameMode) > 1 && !modeFlag) {
            decideRoundSeries(true); // the rounds played so far decide
        }
        return true;
    }
    if (forceEnded) {
        return true;
    }
    switch (variant) {
    case 0:
    case 6: {
        if (gameMode == 15) {
            return false;
        }
        // The last player standing: the entries still in the battle are counted (a living character, or
        // a respawn it will get), and the battle ends when fewer than two are left. Teammates count one
        // by one, so in a team mode the surviving team plays on until one of them is left (or time).
        int32_t standing = 0;
        for (int32_t i = 0; i < playerCount; ++i) {
            const BattlePlayer* player = getPlayer(i);
            const CharacterObject* character = getPlayerCharacter(i);
            if (player == nullptr) {
                continue;
            }
            if ((character != nullptr && character->isAlive()) || player->isAwaitingReturn()) {
                ++standing;
            }
        }
        return standing < 2;
    }
    case 1:
    case 2: {
        if (gameMode != 0) {
            return false;
        }
        int32_t total0 = 0;
        int32_t total1 = 0;
        for (int32_t i = 0; i < playerCount; ++i) {
            const BattlePlayer* player = getPlayer(i);
            if (player != nullptr) {
                (player->team == 0 ? total0 : total1) += player->score;
            }
        }
        // Below the target on both sides no countdown runs, and one already running is dropped.
        if (total0 < scoreTarget && total1 < scoreTarget) {
            leadDeadlineTick = 0;
            lastTeamTotals[0] = total0;
            lastTeamTotals[1] = total1;
            return false;
        }
        if (total0 == total1) {
            leadDeadlineTick = 0;
        }
        // Starts the countdown when team 0 takes the lead or reaches the target while leading.
        // With a target of 10 and 18 seconds, going from 9:8 to 10:8 at tick 1000 sets the
        // deadline to 1360. While the lead merely lasts, neither test holds and the deadline
        // stands.
        if (total0 > total1 && (lastTeamTotals[0] <= lastTeamTotals[1] || lastTeamTotals[0] < scoreTarget)) {
            leadDeadlineTick = tick + leadHoldSeconds * 20;
        }
        if (total1 > total0 && (lastTeamTotals[1] <= lastTeamTotals[0] || lastTeamTotals[1] < scoreTarget)) {
            leadDeadlineTick = tick + leadHoldSeconds * 20;
        }
        bool end = false;
        // A deadline at or past the mode's time limit is dropped, and the time limit ends the
        // battle instead.
        if (leadDeadlineTick >= getModeDurationTicks(0)) {
            leadDeadlineTick = 0;
        } else {
            end = leadDeadlineTick != 0 && tick >= leadDeadlineTick;
        }
        if (!end) {
            // The next call compares with these totals to notice a change of lead.
            lastTeamTotals[0] = total0;
            lastTeamTotals[1] = total1;
        }
        return end;
    }
    case 5: return variant5EndRequested;
    default: return false;
    }
}

// Credits the entries with the outcome. The scores come from teamScore, so a forced result
// overrides the points collected.
void Battle::endStatistics() {
    if (!isEndStatisticsMode(gameMode)) {
        return;
    }
    const int32_t a = teamScore(0);
    const int32_t b = teamScore(1);
    for (int32_t i = 0; i < playerCount; ++i) {
        BattlePlayer* player = getPlayer(i);
        if (player == nullptr) {
            continue;
        }
        const CharacterObject* character = getPlayerCharacter(i);
        if (character != nullptr) {
            player->addStat(4, character->heldPoints * 400, player->currentLoadout);
        }
        // Stat 0 goes to the winning side, 12 to everyone at equal scores and 1 to the rest.
        if ((player->team == 0 && a > b) || (player->team == 1 && b > a)) {
            player->addStat(0, 1, 0);
        } else if (a == b) {
            player->addStat(12, 1, 0);
        } else {
            player->addStat(1, 1, 0);
        }
        if (gameMode == 3 && character != nullptr && character->heldPoints >= 4) {
            player->addStat(34, 1, 0);
        }
    }
    if (isLeaderAwardMode(gameMode)) {
        const int32_t leader = findLeader();
        // findLeader may return -1, for which getPlayer gives null and nobody is credited.
        if (BattlePlayer* best = getPlayer(leader)) {
            best->addStat(8, 1, 0);
        }
    }
}

// Returns the index of the best-rated entry or -1, and on the way refreshes ratingValue in every
// entry.
int32_t Battle::findLeader() {
    if (playerCount <= 0) {
        return -1;
    }
    // The first of the highest ratings; a missing player stands in with the lowest rating.
    std::vector<std::pair<int32_t, int32_t>> ratings;
    ratings.reserve(static_cast<size_t>(playerCount));
    for (int32_t i = 0; i < playerCount; ++i) {
        BattlePlayer* player = getPlayer(i);
        if (player != nullptr) {
            player->ratingValue = player->rating();
        }
        // A missing entry still takes its place in the list, so that a position there equals the
        // entry's index.
        ratings.emplace_back(player != nullptr ? player->ratingValue : INT32_MIN, 0);
    }
    const int32_t best = indexOfLargestPair(ratings);
    // Nobody leads without a rating above 0.
    return best >= 0 && ratings[static_cast<size_t>(best)].first > 0 ? best : -1;
}

// A forced result replaces the real points: 10 for the winner and 0 for others, or 0 for all when
// it is a draw (100). With -1, nothing forced, the scores of the team's entries are added up.
int32_t Battle::teamScore(int32_t team) const {
    if (forcedWinnerTeam == 100) {
        return 0;
    }
    if (forcedWinnerTeam != -1) {
        return forcedWinnerTeam == team ? 10 : 0;
    }
    int32_t sum = 0;
    for (int32_t i = 0; i < playerCount; ++i) {
        const BattlePlayer* player = getPlayer(i);
        if (player != nullptr && player->team == team) {
            sum += player->score;
        }
    }
    return sum;
}

// Declares the result as seen by the given entry: above 0 its team wins, below 0 the other side
// does, 0 is a draw. The battle itself ends when checkEnd next reads forceEnded.
void Battle::forceEnd(int32_t result, int32_t playerIndex) {
    forceEnded = true;
    if (variant == 0) {
        for (int32_t i = 0; i < playerCount; ++i) {
            BattlePlayer* player = getPlayer(i);
            if (player != nullptr && player->deathTick == 0) {
                // Entries that have not fallen get different times of death, falling with the
                // index: at tick 500 entries 0, 1 and 2 get 499, 498 and 497. Those already fallen
                // keep theirs.
                player->deathTick = tick - i - 1;
                player->alive = false;
            }
        }
        if (result == 0) {
            forcedWinnerTeam = 100;
            return;
        }
        if (BattlePlayer* player = getPlayer(playerIndex)) {
            // Puts the named entry at one end of that order. At tick 500 with ten slots the others
            // reach down to 490; a winner gets 500 and a loser 488.
            player->deathTick = result > 0 ? tick : tick - static_cast<int32_t>(players.size()) - 2;
            if (result > 0) {
                player->alive = true;
            }
        }
    }
    const BattlePlayer* player = getPlayer(playerIndex);
    // An index without an entry is treated as team 0.
    const int32_t team = player != nullptr ? player->team : 0;
    if (result > 0) {
        forcedWinnerTeam = team;
    } else if (result < 0) {
        forcedWinnerTeam = team == 0 ? 1 : 0;
    } else {
        forcedWinnerTeam = 100;
    }
}

} // namespace ql
