#pragma once

// Shared pieces of the entry-table tests: loading fixture files (tests/data/fixtures/entries) or texts
// into tables, with the entry row classes registered.

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "TablesTestSupport.h"
#include "data/DataTables.h"
#include "data/MistypedColumnReads.h"
#include "data/rows/EntryRowClasses.h"
#include "data/rows/Table18Data.h"
#include "data/rows/Table47Data.h"
#include "data/rows/Table48Data.h"
#include "data/RowColumns.h"

namespace ql::test {

inline std::string entryFixture(int table) {
    char name[32];
    snprintf(name, sizeof(name), "table%02d.csv", table);
    return sourcePath(std::string("tests/data/fixtures/entries/") + name);
}

// One line of a generated CSV file: the row's name (empty on the continuation lines of a record) and the
// cells that are not empty, by column name.
struct CsvLine {
    std::string name;
    std::vector<std::pair<std::string, std::string>> cells;
};

// A CSV file with every column of a row class's column table (of its own type) followed by the further
// text columns that the lines name, so that a row class of another table loads without column reports.
template <class Row, int N>
std::string csvFor(const ColumnTable<Row, N>& columns, const std::vector<CsvLine>& lines) {
    std::vector<std::string> names;
    std::vector<std::string> types;
    for (int i = 0; i < N; ++i) {
        names.push_back(columns.name(i));
        types.push_back(columnTypeWord(columns.def(i).info.type));
    }
    for (const CsvLine& line : lines) {
        for (const auto& cell : line.cells) {
            bool known = false;
            for (const std::string& name : names) {
                known = known || name == cell.first;
            }
            if (!known) {
                names.push_back(cell.first);
                types.push_back("String");
            }
        }
    }
    std::string text = "Name";
    for (const std::string& name : names) {
        text += "," + name;
    }
    text += "\nString";
    for (const std::string& type : types) {
        text += "," + type;
    }
    text += "\n";
    for (const CsvLine& line : lines) {
        text += line.name;
        for (const std::string& name : names) {
            text += ",";
            for (const auto& cell : line.cells) {
                if (cell.first == name) {
                    text += cell.second;
                }
            }
        }
        text += "\n";
    }
    return text;
}

class EntryRowsTest : public TablesTest {
protected:
    void SetUp() override {
        TablesTest::SetUp();
        registerEntryRowClasses();
    }

    // Builds (or reloads) table n from a CSV text.
    static void loadText(int n, const std::string& text) {
        std::shared_ptr<CsvPayload> payload = parsePayload(text, (numbered("table", n) + ".csv").c_str());
        DataTables::createTable(payload->section(), n, payload);
    }
    // Builds the tables from their fixture files.
    static void loadFixtures(std::initializer_list<int> tables) {
        for (int n : tables) {
            loadText(n, readFile(entryFixture(n)));
        }
    }
    // The entry table (15) with the tables it refers to: the arena's clip row (table 47, "arena.clip" with
    // its export "arena_export"), the gate its objective links (table 18, model text "gate") and the
    // fixtures of tables 51, 54 and 48. References stay unresolved.
    static void loadEntryTables() {
        RowFactory::registerRowClass<Table47Data>(47, "Table47Data");
        loadText(47, csvFor(Table47Data::sColumns, {{"arena", {{"Text2", "arena.clip"}, {"Text3", "arena_export"}}}}));
        RowFactory::registerRowClass<Table18Data>(18, "Table18Data");
        loadText(18, csvFor(Table18Data::columns(), {{"gate", {{"Text1", "gate"}}}}));
        loadFixtures({51, 54, 48, 15});
    }
    // Table 48 with rows mode_0 to mode_9, each row's index its mode id.
    static void loadModeRows() {
        std::vector<CsvLine> modes;
        for (int i = 0; i < 10; ++i) {
            modes.push_back({"mode_" + std::to_string(i), {{"Index", std::to_string(i)}, {"Int1", std::to_string(i)}}});
        }
        loadText(48, csvFor(Table48Data::sColumns, modes));
    }
    // Fixture files, then one resolution.
    static void loadAndResolve(std::initializer_list<int> tables) {
        loadFixtures(tables);
        DataTables::resolveReferences();
    }

    template <class Row>
    static Row* row(int table, const char* name) {
        return DataTables::findInTableAs<Row>(String(name), table, nullptr);
    }
    // The name of a row, or "(none)".
    static std::string nameOf(const GameData* row) { return row != nullptr ? row->getName().c_str() : "(none)"; }
};

} // namespace ql::test
