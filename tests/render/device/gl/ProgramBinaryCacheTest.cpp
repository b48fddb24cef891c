#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "GlTestSupport.h"
#include "render/device/gl/ProgramBinaryCache.h"

namespace ql {
namespace {

ProgramBinaryCache::Key key(uint8_t seed) {
    ProgramBinaryCache::Key k{};
    for (size_t i = 0; i < k.size(); ++i) k[i] = static_cast<uint8_t>(seed + i);
    return k;
}

TEST(ProgramBinaryCacheTest, FindsTheOldestEntryAndTracksChanges) {
    ProgramBinaryCache cache;
    uint32_t format = 0;
    std::vector<uint8_t> binary;
    EXPECT_FALSE(cache.find(key(1), &format, &binary));
    EXPECT_FALSE(cache.isDirty());
    cache.add(key(1), 7, {1, 2, 3}, "vs", "fs");
    cache.add(key(1), 8, {9});
    std::string vs;
    ASSERT_TRUE(cache.find(key(1), &format, &binary, &vs));
    EXPECT_EQ(format, 7u);
    EXPECT_EQ(binary, (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_EQ(vs, "vs");
    EXPECT_TRUE(cache.isDirty());
    cache.clear();
    EXPECT_FALSE(cache.find(key(1), &format, &binary));
    EXPECT_TRUE(cache.isDirty());
}

TEST(ProgramBinaryCacheTest, FilesRoundTripAndSaveOnlyWhenChanged) {
    const std::string path = (std::filesystem::temp_directory_path() / "ql_program_cache_test.bin").string();
    std::remove(path.c_str());
    ProgramBinaryCache cache;
    cache.add(key(1), 7, {1, 2, 3}, "vs", "fs");
    cache.add(key(2), 9, std::vector<uint8_t>(100, 0xAB));
    EXPECT_TRUE(cache.saveIfDirty(path));
    EXPECT_FALSE(cache.isDirty());
    EXPECT_FALSE(cache.saveIfDirty(path)); // nothing changed
    ProgramBinaryCache loaded;
    ASSERT_TRUE(loaded.load(path));
    EXPECT_EQ(loaded.size(), 2u);
    EXPECT_FALSE(loaded.isDirty());
    uint32_t format = 0;
    std::vector<uint8_t> binary;
    std::string text1, text2;
    ASSERT_TRUE(loaded.find(key(1), &format, &binary, &text1, &text2));
    EXPECT_EQ(text2, "fs");
    ASSERT_TRUE(loaded.find(key(2), &format, &binary));
    EXPECT_EQ(binary.size(), 100u);
    EXPECT_FALSE(loaded.load(path + ".missing"));
    std::remove(path.c_str());
}

TEST(ProgramBinaryCacheTest, SavingStopsOnceTwoMebibytesOfBinariesAreWritten) {
    ProgramBinaryCache cache;
    for (uint8_t i = 0; i < 5; ++i) cache.add(key(i), 1, std::vector<uint8_t>(900 * 1024, i));
    const std::vector<uint8_t> image = cache.serialize();
    ProgramBinaryCache loaded;
    ASSERT_TRUE(loaded.deserialize(image.data(), image.size()));
    // 900 KiB, 1800 KiB (below the limit: one more), 2700 KiB: three entries written.
    EXPECT_EQ(loaded.size(), 3u);
    EXPECT_TRUE(loaded.find(key(2), nullptr, nullptr));
    EXPECT_FALSE(loaded.find(key(3), nullptr, nullptr));
}

TEST(ProgramBinaryCacheTest, DamagedFilesAreRefusedWhole) {
    ProgramBinaryCache good;
    good.add(key(3), 5, {4, 5, 6, 7}, "a", "b");
    const std::vector<uint8_t> image = good.serialize();
    std::vector<uint8_t> wrongMagic = image;
    wrongMagic[0] ^= 1;
    std::vector<uint8_t> wrongVersion = image;
    wrongVersion[4] = 3;
    std::vector<uint8_t> hugeCount = image;
    hugeCount[15] = 0x7F;
    std::vector<uint8_t> hugeBinary = image;
    hugeBinary[image.size() - 4 - 4 + 3] = 0x7F; // the binary length's top byte
    std::vector<uint8_t> trailing = image;
    trailing.push_back(0);
    const struct {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {{"empty", {}},
                 {"header only", std::vector<uint8_t>(image.begin(), image.begin() + 12)},
                 {"cut in an entry", std::vector<uint8_t>(image.begin(), image.end() - 1)},
                 {"wrong magic", wrongMagic},
                 {"wrong version", wrongVersion},
                 {"huge count", hugeCount},
                 {"binary length past the end", hugeBinary},
                 {"trailing bytes", trailing}};
    for (const auto& c : cases) {
        ProgramBinaryCache cache;
        cache.add(key(9), 1, {1});
        EXPECT_FALSE(cache.deserialize(c.bytes.data(), c.bytes.size())) << c.what;
        EXPECT_EQ(cache.size(), 1u) << c.what << ": what was held stays";
    }
    ProgramBinaryCache cache;
    EXPECT_TRUE(cache.deserialize(image.data(), image.size()));
}

TEST(ProgramBinaryCacheTest, ALinkedProgramComesBackFromItsBinary) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    if (!device->capabilities().hasProgramBinary) {
        device->shutdown();
        GTEST_SKIP() << "the driver reports no program binary formats";
    }
    auto pipeline = std::static_pointer_cast<GlRenderPipeline>(device->createRenderPipeline(test::colorPipelineDesc(*device)));
    ASSERT_NE(pipeline, nullptr);
    EXPECT_FALSE(pipeline->fromBinary());
    ASSERT_EQ(device->programBinaryCache().size(), 1u);
    const std::vector<uint8_t> image = device->programBinaryCache().serialize();
    device->shutdown();

    auto next = test::makeGlDevice();
    ASSERT_NE(next, nullptr);
    ASSERT_TRUE(next->programBinaryCache().deserialize(image.data(), image.size()));
    auto again = std::static_pointer_cast<GlRenderPipeline>(next->createRenderPipeline(test::colorPipelineDesc(*next)));
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(again->fromBinary());
    EXPECT_EQ(next->programBinaryCache().size(), 1u); // nothing new to keep
    next->shutdown();
}

} // namespace
} // namespace ql
