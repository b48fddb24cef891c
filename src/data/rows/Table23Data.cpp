/*
 * Fills the members of table-23 rows during the reference pass and answers searches over those
 * rows. createReferences reads the bound columns first, then resolves Target by the kind just read
 * and runs the Keyword1 and Int4 checks; the remaining columns are read from their cells on
 * demand. reset, prepare and createReferences each mark one shared index of base entries as stale,
 * and the next findBaseTable23Row rebuilds it. Entry values pass through a replaceable function
 * pointer, with the row's own amounts as the fallback.
 */
#include "data/rows/Table23Data.h"

#include <unordered_map>

#include "core/Log.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/rows/EntryRowClasses.h"

namespace ql {

using namespace table23_texts;

namespace {

using Def = ColumnDef<Table23Data>;
constexpr int kCharacterTable = 16;
constexpr int kTable20 = 20;
constexpr int kTable50 = 50;
// Param values whose entries need an Int4 of at least 1.
constexpr int kParamNeedingInt4A = 4;
// isSkin tests the same two values, so the entries that need an Int4 are exactly the skin entries;
// change both places together.
constexpr int kParamNeedingInt4B = 5;

// Null until a function is installed; computeEntryValue tests it on every call.
EntryValueFunction gEntryValueFunction = nullptr;

// The base entries of the characters, by character row; rebuilt on the first lookup after any row of
// table 23 changed (a reference pass, a reset).
struct BaseEntryIndex {
    // Borrowed pointers on both sides: the map owns no row, and its contents may be stale whenever
    // current is false.
    std::unordered_map<const GameData*, Table23Data*> entries;
    bool current = false;
};

BaseEntryIndex& baseEntryIndex() {
    static BaseEntryIndex index;
    return index;
}

// Only drops the flag, which keeps it cheap when every row of a pass calls it. The old map stays
// in place, unread, until the next lookup clears it.
void invalidateBaseEntries() {
    baseEntryIndex().current = false;
}

} // namespace

// The definitions stand in the order of QL_TABLE23_COLUMNS; a new column goes to the same position
// in both. A character miss is silent here because createReferences reports it with its own
// message.
const ColumnDef<Table23Data> Table23Data::kColumnDefs[] = {
    referenceColumn<&Table23Data::character>(kCharacter, kCharacterTable).silentMiss(),
    referenceColumn<&Table23Data::linkedEntry>(kLinkedEntry, 23).silentMiss(),
    keywordColumn<&Table23Data::kind>(kKind, kKinds),
    valueColumn<&Table23Data::param>(kParam),
    // Read after the character and target checks (readKeyword1), so that its report follows theirs.
    Def::cell(kKeyword1, CsvColumnType::Text),
    valueColumn<&Table23Data::int1>(kInt1),
    Def::cell(kInt2, CsvColumnType::Int),
    valueColumn<&Table23Data::amount>(kAmount),
    valueColumn<&Table23Data::amount2>(kAmount2),
    valueColumn<&Table23Data::amount3>(kAmount3),
    Def::cell(kTarget, CsvColumnType::Text),
    Def::cell(kText1, CsvColumnType::Text),
    Def::cell(kText2, CsvColumnType::Text),
    Def::cell(kText3, CsvColumnType::Text),
    Def::cell(kText4, CsvColumnType::Text),
    Def::cell(kText5, CsvColumnType::Text),
    Def::cell(kText6, CsvColumnType::Text),
    Def::cell(kInt3, CsvColumnType::Int),
    Def::cell(kFlag1, CsvColumnType::Bool),
    Def::cell(kDisabled, CsvColumnType::Bool),
    Def::cell(kFlag2, CsvColumnType::Bool),
    Def::cell(kFlag3, CsvColumnType::Bool),
    Def::cell(kInt4, CsvColumnType::Int),
    Def::cell(kSkinProjectile1, CsvColumnType::Text),
    Def::cell(kSkinProjectile2, CsvColumnType::Text),
    Def::cell(kSkinExplosion, CsvColumnType::Text),
    Def::cell(kSkinObject, CsvColumnType::Text),
    // The card stat columns came later than the rest: files without them read growth 0 and base 0.
    Def::cell(kStep1, CsvColumnType::Int).unchecked(),
    Def::cell(kStep2, CsvColumnType::Int).unchecked(),
    Def::cell(kStep3, CsvColumnType::Int).unchecked(),
    Def::cell(kAmount4, CsvColumnType::Int).unchecked(),
    // The gadget columns came later still: files without them hold no gadget entry.
    Def::cell(kGadgetType, CsvColumnType::Text).unchecked(),
    Def::cell(kGadgetEffect, CsvColumnType::Text).unchecked(),
    Def::cell(kGadgetUses, CsvColumnType::Int).unchecked(),
    Def::cell(kGadgetFull, CsvColumnType::Int).unchecked(),
    Def::cell(kIconFile, CsvColumnType::Text).unchecked(),
    Def::cell(kIconExport, CsvColumnType::Text).unchecked(),
    Def::cell(kGadgetTargeting, CsvColumnType::Int).unchecked(),
    Def::cell(kGadgetRadius, CsvColumnType::Int).unchecked(),
    Def::cell(kGadgetValue, CsvColumnType::Int).unchecked(),
    Def::cell(kGadgetMode, CsvColumnType::Int).unchecked(),
    Def::cell(kGadgetShot, CsvColumnType::Text).unchecked(),
    Def::cell(kGadgetEffectOther, CsvColumnType::Text).unchecked(),
    Def::cell(kGadgetAttackLength, CsvColumnType::Int).unchecked(),
    // Later again: files without it exclude no entry.
    Def::cell(kExcluded, CsvColumnType::Bool).unchecked(),
    // Later again: files without it give the skin no streak shot.
    Def::cell(kSkinProjectile3, CsvColumnType::Text).unchecked(),
    // Later again: files without it give the skin no character of its own.
    Def::cell(kSkinCharacter, CsvColumnType::Text).unchecked(),
};
// Defined after kColumnDefs, which it takes, since objects of one source file are initialized in
// the order of their definitions.
ColumnTable<Table23Data, kColumnCount> Table23Data::sColumns(Table23Data::kColumnDefs, kColumnNames);

Table23Data::Table23Data(DataTable* table) : GameData(table) {
    markPreparedByConstructor(); // the members start at the values prepare() gives them
}

// keyword1Index and the two targets are bound to no column definition, so resetMembers does not
// reach them and they are cleared by hand. A new member of that sort needs a line here and in
// prepare.
void Table23Data::reset() {
    GameData::reset();
    sColumns.resetMembers(*this);
    keyword1Index = 0;
    target20.clear();
    target50.clear();
    invalidateBaseEntries();
}

void Table23Data::prepare() {
    GameData::prepare();
    sColumns.resetMembers(*this);
    keyword1Index = 0;
    target20.clear();
    target50.clear();
    invalidateBaseEntries();
}

// The column members must be read first: kind selects the target table below, and checkInt4
// depends on param.
void Table23Data::createReferences() {
    GameData::createReferences();
    sColumns.beginRow(*this);
    invalidateBaseEntries();
    // Character, linked entry, kind (silent: unknown words give 0), Param, Int1 and the amounts.
    sColumns.readMembers(*this);
    if (!character.isSet()) {
        reportError(String::format(kMissingCharacter, getName().c_str()));
    }

    const String& target = sColumns.cellText(*this, kTarget);
    // At most one target is resolved per row. For any other kind both stay as prepare cleared
    // them, and the Target cell is not looked at.
    if (kind == kTargetTable50Kind) {
        entry_rows::resolve(target50, *this, target, kTable50, true);
    } else if (kind == kTargetTable20Kind) {
        entry_rows::resolve(target20, *this, target, kTable20, true);
    }
    readKeyword1();
    checkInt4();
}

// Keyword1 is defined as a plain text column, so the vocabulary is attached to a local copy of its
// info and the shared definition stays unchanged. "Epic" gives 3; "epic" is a miss, because the
// words are compared exactly.
void Table23Data::readKeyword1() {
    // A miss (an empty cell too) is reported and gives 0; a file without the column was reported once.
    keyword1Index = 0;
    const int column = sColumns[kKeyword1];
    if (column < 0) {
        return;
    }
    ColumnInfo info = sColumns.def(kKeyword1).info;
    info.keywords = &kKeyword1Texts;
    info.resetInt = 0;
    keyword1Index = CellReader(*this, this, column, kColumnNames[kKeyword1], info).keywordCode(0);
}

// Reports only; the row keeps its values. Param 4 with Int4 0 is reported, and so is Param 2 with
// Int4 3, while Param 2 with Int4 0 or -1 passes.
void Table23Data::checkInt4() const {
    const int32_t int4 = getInt4();
    if (param == kParamNeedingInt4A || param == kParamNeedingInt4B) {
        if (int4 < 1) {
            reportError(String::format(kInt4TooSmall, getName().c_str(), param, int4));
        }
    } else if (int4 > 0) {
        reportError(String::format(kInt4NotAllowed, getName().c_str(), param, int4));
    }
}

// For types above 1 the cell is not read at all.
bool Table23Data::getFlag2ForType(int type) const {
    return type <= 1 && sColumns.cellBool(*this, kFlag2);
}

// A value of 1250 gives 62, and -50 gives -2. The value is computed even when the flag then
// replaces it by 0, so an installed function runs in both cases.
int32_t Table23Data::getScaledValue(int type) const {
    const int32_t value = computeEntryValue(0, *this, type) / 20;
    return getFlag2ForType(type) ? 0 : value;
}

// ---- entry values ----

void setEntryValueFunction(EntryValueFunction function) {
    gEntryValueFunction = function;
}

// In the fallback, type 4 takes the default branch and gives amount, not the Amount4 column.
int32_t computeEntryValue(int32_t stepCount, const Table23Data& entry, int32_t valueType) {
    if (gEntryValueFunction != nullptr) {
        return gEntryValueFunction(stepCount, entry, valueType);
    }
    switch (valueType) {
    case 2:
        return entry.amount2;
    case 3:
        return entry.amount3;
    default:
        return entry.amount;
    }
}

// ---- lookups ----

Table23Data* findInTable23(const String& name, const GameData* requester) {
    return DataTables::findInTableAs<Table23Data>(name, 23, requester);
}

Table23Data* findTable23RowByLink(const GameData* row) {
    // The null test matters beyond the table lookup: an entry without a link returns null from
    // getLinkedEntry and would otherwise match a null row.
    const DataTable* table = row != nullptr ? DataTables::getTable(23) : nullptr;
    // The casts in the loop rely on this class check, as a table can hold rows of another class.
    if (table == nullptr || table->getRowClassId() != rowClassId<Table23Data>()) {
        return nullptr;
    }
    const int count = table->rowCount();
    for (int i = 0; i < count; ++i) {
        auto* entry = static_cast<Table23Data*>(table->rowAt(i));
        if (entry != nullptr && entry->getLinkedEntry() == row) {
            return entry;
        }
    }
    return nullptr;
}

Table23Data* findBaseTable23Row(const GameData* character) {
    if (character == nullptr) {
        return nullptr;
    }
    BaseEntryIndex& index = baseEntryIndex();
    if (!index.current) {
        // Cleared before the table is checked, so a missing table, or one of another row class,
        // leaves an empty index instead of old pointers.
        index.entries.clear();
        const DataTable* table = DataTables::getTable(23);
        if (table != nullptr && table->getRowClassId() == rowClassId<Table23Data>()) {
            const int count = table->rowCount();
            for (int i = 0; i < count; ++i) {
                auto* entry = static_cast<Table23Data*>(table->rowAt(i));
                // An unknown kind word also reads as 0, so a misspelt entry counts as a base entry
                // here and can take the place of a later one.
                if (entry != nullptr && entry->kind == 0 && entry->character.isSet()) {
                    // Keyed by row() and not get(), which is null while table 16 holds plain rows.
                    index.entries.emplace(entry->character.row(), entry); // the first entry of a character stays
                }
            }
        }
        // Set even when nothing was indexed: lookups then return null without another scan until a
        // row marks the index stale.
        index.current = true;
    }
    auto found = index.entries.find(character);
    return found != index.entries.end() ? found->second : nullptr;
}

// Scans the table on every call, without an index, so a caller that needs the result often should
// keep it in mind.
Table23Data* findSkinTable23Row(const GameData* character) {
    const DataTable* table = DataTables::getTable(23);
    if (character == nullptr || table == nullptr || table->getRowClassId() != rowClassId<Table23Data>()) {
        return nullptr;
    }
    const int count = table->rowCount();
    for (int i = 0; i < count; ++i) {
        auto* entry = static_cast<Table23Data*>(table->rowAt(i));
        // The pointer comparison comes first and rejects most rows before any cell is read. A skin
        // whose six replacement cells are all empty is passed over, and the search goes on to the
        // character's next skin.
        if (entry != nullptr && entry->character.row() == character && entry->isSkin() && !entry->isDisabled() &&
            (!entry->getSkinProjectile1().isEmpty() || !entry->getSkinProjectile2().isEmpty() || !entry->getSkinProjectile3().isEmpty() ||
             !entry->getSkinExplosion().isEmpty() || !entry->getSkinObject().isEmpty() ||
             !entry->getSkinCharacter().isEmpty())) {
            return entry;
        }
    }
    return nullptr;
}

} // namespace ql
