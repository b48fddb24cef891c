#pragma once

#include <cstdint>
#include <vector>

#include "battle/AbilitySlot.h"
#include "core/String.h"

// The player's ability slots as the battle HUD shows them: for each ability of the own character its slot
// (charge, active and cooldown ticks), whether it is ready, whether it is the super, and its description
// (keys and number, localized on demand). Rebuilt from the shown object set once a frame; the descriptions
// are worked out again only when the own character's row changes. Main thread only.

namespace ql {

struct ObjectRow;
class ObjectRowCache;
class ObjectSet;

struct AbilityHudSlot {
    explicit AbilityHudSlot(const ClientAbilitySlot& shown) : slot(shown), fullCharge(ClientAbilitySlot(shown.row).charge) {}
    ClientAbilitySlot slot;   // as the snapshot shows it (see ClientCharacterObject::abilitySlots)
    int32_t fullCharge = 1000; // max(1,000, the row's uses x 1,000)
    bool isSuper = false;
    bool ready = false;
    AbilityDescription description;
    // The charge the HUD draws, 0 to fullCharge: the snapshot's when it carries one; else the super's charge
    // bar is full when the player's super is ready and empty otherwise, and any other slot is full when it
    // is neither running nor cooling down.
    int32_t shownCharge = 0;
};

// The slot that is the character's super: the second ability, or the first when it is not an attack
// (type 0); -1 when the row has none.
int32_t superSlotOfRow(const ObjectRow& row);

class AbilityHud {
public:
    void clear();
    // Takes the own character of the set (none: the HUD is hidden, the slots kept as last shown).
    void update(const ObjectSet& shown, ObjectRowCache& rows);

    bool visible() const { return visible_; }
    const std::vector<AbilityHudSlot>& slots() const { return slots_; }
    int32_t superCharge() const { return superCharge_; }
    bool superReady() const { return superReady_; }
    // Updates in which a slot turned ready (counted per slot index 0 and 1).
    int32_t readyTurns(int32_t slot) const { return slot == 0 || slot == 1 ? readyTurns_[slot] : 0; }

    // The slot's description in the current language: the ability's own text, then the phrase with its
    // number in place of "<NUMBER>"; empty parts are left out.
    static String descriptionText(const AbilityDescription& description);
    // One line of the HUD: each slot's row name, charge, state and description.
    String statusLine() const;

private:
    std::vector<AbilityHudSlot> slots_;
    const ObjectRow* characterRow_ = nullptr;
    bool visible_ = false;
    int32_t superCharge_ = 0;
    bool superReady_ = false;
    int32_t readyTurns_[2] = {0, 0};
};

} // namespace ql
