#include "battle_view/state/ObjectSet.h"

#include "battle_view/state/ClientBattleState.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

#include "battle/BattleSnapshot.h"
#include "battle/ObjectRow.h"
#include "battle/TileCell.h"
#include "battle/TileKind.h"
#include "battle/TileMap.h"

namespace ql {

namespace {

ObjectSetListener& silentListener() {
    static ObjectSetListener listener;
    return listener;
}

int32_t valueAt(const std::vector<int32_t>& values, size_t i, int32_t otherwise) {
    return i < values.size() ? values[i] : otherwise;
}

} // namespace

ObjectSet::~ObjectSet() {
    clear();
    if (listener_ != nullptr) {
        listener_->detach();
    }
}

void ObjectSet::setListener(ObjectSetListener* newListener) { listener_ = newListener; }

void ObjectSet::clear() {
    for (auto& object : objects) {
        object->release();
    }
    objects.clear();
    changedTiles.clear();
    specialTiles.clear();
    ownObjectId = secondObjectId = 0;
    team = -1;
    modePlayerIndices[0] = modePlayerIndices[1] = -1;
    tick = 0;
    modeValueA = modeValueB = 100;
    flowDirection = 0;
    running = true;
    hasModePoint = false;
    modePointX = modePointY = 0;
    windowFirstColumn = windowFirstRow = windowLastColumn = windowLastRow = -1;
    hasOwnPlayer = ownSuperReady = false;
    ownSuperCharge = 0;
    statistic47 = displayValue = rule16 = startValue = 0;
    emptyCells.clear();
    leader = playStarted = voiceFlag = false;
    traps.clear();
    extraCount_ = 0;
    teamCounts_[0] = teamCounts_[1] = 0;
    teamObjectiveCounts_[0] = teamObjectiveCounts_[1] = 0;
    teamCounterMax_[0] = teamCounterMax_[1] = 0;
    modeTargetValue = 0;
    modeTargetFlag = false;
}

int32_t ObjectSet::waveIndex() const {
    for (const auto& object : objects) {
        if (object->kind() != ClientBattleObject::kCharacter) {
            break;
        }
        const auto* c = static_cast<const ClientCharacterObject*>(object.get());
        if (c->isModeItem()) {
            return c->modeValue;
        }
    }
    return 0;
}

ClientBattleObject* ObjectSet::find(int32_t id) const {
    for (const auto& object : objects) {
        if (object->id == id) {
            return object.get();
        }
    }
    return nullptr;
}

bool ObjectSet::addFiredShot(const ClientProjectileObject& later) {
    if (find(later.id) != nullptr || !later.hasExtra) {
        return false;
    }
    auto shot = std::make_unique<ClientProjectileObject>(later.row);
    shot->id = later.id;
    shot->objectRow = later.objectRow;
    shot->ownerIndex = later.ownerIndex;
    shot->team = later.team;
    shot->visibility = later.visibility;
    shot->state = later.state;
    shot->targetX = later.targetX;
    shot->targetY = later.targetY;
    shot->targetTick = later.targetTick;
    shot->flagA = later.flagA;
    shot->flagB = later.flagB;
    shot->hitTile = later.hitTile;
    shot->angle = shot->displayAngle = later.angle;
    shot->hasExtra = true;
    shot->extraX = later.extraX;
    shot->extraY = later.extraY;
    shot->setPosition(later.extraX, later.extraY, 0);
    shot->isNew = true;
    shot->attachToSet(this);
    ClientProjectileObject& added = *shot;
    objects.push_back(std::move(shot));
    (listener_ != nullptr ? *listener_ : silentListener()).objectAdded(added);
    added.isNew = false;
    return true;
}

void ObjectSet::decodeModeValues(const BattleSnapshot& snapshot, int32_t gameMode) {
    const std::vector<int32_t>& m = snapshot.modeValues;
    modeValueA = modeValueB = 100;
    extraCount_ = 0;
    nextEventTick = remainingArea = mode13Count = mode29Countdown = mode27Value = 0;
    sideEventTicks[0] = sideEventTicks[1] = 0;
    modePlayerIndices[0] = modePlayerIndices[1] = -1;
    objectiveFlag = false;
    modeTargetValue = 0;
    modeTargetFlag = false;
    teamCounterMax_[0] = teamCounterMax_[1] = 0;
    switch (gameMode) {
    case 2:
    case 11:
        // The health (percent) of each team's objective; mode 11 also counts per team.
        modeValueA = valueAt(m, 0, 100);
        modeValueB = valueAt(m, 1, 100);
        if (gameMode == 11) {
            teamCounts_[0] = valueAt(m, 2, 0);
            teamCounts_[1] = valueAt(m, 3, 0);
            teamObjectiveCounts_[0] = valueAt(m, 4, 0);
            teamObjectiveCounts_[1] = valueAt(m, 5, 0);
            teamCounterMax_[0] = valueAt(m, 6, 0);
            teamCounterMax_[1] = valueAt(m, 7, 0);
            objectiveFlag = valueAt(m, 8, 0) != 0;
        }
        break;
    case 8:
        modeValueA = valueAt(m, 0, 100);
        modeTargetValue = valueAt(m, 1, 0);
        modeTargetFlag = valueAt(m, 2, 0) != 0;
        break;
    case 7:
    case 10:
    case 14:
    case 18:
        // The one objective's health (percent); mode 14 adds the next event's tick, mode 18 the arena left.
        modeValueB = valueAt(m, 0, 100);
        nextEventTick = gameMode == 14 ? valueAt(m, 1, 0) : 0;
        remainingArea = gameMode == 18 ? valueAt(m, 1, 0) : 0;
        break;
    case 13: mode13Count = valueAt(m, 0, 0); break;
    case 16:
        sideEventTicks[0] = valueAt(m, 0, 0);
        sideEventTicks[1] = valueAt(m, 1, 0);
        break;
    case 19:
    case 21:
    case 26:
        modeValueA = valueAt(m, 0, 0);
        modeValueB = valueAt(m, 1, 0);
        break;
    case 27: mode27Value = valueAt(m, 0, 0); break;
    case 29: {
        // A shown objective carries its place and health before the countdown.
        const bool found = valueAt(m, 0, 0) != 0;
        modeValueA = found ? valueAt(m, 3, 0) : 0;
        const size_t after = found ? 4 : 1; // the countdown, the target value and flag follow
        mode29Countdown = valueAt(m, after, 0);
        modeTargetValue = valueAt(m, after + 1, 0);
        modeTargetFlag = valueAt(m, after + 2, 0) != 0;
        break;
    }
    case 6:
    case 9:
        // The players (mode 6) or teams (mode 9) still in the battle.
        extraCount_ = valueAt(m, 0, 0);
        break;
    default: break;
    }
    hasModePoint = gameMode == 7 && snapshot.hasTrailer;
    modePointX = hasModePoint ? snapshot.trailerX : 0;
    modePointY = hasModePoint ? snapshot.trailerY : 0;
    if ((gameMode == 28 || gameMode == 29) && valueAt(m, 0, 0) != 0) {
        // The focus player's character (mode 28) or the objective (mode 29) the snapshot places.
        hasModePoint = true;
        modePointX = valueAt(m, gameMode == 28 ? 2 : 1, 0);
        modePointY = valueAt(m, gameMode == 28 ? 3 : 2, 0);
        if (gameMode == 28) {
            modePlayerIndices[1] = valueAt(m, 1, -1);
        }
    }
}

void ObjectSet::takeChangedTiles(const BattleSnapshot& snapshot, int32_t mapWidth, bool announce) {
    std::vector<int32_t> previous;
    previous.swap(changedTiles);
    changedTiles.reserve(snapshot.placedCells.size());
    ObjectSetListener& listener = listener_ != nullptr ? *listener_ : silentListener();
    for (const auto& [cell, kindRow] : snapshot.placedCells) {
        if (cell < 0) {
            continue;
        }
        changedTiles.push_back(cell);
        if (announce && mapWidth > 0 && std::find(previous.begin(), previous.end(), cell) == previous.end()) {
            listener.tileKindChanged(kindRow, cell % mapWidth, cell / mapWidth);
        }
    }
}

namespace {

// The cells whose base kind can change carry a bit in the snapshot's window (as the battle writes them).
bool carriesCellState(const TileCell* cell) {
    const TileKind* base = cell != nullptr ? cell->baseTile : nullptr;
    return base != nullptr && (base->destructible || base->isSpecialBlocking() || base->restoresBase);
}

// More changed cells than this in one decode are mostly reported through the cheap notification.
constexpr size_t kQuietChangeLimit = 100;

} // namespace

void ObjectSet::applyCellStates(const BattleSnapshot& snapshot, const DecodeContext& context,
                                const std::vector<int32_t>& previousPlaced) {
    const TileMap* map = context.ownMap != nullptr ? context.ownMap : context.map;
    if (map == nullptr || map->width() <= 0) {
        return;
    }
    ObjectSetListener& listener = listener_ != nullptr ? *listener_ : silentListener();
    const int32_t width = map->width();
    const auto cellOf = [&](int32_t index) -> TileCell* {
        return context.ownMap != nullptr ? context.ownMap->cellAtIndex(index) : nullptr;
    };
    // An edge of the window that was not clamped, the bottom row of a mirrored view, or a cell the
    // previous window did not show.
    const auto atEdge = [&](int32_t c, int32_t r) {
        return (c == snapshot.left && !snapshot.clamped[0]) || (r == snapshot.top && !snapshot.clamped[1]) ||
               (c == snapshot.right && !snapshot.clamped[2]) || (r == snapshot.bottom && !snapshot.clamped[3]) ||
               (context.flipped && r == snapshot.bottom) || c < windowFirstColumn || c > windowLastColumn ||
               r < windowFirstRow || r > windowLastRow;
    };
    // The window's bits: a 1 is a broken cell; a 0 for a cell broken before brings its base kind back.
    std::vector<int32_t> nowEmpty;
    size_t bit = 0;
    for (int32_t c = snapshot.left; c <= snapshot.right; ++c) {
        for (int32_t r = snapshot.top; r <= snapshot.bottom; ++r) {
            const TileCell* cell = map->getCell(c, r);
            if (!carriesCellState(cell)) {
                continue;
            }
            const bool broken = bit < snapshot.cellStates.size() && snapshot.cellStates[bit] != 0;
            ++bit;
            const int32_t index = c + r * width;
            if (broken) {
                nowEmpty.push_back(index);
            } else if (cell->empty && std::find(emptyCells.begin(), emptyCells.end(), index) != emptyCells.end()) {
                if (TileCell* own = cellOf(index); own != nullptr && own->restore()) {
                    listener.tileSpecial(c, r);
                }
            }
        }
    }
    // A placed cell whose kind is not the one the client shows there: the cell is emptied (it regrows like
    // a broken one) and no longer counts among the placed cells of the last decode.
    std::vector<int32_t> placedBefore = previousPlaced;
    bool placedChanged = false;
    for (const auto& [index, kindNumber] : snapshot.placedCells) {
        const TileCell* cell = index >= 0 ? map->cellAtIndex(index) : nullptr;
        const int32_t shown = cell != nullptr && cell->tile != nullptr ? cell->tile->kindNumber : 0;
        if (cell == nullptr || shown == kindNumber) {
            continue;
        }
        listener.tileChanged(index % width, index / width, atEdge(index % width, index / width), true, true);
        if (TileCell* own = cellOf(index)) {
            own->destroy();
        }
        std::erase(placedBefore, index);
        placedChanged = true;
        // The listener learns the kind the cell now holds (it places it on the client's copy).
        listener.tileKindChanged(kindNumber, index % width, index / width);
    }
    // Broken cells and placed cells that went, which the client still shows.
    std::vector<int32_t> changed;
    for (const int32_t index : nowEmpty) {
        const TileCell* cell = map->cellAtIndex(index);
        if (cell != nullptr && !cell->empty) {
            changed.push_back(index);
        }
    }
    for (const int32_t index : placedBefore) {
        const bool stays = std::any_of(snapshot.placedCells.begin(), snapshot.placedCells.end(),
                                       [&](const auto& placed) { return placed.first == index; });
        const TileCell* cell = map->cellAtIndex(index);
        if (!stays && cell != nullptr && !cell->empty &&
            std::find(changed.begin(), changed.end(), index) == changed.end()) {
            changed.push_back(index);
        }
    }
    const bool many = changed.size() > kQuietChangeLimit;
    for (size_t i = 0; i < changed.size(); ++i) {
        const int32_t index = changed[i];
        const int32_t c = index % width;
        const int32_t r = index / width;
        if (many && i % 4 != 3) {
            listener.tileChangedQuick(c, r);
        } else {
            const bool edge = atEdge(c, r);
            const TileCell* cell = map->cellAtIndex(index);
            const bool placed = cell != nullptr && cell->tile != nullptr && cell->tile->kindNumber > 0;
            listener.tileChanged(c, r, edge, placed, !many);
        }
        if (TileCell* own = cellOf(index)) {
            own->destroy();
            if (own->baseTile != nullptr && own->baseTile->restoresBase && own->restore()) {
                listener.tileSpecial(c, r);
            }
        }
    }
    emptyCells = snapshot.right < snapshot.left ? std::vector<int32_t>() : std::move(nowEmpty);
    if ((!changed.empty() || placedChanged) && context.ownMap != nullptr) {
        context.ownMap->rebuildMasks();
    }
}

void ObjectSet::fill(const BattleSnapshot& snapshot, int32_t snapshotTick, const SnapshotPlayerRecord* ownPlayer,
                     const DecodeContext& context) {
    ObjectSetListener& listener = listener_ != nullptr ? *listener_ : silentListener();
    ownObjectId = snapshot.characterId;
    secondObjectId = snapshot.controlledObjectId;
    team = snapshot.viewerTeam;
    tick = snapshotTick;
    viewerMarkerValue = snapshot.markerValue;
    pathsPresent = snapshot.paths;

    // The map first: the received blocking rectangles, and with apply the window's cells (their events
    // come before those of the objects).
    if (context.ownMap != nullptr) {
        // The received blocking rectangles replace the arena's on every decode.
        context.ownMap->clearBlockRects();
        for (const IntRect& rect : snapshot.blockRects) {
            context.ownMap->addBlockRect(rect.x0, rect.y0, rect.x1, rect.y1);
        }
    }
    if (context.apply) {
        applyCellStates(snapshot, context, changedTiles);
    }
    windowFirstColumn = snapshot.left;
    windowFirstRow = snapshot.top;
    windowLastColumn = snapshot.right;
    windowLastRow = snapshot.bottom;
    // On the client's own copy of the arena the shown decode tells the placed kinds (above); a running
    // battle's map placed them itself, so the cells the list names anew are told here.
    takeChangedTiles(snapshot, context.mapWidth, context.ownMap == nullptr);

    // The objects of the previous decode by id; those taken again leave the map.
    std::unordered_map<int32_t, std::unique_ptr<ClientBattleObject>> previous;
    std::vector<int32_t> previousOrder;
    previous.reserve(objects.size());
    previousOrder.reserve(objects.size());
    for (auto& object : objects) {
        const int32_t id = object->id;
        if (previous.emplace(id, std::move(object)).second) {
            previousOrder.push_back(id);
        }
    }
    objects.clear();
    objects.reserve(snapshot.objects.size());
    std::vector<const ObjectRecord*> records;
    records.reserve(snapshot.objects.size());
    std::unordered_set<int32_t> taken;
    taken.reserve(snapshot.objects.size());
    for (const ObjectRecord& record : snapshot.objects) {
        const int32_t kind = clientObjectKindOf(record.objectType);
        if (kind < 0 || !taken.insert(record.id).second) {
            continue; // an unknown type, or an id listed twice
        }
        const GameData* data = record.row != nullptr ? record.row->data : nullptr;
        std::unique_ptr<ClientBattleObject> object;
        if (auto it = previous.find(record.id); it != previous.end() && it->second->row == data &&
                                                 it->second->kind() == kind) {
            object = std::move(it->second);
            previous.erase(it);
        } else {
            object = data != nullptr ? createClientBattleObjectOfKind(data, kind) : nullptr;
            if (object == nullptr || object->kind() != kind) {
                object = makeClientBattleObject(kind);
                object->row = data;
            }
            object->isNew = true;
            object->attachToSet(this);
        }
        objects.push_back(std::move(object));
        records.push_back(&record);
    }
    // The ones that went leave before the records are read, in the order of the previous list.
    for (const int32_t id : previousOrder) {
        if (auto it = previous.find(id); it != previous.end()) {
            listener.objectRemoved(*it->second, id);
            it->second->release();
        }
    }
    previous.clear();
    for (size_t i = 0; i < objects.size(); ++i) {
        ClientBattleObject* object = objects[i].get();
        const ObjectRecord& record = *records[i];
        if (ClientCharacterObject* character = asCharacter(object)) {
            const bool own = record.id == ownObjectId && ownObjectId != 0;
            if (own && object->isNew) {
                // A new own character faces up the map, or down it on team 1, until it turns.
                character->facing = character->aimFacing = character->moveAngle = record.common.team == 1 ? 90 : 270;
            }
            character->decodeCharacter(record, own, context.gameMode, own ? ownPlayer : nullptr);
            if (!character->gaugeSetUp) {
                const BattlePlayerEntry* owner = nullptr;
                if (context.players != nullptr && character->ownerIndex >= 0 &&
                    static_cast<size_t>(character->ownerIndex) < context.players->size()) {
                    owner = (*context.players)[static_cast<size_t>(character->ownerIndex)].get();
                }
                character->setupGauge(owner);
                character->decodeCharacter(record, own, context.gameMode, own ? ownPlayer : nullptr);
            }
        } else {
            object->decode(record, context.gameMode);
        }
    }
    // Then the new ones, decoded.
    for (const auto& object : objects) {
        if (object->isNew) {
            listener.objectAdded(*object);
            object->isNew = false;
        }
    }

    decodeModeValues(snapshot, context.gameMode);
    statistic47 = snapshot.hasStat47 ? snapshot.stat47 : 0;
    voiceFlag = voiceFlag || (snapshot.leader && !leader);
    leader = leader || snapshot.leader;
    displayValue = snapshot.displayValue != 0 ? snapshot.displayValue - 90 : 0;
    rule16 = snapshot.rule16;
    playStarted = snapshot.playStarted;
    // Modes 5, 22 and 23 carry the battle's play-started bit: the set runs while it is set, and stops
    // when the mode's running state ends. The other modes carry no such bit and always run.
    running = (context.gameMode != 5 && context.gameMode != 22 && context.gameMode != 23) || snapshot.playStarted;
    startValue = snapshot.startValue;
    traps.clear();
    for (const SnapshotTrap& trap : snapshot.traps) {
        traps.push_back({trap.owner, trap.column, trap.row, trap.team});
    }
    hasOwnPlayer = ownPlayer != nullptr;
    ownSuperCharge = ownPlayer != nullptr ? std::max(0, ownPlayer->superCharge) : 0;
    ownSuperReady = ownPlayer != nullptr && ownPlayer->superReady;
}

} // namespace ql
