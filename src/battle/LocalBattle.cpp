#include "battle/LocalBattle.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "battle/Battle.h"
#include "battle/BattleMapSource.h"
#include "battle/CharacterObject.h"
#include "battle/BattleGeometry.h"
#include "battle/GameModes.h"
#include "battle/GameObject.h"
#include "battle/TileKind.h"
#include "core/BitStream.h"
#include "core/String.h"
#include "data/rows/CharacterData.h"
#include "data/CsvRow.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/rows/Table48Data.h"
#include "data/rows/Table54Data.h"

namespace ql {

namespace {

constexpr int32_t kLocalBotLevel = 7;

// A row name kept scrambled in the program (each byte xor 0x5a), scrambled as it is compiled.
template <size_t N>
struct ScrambledName {
    unsigned char bytes[N - 1] = {};
};

template <size_t N>
consteval ScrambledName<N> scrambled(const char (&text)[N]) {
    ScrambledName<N> out;
    for (size_t i = 0; i + 1 < N; ++i) {
        out.bytes[i] = static_cast<unsigned char>(text[i] ^ 0x5a);
    }
    return out;
}

template <size_t N>
std::string unscrambled(const ScrambledName<N>& name) {
    std::string out;
    for (const unsigned char c : name.bytes) {
        out.push_back(static_cast<char>(c ^ 0x5a));
    }
    return out;
}

// The first row of that name in the object tables 16, 17 and 18; null when none has it.
const ObjectRow* objectRowNamed(ObjectRowCache& rows, const std::string& name) {
    for (const int table : {16, 17, 18}) {
        DataTable* t = DataTables::getTable(table);
        if (const GameData* row = t != nullptr ? t->findByNameSilent(String(name.c_str())) : nullptr) {
            return rows.fromData(row);
        }
    }
    return nullptr;
}

// The fixed rows of a local battle's population and first placement, by their names: the three bot rows of
// the low-end battle and the one row of the debug run's bots; the objects of the '4' markers (modes 6 and
// 9, 12, 14, any other) and of the '0' markers of variant 5 (mode 12, any other); the mode's extra object on
// the centre tile (modes 3 and 15, 29; any other mode keeps the spawner the creator made); the objects on
// the 'm', '5' and '3' markers of variants 3 and 7; the scattered objects; the placed object of an item.
// A name the tables lack leaves its row null: nothing is placed for it.
void findPlacementRows(Battle& battle, ObjectRowCache& rows, int32_t mode) {
    const std::string lowEndBots[3] = {unscrambled(scrambled("archer")), unscrambled(scrambled("knight")),
                                       unscrambled(scrambled("mage"))};
    battle.fixedBotRows.clear();
    for (const std::string& name : lowEndBots) {
        if (const ObjectRow* row = objectRowNamed(rows, name); row != nullptr && row->objectType() == 0) {
            battle.fixedBotRows.push_back(row);
        }
    }
    const ObjectRow* debugBot = objectRowNamed(rows, unscrambled(scrambled("archer")));
    battle.debugBotRow = debugBot != nullptr && debugBot->objectType() == 0 ? debugBot : nullptr;

    const auto named = [&rows](const std::string& name) { return objectRowNamed(rows, name); };
    if (mode == 6 || mode == 9) {
        battle.markerObjectRow = named(unscrambled(scrambled("supply_box")));
    } else if (mode == 12) {
        battle.markerObjectRow = named(unscrambled(scrambled("Chest")));
    } else if (mode == 14) {
        battle.markerObjectRow = named(unscrambled(scrambled("Crystal")));
    } else {
        battle.markerObjectRow = named(unscrambled(scrambled("Rock")));
    }
    battle.variant5ObjectRow = named(mode == 12 ? unscrambled(scrambled("Chest")) : unscrambled(scrambled("Rock")));
    if (mode == 3 || mode == 15) {
        battle.extraObjectRow = named(unscrambled(scrambled("tower")));
    } else if (mode == 29) {
        battle.extraObjectRow = named(unscrambled(scrambled("Beacon")));
    }
    battle.fixedMapObjectRows[0] = named(unscrambled(scrambled("siege_post")));
    battle.fixedMapObjectRows[1] = named(unscrambled(scrambled("escort_cart")));
    battle.fixedMapObjectRows[2] = named(unscrambled(scrambled("guard_post")));
    battle.scatteredObjectRow = named(unscrambled(scrambled("Deco_stones")));
    const ObjectRow* item = named(unscrambled(scrambled("Geyser")));
    battle.itemObjectRow = item != nullptr && item->objectType() == 3 ? item : nullptr;
}

constexpr uint64_t kFnvOffset = 14695981039346656037ull;
constexpr uint64_t kFnvPrime = 1099511628211ull;
constexpr int32_t kEndMarginTicks = 400;

uint64_t fnv1a(uint64_t hash, const uint8_t* bytes, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        hash ^= bytes[i];
        hash *= kFnvPrime;
    }
    return hash;
}

int32_t gameModeOf(const GameData& row) { return row.getIntByColumnName(String("Int1")); }

const Table48Data* findModeRow(int32_t mode) {
    DataTable* table = DataTables::getTable(48);
    const int n = table != nullptr && table->getRowClassId() == rowClassId<Table48Data>() ? table->rowCount() : 0;
    for (int i = 0; i < n; ++i) {
        const auto* row = static_cast<const Table48Data*>(table->rowAt(i));
        if (row != nullptr && !row->getName().isEmpty() && gameModeOf(*row) == mode) {
            return row;
        }
    }
    return nullptr;
}

// The layout text of the first pairing that gives the mode the map (or any map when `map` is empty).
bool findLayout(const Table48Data* modeRow, const std::string& map, std::string& outMap, std::string& outText,
                const GameData*& outLocation, String* outName = nullptr) {
    DataTable* pairings = DataTables::getTable(54);
    DataTable* layouts = DataTables::getTable(kBattleLayoutTable);
    if (pairings == nullptr || layouts == nullptr || pairings->getRowClassId() != rowClassId<Table54Data>()) {
        return false;
    }
    for (int i = 0; i < pairings->rowCount(); ++i) {
        const auto* pairing = static_cast<const Table54Data*>(pairings->rowAt(i));
        if (pairing == nullptr) {
            continue;
        }
        for (int k = 0; k < pairing->linkedTable48Rows.count(); ++k) {
            const GameData* mapRow = pairing->linkedTable47Rows.rowAt(k);
            if (pairing->linkedTable48Rows.rowAt(k) != modeRow || mapRow == nullptr) {
                continue;
            }
            const std::string mapName(mapRow->getName().view());
            if (!map.empty() && mapName != map) {
                continue;
            }
            const GameData* layout = layouts->findByNameSilent(pairing->getText1At(k));
            if (layout == nullptr || layout->getCsvRow() == nullptr) {
                continue;
            }
            outText = layoutTextOfName(pairing->getText1At(k));
            outMap = mapName;
            outLocation = mapRow;
            if (outName != nullptr) {
                *outName = pairing->getText1At(k);
            }
            return !outText.empty();
        }
    }
    return false;
}

// The playable characters: table-16 rows of kind 0 with an attack, not flagged as buildings.
std::vector<const CharacterData*> playableCharacters() {
    std::vector<const CharacterData*> out;
    DataTable* table = DataTables::getTable(16);
    const int n = table != nullptr && table->getRowClassId() == rowClassId<CharacterData>() ? table->rowCount() : 0;
    for (int i = 0; i < n; ++i) {
        const auto* row = static_cast<const CharacterData*>(table->rowAt(i));
        if (row != nullptr && !row->getName().isEmpty() && row->getKind() == 0 && !row->getFlag2() &&
            row->getProjectile() != nullptr) {
            out.push_back(row);
        }
    }
    return out;
}

// The first named table-18 row of the behaviour kind, as the battle sees it; null when there is none.
// The table-17 row that marks a chosen respawn point, by its name (kept scrambled, each byte xor 0x5a).
const ObjectRow* findSpawnEffectRow(ObjectRowCache& rows) {
    constexpr unsigned char kScrambled[] = {0x28, 0x3f, 0x29, 0x2a, 0x3b, 0x2d, 0x34,
                                            0x05, 0x38, 0x3f, 0x3b, 0x39, 0x35, 0x34};
    std::string name;
    for (const unsigned char c : kScrambled) {
        name.push_back(static_cast<char>(c ^ 0x5a));
    }
    DataTable* table = DataTables::getTable(17);
    const GameData* row = table != nullptr ? table->findByNameSilent(String(name.c_str())) : nullptr;
    const ObjectRow* info = row != nullptr ? rows.fromData(row) : nullptr;
    return info != nullptr && info->objectType() == 2 ? info : nullptr;
}

// The rows of the objects mode 13 keeps on its marker tiles '0', '2', '3' and '4', by their names (kept
// scrambled, each byte xor 0x5a), looked up in the object tables 16, 17 and 18; null for a name no table has.
void findWaveObjectRows(ObjectRowCache& rows, const ObjectRow* out[4]) {
    constexpr unsigned char kScrambled[] = {0x2d, 0x3b, 0x2c, 0x3f, 0x05, 0x2a, 0x35, 0x29, 0x2e, 0x05};
    const char kinds[4] = {'0', '2', '3', '4'};
    for (int k = 0; k < 4; ++k) {
        std::string name;
        for (const unsigned char c : kScrambled) {
            name.push_back(static_cast<char>(c ^ 0x5a));
        }
        name.push_back(kinds[k]);
        out[k] = nullptr;
        for (const int table : {16, 17, 18}) {
            DataTable* t = DataTables::getTable(table);
            const GameData* row = t != nullptr ? t->findByNameSilent(String(name.c_str())) : nullptr;
            if (row != nullptr && out[k] == nullptr) {
                out[k] = rows.fromData(row);
            }
        }
    }
}

// The table-18 rows a defeated character scatters, by name, in the order of Battle::modeDropRows: the
// boost of modes 6, 9, 10 and 14, the star of mode 11, the relic of mode 27 and the totem of mode 0. A
// name the table lacks leaves its modes without drops.
constexpr const char* kModeDropRowNames[4] = {"Banner", "Star", "Relic", "Totem"};

void findModeDropRows(ObjectRowCache& rows, const ObjectRow* out[4]) {
    DataTable* table = DataTables::getTable(18);
    for (int k = 0; k < 4; ++k) {
        const GameData* row = table != nullptr ? table->findByNameSilent(String(kModeDropRowNames[k])) : nullptr;
        const ObjectRow* info = row != nullptr ? rows.fromData(row) : nullptr;
        out[k] = info != nullptr && info->objectType() == 3 ? info : nullptr;
    }
}

// The row named in a table, when it makes an object of the type given; null otherwise.
const ObjectRow* namedRow(ObjectRowCache& rows, int table, const char* name, int32_t objectType) {
    DataTable* data = DataTables::getTable(table);
    const GameData* row = data != nullptr ? data->findByNameSilent(String(name)) : nullptr;
    const ObjectRow* info = row != nullptr ? rows.fromData(row) : nullptr;
    return info != nullptr && info->objectType() == objectType ? info : nullptr;
}

// The objects the bots go for, by name: the mode's own objective (the tower of modes 3 and 15, the zone
// of modes 17, 23 and 26, the beacon of mode 29), the carried ball of modes 5, 16, 21, 22 and 23, the mine
// of rule 1 and the gate of rule 18, and the healing spot of every mode. A name the tables lack leaves it out.
void findObjectiveRows(Battle& battle, ObjectRowCache& rows, int32_t mode) {
    if (mode == 3 || mode == 15) {
        battle.modeObjectiveRow = namedRow(rows, 16, "tower", 0);
    } else if (mode == 17 || mode == 23 || mode == 26) {
        battle.modeObjectiveRow = namedRow(rows, 17, "bolt_zone", 2);
    } else if (mode == 29) {
        battle.modeObjectiveRow = namedRow(rows, 18, "Beacon", 3);
    }
    battle.carriedItemRow = namedRow(rows, 16, "ball", 0);
    battle.ruleObjectiveRows[0] = namedRow(rows, 18, "Mine", 3);
    battle.ruleObjectiveRows[1] = namedRow(rows, 18, "Gate", 3);
    battle.commonObjectiveRow = namedRow(rows, 18, "Healer", 3);
    // The long charge is the one dash the bots keep out of their fights.
    if (DataTable* abilities = DataTables::getTable(20)) {
        if (const GameData* dash = abilities->findByNameSilent(String("charge_long"))) {
            battle.botSkippedAbilityId = dash->getGlobalId();
        }
    }
}

const ObjectRow* firstPlacedRowOfKind(ObjectRowCache& rows, int32_t kind) {
    DataTable* table = DataTables::getTable(18);
    const int n = table != nullptr ? table->rowCount() : 0;
    for (int i = 0; i < n; ++i) {
        const GameData* row = table->rowAt(i);
        if (row == nullptr || row->getName().isEmpty()) {
            continue;
        }
        const ObjectRow* info = rows.fromData(row);
        if (info != nullptr && info->objectType() == 3 && info->kind == kind) {
            return info;
        }
    }
    return nullptr;
}

} // namespace

