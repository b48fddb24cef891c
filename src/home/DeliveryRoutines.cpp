/*
 * Walks the data tables and turns the matching rows into changes of the player's home. Counts,
 * score lists and owned items go into the PlayerState; score heads, unlocked rows and the
 * excluded-row set go into the HomeSettings that getProgress returns. The larger routines build on
 * the small ones: both character routines go through grantCharacterBase, and deliverScoreTotal
 * reaches its target through deliverCharacterScore. Values are stored first and the player's
 * listener and the progress record are told afterwards, so a listener reads the new state. Both
 * pointers can be null, and a routine tests each one before using it.
 */
#include "home/DeliveryRoutines.h"

#include <algorithm>
#include <climits>
#include <vector>

#include "core/Log.h"
#include "core/String.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/rows/CharacterData.h"
#include "data/rows/Table23Data.h"
#include "data/rows/Table28Data.h"
#include "data/rows/Table52Data.h"
#include "data/rows/Table62Data.h"
#include "data/rows/Table68Data.h"
#include "home/CharacterOrder.h"
#include "home/HomeCommands.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/HomeSettings.h"
#include "home/HomeWire.h"
#include "home/RowSetPlacement.h"
#include "home/IndexedValueTable.h"
#include "home/PlayerState.h"
#include "home/WellKnownRows.h"

