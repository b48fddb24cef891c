#pragma once

// The battle row fixtures (tests/data/fixtures/battle/, written by make_fixtures.py there): tables 4 and 7
// as plain rows, and tables 6, 16, 17 and 18 with their row classes.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "TablesTestSupport.h"
#include "data/rows/BattleRowClasses.h"
#include "data/DataTables.h"

namespace ql::test {

class BattleRowsTest : public TablesTest {
protected:
    void SetUp() override {
        TablesTest::SetUp();
        registerBattleRowClasses();
    }

    static std::string battleFixture(const char* name) {
        return readFile(sourcePath(std::string("tests/data/fixtures/battle/") + name));
    }
    // Makes (or reloads) table n from CSV text.
    static void loadText(int n, const std::string& text, const char* fileName) {
        std::shared_ptr<CsvPayload> payload = parsePayload(text, fileName);
        DataTables::createTable(payload->section(), n, payload);
    }
    static void loadFixture(int n, const char* name) { loadText(n, battleFixture(name), name); }
    // Every fixture table, resolved.
    static void loadFixtures() {
        loadFixture(4, "table04.csv");
        loadFixture(7, "table07.csv");
        loadFixture(6, "table06.csv");
        loadFixture(16, "table16.csv");
        loadFixture(17, "table17.csv");
        loadFixture(18, "table18.csv");
        DataTables::resolveReferences();
    }
    template <class Row>
    static Row* find(int table, const char* name) {
        return DataTables::findInTableAs<Row>(String(name), table, nullptr);
    }
    // The name of a referenced row, or "-" for none.
    static std::string nameOf(const GameData* row) { return row != nullptr ? row->getName().c_str() : "-"; }
};

// CSV text for a row class: every column of its column table (with the type its definition expects) and the
// given rows, each naming only the cells it fills.
using CellValues = std::map<std::string, std::string>;
template <class Columns>
std::string csvText(const Columns& columns, const std::vector<std::pair<std::string, CellValues>>& rows) {
    std::string names = "Name";
    std::string types = "String";
    for (int i = 0; i < columns.count(); ++i) {
        names += std::string(",") + columns.name(i);
        switch (columns.def(i).info.type) {
        case CsvColumnType::Int: types += ",Int"; break;
        case CsvColumnType::Bool: types += ",Boolean"; break;
        case CsvColumnType::Float: types += ",Float"; break;
        default: types += ",String"; break;
        }
    }
    std::string text = names + "\n" + types + "\n";
    for (const auto& [name, cells] : rows) {
        text += name;
        for (int i = 0; i < columns.count(); ++i) {
            const auto it = cells.find(columns.name(i));
            text += "," + (it != cells.end() ? it->second : std::string());
        }
        text += "\n";
    }
    return text;
}

// Errors reported while the fixtures resolve: the lower-case character type keyword "hero" and the
// projectile "missing_shot" of wisp, and the template "nothing" of the projectile dud.
inline constexpr int kFixtureErrors = 3;

} // namespace ql::test
