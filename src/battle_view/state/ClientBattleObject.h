#pragma once

#include <climits>
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/AbilitySlot.h"

// The client's copy of one battle object as the snapshots show it, one class per kind: 0 a character
// (a table-16 row), 1 a projectile (table 6), 2 an area object (table 17), 3 an item object (table 18).
// Objects are made and decoded only by the object set that holds them; the battle visuals read them.
// An object owns its visual, except the shared placeholder visual, which it never deletes.

namespace ql {

struct ObjectRecord;
struct ObjectRow;
struct SnapshotPlayerRecord;
class BattleVisual;
class ClientBattleState;
class GameData;
class ObjectSet;

class ClientBattleObject {
public:
    enum Kind : int32_t { kCharacter = 0, kProjectile = 1, kAreaEffect = 2, kItem = 3 };
    static constexpr int32_t kNotPlaced = INT32_MAX;

    // A new object of the row, showing the shared placeholder visual.
    explicit ClientBattleObject(const GameData* data = nullptr);
    virtual ~ClientBattleObject();
    ClientBattleObject(const ClientBattleObject&) = delete;
    ClientBattleObject& operator=(const ClientBattleObject&) = delete;

    void attachToSet(ObjectSet* owner) { set = owner; }
    // Back to the empty state: no visual, no row, no set, position (0, 0, 0), owner and team 0.
    virtual void release();
    virtual int32_t kind() const = 0;
    virtual bool isAlive() const { return true; }
    // The snapshot record's fields of the object (the common ones, then the kind's own).
    virtual void decode(const ObjectRecord& record, int32_t gameMode);

    // Replaces the visual: the old one is released and deleted unless it is the shared placeholder.
    void setVisual(BattleVisual* newVisual);
    BattleVisual* getVisual() const { return visual_; }

    int32_t getX() const { return x; }
    int32_t getY() const { return y; }
    int32_t getZ() const { return z; }
    int32_t getVisibility() const { return visibility; }
    const GameData* getData() const { return row; }
    void setPosition(int32_t nx, int32_t ny, int32_t nz) { x = nx; y = ny; z = nz; }
    // The tile under the object (300 logic units a tile).
    int32_t tileColumn() const { return x / 300; }
    int32_t tileRow() const { return y / 300; }
    // The row's kind column, -1 without a row.
    int32_t rowKind() const;
    // For a main character (row kind 0): the object the battle state says the player follows (steers),
    // when one is named and shown; else null.
    ClientBattleObject* findFollowedIfMainCharacter(const ClientBattleState& state) const;

    int32_t id = 0;
    const GameData* row = nullptr;     // the object's data row, when the snapshot named a known one
    const ObjectRow* objectRow = nullptr; // the battle's view of that row
    bool isNew = false;
    ObjectSet* set = nullptr;
    int32_t moveStartTick = -1;
    int32_t moveEndTick = -1;
    int32_t x = kNotPlaced;
    int32_t y = kNotPlaced;
    int32_t z = 0;
    int32_t ownerIndex = 0;
    int32_t team = 0;
    int32_t visibility = 10;

private:
    BattleVisual* visual_ = nullptr;
};

// A character. Its ability slots (`abilitySlots`, one per ability of the row) are what the snapshot shows
// of them: valueA the active time left and valueB the cooldown left (ticks), flags[kSlotActive] a use
// running, flags[kSlotChargeSent] the snapshot carried the slot's charge (then `charge` is it; otherwise
// `charge` keeps the full charge the slot starts with).
class ClientCharacterObject : public ClientBattleObject {
public:
    static constexpr int32_t kSlotActive = 0;
    static constexpr int32_t kSlotChargeSent = 1;

    explicit ClientCharacterObject(const GameData* data = nullptr) : ClientBattleObject(data) {}
    int32_t kind() const override { return kCharacter; }
    bool isAlive() const override { return hitPoints > 0; }
    void release() override;
    // The character record: hit points, facing, body state, flags and ability slots. isOwn: the viewer's
    // own character; ownPlayer: its owner's player record (null when the snapshot has none).
    void decodeCharacter(const ObjectRecord& record, bool isOwn, int32_t gameMode,
                         const SnapshotPlayerRecord* ownPlayer);
    void decode(const ObjectRecord& record, int32_t gameMode) override;
    bool isSpecialState() const { return specialMove; }

