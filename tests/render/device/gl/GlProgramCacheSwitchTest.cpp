#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "GlTestSupport.h"
#include "TestSupport.h"

// The process-wide program binary cache switches: a GL device made while caching is on keeps its linked
// programs in the caches folder, and the next device restores them once its shader libraries are loaded;
// with caching off no file is written and every program links from source.

namespace ql {
namespace {

// Puts the switches back to off (the state of a process whose default settings have not run).
struct GlProgramCacheSwitchReset {
    ~GlProgramCacheSwitchReset() {
        setProgramBinaryCacheSwitches(false, false);
        setProgramBinaryCacheDirectory({});
    }
};

TEST(GlProgramCacheSwitchTest, ADeviceMadeWhileCachingIsOnRestoresTheProgramsOfTheLastRun) {
    GlProgramCacheSwitchReset reset;
    const struct {
        bool enabled;
        bool restored; // the second device's pipeline comes from a stored binary
    } cases[] = {{true, true}, {false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.enabled ? "caching on" : "caching off");
        test::TempDir caches;
        setProgramBinaryCacheSwitches(c.enabled, c.enabled);
        setProgramBinaryCacheDirectory(caches.path() + "/");
        const std::string file = caches.path() + "/gl/programs.bin";
        EXPECT_EQ(programBinaryCacheFile(), c.enabled ? file : std::string());

        auto first = test::makeGlDevice();
        QL_REQUIRE_GL(first);
        if (!first->capabilities().hasProgramBinary) {
            first->shutdown();
            GTEST_SKIP() << "the driver reports no program binary formats";
        }
        first->loadShaderLibraries();
        auto pipeline =
            std::static_pointer_cast<GlRenderPipeline>(first->createRenderPipeline(test::colorPipelineDesc(*first)));
        ASSERT_NE(pipeline, nullptr);
        EXPECT_FALSE(pipeline->fromBinary());
        first->beginFrame(); // queues the save of what changed
        pipeline.reset();
        first->shutdown(); // writes what is still unsaved
        EXPECT_EQ(std::filesystem::exists(file), c.enabled);

        auto second = test::makeGlDevice();
        ASSERT_NE(second, nullptr);
        second->loadShaderLibraries();
        auto again =
            std::static_pointer_cast<GlRenderPipeline>(second->createRenderPipeline(test::colorPipelineDesc(*second)));
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(again->fromBinary(), c.restored);
        again.reset();
        second->shutdown();
    }
}

} // namespace
} // namespace ql
