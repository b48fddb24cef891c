#pragma once

// Shared pieces of the table-rule tests: a data set copied from fixtures/rules/<name> into a scratch
// folder together with the clip files it names, loaded the way the checker loads it; tables made from
// CSV text; the rules of one table run the way the checker's walk runs them; and the findings of a row.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "DataCheckerTestSupport.h"
#include "LogCapture.h"
#include "TestSupport.h"
#include "data/CsvSection.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/ResourceFactory.h"
#include "datatools/DataChecker.h"
#include "datatools/DataCheckerRules.h"
#include "ui/ClipFile.h"
#include "ui/ClipFileWriter.h"
#include "ui/MovieClip.h"

namespace ql::test {

class RulesTest : public CheckerTest {
protected:
    void SetUp() override {
        CheckerTest::SetUp();
        registerClipFileKind();
    }
    void TearDown() override {
        setModelSummaryReader(nullptr);
        setLevelRewardFunction(nullptr);
        payloads_.clear();
        CheckerTest::TearDown();
    }

    // A clip file at `path` below the scratch folder with one timeline exported under each name.
    void writeClip(const std::string& path, std::initializer_list<const char*> exports) const {
        ClipFileWriter writer;
        writer.addTimeline(1, {});
        for (const char* name : exports) {
            writer.addExport(String(name), 1);
        }
        std::filesystem::create_directories(std::filesystem::path(dir_.file(path)).parent_path());
        ASSERT_TRUE(writer.writeToFile(String(dir_.file(path).c_str())));
    }

    // Copies fixtures/rules/<name> into the scratch folder (clip files are written there first), makes it
    // the data root and loads every data file the way the checker does. The findings of the load (files
    // the fixture leaves out, its own cells) go to a checker that is returned for the tests that need its
    // withheld translation findings.
    std::unique_ptr<DataChecker> loadFixture(const std::string& name) {
        std::filesystem::copy(checkerFixture("rules/" + name), dir_.path(),
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        useDataRoot(dir_.path());
        auto loader = std::make_unique<DataChecker>();
        errorsDuring([&] { loader->loadAllData(); });
        return loader;
    }

    // Makes table n from CSV text (file name data/tableNN.csv); resolve() afterwards.
    void makeTable(int n, const std::string& text) {
        char fileName[32];
        std::snprintf(fileName, sizeof fileName, "data/table%02d.csv", n);
        auto payload = std::make_shared<CsvPayload>(
            std::make_unique<CsvSection>(text.data(), static_cast<int>(text.size()), String(fileName)));
        errorsDuring([&] { DataTables::createTable(payload->section(), n, payload, String(fileName)); });
        payloads_.push_back(std::move(payload));
    }
    static void resolve() {
        errorsDuring([] { DataTables::resolveReferences(); });
    }

    // The table's level rule, then its row rule on every row in order, as the checker's walk does.
    static void runRules(DataChecker& checker, int tableId) {
        DataTable* table = DataTables::getTable(tableId);
        ASSERT_NE(table, nullptr) << "table " << tableId;
        runTableLevelRule(checker, tableId);
        GameData* previous = nullptr;
        for (int i = 0; i < table->rowCount(); ++i) {
            GameData* row = table->rowAt(i);
            runTableRule(checker, tableId, *row, previous);
            previous = row;
        }
    }

    static GameData* row(int tableId, const char* name) {
        DataTable* table = DataTables::getTable(tableId);
        return table != nullptr ? table->findByNameSilent(String(name)) : nullptr;
    }

    // The findings keyed by a named row.
    static std::vector<std::string> rowMessages(const DataChecker& checker, int tableId, const char* name) {
        const GameData* found = row(tableId, name);
        EXPECT_NE(found, nullptr) << "no row " << name << " in table " << tableId;
        return found != nullptr ? messagesOf(checker, found->getGlobalId()) : std::vector<std::string>{};
    }

    // One expectation per row: the row's findings, in order, each containing its text (an empty list:
    // the row is clean).
    struct RowCase {
        int table;
        const char* row;
        std::vector<std::string> texts;
    };
    static void expectRows(const DataChecker& checker, const std::vector<RowCase>& cases) {
        for (const RowCase& c : cases) {
            const std::vector<std::string> found = rowMessages(checker, c.table, c.row);
            EXPECT_EQ(found.size(), c.texts.size()) << "table " << c.table << ", row " << c.row << ":\n"
                                                    << join(found);
            for (size_t i = 0; i < found.size() && i < c.texts.size(); ++i) {
                EXPECT_NE(found[i].find(c.texts[i]), std::string::npos)
                    << "table " << c.table << ", row " << c.row << ": '" << found[i] << "' lacks '" << c.texts[i]
                    << "'";
            }
        }
    }

    static std::string join(const std::vector<std::string>& lines) {
        std::string text;
        for (const std::string& line : lines) {
            text += "  " + line + "\n";
        }
        return text;
    }

    TempDir dir_;
    std::vector<std::shared_ptr<CsvPayload>> payloads_;
};

} // namespace ql::test