GameObjectType3* setUpModeObjects(Battle& battle, ObjectRowCache& rows, const ObjectRow* spawnerRow,
                                  const ObjectRow* pickupRow) {
    if (battle.getGameMode() != 0 || spawnerRow == nullptr || pickupRow == nullptr || spawnerRow->kind != 5 ||
        pickupRow->objectType() != 3) {
        return nullptr;
    }
    battle.modeDropRows[3] = pickupRow;
    const int32_t tile = battle.chooseMarkerTile('0', 0);
    const int32_t width = battle.tileMap.layout().width();
    if (tile < 0 || width <= 0) {
        return nullptr;
    }
    ObjectRow spawner = *spawnerRow;
    spawner.dropRowId = pickupRow->globalId;
    auto* object = static_cast<GameObjectType3*>(createGameObject(rows.add(spawner)));
    if (object == nullptr) {
        return nullptr;
    }
    object->setPosition(tileCentre(tile % width), tileCentre(tile / width), 0);
    object->owner = -1;
    object->team = -1;
    return battle.objects.add(object) ? object : nullptr;
}

std::vector<std::string> loadRouteLayers(const String& layoutName, std::string_view layoutText,
                                         std::vector<std::vector<MapLayoutExtra>>* extras) {
    std::vector<std::string> layers;
    DataTable* layouts = DataTables::getTable(kBattleLayoutTable);
    const auto routes = std::count(layoutText.begin(), layoutText.end(), kRouteSymbol);
    for (int64_t i = 0; layouts != nullptr && i < routes; ++i) {
        const String name = layoutName + kRouteLayerSeparator + static_cast<int>(i);
        std::string text = layoutTextOfName(name);
        if (!text.empty()) {
            layers.push_back(std::move(text));
            if (extras != nullptr) {
                extras->emplace_back();
                readLayoutExtrasOfName(name, extras->back());
            }
        }
    }
    return layers;
}

