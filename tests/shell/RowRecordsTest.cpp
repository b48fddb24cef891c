/*
 * Checks the text describeRowRecords builds from row records and the way removeNamedEntry takes
 * entries and their items out of an owner. The fixture loads a small CSV as table 51, so the
 * records can point at real rows named alpha, beta and gamma. The removal test uses items that
 * write their name to a shared log when removed, which shows both what went and in what order.
 */
#include "shell/RowRecords.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/CsvSection.h"
#include "data/DataTables.h"
#include "data/ResourceFactory.h"
#include "data/RowFactory.h"
#include "data/rows/Table51Data.h"

namespace ql {
namespace {

class RowRecordsTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string text = "Name,Int1\nString,Int\nalpha,1\nbeta,2\ngamma,3\n";
        // The row class for table 51 is registered before the table is created from the section.
        RowFactory::registerRowClass<Table51Data>(51, "Table51Data");
        payload_ = std::make_shared<CsvPayload>(
            std::make_unique<CsvSection>(text.data(), static_cast<int>(text.size()), String("table51.csv")));
        DataTables::createTable(payload_->section(), 51, payload_);
        DataTables::resolveReferences();
    }
    void TearDown() override {
        // The tables go first, while payload_ still holds the section they were created from.
        DataTables::unloadAll();
        payload_.reset();
    }
    static const GameData* row(int i) { return DataTables::getRow(51, i); }

    std::shared_ptr<CsvPayload> payload_;
};

TEST_F(RowRecordsTest, DescriptionListsEachRecordsRowsAndTheOptionalRowsThatAreThere) {
    EXPECT_EQ(std::string(describeRowRecords({}).c_str()), "[]");
    RowRecord full;
    full.row = row(0);
    full.rows = {row(1), row(2)};
    // The optional rows are stored in the reverse of table order, so "gamma" before "alpha" in the
    // text shows that the order of the slots counts.
    full.first.store(row(2), std::memory_order_release);
    full.second.store(row(0), std::memory_order_release);
    RowRecord bare; // no row, no list, only the second optional row
    bare.second.store(row(1), std::memory_order_release);
    const std::string id = std::to_string(row(0)->getGlobalId());
    // A record without a row prints as "row 0", so a real id of 0 could not be told from it.
    EXPECT_NE(row(0)->getGlobalId(), 0);
    // The null record between the two leaves no trace in the text, not even a separator.
    EXPECT_EQ(std::string(describeRowRecords({&full, nullptr, &bare}).c_str()),
              "[RowRecord(row " + id + ", rows [\"beta\", \"gamma\"], optional [\"gamma\", \"alpha\"]), "
              "RowRecord(row 0, rows [], optional [\"beta\"])]");
}

// The log belongs to the test and must outlive the item.
struct Item final : NamedItem {
    Item(const char* n, std::vector<std::string>* l) : name(n), log(l) {}
    const String& itemName() const override { return name; }
    void removeItem() override { log->push_back(name.c_str()); }
    String name;
    std::vector<std::string>* log;
};

TEST_F(RowRecordsTest, RemovingANamedEntryTakesTheLastEntryOfThatNameAndTheLastItemsItNames) {
    std::vector<std::string> removed;
    NamedEntryOwner owner;
    owner.entries = {{String("a"), String("x")}, {String("b"), String("y")}, {String("a"), String("z")}};
    auto item = [&](const char* n) { return std::make_shared<Item>(n, &removed); };
    // Three separate objects share the name "z", so the checks below can tell by pointer which of
    // them went.
    std::shared_ptr<NamedItem> firstZ = item("z"), lastZ = item("z"), otherZ = item("z");
    owner.items[0] = {firstZ, item("x"), lastZ};
    owner.items[1] = {item("y"), otherZ, item("x")};

    EXPECT_FALSE(removeNamedEntry(owner, String("c")));
    EXPECT_EQ(owner.entries.size(), 3u);
    EXPECT_TRUE(removed.empty());

    ASSERT_TRUE(removeNamedEntry(owner, String("a"))); // the later ("a", "z"), not ("a", "x")
    ASSERT_EQ(owner.entries.size(), 2u);
    EXPECT_EQ(std::string(owner.entries[1].first.c_str()), "b");
    EXPECT_EQ(removed, (std::vector<std::string>{"z", "z"})); // one from each list
    ASSERT_EQ(owner.items[0].size(), 2u);
    EXPECT_EQ(owner.items[0][0], firstZ); // the last z of the list went, the first stays
    ASSERT_EQ(owner.items[1].size(), 2u);
    // With otherZ gone from the middle, the x behind it has moved up to index 1.
    EXPECT_NE(owner.items[1][1], otherZ);

    ASSERT_TRUE(removeNamedEntry(owner, String("a"))); // now ("a", "x")
    EXPECT_EQ(removed, (std::vector<std::string>{"z", "z", "x", "x"}));
    EXPECT_EQ(owner.entries.size(), 1u);
}

} // namespace
} // namespace ql
