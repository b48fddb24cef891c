#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "CsvTestSupport.h"
#include "TablesTestSupport.h"
#include "data/DataTableDump.h"
#include "data/DataTables.h"

namespace ql::test::data_table_dump {
namespace {

class DataTableDumpTest : public TablesTest {
protected:
    static void makeTable(int n, const std::string& text) {
        std::shared_ptr<CsvPayload> payload = parsePayload(text, (numbered("t", n) + ".csv").c_str());
        DataTables::createTable(payload->section(), n, payload);
    }
    std::string path = (std::filesystem::temp_directory_path() / "ql_data_table_dump_test.txt").string();
    void TearDown() override {
        std::remove(path.c_str());
        TablesTest::TearDown();
    }
};

std::string readAll(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST_F(DataTableDumpTest, EveryRowOfEveryTableIsOneLineInTableOrder) {
    makeTable(16, "Name,Value\nString,Int\nsword,1\nshield,2\n");
    makeTable(3, "Name,Value\nString,Int\nmeadow,5\n");
    ASSERT_EQ(dumpDataTableRows(path), 3);
    const std::string fileOf3 = DataTables::getTable(3)->getFileName().c_str();
    const std::string fileOf16 = DataTables::getTable(16)->getFileName().c_str();
    EXPECT_EQ(readAll(path), "3000000\tmeadow\t" + fileOf3 + "\n16000000\tsword\t" + fileOf16 + "\n16000001\tshield\t" +
                                 fileOf16 + "\n");
}

TEST_F(DataTableDumpTest, NoTablesWriteAnEmptyFileAndAnUnwritablePathWritesNothing) {
    EXPECT_EQ(dumpDataTableRows(path), 0);
    EXPECT_TRUE(std::filesystem::exists(path));
    EXPECT_EQ(readAll(path), "");
    EXPECT_EQ(dumpDataTableRows("/nonexistent-dir/rows.txt"), -1);
}

} // namespace
} // namespace ql::test::data_table_dump
