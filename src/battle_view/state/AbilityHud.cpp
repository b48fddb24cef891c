/*
 * Derives the ability display of the player's own character from the shown object set and renders
 * it as text. Each update that finds the character alive builds a fresh slot list, uses the stored
 * one to carry descriptions over and to count slots turning ready, then replaces it. Descriptions
 * are worked out anew only when the row or the slot count differs. The status line reads the
 * stored result, so it reflects the last update.
 */
#include "battle_view/state/AbilityHud.h"

#include <algorithm>

#include "battle/ObjectRow.h"
#include "battle_view/state/ObjectSet.h"
#include "core/LocalizedText.h"
#include "data/DataTables.h"
#include "data/GameData.h"

namespace ql {

// Slot 1 wins whenever it is present; slot 0 counts only with a non-zero type, and -1, which
// matches no slot index, means there is no super.
int32_t superSlotOfRow(const ObjectRow& row) {
    if (row.abilities[1].present()) {
        return 1;
    }
    return row.abilities[0].present() && row.abilities[0].type != 0 ? 0 : -1;
}

void AbilityHud::clear() {
    slots_.clear();
    characterRow_ = nullptr;
    visible_ = false;
    superCharge_ = 0;
    superReady_ = false;
    readyTurns_[0] = readyTurns_[1] = 0;
}

void AbilityHud::update(const ObjectSet& shown, ObjectRowCache& rows) {
    const ClientCharacterObject* own = shown.ownObjectId != 0 ? asCharacter(shown.find(shown.ownObjectId)) : nullptr;
    if (own == nullptr || own->objectRow == nullptr ||
        !own->isAlive()) {
        // The slots and the row stay stored while hidden, so a return with the same row reuses the
        // descriptions and still counts a slot that has become ready meanwhile.
        visible_ = false;
        return;
    }
    visible_ = true;
    superCharge_ = shown.ownSuperCharge;
    superReady_ = shown.hasOwnPlayer && shown.ownSuperReady;
    // When this is false, the stored list has as many entries as the character has slots, which
    // makes the slots_[i] reads below valid.
    const bool newRow = own->objectRow != characterRow_ || slots_.size() != own->abilitySlots.size();
    const int32_t superSlot = superSlotOfRow(*own->objectRow);
    std::vector<AbilityHudSlot> next;
    next.reserve(own->abilitySlots.size());
    for (size_t i = 0; i < own->abilitySlots.size() && i < 2; ++i) {
        AbilityHudSlot hud(own->abilitySlots[i]);
        const ClientAbilitySlot& slot = hud.slot;
        hud.isSuper = static_cast<int32_t>(i) == superSlot;
        const bool idle = slot.flags[ClientCharacterObject::kSlotActive] == 0 && slot.valueA == 0 && slot.valueB == 0;
        const bool chargeSent = slot.flags[ClientCharacterObject::kSlotChargeSent] != 0;
        if (chargeSent) {
            hud.shownCharge = std::clamp(slot.charge, 0, hud.fullCharge);
        } else if (hud.isSuper) {
            hud.shownCharge = superReady_ ? hud.fullCharge : 0;
        } else {
            hud.shownCharge = idle ? hud.fullCharge : 0;
        }
        // A sent charge gates readiness even for an idle slot: 999 is not ready, 1000 is, and a
        // super slot needs superReady_ as well.
        hud.ready = idle && (!chargeSent || slot.charge >= 1000) && (!hud.isSuper || superReady_);
        if (!newRow) {
            hud.description = slots_[i].description;
            // Counts the change from not ready to ready, not each update spent ready; a new row
            // has no earlier state to compare with and adds nothing.
            if (hud.ready && !slots_[i].ready) {
                ++readyTurns_[i];
            }
        } else if (slot.row != nullptr) {
            hud.description = describeAbility(*own->objectRow, *slot.row, rows);
        }
        next.push_back(std::move(hud));
    }
    slots_ = std::move(next);
    characterRow_ = own->objectRow;
}

String AbilityHud::descriptionText(const AbilityDescription& description) {
    String out;
    if (!description.baseKey.isEmpty()) {
        out = *localize(description.baseKey);
    }
    const auto append = [&out](const String& phrase) { out = out.isEmpty() ? phrase : out + String(" ") + phrase; };
    if (!description.phraseKey.isEmpty()) {
        // Ready-made number text wins over the integer, which is formatted only when that text is
        // empty.
        const String number = description.numberText.isEmpty() ? String::format("%d", description.number) : description.numberText;
        append(localize(description.phraseKey)
                   ->replace(String("<NUMBER>"), number)
                   .replace(String("<VALUE>"), String::format("%d", description.value)));
    }
    for (const AbilityDescription::Phrase& further : description.further) {
        append(localize(further.key)->replace(String("<NUMBER>"), String::format("%d", further.number)));
    }
    return out;
}

String AbilityHud::statusLine() const {
    if (!visible_) {
        return String("no own character shown");
    }
    String line;
    for (const AbilityHudSlot& hud : slots_) {
        const GameData* data = hud.slot.row != nullptr ? DataTables::getRowByGlobalId(hud.slot.row->globalId) : nullptr;
        const String name = data != nullptr ? data->getName() : String("?");
        if (!line.isEmpty()) {
            line = line + String("; ");
        }
        line = line + String::format("%s%s charge %d/%d, %s", name.c_str(), hud.isSuper ? " (super)" : "", hud.shownCharge,
                                     hud.fullCharge, hud.ready ? "ready" : "not ready");
        const String text = descriptionText(hud.description);
        if (!text.isEmpty()) {
            line = line + String(": \"") + text + String("\"");
        }
    }
    if (slots_.empty()) {
        line = String("no abilities");
    }
    return line + String::format("; super charge %d%s", superCharge_, superReady_ ? " (ready)" : "");
}

} // namespace ql
