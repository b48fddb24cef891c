#pragma once

// The fixtures of the sound, effect and arena tables (tests/data/fixtures/effects/, written by
// make_fixtures.py there): the row classes of tables 4, 7, 20, 27, 44, 47 and 50 are registered; the tables
// they name hold plain rows made from a list of names, or rows of the battle classes built from those
// classes' own column tables (so that every column they check is there).

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "TablesTestSupport.h"
#include "data/DataTables.h"
#include "data/MistypedColumnReads.h"
#include "data/rows/EffectRowClasses.h"
#include "data/RowColumns.h"

namespace ql::test {

// One row of a file built from a column table: its name and the cells it fills, by column id.
struct SparseRow {
    std::string name;
    std::vector<std::pair<int, std::string>> cells;
};

// A CSV file holding every column of a row class's column table, typed as its definitions say.
template <class Row, int N>
std::string csvOf(const ColumnTable<Row, N>& columns, const std::vector<SparseRow>& rows) {
    std::string header = "Name";
    std::string types = "String";
    for (int i = 0; i < N; ++i) {
        header += std::string(",") + columns.name(i);
        types += std::string(",") + columnTypeWord(columns.def(i).info.type);
    }
    std::string text = header + "\n" + types + "\n";
    for (const SparseRow& row : rows) {
        std::vector<std::string> cells(N);
        for (const auto& [id, value] : row.cells) {
            cells[id] = value;
        }
        text += row.name;
        for (const std::string& cell : cells) {
            text += "," + cell;
        }
        text += "\n";
    }
    return text;
}

class EffectRowsTest : public TablesTest {
protected:
    void SetUp() override {
        TablesTest::SetUp();
        registerEffectRowClasses();
    }

    static std::string effectFixture(const char* name) {
        return readFile(sourcePath(std::string("tests/data/fixtures/effects/") + name));
    }
    // Makes (or reloads) table n from CSV text.
    static void loadText(int n, const std::string& text, const char* fileName) {
        std::shared_ptr<CsvPayload> payload = parsePayload(text, fileName);
        DataTables::createTable(payload->section(), n, payload);
    }
    static void loadFixture(int n, const char* name) { loadText(n, effectFixture(name), name); }
    // Makes table n with plain rows of these names (a header needs two columns: the second one is empty).
    static void loadNames(int n, std::initializer_list<const char*> names) {
        std::string text = "Name,Note\nString,String\n";
        for (const char* name : names) {
            text += std::string(name) + ",\n";
        }
        loadText(n, text, numbered("names", n).c_str());
    }
    template <class Row>
    static Row* find(int table, const char* name) {
        return DataTables::findInTableAs<Row>(String(name), table, nullptr);
    }
    // The name of a row, or "-" for none.
    static std::string nameOf(const GameData* row) { return row != nullptr ? row->getName().c_str() : "-"; }
};

} // namespace ql::test
