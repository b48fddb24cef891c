#include "app/HomeMode.h"

#include <gtest/gtest.h>

#include <string>

#include "ReadyHome.h"
#include "TestSupport.h"
#include "app/ClientSession.h"
#include "data/ResourceEntry.h"
#include "data/ResourceLoadBatch.h"
#include "data/ResourceLoader.h"
#include "data/ResourceRegistry.h"
#include "files/VirtualFileSystem.h"

namespace ql {
namespace {

// No file of the home's list may stay registered as failed once the home has loaded: either it loaded,
// or it is gone from the registry so that the next load retries it.
void expectNoFailedFileLeft(const std::string& path) {
    ResourceRegistry& registry = ResourceRegistry::instance();
    auto held = registry.lock();
    const ResourceEntry* entry = registry.loadedEntry(path);
    if (registry.hasFile(path)) {
        ASSERT_NE(entry, nullptr) << path << " still loading after the home became ready";
        EXPECT_FALSE(entry->hasFailed()) << path << " left registered as failed";
    }
}

// The home's files come from the sample content.
class HomeLoadBatchTest : public ::testing::Test {
protected:
    void SetUp() override { VirtualFileSystem::instance()->setPrimary(test::sourcePath("content")); }
};

TEST_F(HomeLoadBatchTest, EnteringQueuesTheHomeFilesAndTheLastStepDeletesTheBatch) {
    ModeManager modes;
    setModeManager(&modes); // it holds the home data
    ClientSession session(ConnectionSettings{}, ClientVersion{});
    test::ReadyHome::deliverHomeData(session);
    HomeMode mode(&session);
    mode.enter();
    ASSERT_NE(mode.loadBatch(), nullptr);
    EXPECT_EQ(mode.resourceTotal(), 5); // four fixed files and the season's clip file
    EXPECT_EQ(mode.loadBatch()->getPathCount(), mode.resourceTotal());
    EXPECT_NE(mode.loadBatch()->getState(), ResourceLoadBatch::kCreated);
    EXPECT_GE(mode.getLoadProgress(), 0.5f);
    EXPECT_LT(mode.getLoadProgress(), 1.0f);

    mode.loadStep(0.016f);
    EXPECT_EQ(mode.loadingState(), HomeMode::kLoadingFilesState);
    // A few steps take the home from its files to ready: 0 -> 4 -> 5 -> 6 -> 7.
    for (int i = 0; i < 10 && !mode.isReady(); ++i) {
        mode.loadStep(0.016f);
    }
    ASSERT_TRUE(mode.isReady());
    EXPECT_EQ(mode.loadBatch(), nullptr);
    EXPECT_FLOAT_EQ(mode.getLoadProgress(), 1.0f);
    for (const char* file : HomeMode::kHomeFiles) {
        expectNoFailedFileLeft(file);
    }
    expectNoFailedFileLeft(std::string(homeSeasonClipFile().view()));
    EXPECT_EQ(mode.filesLoaded(), 5);
    EXPECT_EQ(mode.filesDropped(), 0);
    mode.leave();
}

TEST_F(HomeLoadBatchTest, AMissingFileIsDroppedSoThatALaterLoadRetriesIt) {
    const String season = homeSeasonClipFile();
    const std::string missing = "clips/no_such_season.qc";
    setHomeSeasonClipFile(String(missing.c_str()));
    {
        ModeManager modes;
        setModeManager(&modes); // it holds the home data
        ClientSession session(ConnectionSettings{}, ClientVersion{});
        test::ReadyHome::deliverHomeData(session);
        HomeMode mode(&session);
        mode.enter();
        for (int i = 0; i < 10 && !mode.isReady(); ++i) {
            mode.loadStep(0.016f);
        }
        EXPECT_TRUE(mode.isReady()); // a file that cannot load does not hold the home back
        EXPECT_EQ(mode.filesLoaded(), 4);
        EXPECT_EQ(mode.filesDropped(), 1);
        EXPECT_FALSE(ResourceRegistry::instance().hasFile(missing));
        mode.leave();
    }
    setHomeSeasonClipFile(season);
}

TEST_F(HomeLoadBatchTest, WithoutHomeDataTheFilesLoadAndTheModeWaitsInStateFive) {
    ClientSession session(ConnectionSettings{}, ClientVersion{});
    HomeMode mode(&session);
    mode.enter();
    for (int i = 0; i < 10; ++i) {
        mode.loadStep(0.016f);
    }
    EXPECT_EQ(mode.loadingState(), 5);
    ASSERT_NE(mode.loadBatch(), nullptr); // kept until the controller is made
    EXPECT_TRUE(mode.loadBatch()->isDone());
    // Every file done: (1/7 + 5/7) x 0.5 + 0.5.
    EXPECT_NEAR(mode.getLoadProgress(), (1.0f / 7.0f + 5.0f / 7.0f) * 0.5f + 0.5f, 1e-5f);
    mode.leave();
}

// With the loads done on the pumping thread only, the home's files stay pending until loading state 4
// completes them: the progress follows the batch's pending share and the state.
TEST_F(HomeLoadBatchTest, ProgressFollowsThePendingFilesUntilStateFourCompletesThem) {
    ResourceLoader& loader = ResourceLoader::instance();
    const int workers = loader.getWorkerCount();
    loader.setWorkerCount(0);
    // Files loaded by earlier tests of this process would not be pending.
    for (const char* file : HomeMode::kHomeFiles) {
        unloadResourcePath(file);
    }
    unloadResourcePath(std::string(homeSeasonClipFile().view()));
    {
        ClientSession session(ConnectionSettings{}, ClientVersion{});
        HomeMode mode(&session);
        mode.enter();
        ASSERT_EQ(mode.resourceTotal(), 5);
        // Every file pending in state 0: (0 + 0/7) x 0.5 + 0.5.
        EXPECT_NEAR(mode.getLoadProgress(), 0.5f, 1e-5f);
        mode.loadStep(0.016f);
        ASSERT_EQ(mode.loadingState(), HomeMode::kLoadingFilesState);
        EXPECT_NEAR(mode.getLoadProgress(), (4.0f / 7.0f) * 0.5f + 0.5f, 1e-5f);
        for (int i = 0; i < 10 && mode.loadingState() == HomeMode::kLoadingFilesState; ++i) {
            mode.loadStep(0.016f);
        }
        EXPECT_EQ(mode.loadingState(), 5);
        EXPECT_EQ(mode.filesLoaded(), 5);
        EXPECT_EQ(mode.filesDropped(), 0);
        EXPECT_NEAR(mode.getLoadProgress(), (1.0f / 7.0f + 5.0f / 7.0f) * 0.5f + 0.5f, 1e-5f);
        mode.leave();
    }
    loader.setWorkerCount(workers);
}

} // namespace
} // namespace ql
