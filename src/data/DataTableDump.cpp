/*
 * Walks the registry's slots in ascending order, rows in table order; with no tables loaded it
 * leaves an empty file and returns 0.
 */
#include "data/DataTableDump.h"

#include <cstdio>

#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/GameData.h"

namespace ql {

int dumpDataTableRows(const std::string& path) {
    // Mode "w" empties an existing file, so each dump replaces the last.
    std::FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        return -1;
    }
    int lines = 0;
    for (int slot = 0; slot < kDataTableSlots; ++slot) {
        // Null for slot 0, which the registry keeps empty.
        const DataTable* table = DataTables::getTable(slot);
        if (table == nullptr || table->acceptsOtherTableIds()) {
            continue;
        }
        const String fileName = table->getFileName();
        for (int i = 0; i < table->rowCount(); ++i) {
            const GameData* row = table->rowAt(i);
            if (row == nullptr) {
                continue;
            }
            // The cast matches the format's %d.
            std::fprintf(file, kDataTableDumpFormat, static_cast<int>(row->getGlobalId()), row->getNameText().c_str(),
                         fileName.c_str());
            ++lines;
        }
    }
    std::fclose(file);
    return lines;
}

} // namespace ql
