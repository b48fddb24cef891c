/*
 * Builds one loadout per character of a roster for a local battle, from the player's own rows, the
 * home's selections and two process-wide flags. The fixed-loadout flag sets one level for all and
 * fills gaps from the data table; the second-entry flag decides whether the kind 5 row is filled.
 * Both flags must be set before buildLocalBattleLoadouts runs, as it reads them once at its start.
 */
#include "app/LocalBattleLoadouts.h"

#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table23Data.h"
#include "home/HomeContext.h"
#include "home/PlayerState.h"

namespace ql {

namespace {
constexpr int32_t kFirstEntryKind = 4;
constexpr int32_t kSecondEntryKind = 5;
constexpr int kEntryTable = 23;

bool& fixedLoadoutFlag() {
    static bool flag = false;
    return flag;
}

bool& secondEntryFlag() {
    static bool flag = false;
    return flag;
}
} // namespace

bool isLocalFixedLoadoutSet() { return fixedLoadoutFlag(); }
void setLocalFixedLoadout(bool set) { fixedLoadoutFlag() = set; }
bool isLocalSecondEntrySet() { return secondEntryFlag(); }
void setLocalSecondEntry(bool set) { secondEntryFlag() = set; }

const GameData* defaultEntryOfKind(const GameData* character, int32_t kind) {
    DataTable* table = DataTables::getTable(kEntryTable);
    // The row class is checked because the loop casts each row to Table23Data without a further
    // test.
    if (character == nullptr || table == nullptr || table->getRowClassId() != rowClassId<Table23Data>()) {
        return nullptr;
    }
    for (int i = 0; i < table->rowCount(); ++i) {
        const auto* row = static_cast<const Table23Data*>(table->rowAt(i));
        // The first enabled row in table order wins. A row belongs to the character when it
        // references that very object, compared by pointer.
        if (row != nullptr && row->getParam() == kind && !row->isDisabled() &&
            static_cast<const GameData*>(row->getReferencedRow().get()) == character) {
            return row;
        }
    }
    return nullptr;
}

std::vector<LocalBattleLoadout> buildLocalBattleLoadouts(const std::vector<const GameData*>& roster,
                                                         const PlayerState* player, const HomeContext* context,
                                                         const TeamRoom::Member* selection) {
    const bool fixed = isLocalFixedLoadoutSet();
    const bool second = isLocalSecondEntrySet();
    std::vector<LocalBattleLoadout> loadouts;
    for (const GameData* character : roster) {
        // Null roster entries are skipped, so the result can be shorter than the roster and its
        // indexes need not match.
        if (character == nullptr) {
            continue;
        }
        LocalBattleLoadout loadout;
        loadout.character = character;
        // The room member's picks count only in fixed mode and only for the character that member
        // has chosen.
        const bool selected = fixed && selection != nullptr && selection->characterRow == character;
        const auto entry = [&](int32_t kind) -> const GameData* {
            if (selected) {
                if (const GameData* chosen = selection->itemRows[kind == kFirstEntryKind ? 0 : 1]) {
                    return chosen;
                }
            }
            const GameData* owned = player != nullptr ? player->findTable23Row(kind, character) : nullptr;
            // The order is the member's pick, then the player's own row, then, in fixed mode only,
            // the table's default. With fixed set, an empty itemRows[1] and no owned row, kind 5
            // gets defaultEntryOfKind's result, which may be null.
            return owned != nullptr || !fixed ? owned : defaultEntryOfKind(character, kind);
        };
        // Fixed mode ignores the player's level; otherwise a missing player gives 0.
        loadout.level = fixed ? kFixedLoadoutLevel : player != nullptr ? player->getLevel(character) : 0;
        loadout.kind4Row = entry(kFirstEntryKind);
        loadout.kind5Row = second ? entry(kSecondEntryKind) : nullptr;
        if (context != nullptr) {
            for (int32_t slot = 0; slot < 2; ++slot) {
                const GameData* choice = context->findSelectedForRow(character, slot);
                // Each selection pairs the chosen row with 1 when the character's selection
                // contains it, else 0. Without a context both pairs keep their defaults.
                loadout.selections[static_cast<size_t>(slot)] = {choice, context->selectionContains(character, choice) ? 1 : 0};
            }
        }
        loadouts.push_back(loadout);
    }
    return loadouts;
}

} // namespace ql
