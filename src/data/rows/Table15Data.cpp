/*
 * Links a table-15 row to rows of tables 47, 48 and 18 and picks the clip it shows from the first
 * source that has one. The links are emptied by reset and prepare and read by createReferences, so
 * the clip getters and the table-48 getters give their full answer only after that. An unset link
 * is no error: each getter has a fallback value.
 */
#include "data/rows/Table15Data.h"

#include "data/DataTables.h"
#include "data/rows/Table18Data.h"
#include "data/rows/Table47Data.h"
#include "data/rows/Table48Data.h"

namespace ql {

using namespace table15_texts;

namespace {

using Def = ColumnDef<Table15Data>;

// The getters return references, so the empty result needs an object that outlives the call.
const String& emptyText() {
    static const String empty;
    return empty;
}

} // namespace

const ColumnDef<Table15Data> Table15Data::kColumnDefs[] = {
    Def::cell(kText1, CsvColumnType::Text),
    referenceColumn<&Table15Data::ref1>(kRef1, 47),
    Def::cell(kFlag1, CsvColumnType::Bool),
    Def::cell(kClipFile, CsvColumnType::Text),
    Def::cell(kClipExport, CsvColumnType::Text),
    Def::cell(kFlag2, CsvColumnType::Bool),
    Def::cell(kText2, CsvColumnType::Text),
    referenceColumn<&Table15Data::ref2>(kRef2, 48),
    Def::cell(kFlag3, CsvColumnType::Bool),
    Def::cell(kFlag4, CsvColumnType::Bool),
    referenceColumn<&Table15Data::objectRow>(kObjectRow, 18).unchecked(),
};
ColumnTable<Table15Data, kColumnCount> Table15Data::sColumns(Table15Data::kColumnDefs, kColumnNames);

void Table15Data::reset() {
    GameData::reset();
    sColumns.resetMembers(*this);
}

void Table15Data::prepare() {
    GameData::prepare();
    sColumns.resetMembers(*this);
}

void Table15Data::createReferences() {
    GameData::createReferences();
    sColumns.beginRow(*this);
    sColumns.readMembers(*this);
}

// The order is the row's own clip, then the ref2 row if it has a clip, then the ref1 row. With no
// own clip and a ref2 row without one, the ref1 row's text is returned even if it is empty.
const String& Table15Data::getClipFile() const {
    if (hasOwnClip()) {
        return getOwnClipFile();
    }
    if (const Table48Data* entry = ref2.get(); entry != nullptr && entry->hasClip()) {
        return entry->getClipFile();
    }
    if (const Table47Data* map = ref1.get()) {
        return map->getText2();
    }
    return emptyText();
}

// The tests must stay the same and in the same order as in getClipFile, or the export name would
// be looked for in a file from another source.
const String& Table15Data::getClipExport() const {
    if (hasOwnClip()) {
        return getOwnClipExport();
    }
    if (const Table48Data* entry = ref2.get(); entry != nullptr && entry->hasClip()) {
        return entry->getClipExport();
    }
    if (const Table47Data* map = ref1.get()) {
        return map->getText3();
    }
    return emptyText();
}

int32_t Table15Data::getReferencedTable48Int() const {
    const Table48Data* entry = ref2.get();
    return entry != nullptr ? entry->getInt1() : -1;
}

// Gives -1 when ref2 is unset, because 0 is the index of a real row.
int32_t Table15Data::getReferencedTable48Index() const {
    const Table48Data* entry = ref2.get();
    return entry != nullptr ? entry->getIndex() : -1;
}

int32_t Table15Data::getReferencedGameMode() const {
    const Table48Data* entry = ref2.get();
    return entry != nullptr ? entry->getGameMode() : -1;
}

Table15Data* findInTable15(const String& name, const GameData* requester) {
    return DataTables::findInTableAs<Table15Data>(name, 15, requester);
}

} // namespace ql
