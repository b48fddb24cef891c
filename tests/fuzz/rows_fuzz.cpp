// Loads the bundled sample data set once with every row class registered, then, for each input, replaces
// one table by the input's CSV text and resolves the references of every table again: the row classes
// read whatever cells, types, names and references the text holds. The first byte chooses the table, the
// rest is the file. Whatever the text, the load must end without touching memory outside its buffers,
// without unbounded recursion, and with every row lookup of every table staying inside the table. The
// sample table is put back after each input.
//
// The sample set is found through QL_SOURCE_DIR (CTest sets it), else the working folder.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "core/Log.h"
#include "core/String.h"
#include "data/CsvSection.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/DataTablesTexts.h"
#include "data/GameData.h"
#include "data/ResourceFactory.h"

namespace {

using namespace ql;

using ql::fuzz::check;

std::string readWhole(const std::string& path) {
    std::string bytes;
    if (FILE* file = std::fopen(path.c_str(), "rb")) {
        char buffer[65536];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
            bytes.append(buffer, n);
        }
        std::fclose(file);
    }
    return bytes;
}

std::vector<int> tables;                // the table indices that have a file
std::vector<std::string> originalTexts; // by table index

void makeTable(int n, const std::string& text, const char* fileName) {
    auto payload = std::make_shared<CsvPayload>(
        std::make_unique<CsvSection>(text.data(), static_cast<int>(text.size()), String(fileName)));
    DataTables::createTable(payload->section(), n, payload);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz::quietLogging();
    const char* env = std::getenv("QL_SOURCE_DIR");
    const std::string root = std::string(env != nullptr && *env ? env : ".") + "/content";
    registerAllDataClasses();
    const DataSetSummary summary = loadDataSet(String(root.c_str()), 0);
    if (!summary.ok()) {
        std::fprintf(stderr, "fuzz_rows: the sample data set in %s did not load cleanly\n", root.c_str());
        std::abort();
    }
    originalTexts.resize(DataTables::kSlotCount);
    for (int n = 1; n < DataTables::kSlotCount; ++n) {
        if (data_texts::kDataFileNames[n] != nullptr) {
            tables.push_back(n);
            originalTexts[static_cast<size_t>(n)] = readWhole(root + "/" + data_texts::kDataFileNames[n]);
        }
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > (1u << 16)) {
        return 0;
    }
    const int n = tables[data[0] % tables.size()];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    makeTable(n, text, data_texts::kDataFileNames[n]);
    DataTables::resolveReferences();

    // Every row of every table is where the table says, and names a table it belongs to.
    for (int t : tables) {
        const DataTable* table = DataTables::getTable(t);
        if (table == nullptr) {
            continue;
        }
        const int rows = table->rowCount();
        check(rows >= 0);
        for (int i = 0; i < rows; ++i) {
            const GameData* row = table->rowAt(i);
            check(row != nullptr);
            check(row->getTableId() == t);
        }
        check(table->rowAt(rows) == nullptr);
    }

    const std::string& original = originalTexts[static_cast<size_t>(n)];
    makeTable(n, original, data_texts::kDataFileNames[n]);
    DataTables::resolveReferences();
    return 0;
}
