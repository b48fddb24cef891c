/*
 * Gives access to the rows of table 47. Loading a row fills the members bound to reference columns
 * and splits the Properties text into a key and value map; the other columns are read from their
 * cells on request. The numbered lists and the lettered tile groups are both sets of parallel
 * columns: a count comes from the first column of the set, and the other getters read the same
 * index from its neighbours. Lists are looked up in a small array, groups by arithmetic on column
 * ids. An unknown list or group gives a count of 0, an empty text or the value 0.
 */
#include "data/rows/Table47Data.h"

#include "core/Array.h"
#include "data/CachedColumn.h"
#include "data/DataTables.h"
#include "data/RowArrayCells.h"

namespace ql {

using namespace table47_texts;

namespace {

using Def = ColumnDef<Table47Data>;

// One lasting object for the getters that return a reference but have no cell to refer to.
const String& emptyText() {
    static const String empty;
    return empty;
}

// The columns of list N (index N - 1): first text, second text, value; -1 where the list has none.
struct ListColumns {
    int text1;
    int text2;
    int value;
};

// List 8 has no value column and list 11 has only its first text; the -1 entries are what
// getListText2 and getListValue test for. Write the -1 out in new rows: a field left out would be
// filled with 0, which counts as a column id.
constexpr ListColumns kLists[Table47Data::kListCount] = {
    {kList1Text1, kList1Text2, kList1Value},
    {kList2Text1, kList2Text2, kList2Value},
    {kList3Text1, kList3Text2, kList3Value},
    {kList4Text1, kList4Text2, kList4Value},
    {kList5Text1, kList5Text2, kList5Value},
    {kList6Text1, kList6Text2, kList6Value},
    {kList7Text1, kList7Text2, kList7Value},
    {kList8Text1, kList8Text2, -1},
    {kList9Text1, kList9Text2, kList9Value},
    {kList10Text1, kList10Text2, kList10Value},
    {kList11Text1, -1, -1},
};

// Lists are numbered from 1, so list 1 is kLists[0] and list 11 is kLists[10]. List 0, negative
// numbers and numbers above kListCount give null, which each caller tests before using the
// columns.
const ListColumns* listColumns(int list) {
    return list >= 1 && list <= Table47Data::kListCount ? &kLists[list - 1] : nullptr;
}

} // namespace

// Two kinds of entry: cell entries, whose values stay in the table, and reference entries, which
// tie a column to a member and to the table its name is looked up in (12 for music, 29 for the
// three items, 16 for the character). The group columns come in threes, models, parts, steps, and
// go from J straight to L. That order matters, because table47GroupColumn computes ids from it.
const ColumnDef<Table47Data> Table47Data::kColumnDefs[] = {
    Def::cell(kFlag1, CsvColumnType::Bool).bareTypeReport(),
    Def::cell(kText1, CsvColumnType::Text).bareTypeReport(),
    Def::cell(kText2, CsvColumnType::Text).bareTypeReport(),
    Def::cell(kText3, CsvColumnType::Text).bareTypeReport(),
    Def::cell(kFlag2, CsvColumnType::Bool).bareTypeReport(),
    referenceColumn<&Table47Data::music>(kMusic, 12).bareTypeReport(),
    Def::cell(kText4, CsvColumnType::Text).bareTypeReport(),
    Def::cell(kNames1, CsvColumnType::Text).bareTypeReport(),
    Def::cell(kNames2, CsvColumnType::Text).bareTypeReport(),
    Def::cell(kText5, CsvColumnType::Text).bareTypeReport(),
    Def::cell(kList1Text1, CsvColumnType::Text).bareTypeReport(),
    Def::cell(kList1Text2, CsvColumnType::Text).bareTypeReport(),
    Def::cell(kList1Value, CsvColumnType::Int).bareTypeReport(),
    Def::cell(kList2Text1, CsvColumnType::Text).bareTypeReport(),
    Def::cell(kList2Text2, CsvColumnType::Text).bareTypeReport(),
    Def::cell(kList2Value, CsvColumnType::Int).bareTypeReport(),
    Def::cell(kList3Text1, CsvColumnType::Text).bareTypeReport(),
    Def::cell(kList3Text2, CsvColumnType::Text).bareTypeReport(),
    Def::cell(kList3Value, CsvColumnType::Int).bareTypeReport(),
    Def::cell(kList4Text1, CsvColumnType::Text).bareTypeReport(),
    Def::cell(kList4Text2, CsvColumnType::Text).bareTypeReport(),
    Def::cell(kList4Value, CsvColumnType::Int).bareTypeReport(),
    Def::cell(kList5Text1, CsvColumnType::Text).bareTypeReport(),
    Def::cell(kList5Text2, CsvColumnType::Text).bareTypeReport(),
    Def::cell(kList5Value, CsvColumnType::Int).bareTypeReport(),
    Def::cell(kText6, CsvColumnType::Text).bareTypeReport(),
    Def::cell(kText7, CsvColumnType::Text).bareTypeReport(),
    Def::cell(kText8, CsvColumnType::Text).bareTypeReport(),
    Def::cell(kList6Text1, CsvColumnType::Text).bareTypeReport(),
    Def::cell(kList6Text2, CsvColumnType::Text).bareTypeReport(),
    Def::cell(kList6Value, CsvColumnType::Int).bareTypeReport(),
    Def::cell(kList7Text1, CsvColumnType::Text).bareTypeReport(),
    Def::cell(kList7Text2, CsvColumnType::Text).bareTypeReport(),
    Def::cell(kList7Value, CsvColumnType::Int).bareTypeReport(),
    Def::cell(kList8Text1, CsvColumnType::Text).bareTypeReport(),
    Def::cell(kList8Text2, CsvColumnType::Text).bareTypeReport(),
    Def::cell(kList9Text1, CsvColumnType::Text).bareTypeReport(),
    Def::cell(kList9Text2, CsvColumnType::Text).bareTypeReport(),
    Def::cell(kList9Value, CsvColumnType::Int).bareTypeReport(),
    Def::cell(kList10Text1, CsvColumnType::Text).bareTypeReport(),
    Def::cell(kList10Text2, CsvColumnType::Text).bareTypeReport(),
    Def::cell(kList10Value, CsvColumnType::Int).bareTypeReport(),
    Def::cell(kList11Text1, CsvColumnType::Text).bareTypeReport(),
    Def::cell(kText9, CsvColumnType::Text).bareTypeReport(),
    Def::cell(kText10, CsvColumnType::Text).bareTypeReport(),
    Def::cell(kText11, CsvColumnType::Text).bareTypeReport(),
    Def::cell(kText12, CsvColumnType::Text).bareTypeReport(),
    Def::cell(kText13, CsvColumnType::Text).bareTypeReport(),
    Def::cell(kInt1, CsvColumnType::Int).bareTypeReport(),
    Def::cell(kInt2, CsvColumnType::Int).bareTypeReport(),
    Def::cell(kInt3, CsvColumnType::Int).bareTypeReport(),
    Def::cell(kInt4, CsvColumnType::Int).bareTypeReport(),
    Def::cell(kInt5, CsvColumnType::Int).bareTypeReport(),
    Def::cell(kInt6, CsvColumnType::Int).bareTypeReport(),
    Def::cell(kText14, CsvColumnType::Text).bareTypeReport(),
    Def::cell(kText39, CsvColumnType::Text).bareTypeReport(),
    Def::cell(kText40, CsvColumnType::Text).bareTypeReport(),
    Def::cell(kText41, CsvColumnType::Text).bareTypeReport(),
    Def::cell(kText18, CsvColumnType::Text).bareTypeReport(),
    Def::cell(kWidth, CsvColumnType::Int).bareTypeReport(),
    Def::cell(kHeight, CsvColumnType::Int).bareTypeReport(),
    referenceColumn<&Table47Data::item1>(kItem1, 29).unchecked(),
    referenceColumn<&Table47Data::item2>(kItem2, 29).unchecked(),
    referenceColumn<&Table47Data::item3>(kItem3, 29).unchecked(),
    referenceColumn<&Table47Data::character>(kCharacterName, 16).unchecked(),
    Def::cell(kProperties, CsvColumnType::Text).unchecked(),
    Def::cell(kGroupAModels, CsvColumnType::Text).unchecked(),
    Def::cell(kGroupAParts, CsvColumnType::Text).unchecked(),
    Def::cell(kGroupASteps, CsvColumnType::Int).unchecked(),
    Def::cell(kGroupBModels, CsvColumnType::Text).unchecked(),
    Def::cell(kGroupBParts, CsvColumnType::Text).unchecked(),
    Def::cell(kGroupBSteps, CsvColumnType::Int).unchecked(),
    Def::cell(kGroupCModels, CsvColumnType::Text).unchecked(),
    Def::cell(kGroupCParts, CsvColumnType::Text).unchecked(),
    Def::cell(kGroupCSteps, CsvColumnType::Int).unchecked(),
    Def::cell(kGroupDModels, CsvColumnType::Text).unchecked(),
    Def::cell(kGroupDParts, CsvColumnType::Text).unchecked(),
    Def::cell(kGroupDSteps, CsvColumnType::Int).unchecked(),
    Def::cell(kGroupEModels, CsvColumnType::Text).unchecked(),
    Def::cell(kGroupEParts, CsvColumnType::Text).unchecked(),
    Def::cell(kGroupESteps, CsvColumnType::Int).unchecked(),
    Def::cell(kGroupFModels, CsvColumnType::Text).unchecked(),
    Def::cell(kGroupFParts, CsvColumnType::Text).unchecked(),
    Def::cell(kGroupFSteps, CsvColumnType::Int).unchecked(),
    Def::cell(kGroupGModels, CsvColumnType::Text).unchecked(),
    Def::cell(kGroupGParts, CsvColumnType::Text).unchecked(),
    Def::cell(kGroupGSteps, CsvColumnType::Int).unchecked(),
    Def::cell(kGroupHModels, CsvColumnType::Text).unchecked(),
    Def::cell(kGroupHParts, CsvColumnType::Text).unchecked(),
    Def::cell(kGroupHSteps, CsvColumnType::Int).unchecked(),
    Def::cell(kGroupIModels, CsvColumnType::Text).unchecked(),
    Def::cell(kGroupIParts, CsvColumnType::Text).unchecked(),
    Def::cell(kGroupISteps, CsvColumnType::Int).unchecked(),
    Def::cell(kGroupJModels, CsvColumnType::Text).unchecked(),
    Def::cell(kGroupJParts, CsvColumnType::Text).unchecked(),
    Def::cell(kGroupJSteps, CsvColumnType::Int).unchecked(),
    Def::cell(kGroupLModels, CsvColumnType::Text).unchecked(),
    Def::cell(kGroupLParts, CsvColumnType::Text).unchecked(),
    Def::cell(kGroupLSteps, CsvColumnType::Int).unchecked(),
    Def::cell(kGroupMModels, CsvColumnType::Text).unchecked(),
    Def::cell(kGroupMParts, CsvColumnType::Text).unchecked(),
    Def::cell(kGroupMSteps, CsvColumnType::Int).unchecked(),
    Def::cell(kGroupNModels, CsvColumnType::Text).unchecked(),
    Def::cell(kGroupNParts, CsvColumnType::Text).unchecked(),
    Def::cell(kGroupNSteps, CsvColumnType::Int).unchecked(),
    Def::cell(kBorderValue, CsvColumnType::Int).unchecked(),
    Def::cell(kTintRed, CsvColumnType::Int).unchecked(),
    Def::cell(kTintGreen, CsvColumnType::Int).unchecked(),
    Def::cell(kTintBlue, CsvColumnType::Int).unchecked(),
    Def::cell(kMinimapPrefix, CsvColumnType::Text).unchecked(),
    Def::cell(kMinimapCentre, CsvColumnType::Text).unchecked(),
    Def::cell(kMinimapModeSymbol, CsvColumnType::Text).unchecked(),
    Def::cell(kMinimapSideA, CsvColumnType::Text).unchecked(),
    Def::cell(kMinimapSideB, CsvColumnType::Text).unchecked(),
    Def::cell(kObjectiveModel, CsvColumnType::Text).unchecked(),
};

// One column table serves all rows of the class, and it has to stay below kColumnDefs, which it is
// built from.
ColumnTable<Table47Data, kColumnCount> Table47Data::sColumns(Table47Data::kColumnDefs, kColumnNames);

Table47Data::Table47Data(DataTable* table) : GameData(table) {}

// Shared by reset and prepare so that both leave the row in the same state. The map is cleared
// separately because Properties is a plain cell entry and not bound to a member; another member
// without a bound column would need its own line here too.
void Table47Data::clearMembers() {
    sColumns.resetMembers(*this);
    properties.clear();
}

void Table47Data::reset() {
    GameData::reset();
    clearMembers();
}

// Clears the same members as reset, so nothing from an earlier load is left until createReferences
// fills them again.
void Table47Data::prepare() {
    GameData::prepare();
    clearMembers();
}

// The base class goes first, then the shared columns are set to this row and its reference members
// are read. The properties have a step of their own because one cell yields many map entries.
void Table47Data::createReferences() {
    GameData::createReferences();
    sColumns.beginRow(*this);
    sColumns.readMembers(*this);
    readProperties();
}

// Splits the cell into parts and each part at its first separator. Written with ; between parts
// and = inside them, purely as an illustration, "a=1;b;=2;c=" keeps only a with the value 1: b has
// no separator, =2 has no key and c= has no value.
void Table47Data::readProperties() {
    // Cleared before the early return, so a row whose text is empty ends with an empty map and not
    // with old entries.
    properties.clear();
    const String& text = cellText(kProperties);
    if (text.isEmpty()) {
        return;
    }
    const String separator(kPropertyKeyValueSeparator);
    const StringArray parts = splitString(text, String(kPropertyListSeparator), false);
    for (int i = 0; i < parts.count(); ++i) {
        const String& part = parts[i];
        const int p = part.indexOf(separator);
        // A missing separator gives a negative p and an empty key gives 0, so one comparison
        // covers both. For "c=" p is 1 and p + 1 equals the length 2, so there is no value to
        // take.
        if (p <= 0 || p + 1 >= part.getCharacterCount()) {
            continue; // no separator, an empty key or an empty value
        }
        // A key that occurs twice keeps its last value. The value starts one character after p,
        // which relies on a separator of a single character; later separators stay part of the
        // value.
        properties.insert_or_assign(part.substring(0, p), part.substring(p + 1));
    }
}

// The way to tell a missing key from a stored one, since getProperty returns a text in both cases.
bool Table47Data::hasProperty(const String& key) const {
    return properties.find(key) != properties.end();
}

// A missing key comes back as the result itself, so the caller gets "x" for an unknown "x" and not
// an empty text. Returned by value, so the result depends neither on the map nor on the argument
// staying alive.
String Table47Data::getProperty(const String& key) const {
    const auto it = properties.find(key);
    return it != properties.end() ? it->second : key;
}

int Table47Data::getNames1Count() const {
    return row_cells::arraySize(*this, sColumns[kNames1]);
}

int Table47Data::getNames2Count() const {
    return row_cells::arraySize(*this, sColumns[kNames2]);
}

// Reads the Names1 column, so getNames1Count is the count that belongs to this index.
const String& Table47Data::getDecorationModel(int i) const {
    return row_cells::textAt(*this, sColumns[kNames1], i);
}

// Reads Names2, a separate column with its own length; use getNames2Count here and not the count
// of Names1.
const String& Table47Data::getConditionalModel(int i) const {
    return row_cells::textAt(*this, sColumns[kNames2], i);
}

// The first text column decides the length, as it is the one column that every list has. The
// second text and the value are parallel to it and are read with the same index.
int Table47Data::getListCount(int list) const {
    const ListColumns* columns = listColumns(list);
    return columns != nullptr ? row_cells::arraySize(*this, sColumns[columns->text1]) : 0;
}

const String& Table47Data::getListText1(int list, int i) const {
    const ListColumns* columns = listColumns(list);
    return columns != nullptr ? row_cells::textAt(*this, sColumns[columns->text1], i) : emptyText();
}

// The extra test keeps a -1 from being used as an index into sColumns. For list 11 the result is
// empty at every index.
const String& Table47Data::getListText2(int list, int i) const {
    const ListColumns* columns = listColumns(list);
    return columns != nullptr && columns->text2 >= 0 ? row_cells::textAt(*this, sColumns[columns->text2], i)
                                                      : emptyText();
}

// Lists 8 and 11 have no value column and give 0, which a caller can't tell from a stored 0.
int32_t Table47Data::getListValue(int list, int i) const {
    const ListColumns* columns = listColumns(list);
    return columns != nullptr && columns->value >= 0 ? row_cells::intAt(*this, sColumns[columns->value], i) : 0;
}

Table47Data* findInTable47(const String& name, const GameData* requester) {
    return DataTables::findInTableAs<Table47Data>(name, 47, requester);
}

// This column is read through its own cached accessor and not through sColumns. The static object
// is built on the first call and then shared by all rows, so it must not hold anything that
// belongs to one row.
const String& Table47Data::getVariantEffectSuffix() const {
    static const CachedTextColumn column(table47_texts::kVariantEffectSuffixColumn);
    return column.readCachedColumnText(this);
}

// Without a row the answer is true; the test for null comes first and keeps the column from being
// read through a null pointer. With a row, the TileAmbience cell decides.
bool flagOrTrue(const Table47Data* row) {
    return row == nullptr || row->getBoolByColumnName(String("TileAmbience"));
}

// The opposite default of flagOrTrue: no row means no countdown.
bool asksForIntroCountdown(const Table47Data* row) {
    return row != nullptr && row->getBoolByColumnName(String("IntroCountdown"));
}

} // namespace ql

