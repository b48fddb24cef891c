/*
 * Keeps a battle's objects in one list sorted by id, with a second list per type that points at
 * the same objects. Adding and removing update both, so the per-type lists own nothing and must
 * not be changed alone. Lookups are binary searches and depend on ids staying unchanged once an
 * object is added. Updating ticks the objects and deletes none; the dead leave in
 * removeDeadObjects, which resetFrameInput runs before its own passes.
 */
#include "battle/BattleObjectManager.h"

#include <algorithm>

#include "battle/Battle.h"
#include "battle/BattlePlayer.h"
#include "battle/CharacterObject.h"
#include "battle/GameObject.h"
#include "battle/TeamMarker.h"
#include "battle/TileMap.h"
#include "core/Log.h"
#include "core/String.h"

namespace ql {

BattleObjectManager::BattleObjectManager() = default;

BattleObjectManager::~BattleObjectManager() {
    // Teardown sends no onObjectRemoved to the others, unlike removeDeadObjects.
    for (GameObject* object : objects_) {
        object->reset();
        delete object;
    }
}

bool BattleObjectManager::add(GameObject* object) {
    if (object == nullptr) {
        reportError(String("BattleObjectManager::add: no object"));
        return false;
    }
    const int32_t type = object->objectType();
    // The type indexes counters_, which has four entries, so it must be checked before an id is
    // made.
    if (type < 0 || type > 3) {
        reportError(String::format("BattleObjectManager::add: object type %d has no ids", type));
        delete object;
        return false;
    }
    // An id set beforehand is kept and does not advance the counter.
    if (object->id == 0) {
        // The third projectile (type 1, counter 2) gets 2,000,002. The modulo keeps ids inside the
        // type's million; after a wrap, an id still in use is refused below.
        object->id = (type + 1) * 1000000 + static_cast<int32_t>(counters_[type] % 1000000u);
        ++counters_[type];
    }
    const auto position = std::lower_bound(objects_.begin(), objects_.end(), object->id,
                                           [](const GameObject* o, int32_t id) { return o->id < id; });
    if (position != objects_.end() && (*position)->id == object->id) {
        reportError(String::format("BattleObjectManager::add: object id %d is taken; object refused", object->id));
        delete object;
        return false;
    }
    objects_.insert(position, object);
    if (object->manager == nullptr) {
        object->attachToManager(this);
    }
    // These lists grow in the order of adding, which differs from id order when an object brings
    // its own id.
    switch (type) {
    case 0: characters_.push_back(static_cast<CharacterObject*>(object)); break;
    case 1: projectiles_.push_back(object); break;
    case 2: type2_.push_back(object); break;
    default: type3_.push_back(object); break;
    }
    return true;
}

void BattleObjectManager::updateAll() {
    // Ticks a copy, because an object added during a tick is inserted into objects_ and would
    // invalidate the iteration. Such an object first ticks in the next update. The copy holds
    // plain pointers, so removeDeadObjects must not run from within a tick.
    tickList_ = objects_;
    for (GameObject* object : tickList_) {
        object->tick();
        if (object->objectType() == 1) {
            static_cast<ProjectileObject*>(object)->repeatTicks();
        }
    }
}

// Repeats whole passes until one removes nothing, because a removal notice can make an object that
// was already passed ask for removal too.
void BattleObjectManager::removeDeadObjects() {
    bool removedAny = true;
    while (removedAny && !objects_.empty()) {
        removedAny = false;
        for (size_t i = 0; i < objects_.size();) {
            GameObject* object = objects_[i];
            if (!object->shouldRemove()) {
                ++i;
                continue;
            }
            // Erasing moves the next object to index i, so i is not advanced. The object leaves
            // the lists before the notices go out: the others can no longer find it by id, yet its
            // pointer stays valid until the delete.
            objects_.erase(objects_.begin() + static_cast<std::ptrdiff_t>(i));
            const auto dropFrom = [object](auto& list) {
                const auto it = std::find(list.begin(), list.end(), object);
                if (it != list.end()) {
                    list.erase(it);
                }
            };
            switch (object->objectType()) {
            case 0: dropFrom(characters_); break;
            case 1: dropFrom(projectiles_); break;
            case 2: dropFrom(type2_); break;
            default: dropFrom(type3_); break;
            }
            const int32_t id = object->id;
            // An onObjectRemoved handler must not add or remove objects here, as that would
            // invalidate this loop.
            for (GameObject* other : objects_) {
                other->onObjectRemoved(object, id);
            }
            if (battle_ != nullptr) {
                battle_->removePlacedObject(id);
            }
            object->reset();
            delete object;
            removedAny = true;
        }
    }
}

// The dead go first so that postTick does not run on them. Null players are skipped.
void BattleObjectManager::resetFrameInput(const std::vector<BattlePlayer*>& players) {
    removeDeadObjects();
    for (BattlePlayer* player : players) {
        if (player != nullptr) {
            player->clearFrameInput();
        }
    }
    for (GameObject* object : objects_) {
        object->postTick();
    }
}

// Returns the position in the id-ordered list, or -1. Id 0 means "not assigned yet" in add, so it
// finds nothing.
int32_t BattleObjectManager::indexOfId(int32_t id) const {
    if (id == 0 || objects_.empty()) {
        return -1;
    }
    const auto position = std::lower_bound(objects_.begin(), objects_.end(), id,
                                           [](const GameObject* o, int32_t value) { return o->id < value; });
    if (position == objects_.end() || (*position)->id != id) {
        return -1;
    }
    return static_cast<int32_t>(position - objects_.begin());
}

GameObject* BattleObjectManager::getObjectById(int32_t id) const {
    const int32_t index = indexOfId(id);
    return index < 0 ? nullptr : objects_[static_cast<size_t>(index)];
}

GameObject* BattleObjectManager::getObjectByIdOfType(int32_t id, int32_t type) const {
    GameObject* object = getObjectById(id);
    return object != nullptr && object->objectType() == type ? object : nullptr;
}

// Counts the objects with the same row and a lower id: with rows A, B, A in id order, the last one
// gets 1. An object whose id is not in the list gives -1.
int32_t BattleObjectManager::countSameDataBefore(const GameObject* object) const {
    const int32_t index = object != nullptr ? indexOfId(object->id) : -1;
    if (index < 0) {
        return -1;
    }
    int32_t n = 0;
    for (int32_t i = 0; i < index; ++i) {
        n += objects_[static_cast<size_t>(i)]->row == object->row ? 1 : 0;
    }
    return n;
}

void BattleObjectManager::appendCharacters(std::vector<CharacterObject*>& out) const {
    out.insert(out.end(), characters_.begin(), characters_.end());
}

void BattleObjectManager::appendProjectiles(std::vector<GameObject*>& out) const {
    out.insert(out.end(), projectiles_.begin(), projectiles_.end());
}

void BattleObjectManager::appendType3Objects(std::vector<GameObject*>& out) const {
    out.insert(out.end(), type3_.begin(), type3_.end());
}

// Guards an id kept from earlier: an object that now has this id but another row is not returned.
GameObject* BattleObjectManager::getObjectByIdAndData(int32_t id, const ObjectRow* row) const {
    GameObject* object = getObjectById(id);
    return object != nullptr && object->row == row ? object : nullptr;
}

GameObject* BattleObjectManager::spawnObject(const std::string& name, int32_t x, int32_t y, int32_t team,
                                             int32_t level, GameObject* extra) {
    const ObjectRow* row =
        battle_ != nullptr && battle_->rowCache != nullptr ? battle_->rowCache->findByName(17, name) : nullptr;
    return row != nullptr ? spawnObjectOfRow(row, x, y, team, level, extra) : nullptr;
}

GameObject* BattleObjectManager::spawnObjectOfRow(const ObjectRow* row, int32_t x, int32_t y, int32_t team,
                                                  int32_t level, GameObject* extra) {
    GameObject* object = createGameObject(row);
    if (object == nullptr) {
        return nullptr;
    }
    // Position, owner and team are set before add, so attachToManager and onSpawned already see
    // them.
    object->setPosition(x, y, 0);
    object->owner = -1;
    object->team = team;
    // For other types `extra` is ignored.
    if (extra != nullptr && object->objectType() == 2) {
        static_cast<GameObjectType2*>(object)->extra = extra;
    }
    // A refused object was already deleted by add, so it must not be touched or deleted here.
    if (!add(object)) {
        return nullptr;
    }
    object->onSpawned();
    // The level adjustment comes after onSpawned and works on what that call left behind.
    if (object->objectType() == 2) {
        adjustToLevel(*static_cast<GameObjectType2*>(object), level);
    }
    return object;
}

void BattleObjectManager::collectAllies(CharacterObject& character) const {
    character.allies.clear();
    for (GameObject* object : objects_) {
        // Characters have the lowest ids, so the first other object ends the search. This holds
        // only while ids set beforehand stay in their type's million.
        if (object->objectType() != 0) {
            break;
        }
        auto* other = static_cast<CharacterObject*>(object);
        if (other->isAlive() && other->team == character.team && other->rowKind() == 0) {
            character.allies.push_back(other);
        }
    }
}

// The view window is a condition for everything else; inside it, one of three is enough: a team
// marker, the viewer's own sight at radius 2, or a type-2 object of the team with kind 29 or 30.
bool BattleObjectManager::isVisibleTo(const TileMap& map, int32_t viewerX, int32_t viewerY,
                                      const std::vector<TeamMarker>* markers, int32_t x, int32_t y, bool mirrored,
                                      int32_t team) const {
    if (!map.isInViewWindow(viewerX, viewerY, x, y, 100, 100, 100, mirrored)) {
        return false;
    }
    if (markers != nullptr) {
        for (const TeamMarker& marker : *markers) {
            if (map.isSeenAcrossHides(marker.x, marker.y, x, y, marker.radius, marker.circle)) {
                return true;
            }
        }
    }
    if (map.isSeenAcrossHides(viewerX, viewerY, x, y, 2, false)) {
        return true;
    }
    for (const GameObject* object : type2_) {
        const ObjectRow* row = object->row;
        // The division drops the remainder: a sightRange of 1000 gives radius 3, and anything
        // below 300 gives 0.
        if (row != nullptr && (row->kind == 29 || row->kind == 30) && object->team == team &&
            map.isSeenAcrossHides(object->x, object->y, x, y, row->sightRange / 300, true)) {
            return true;
        }
    }
    return false;
}

// Adds a clear line from the viewer to the point. The line starts at the viewer even when a marker
// or a type-2 object revealed the point, so a point can be visible and still fail here.
bool BattleObjectManager::canSee(const TileMap& map, int32_t viewerX, int32_t viewerY,
                                 const std::vector<TeamMarker>* markers, int32_t x, int32_t y, bool mirrored,
                                 int32_t team) const {
    return isVisibleTo(map, viewerX, viewerY, markers, x, y, mirrored, team) && map.isLineClear(viewerX, viewerY, x, y);
}

} // namespace ql
