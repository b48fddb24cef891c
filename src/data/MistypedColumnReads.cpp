#include "data/MistypedColumnReads.h"

#include "core/HeldLog.h"
#include "core/Log.h"
#include "data/CsvRow.h"
#include "data/CsvTable.h"
#include "data/CsvTexts.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/GameData.h"

namespace ql {

namespace {

constexpr const char* kMistypedReadFormat =
    "table %d (%s): column '%s' holds %s but is read as %s: row '%s' reads the empty value";

std::vector<MistypedColumnRead>& notes() {
    static std::vector<MistypedColumnRead> list;
    return list;
}

// The data table made from the CSV table; -1 for none.
int tableIdOf(const CsvTable& table) {
    for (int id = 0; id < DataTables::kSlotCount; ++id) {
        const DataTable* data = DataTables::getTable(id);
        if (data != nullptr && data->getCsvTable() == &table) {
            return id;
        }
    }
    return -1;
}

// The first row of the table whose cell in the column is not empty; null when every cell is.
const CsvRow* firstFilledRow(const CsvTable& table, int column) {
    const CsvColumn* values = table.getColumn(column);
    if (values == nullptr) {
        return nullptr;
    }
    for (int i = 0; i < table.getRowCount(); ++i) {
        const CsvRow* row = table.getRow(i);
        if (row != nullptr && !values->isEmptyAt(row->getFirstLine())) {
            return row;
        }
    }
    return nullptr;
}

} // namespace

bool losesValues(CsvColumnType held, CsvColumnType readAs) {
    return held != readAs && !(held == CsvColumnType::Int && readAs == CsvColumnType::Float);
}

void noteColumnRead(const CsvTable& table, int column, CsvColumnType readAs, const GameData* row) {
    if (column < 0 || column >= table.getTypedColumnCount()) {
        return;
    }
    const CsvColumnType held = table.getColumnType(column);
    if (!losesValues(held, readAs)) {
        return;
    }
    // Tables whose rows read their cells on several threads at once hold their reports: the note is made
    // where its report goes out, in table order, so the list and its reports come out as from one thread.
    if (holdLogAction([&table, column, readAs, row] { noteColumnRead(table, column, readAs, row); })) {
        return;
    }
    const String& name = table.getColumnName(column);
    for (const MistypedColumnRead& note : notes()) {
        if (note.column == name && note.fileName == table.getFileName()) {
            return;
        }
    }
    MistypedColumnRead note;
    note.fileName = table.getFileName();
    note.tableId = row != nullptr ? row->getTableId() : tableIdOf(table);
    note.column = name;
    note.held = held;
    note.readAs = readAs;
    if (const CsvRow* filled = firstFilledRow(table, column)) {
        note.rowName = filled->getName();
    } else if (row != nullptr) {
        note.rowName = row->getName();
    }
    reportError(describeMistypedRead(note));
    notes().push_back(std::move(note));
}

String describeMistypedRead(const MistypedColumnRead& read) {
    return String::format(kMistypedReadFormat, read.tableId, read.fileName.c_str(), read.column.c_str(),
                          columnTypeWord(read.held), columnTypeWord(read.readAs), read.rowName.c_str());
}

const std::vector<MistypedColumnRead>& mistypedColumnReads() { return notes(); }

void clearMistypedColumnReads() { notes().clear(); }

const char* columnTypeWord(CsvColumnType type) {
    const int index = static_cast<int>(type);
    return index >= 0 && index < 4 ? csv_texts::kWriterTypeWords[index] : "an unknown type";
}

} // namespace ql