namespace ql {

namespace {

// The model column of each group; its part and rotation-step columns follow it.
int table47GroupColumn(int group) {
    // Group 0 is kGroupAModels itself and group 2 lies 6 further on, at the C models, with its
    // parts at 7 and its steps at 8. Since the columns skip K, group 10 is the L group. Inserting
    // a column between these triples would make every later group read the wrong cells.
    return group >= 0 && group < kTileGroupCount ? kGroupAModels + 3 * group : -1;
}

} // namespace

// Counts the models; parts and steps are read with the same index and have no counts of their own.
int Table47Data::getGroupCount(int group) const {
    const int column = table47GroupColumn(group);
    return column >= 0 ? row_cells::arraySize(*this, sColumns[column]) : 0;
}

const String& Table47Data::getGroupModel(int group, int i) const {
    const int column = table47GroupColumn(group);
    return column >= 0 ? row_cells::textAt(*this, sColumns[column], i) : emptyText();
}

// The test is made before adding 1, because -1 + 1 would be 0, the id of a real column.
const String& Table47Data::getGroupPart(int group, int i) const {
    const int column = table47GroupColumn(group);
    return column >= 0 ? row_cells::textAt(*this, sColumns[column + 1], i) : emptyText();
}

// Tests the model column first for the same reason as getGroupPart: -1 + 2 would be column 1.
int32_t Table47Data::getGroupStep(int group, int i) const {
    const int column = table47GroupColumn(group);
    return column >= 0 ? row_cells::intAt(*this, sColumns[column + 2], i) : 0;
}

// Turns a letter into the group number that the getGroup methods take, so the order of
// kTileGroupLetters has to match the order of the column triples. The comparison is exact, so case
// matters. An unknown letter gives -1, which those methods accept and answer with 0 or an empty
// text.
int Table47Data::tileGroupOf(char letter) {
    for (int i = 0; i < kTileGroupCount; ++i) {
        if (kTileGroupLetters[i] == letter) {
            return i;
        }
    }
    return -1;
}

} // namespace ql
