/*
 * Builds small KTX, KTX2, PVR and PNG files in memory and checks what TextureLoader makes of them:
 * format, size, mip levels, error reports and the cache of decoded pixels. The fixtures make a
 * device current before a test creates a loader, and point the caches directory to a temporary
 * folder. A load that fails still returns a texture, the placeholder, so success is judged by its
 * description and not by null. The forced-software switch, the cache folder and the current device
 * are shared state, which TearDown resets.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <filesystem>
#include <string>
#include <vector>

#include "HeldWorkerPool.h"
#include "LogCapture.h"
#include "TestSupport.h"
#include "TinyPng.h"
#include "assets/TextureDecoding.h"
#include "assets/TextureLoader.h"
#include "core/Task.h"
#include "stream/MemoryStream.h"
#include "stream/StreamWrapper.h"
#include "files/StandardDirectories.h"
#include "render/device/GpuResource.h"
#include "render/device/metal/MetalContext.h"
#include "render/device/null/NullContext.h"
#include "render/device/ql3dContext.h"

namespace ql {
namespace {

// Overwrites four bytes in place, so the vector must already reach at + 4. For 0x01020304 the
// default order writes 04 03 02 01, and bigEndian writes 01 02 03 04.
void put32(std::vector<uint8_t>& out, size_t at, uint32_t v, bool bigEndian = false) {
    for (int i = 0; i < 4; ++i) out[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (bigEndian ? 24 - 8 * i : 8 * i));
}

// Writes the low word first, which makes the whole value little-endian.
void put64(std::vector<uint8_t>& out, size_t at, uint64_t v) {
    put32(out, at, static_cast<uint32_t>(v));
    put32(out, at + 4, static_cast<uint32_t>(v >> 32));
}

// A solid ETC1 block (differential mode, zero deltas, table 0, every index 0).
std::vector<uint8_t> etc1Block() { return {0xA5, 0x52, 0x28, 0x02, 0, 0, 0, 0}; }

// The defaults describe a well-formed 8 x 8 file with one level, so a test changes just the fields
// it is about.
struct KtxFields {
    uint32_t internalFormat = 0x8D64; // ETC1
    uint32_t width = 8, height = 8, depth = 0, faces = 1, levels = 1, keyValueBytes = 0;
    bool bigEndian = false;
    int64_t imageSizeDelta = 0; // added to the recorded image size
};

std::vector<uint8_t> ktx1(const KtxFields& f) {
    // Sides are rounded up to whole 4 x 4 blocks: 8 x 8 gives 2 * 2 = 4 blocks. A height of 0
    // counts as one row, so 8 x 0 gives 2.
    const uint32_t blocks = ((f.width + 3) / 4) * ((std::max(1u, f.height) + 3) / 4);
    // Room for the 64-byte header, the key-value data and the 4-byte image size. The blocks are
    // appended after that.
    std::vector<uint8_t> out(64 + f.keyValueBytes + 4);
    const uint8_t magic[12] = {0xAB, 0x4B, 0x54, 0x58, 0x20, 0x31, 0x31, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};
    std::memcpy(out.data(), magic, 12);
    const uint32_t words[13] = {0x04030201, 0, 1, 0, f.internalFormat, 0x1907, f.width, f.height, f.depth, 0,
                                f.faces,    f.levels, f.keyValueBytes};
    // The 13 words fill bytes 12 to 63. The first one is the byte order mark, which reads as 01 02
    // 03 04 in a little-endian file and reversed in a big-endian one.
    for (size_t i = 0; i < 13; ++i) put32(out, 12 + 4 * i, words[i], f.bigEndian);
    // The sum is signed, so a negative delta subtracts: four blocks with -8 record 24 bytes. The
    // blocks written below do not change, so +8 claims 40 bytes where only 32 follow.
    put32(out, 64 + f.keyValueBytes, static_cast<uint32_t>(static_cast<int64_t>(blocks) * 8 + f.imageSizeDelta),
          f.bigEndian);
    for (uint32_t b = 0; b < blocks; ++b) {
        const auto block = etc1Block();
        out.insert(out.end(), block.begin(), block.end());
    }
    return out;
}

std::vector<uint8_t> ktx2(uint32_t vkFormat, uint32_t supercompression, uint64_t levelOffset) {
    // An 80-byte header, one 24-byte level entry and 16 bytes of data. A correct level offset is
    // therefore 80 + 24 = 104, and the file ends at 120.
    std::vector<uint8_t> out(80 + 24 + 16);
    const uint8_t magic[12] = {0xAB, 0x4B, 0x54, 0x58, 0x20, 0x32, 0x30, 0xBB, 0x0D, 0x0A, 0x1A, 0x0A};
    std::memcpy(out.data(), magic, 12);
    put32(out, 12, vkFormat);
    put32(out, 20, 4);
    put32(out, 24, 4);
    put32(out, 36, 1);
    put32(out, 40, 1);
    put32(out, 44, supercompression);
    // The level entry starts with its offset and its length, both 64-bit. An offset of 200
    // therefore points beyond the file.
    put64(out, 80, levelOffset);
    put64(out, 88, 16);
    return out;
}

std::vector<uint8_t> pvrLegacy(bool withTag) {
    // A 52-byte header, then 8 * 8 pixels at 4 bits each, which is 32 bytes.
    std::vector<uint8_t> out(52 + 32);
    // The older header begins with its own length. What marks the file as PVR is the tag at byte
    // 44.
    put32(out, 0, 52);
    put32(out, 4, 8);
    put32(out, 8, 8);
    put32(out, 16, 25); // 4 bits per pixel
    if (withTag) std::memcpy(out.data() + 44, "PVR!", 4);
    return out;
}

std::vector<uint8_t> pvr3(uint64_t pixelFormat) {
    std::vector<uint8_t> out(52 + 32);
    // Stored little-endian, this word gives the bytes 'P', 'V', 'R' and 3.
    put32(out, 0, 0x03525650);
    put64(out, 8, pixelFormat);
    put32(out, 24, 8);
    put32(out, 28, 8);
    // One level by default. Tests that want a mip chain overwrite this word and lengthen the data
    // to match.
    put32(out, 44, 1);
    return out;
}

MappedBuffer bufferOf(const std::vector<uint8_t>& bytes) {
    MappedBuffer out = MappedBuffer::createAnonymous(bytes.size());
    // An empty vector may return a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!bytes.empty()) std::memcpy(out.data(), bytes.data(), bytes.size());
    return out;
}

class TextureLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        device_ = createNullContext();
        // Loaders created without a device argument come after this call, so a current device is
        // in place for them.
        setCurrentDevice(device_);
        overrideStandardDirectory(StandardDirectoryKind::kCaches, String(caches_.path().c_str()));
    }
    void TearDown() override {
        // Reset here and not in the tests, so that a test which stops at a failed assertion cannot
        // leave software decoding on for the next one.
        setForceSoftwareTextureDecoding(false);
        overrideStandardDirectory(StandardDirectoryKind::kCaches, String());
        // The device stops being current before it is shut down, so nobody can pick up a closed
        // one.
        setCurrentDevice(nullptr);
        device_->shutdown();
    }

    // The placeholder is recognised by its size and format alone. A test image must therefore
    // never be 64 x 64 in format 70, or it would pass for a failed load.
    static bool isPlaceholder(const std::shared_ptr<GpuTexture>& t) {
        return t != nullptr && t->desc().width == 64 && t->desc().height == 64 && t->desc().pixelFormat == 70;
    }

    test::TempDir caches_;
    std::shared_ptr<ql3dContext> device_;
};

TEST_F(TextureLoaderTest, HeadersThatDoNotFitTheirDataFailWithOneReportEach) {
    struct Case {
        const char* what;
        const char* name;
        std::vector<uint8_t> bytes;
        int errors;
        bool loads;
    };
    KtxFields badFormat;
    badFormat.internalFormat = 0x1234;
    KtxFields twoFaces;
    twoFaces.faces = 2;
    // Unlike the other reported cases, this one is a warning in effect: one report, and the file
    // still loads as a 2D texture.
    KtxFields deep;
    deep.depth = 4;
    // Zero height and zero levels are read as one each, so this must load without a report. The
    // two blocks that ktx1 writes are just what an 8 x 1 level needs.
    KtxFields flat;
    flat.depth = 1;
    flat.height = 0;
    flat.levels = 0;
    KtxFields longLevel;
    longLevel.imageSizeDelta = 8;
    KtxFields shortLevel;
    shortLevel.imageSizeDelta = -8;
    KtxFields bigEndian;
    bigEndian.bigEndian = true;
    KtxFields keyValues;
    keyValues.keyValueBytes = 1000;
    std::vector<uint8_t> keyValuesPastEnd = ktx1(KtxFields());
    // Byte 60 holds the key-value length. The header now claims 1000 bytes that do not exist, so
    // the level would start at 64 + 1000 in a file of 100 bytes.
    put32(keyValuesPastEnd, 60, 1000);
    const Case cases[] = {
        {"short file", "a.ktx", std::vector<uint8_t>(10, 0), 1, false},
        {"unknown glInternalFormat", "a.ktx", ktx1(badFormat), 1, false},
        {"two faces", "a.ktx", ktx1(twoFaces), 1, false},
        {"depth 4 read as 2D", "a.ktx", ktx1(deep), 1, true},
        {"height 0, levels 0, depth 1", "a.ktx", ktx1(flat), 0, true},
        {"image size past the file", "a.ktx", ktx1(longLevel), 1, false},
        {"image size below the level", "a.ktx", ktx1(shortLevel), 1, false},
        {"big-endian header", "a.ktx", ktx1(bigEndian), 0, true},
        {"key-value data", "a.ktx", ktx1(keyValues), 0, true},
        {"key-value data past the end", "a.ktx", keyValuesPastEnd, 1, false},
        {"KTX2 unknown vkFormat, then KTX1", "a.ktx2", ktx2(5, 0, 104), 2, false},
        {"KTX2 supercompressed, then KTX1", "a.ktx2", ktx2(157, 1, 104), 2, false},
        {"KTX2 level past the file, then KTX1", "a.ktx2", ktx2(157, 0, 200), 2, false},
        {"PVR without its tag", "a.pvr", pvrLegacy(false), 1, false},
        {"PVR version 3 of a channel layout", "a.pvr", pvr3(7), 1, false},
        {"PVR short", "a.pvr", std::vector<uint8_t>(20, 0), 1, false},
    };
    for (const Case& c : cases) {
        TextureLoader loader;
        std::shared_ptr<GpuTexture> texture;
        // The extension in the name picks the reader. A .ktx2 file that fails as KTX2 is tried as
        // KTX1 as well, which makes two reports.
        const int errors = test::errorsDuring([&] { texture = loader.loadByName(String(c.name), bufferOf(c.bytes)); });
        EXPECT_EQ(errors, c.errors) << c.what;
        ASSERT_NE(texture, nullptr) << c.what;
        EXPECT_EQ(isPlaceholder(texture), !c.loads) << c.what;
        EXPECT_EQ(texture->label(), c.name) << c.what;
    }
    TextureLoader loader;
    const auto flatTexture = loader.loadByName(String("flat.ktx"), bufferOf(ktx1(flat)));
    EXPECT_EQ(flatTexture->desc().height, 1u);
    EXPECT_EQ(flatTexture->desc().mipLevels, 1u);
    EXPECT_EQ(flatTexture->desc().pixelFormat, 263u); // taken as stored by a device that has ETC1
}

TEST_F(TextureLoaderTest, TheSoftwarePathDecodesOnceAndCachesOnlyWholeResults) {
    // The device could take this format as stored, so the switch is needed to reach the decoder
    // and its cache.
    setForceSoftwareTextureDecoding(true);
    const std::vector<uint8_t> file = ktx1(KtxFields());
    TextureLoader loader;
    const auto texture = loader.loadByName(String("content/solid.ktx"), bufferOf(file));
    ASSERT_FALSE(isPlaceholder(texture));
    EXPECT_EQ(texture->desc().pixelFormat, 70u);
    const String cachePath = decodedTextureCachePath(String("content/solid.ktx"));
    EXPECT_TRUE(std::filesystem::exists(cachePath.c_str()));
    const DecodedTexture cached = TextureLoader::readDecodeCache("content/solid.ktx", bufferOf(file));
    // One 8 x 8 level of four bytes per pixel, 256 bytes, without further levels.
    ASSERT_EQ(cached.pixels.length(), 8u * 8 * 4);
    // Starts at byte 3 and steps by 4, so it visits each alpha byte. ETC1 has no alpha, so the
    // decoder has to fill in 255.
    for (uint64_t i = 3; i < cached.pixels.length(); i += 4) EXPECT_EQ(cached.pixels.data()[i], 255);
    std::vector<uint8_t> changed = file;
    // One flipped bit leaves name and length as they were, so a match on those alone would wrongly
    // return the old pixels.
    changed.back() ^= 1;
    EXPECT_TRUE(TextureLoader::readDecodeCache("content/solid.ktx", bufferOf(changed)).pixels.empty());
    EXPECT_TRUE(TextureLoader::readDecodeCache("content/solid.ktx", MappedBuffer()).pixels.empty());
    // A file that does not decode leaves no cache file.
    KtxFields bad;
    bad.internalFormat = 0x1234;
    // The wrapper takes the expected error report. What matters is the missing file, since a
    // cached failure would be served again on later loads.
    test::errorsDuring([&] { loader.loadByName(String("content/bad.ktx"), bufferOf(ktx1(bad))); });
    EXPECT_FALSE(std::filesystem::exists(decodedTextureCachePath(String("content/bad.ktx")).c_str()));
}

TEST_F(TextureLoaderTest, PvrOnADeviceWithPvrtcUploadsTheStoredLevels) {
    auto metal = createMetalContext();
    ASSERT_NE(metal, nullptr);
    if (!metal->supportsPixelFormat(166)) GTEST_SKIP() << "this stand-in lacks PVRTC";
    // Version 3, 8 x 8 PVRTC 4 bpp RGBA in the sRGB colour space, four levels of 32 bytes.
    std::vector<uint8_t> chain = pvr3(3);
    // The levels are 8, 4, 2 and 1 pixels wide. PVRTC at 4 bits per pixel stores at least 2 x 2
    // blocks of 8 bytes, so each level takes 32 bytes.
    chain.resize(52 + 4 * 32);
    // This word is the colour space. With 1 in it the texture comes out in format 167, although
    // the support check above asks for 166.
    put32(chain, 16, 1);
    put32(chain, 44, 4);
    // This loader is bound to the Metal device, while the fixture's null device stays the current
    // one.
    TextureLoader loader(metal);
    const auto texture = loader.loadByName(String("tex/native.pvr"), bufferOf(chain));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->desc().pixelFormat, 167u);
    EXPECT_EQ(texture->desc().mipLevels, 4u);
    EXPECT_TRUE(TextureLoader::readDecodeCache("tex/native.pvr", bufferOf(chain)).pixels.empty()) << "not decoded here";
    metal->shutdown();
}

TEST_F(TextureLoaderTest, PvrOnADeviceWithoutPvrtcDecodesToRgba8) {
    std::vector<uint8_t> file = pvrLegacy(true);
    TextureLoader loader;
    const auto texture = loader.loadByName(String("tex/a.pvr"), bufferOf(file));
    ASSERT_FALSE(isPlaceholder(texture));
    EXPECT_EQ(texture->desc().pixelFormat, 70u);
    EXPECT_EQ(texture->desc().width, 8u);
    // The counterpart of the Metal test: decoding took place here, so the cache must hold pixels
    // for this very file.
    EXPECT_FALSE(TextureLoader::readDecodeCache("tex/a.pvr", bufferOf(file)).pixels.empty());

    // A version-3 file of 8 x 8 with its four levels (32 bytes each) keeps them all when decoded here.
    std::vector<uint8_t> chain = pvr3(3);
    chain.resize(52 + 4 * 32);
    // The level count in the header must agree with the lengthened data, four levels of 32 bytes.
    put32(chain, 44, 4);
    const auto levels = loader.loadByName(String("tex/chain.pvr"), bufferOf(chain));
    ASSERT_FALSE(isPlaceholder(levels));
    EXPECT_EQ(levels->desc().mipLevels, 4u);
}

TEST_F(TextureLoaderTest, CachePathsStayUnderTheCacheFolder) {
    const std::string root = std::string(getCachesDirectory().view()) + "/decoded-textures/";
    // A ".." cancels the folder before it, and becomes "__" when there is none left, so a name
    // cannot climb out of the cache. In "ui/../../x.ktx" the first one removes "ui" and the second
    // gives "__/x.ktx". Backslashes count as separators, and "." and a leading slash drop out.
    const std::pair<const char*, const char*> table[] = {
        {"ui/a.ktx", "ui/a.ktx"}, {"../../etc/passwd", "__/__/etc/passwd"}, {"/abs/./b.pvr", "abs/b.pvr"}, {"", "unnamed"},
        {"ui/old/../a.ktx", "ui/a.ktx"}, {"ui\\.\\a.ktx", "ui/a.ktx"}, {"ui/../../x.ktx", "__/x.ktx"}};
    for (const auto& [name, want] : table) {
        EXPECT_EQ(std::string(decodedTextureCachePath(String(name)).view()), root + want) << name;
    }
    // A file of the resource folder is named relative to it, also when its path takes a detour.
    const std::string resources(getResourceDirectory().view());
    for (const std::string& name : {resources + "/tex/c.pvr", resources + "/./tex/../tex/c.pvr"}) {
        EXPECT_EQ(std::string(decodedTextureCachePath(String(name.c_str())).view()), root + "tex/c.pvr") << name;
    }
}

TEST_F(TextureLoaderTest, ImagesTakeTheFormatOfTheirChannels) {
    struct Case {
        int channels;
        bool sixteen;
        uint32_t format;
    };
    // Three channels get the same format as four, in 8 bits as well as in 16.
    const Case cases[] = {{1, false, 264}, {2, false, 265}, {3, false, 70}, {4, false, 70}, {3, true, 40}, {4, true, 40}};
    for (const Case& c : cases) {
        // 4 x 2 pixels make 8 * channels bytes.
        const auto png = test::makePng(4, 2, c.channels, std::vector<uint8_t>(static_cast<size_t>(8 * c.channels), 100));
        TextureLoader loader;
        loader.convertTo16Bit = c.sixteen;
        // Switched on for each case to show that premultiplying does not affect the choice of
        // format, even for images without alpha.
        loader.premultiplyAlpha = true;
        const auto texture = loader.loadByName(String("x.png"), bufferOf(png));
        ASSERT_FALSE(isPlaceholder(texture)) << c.channels;
        EXPECT_EQ(texture->desc().pixelFormat, c.format) << c.channels << c.sixteen;
    }
    TextureLoader loader;
    loader.generateMips = true;
    const auto png = test::makePng(8, 4, 4, std::vector<uint8_t>(8 * 4 * 4, 7));
    // An 8 x 4 image halves to 4 x 2, 2 x 1 and 1 x 1, which makes four levels.
    EXPECT_EQ(loader.load(TextureFileKind::Image, bufferOf(png), 2, nullptr)->desc().mipLevels, 4u);
    // The file stores a single 8 x 8 level, so the other three come from generateMips.
    EXPECT_EQ(loader.loadByName(String("solid.ktx"), bufferOf(ktx1(KtxFields())))->desc().mipLevels, 4u);
    EXPECT_TRUE(isPlaceholder(loader.loadByName(String("junk.png"), bufferOf({1, 2, 3}))));
}

// A file stream that notes the thread it is destroyed on.
class ReleasedStream final : public StreamWrapper {
public:
    // Both pointers are borrowed and written by the destructor, so their targets must outlive the
    // stream.
    ReleasedStream(MappedBuffer bytes, std::atomic<bool>* released, std::thread::id* where)
        : StreamWrapper(std::make_unique<MemoryStream>(std::move(bytes))), released_(released), where_(where) {}
    ~ReleasedStream() override {
        *where_ = std::this_thread::get_id();
        // Stored after the thread id, so whoever sees the flag set can read the id without a race.
        released_->store(true);
    }
    const char* typeName() const override { return "ReleasedStream"; }

private:
    std::atomic<bool>* released_;
    std::thread::id* where_;
};

// A texture read from its file's stream gives the file data back on the worker pool, not on the loading
// thread: while every pool thread is busy the stream stays alive after the load.
TEST_F(TextureLoaderTest, AFilesStreamIsReleasedOnTheWorkerPoolAfterTheLoad) {
    std::atomic<bool> released{false};
    std::thread::id where;
    const auto png = test::makePng(4, 2, 4, std::vector<uint8_t>(32, 100));
    // With each pool thread busy, a release handed to the pool cannot run, so the stream must
    // still be alive when the load returns.
    test::HeldWorkerPool held(*WorkerPool::getInstance());
    ASSERT_TRUE(held.allHeld());
    TextureLoader loader;
    const auto texture = loader.loadByName(String("x.png"), std::make_unique<ReleasedStream>(bufferOf(png), &released, &where));
    EXPECT_FALSE(isPlaceholder(texture));
    EXPECT_FALSE(released.load()) << "not released on the loading thread";
    held.letGo();
    // Waits about five seconds at most, so a stream that is never released fails the assertion
    // below and does not hang the test.
    for (int i = 0; i < 5000 && !released.load(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(released.load());
    EXPECT_NE(where, std::this_thread::get_id());
    // A null stream is treated like a file that cannot be read and gives the placeholder.
    EXPECT_TRUE(isPlaceholder(loader.loadByName(String("x.png"), StreamPtr())));
}

TEST_F(TextureLoaderTest, KtxWordsReadInEitherByteOrder) {
    const uint8_t bytes[6] = {1, 2, 3, 4, 5, 6};
    uint64_t cursor = 0;
    EXPECT_EQ(readKtxWord(bytes, 6, cursor, false), 0x04030201u);
    cursor = 0;
    EXPECT_EQ(readKtxWord(bytes, 6, cursor, true), 0x01020304u);
    EXPECT_EQ(cursor, 4u);
    // The cursor stands at 4 of 6 bytes, so a whole word no longer fits and the result is 0
    // instead of a read beyond the buffer.
    EXPECT_EQ(readKtxWord(bytes, 6, cursor, false), 0u); // past the end
}

TEST_F(TextureLoaderTest, SlotsLoadFilesThroughTheInstalledLoader) {
    // Loading through a slot goes by way of this hook, so it has to be installed before the first
    // loadFromFile.
    installTextureLoaderHook();
    test::TempDir dir;
    const auto png = test::makePng(2, 2, 3, std::vector<uint8_t>(12, 50));
    ASSERT_TRUE(test::writeFile(dir.file("a.png"), std::string(png.begin(), png.end())));
    TextureSlot slot;
    const auto texture = slot.loadFromFile(String(dir.file("a.png").c_str()), 0, 1);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(slot.width, 2);
    EXPECT_EQ(slot.glFormat, 0x1908u);
    EXPECT_EQ(texture->samplerDesc().addressS, 2u);
    TextureSlot missing;
    const auto placeholder = missing.loadFromFile(String(dir.file("none.png").c_str()), 1, 1);
    EXPECT_TRUE(isPlaceholder(placeholder));
    // The slot keeps the requested path even though the file was not found.
    EXPECT_EQ(std::string(missing.name.view()), dir.file("none.png"));
}

} // namespace
} // namespace ql

#include "GlTestSupport.h"
#include "PngImage.h"
#include "TextureBlit.h"
#include "render/FullScreenPasses.h"
#include "render/device/RenderEncoder.h"

namespace ql {
namespace {

// On Mesa: a KTX file drawn after the driver took its ETC2 level as stored, and again after the software
// decode; both show the same colours.
class TextureLoaderImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        device_ = test::makeGlDevice();
        // makeGlDevice may return null where there is no GL. TearDown runs for skipped tests too,
        // so it checks the pointer again before the shutdown.
        if (device_) setCurrentDevice(device_);
        overrideStandardDirectory(StandardDirectoryKind::kCaches, String(caches_.path().c_str()));
    }
    void TearDown() override {
        setForceSoftwareTextureDecoding(false);
        overrideStandardDirectory(StandardDirectoryKind::kCaches, String());
        setCurrentDevice(nullptr);
        if (device_) device_->shutdown();
    }

    // Draws into an 8 x 8 target, so pixel (x, y) of the result starts at byte (y * 8 + x) * 4.
    test::RgbaImage draw(const std::shared_ptr<GpuTexture>& texture) { return test::blitAndReadBack(*device_, texture, 8); }

    test::TempDir caches_;
    std::shared_ptr<GlContext> device_;
};

TEST_F(TextureLoaderImageTest, EtcDrawsTheSameTakenAsStoredOrDecodedHere) {
    QL_REQUIRE_GL(device_);
    KtxFields etc2;
    etc2.internalFormat = 0x9274; // ETC2 RGB8: the ETC1 block (no overflowing deltas) means the same
    const std::vector<uint8_t> file = ktx1(etc2);
    TextureLoader direct;
    const auto stored = direct.loadByName(String("solid.ktx"), bufferOf(file));
    ASSERT_NE(stored, nullptr);
    // Any other format means that the file was not taken as stored, and comparing two decoded
    // textures would prove nothing.
    if (stored->desc().pixelFormat != 180) GTEST_SKIP() << "this driver lacks ETC2";
    setForceSoftwareTextureDecoding(true);
    TextureLoader software;
    const auto decoded = software.loadByName(String("solid.ktx"), bufferOf(file));
    ASSERT_EQ(decoded->desc().pixelFormat, 70u);
    const auto a = draw(stored);
    const auto b = draw(decoded);
    // The decoded picture is checked for opaque, non-black content first. Otherwise two empty
    // pictures would count as equal.
    const uint8_t* p = &b.pixels[(3 * 8 + 3) * 4];
    EXPECT_EQ(p[3], 255);
    EXPECT_GT(p[0] + p[1] + p[2], 0); // something was drawn
    test::expectPixel(a, 3, 3, {p[0], p[1], p[2], 255});
    // A second spot at the end of the top row, where pixel (7, 0) starts at byte 7 * 4 = 28.
    test::expectPixel(a, 7, 0, {b.pixels[28], b.pixels[29], b.pixels[30], 255});
}

TEST_F(TextureLoaderImageTest, APremultipliedPngDrawsItsScaledColours) {
    QL_REQUIRE_GL(device_);
    const auto png = test::makePng(1, 1, 4, {200, 100, 50, 128});
    TextureLoader loader;
    loader.premultiplyAlpha = true;
    const auto texture = loader.loadByName(String("p.png"), bufferOf(png));
    // The placeholder is 64 wide, so this stops the test if the PNG did not load.
    ASSERT_EQ(texture->desc().width, 1u);
    // Each colour is scaled by 128 / 255: 200 becomes 100, 100 becomes 50 and 50 becomes 25, while
    // alpha stays 128.
    test::expectPixel(draw(texture), 4, 4, {100, 50, 25, 128});
}

} // namespace
} // namespace ql
