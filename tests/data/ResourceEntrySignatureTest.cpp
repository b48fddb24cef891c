#include <gtest/gtest.h>

#include <string>

#include "TablesTestSupport.h"
#include "stream/SignedStream.h"
#include "data/CsvSection.h"
#include "data/CsvTable.h"
#include "data/ResourceEntry.h"
#include "data/ResourceFactory.h"

namespace ql {
namespace {

const std::string kSignedTable = "Name,Value\nString,int\nfirst,1\nsecond,2\n";

class ResourceEntrySignatureTest : public test::TablesTest {
protected:
    void TearDown() override {
        setResourceSignaturesRequired(false);
        setSignatureVerifier(nullptr);
        setSignatureFailureHandler([](const char*) {});
        test::TablesTest::TearDown();
    }
};

// A data table opened with its signature required still loads when the block is missing or rejected; the
// failure hook tells of it. A valid block is hidden from the table's parser.
TEST_F(ResourceEntrySignatureTest, DataTablesAreOpenedWithTheSignatureTheEntryOrTheProcessAsksFor) {
    struct Case {
        const char* name;
        uint8_t flags;
        bool processWide;
        bool signedFile;
        int failures;
    };
    const Case cases[] = {
        {"neither asks", 0, false, false, 0},
        {"the entry asks, no block", ResourceFlag::kSignatureRequired, false, false, 1},
        {"the process asks, no block", 0, true, false, 1},
        {"the entry asks, valid block", ResourceFlag::kSignatureRequired, false, true, 0},
        {"nobody asks, valid block", 0, false, true, 0},
    };
    test::TempDir dir;
    setSignatureVerifier([](const uint8_t*, uint64_t) { return true; });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(std::string(c.signedFile ? "signed" : "plain") + ".csv");
        ASSERT_TRUE(test::writeFile(path, (c.signedFile ? "Sig:" + std::string(64, '\x7f') : std::string()) + kSignedTable));
        int failures = 0;
        setSignatureFailureHandler([&failures](const char*) { ++failures; });
        setResourceSignaturesRequired(c.processWide);

        CsvResourceEntry entry(path, c.flags);
        EXPECT_EQ(entry.signatureRequired(), c.flags != 0 || c.processWide);
        EXPECT_TRUE(entry.complete().isEmpty());
        EXPECT_EQ(failures, c.failures);
        ASSERT_FALSE(entry.hasFailed());
        EXPECT_EQ(std::string(entry.tableName().c_str()), path);
        auto payload = std::dynamic_pointer_cast<CsvPayload>(entry.payload());
        ASSERT_NE(payload, nullptr);
        EXPECT_EQ(std::string(payload->section()->getFileName().c_str()), path);
        ASSERT_NE(payload->section()->getTable(), nullptr);
        EXPECT_EQ(payload->section()->getTable()->getRowCount(), 2);
    }
}

TEST_F(ResourceEntrySignatureTest, AMissingTableFailsAndStillNamesItself) {
    test::TempDir dir;
    CsvResourceEntry entry(dir.file("absent.csv"), ResourceFlag::kSignatureRequired);
    EXPECT_FALSE(entry.complete().isEmpty());
    EXPECT_TRUE(entry.hasFailed());
    EXPECT_EQ(entry.payload(), nullptr);
    EXPECT_EQ(std::string(entry.tableName().c_str()), dir.file("absent.csv"));
}

} // namespace
} // namespace ql
