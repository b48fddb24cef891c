/*
 * Gives access to the sound rows by reading cells at each call instead of holding members. The
 * per-variant getters take the variant's index as the line within the record, and the size of the
 * Files column sets how many variants there are. The counting, indexing and queueing methods are
 * loops over those getters.
 */
#include "data/rows/Table04Data.h"

#include "data/DataTables.h"
#include "data/ResourceLoadBatch.h"
#include "data/RowArrayCells.h"

namespace ql {

using namespace table04_texts;

namespace {
using Def = ColumnDef<Table04Data>;
} // namespace

const ColumnDef<Table04Data> Table04Data::kColumnDefs[] = {
    Def::cell(kFiles, CsvColumnType::Text),      Def::cell(kOptional, CsvColumnType::Bool),
    Def::cell(kMinVolume, CsvColumnType::Int),   Def::cell(kMaxVolume, CsvColumnType::Int),
    Def::cell(kMinPitch, CsvColumnType::Int),    Def::cell(kMaxPitch, CsvColumnType::Int),
    Def::cell(kPriority, CsvColumnType::Int),    Def::cell(kMaxInstances, CsvColumnType::Int),
    Def::cell(kLoop, CsvColumnType::Bool),       Def::cell(kEscalate, CsvColumnType::Bool),
    Def::cell(kSequential, CsvColumnType::Bool), Def::cell(kMinDelay, CsvColumnType::Int),
    Def::cell(kMaxDelay, CsvColumnType::Int),    Def::cell(kExtraTime, CsvColumnType::Int),
    Def::cell(kBlockTime, CsvColumnType::Int),   Def::cell(kText1, CsvColumnType::Text),
};

// Stands after kColumnDefs, which it is built from: statics of one source file are initialised in
// the order of their definitions.
ColumnTable<Table04Data, kColumnCount> Table04Data::sColumns(Table04Data::kColumnDefs, kColumnNames);

void Table04Data::createReferences() {
    GameData::createReferences();
    sColumns.beginRow(*this);
}

int Table04Data::getFileCount() const {
    return row_cells::arraySize(*this, sColumns[kFiles]);
}

const String& Table04Data::getFile(int i) const {
    return row_cells::textAt(*this, sColumns[kFiles], i);
}

bool Table04Data::isOptional(int i) const {
    return row_cells::boolAt(*this, sColumns[kOptional], i);
}

int32_t Table04Data::variantInt(int column, int i) const {
    return row_cells::intAt(*this, sColumns[column], i);
}

// Counts anew at each call; the result is the exclusive upper bound for the n of
// getRequiredFileIndex.
int Table04Data::getRequiredFileCount() const {
    const int count = getFileCount();
    int required = 0;
    for (int i = 0; i < count; ++i) {
        if (!isOptional(i)) {
            ++required;
        }
    }
    return required;
}

// Walks the variants and counts only the required ones. With optional flags false, true, false, n
// 0 gives index 0 and n 1 gives index 2. As 0 is also a real index, a caller that must tell a miss
// apart has to compare n with getRequiredFileCount first.
int Table04Data::getRequiredFileIndex(int n) const {
    const int count = getFileCount();
    int seen = 0;
    for (int i = 0; i < count; ++i) {
        if (!isOptional(i)) {
            if (seen == n) {
                return i;
            }
            ++seen;
        }
    }
    return 0;
}

int Table04Data::queueFiles(const Table04Data* row, ResourceLoadBatch& batch) {
    if (row == nullptr) {
        return 0;
    }
    for (int i = 0; i < row->getFileCount(); ++i) {
        const String& file = row->getFile(i);
        if (!file.isEmpty()) {
            batch.addPath(file, -1, -1, -1, -1, 0);
        }
    }
    // Variants with an empty file name are included here, so the result can be larger than the
    // number of paths added: three variants with one empty name add two paths and return 3.
    return row->getFileCount();
}

Table04Data* findInTable4(const String& name, const GameData* requester) {
    return DataTables::findInTableAs<Table04Data>(name, 4, requester);
}

} // namespace ql
