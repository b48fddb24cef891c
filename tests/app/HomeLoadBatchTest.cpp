#include "app/HomeMode.h"

#include <gtest/gtest.h>

#include <string>

#include "ReadyHome.h"
#include "app/ClientSession.h"
#include "data/ResourceEntry.h"
#include "data/ResourceLoadBatch.h"
#include "data/ResourceRegistry.h"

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

TEST(HomeLoadBatchTest, EnteringQueuesTheHomeFilesAndTheLastStepDeletesTheBatch) {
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
    mode.leave();
}

TEST(HomeLoadBatchTest, AMissingFileIsDroppedSoThatALaterLoadRetriesIt) {
    const String season = homeSeasonClipFile();
    const std::string missing = "clips/no_such_season.qc";
    setHomeSeasonClipFile(String(missing.c_str()));
    {
        ClientSession session(ConnectionSettings{}, ClientVersion{});
        test::ReadyHome::deliverHomeData(session);
        HomeMode mode(&session);
        mode.enter();
        for (int i = 0; i < 10 && !mode.isReady(); ++i) {
            mode.loadStep(0.016f);
        }
        EXPECT_TRUE(mode.isReady()); // a file that cannot load does not hold the home back
        EXPECT_FALSE(ResourceRegistry::instance().hasFile(missing));
        mode.leave();
    }
    setHomeSeasonClipFile(season);
}

TEST(HomeLoadBatchTest, WithoutHomeDataTheFilesLoadAndTheModeWaitsInStateFive) {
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

} // namespace
} // namespace ql