std::vector<int32_t> localBattleModes() {
    std::vector<int32_t> modes;
    DataTable* table = DataTables::getTable(48);
    const int n = table != nullptr ? table->rowCount() : 0;
    for (int i = 0; i < n; ++i) {
        const GameData* row = table->rowAt(i);
        if (row != nullptr && !row->getName().isEmpty()) {
            modes.push_back(gameModeOf(*row));
        }
    }
    return modes;
}

LocalBattleSetup::LocalBattleSetup() = default;
LocalBattleSetup::~LocalBattleSetup() {
    battle.reset(); // before the rows and tile kinds it points into
}

bool prepareLocalBattle(const LocalBattleOptions& options, LocalBattleSetup& setup, LocalBattleResult& result) {
    result.gameMode = options.mode;
    const Table48Data* modeRow = findModeRow(options.mode);
    if (modeRow == nullptr || options.mode < 0 || options.mode > 30) {
        result.error = "unknown mode " + std::to_string(options.mode);
        return false;
    }
    std::string layoutText;
    const GameData* location = nullptr;
    String layoutName;
    if (!findLayout(modeRow, options.map, result.map, layoutText, location, &layoutName)) {
        result.error = options.map.empty() ? "no map for mode " + std::to_string(options.mode)
                                           : "unknown map " + options.map + " for mode " + std::to_string(options.mode);
        return false;
    }
    const std::vector<const CharacterData*> characters = playableCharacters();
    if (characters.empty()) {
        result.error = "no playable character in the data";
        return false;
    }
    const int32_t slots = getModePlayerCount(options.mode);
    const int32_t bots = options.bots < 0 ? slots : options.bots;
    if (bots < 2 || bots > slots) {
        result.error = "--bots takes 2 to " + std::to_string(slots) + " in mode " + std::to_string(options.mode);
        return false;
    }

    setup.battle.reset();
    // A battle built again in the same setup (a replay sought back) keeps the row cache and the tile kinds:
    // a view of the first battle points at them.
    if (setup.rows == nullptr) {
        setup.rows = std::make_unique<ObjectRowCache>();
    }
    setup.battle = std::make_unique<Battle>(localVariantOfMode(options.mode), options.mode, bots);
    Battle* battle = setup.battle.get();
    battle->isLocal = options.onDevice; // one snapshot a tick, the local player's, handed to the listener
    battle->rowCache = setup.rows.get();
    ObjectRowCache& rows = *setup.rows;
    battle->setSeed(options.seed);
    // The arena and the mode: the lead countdown's score target and hold time come with them. A battle
    // asked with fewer bots than the mode has slots keeps that many slots.
    battle->setArena(location, options.mode);
    battle->modePlayerCount = bots;
    DataTable* settings = DataTables::getTable(22); // the battle settings: its first row
    battle->settingsRow = settings != nullptr && settings->rowCount() > 0 ? settings->rowAt(0) : nullptr;
    // Characters wait for the intro before they act (the battle's start delay), as in every battle but
    // the one the battle mode starts without it.
    battle->startDelayActive = true;
    if (setup.kinds == nullptr) {
        setup.kinds = std::make_unique<TileKindSet>(TileKindSet::fromTables());
    }
    battle->locationRow = location;
    battle->locationName = result.map;
    // The arena comes from the map source of the battle's variant (the arena row's paired layout here).
    if (!battle->loadTileMap(*setup.kinds, bots, 0, 0)) {
        result.error = "the map " + result.map + " does not load";
        return false;
    }
    // A battle the game starts plays a new seed each time (the C library's generator seeded with the
    // time), unless the battle debug switch is on.
    if (options.seedFromTime && !battleDebugSwitch()) {
        if (!options.timeSeed.has_value()) {
            std::srand(static_cast<unsigned>(std::time(nullptr)));
        }
        battle->setSeed(options.timeSeed.has_value() ? *options.timeSeed : static_cast<uint32_t>(std::rand()));
    }
    // The bots fill every slot: the rows drawn from the playable characters (teammates differ while they
    // can); without bot gear they play without a perk.
    for (const CharacterData* row : characters) {
        BotRowCandidate candidate;
        candidate.row = row;
        battle->botCandidates.push_back(candidate);
    }
    // The mode's extra objects on the centre tile: the score race's spawner (the layouts' '0' marker), in
    // modes 3, 15 and 29 a row of their own (findPlacementRows).
    const ObjectRow* pickupRow = firstPlacedRowOfKind(rows, 3);
    const ObjectRow* spawnerRow = firstPlacedRowOfKind(rows, 5);
    if (spawnerRow != nullptr && pickupRow != nullptr) {
        ObjectRow spawner = *spawnerRow;
        spawner.dropRowId = pickupRow->globalId;
        battle->extraObjectRow = rows.add(spawner);
    }
    // What a defeated character scatters in the modes that drop (the showdown modes' boosts, the score
    // race's totems, ...).
    findModeDropRows(rows, battle->modeDropRows);
    findObjectiveRows(*battle, rows, options.mode);
    // The object pair that type-16 abilities place (the first table-18 row of kind 49).
    battle->abilityPairRow = firstPlacedRowOfKind(rows, 49);
    // What a character with a drop value leaves for its drop owner: the table-18 totem.
    if (DataTable* placed = DataTables::getTable(18)) {
        if (const GameData* totem = placed->findByNameSilent(String("Totem"))) {
            battle->dropOwnerRow = rows.fromData(totem);
        }
    }
    battle->objectiveTotal = std::max(0, modeRow->getInt2());
    if (DataTable* shots = DataTables::getTable(6)) {
        if (const GameData* allyShot = shots->findByNameSilent(String("ally_shot"))) {
            battle->allyShotRow = rows.fromData(allyShot);
        }
        if (const GameData* gearShot = shots->findByNameSilent(String("gear_shot"))) {
            battle->gearShotRow = rows.fromData(gearShot);
        }
    }
    // What the creator tells the battle about the run (the placement reads them): its local kind, the
    // mode parameter, and whether it is a debug run (the battle debug switch or the replay switch; the
    // creator value is then 4).
    battle->lowLocalKind = options.localKind == 1 || options.localKind == 2;
    battle->modeParameter = options.modeParameter;
    battle->debugRun = battleDebugSwitch() || battleReplaySwitch();
    battle->debugBrain = battleDebugSwitch(); // the bots patrol instead of thinking
    battle->botGear = battleBotGearSwitch();
    battle->creatorValue = battle->debugRun ? 4 : 3;
    battle->spawnEffectRow = findSpawnEffectRow(rows);
    findPlacementRows(*battle, rows, options.mode);
    // An arena row may scatter objects over its map at the start.
    battle->scatteredObjects = location != nullptr && location->getBoolByColumnName(String("ScatteredObjects"));
    findWaveObjectRows(rows, battle->mapObjectRows);
    battle->config = BattleConfigRow::fromTables();
    // The named characters: table-16 rows of kind 0 with an attack (playable or not).
    if (options.characters.size() > static_cast<size_t>(bots)) {
        result.error = "more characters named than the battle has players";
        return false;
    }
    DataTable* characterTable = DataTables::getTable(16);
    for (const std::string& name : options.characters) {
        const GameData* data = characterTable != nullptr && characterTable->getRowClassId() == rowClassId<CharacterData>()
                                   ? characterTable->findByNameSilent(String(name.c_str()))
                                   : nullptr;
        const auto* row = static_cast<const CharacterData*>(data);
        const ObjectRow* info = row != nullptr && row->getKind() == 0 && row->getProjectile() != nullptr ? rows.fromData(row) : nullptr;
        if (info == nullptr) {
            result.error = "unknown character " + name;
            return false;
        }
        battle->chosenBotRows.push_back(info);
    }
    battle->setupInitialPlacement(true, {}, kLocalBotLevel, 0);
    battle->addMapRules(); // the rules the map carries, restricted to the ones a map may add
    if (battle->playerCount != bots) {
        result.error = "the battle has " + std::to_string(battle->playerCount) + " of " + std::to_string(bots) + " bots";
        return false;
    }
    if (options.localPlayer < 0 || options.localPlayer >= bots) {
        result.error = "the battle has no player " + std::to_string(options.localPlayer + 1);
        return false;
    }
    if (options.humanPlayer >= 0 && options.humanPlayer < bots) {
        battle->setPlayerBot(options.humanPlayer, false);
    }

    return true;
}