namespace ql {

namespace {

// A table that is not loaded counts as empty, so the index loops below simply do not run for it.
int rowCountOf(int table) {
    const DataTable* t = DataTables::getTable(table);
    return t != nullptr ? t->rowCount() : 0;
}

const GameData* rowOf(int table, int i) {
    const DataTable* t = DataTables::getTable(table);
    return t != nullptr ? t->rowAt(i) : nullptr;
}

// A character without a base entry in table 23 counts as not held, as does one whose count is zero
// or negative.
bool holdsCharacterBase(const PlayerState& state, const GameData* character) {
    const Table23Data* base = findBaseTable23Row(character);
    return base != nullptr && state.getCount(base) > 0;
}

// The character a table-52 or table-68 row belongs to, and the group column of such rows (Int1, also
// the first ordering column of table 52): the row set's own readers.
const GameData* characterOfVariant(const GameData* row) { return row_set::ownerRowOf(row); }
int32_t groupOf(const GameData* row) { return row_set::indexColumnOf(row); }

// An empty character list means the choice is open to every character. Otherwise the list must
// hold this very row: rows are compared by address, so the caller has to pass the row object of
// the data tables and not a copy.
bool choiceAppliesTo(const Table62Data& choice, const GameData* character) {
    if (choice.characters.isEmpty()) {
        return true;
    }
    for (int i = 0; i < choice.characters.count(); ++i) {
        if (choice.characters.rowAt(i) == character) {
            return true;
        }
    }
    return false;
}

// Decides whether a base entry's character takes part in an unlock pass. Filter 0 and any unlisted
// number let every character through.
bool passesFilter(const HomeLogic& logic, const Table23Data& base, const GameData* character, int filter) {
    switch (filter) {
    case 1: return HomeLogic::isRowOfListedClass(character);
    case 2: return isRowClass6(character);
    case 3: {
        const HomeSettings* progress = logic.getProgress();
        // Widened to 64 bits so that adding 1 to the largest track number cannot overflow. With a
        // newest track number of 7, next is 8: a class 6 entry whose Int3 is 8 is refused, while
        // one with 0 or 9 passes. Without progress next is 0, which refuses nobody, because an
        // Int3 of 0 is accepted by the test before it.
        const int64_t next = progress != nullptr ? int64_t{progress->getNewestTrackNumber()} + 1 : 0;
        return isRowClass6(character) && (base.getInt3() == 0 || base.getInt3() != next);
    }
    default: return true;
    }
}

// The plain change notification of the progress record.
void tellChanged(HomeLogic& logic) { logic.getProgressRecord().notify(ProgressChange::kChanged); }

// The player's listener and then the progress record hear of a row added to the excluded-row set.
void announceRow(HomeLogic& logic, const GameData* row) {
    // The player's listener is skipped when there is no player state, but the progress record
    // still hears of the row.
    if (PlayerState* state = logic.getPlayerState(); state != nullptr) {
        state->getListener().onRowAnnounced(row);
    }
    logic.getProgressRecord().notifyRowAdded(row);
}

// Adds the row to the excluded-row set and announces it when it was not in it.
void addAndAnnounce(HomeLogic& logic, const GameData* row) {
    // A row already in the set stays silent, so running the same delivery twice announces it once.
    if (addToExcludedSet(logic, row)) {
        announceRow(logic, row);
    }
}

// The cached row's count may have changed: the player's listener and the progress record, (no row, 1).
void tellCachedRowCount(HomeLogic& logic) {
    if (PlayerState* state = logic.getPlayerState(); state != nullptr) {
        state->getListener().onCachedRowCountChanged(nullptr, 1);
    }
    logic.getProgressRecord().notify(ProgressChange::kCachedRowCount, 0, 1);
}

// A text line of the score-total delivery for the screens, and for the debug log when asked.
void tellText(HomeLogic& logic, const String& line, bool alsoLog) {
    logic.getProgressRecord().notifyText(line);
    if (alsoLog) {
        debugLog(line);
    }
}

} // namespace

void grantCharacterBase(HomeLogic& logic, const GameData* character) {
    const PlayerState* state = logic.getPlayerState();
    const Table23Data* base = findBaseTable23Row(character);
    if (state == nullptr || base == nullptr) {
        return;
    }
    // The guard keeps the unit's amount positive. A count of 0 asks for 1 and a count of -2 asks
    // for 3, which brings the total to 1 in both cases.
    const int32_t held = state->getCount(base);
    if (held < 1) {
        GrantUnit unit;
        unit.type = 1;
        // The subtraction runs in 64 bits because 1 minus a very negative count exceeds int32; the
        // result is then capped at INT32_MAX. No lower bound is needed, since held is below 1
        // here.
        unit.amount = static_cast<int32_t>(std::min<int64_t>(1 - int64_t{held}, INT32_MAX));
        unit.row = character;
        unit.reason = 3;
        applyGrantUnit(logic, unit, true);
    }
}

// False covers three cases: no progress, a null row, and a row already in the set. Nobody is
// notified here; addAndAnnounce is the variant that tells the listeners.
bool addToExcludedSet(HomeLogic& logic, const GameData* row) {
    HomeSettings* progress = logic.getProgress();
    if (progress == nullptr || row == nullptr || progress->isExcludedRow(row)) {
        return false;
    }
    // The list is created on the first addition, so code that reads rowPairLists must expect null
    // while nothing has been added.
    if (progress->rowPairLists == nullptr) {
        progress->rowPairLists = std::make_unique<std::vector<std::unique_ptr<RowPairList>>>();
    }
    // The progress owns the new entry, while entry->row only points at a row of the data tables.
    auto entry = std::make_unique<RowPairList>();
    entry->row = row;
    progress->rowPairLists->push_back(std::move(entry));
    return true;
}

// Works only for tables 52 and 68, the ones whose rows have the owner and group columns read here;
// any other table gives 0. The rows are added without an announcement.
int addGroupRowsToExcludedSet(HomeLogic& logic, int table, int32_t group, const GameData* character) {
    const PlayerState* state = logic.getPlayerState();
    if (state == nullptr || (table != 52 && table != 68)) {
        return 0;
    }
    int added = 0;
    for (int i = 0; i < rowCountOf(table); ++i) {
        const GameData* row = rowOf(table, i);
        if (row == nullptr || row->getTableId() != table || groupOf(row) != group) {
            continue;
        }
        const GameData* owner = characterOfVariant(row);
        // A row without an owner is taken when no character is asked for, since there is nobody
        // who would have to be held. When a character is given, such a row fails the first test,
        // because its null owner differs from the character.
        if ((character != nullptr && owner != character) || (owner != nullptr && !holdsCharacterBase(*state, owner))) {
            continue;
        }
        added += addToExcludedSet(logic, row) ? 1 : 0;
    }
    return added;
}

void deliverCachedRowCount(HomeLogic& logic, int32_t amount) {
    PlayerState* state = logic.getPlayerState();
    if (state == nullptr) {
        return;
    }
    // Amounts outside the range are pulled to its ends: -3 stores 0 and 9 stores 5.
    state->setCachedRowCount(std::clamp(amount, 0, 5), 3);
    tellCachedRowCount(logic);
}

void addCharacterChoices(HomeLogic& logic, const GameData* character, bool selectFirstTwo) {
    HomeContext* context = logic.getHomeContext();
    if (context == nullptr || character == nullptr) {
        return;
    }
    int32_t applying = 0; // the choices that apply so far: the first goes to slot 0, the second to slot 1
    for (int i = 0; i < rowCountOf(62); ++i) {
        const GameData* row = rowOf(62, i);
        if (row == nullptr || row->getTableId() != 62 || !choiceAppliesTo(*static_cast<const Table62Data*>(row), character)) {
            continue;
        }
        // The record is looked up, and created if missing, only once a choice applies, so a
        // character without choices gets no empty record.
        RowGroup* group = context->findRowGroup(character, true);
        if (group == nullptr) {
            return; // the gear list cannot grow (reported): no choice can be kept
        }
        RowGroup& record = *group;
        if (std::find(record.rows.begin(), record.rows.end(), row) == record.rows.end()) {
            record.rows.push_back(row);
            context->getListener()->onChoiceAdded(character, row);
        }
        // The slot follows the choice's position among all applying choices, whether or not it was
        // just added. With A, B and C applying in table order, A aims at slot 0, B at slot 1 and C
        // is only added to the rows.
        const int32_t slot = applying++;
        if (!selectFirstTwo || slot > 1) {
            continue;
        }
        // A reference to the slot itself, so the assignment below writes into the record. A
        // selection that is already there is kept and no onSelectionStored is sent for it.
        const GameData*& selected = slot == 0 ? record.second : record.third;
        if (selected == nullptr) {
            selected = row;
            context->getListener()->onSelectionStored(character, row, slot);
        }
    }
}

void addGearChoices(HomeLogic& logic, const GameData* character) {
    HomeContext* context = logic.getHomeContext();
    if (context == nullptr || character == nullptr) {
        return;
    }
    RowGroup* record = nullptr;
    int32_t slot = -1;
    for (int i = 0; i < rowCountOf(62); ++i) {
        const GameData* row = rowOf(62, i);
        if (row == nullptr || row->getTableId() != 62 || !choiceAppliesTo(*static_cast<const Table62Data*>(row), character)) {
            continue;
        }
        if (record == nullptr) {
            record = context->findRowGroup(character, true);
            if (record == nullptr) {
                return; // the gear list cannot grow (reported): no choice can be kept
            }
            // Decided once, at the first applying choice, before this pass has changed the record.
            // An occupied slot 0 is therefore never overwritten here.
            slot = record->second != nullptr ? 1 : 0;
        }
        // A choice the record already holds neither changes the selection nor uses up a slot.
        if (std::find(record->rows.begin(), record->rows.end(), row) != record->rows.end()) {
            continue;
        }
        // Each newly added choice is also selected at once. With slot 0 empty and A, B and C new,
        // A goes to slot 0, B to slot 1, and C then replaces B in slot 1; all three stay in the
        // rows.
        record->rows.push_back(row);
        (slot == 0 ? record->second : record->third) = row;
        context->getListener()->onChoiceStoredAndSelected(character, row, slot);
        slot = 1;
    }
}

void deliverCharacterScore(HomeLogic& logic, const GameData* character, int32_t amount) {
    PlayerState* state = logic.getPlayerState();
    if (state == nullptr || character == nullptr) {
        return;
    }
    // The old total and old value are read before the lists change, because onScoreAdded reports
    // them at the end.
    const int32_t oldTotal = state->sumCharacterValues();
    const int32_t oldValue = state->getListValue(1, character);
    const int32_t value = home_wire::addSaturating(oldValue, amount);
    state->setListValue(1, character, value, 3);
    // List 2 only rises. With a score of 100 and an amount of 50, a best of 120 becomes 150 while
    // a best of 200 stays.
    if (state->getListValue(2, character) < value) {
        state->setListValue(2, character, value, 3);
    }
    if (HomeSettings* progress = logic.getProgress(); progress != nullptr) {
        const int32_t total = state->sumCharacterValues();
        int32_t& best = progress->headValues[HomeSettings::kBestScoreTotal];
        int32_t& score = progress->headValues[HomeSettings::kScoreTotal];
        int32_t& valueE = progress->headValues[HomeSettings::kValueE];
        best = std::max(best, total);
        // This test needs the previous score total, so it must come before score is overwritten.
        // With score 900 and valueE 950, a total of 1000 lifts valueE to 1000, while a total of
        // 920 leaves it at 950.
        if (score < total && valueE < total) {
            valueE = total;
        }
        // Unlike the best total, the score total follows the sum in both directions, so a negative
        // amount can lower it.
        score = total;
    }
    state->getListener().onScoreAdded(character, oldValue, oldTotal);
    tellChanged(logic);
}

bool deliverScoreTotal(HomeLogic& logic, const GameData* character, int32_t target) {
    PlayerState* state = logic.getPlayerState();
    HomeSettings* progress = logic.getProgress();
    if (state == nullptr) {
        return false;
    }
    // The target must match a tier threshold, and this is checked before any change, so a refused
    // target leaves the score alone.
    const TierRow* tier = logic.getTierTable().tierWithThreshold(6, 0, target);
    if (progress == nullptr || tier == nullptr) {
        tellText(logic, String::format("home: no score tier at %d", target), true);
        return false;
    }
    // Only the shortfall is added, all of it to the one character: a target of 500 with a total of
    // 420 adds 80. A total already at or above the target is left as it is.
    const int32_t total = state->sumCharacterValues();
    if (target > total) {
        deliverCharacterScore(logic, character, static_cast<int32_t>(int64_t{target} - total));
    }
    // The claimed mark is the tier's level plus 2, so level 5 stores 7. It is only ever raised
    // here: delivering a lower threshold later takes the other branch and keeps the mark.
    const int32_t claimed = home_wire::addSaturating(tier->level, 2);
    int32_t& progressValue = progress->headValues[HomeSettings::kKind6Progress];
    if (progressValue < claimed) {
        progressValue = claimed;
        state->getListener().onScoreTiersClaimed(claimed);
        tellChanged(logic);
        tellText(logic, String::format("home: score tiers claimed up to %d", target), false);
    } else {
        tellText(logic, String::format("home: score tiers already claimed up to %d", progressValue), true);
    }
    // True means that the target was a valid threshold, even when its tiers had been claimed
    // before.
    return true;
}

void deliverCharacter(HomeLogic& logic, const GameData* character, bool allIn) {
    PlayerState* state = logic.getPlayerState();
    if (state == nullptr) {
        return;
    }
    // Without a given character the first entry of the player's derived list 1 is used; if that
    // list is empty, nothing is delivered.
    if (character == nullptr) {
        const std::vector<const GameData*> missing = state->collectDerivedList(1);
        character = missing.empty() ? nullptr : missing.front();
    }
    if (character == nullptr || findBaseTable23Row(character) == nullptr) {
        return;
    }
    if (allIn) {
        logic.setCharacterLevel(character, logic.getTierTable().maxLevel(), 3);
    }
    grantCharacterBase(logic, character);
    if (allIn) {
        HomeSettings* progress = logic.getProgress();
        for (int i = 0; i < rowCountOf(23); ++i) {
            const auto* item = DataTables::getRowAs<Table23Data>(23, i);
            // Disabled items and items already owned are passed over, so a repeated delivery marks
            // nothing twice.
            if (item != nullptr && (item->getKind() == 4 || item->getKind() == 5) &&
                item->getReferencedRow().get() == character && !item->isDisabled() && !state->isItemOwnedState(item)) {
                state->markItemOwned(item);
                if (progress != nullptr) {
                    progress->addUnlockedRow(item);
                }
            }
        }
        // The character's table-52 rows of a kind (category) above 0, then all its table-68 rows.
        for (int table : {52, 68}) {
            for (int i = 0; i < rowCountOf(table); ++i) {
                const GameData* row = rowOf(table, i);
                // The table id is tested before the cast, and the kind column is read only for
                // table 52, because a table-68 row is not a Table52Data.
                if (row != nullptr && row->getTableId() == table && characterOfVariant(row) == character &&
                    (table == 68 || static_cast<const Table52Data*>(row)->keyword2Code > 0)) {
                    addAndAnnounce(logic, row);
                }
            }
        }
        tellCachedRowCount(logic);
    }
    tellChanged(logic);
}

// Table 23 holds both base entries (kind 0) and items (kinds 4 and 5), so a single pass handles
// characters and their items; entries of other kinds are ignored. The filter applies to base
// entries only: with allIn and items, the items of characters it refuses still become owned.
void deliverUnlockCharacters(HomeLogic& logic, const UnlockOptions& options) {
    PlayerState* state = logic.getPlayerState();
    if (state == nullptr) {
        return;
    }
    HomeSettings* progress = logic.getProgress();
    for (int i = 0; i < rowCountOf(23); ++i) {
        const auto* entry = DataTables::getRowAs<Table23Data>(23, i);
        if (entry == nullptr) {
            continue;
        }
        const GameData* character = entry->getReferencedRow().get();
        if (entry->getKind() == 0) {
            if (character == nullptr || character == options.excluded ||
                !passesFilter(logic, *entry, character, options.filter)) {
                continue;
            }
            // Read before the base grant, so that the units of type 9 below are computed from the
            // count the character had on entry. A character not held before has 0 here, which
            // gives those units an amount of 1.
            const int32_t held = state->getCount(entry);
            grantCharacterBase(logic, character);
            if (options.allIn) {
                logic.setCharacterLevel(character, logic.getTierTable().maxLevel(), 3);
                addCharacterChoices(logic, character, true);
            }
            if (options.extras && progress != nullptr) {
                // Each of the character's items the progress lacks comes as a grant unit of type 9 (its
                // notifications follow), and the progress owns it from then on.
                for (int j = 0; j < rowCountOf(29); ++j) {
                    const GameData* item = rowOf(29, j);
                    if (item != nullptr && progressOwnerOf(item) == character && !progress->ownsItem(item)) {
                        GrantUnit unit;
                        unit.type = 9;
                        unit.amount = static_cast<int32_t>(std::clamp<int64_t>(1 - int64_t{held}, INT32_MIN, INT32_MAX));
                        unit.row = character;
                        unit.secondRow = item;
                        unit.reason = 3;
                        applyGrantUnit(logic, unit, true);
                        progress->rowLists[HomeSettings::kOwnedItems].push_back(item);
                    }
                }
            }
        } else if ((entry->getKind() == 4 || entry->getKind() == 5) && !entry->isDisabled() && options.items &&
                   options.allIn && !state->isItemOwnedState(entry) && character != options.excluded) {
            state->markItemOwned(entry);
            if (progress != nullptr) {
                progress->addUnlockedRow(entry);
            }
        }
    }
    if (options.allIn) {
        deliverCachedRowCount(logic, 5);
        // This pass does not consult the filter either, nor whether a character is held: rows of
        // every character join the set, except those of the excluded one.
        for (int table : {52, 68, 28, 76}) {
            for (int i = 0; i < rowCountOf(table); ++i) {
                const GameData* row = rowOf(table, i);
                // Rows of tables 52 and 68 with a negative group are left out; tables 28 and 76
                // have no such condition.
                if (row == nullptr || row->getTableId() != table || ((table == 52 || table == 68) && groupOf(row) < 0)) {
                    continue;
                }
                // Table 28 keeps its character in a column of its own, so it needs its own reader.
                // For table 76 the owner is not used, and its rows join even when a character is
                // excluded.
                const GameData* owner = table == 28 ? static_cast<const GameData*>(static_cast<const Table28Data*>(row)->getCharacter().get())
                                                    : characterOfVariant(row);
                if (table != 76 && options.excluded != nullptr && owner == options.excluded) {
                    continue;
                }
                addAndAnnounce(logic, row);
            }
        }
        state->setCachedRowCount(5, 3);
        tellCachedRowCount(logic);
    }
    tellChanged(logic);
}

} // namespace ql
