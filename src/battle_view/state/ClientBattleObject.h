#pragma once

#include <array>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "battle/AbilitySlot.h"
#include "core/MulDiv.h"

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
struct BattlePlayerEntry;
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
    // The owner's characters in the shown set: its main character (row kind 0; null when this object is
    // one), its kind-18 character (null when this object is one), and the first shot of the owner whose
    // row flies as kind 5 (steered by the player).
    ClientBattleObject* findOwnersMainCharacter(const ClientBattleState& state) const;
    ClientBattleObject* findOwnersCategory18Character(const ClientBattleState& state) const;
    ClientBattleObject* findOwnersFlightKind5Object(const ClientBattleState& state) const;
    // The first shot of the shown set that has this object's owner and a row of that name, or null.
    ClientBattleObject* findOwnersProjectileNamed(const ClientBattleState& state, const String& rowName) const;
    // The main character of the shown set linked to this object (its link value is this object's id).
    ClientBattleObject* findLinkedCharacter(const ClientBattleState& state) const;
    // How a shot of this row flies (its direction mode); -1 for objects that are not shots.
    int32_t flightKind() const;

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
    // The status kinds a character shows (`statuses`): 4 is one running healing effect.
    static constexpr int32_t kStatusStunned = 1;
    static constexpr int32_t kStatusDash = 2;
    static constexpr int32_t kStatusProtected = 3;
    static constexpr int32_t kStatusHealing = 4;
    static constexpr int32_t kStatusWeakened = 5;
    static constexpr int32_t kStatusBlocked = 6;
    static constexpr int32_t kMaxStatuses = 16;
    static constexpr int32_t kMaxPathPoints = 64;
    static constexpr int32_t kMaxItems = 8;
    // An item the character carries into the battle (its owner's loadout items).
    struct EquippedItem {
        int32_t id = 0;
    };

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
    // One snapshot tick of the charge (chargeProgress, chargeSide) and of the damage boosts (auraLevel),
    // after the record placed the character.
    void stepChargeAndBoosts(const ObjectRecord& record, int32_t tick);
    // Moving faster than the row's speed (a speed bonus holds).
    bool isSpeedBoosted() const { return speedBonus > 0; }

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

    // Statuses: how many healing effects run, whether another status shows, the first other one (-1 none).
    int32_t statusCount4() const;
    bool hasOtherStatus() const { return firstOtherStatus() != -1; }
    int32_t firstOtherStatus() const;
    // The gauge (a meter the HUD shows over the character): set up once, when the character is first
    // decoded, from its row and its owner's stats (the first rule that applies); the snapshots then give
    // its current value. owner: the owning player's entry, null when it has none.
    void setupGauge(const BattlePlayerEntry* owner);
    bool gaugeFull() const { return gaugeKind != 0 && gaugeCurrent >= gaugeNeeded; }
    bool isGaugeKind1() const { return gaugeKind == 1; }
    // Charges of a slot for its owner: the row's uses plus the owner's extra charges (when not negative),
    // the row's charge time less the owner's reduction (when not negative).
    int32_t maxCharges(const ClientAbilitySlot& slot, const BattlePlayerEntry* owner) const;
    int32_t chargeRate(const ClientAbilitySlot& slot, const BattlePlayerEntry* owner) const;
    // What the first slot lacks of its next charge when that charge is close (within 200,000 / e
    // thousandths, e the effective rate per cent), else 0.
    int32_t ticksToNextCharge(const ClientBattleState& state) const;
    // The character's decoded path: its points and the number list; the first number, -1 without one.
    void appendPathPoint(int32_t px, int32_t py);
    int32_t firstPathValue() const { return pathValues.empty() ? -1 : pathValues.front(); }
    const EquippedItem* findItem(int32_t itemId) const;
    // A main character of row class 13 with its flag shown.
    bool isFlaggedKind13() const { return rowKind() == 0 && characterClass() == 13 && kind13Flag; }
    // The range (tiles) within which a hidden enemy shows: 13, less the owner's range bonus per cent.
    int32_t hiddenRange(const BattlePlayerEntry* owner) const;
    int32_t characterClass() const;

    int32_t hitPoints = 0;
    int32_t maxHitPoints = 0;
    int32_t facing = 90;
    int32_t aimFacing = 90;
    int32_t moveAngle = 0;
    int32_t moveState = 4; // 0 after a reset; 4 while the character appears
    int32_t bodyState = 0; // the action the body shows (0..7)
    bool bodyEvent = false; // the body was struck this snapshot (a push took it)
    int32_t speed = 0;     // the row's speed, units a second
    int32_t speedBonus = 0;
    int32_t speedStacks = 0;
    int32_t lifeTicks = 0;
    int32_t carriedCount = 0;
    int32_t heldPoints = 0;
    // The record's mode value (0 to 7): the stage count of the big characters (row kind 1 or 16) in game
    // modes 10 and 18, the counter of a kind-12 character in game mode 11; 0 in the other cases.
    int32_t modeValue = 0;
    // The mode-item test of game modes 10 and 18: a big character, whose mode value the HUD shows as the
    // wave.
    bool isModeItem() const { const int32_t k = rowKind(); return k == 1 || k == 16; }
    int32_t colourIndex = 0; // the look's colour variant (0..3)
    int32_t rageLevel = 0;   // a class-1 character's meter in thirds (0..2)
    bool busy = false; // the character acts on its own (the player's controls wait)
    bool superAiming = false; // the player armed the super
    bool specialMove = false;
    // The life tick (lifeTicks) at which the current special move began; -1 outside one.
    int32_t specialMoveStartLife = -1;
    // Where and at which snapshot tick the charge last stepped (chargeTick -1: not yet); the snapshot ticks
    // at which the damage boosts still running began (one per start of a boosting ability, at most
    // kMaxBoosts), and each slot's active time and charge of the last step (charge -1: not yet seen).
    static constexpr size_t kMaxBoosts = 8;
    int32_t chargeX = 0;
    int32_t chargeY = 0;
    int32_t chargeTick = -1;
    std::vector<int32_t> boostStartTicks[2];
    int32_t boostSlotActive[2] = {0, 0};
    int32_t boostSlotCharge[2] = {-1, -1};
    // The object's action time: milliseconds since its special move began (0 outside one).
    int32_t actionTimeMs() const;
    bool stunned = false;
    bool dashing = false;
    bool movementBlocked = false;
    bool companionLinked = false;
    bool spawnProtected = false;
    bool superSelected = false;
    bool superHeld = false; // the own player holds the super armed (the battle screen's permission)
    std::vector<ClientAbilitySlot> abilitySlots;
    std::vector<int32_t> statuses;
    int32_t gaugeKind = 0;
    int32_t gaugeCurrent = 0;
    int32_t gaugeNeeded = 0;
    bool gaugeSetUp = false;
    int32_t chargeRateBonus = 0; // per cent faster charging
    // A main attack that charges while it is aimed (pattern 13): the battle's counter of the own character
    // (ticks since the charge began, up to kChargeLimit; 0 while idle) and the aim's own charge time (ticks),
    // which the manager runs while the attack is aimed and which lengthens its reach.
    static constexpr int32_t kChargeLimit = 13;
    int32_t chargeCounter = 0;
    float chargeTime = 0.0f;
    // The step of a cycling main attack's volleys (pattern 14: 0, 1, 2, ... then over again); its aim
    // widens by the attack's spread per step.
    int32_t spreadCounter = 0;
    std::vector<IntPoint> pathPoints;
    std::vector<int32_t> pathValues;
    std::vector<EquippedItem> items;
    bool linked = false;     // linked to another character (its link value names it)
    int32_t linkValue = -1;
    // Carried by every snapshot record as sent (the visual decides what it shows for them).
    int32_t attackLock = 0;           // ticks before the next attack may start (-63..63)
    int32_t hitMarkers[2] = {0, 0};   // the two hit marks of the character's last hits
    bool marked = false;              // a teammate's marker point is set (markX, markY)
    int32_t markedBy = -1;            // the player entry that set the mark (the owner's, who marks its point); -1 none
    int32_t markX = 0;
    int32_t markY = 0;
    // The marker value of the own character's mark: the viewer's marker value as the latest snapshot tells
    // it (-1 without a mark, and for every other character). The bar's colour compares it with the value
    // the viewer's first snapshot told (ClientBattleState::markerValue).
    int32_t markerValue = -1;
    // The camera point the own character holds while its player steers another object (its record's
    // view hold), logic units; -1 while it holds none (always for other characters).
    int32_t cameraX = -1;
    int32_t cameraY = -1;
    int32_t carriedSerial = 0;        // the carried item's serial, 0 while nothing is carried
    int32_t shownScore = 0;           // held points, or the owner's kill streak in the kill-count modes
    bool pickupBlocked = false;
    bool dying = false;               // fell and is still shown falling
    bool knockedBack = false;
    bool stunEndsOnDamage = false;
    // Shaking: a stunned character shakes where it stands; the shake's variant is 1 for a stun that the
    // next hit ends, 0 for one that runs out by itself.
    bool shaking() const { return stunned; }
    int32_t shakeVariant() const { return stunEndsOnDamage ? 1 : 0; }
    bool inCover = false;
    bool revealed = false;            // seen although in cover
    // A row that charges (its charge time): the ticks charged (0 up to the charge time) and whether the
    // charge runs down (chargeSide). The client follows it itself from one snapshot tick to the next: it
    // builds a tick at a time while the character stands and runs down while it moves.
    int32_t chargeProgress = 0;
    bool chargeSide = false;
    // The character's aura: how many damage boosts run on it (0 none). A boost starts whenever an ability
    // whose status is a damage boost begins to run (its slot's active time rises) and lasts the ability's
    // status time; boosts that overlap count each.
    int32_t auraLevel = 0;
    int32_t lastHitAngle = 0;         // 0..359, the way the last hit came from
    // A player character's upgrades: in the kill-count modes its record's score (the owner's streak,
    // which every upgrade pickup raises); 0 elsewhere.
    int32_t upgradeCount = 0;
    // What the character picked up (its held points: the score pickups it carries and the items taken
    // from the characters it defeated, in the modes whose records show them), and the kind of the last one
    // (kPickupHeldPoint; -1 none).
    static constexpr int32_t kPickupHeldPoint = 0;
    int32_t pickupCount = 0;
    int32_t pickupKind = -1;
    // The character came down this snapshot (its height fell to the ground): 1 from its own move, 2 thrown
    // there; 0 otherwise.
    int32_t landingKind = 0;
    static constexpr size_t kMaxDamageEvents = 31;
    std::vector<int32_t> damageEvents; // the amounts of this snapshot's hits the viewer sees, in order
    // The effects of the owner's perks on the character as the record carries them: the type, its flag
    // and, for type 4 (a shield), the shield's value.
    struct Modifier {
        int32_t type = 0;
        bool flag = false;
        int32_t value = 0;
    };
    static constexpr size_t kMaxModifiers = 16;
    static constexpr int32_t kShieldModifier = 4;
    std::vector<Modifier> modifiers;
    // The value of the last shield modifier (0 without one).
    int32_t shieldValue() const;
    bool kind13Flag = false;
    // The status bytes A to L the visual shows (what each shows is the visual's: effects and colours).
    // The record carries A to J as its ten status flags, F with its source player and I, J with a value;
    // K and L no record carries, so they stay 0. statusC is the attack lock: the character may not start
    // an attack while it is set.
    static constexpr int32_t kStatusBytes = 12;
    std::array<uint8_t, kStatusBytes> statusBytes{};
    int32_t statusFSource = -1; // the player named by status F, -1 none
    int32_t statusDVariant = 0;
    int32_t statusIValue = 0;
    int32_t statusJValue = 0;
    // Status byte 'A'..'L' (any other letter: 0).
    bool status(char letter) const {
        const int32_t i = letter - 'A';
        return i >= 0 && i < kStatusBytes && statusBytes[static_cast<size_t>(i)] != 0;
    }
    // Locked by status C, or while its dash carries it (a dash starts no other attack until it ends).
    bool isAttackLocked() const { return status('C') || dashing; }

    // The alternate animation set (the model's ids 18 to 24): wanted by a level of 3, a clear
    // altSetAllowed byte or a running status of kind 7 or 14; a class-13 row takes its own set byte
    // otherwise. The record carries no level and no permission of its own, so level stays 0 and
    // altSetAllowed keeps its 1 (the one member that starts at 1); the own set byte and the pose flag are
    // the record's presentation bit (kind13Flag).
    static constexpr int32_t kStatusAlternateA = 7;
    static constexpr int32_t kStatusAlternateB = 14;
    int32_t level = 0;
    bool altSetAllowed = true;
    bool alternateSetByte() const { return kind13Flag; }
    bool poseFlag() const { return kind13Flag; }
    bool hasStatusKind(int32_t statusKind) const;
    bool wantsAlternateSet() const;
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