void collectLocalBattleResult(const Battle& battle, LocalBattleResult& result) {
    result.ok = true;
    result.ended = battle.hasEnded();
    result.ticks = battle.getTick();
    result.winnerTeam = battle.winningTeam();
    if (const GameData* location = battle.getLocationRow()) {
        result.map = std::string(location->getName().view());
    }
    for (int32_t i = 0; i < battle.playerCount; ++i) {
        const BattlePlayer* player = battle.getPlayer(i);
        if (player == nullptr) {
            continue;
        }
        LocalPlayerResult line;
        line.name = std::string(player->displayName(false).view());
        const Loadout* loadout = player->currentLoadoutEntry();
        if (loadout != nullptr && loadout->character != nullptr && loadout->character->data != nullptr) {
            line.character = std::string(loadout->character->data->getName().view());
        }
        line.team = player->team;
        line.score = player->score;
        line.kills = player->statValue(kStatKills, 0);
        line.deaths = player->statTotal(kStatDeaths);
        line.damage = player->statTotal(kStatDamageDealt);
        for (const StatEntry& stat : player->stats()) {
            line.pickups += stat.kind == kStatPickups ? stat.value : 0; // kept per loadout
        }
        line.pickupsLost = player->statTotal(kStatPickupsLost);
        line.abilityAttacks = player->abilityAttacks;
        line.supers = player->supersUsed;
        line.superHolds = player->superHolds;
        std::copy(std::begin(player->botChoices), std::end(player->botChoices), std::begin(line.botChoices));
        line.perk = loadout != nullptr ? loadout->perk.perkType : -1;
        line.level = loadout != nullptr ? loadout->perk.level : 1;
        const CharacterObject* character = battle.getPlayerCharacter(i);
        line.alive = character != nullptr && character->isAlive();
        line.deathTick = player->deathTick;
        result.players.push_back(line);
    }
}

