/*
 * Keeps the shared list of player entries and fills battle entries from them. Item references
 * travel as integer GlobalIds and become row pointers through DataTables; an id of 0 or less means
 * none and is not looked up. takeSelectedCharacters pairs participants with players by index and
 * hands each participant's first item to takeSelectedCharacter, which writes the record, the mute
 * choice and the skin into the battle entry.
 */
#include "battle_view/state/PlayerEntryCache.h"

#include <memory>

#include "battle_view/state/ClientBattleState.h"
#include "battle_view/state/DeviceBattleSetup.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/rows/Table53Data.h"

namespace ql {

std::vector<PlayerEntry>& playerEntryCache() {
    static std::vector<PlayerEntry> cache;
    return cache;
}

void clearPlayerEntryCache() { playerEntryCache().clear(); }

// Slots count from 1: with three item rows, slot 3 reads index 2, while slots 0 and 4 give null.
const GameData* LoadoutItemSlots::rowForSlot(const GameData*, int32_t slot) const {
    if (slot < 1 || static_cast<size_t>(slot) > itemRows_.size()) {
        return nullptr;
    }
    const int32_t id = itemRows_[static_cast<size_t>(slot - 1)];
    return id > 0 ? DataTables::getRowByGlobalId(id) : nullptr;
}

void buildRowList(PlayerEntry& entry, const ItemSlotCollection& collection, const GameData* characterRow) {
    auto list = std::make_unique<PlayerEntry::RowList>();
    // Slots 1 to 5 in the list's five entries, as the record carries them (slot 1 first).
    list->rows.assign(PlayerEntry::kRowListSlots, 0);
    for (int32_t slot = 1; slot <= static_cast<int32_t>(PlayerEntry::kRowListSlots); ++slot) {
        const GameData* row = collection.rowForSlot(characterRow, slot);
        list->rows[static_cast<size_t>(slot - 1)] = row != nullptr ? row->getGlobalId() : 0;
    }
    // The entry keeps its former list until the new one is complete, so the collection is asked
    // before anything in the entry changes.
    entry.rowList = std::move(list);
}

namespace {

constexpr size_t kPlayerEntryRecordRows = 5;

// The chosen rows of table 53 that are pins (no panel slot) or emotes (a slot), at most five each.
void playerEntryTakeRows(std::vector<const GameData*>& out, const std::vector<int32_t>* ids, bool pins) {
    out.clear();
    if (ids == nullptr) {
        return;
    }
    for (int32_t id : *ids) {
        // The limit counts rows taken, not ids read: with seven ids of which the first two are
        // pins, the emote pass still reaches the last five.
        if (out.size() >= kPlayerEntryRecordRows) {
            break;
        }
        // The cast to Table53Data relies on this lookup being confined to table 53.
        const auto* row = id > 0 ? static_cast<const Table53Data*>(DataTables::getRowByGlobalIdOfTable(id, 53)) : nullptr;
        // A slot of -1 makes the row a pin, a slot of 0 or more an emote.
        if (row != nullptr && (row->emoteSlot < 0) == pins) {
            out.push_back(row);
        }
    }
}

} // namespace

void takeSelectedCharacter(BattlePlayerEntry& entry, const PlayerEntry& item, bool muted) {
    BattlePlayerEntry::SelectedCharacterRecord& record = entry.selectedRecord;
    record.characterRow = item.characterRow > 0 ? DataTables::getRowByGlobalId(item.characterRow) : nullptr;
    playerEntryTakeRows(record.emoteRows, item.rowTable.get(), false);
    playerEntryTakeRows(record.pinRows, item.rowTable.get(), true);
    entry.selectedRecordSent = true;
    entry.emotesMuted = muted;
    // The skin the player chose for the character, when it is a skin that dresses it.
    const GameData* skin = item.skinRow > 0 ? DataTables::getRowByGlobalIdOfTable(item.skinRow, 29) : nullptr;
    // The test reads record.characterRow, so that must be set first. When it fails, the entry's
    // chosenSkin keeps its earlier value.
    if (skin != nullptr && skinDressesCharacter(skin, record.characterRow)) {
        entry.chosenSkin = skin;
    }
}

void takeSelectedCharacters(ClientBattleState& state, const std::vector<const BattleSetup*>& participants) {
    // The shorter list ends the walk, and a skipped participant does not shift the ones after it.
    for (size_t i = 0; i < participants.size() && i < state.players.size(); ++i) {
        BattlePlayerEntry* entry = state.players[i].get();
        const BattleSetup* participant = participants[i];
        if (entry != nullptr && participant != nullptr && !participant->players.empty()) {
            takeSelectedCharacter(*entry, participant->players.front(), participant->flagA);
        }
    }
}

} // namespace ql
