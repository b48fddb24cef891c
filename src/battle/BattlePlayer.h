#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "core/String.h"

// One player entry of a battle: a human or a bot with its team, loadouts, score, super charge, statistics
// and the id of its current character. The battle keeps entries in the order they were added; an entry's
// index is fixed for the battle. Main thread only.

namespace ql {

class GameData;
class Table29Data;
struct ObjectRow;

// The perk of a loadout: a perk type and three values (perkValue reads them).
struct PerkHolder {
    int32_t level = 1; // the loadout's level: hit points and ability levels grow from level 2 on
    int32_t perkType = -1;
    int32_t values[3] = {0, 0, 0};
    int32_t gadgetKind = 0; // 0: the perk names no gadget
    int32_t gadgetMode = 0; // the gadget row's mode value (kind 12: 0 reveals widely, 1 by the linked object)
    int32_t gearRows[2] = {0, 0}; // the loadout's two gear rows (GlobalIds, table 62; 0: none)
    // The gadget row's subtype (what a gadget of kind 23 or 31 does to its owner's attacks), its named row
    // (a replacement shot) and its damage percentage.
    int32_t gadgetSubtype = 0;
    const ObjectRow* gadgetRow = nullptr;
    int32_t gadgetPercent = 0;
    int32_t gadgetAttackLength = 0; // the gadget row's attack length (ms; 0: none)
    // The gadget's uses at the start, the value at which a use is done, and its data row (the presentation
    // reads it; the battle reads the columns that stop its owner's characters, see Gadget).
    int32_t gadgetUses = 0;
    int32_t gadgetFullValue = 0;
    const GameData* gadgetData = nullptr;
};

// The kind of a gadget by the type name of its row: the position of the name in the fixed list of gadget
// types (1 and up); 0 for a name the list lacks.
int32_t gadgetKindOfType(std::string_view typeName);

// The skin chosen for a loadout's character: the projectiles that replace the character's own shots, the
// first for its main attack and first ability, the second for its second ability (null: no replacement).
struct CharacterSkin {
    const ObjectRow* firstProjectile = nullptr;
    const ObjectRow* secondProjectile = nullptr;
    // The shot of the main attack's streak attack (in place of the ability's streak projectile).
    const ObjectRow* streakProjectile = nullptr;
    // The explosion (table 17) that replaces the standard one of its ordinary shots, and the object (table
    // 18) that replaces the kind-41 objects its shots leave.
    const ObjectRow* explosion = nullptr;
    const ObjectRow* finishObject = nullptr;
    // The character (table 16) an ability of type 2, sub-type 16 turns it into, in place of the ability's.
    const ObjectRow* character = nullptr;
    bool empty() const {
        return firstProjectile == nullptr && secondProjectile == nullptr && streakProjectile == nullptr && explosion == nullptr &&
               finishObject == nullptr && character == nullptr;
    }
};

struct Loadout {
    const ObjectRow* character = nullptr;
    PerkHolder perk;
    std::vector<int32_t> itemRows;
    // The two rows the presentation shows the character with (GlobalIds; 0: the character row's own).
    int32_t presentationRows[2] = {0, 0};
    CharacterSkin skin;

