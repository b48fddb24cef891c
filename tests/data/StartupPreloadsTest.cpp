/*
 * Checks which paths addStartupPreloads puts in a ResourceLoadBatch, and in what order: the fixed
 * files, the configured path, then the files of the sound rows. The sound rows and the path are
 * set through global setters, so the fixture loads table 4 before a test and clears those settings
 * after it. Comparing the batch's complete path list covers order and duplicates together.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "EffectRowsTestSupport.h"
#include "data/ResourceLoadBatch.h"
#include "data/ResourceStartupTexts.h"
#include "data/StartupPreloads.h"
#include "data/rows/Table04Data.h"

namespace ql::test {
namespace {

class StartupPreloadsTest : public EffectRowsTest {
protected:
    void SetUp() override {
        EffectRowsTest::SetUp();
        loadFixture(4, "table04.csv");
        DataTables::resolveReferences();
    }
    // The settings outlive a test object, so without this a later test would start with the rows
    // and path of an earlier one.
    void TearDown() override {
        setDefaultButtonSoundRow(nullptr);
        setPopupButtonSoundRow(nullptr);
        setButtonSoundRow(nullptr);
        setStartupPreloadPath(String());
        EffectRowsTest::TearDown();
    }
    static std::vector<std::string> pathsOf(const ResourceLoadBatch& batch) {
        std::vector<std::string> paths;
        for (const ResourcePathRecord& record : batch.getPaths()) {
            paths.push_back(record.path);
        }
        return paths;
    }
    // Built from kPreloadFiles itself, so an edited entry needs no change here; a different number
    // of entries does, as the totals 8 and 4 are written out.
    static std::vector<std::string> fixedFiles() {
        return std::vector<std::string>(std::begin(startup_texts::kPreloadFiles), std::end(startup_texts::kPreloadFiles));
    }
};

TEST_F(StartupPreloadsTest, FixedFilesConfiguredPathAndTheSoundRowsFiles) {
    setDefaultButtonSoundRow(find<Table04Data>(4, "click"));
    setPopupButtonSoundRow(find<Table04Data>(4, "gap")); // its second variant has no file
    setButtonSoundRow(find<Table04Data>(4, "click"));    // already queued: added once
    setStartupPreloadPath("ui/start.qc");

    ResourceLoadBatch batch;
    // The total counts paths: 4 fixed, 1 configured, 1 of click and 2 of gap.
    EXPECT_EQ(addStartupPreloads(batch), 8);
    std::vector<std::string> expected = fixedFiles();
    expected.insert(expected.end(), {"ui/start.qc", "ui/click.ogg", "gap/1.ogg", "gap/3.ogg"});
    EXPECT_EQ(pathsOf(batch), expected);
}

TEST_F(StartupPreloadsTest, UnsetOrUnloadedRowsAddOnlyTheFixedFiles) {
    setPopupButtonSoundRow(find<Table04Data>(4, "steps"));
    ASSERT_NE(getPopupButtonSoundRow(), nullptr);
    DataTables::unloadAll();
    EXPECT_EQ(getPopupButtonSoundRow(), nullptr); // the row is gone: never a dangling pointer

    ResourceLoadBatch batch;
    EXPECT_EQ(addStartupPreloads(batch), 4);
    EXPECT_EQ(pathsOf(batch), fixedFiles());
}

TEST_F(StartupPreloadsTest, ResolvedPathIsTheNameWithoutAContentUpdate) {
    ResourceLoadBatch batch;
    EXPECT_TRUE(batch.addResolvedPath("images/a.png"));
    EXPECT_FALSE(batch.addResolvedPath("images/a.png"));
    EXPECT_EQ(pathsOf(batch), std::vector<std::string>{"images/a.png"});
}

} // namespace
} // namespace ql::test
