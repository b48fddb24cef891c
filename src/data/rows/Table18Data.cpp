/*
 * Fills a table-18 row from its cells and works out two codes that the column table does not store
 * itself: the type code, from the row's name or its template's name, and the keyword code, from a
 * layer word. createReferences() does this in a fixed order: template name, column members, type
 * code, keyword code. Both codes survive prepare() and are cleared only by reset().
 */
#include "data/rows/Table18Data.h"

#include "core/Log.h"
#include "data/rows/Table17Data.h"

namespace ql {

using namespace table18_texts;

const ColumnDef<Table18Data> Table18Data::kColumnDefs[] = {
    ColumnDef<Table18Data>::cell(kText1, CsvColumnType::Text),
    ColumnDef<Table18Data>::cell(kText2, CsvColumnType::Text),
    ColumnDef<Table18Data>::cell(kText3, CsvColumnType::Text),
    ColumnDef<Table18Data>::cell(kText4, CsvColumnType::Text),
    ColumnDef<Table18Data>::cell(kText5, CsvColumnType::Text),
    valueColumn<&Table18Data::flag1_>(kFlag1).inherited().reportedEachRow(),
    valueColumn<&Table18Data::int1_>(kInt1).inherited().reportedEachRow(),
    valueColumn<&Table18Data::int2_>(kInt2).inherited().reportedEachRow(),
    valueColumn<&Table18Data::int3_>(kInt3).inherited().reportedEachRow(),
    valueColumn<&Table18Data::int4_>(kInt4).inherited().reportedEachRow(),
    valueColumn<&Table18Data::flag2_>(kFlag2).inherited().reportedEachRow(),
    ColumnDef<Table18Data>::cell(kText6, CsvColumnType::Text),
    ColumnDef<Table18Data>::cell(kText7, CsvColumnType::Text),
    ColumnDef<Table18Data>::cell(kText8, CsvColumnType::Text),
    ColumnDef<Table18Data>::cell(kFlag3, CsvColumnType::Bool),
    valueColumn<&Table18Data::flag4_>(kFlag4).inherited().reportedEachRow(),
    ColumnDef<Table18Data>::cell(kKeyword, CsvColumnType::Text), // read after the type code (createReferences)
    templateColumn<&Table18Data::templateRow_>(kTemplate),
    ColumnDef<Table18Data>::cell(kInt5, CsvColumnType::Int),
    referenceColumn<&Table18Data::refTable07RowA_>(kTable07RowA, 7).byNameEachRow(),
    referenceColumn<&Table18Data::refTable17Row_>(kTable17Row, 17).byNameEachRow(),
    referenceColumn<&Table18Data::refTable07RowB_>(kTable07RowB, 7).byNameEachRow(),
    referenceColumn<&Table18Data::refTable07RowC_>(kTable07RowC, 7).byNameEachRow(),
};

// No read order is passed here, unlike in table 17.
ColumnTable<Table18Data, kColumnCount> Table18Data::sColumns(Table18Data::kColumnDefs, kColumnNames);

namespace {

// How the keyword is read: a miss leaves the code as it was.
constexpr ColumnInfo keywordRead() {
    ColumnInfo info;
    info.id = kKeyword;
    info.role = ColumnRole::Member;
    info.keywords = &kKeywords;
    info.keepOnMiss = true;
    // An empty cell is looked up like any other text, so it counts as a miss and is logged.
    info.emptyRead = EmptyRead::Keyword;
    return info;
}
constexpr ColumnInfo kKeywordRead = keywordRead();

} // namespace

// The two codes and the template name get their start values from the header's initialisers.
Table18Data::Table18Data(DataTable* table) : GameData(table) {
    sColumns.resetMembers(*this);
}

void Table18Data::reset() {
    GameData::reset();
    sColumns.resetMembers(*this);
    // These three are not bound to columns, so resetMembers() does not reach them.
    typeCode_ = 0;
    keywordCode_ = 0;
    templateName_.clearToEmpty();
}

void Table18Data::prepare() {
    GameData::prepare();
    // The type code and the keyword code keep their values until a name or a cell gives another.
    sColumns.resetForReload(*this);
    templateName_.clearToEmpty();
}

void Table18Data::createReferences() {
    GameData::createReferences();
    sColumns.beginRow(*this);
    // Must be set before deriveTypeCode(), which compares it. It is the cell's text, so it can
    // match a behaviour name even if no such template row is found.
    templateName_ = sColumns.cellText(*this, kTemplate);
    sColumns.readMembers(*this);
    deriveTypeCode();
    // The current code is passed in as the value to keep on a miss: after "Sky" gave 4, a reload
    // with an unknown word leaves 4.
    keywordCode_ = CellReader(*this, this, sColumns[kKeyword], kColumnNames[kKeyword], kKeywordRead)
                       .keywordCode(keywordCode_);
}

bool Table18Data::matchesName(const char* text) const {
    return getName().equals(text) || templateName_.equals(text);
}

void Table18Data::deriveTypeCode() {
    // List order decides between the two names: a row "Wall" with template "Gate" gets 1, because
    // "Gate" stands before "Wall".
    for (const TypeName& entry : kTypeNames) {
        // The prefix test looks at the row's own name only. "Deco_Lamp" with template "Chest" gets
        // 23, as that entry comes first; with template "Lever" it gets 30.
        const bool match = entry.name != nullptr ? matchesName(entry.name) : getName().startsWith(kNamePrefix);
        if (match) {
            typeCode_ = entry.code;
            return;
        }
    }
    // typeCode_ is left alone: 0 after a reset, which is also the code of "Barrier", or the
    // earlier load's code after prepare().
    debugLog(String::format(kUnknownName, getName().c_str()));
}

// Goes one template step at most, and uses this row when there is no template row.
int32_t Table18Data::getInheritedInt(int column) const {
    const Table18Data* source = templateRow_.get() != nullptr ? templateRow_.get() : this;
    return source->getIntColumn(column);
}

bool Table18Data::getInheritedBool(int column) const {
    const Table18Data* source = templateRow_.get() != nullptr ? templateRow_.get() : this;
    return source->getBoolColumn(column);
}

Table17Data* Table18Data::getTable17Row() const {
    return refTable17Row_.get();
}

} // namespace ql
