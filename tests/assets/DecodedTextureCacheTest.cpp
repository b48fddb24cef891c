#include "assets/DecodedTextureCache.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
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

} // namespace
} // namespace ql
