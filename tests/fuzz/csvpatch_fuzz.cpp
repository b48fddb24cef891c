// Splits the input at its first zero byte into a target CSV file and a patch CSV file, applies the patch
// to the target's root table and checks that the table keeps one value per line in every column and rows
// in ascending order. The patched table then goes through a table extract and its JSON form.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "FuzzSupport.h"
#include "core/Array.h"
#include "core/String.h"
#include "data/CsvRow.h"
#include "data/CsvSection.h"
#include "data/CsvTable.h"
#include "data/DataPatch.h"
#include "json/JsonNode.h"

namespace {

using namespace ql;

using ql::fuzz::check;

void checkTable(const CsvTable& table) {
    const int lines = table.getLineCount();
    for (int c = 0; c < table.getTypedColumnCount(); ++c) {
        check(table.getColumn(c)->getValueCount() == lines);
    }
    int previous = -1;
    for (int r = 0; r < table.getRowCount(); ++r) {
        const CsvRow& row = *table.getRow(r);
        check(row.getFirstLine() >= previous && row.getFirstLine() <= lines);
        previous = row.getFirstLine();
    }
}

} // namespace

// Rejected inputs are the normal case: their failure lines go nowhere and carry no backtrace.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ql::fuzz::quietLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 18)) {
        return 0;
    }
    const char* bytes = reinterpret_cast<const char*>(data);
    const char* split = static_cast<const char*>(std::memchr(bytes, 0, size));
    const int targetLength = split != nullptr ? static_cast<int>(split - bytes) : static_cast<int>(size);
    const int patchStart = split != nullptr ? targetLength + 1 : static_cast<int>(size);
    CsvSection target(bytes, targetLength, String("target.csv"));
    CsvSection patch(bytes + patchStart, static_cast<int>(size) - patchStart, String("patch.csv"));
    CsvTable* table = target.getTable();
    if (table == nullptr || patch.getTable() == nullptr) {
        return 0;
    }
    const int linesBefore = table->getLineCount();
    const bool applied = applyPatch(*table, *patch.getTable());
    checkTable(*table);
    // A patch adds at most one line per patch line, besides the padding up to a named line (which stays
    // below the 1,000,000 lines a table can hold).
    check(table->getLineCount() <= std::max(linesBefore, 1000000) + patch.getTable()->getLineCount());
    if (!applied) {
        check(table->getLineCount() == linesBefore);
    }

    Array<int> lines;
    for (int line = 0; line < table->getLineCount() && line < 64; line += 2) {
        lines.add(line);
    }
    TableExtract extract;
    extract.build(7, *table, lines);
    checkTable(*extract.getTable());
    std::unique_ptr<JsonObject> json(extract.toJson());
    TableExtract back;
    check(back.fromJson(*json));
    checkTable(*back.getTable());
    check(back.getTable()->getRowCount() == extract.getTable()->getRowCount());
    return 0;
}
