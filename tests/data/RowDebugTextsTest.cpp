// Rows remembered for rows in the keychain, and the debug texts of small records and id maps, over the
// sample data set.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "LanguageTestSupport.h"
#include "LogCapture.h"
#include "TestSupport.h"
#include "data/DataClasses.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "data/DebugTexts.h"
#include "data/GameData.h"
#include "data/KeychainFlags.h"
#include "data/RememberedRows.h"

namespace ql::test {
namespace {

class RowDebugTextsTest : public LanguageTest {
protected:
    void SetUp() override {
        LanguageTest::SetUp();
        registerAllDataClasses();
        useDataSet(sourcePath("content"));
        ASSERT_TRUE(loadDataSet(String(sourcePath("content").c_str()), 0).ok());
        character = DataTables::getRow(16, 0);
        other = DataTables::getRow(2, 0);
        ASSERT_NE(character, nullptr);
        ASSERT_NE(other, nullptr);
    }
    void TearDown() override {
        for (const GameData* row : {character, other}) {
            for (int mode : {0, 1}) {
                deleteKeychainEntry(rememberedRowEntryName(row, mode));
            }
        }
        LanguageTest::TearDown();
    }
    const GameData* character = nullptr;
    const GameData* other = nullptr;
};

TEST_F(RowDebugTextsTest, RememberedRowsByModeAndStoredValue) {
    const String name0 = rememberedRowEntryName(character, 0);
    EXPECT_EQ(name0, rememberedRowPrefix0() + String::format("%d", character->getGlobalId()));
    EXPECT_NE(name0, rememberedRowEntryName(character, 1));
    // Rows of different tables with the same row index have their own entries.
    ASSERT_EQ(character->getGlobalId() % 1000000, other->getGlobalId() % 1000000);
    EXPECT_NE(name0, rememberedRowEntryName(other, 0));

    ASSERT_TRUE(rememberRow(character, 0, other));
    EXPECT_EQ(readKeychainEntry(name0), String::format("%d", other->getGlobalId()));
    EXPECT_EQ(rememberedRow(character, 0), other);
    EXPECT_EQ(rememberedRow(character, 1), nullptr) << "the other mode has no entry";
    EXPECT_EQ(rememberedRow(other, 0), nullptr);

    // Mode 2 gives null without touching the keychain (no entry name to look for).
    EXPECT_EQ(rememberedRowEntryName(character, 2), String());
    EXPECT_EQ(rememberedRow(character, 2), nullptr);
    EXPECT_FALSE(rememberRow(character, 2, other));

    const struct {
        const char* stored;
        bool found;
    } values[] = {
        {"0", false}, {"knight", false}, {"", false}, {"77000000", false}, {"-16000000", false},
        {"16000000", true},
    };
    for (const auto& v : values) {
        ASSERT_TRUE(writeKeychainEntry(name0, String(v.stored)));
        int errors = 0;
        const GameData* found = nullptr;
        errors = errorsDuring([&] { found = rememberedRow(character, 0); });
        EXPECT_EQ(found != nullptr, v.found) << v.stored;
        EXPECT_EQ(errors, 0) << v.stored;
    }
    // A row index outside its table gives null (the table writes a debug line about it).
    ASSERT_TRUE(writeKeychainEntry(name0, String("16999999")));
    EXPECT_EQ(rememberedRow(character, 0), nullptr);

    ASSERT_TRUE(rememberRow(character, 0, nullptr));
    EXPECT_FALSE(keychainEntryExists(name0));
}

TEST_F(RowDebugTextsTest, CountersAndIdMapsInOneLine) {
    EXPECT_EQ(describeCounters("empty", {}), String("empty:"));
    const LabelledInt fields[] = {{"a", 1}, {"b", -2}};
    EXPECT_EQ(describeCounters("pair", fields), String("pair: a 1, b -2"));

    const std::map<int32_t, int32_t> ids{{character->getGlobalId(), 3}, {16999998, 1}};
    EXPECT_EQ(describeIdNameMap("owned", ids), String::format("owned: %d %s x3, 16999998 (no row) x1",
                                                              character->getGlobalId(), character->getName().c_str()));

    const std::map<int32_t, int32_t> none;
    const LabelledIdMap maps[] = {{"first", &none}, {"second", nullptr}, {"third", &none}};
    EXPECT_EQ(describeIdNameMaps(maps), String("first:; second:; third:"));
    EXPECT_EQ(describeIdNameMaps({}), String());
}

} // namespace
} // namespace ql::test
