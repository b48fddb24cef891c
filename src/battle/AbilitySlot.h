#pragma once

#include <vector>

#include <algorithm>
#include <cstdint>

#include "battle/ObjectRow.h"
#include "core/String.h"

// One ability of a character: slot 0 its first ability row (the main attack when that row is of type 0),
// slot 1 its second (the super). A use is requested by use(); update() runs in every character tick with a
// step of 50 ms: it carries out the requested activation (an attack stored and performed on the character,
// shots, timed states), then counts the slot's timers down and recharges it over time. Charge counts in
// thousandths of a use: one use needs 1,000, a slot holds at most max(1,000, uses x 1,000).
//
// Integer arithmetic only: the step is part of the deterministic battle.

namespace ql {

class CharacterObject;

// A perk of this type also puts the effect kFirstAbilityPerkEffect on its character's first ability slot.
inline constexpr int32_t kPerkFirstAbilityEffect = 48;
inline constexpr int32_t kFirstAbilityPerkEffect = 100;

struct AbilitySlot {
    static constexpr int32_t kStepMs = 50;
    static constexpr int32_t kChargeDelayMs = 500;
    static constexpr int32_t kFastChargeFactor = 15;

    AbilitySlot() = default;
    // Every int 0, costUses 1, charge full (max(1,000, uses x 1,000)).
    AbilitySlot(const AbilityRowInfo* row, int32_t slotIndex);

    const AbilityRowInfo* ability = nullptr; // null: an empty slot
    int32_t activeTime = 0;                  // ms
    int32_t cooldown = 0;                    // ms
    int32_t timer = 0;                       // ms
    int32_t reflectTimer = 0;                // ms: a shield (type 14) reflects again once it has run out
    int32_t charge = 0;
    int32_t chargeDelay = 0; // ms
    int32_t targetX = 0;
    int32_t targetY = 0;
    bool activated = false;
    bool firePending = false;
    bool useArg = false;
    bool useArg2 = false;
    int32_t level = 0;
    // The effect the loadout's perk puts on the slot (0: none; 100 on the first slot from a perk of type 48).
    int32_t effect = 0;
    int32_t costUses = 1;
    int32_t index = 0;

    // The most the slot stores: max(1,000, uses x 1,000).
    int32_t fullCharge() const {
        const int32_t uses = ability != nullptr ? std::clamp(ability->uses, 0, AbilityRowInfo::kMaxUses) : 0;
        return std::max(1000, uses * 1000);
    }
    // charge = value clamped to 0 .. fullCharge().
    void setCharge(int32_t value) { charge = std::clamp(value, 0, fullCharge()); }
    // charge += amount x costUses x 10, capped at the row's uses x 1,000 (no floor).
    void addCharge(int32_t amount);
    bool isFullyCharged() const { return ability != nullptr && charge >= std::clamp(ability->uses, 0, AbilityRowInfo::kMaxUses) * 1000; }
    // One use's worth (costUses x 1,000) is taken off the charge.
    void spendUse() { setCharge(charge - costUses * 1000); }
    // The row's charge time; in mode 7 for team 1, x 10 / the battle's bossChargeScale (0 when that is 0).
    int32_t scaledChargeTime(const CharacterObject& character) const;
    // The row's value column, scaled like the charge time in mode 7 for team 1.
    int32_t modeScaledValue(const CharacterObject& character) const;
    // Whether a use may start: no cooldown, not active, at least one use charged.
    bool canUse() const { return ability != nullptr && ability->present() && cooldown <= 0 && activeTime <= 0 && charge >= 1000; }
    void setLevel(int32_t newLevel) { level = std::max(0, newLevel); }

    // Requests a use towards (aimX, aimY): the target point is clamped to the ability's range and the map,
    // the active time, cast time and charge cost are set, and the activation is carried out by update() (at
    // once for instant rows and for bots). False when the slot cannot be used.
    bool use(CharacterObject& character, int32_t aimX, int32_t aimY, bool arg, bool arg2);
    // Stops a running use: only with force; a use still in its cast is undone, a running use of type 0, 2,
    // 8 or 14 ends with the row's cooldown after an interruption. True when something stopped.
    bool interrupt(CharacterObject& character, bool force);
    // An interrupted use ends the gadget it keeps running: the first ability's a running gadget of kind
    // 23 linked to it, the second ability's one of kind 31 (whose held value is cleared too). Only for
    // player characters (row kind 0).
    void endGadgetEffects(CharacterObject& character);
    // The per-tick step: the requested activation, then the timers and the charging.
    void update(CharacterObject& character, int32_t stepMs);

private:
    // The activation of update() by ability type; returns whether the rest of the step is skipped.
    bool activate(CharacterObject& character);
};

// The slot the battle presentation keeps for a shown character: the row, two values and eight flag
// bytes (all 0 at first), and a full charge of max(1,000, the row's uses x 1,000). Plain data.
struct ClientAbilitySlot {
    explicit ClientAbilitySlot(const AbilityRowInfo* abilityRow)
        : row(abilityRow), previousRow(abilityRow), charge(std::max(1000, (abilityRow != nullptr ? std::clamp(abilityRow->uses, 0, AbilityRowInfo::kMaxUses) : 0) * 1000)) {}
    const AbilityRowInfo* row = nullptr;
    // The row the snapshot gave the slot, to which a switch of its attack returns, and whether a switch of
    // its attack is pending (the slot's row then shows the attack it switches to).
    const AbilityRowInfo* previousRow = nullptr;
    bool switched = false;
    int32_t valueA = 0;
    int32_t valueB = 0;
    uint8_t flags[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    int32_t charge = 1000;
    // The row the snapshot names in place of the attack (GlobalId, 0 none), and whether the attack stays
    // (a row without variants keeps its own attack whatever the snapshot names).
    int32_t replacementAttack = 0;
    bool keepsAttack = false;
};

// What the description of an ability shows, as data: the ability's own description key, and one phrase
// key with the number it fills in (empty when the ability has none). The presentation localizes both.
struct AbilityDescription {
    struct Phrase {
        String key;
        int32_t number = 0;
    };
    String baseKey;
    String phraseKey;
    int32_t number = 0;     // the phrase's <NUMBER>
    String numberText;      // in place of `number` when not empty (the 1.5 of the multiplier)
    int32_t value = 0;      // the phrase's <VALUE>
    std::vector<Phrase> further; // phrases after the first (ability type 7)
};
// The phrase by the ability's projectile and type, the first that applies: the seconds of the area its
// shot leaves when that area is of kind 1 ("TID_ABILITY_AREA_SECONDS"); a multiplier of 1.5 when the shot's
// row has its multiplier column ("TID_ABILITY_MULTIPLIER", table 6 Multiplier); 100 minus the percentage
// (Percent1) of the shot's chained row ("TID_ABILITY_CHAIN_PERCENT"); the seconds a linking shot (kind 12)
// holds its link (its link value / 20) with the link entry's value of the character's row
// ("TID_ABILITY_LINK_SECONDS", <VALUE>); else the ability's own seconds when it lasts
// ("TID_ABILITY_SECONDS"), for ability type 7 followed by the share of damage it shrugs off
// ("TID_ABILITY_REDUCTION") and, when it lasts longer for each level, that step in seconds
// ("TID_ABILITY_STEP_SECONDS"). Rows are looked up through `rows`.
AbilityDescription describeAbility(const ObjectRow& character, const AbilityRowInfo& ability, ObjectRowCache& rows);

} // namespace ql