    // The skin row (table 29) the first presentation row names; null when it names none of that table
    // (the character's own look). Only reads the data tables.
    const Table29Data* skinRow() const;
};

// The active gadget of a loadout, as the snapshot sends it.
struct Gadget {
    int32_t kind = 0;
    int32_t modeValue = 0; // the gadget row's mode value
    bool active = false;
    int32_t count = 0;
    int32_t level = 0;
    int32_t values[4] = {0, 0, 0, 0};
    // Which ability's use keeps the gadget running (an interrupted use ends it), and the value the
    // player keeps for a gadget of kind 31.
    bool linkFirstAbility = false;
    bool linkSecondAbility = false;
    int32_t heldValue = 0;
    // Kinds 23 and 31: the subtype, the named row and the damage percentage of the gadget row.
    int32_t subtype = 0;
    const ObjectRow* namedRow = nullptr;
    int32_t percent = 0;
    // The gadget row's attack length (ms, 0: none): how long the attacks it changes take.
    int32_t attackLength = 0;
    // While the gadget runs: its owner's player character (row kind 0) cannot act (GadgetStopsActing), its
    // owner's other characters cannot act (GadgetStopsOthers), no character of its owner starts an ability
    // (GadgetBlocksAbilities). Columns of the gadget row; a row without them stops nothing.
    bool stopsPlayerCharacter = false;
    bool stopsOtherCharacters = false;
    bool blocksAbilities = false;
};

// What the battle's creator hands a player entry for the presentation: two values, two 64-bit values and two
// data rows (GlobalIds; 0: none). The battle keeps them and never reads them.
struct CreatorValues {
    int32_t values[2] = {0, 0};
    int64_t longValues[2] = {0, 0};
    int32_t rows[2] = {0, 0};
};

struct StatEntry {
    int32_t kind = 0;
    int32_t value = 0;
    int32_t key = 0;
};

// Statistic kinds that the combat writes.
enum BattleStat : int32_t {
    kStatKills = 2,
    kStatDamageDealt = 3,      // damage dealt to characters that score (player characters, ...)
    kStatCarried = 4,          // carried value (every tick, and -200 per carried item at death)
    kStatObjectDamage = 5,     // damage dealt to objects of row kind 6
    kStatDamageTaken = 9,      // damage taken from players
    kStatHealing = 11,         // hit points healed on player characters
    kStatDeaths = 13,
    kStatOwnedDamage = 14,     // damage dealt to players' characters that are not their own characters
    kStatKind12Damage = 15,    // damage dealt to objects of row kind 12
    kStatHealedOthers = 25,
    kStatHealedSelf = 26,
    kStatMode2ObjectDamage = 34,
    kStatPickups = 16,     // pick-ups taken (score race)
    kStatPickupsLost = 17, // carried pick-ups scattered at death
    kStatKillStreak = 23,
    kStatBestStreak = 31,
    kStatPlayTicks = 33, // ticks of play after the intro, keyed by the character's row
    kStatKillScore = 20,       // what kills scored (the carried items of modes 3 and 15; 1 in mode 25)
    kStatKilledScore = 21,     // what the player's deaths scored for others
};

class BattlePlayer {
public:
    static constexpr int32_t kDefaultSuperChargeMax = 4000;
    // The super charge of one hit of an ordinary attack: four hits fill the default maximum.
    static constexpr int32_t kSuperChargePerHit = 1000;

    // A team of -1 gives the entry its own team (its index).
    BattlePlayer(uint64_t accountId, const String& name, int32_t index, int32_t team, int32_t characterId,
                 const Loadout& loadout, bool isBot, const CreatorValues& creatorValues = {});

    // ---- statistics ----
    void addStat(int32_t kind, int32_t amount, int32_t key);
    void setStat(int32_t kind, int32_t value, int32_t key);
    // Value of the first entry with kind and key; 0 when none.
    int32_t statValue(int32_t kind, int32_t key) const;
    // Sum of the entries of a kind over all keys (a statistic kept per character or per loadout).
    int32_t statTotal(int32_t kind) const;
    int32_t rating() const;
    const std::vector<StatEntry>& stats() const { return stats_; }

    void addScore(int32_t delta);
    // Adds super charge at the current loadout's character row rate (its alternative rate with
    // useAltRate, 100 % with ignoreRate; a loadout without row charges at 100 %); a row rate of 0 or
    // canCharge false charges nothing. diminishing: from the 22nd such call on the amount shrinks (down
    // to half). A charge that is already full sets chargeOverflow instead (not with ignoreRate).
    void addCharge(int32_t amount, bool useAltRate, bool ignoreRate, bool diminishing);
    bool isChargeFull() const { return superCharge == superChargeMax; }
    void useSuper();
    void markHit(int32_t level, int32_t tick);
    void addToCounter(int32_t delta);
    void clearFrameInput();
    void setViewPosition(int32_t x, int32_t y);
    void setSpawnPosition(int32_t x, int32_t y);
    int32_t perkValue(int32_t perkType, int32_t valueIndex) const;
    void refreshLoadout();
    void advanceLoadout();
    bool isAwaitingReturn() const;
    int32_t findSpectateTarget(const std::vector<BattlePlayer*>& players) const;
    int32_t countExtraLives(bool ignoreGadget) const;
    const Loadout* currentLoadoutEntry() const;
    // The name to show: with hideNames, the player's default name is shown as a neutral placeholder.
    const String& displayName(bool hideNames) const;
    // The account id as text: its high and low 32-bit halves.
    String idText() const;
    void pushAbilityTimer(int32_t value) { savedAbilityTimers.push_back(value); }
    void clearAbilityTimers() { savedAbilityTimers.clear(); }
    void addLoadout(const Loadout& loadout) { loadouts.push_back(loadout); }
    // How far the player's placed areas reach (0: the player places areas without the one-per-spot rule).
    int32_t areaRange = 0;
    void addModeDamage(int32_t amount) { frameDamage += amount; }
    void pushFrameValues(int32_t a, int32_t b) {
        frameValuesA.push_back(a);
        frameValuesB.push_back(b);
    }
    int32_t getAbilityTimer(int32_t slot) const;

