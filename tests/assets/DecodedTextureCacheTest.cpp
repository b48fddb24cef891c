#include "assets/DecodedTextureCache.h"

#include <gtest/gtest.h>
#include <atomic>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace ql {
namespace {

class DecodedTextureCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = std::filesystem::temp_directory_path() / ("decode_cache_" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string path() const { return (folder_ / "sub" / "tex.ktx.cache").string(); }

    // A 4 x 2 texture with 3 levels (4x2, 2x1, 1x1): 32 + 8 + 4 pixels' bytes.
    static DecodedTexture texture(uint32_t levels = 3) {
        DecodedTexture t;
        t.width = 4;
        t.height = 2;
        t.levelCount = levels;
        t.pixelFormat = PixelFormats::kRGBA8Unorm;
        t.pixels = MappedBuffer::createAnonymous(static_cast<size_t>(decodedLevelsSize(4, 2, levels)));
        for (uint64_t i = 0; i < t.pixels.length(); ++i) {
            t.pixels.data()[i] = static_cast<uint8_t>(i * 7);
        }
        return t;
    }

    std::filesystem::path folder_;
};

const std::vector<uint8_t> kSource = {'K', 'T', 'X', 1, 2, 3, 4};

TEST_F(DecodedTextureCacheTest, RoundTripsForTheSameSourceOnly) {
    const DecodedTexture original = texture();
    EXPECT_EQ(decodedLevelsSize(4, 2, 3), 32u + 8u + 4u);
    ASSERT_TRUE(writeDecodeCache(path().c_str(), kSource.data(), kSource.size(), original));
    EXPECT_EQ(std::filesystem::file_size(path()), kDecodeCacheHeaderSize + 44u);

    const DecodedTexture read = readDecodeCache(path().c_str(), kSource.data(), kSource.size());
    ASSERT_EQ(read.pixels.length(), 44u);
    EXPECT_EQ(std::memcmp(read.pixels.data(), original.pixels.data(), 44), 0);
    EXPECT_EQ(read.pixelFormat, PixelFormats::kRGBA8Unorm);
    EXPECT_EQ(read.width, 4u);
    EXPECT_EQ(read.height, 2u);
    EXPECT_EQ(read.levelCount, 3u);

    // Other bytes of the same length (hash differs), or another length, find nothing.
    std::vector<uint8_t> changed = kSource;
    changed[3] ^= 1;
    EXPECT_TRUE(readDecodeCache(path().c_str(), changed.data(), changed.size()).pixels.empty());
    EXPECT_TRUE(readDecodeCache(path().c_str(), kSource.data(), kSource.size() - 1).pixels.empty());
    EXPECT_TRUE(readDecodeCache((folder_ / "missing").string().c_str(), kSource.data(), kSource.size()).pixels.empty());
}

TEST_F(DecodedTextureCacheTest, OnlyWholeResultsAreWritten) {
    struct Case {
        const char* name;
        DecodedTexture decoded;
    };
    DecodedTexture empty;
    DecodedTexture shortPixels = texture();
    shortPixels.levelCount = 4; // claims a level the pixels do not hold
    shortPixels.width = 8;
    DecodedTexture otherFormat = texture();
    otherFormat.pixelFormat = PixelFormats::kEtc2RGB8;
    DecodedTexture noLevels = texture();
    noLevels.levelCount = 0;
    const Case cases[] = {{"empty", empty}, {"short", shortPixels}, {"format", otherFormat}, {"no levels", noLevels}};
    for (const Case& c : cases) {
        EXPECT_FALSE(writeDecodeCache(path().c_str(), kSource.data(), kSource.size(), c.decoded)) << c.name;
        EXPECT_FALSE(std::filesystem::exists(path())) << c.name;
    }
}

TEST_F(DecodedTextureCacheTest, DamagedFilesAreIgnored) {
    ASSERT_TRUE(writeDecodeCache(path().c_str(), kSource.data(), kSource.size(), texture()));
    std::vector<char> good(kDecodeCacheHeaderSize + 44);
    std::ifstream(path(), std::ios::binary).read(good.data(), static_cast<std::streamsize>(good.size()));

    auto setByte = [](size_t offset, uint8_t value) {
        return [=](std::vector<char>& b) { b[offset] = static_cast<char>(value); };
    };
    auto cutTo = [](size_t length) { return [=](std::vector<char>& b) { b.resize(length); }; };
    struct Case {
        const char* name;
        std::function<void(std::vector<char>&)> damage;
    } cases[] = {
        {"version", setByte(0, 2)},
        {"format 268", [](std::vector<char>& b) { b[24] = 0x0C, b[25] = 0x01; }},
        {"format all ones", [](std::vector<char>& b) { std::memset(&b[24], 0xFF, 4); }},
        {"zero width", setByte(18, 0)},
        {"levels above the pixels", setByte(22, 4)},
        {"last level cut", cutTo(kDecodeCacheHeaderSize + 40)},
        {"header only", cutTo(kDecodeCacheHeaderSize)},
    };
    for (const Case& c : cases) {
        std::vector<char> bytes = good;
        c.damage(bytes);
        std::ofstream(path(), std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        EXPECT_TRUE(readDecodeCache(path().c_str(), kSource.data(), kSource.size()).pixels.empty()) << c.name;
    }
}

// Two texture names of one file share a cache path and may decode on two pool threads at once: one load may
// still hold the pixels it read from the cache file while another writes that file again.
TEST_F(DecodedTextureCacheTest, PixelsReadBeforeARewriteStayAsRead) {
    ASSERT_TRUE(writeDecodeCache(path().c_str(), kSource.data(), kSource.size(), texture()));
    const DecodedTexture held = readDecodeCache(path().c_str(), kSource.data(), kSource.size());
    ASSERT_EQ(held.pixels.length(), 44u);

    DecodedTexture other = texture();
    for (uint64_t i = 0; i < other.pixels.length(); ++i) {
        other.pixels.data()[i] = static_cast<uint8_t>(255 - i);
    }
    ASSERT_TRUE(writeDecodeCache(path().c_str(), kSource.data(), kSource.size(), other));

    const DecodedTexture first = texture();
    EXPECT_EQ(std::memcmp(held.pixels.data(), first.pixels.data(), 44), 0);
    const DecodedTexture reread = readDecodeCache(path().c_str(), kSource.data(), kSource.size());
    ASSERT_EQ(reread.pixels.length(), 44u);
    EXPECT_EQ(std::memcmp(reread.pixels.data(), other.pixels.data(), 44), 0);
    // No part-written file is left beside the cache file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_ / "sub"), std::filesystem::directory_iterator()), 1);
}

TEST_F(DecodedTextureCacheTest, LoadsOfOneFileReadingAndWritingTogetherSeeWholeResults) {
    // A larger texture, so that a write takes long enough to overlap the reads.
    DecodedTexture big;
    big.width = 256;
    big.height = 256;
    big.levelCount = 1;
    big.pixelFormat = PixelFormats::kRGBA8Unorm;
    big.pixels = MappedBuffer::createAnonymous(static_cast<size_t>(decodedLevelsSize(256, 256, 1)));
    for (uint64_t i = 0; i < big.pixels.length(); ++i) {
        big.pixels.data()[i] = static_cast<uint8_t>(i * 13);
    }
    std::atomic<int> wholeReads{0};
    std::atomic<int> badReads{0};
    auto load = [&] {
        for (int round = 0; round < 40; ++round) {
            const DecodedTexture read = readDecodeCache(path().c_str(), kSource.data(), kSource.size());
            if (read.pixels.empty()) {
                EXPECT_TRUE(writeDecodeCache(path().c_str(), kSource.data(), kSource.size(), big));
                continue;
            }
            // Let the other thread rewrite the file while this one still holds the mapping, then touch every byte.
            std::this_thread::yield();
            if (read.pixels.length() == big.pixels.length() &&
                std::memcmp(read.pixels.data(), big.pixels.data(), big.pixels.length()) == 0) {
                ++wholeReads;
            } else {
                ++badReads;
            }
            EXPECT_TRUE(writeDecodeCache(path().c_str(), kSource.data(), kSource.size(), big));
        }
    };
    std::thread a(load);
    std::thread b(load);
    a.join();
    b.join();
    EXPECT_EQ(badReads.load(), 0);
    EXPECT_GT(wholeReads.load(), 0);
}

} // namespace
} // namespace ql