    // The slot of the ability that is running (active time left), else null.
    const ClientAbilitySlot* activeSlot() const;
    const AbilityRowInfo* activeAttack() const;
    // The ability that can be used now: a running one, else the first slot that is ready (no cooldown,
    // a full charge).
    const AbilityRowInfo* readyAttack() const;
    const ClientAbilitySlot* usableAttack() const;
    const ClientAbilitySlot* slotForAttack(const AbilityRowInfo* attack) const;
    const ClientAbilitySlot* slotForAttackKind(int32_t attackKind) const;
    bool isAttackKindActive(int32_t attackKind) const;
    // The ability can be started: the character may act and the slot is neither running, cooling down
    // nor short of a charge.
    bool isAttackReady(const AbilityRowInfo* attack) const;
    // The slot a main-attack press uses: the super's when the player's super is ready and selected.
    const ClientAbilitySlot* mainAttackSlot(bool superReady) const;
    void setSuperSelected(bool selected) { superSelected = selected; }
    // The armed super as the snapshot shows it, or as the player selected it on this side.
    bool superSelectedOrTestFlag() const { return superSelected || superAiming; }
    // The first slot holds at least one whole charge (true without slots).
    bool mainAttackCharged() const;
    // A row of no movement: no attack, no speed, not a moving kind.
    bool isStaticStructure() const;
    // A player's main character, or an object some player owns.
    bool isMainOrOwned() const;
    bool isDashing() const { return dashing; }
    bool isLongDash() const;

    int32_t hitPoints = 0;
    int32_t maxHitPoints = 0;
    int32_t facing = 90;
    int32_t aimFacing = 90;
    int32_t moveAngle = 0;
    int32_t moveState = 4; // 0 after a reset
    int32_t bodyState = 0; // the action the body shows (0..7)
    int32_t speed = 0;     // the row's speed, units a second
    int32_t speedBonus = 0;
    int32_t speedStacks = 0;
    int32_t lifeTicks = 0;
    int32_t carriedCount = 0;
    int32_t heldPoints = 0;
    bool busy = false; // the character acts on its own (the player's controls wait)
    bool superAiming = false; // the player armed the super
    bool specialMove = false;
    bool stunned = false;
    bool dashing = false;
    bool movementBlocked = false;
    bool companionLinked = false;
    bool spawnProtected = false;
    bool superSelected = false;
    std::vector<ClientAbilitySlot> abilitySlots;
};

class ClientProjectileObject final : public ClientBattleObject {
public:
    explicit ClientProjectileObject(const GameData* data = nullptr) : ClientBattleObject(data) {}
    int32_t kind() const override { return kProjectile; }
    void release() override;
    void decode(const ObjectRecord& record, int32_t gameMode) override;

    int32_t state = 0; // 0 in flight; 1 to 5 how the flight ended (4: it hit a tile)
    int32_t targetX = 0;
    int32_t targetY = 0;
    int32_t targetTick = 0;
    int32_t flightProgress = 0; // thousandths of the flight
    bool hasExtra = false;      // the start point below was sent (the shot's first snapshot)
    bool flagA = false;
    bool flagB = false;
    int32_t hitTile = 0;
    int32_t angle = 0;
    int32_t displayAngle = 0; // angle blended between snapshots
    int32_t extraX = 0;
    int32_t extraY = 0;
};

class ClientGameObjectType2 final : public ClientBattleObject {
public:
    explicit ClientGameObjectType2(const GameData* data = nullptr) : ClientBattleObject(data) {}
    int32_t kind() const override { return kAreaEffect; }
    void release() override;
    void decode(const ObjectRecord& record, int32_t gameMode) override;

    bool flag = false;
    int32_t percent = 0;
    int32_t progressPercent = 0;
    int32_t linkValue = -1; // the followed object's id, -1 none
    int32_t scalePermille = 0;
};

class ClientGameObjectType3 final : public ClientBattleObject {
public:
    explicit ClientGameObjectType3(const GameData* data = nullptr) : ClientBattleObject(data) {}
    int32_t kind() const override { return kItem; }
    void release() override;
    void decode(const ObjectRecord& record, int32_t gameMode) override;

    int32_t timeA = 750; // ms
    int32_t timeB = 0;   // ms
    int32_t endTick = 1;
    int32_t startTick = 0;
    int32_t secondEndTick = 0;
    int32_t state = 0;
    int32_t stateTicks = 0;
    int32_t slotIndex = -1;
    bool lampFlag = true;
    int32_t selectedIndex = 0;
    bool flagB = false;
    int32_t countValue = 0;
    int32_t paletteRow = 0;
    int32_t valueC = 0;
};

// The character, or null for an object of another kind (or null).
ClientCharacterObject* asCharacter(ClientBattleObject* object);
const ClientCharacterObject* asCharacter(const ClientBattleObject* object);

// The kind of an object record's type number (the snapshot's object type), or -1 for an unknown type.
int32_t clientObjectKindOf(int32_t objectType);
// A new row-less object of the kind, or null for an unknown kind.
std::unique_ptr<ClientBattleObject> makeClientBattleObject(int32_t kind);
// The object for a data row, by its table: 6 a projectile, 16 a character, 17 an area object, 18 an item
// object; any other table (or a null row) is reported and gives null.
std::unique_ptr<ClientBattleObject> createClientBattleObject(const GameData* row);
// As createClientBattleObject; an object whose kind is not the one the snapshot announced is reported and
// used all the same.
std::unique_ptr<ClientBattleObject> createClientBattleObjectOfKind(const GameData* row, int32_t kind);

} // namespace ql