    uint64_t accountId = 0;
    int32_t index = -1;
    int32_t team = -1;
    int32_t characterId = -1;
    int32_t viewX = 0;
    int32_t viewY = 0;
    int32_t score = 0;
    int32_t deathTick = 0;
    std::vector<Loadout> loadouts;
    int32_t currentLoadout = 0;
    bool alive = true;
    bool isBot = false;
    int32_t carriedCount = 0;
    int32_t superCharge = 0;
    // Attacks its characters performed through their ability slots, and supers used (for the summary).
    int32_t abilityAttacks = 0;
    int32_t supersUsed = 0;
    int32_t superChargeMax = kDefaultSuperChargeMax;
    bool superReadyEvent = false;
    int32_t perk29Value = 0;
    std::vector<int32_t> savedAbilityTimers;
    int32_t ratingValue = 0;
    std::vector<int32_t> frameValuesA;
    std::vector<int32_t> frameValuesB;
    int32_t idleTicks = 0;
    bool chargeOverflow = false;
    int32_t meter = 0;
    int32_t meterPeak = 0;
    int32_t spectateTarget = 0;
    bool spawnPositionSet = false;
    int32_t lastEmote = -1;
    int32_t lastEmoteTick = -1;
    // The thinks of the player's bot by the goal taken: fight, retreat, (unused), objective, none (roam).
    int32_t botChoices[5] = {0, 0, 0, 0, 0};
    // Activations of the second ability of characters whose row counts them.
    int32_t activationCount = 0;
    int32_t superHolds = 0; // supers a bot held back for one think before using them
    int32_t botLevel = -1; // the difficulty of the player's bot; -1: the battle's creator value
    int32_t lastItemUseTick = -1;
    std::vector<int32_t> damageWindow;
    int32_t frameDamage = 0;
    int32_t quietTicks = 0;
    bool damageWindowActive = false;
    bool noRespawn = false;
    std::unique_ptr<Gadget> gadget;
    int32_t chargeEvents = 0;
    String name;
    int32_t extraLives = 0;
    bool emoteVote = false;
    bool surrenderVote = false;
    int32_t hitLevel = 0;
    int32_t hitTick = 0;
    int32_t pickedItemRow = 0; // GlobalId; 0 none
    bool canCharge = true;
    int32_t controlledObjectId = 0;
    int32_t teamOverride = -1;
    int32_t positionUpdates = 0;
    CreatorValues creatorValues;
    int32_t markerValue = -1;
    bool starFlag = false;
    int32_t counterValue = 0;
    // The last stand of the loadout's gear was used in this battle.
    bool lastStandUsed = false;
    // Set at each death of the player's character: 2 in the modes that score carried items, else the
    // carried items the death did not scatter (all of them once the battle has ended).
    int32_t deathValue = 0;
    // The per-life state a death clears: the life's counter, a pending value with its flag, and the object
    // the entry is linked to (its id) with the index of the player linked back.
    int32_t lifeCounter = 0;
    bool pendingFlag = false;
    int32_t pendingValue = 0;
    int32_t linkedObjectId = 0;
    int32_t linkedIndex = -1;
    // The player credited with this player's last death (-1: none).
    int32_t killedBy = -1;
    // Mode 28: the tick of the player's last scoring kill (-1: none yet).
    int32_t lastKillTick = -1;
    std::vector<int32_t> killVictims;
    std::vector<int32_t> killCounts;

private:
    std::vector<StatEntry> stats_;
};

} // namespace ql
