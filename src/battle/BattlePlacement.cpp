/*
 * Fills a battle and sets it out on the map. setupInitialPlacement drives the run: it can let
 * addBots fill free slots, then collects all planned positions in one list, then moves characters
 * and creates map objects in that same order. Each bot passes through addPlayer, which registers
 * the entry and has spawnCharacter make its first character. Random choices draw from the battle's
 * own random state, so adding, dropping or reordering a draw shifts the later ones. Tiles travel
 * as one index, row * width + column, until tilePoint turns them into map coordinates.
 */
#include <algorithm>
#include <cstdint>
#include <vector>

#include "battle/Battle.h"
#include "battle/BattleGeometry.h"
#include "battle/CharacterObject.h"
#include "battle/GameModes.h"
#include "battle/GameObject.h"
#include "battle/TileKind.h"
#include "core/Log.h"
#include "data/GameData.h"
#include "core/String.h"
#include "data/DataTables.h"
#include "data/rows/Table23Data.h"

// The population of a battle: player entries with their first characters, the bots that fill the free
// slots, and the first placement of characters and map objects on the arena's marker tiles.

namespace ql {

namespace {

// Marker codes of the layout (their symbols' code points).
constexpr char kTeam0Marker = '1';      // 49
constexpr char kOtherTeamMarker = '2';  // 50
constexpr char kMarkerObject = '4';     // 52
constexpr char kVariant5Object = '0';   // 48
constexpr char kMode17Object = '8';     // 56
constexpr char kMode29Object = 'g';     // 103
// The index in this array also selects the row in fixedMapObjectRows, so both must keep the same
// order.
constexpr char kFixedObjectMarkers[3] = {'m', '5', '3'}; // 109, 53, 51 (variants 3 and 7)

// Counts the redraws after the first pick: a bot slot draws at most 101 times before a row that a
// teammate already plays is accepted.
constexpr int32_t kPickRepeats = 100;
constexpr int32_t kPlacementTries = 300;
// Applies to everything listed after the players. Neighbouring tile centres lie 300 apart, so 150
// only keeps two things off the same tile.
constexpr int32_t kOtherPlacedDistance = 150;

// With a width of 20, tile 45 becomes column 5, row 2. A negative tile, which is how a failed
// choice arrives here, gives a point left of column 0, so the thing ends up off the map and not on
// some unrelated tile.
IntPoint tilePoint(int32_t tile, int32_t width) {
    if (tile < 0 || width <= 0) {
        return {-150, 150};
    }
    return {tileCentre(tile % width), tileCentre(tile / width)};
}

// Gives the squared distance, so callers compare it with a squared limit and need no root. The
// 64-bit type matters: a difference of 50000 already squares to 2500000000, more than an int32_t
// holds.
int64_t placementDistance2(int64_t ax, int64_t ay, int64_t bx, int64_t by) {
    const int64_t dx = ax - bx;
    const int64_t dy = ay - by;
    return dx * dx + dy * dy;
}

} // namespace

// The size class is clamped to 0..2 before the map sees it, so an out-of-range class is treated as
// the nearest valid one. Kind 1 turns off the map's fourth argument, any other kind turns it on.
bool isNearBlockedSubtile(int32_t sx, int32_t sy, int32_t kind, const TileMap& map, int32_t sizeClass) {
    return !map.isSubTileFree(std::clamp(sizeClass, 0, 2), sx, sy, kind != 1, false);
}

// The alternates are read up to the first 0, at most three of them, and the row's own id counts as
// one more choice. With alternates A, B, 0 the count is 3: a draw of 0 keeps the row's own form, 1
// gives A and 2 gives B. A character without a battle keeps its own form.
int32_t chooseAlternateForm(CharacterObject& character, const AbilityRowInfo& formRow) {
    int32_t n = 1;
    while (n < 4 && formRow.alternateForms[n - 1] != 0) {
        ++n;
    }
    Battle* b = character.battle();
    const int32_t r = b != nullptr ? b->random(n) : 0; // drawn even with one form: the state moves on
    character.currentForm = r == 0 ? formRow.globalId : formRow.alternateForms[r - 1];
    return character.currentForm;
}

// Objects of another type ignore the call, so the placement code can use it on whatever
// createGameObject returned without checking the type first.
void GameObject::faceTo(int32_t angle) {
    if (objectType() == 0) {
        static_cast<CharacterObject*>(this)->faceAngle(angle);
    }
}

void GameObject::faceStartDirection() { faceTo(team == 1 ? 90 : 270); }

void GameObject::faceRowStartAngle() { faceTo(row != nullptr ? row->startAngle : 0); }

// Returns null when the loadout has no character row or the mode's slots are all taken. The result
// of spawnCharacter is not checked, so a returned player does not prove that a character exists;
// setupInitialPlacement therefore tests both.
BattlePlayer* Battle::addPlayer(uint64_t accountId, const Loadout& loadout, int32_t team, const String& name, bool isBot,
                               const CreatorValues& creatorValues) {
    if (loadout.character == nullptr || playerCount >= modePlayerCount) {
        reportError(String("Battle::addPlayer: no character row or no free slot"));
        return nullptr;
    }
    // A negative team asks for a side of one's own: the current player count becomes the team
    // number, so a newcomer to a battle of three players gets team 3.
    const int32_t index = addPlayer(std::make_unique<BattlePlayer>(accountId, name, -1, team < 0 ? playerCount : team, -1,
                                                                   loadout, isBot, creatorValues));
    BattlePlayer* player = getPlayer(index);
    if (player == nullptr) {
        return nullptr;
    }
    spawnCharacter(loadout.character, loadout.perk, index, player->team, isBot);
    if (variant == 5) {
        player->superChargeMax = 3216; // after the first character took its start charge
    }
    return player;
}

// Creates the character, adds it to the battle's objects and then sets its starting state. An
// invalid player index is accepted: the character gets owner -1 and the steps that touch the
// player are skipped. On failure null is returned and the player's characterId and alive flag stay
// as they were.
CharacterObject* Battle::spawnCharacter(const ObjectRow* row, const PerkHolder& perk, int32_t playerIndex, int32_t team,
                                        bool isBot) {
    BattlePlayer* player = getPlayer(playerIndex);
    if (player != nullptr) {
        player->pickedItemRow = 0;
    }
    if (row == nullptr || row->objectType() != 0) {
        reportError(String("Battle::spawnCharacter: not a character row"));
        return nullptr;
    }
    auto* character = static_cast<CharacterObject*>(createGameObject(row));
    if (character == nullptr) {
        return nullptr;
    }
    character->owner = player != nullptr ? playerIndex : -1;
    character->team = team;
    character->isBot = isBot;
    if (!objects.add(character)) {
        return nullptr;
    }
    applyLevel(*character, perk);
    character->spawnTick = tick;
    character->faceStartDirection();
    if (isCarryStartMode(gameMode) && variant != 5) {
        character->heldPoints = 2;
    }
    if (isSpecialBattleKind(gameMode)) {
        // Protection is timed from the end of the mode's intro, not from the spawn itself: at tick
        // 0 with an intro of 60 ticks the start tick is 60.
        const int32_t start = tick + getModeIntroTicks(gameMode);
        character->protectionStartTick = start;
        character->spawnProtected = start >= 0;
    }
    // The product is taken in 64 bits and divided last, so small percentages are not lost: 25
    // percent of a maximum of 4000 gives 1000. The player's maximum must already be set when this
    // runs.
    if (row->startChargePercent > 0 && player != nullptr) {
        player->superCharge = static_cast<int32_t>(int64_t{player->superChargeMax} * row->startChargePercent / 100);
    }
    // Only kind 11 rows draw a form, so such a character uses one more random number than others.
    // A super slot outside 0..1 skips the draw and leaves currentForm untouched.
    if (row->kind == 11) {
        const int32_t slot = character->superSlot();
        if (slot >= 0 && slot < 2) {
            chooseAlternateForm(*character, row->abilities[slot]);
        }
    }
    if (player != nullptr) {
        player->characterId = character->id;
        player->alive = true;
    }
    return character;
}

// Returns false and leaves the loadout untouched unless bot gear is on. Otherwise the perk is
// rebuilt from empty at level 11 with the row's two gears, and the items are replaced; a 0 in
// itemRowIds marks an empty place and is skipped.
bool Battle::makeBotPerkHolder(const ObjectRow* row, Loadout& out) const {
    if (!botGear || row == nullptr) {
        return false;
    }
    out.perk = PerkHolder{};
    out.perk.level = 11;
    out.perk.gearRows[0] = row->gearRowIds[0];
    out.perk.gearRows[1] = row->gearRowIds[1];
    out.itemRows.clear();
    for (const int32_t item : row->itemRowIds) {
        if (item != 0 && !botGearWithoutItems) {
            out.itemRows.push_back(item);
        }
    }
    return true;
}

// Each part is looked up by name on its own, so an empty name, an unknown name or a row of the
// wrong object type leaves just that part null. Without a skin row or a row cache the whole skin
// stays empty.
CharacterSkin Battle::skinForCharacter(const ObjectRow* row) const {
    CharacterSkin skin;
    const Table23Data* entry = row != nullptr ? findSkinTable23Row(row->data) : nullptr;
    if (entry == nullptr || rowCache == nullptr) {
        return skin;
    }
    // The named row of its table, when it makes an object of the expected type.
    const auto named = [this](const String& name, int32_t table, int32_t objectType) -> const ObjectRow* {
        const GameData* data = name.isEmpty() ? nullptr : DataTables::findInTable(name, table, nullptr);
        const ObjectRow* found = data != nullptr ? rowCache->fromData(data) : nullptr;
        return found != nullptr && found->objectType() == objectType ? found : nullptr;
    };
    skin.firstProjectile = named(entry->getSkinProjectile1(), 6, 1);
    skin.secondProjectile = named(entry->getSkinProjectile2(), 6, 1);
    skin.streakProjectile = named(entry->getSkinProjectile3(), 6, 1);
    skin.explosion = named(entry->getSkinExplosion(), 17, 2);
    skin.finishObject = named(entry->getSkinObject(), 18, 3);
    skin.character = named(entry->getSkinCharacter(), 16, 0);
    return skin;
}

// Null covers three cases: no player, no current loadout, or an empty skin. Otherwise the pointer
// leads into the player's loadouts vector, so it must not be kept while loadouts are added.
const CharacterSkin* Battle::skinOf(int32_t playerIndex) const {
    const BattlePlayer* player = getPlayer(playerIndex);
    const Loadout* loadout = player != nullptr ? player->currentLoadoutEntry() : nullptr;
    if (loadout == nullptr || loadout->skin.empty()) {
        return nullptr;
    }
    return &loadout->skin;
}

// Returns how many bots were added, and stops early once a bot cannot be added. The game mode
// tests for 24 and 7 come before the variant tests, so those modes keep their own team rules
// whatever the variant is.
int32_t Battle::addBots(const std::vector<const GameData*>& excluded, int32_t level, int32_t reservedTeams) {
    if (variant == 5) {
        return 0;
    }
    const int32_t n = gameMode == 12 || gameMode == 13 ? 1 : modePlayerCount;
    const auto teamCount = [this](int32_t team) {
        int32_t count = 0;
        for (int32_t i = 0; i < playerCount; ++i) {
            const BattlePlayer* p = getPlayer(i);
            count += p != nullptr && p->team == team ? 1 : 0;
        }
        return count;
    };
    // Looks only at the loadout each teammate is using now; further loadouts of a player do not
    // count as taken.
    const auto teamUsesRow = [this](int32_t team, const GameData* data) {
        for (int32_t i = 0; i < playerCount; ++i) {
            const BattlePlayer* p = getPlayer(i);
            const Loadout* l = p != nullptr && p->team == team ? p->currentLoadoutEntry() : nullptr;
            if (l != nullptr && l->character != nullptr && l->character->data == data) {
                return true;
            }
        }
        return false;
    };
    int32_t number = 0;
    // The fixed rows apply in variants 1 and 2 and to the bots of their own teams (the last branch below):
    // the debug run's one row (variants 1 and 2 only), the low-end battle's cycle of three.
    bool fixedRowsApply = false;
    // The row of the next bot of the team: a fixed row of the low-end or debug battle, else the weighted
    // pick, drawn again while a teammate already plays it.
    const auto pickRow = [&](int32_t team) -> const ObjectRow* {
        // number starts at 1 for the first bot, because addBot raises it before picking. Chosen
        // rows therefore serve the first bots in order, and they win over the fixed rows and the
        // weighted pick.
        if (number >= 1 && static_cast<size_t>(number) <= chosenBotRows.size()) {
            return chosenBotRows[static_cast<size_t>(number - 1)];
        }
        if (fixedRowsApply && (variant == 1 || variant == 2) && debugRun && debugBotRow != nullptr) {
            return debugBotRow;
        }
        if (fixedRowsApply && lowLocalKind && !fixedBotRows.empty()) {
            // With three or more rows the fourth bot gets (4 - 1) % 3 = 0, the first row again;
            // with two rows the cycle is two long.
            const size_t cycle = std::min<size_t>(fixedBotRows.size(), 3);
            return fixedBotRows[static_cast<size_t>(number - 1) % cycle];
        }
        const GameData* data = nullptr;
        for (int32_t attempt = 0; attempt <= kPickRepeats; ++attempt) {
            data = pickBotCharacterRow(rng.state, false, excluded, level, botCandidates);
            if (data == nullptr || !teamUsesRow(team, data)) {
                break;
            }
        }
        return data != nullptr && rowCache != nullptr ? rowCache->fromData(data) : nullptr;
    };
    int32_t added = 0;
    const auto addBot = [&](int32_t team, int32_t extraLoadouts) -> bool {
        if (playerCount >= modePlayerCount) {
            return false;
        }
        // Raised even when the pick then fails, since it numbers the attempts. It also becomes the
        // bot's name.
        ++number;
        Loadout loadout;
        loadout.character = pickRow(team);
        if (loadout.character == nullptr) {
            return false; // no candidate: no bot for this slot
        }
        loadout.skin = skinForCharacter(loadout.character);
        makeBotPerkHolder(loadout.character, loadout); // without bot gear: no perk, level 1

        BattlePlayer* player = addPlayer(0, loadout, team, String::valueOf(number), true);
        if (player == nullptr) {
            return false;
        }
        for (int32_t k = 0; k < extraLoadouts; ++k) {
            Loadout more;
            more.character = pickRow(team);
            if (more.character != nullptr) {
                more.perk = loadout.perk;
                more.skin = skinForCharacter(more.character);
                player->addLoadout(more);
            }
        }
        ++added;
        return true;
    };

    if (gameMode == 24) {
        // One player a side, each with three characters: the bot takes the side the first player left
        // free; a battle made of bots alone gets its first player here too.
        while (playerCount < n) {
            const BattlePlayer* first = getPlayer(0);
            if (!addBot(first != nullptr && first->team == 0 ? 1 : 0, 2)) {
                break;
            }
        }
    } else if (gameMode == 7) {
        // The smaller team gets the next bot and a tie goes to team 0. With n = 6 and one player
        // on team 1 the bots join 0, 0, 1, 0, 1, which ends at three against three.
        const int32_t half = n / 2;
        while (teamCount(0) < half || teamCount(1) < half) {
            const int32_t team = teamCount(0) <= teamCount(1) && teamCount(0) < half ? 0 : 1;
            if (!addBot(team, 0)) {
                break;
            }
        }
    } else if (variant == 1 || variant == 2) {
        fixedRowsApply = true;
        // Slots 0 .. n/2 - 1 are team 0's, the others team 1's; a slot without an entry gets a bot.
        const int32_t open = std::max(0, n - std::max(0, reservedTeams));
        for (int32_t slot = 0; slot < open && playerCount < open; ++slot) {
            const int32_t team = slot < n / 2 ? 0 : 1;
            // For n = 6, slot 4 is team 1's second slot (5 - 3 = 2), so a bot is added there only
            // while team 1 has fewer than two players.
            const int32_t slotsOfTeamSoFar = team == 0 ? slot + 1 : slot + 1 - n / 2;
            if (teamCount(team) < slotsOfTeamSoFar && !addBot(team, 0)) {
                break;
            }
        }
    } else if (variant == 3 || variant == 7) {
        if (playerCount <= 2) {
            while (teamCount(0) < n && addBot(0, 0)) {
            }
        }
        refreshSettingsRow();
    } else if (gameMode == 9) {
        // Fills one team completely before the next, so two bots that make up a new pair stand
        // next to each other in player order. The paired start tiles in setupInitialPlacement
        // depend on that order.
        const int32_t teamSize = n / 5;
        for (int32_t team = 0; team < 5; ++team) {
            while (teamCount(team) < teamSize && addBot(team, 0)) {
            }
        }
    } else {
        fixedRowsApply = true;
        // The number of free slots is fixed before the loop because playerCount grows inside it.
        // Passing playerCount as the team gives each bot a side of its own: with n = 10 and three
        // players, the bots get teams 3 to 9.
        const int32_t free = n - std::max(0, reservedTeams) - playerCount;
        for (int32_t i = 0; i < free; ++i) {
            if (!addBot(playerCount, 0)) {
                break;
            }
        }
    }
    return added;
}

void Battle::refreshSettingsRow() {
    if (settingsRow != nullptr) {
        settingsRow->createReferences();
        settingsRow->finishReferences();
    }
}

// Draws marker tiles until one passes the margin, half and distance tests. After 300 failed draws
// the last tile is returned although it failed, so a crowded map still gets its object. A negative
// result means that no marker tile was found.
int32_t Battle::pickPlacementTile(int32_t code, int32_t placedCount, const std::vector<IntPoint>& positions,
                                  int32_t minDistance, int32_t margin, int32_t half) {
    const int32_t width = tileMap.layout().width();
    const int32_t height = tileMap.layout().height();
    int32_t tile = -1;
    for (int32_t attempt = 0; attempt < kPlacementTries; ++attempt) {
        tile = chooseMarkerTile(static_cast<char>(code), -1);
        if (tile < 0 || width <= 0) {
            return tile;
        }
        const int32_t c = tile % width;
        const int32_t r = tile / width;
        if (c < margin || c > width - 1 - margin || r < margin || r > height - 1 - margin) {
            continue;
        }
        // For a height of 33 the middle row is 16: half 1 accepts rows from 18 down, half 2 rows
        // up to 14, half 3 only row 16. Any other value, such as the 0 used for the initial
        // placement, accepts all rows.
        if ((half == 1 && r < height / 2 + 2) || (half == 3 && r != height / 2) || (half == 2 && r > height / 2 - 2)) {
            continue;
        }
        const IntPoint centre = tilePoint(tile, width);
        bool crowded = false;
        const int32_t count = std::min<int32_t>(placedCount, static_cast<int32_t>(positions.size()));
        for (int32_t i = 0; i < count && !crowded; ++i) {
            // Relies on the caller listing the players first: an index below playerCount means a
            // player, who gets the wider distance. A tile exactly at the limit still passes.
            const int64_t limit = i < playerCount ? minDistance : kOtherPlacedDistance;
            const IntPoint& p = positions[static_cast<size_t>(i)];
            crowded = placementDistance2(p.x, p.y, centre.x, centre.y) < limit * limit;
        }
        if (!crowded) {
            return tile;
        }
    }
    return tile;
}

// Works in subtiles 100 wide, three to a tile side, so x = 1000 is subtile 10 and tile column 3.
// If the anchor's own subtile is blocked, the nearest free one within 15 subtiles each way is
// used. If none is free the anchor's own position stands, and the final clamp keeps the result on
// the map.
int32_t Battle::spawnTileNear(const CharacterObject& anchor) const {
    const int32_t width = tileMap.width();
    if (width <= 0) {
        return -1;
    }
    const int32_t sx = anchor.x / 100;
    const int32_t sy = anchor.y / 100;
    const int32_t size = anchor.spawnSizeClass();
    int32_t bx = sx;
    int32_t by = sy;
    if (isNearBlockedSubtile(sx, sy, 1, tileMap, size)) {
        int64_t best = INT64_MAX;
        const int32_t x0 = std::max(0, sx - 15);
        const int32_t x1 = std::min(tileMap.subWidth() - 1, sx + 15);
        const int32_t y0 = std::max(0, sy - 15);
        const int32_t y1 = std::min(tileMap.subHeight() - 1, sy + 15);
        for (int32_t x = x0; x <= x1; ++x) {
            for (int32_t y = y0; y <= y1; ++y) {
                const int64_t d = placementDistance2(x, y, sx, sy);
                // The distance is tested first, which saves the map lookup for subtiles that could
                // not win. Being strict, it keeps the first of two equally near ones: the smaller
                // x, then the smaller y.
                if (d < best && !isNearBlockedSubtile(x, y, 1, tileMap, size)) {
                    best = d;
                    bx = x;
                    by = y;
                }
            }
        }
    }
    return std::clamp(bx / 3, 0, width - 1) + std::clamp(by / 3, 0, tileMap.height() - 1) * width;
}

// Averages level - 1 and rounds halves up; players without a loadout count as 0 but still divide
// the sum. Levels 11, 11 and 1 give a sum of 20, and (40 + 3) / 6 = 7.
int32_t Battle::averageLoadoutLevel() const {
    if (playerCount <= 0) {
        return 0;
    }
    int64_t sum = 0;
    for (int32_t i = 0; i < playerCount; ++i) {
        const BattlePlayer* p = getPlayer(i);
        const Loadout* l = p != nullptr ? p->currentLoadoutEntry() : nullptr;
        sum += l != nullptr ? std::max(0, l->perk.level - 1) : 0;
    }
    return static_cast<int32_t>((sum * 2 + playerCount) / (2 * playerCount));
}

// Bots must come first, because the player count and the average level used further down include
// them.
void Battle::setupInitialPlacement(bool addBotsFirst, const std::vector<const GameData*>& excluded, int32_t level,
                                   int32_t reservedTeams) {
    if (addBotsFirst) {
        addBots(excluded, level, reservedTeams);
    }
    const MapLayout& layout = tileMap.layout();
    const int32_t width = layout.width();
    const int32_t height = layout.height();
    const auto countMarkers = [&](char code) {
        int32_t count = 0;
        for (int32_t r = 0; r < height; ++r) {
            for (int32_t c = 0; c < width; ++c) {
                count += layout.symbolAt(c, r) == code ? 1 : 0;
            }
        }
        return count;
    };
    int32_t extra = getModeExtraObjects(gameMode);
    extra += gameMode == 17 ? countMarkers(kMode17Object) : 0;
    extra += gameMode == 29 ? countMarkers(kMode29Object) : 0;
    int32_t e = 0;
    int32_t f = 0;
    if (variant == 5) {
        e = countMarkers(kVariant5Object);
        f = countMarkers(kMarkerObject);
    } else if (variant != 8) {
        const int32_t markers = countMarkers(kMarkerObject);
        // Without such markers no number is drawn. With them, the base of 16, 12 or 4 plus the
        // draw is capped by the markers present: 10 markers and a wish for 17 give 10 objects.
        // Modes 10, 15 and 30 neither draw nor place any.
        if (markers > 0) {
            int32_t h = 0;
            if (gameMode == 6 || gameMode == 14) {
                h = rng.next(5) + 16;
            } else if (gameMode == 9) {
                h = rng.next(3) + 12;
            } else if (gameMode != 10 && gameMode != 15 && gameMode != 30) {
                h = rng.next(5) + 4;
            }
            f = std::min(markers, h);
        }
    }
    // Has two uses: in variants 0 and 6 a random offset into the start tiles, elsewhere a counter
    // of the players who are not on team 0.
    int32_t k = 0;
    if (variant == 0 || variant == 6) {
        k = rng.next(playerCount);
        rng.next(5); // drawn and not used
    }

    std::vector<IntPoint> positions;
    positions.reserve(static_cast<size_t>(playerCount + extra + f + e));
    const int32_t centre = width * (height / 2) + width / 2;
    int32_t team0Index = 0;
    for (int32_t i = 0; i < playerCount; ++i) {
        const BattlePlayer* player = getPlayer(i);
        const int32_t team = player != nullptr ? player->team : 0;
        int32_t tile = -1;
        if (variant == 1 || variant == 2 || variant == 3 || variant == 5 || variant == 7 || variant == 8) {
            if (debugRun) {
                // Debug runs ignore the markers and put the two sides next to the map's middle
                // tile, so teammates share one tile.
                tile = team == 0 ? centre - 1 : centre + 1;
            } else if (team == 0) {
                tile = chooseMarkerTile(kTeam0Marker, team0Index++);
            } else if (variant == 3 || variant == 7) {
                tile = chooseMarkerTile(kOtherTeamMarker, -1);
            } else {
                tile = chooseMarkerTile(kOtherTeamMarker, k++);
            }
        } else if ((variant == 0 || variant == 6) && gameMode != 9) {
            // The shared offset turns the whole order, so no two players get the same index: with
            // 10 players and k = 7, player 0 takes index 7 and player 3 takes index 0.
            tile = chooseMarkerTile(kTeam0Marker, playerCount > 0 ? (k + i) % playerCount : 0);
        } else if (variant == 0 || variant == 6) {
            // The duos start on pairs of start tiles (from an even index, so that a team's two players,
            // added one after the other, take the two tiles of one pair); without a start tile a player
            // would stay outside the map.
            tile = chooseMarkerTile(kTeam0Marker, playerCount > 0 ? (k - k % 2 + i) % playerCount : 0);
        }
        positions.push_back(tilePoint(tile, width));
    }
    for (int32_t i = 0; i < extra; ++i) {
        positions.push_back(tilePoint(width > 0 ? centre : -1, width));
    }
    for (int32_t i = 0; i < f; ++i) {
        const int32_t placed = static_cast<int32_t>(positions.size());
        positions.push_back(tilePoint(pickPlacementTile(kMarkerObject, placed, positions, 300, 0, 0), width));
    }
    for (int32_t i = 0; i < e; ++i) {
        const int32_t placed = static_cast<int32_t>(positions.size());
        positions.push_back(tilePoint(pickPlacementTile(kVariant5Object, placed, positions, 300, 0, 0), width));
    }

    // Placement, in the same order.
    size_t next = 0;
    for (int32_t i = 0; i < playerCount; ++i) {
        // The position is taken before the null check on purpose of order: a skipped player must
        // still use up its entry, or everything after it would land one place off.
        const IntPoint at = positions[next++];
        BattlePlayer* player = getPlayer(i);
        CharacterObject* character = getPlayerCharacter(i);
        if (character == nullptr || player == nullptr) {
            continue;
        }
        character->setPosition(at.x, at.y, 0);
        character->faceRowStartAngle();
        player->setViewPosition(character->x, character->y); // a spawn point is chosen only for a respawn
    }
    // Creates one neutral object, with owner and team -1, and positions it before adding it to the
    // battle. Null means that nothing was placed, so callers test the result before using it.
    const auto placeObject = [&](const ObjectRow* row, const IntPoint& at, bool recordPlaced) -> GameObject* {
        if (row == nullptr) {
            return nullptr; // a fixed row that is not found places nothing
        }
        GameObject* object = createGameObject(row);
        if (object == nullptr) {
            return nullptr;
        }
        object->owner = -1;
        object->team = -1;
        if (object->objectType() == 0) {
            static_cast<CharacterObject*>(object)->setPosition(at.x, at.y, 0);
        } else {
            object->setPosition(at.x, at.y, 0);
        }
        if (!objects.add(object)) {
            return nullptr;
        }
        // The three lists run in parallel: the same index in each describes one object. A point at
        // (1050, 750) is stored as tile 2 * width + 3.
        if (recordPlaced && gameMode == 14 && width > 0) {
            placedTiles.push_back(std::clamp(at.x / 300, 0, width - 1) + std::clamp(at.y / 300, 0, height - 1) * width);
            placedIds.push_back(object->id);
            placedFlags.push_back(0);
        }
        return object;
    };
    for (int32_t i = 0; i < extra; ++i) {
        if (GameObject* object = placeObject(extraObjectRow, positions[next++], false)) {
            object->faceTo(0);
        }
    }
    for (int32_t i = 0; i < f; ++i) {
        GameObject* object = placeObject(markerObjectRow, positions[next++], true);
        if (object != nullptr && object->objectType() == 0 && (gameMode == 6 || gameMode == 9)) {
            auto* character = static_cast<CharacterObject*>(object);
            const int64_t rowHp = markerObjectRow->hitpoints;
            // Adds a twentieth of the row's hit points per average level and rounds to the nearest
            // 500. For 6000 and an average of 7 that is 2100 + 6000 + 250 = 8350, which becomes
            // 8000. The lower bound of 1 matters for small rows, where rounding can give 0.
            const int64_t hp = std::clamp<int64_t>(((rowHp / 20) * averageLoadoutLevel() + rowHp + 250) / 500 * 500, 1,
                                                   100000000);
            character->hitPoints = character->maxHitPoints = character->baseHitPoints = static_cast<int32_t>(hp);
        }
        if (object != nullptr) {
            object->faceRowStartAngle();
        }
    }
    for (int32_t i = 0; i < e; ++i) {
        placeObject(variant5ObjectRow, positions[next++], true);
    }
    if (variant == 3 || variant == 7) {
        for (int32_t r = 0; r < height; ++r) {
            for (int32_t c = 0; c < width; ++c) {
                for (int32_t m = 0; m < 3; ++m) {
                    if (layout.symbolAt(c, r) == kFixedObjectMarkers[m]) {
                        if (GameObject* object = placeObject(fixedMapObjectRows[m], tilePoint(c + r * width, width), false)) {
                            object->faceRowStartAngle();
                            if (object->objectType() == 0) {
                                // The map's own characters stay out of the spawn caps: a kind-21 one as
                                // uncounted, the others as placed by the map.
                                auto* character = static_cast<CharacterObject*>(object);
                                (character->rowKind() == 21 ? character->uncounted : character->placedByMap) = true;
                            }
                        }
                    }
                }
            }
        }
    }
    if (scatteredObjects && scatteredObjectRow != nullptr && width > 0 && height > 0) {
        // Each of the 30 attempts places at most one object and gives up after 20 unsuitable
        // tiles, so a full map ends with fewer objects and no endless loop.
        for (int32_t attempt = 0; attempt < 30; ++attempt) {
            for (int32_t tries = 0; tries < 20; ++tries) {
                const int32_t c = rng.next(width);
                const int32_t r = rng.next(height);
                const TileCell* cell = tileMap.getCell(c, r);
                if (cell == nullptr || cell->tile == nullptr || cell->tile->blocksMovement) {
                    continue;
                }
                const int64_t cx = tileCentre(c);
                const int64_t cy = tileCentre(r);
                bool near = false;
                for (const CharacterObject* other : objects.characters()) {
                    near = near || (other->x != GameObject::kUnplaced && placementDistance2(other->x, other->y, cx, cy) < 900LL * 900);
                }
                for (const GameObject* other : objects.type3Objects()) {
                    if (other->x != GameObject::kUnplaced) {
                        // Type 3 objects need 600 of free space, those of kind 29 only 400, while
                        // characters need 900. Objects not yet placed are ignored, as their
                        // coordinates mean nothing.
                        const int64_t reach = other->row != nullptr && other->row->kind == 29 ? 400 : 600;
                        near = near || placementDistance2(other->x, other->y, cx, cy) < reach * reach;
                    }
                }
                if (near) {
                    continue;
                }
                // The object stands on the tile's far corner, not its centre: column 4, row 2
                // gives (1500, 900). A draw of column 0 places nothing but still ends the attempt.
                if (c >= 1) {
                    if (GameObject* object = placeObject(scatteredObjectRow, {c * 300 + 300, r * 300 + 300}, false)) {
                        object->variant = rng.next(4); // the object's look
                        scatteredObjectIds.push_back(object->id);
                    }
                }
                break;
            }
        }
    }
    updateTeamMarkers();
}

} // namespace ql
