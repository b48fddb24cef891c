#pragma once

#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/AbilitySlot.h"

// The client's copy of the objects of one decoded battle snapshot. Objects are told apart by kind: 0 a
// character, 1 an object made from a projectile row, 2 from an area-effect row, 3 from an item row.

namespace ql {

struct BattleSnapshot;
struct ObjectRow;
struct SnapshotPlayerRecord;
class GameData;
class ObjectSet;

class ClientBattleObject {
public:
    enum Kind : int32_t { kCharacter = 0, kProjectile = 1, kAreaEffect = 2, kItem = 3 };

    explicit ClientBattleObject(int32_t kind) : kind_(kind) {}
    virtual ~ClientBattleObject() = default;

    void attachToSet(ObjectSet* owner) { set = owner; }
    // Back to the empty state.
    void release();
    int32_t kind() const { return kind_; }
    bool isAlive() const { return kind_ != kCharacter || hitPoints > 0; }

    int32_t id = 0;
    const GameData* row = nullptr; // the object's data row, when the snapshot named a known one
    bool isNew = false;
    ObjectSet* set = nullptr;
    int32_t moveStartTick = -1;
    int32_t moveEndTick = -1;
    int32_t x = INT32_MAX;
    int32_t y = INT32_MAX;
    int32_t z = 0;
    int32_t ownerIndex = 0;
    int32_t team = 0;
    int32_t visibility = 10;
    int32_t hitPoints = 0;
    int32_t angle = 0;
    int32_t speed = 0; // characters: the row's speed, units a second
    // Characters: the battle's view of the row (its abilities), and one slot per ability of the row as the
    // snapshot shows it: valueA the active time left and valueB the cooldown left (ticks), flags[kSlotActive]
    // a use running, flags[kSlotChargeSent] the snapshot carried the slot's charge (then `charge` is it;
    // otherwise `charge` keeps the full charge the slot starts with).
    static constexpr int32_t kSlotActive = 0;
    static constexpr int32_t kSlotChargeSent = 1;
    const ObjectRow* objectRow = nullptr;
    std::vector<ClientAbilitySlot> abilitySlots;

private:
    int32_t kind_;
};

// The client's object of each kind; they carry what the battle view reads of their kind.
class ClientCharacter final : public ClientBattleObject {
public:
    ClientCharacter() : ClientBattleObject(kCharacter) {}
};

class ClientProjectile final : public ClientBattleObject {
public:
    ClientProjectile() : ClientBattleObject(kProjectile) {}
};

class ClientAreaEffect final : public ClientBattleObject {
public:
    ClientAreaEffect() : ClientBattleObject(kAreaEffect) {}
};

class ClientItem final : public ClientBattleObject {
public:
    ClientItem() : ClientBattleObject(kItem) {}
};

// The kind of an object record's type number (the snapshot's object type), or -1 for an unknown type.
int32_t clientObjectKindOf(int32_t objectType);
// A new client object of the kind, or null for an unknown kind.
std::unique_ptr<ClientBattleObject> makeClientBattleObject(int32_t kind);
// The client object for a data row, by its table: 6 a projectile, 16 a character, 17 an area effect, 18 an
// item, each holding the row; any other table (or a null row) is reported and gives null.
std::unique_ptr<ClientBattleObject> createClientBattleObject(const GameData* row);

class ObjectSet {
public:
    ObjectSet() = default;
    ObjectSet(const ObjectSet&) = delete;
    ObjectSet& operator=(const ObjectSet&) = delete;

    void clear();
    // Rebuilds the objects from a decoded snapshot; records of an unknown type are skipped. Objects whose
    // id was not in the set before are flagged new. `ownPlayer` is the viewer's own player record of the
    // snapshot (null for a spectator): its super charge and ready bit.
    void fill(const BattleSnapshot& snapshot, int32_t snapshotTick, const SnapshotPlayerRecord* ownPlayer = nullptr);
    ClientBattleObject* find(int32_t id) const;
    int32_t size() const { return static_cast<int32_t>(objects.size()); }

    std::vector<std::unique_ptr<ClientBattleObject>> objects;
    int32_t ownObjectId = 0;
    int32_t secondObjectId = 0;
    int32_t tick = 0;
    int32_t modeValueA = 100;
    int32_t modeValueB = 100;
    bool running = true;
    bool hasOwnPlayer = false;
    int32_t ownSuperCharge = 0;
    bool ownSuperReady = false;
};

} // namespace ql
