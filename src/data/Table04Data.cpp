/*
 * Describes the columns of a table 4 row and reads its file variants. A row's files form an array,
 * and the other variant columns are read with the same index i as the file. Cells are reached
 * through the shared sColumns, which createReferences prepares with beginRow. queueFiles hands the
 * file names to a load batch.
 */
#include "data/Table04Data.h"

#include "data/DataTables.h"
#include "data/ResourceLoadBatch.h"
#include "data/RowArrayCells.h"

namespace ql {

using namespace table04_texts;

namespace {
using Spec = ColumnSpec<Table04Data>;
} // namespace

const ColumnSpec<Table04Data> Table04Data::kColumnSpecs[] = {
    Spec::cell(kFiles, CsvColumnType::Text),      Spec::cell(kOptional, CsvColumnType::Bool),
    Spec::cell(kMinVolume, CsvColumnType::Int),   Spec::cell(kMaxVolume, CsvColumnType::Int),
    Spec::cell(kMinPitch, CsvColumnType::Int),    Spec::cell(kMaxPitch, CsvColumnType::Int),
    Spec::cell(kPriority, CsvColumnType::Int),    Spec::cell(kMaxInstances, CsvColumnType::Int),
    Spec::cell(kLoop, CsvColumnType::Bool),       Spec::cell(kEscalate, CsvColumnType::Bool),
    Spec::cell(kSequential, CsvColumnType::Bool), Spec::cell(kMinDelay, CsvColumnType::Int),
    Spec::cell(kMaxDelay, CsvColumnType::Int),    Spec::cell(kExtraTime, CsvColumnType::Int),
    Spec::cell(kBlockTime, CsvColumnType::Int),   Spec::cell(kText1, CsvColumnType::Text),
};

// Built from kColumnSpecs, so it stays below it: statics of one source file are initialised in the
// order of their definitions.
ColumnTable<Table04Data, kColumnCount> Table04Data::sColumns(Table04Data::kColumnSpecs, kColumnNames);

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

// Maps the n-th required file to its index among all files. With required, optional, required, n =
// 0 gives 0 and n = 1 gives 2.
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
    // An n outside the required files also gives 0, the same value as a hit on the first file;
    // getRequiredFileCount gives the bound.
    return 0;
}

int Table04Data::queueFiles(const Table04Data* row, ResourceLoadBatch& batch) {
    if (row == nullptr) {
        return 0;
    }
    for (int i = 0; i < row->getFileCount(); ++i) {
        const String& file = row->getFile(i);
        // Empty names are left out of the batch but still counted in the result: three cells with
        // one empty queue two paths and return 3.
        if (!file.isEmpty()) {
            batch.addPath(file, -1, -1, -1, -1, 0);
        }
    }
    return row->getFileCount();
}

Table04Data* findInTable4(const String& name, const GameData* requester) {
    return DataTables::findInTableAs<Table04Data>(name, 4, requester);
}

} // namespace ql
