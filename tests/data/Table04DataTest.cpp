/*
 * Checks the sound rows of table 4, where one record spans several CSV lines, one for each file
 * variant. The fixture loads table04.csv and resolves references before each test, expecting no
 * error report from either step. Tests then fetch rows by name, read variant values by index,
 * choose among the required variants, queue files into a ResourceLoadBatch and look rows up by
 * key. An ErrorCounter placed around the reads tells a reported failure from a silent default.
 */
#include <gtest/gtest.h>

#include "EffectRowsTestSupport.h"
#include "data/ResourceLoadBatch.h"
#include "data/rows/Table04Data.h"

namespace ql::test {
namespace {

class Table04DataTest : public EffectRowsTest {
protected:
    void SetUp() override {
        EffectRowsTest::SetUp();
        ErrorCounter errors;
        loadFixture(4, "table04.csv");
        DataTables::resolveReferences();
        EXPECT_EQ(errors.count(), 0);
    }
    static Table04Data* sound(const char* name) { return find<Table04Data>(4, name); }
};

TEST_F(Table04DataTest, PerVariantValuesAreReadOnTheVariantsOwnLine) {
    Table04Data* steps = sound("steps");
    ASSERT_NE(steps, nullptr);
    ASSERT_EQ(steps->getFileCount(), 3);
    EXPECT_EQ(steps->getFile(2), "steps/3.ogg");
    // MinVolume, MaxVolume and the delays hold a value for the first variant only: the others read 0.
    const int32_t minVolume[] = {50, 0, 0};
    // One array serves both the lower and the upper pitch, as the fixture gives each variant equal
    // bounds; minDelay does the same for the delays.
    const int32_t minPitch[] = {90, 95, 100};
    const int32_t maxInstances[] = {2, 3, 4};
    const int32_t minDelay[] = {100, 0, 0};
    const bool optional[] = {false, true, false};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(steps->getMinVolume(i), minVolume[i]);
        EXPECT_EQ(steps->getMaxVolume(i), i == 0 ? 70 : 0);
        EXPECT_EQ(steps->getMinPitch(i), minPitch[i]);
        EXPECT_EQ(steps->getMaxPitch(i), minPitch[i]);
        EXPECT_EQ(steps->getPriority(i), 5 + i);
        EXPECT_EQ(steps->getMaxInstances(i), maxInstances[i]);
        EXPECT_EQ(steps->getMinDelay(i), minDelay[i]);
        EXPECT_EQ(steps->getMaxDelay(i), minDelay[i]);
        EXPECT_EQ(steps->isOptional(i), optional[i]);
    }
    EXPECT_TRUE(steps->isSequential());
    EXPECT_FALSE(steps->isEscalating());
    EXPECT_FALSE(steps->isLooping());
    EXPECT_EQ(steps->getText1(), "walk");

    Table04Data* looped = sound("looped");
    EXPECT_TRUE(looped->isLooping());
    EXPECT_EQ(looped->getExtraTime(), 250);
    EXPECT_EQ(looped->getBlockTime(), 1500);
    EXPECT_TRUE(sound("combo")->isEscalating());
    EXPECT_EQ(sound("silent")->getFileCount(), 0);
}

TEST_F(Table04DataTest, RequiredVariantsSkipTheOptionalOnes) {
    struct Case {
        const char* row;
        int n;
        int index;
    };
    // Variant 1 of steps is optional, so its required variants are 0 and 2: n = 0 gives index 0
    // and n = 1 gives index 2. With n = 2 or -1 there is no such required variant and the result
    // falls back to 0, as it does for rare and silent, which have none. A result of 0 therefore
    // does not prove that a required variant exists; getRequiredFileCount tells that.
    const Case cases[] = {
        {"steps", 0, 0}, {"steps", 1, 2}, {"steps", 2, 0}, {"steps", -1, 0},
        {"rare", 0, 0},  {"click", 0, 0}, {"silent", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.row) + " " + std::to_string(c.n));
        EXPECT_EQ(sound(c.row)->getRequiredFileIndex(c.n), c.index);
    }
    EXPECT_EQ(sound("steps")->getRequiredFileCount(), 2);
    EXPECT_EQ(sound("rare")->getRequiredFileCount(), 0);
    EXPECT_EQ(sound("silent")->getRequiredFileCount(), 0);
}

TEST_F(Table04DataTest, VariantsOutsideTheRecordAreReportedAndReadNothing) {
    // The lines after steps belong to rare, whose first line holds a file, a volume and the optional flag.
    Table04Data* steps = sound("steps");
    // With three variants the valid indices are 0 to 2. Each of the four reads below makes one
    // report and returns the empty value of its type.
    ErrorCounter errors;
    EXPECT_EQ(steps->getFile(3), "");
    EXPECT_EQ(steps->getMinVolume(3), 0);
    EXPECT_FALSE(steps->isOptional(3));
    EXPECT_EQ(steps->getFile(-1), "");
    EXPECT_EQ(errors.count(), 4);
}

TEST_F(Table04DataTest, QueueFilesAddsEveryNamedVariant) {
    ResourceLoadBatch batch;
    // The result counts variants, not queued paths: gap has three, but the second names no file,
    // so the batch receives two.
    EXPECT_EQ(Table04Data::queueFiles(sound("gap"), batch), 3);
    EXPECT_EQ(batch.getPathCount(), 2);
    EXPECT_TRUE(batch.contains("gap/1.ogg"));
    EXPECT_TRUE(batch.contains("gap/3.ogg"));
    // A null row and a row without files are both accepted, and leave the batch as it was.
    EXPECT_EQ(Table04Data::queueFiles(nullptr, batch), 0);
    EXPECT_EQ(Table04Data::queueFiles(sound("silent"), batch), 0);
    EXPECT_EQ(batch.getPathCount(), 2);
}

TEST_F(Table04DataTest, RowsAreFoundByNameAndTheKeyedRowsByTheirKey) {
    EXPECT_EQ(findInTable4(String("click"), nullptr), sound("click"));
    ErrorCounter errors;
    // The second argument is not a fallback: an unknown name gives nullptr even though click is
    // passed, and one report.
    EXPECT_EQ(findInTable4(String("nothing"), sound("click")), nullptr);
    EXPECT_EQ(errors.count(), 1);
    // Two rows carry the key ui_click: the later one answers.
    EXPECT_EQ(DataTables::findTable4RowByKey(String("ui_click")), sound("looped"));
    EXPECT_EQ(DataTables::findTable4RowByKey(String("walk")), sound("steps"));
    ASSERT_NE(DataTables::getKeyedRowsOfTable4(), nullptr);
    EXPECT_EQ(DataTables::getKeyedRowsOfTable4()->count(), 3);
}

TEST_F(Table04DataTest, AMissingColumnIsReportedOnceAndReadsZero) {
    ErrorCounter errors;
    loadFixture(4, "table04_no_priority.csv");
    DataTables::resolveReferences();
    // The report comes from loading and resolving. The reads below add none, and the other columns
    // keep their values, such as 4 for the third variant's MaxInstances.
    EXPECT_EQ(errors.count(), 1);
    Table04Data* steps = sound("steps");
    EXPECT_EQ(steps->getPriority(0), 0);
    EXPECT_EQ(steps->getMaxInstances(2), 4);
    EXPECT_EQ(errors.count(), 1);
}

} // namespace
} // namespace ql::test