int32_t localBattleTickLimit(const LocalBattleOptions& options) {
    return options.maxTicks > 0 ? options.maxTicks : getModeDurationTicks(options.mode) + kEndMarginTicks;
}

LocalBattleResult runLocalBattle(const LocalBattleOptions& options) {
    LocalBattleResult result;
    LocalBattleSetup setup;
    if (!prepareLocalBattle(options, setup, result)) {
        return result;
    }
    Battle* battle = setup.battle.get();
    std::vector<BitStream> streams;
    for (int32_t i = 0; i < std::max(1, battle->viewerCount); ++i) {
        streams.emplace_back(Battle::kLocalStreamCapacity);
    }
    BitStream spectator(Battle::kLocalStreamCapacity);
    const int32_t limit = localBattleTickLimit(options);
    uint64_t hash = kFnvOffset;
    while (battle->getTick() < limit) {
        battle->beginInputFrame();
        for (const LocalDebugCommand& command : options.debugCommands) {
            if (command.tick == battle->getTick()) {
                battle->applyDebugCommand(DebugCommand{command.code, command.player});
            }
        }
        battle->step(options.hashSnapshots ? &streams : nullptr, options.hashSnapshots ? &spectator : nullptr);
        if (options.hashSnapshots) {
            hash = fnv1a(hash, spectator.getBuffer(), spectator.getLength());
            for (int32_t v = 0; v < battle->viewerCount && v < static_cast<int32_t>(streams.size()); ++v) {
                const BitStream& s = streams[static_cast<size_t>(v)];
                hash = fnv1a(hash, s.getBuffer(), s.getLength());
            }
            if (options.onViewerSnapshot && battle->viewerCount > 0 && !streams.empty()) {
                const BitStream& first = streams.front();
                options.onViewerSnapshot(battle->getTick() - 1, first.getBuffer(), first.getLength());
            }
        }
        if (battle->hasEnded()) {
            break;
        }
    }
    collectLocalBattleResult(*battle, result);
    result.snapshotHash = hash;
    return result;
}

} // namespace ql
