#include "battle_view/state/PlayerEntryCache.h"

#include <memory>

#include "battle_view/state/ClientBattleState.h"
#include "battle_view/state/DeviceBattleSetup.h"
#include "data/DataTables.h"
#include "data/GameData.h"

namespace ql {

std::vector<PlayerEntry>& playerEntryCache() {
    static std::vector<PlayerEntry> cache;
    return cache;
}

void clearPlayerEntryCache() { playerEntryCache().clear(); }

void buildRowList(PlayerEntry& entry, const std::vector<int32_t>& itemRows) {
    auto list = std::make_unique<PlayerEntry::RowList>();
    list->rows.assign(6, 0); // slot 0 unused, slots 1 to 5
    for (size_t slot = 1; slot <= 5 && slot - 1 < itemRows.size(); ++slot) {
        list->rows[slot] = itemRows[slot - 1];
    }
    entry.rowList = std::move(list);
}

namespace {

constexpr size_t kPlayerEntryRecordRows = 5;

void playerEntryTakeRows(std::vector<const GameData*>& out, const std::vector<int32_t>& ids, int table) {
    out.clear();
    for (int32_t id : ids) {
        if (out.size() >= kPlayerEntryRecordRows) {
            break;
        }
        const GameData* row = id > 0 ? (table > 0 ? DataTables::getRowByGlobalIdOfTable(id, table)
                                                  : DataTables::getRowByGlobalId(id))
                                     : nullptr;
        if (row != nullptr) {
            out.push_back(row);
        }
    }
}

} // namespace

void takeSelectedCharacter(BattlePlayerEntry& entry, const PlayerEntry& item, bool muted) {
    BattlePlayerEntry::SelectedCharacterRecord& record = entry.selectedRecord;
    record.characterRow = item.characterRow > 0 ? DataTables::getRowByGlobalId(item.characterRow) : nullptr;
    playerEntryTakeRows(record.emoteRows, item.rowTable != nullptr ? *item.rowTable : std::vector<int32_t>{}, 53);
    playerEntryTakeRows(record.pinRows, item.pinRows, 0);
    entry.selectedRecordSent = true;
    entry.emotesMuted = muted;
    // The skin the player chose for the character, when it is a skin that dresses it.
    const GameData* skin = item.skinRow > 0 ? DataTables::getRowByGlobalIdOfTable(item.skinRow, 29) : nullptr;
    if (skin != nullptr && skinDressesCharacter(skin, record.characterRow)) {
        entry.chosenSkin = skin;
    }
}

void takeSelectedCharacters(ClientBattleState& state, const std::vector<const BattleSetup*>& participants) {
    for (size_t i = 0; i < participants.size() && i < state.players.size(); ++i) {
        BattlePlayerEntry* entry = state.players[i].get();
        const BattleSetup* participant = participants[i];
        if (entry != nullptr && participant != nullptr && !participant->players.empty()) {
            takeSelectedCharacter(*entry, participant->players.front(), participant->flagA);
        }
    }
}

} // namespace ql
