/*
 * Turns the text lists of a table-21 row into character references and owned amounts.
 * createReferences() empties both lists and fills them again from the cells, so repeated passes do
 * not pile up entries; reset(), prepare() and the destructor release the amounts through
 * clearAmounts(). Characters1 and Character bypass this state and are looked up at each call.
 */
#include "data/rows/Table21Data.h"

#include "data/DataTables.h"
#include "data/rows/EntryRowClasses.h"

namespace ql {

using namespace table21_texts;

namespace {

using Def = ColumnDef<Table21Data>;
constexpr int kCharacterTable = 16;
constexpr int kAmountRowTable = 5;

// The character names of a list cell, untrimmed. An empty cell is one empty name, which finds no
// character: its list holds one null entry.
StringArray characterNames(const String& text) { return splitString(text, String(kCharacterSeparator), false); }

} // namespace

const ColumnDef<Table21Data> Table21Data::kColumnDefs[] = {
    Def::cell(kCharacters1, CsvColumnType::Text), Def::cell(kInt1, CsvColumnType::Int),
    Def::cell(kText1, CsvColumnType::Text),       Def::cell(kCharacters2, CsvColumnType::Text),
    Def::cell(kInt2, CsvColumnType::Int),         Def::cell(kText2, CsvColumnType::Text),
    Def::cell(kInt3, CsvColumnType::Int),         Def::cell(kText3, CsvColumnType::Text),
    Def::cell(kInt4, CsvColumnType::Int),         Def::cell(kInt5, CsvColumnType::Int),
    Def::cell(kCharacter, CsvColumnType::Text),   Def::cell(kInt6, CsvColumnType::Int),
    Def::cell(kInt7, CsvColumnType::Int),         Def::cell(kInt8, CsvColumnType::Int),
    Def::cell(kText4, CsvColumnType::Text),       Def::cell(kAmounts, CsvColumnType::Text),
};
ColumnTable<Table21Data, kColumnCount> Table21Data::sColumns(Table21Data::kColumnDefs, kColumnNames);

// Each entry must come from new and stand in the list once, since a duplicate would be deleted
// twice.
void clearRowAmountList(Array<RowAmount*>& list) {
    for (int i = list.count() - 1; i >= 0; --i) {
        if (RowAmount* entry = list[i]) {
            entry->reset();
            delete entry;
        }
    }
    list.resize(0);
}

Table21Data::~Table21Data() {
    // The unique_ptr frees the array but not the RowAmounts its raw pointers refer to, so they are
    // deleted here first.
    clearAmounts();
}

void Table21Data::reset() {
    GameData::reset();
    characters.clear();
    clearAmounts();
}

void Table21Data::prepare() {
    GameData::prepare();
    characters.clear();
    clearAmounts();
}

void Table21Data::clearAmounts() {
    // amounts is null before the first pass and after an earlier clearing, so repeated calls are
    // allowed. Pointers taken from getAmounts() dangle afterwards.
    if (amounts != nullptr) {
        clearRowAmountList(*amounts);
        amounts.reset();
    }
}

void Table21Data::createReferences() {
    GameData::createReferences();
    sColumns.beginRow(*this);

    characters.clear();
    const StringArray names = characterNames(sColumns.cellText(*this, kCharacters2));
    for (const String& name : names) {
        entry_rows::resolveInto(characters, *this, name, kCharacterTable, false);
    }

    clearAmounts();
    const StringArray parts = splitString(sColumns.cellText(*this, kAmounts), String(kAmountSeparator), false);
    // Created even when the cell holds no pair, so after a pass getAmounts() gives a list,
    // possibly empty, and not null.
    amounts = std::make_unique<Array<RowAmount*>>();
    // Integer division drops an unpaired last part: 5 parts make 2 pairs, read from parts 0 to 3.
    const int pairs = parts.count() / 2;
    amounts->reserve(pairs);
    for (int k = 0; k < pairs; ++k) {
        // The lookup result is not tested: an entry is added for every pair, so entry k always
        // belongs to parts 2k and 2k + 1.
        GameData* row = DataTables::findInTable(parts[2 * k], kAmountRowTable, nullptr);
        amounts->add(new RowAmount(row, parts[2 * k + 1].toInt()));
    }
}

// Splits the cell and looks up every name on each call, so a caller that loops should hold on to
// the returned list.
RowRefList<CharacterData> Table21Data::getCharacterList() const {
    RowRefList<CharacterData> list;
    const StringArray names = characterNames(sColumns.cellText(*this, kCharacters1));
    for (const String& name : names) {
        entry_rows::resolveInto(list, *this, name, kCharacterTable, false);
    }
    return list;
}

RowRef<CharacterData> Table21Data::getCharacter() const {
    RowRef<CharacterData> ref;
    entry_rows::resolve(ref, *this, sColumns.cellText(*this, kCharacter), kCharacterTable, false);
    return ref;
}

Table21Data* findInTable21(const String& name, const GameData* requester) {
    return DataTables::findInTableAs<Table21Data>(name, 21, requester);
}

} // namespace ql
