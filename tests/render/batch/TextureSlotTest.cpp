#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <functional>

#include "GlTestSupport.h"
#include "LogCapture.h"
#include "PngImage.h"
#include "TextureBlit.h"
#include "TinyPng.h"
#include "render/FullScreenPasses.h"
#include "render/ImagePixels.h"
#include "render/RenderToolkit.h"
#include "render/TextureAtlasCache.h"
#include "render/TextureSlot.h"
#include "render/UtilityTextures.h"
#include "render/device/RenderEncoder.h"
#include "render/device/null/NullContext.h"

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#if defined(__clang__)
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Weverything"
#elif defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wuseless-cast"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#endif
#include <stb/stb_image_write.h>
#if defined(__clang__)
#pragma clang diagnostic pop
#elif defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace ql {
namespace {

MappedBuffer bufferOf(const std::vector<uint8_t>& bytes) {
    MappedBuffer out = MappedBuffer::createAnonymous(bytes.size());
    std::memcpy(out.data(), bytes.data(), bytes.size());
    return out;
}

std::vector<uint8_t> bytesOf(const MappedBuffer& buffer) {
    return std::vector<uint8_t>(buffer.data(), buffer.data() + buffer.length());
}

// Storing a texture takes its size and tells the slot's owner the new source rectangle; an empty one
// tells nothing.
TEST(TextureSlotOwner, StoringATextureTellsTheOwnerItsSourceRectangle) {
    auto device = createNullContext();
    TextureSlot slot;
    std::vector<std::array<int, 4>> told;
    slot.onSourceRect = [&](int x, int y, int w, int h) { told.push_back({x, y, w, h}); };
    slot.setTexture(makeTexture(device, 24, 10, 70, 2, 0, 1, 1, 1, 1), 0, 0);
    EXPECT_EQ(slot.width, 24);
    EXPECT_EQ(slot.height, 10);
    slot.setTexture(nullptr, 0, 0);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], (std::array<int, 4>{0, 0, 24, 10}));
}

TEST(TextureSlotCodes, GlFormatsAndPixelFormatsMapBothWays) {
    const std::pair<uint32_t, uint32_t> table[] = {
        {1, 0x1906}, {10, 0x1903}, {30, 0x8227}, {40, 0x8363}, {41, 0x8034}, {42, 0x8033}, {70, 0x1908},
        {204, 0x1908}, {80, 0x80E1}, {264, 0x1909}, {265, 0x190A}, {266, 0x1907}, {263, 0},
    };
    for (const auto& [format, gl] : table) EXPECT_EQ(glFormatOf(format), gl) << format;
    auto device = createNullContext(); // takes every format
    EXPECT_EQ(pixelFormatFor(device.get(), 0x1908, 0x8033), 42u);
    EXPECT_EQ(pixelFormatFor(device.get(), 0x1907, 0x1401), 266u);
    EXPECT_EQ(pixelFormatFor(device.get(), 0x190A, 0x1401), 265u);
    EXPECT_EQ(pixelFormatFor(device.get(), 0x1234, 0x1401), 70u);
    EXPECT_EQ(pixelFormatFor(nullptr, 0x1908, 0x8033), 70u); // nothing supported: RGBA8
}

TEST(TextureSlotCodes, PackedAndRgbPixelsWidenToRgba8) {
    struct Case {
        uint32_t glFormat, glType;
        std::vector<uint8_t> in;
        std::array<uint8_t, 4> out;
    };
    const Case cases[] = {
        {0x1908, 0x8033, {0x5F, 0xF0}, {255, 0, 85, 255}},   // 4444: r 15, g 0, b 5, a 15
        {0x1908, 0x8034, {0x01, 0xF8}, {255, 0, 0, 255}},    // 5551: red, alpha bit
        {0x1908, 0x8034, {0x3E, 0x00}, {0, 0, 255, 0}},      // 5551: blue, no alpha
        {0x1907, 0x8363, {0xE0, 0x07}, {0, 255, 0, 255}},    // 565: green
        {0x1907, 0x1401, {10, 20, 30}, {10, 20, 30, 255}},   // RGB keeps its channel order
    };
    for (const Case& c : cases) {
        const MappedBuffer out = convertToRgba8(bufferOf(c.in), 70, c.glFormat, c.glType, 1, 1);
        ASSERT_EQ(out.length(), 4u);
        EXPECT_EQ(bytesOf(out), std::vector<uint8_t>(c.out.begin(), c.out.end())) << std::hex << c.glType;
    }
    const MappedBuffer same = bufferOf({1, 2, 3, 4});
    EXPECT_EQ(convertToRgba8(same, 42, 0x1908, 0x8033, 2, 1).data(), same.data()); // target not RGBA8
    EXPECT_EQ(convertToRgba8(same, 70, 0x1907, 0x1401, 2, 1).data(), same.data()); // too short for 2 RGB pixels
}

TEST(TextureSlotCodes, LevelCountsAndSamplers) {
    EXPECT_EQ(textureLevelCount(1, 1), 1u);
    EXPECT_EQ(textureLevelCount(4, 4), 3u);
    EXPECT_EQ(textureLevelCount(5, 1), 3u);
    struct Case {
        int wrap, filter;
        uint32_t levels; // of the slot's texture, 0 for none
        uint32_t min, mip, address;
    };
    const Case cases[] = {{0, 0, 0, 0, 0, 2}, {1, 1, 0, 1, 0, 0}, {1, 2, 0, 1, 1, 0}, {1, 2, 1, 1, 0, 0},
                          {1, 3, 0, 1, 2, 0}, {1, 3, 1, 1, 0, 0}, {1, 3, 4, 1, 2, 0}, {0, 9, 0, 0, 0, 2}};
    for (const Case& c : cases) {
        std::shared_ptr<GpuTexture> texture;
        if (c.levels != 0) {
            TextureDesc desc;
            desc.width = desc.height = 16;
            desc.mipLevels = c.levels;
            texture = std::make_shared<GpuTexture>(desc);
        }
        const SamplerDesc s = makeSamplerDescription(c.wrap, c.filter, texture.get());
        EXPECT_EQ(s.minFilter, c.min);
        EXPECT_EQ(s.magFilter, c.min);
        EXPECT_EQ(s.mipFilter, c.mip) << c.filter << " " << c.levels;
        EXPECT_EQ(s.addressS, c.address);
        EXPECT_EQ(s.addressT, c.address);
        EXPECT_EQ(s.flag, 1);
    }
}

TEST(ImagePixels, PremultiplyRoundsToNearest) {
    struct Case {
        uint8_t c, a, want;
    };
    const Case cases[] = {{255, 255, 255}, {255, 0, 0}, {255, 128, 128}, {100, 128, 50}, {1, 127, 0}, {1, 128, 1},
                          {200, 1, 1}};
    for (const Case& c : cases) {
        uint8_t pixel[4] = {c.c, c.c, c.c, c.a};
        premultiplyRgba8(pixel, 1);
        EXPECT_EQ(pixel[0], c.want) << int(c.c) << " x " << int(c.a);
        EXPECT_EQ(pixel[3], c.a);
    }
}

TEST(ImagePixels, RgbAndHsvConvertBothWays) {
    struct Case {
        float r, g, b, h, s, v;
    };
    const Case cases[] = {{1, 0, 0, 0, 1, 1},         {0, 1, 0, 120, 1, 1},   {0, 0, 1, 240, 1, 1},
                          {1, 1, 0, 60, 1, 1},        {1, 0, 1, 300, 1, 1},   {0.5f, 0.5f, 0.5f, 0, 0, 0.5f},
                          {0, 0, 0, 0, 0, 0},         {1, 0.5f, 0.5f, 0, 0.5f, 1}};
    for (const Case& c : cases) {
        const Hsv hsv = rgbToHsv(c.r, c.g, c.b);
        EXPECT_NEAR(hsv.h, c.h, 1e-3) << c.r << c.g << c.b;
        EXPECT_NEAR(hsv.s, c.s, 1e-5);
        EXPECT_NEAR(hsv.v, c.v, 1e-5);
        const Rgb rgb = hsvToRgb(c.h, c.s, c.v);
        EXPECT_NEAR(rgb.r, c.r, 1e-5);
        EXPECT_NEAR(rgb.g, c.g, 1e-5);
        EXPECT_NEAR(rgb.b, c.b, 1e-5);
    }
    EXPECT_NEAR(rgbToHsv(0.0f, 0.0f, 0.0005f).v, 0.0005f, 1e-7); // spread below 0.001: grey
}

TEST(ImagePixels, HsvAdjustmentsUnderAMask) {
    struct Case {
        std::array<uint8_t, 3> in;
        uint8_t mask;
        int kind;
        float amount;
        std::array<uint8_t, 3> out;
    };
    const Case cases[] = {
        {{255, 0, 0}, 255, 0, 90, {127, 255, 0}},    // red turned 90 degrees: hue 90
        {{255, 0, 0}, 255, 0, 480, {0, 255, 0}},     // one subtraction of 360 only: 480 -> 120
        {{200, 100, 50}, 255, 2, 0, {200, 200, 200}}, // saturation 0: grey of its value
        {{128, 64, 0}, 255, 1, 3, {255, 127, 0}},    // value scaled 3x, capped at 1
        {{12, 34, 56}, 0, 0, 123, {12, 34, 56}},     // mask 0: untouched
        {{255, 0, 0}, 128, 0, 120, {126, 128, 0}},   // half way to green (truncated)
        {{255, 0, 0}, 255, 7, 120, {255, 0, 0}},     // unknown kind: nothing
    };
    for (const Case& c : cases) {
        uint8_t pixel[4] = {c.in[0], c.in[1], c.in[2], 77};
        const uint8_t mask = c.mask;
        EXPECT_TRUE(adjustHsvUnderMask(pixel, 1, 1, 4, &mask, 1, c.kind, c.amount));
        EXPECT_EQ((std::array<uint8_t, 3>{pixel[0], pixel[1], pixel[2]}), c.out) << c.kind << " " << c.amount;
        EXPECT_EQ(pixel[3], 77);
    }
    // Hue 100 shifted by 300 is hue 40.
    const Rgb hue100 = hsvToRgb(100, 1, 1);
    uint8_t pixel[3] = {static_cast<uint8_t>(hue100.r * 255), static_cast<uint8_t>(hue100.g * 255),
                        static_cast<uint8_t>(hue100.b * 255)};
    const uint8_t full = 255;
    adjustHsvUnderMask(pixel, 1, 1, 3, &full, 1, 0, 300);
    EXPECT_NEAR(rgbToHsv(pixel[0] / 255.0f, pixel[1] / 255.0f, pixel[2] / 255.0f).h, 40.0f, 1.0f);
    uint8_t two[6] = {};
    EXPECT_FALSE(adjustHsvUnderMask(two, 2, 1, 3, &full, 1, 0, 10)); // a mask shorter than the image
}

TEST(ImagePixels, DecodesPngWithTheChannelsOfTheFile) {
    const std::vector<uint8_t> rgb = {10, 20, 30, 40, 50, 60};
    const auto png = test::makePng(2, 1, 3, rgb);
    DecodedImage image = decodeImage(png.data(), png.size(), 0);
    ASSERT_FALSE(image.pixels.empty());
    EXPECT_EQ(image.width, 2u);
    EXPECT_EQ(image.channels, 3);
    EXPECT_EQ(bytesOf(image.pixels), rgb);
    image = decodeImage(png.data(), png.size(), 4);
    EXPECT_EQ(image.fileChannels, 3);
    EXPECT_EQ(bytesOf(image.pixels), (std::vector<uint8_t>{10, 20, 30, 255, 40, 50, 60, 255}));
    EXPECT_TRUE(decodeImage(png.data(), png.size() / 2, 0).pixels.empty()); // cut short
    // A header claiming far more pixels than the file can hold is refused before decoding.
    auto huge = test::makePng(1, 1, 3, {1, 2, 3});
    huge[16 + 2] = 0x07; // width 0x700 = 1792
    huge[20 + 2] = 0x07; // height 1792
    uint32_t w = 0, h = 0;
    int c = 0;
    EXPECT_FALSE(imageInfo(huge.data(), huge.size(), w, h, c));
    EXPECT_TRUE(decodeImage(huge.data(), huge.size(), 0).pixels.empty());
    // A chunk declaring more bytes than the file holds is refused before the decoder sizes a buffer for it.
    auto overlong = test::makePng(1, 1, 3, {1, 2, 3});
    const size_t firstData = 8 + 8 + 13 + 4; // signature, then the header chunk with its check value
    overlong[firstData] = 0x7F;
    EXPECT_FALSE(imageInfo(overlong.data(), overlong.size(), w, h, c));
    EXPECT_TRUE(decodeImage(overlong.data(), overlong.size(), 0).pixels.empty());
    const uint8_t junk[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    EXPECT_TRUE(decodeImage(junk, sizeof junk, 0).pixels.empty());
}

// Grey and colour map files decode; a header number past what an int holds, or a map of 16-bit channels, is
// refused before decoding, while leading zeros and comments are read as the decoder does.
TEST(ImagePixels, PortableMapHeadersWithNumbersPastAnIntOrSixteenBitChannelsAreRefused) {
    struct Case {
        std::string header;
        bool decodes;
    };
    const Case cases[] = {
        {"P5\n2 1\n255\n", true},
        {"P5 # made by hand\n0000000000002 1 255\n", true},
        {"P5\n5555555555 1\n255\n", false},
        {"P5\n2 1\n99999999999\n", false},
        {"P6\n1 1\n65535\n", false}, // 16 bits a channel: the decoder's conversion of those overruns
        {"P5\n2\n# comment\n12345678901 255\n", false},
    };
    for (const Case& c : cases) {
        std::vector<uint8_t> file(c.header.begin(), c.header.end());
        file.push_back(7);
        file.push_back(9);
        DecodedImage image = decodeImage(file.data(), file.size(), 0);
        EXPECT_EQ(!image.pixels.empty(), c.decodes) << c.header;
        if (c.decodes) {
            EXPECT_EQ(image.width, 2u);
            EXPECT_EQ(bytesOf(image.pixels), (std::vector<uint8_t>{7, 9}));
        }
    }
}

TEST(ImagePixels, JpegTablesWithMoreThan256SymbolsAreRefusedBeforeDecoding) {
    std::vector<uint8_t> jpeg;
    const std::vector<uint8_t> grey(8 * 8 * 3, 128);
    ASSERT_NE(stbi_write_jpg_to_func(
                  [](void* to, void* data, int size) {
                      auto* out = static_cast<std::vector<uint8_t>*>(to);
                      out->insert(out->end(), static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
                  },
                  &jpeg, 8, 8, 3, grey.data(), 90),
              0);
    uint32_t w = 0, h = 0;
    int c = 0;
    ASSERT_TRUE(imageInfo(jpeg.data(), jpeg.size(), w, h, c));
    ASSERT_EQ(decodeImage(jpeg.data(), jpeg.size(), 4).width, 8u);

    // The first table's sixteen code counts, raised to 17 x 16 = 272 symbols.
    size_t table = 0;
    for (size_t i = 2; i + 1 < jpeg.size() && table == 0; ++i) {
        if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC4) table = i;
    }
    ASSERT_NE(table, 0u);
    std::vector<uint8_t> damaged = jpeg;
    for (size_t i = 0; i < 16; ++i) damaged[table + 5 + i] = 17;
    EXPECT_FALSE(imageInfo(damaged.data(), damaged.size(), w, h, c));
    EXPECT_TRUE(decodeImage(damaged.data(), damaged.size(), 4).pixels.empty());
    // The decoder also takes fill bytes before the start marker.
    damaged.insert(damaged.begin(), 3, 0xFF);
    EXPECT_FALSE(imageInfo(damaged.data(), damaged.size(), w, h, c));
}

class NullDeviceTextures : public ::testing::Test {
protected:
    void SetUp() override {
        device_ = createNullContext();
        setCurrentDevice(device_);
    }
    void TearDown() override {
        setCurrentDevice(nullptr);
        if (device_) device_->shutdown();
    }
    std::shared_ptr<ql3dContext> device_;
};

TEST_F(NullDeviceTextures, SlotsStartEmptyAndKeepTheirSizeWhenGivenNoTexture) {
    TextureSlot slot;
    slot.reset();
    EXPECT_EQ(slot.width, 0);
    EXPECT_EQ(slot.glFormat, 0u);
    EXPECT_TRUE(slot.name.isEmpty());
    EXPECT_EQ(slot.loader.resolvedDevice(), device_);
    ASSERT_NE(slot.create(8, 4, 0x1908, 0x1401, MappedBuffer(), 1, 3), nullptr);
    EXPECT_EQ(slot.texture->desc().mipLevels, 4u); // filter 3 asks for the whole chain
    EXPECT_EQ(slot.glFormat, 0x1908u);
    slot.setTexture(nullptr, 1, 1);
    EXPECT_EQ(slot.texture, nullptr);
    EXPECT_EQ(slot.width, 8);
    EXPECT_EQ(slot.glFormat, 0x1908u);
    bool failed = false;
    EXPECT_EQ(slot.create(0, 4, 0x1908, 0x1401, MappedBuffer(), 1, 1, &failed), nullptr);
    EXPECT_TRUE(failed);
}

TEST_F(NullDeviceTextures, PixelsBecomeTexturesByChannelCount) {
    const std::pair<int, uint32_t> table[] = {{1, 1}, {2, 30}, {3, 70}, {4, 70}};
    for (const auto& [channels, format] : table) {
        TextureSlot slot;
        const MappedBuffer pixels = bufferOf(std::vector<uint8_t>(static_cast<size_t>(4 * 2 * channels), 9));
        auto texture = slot.createFromPixels(4, 2, channels, pixels, 1, 1);
        ASSERT_NE(texture, nullptr) << channels;
        EXPECT_EQ(texture->desc().pixelFormat, format);
        EXPECT_EQ(slot.width, 4);
    }
    TextureSlot slot;
    EXPECT_EQ(test::errorsDuring([&] { EXPECT_EQ(slot.createFromPixels(4, 2, 4, bufferOf({1, 2}), 1, 1), nullptr); }), 1);
    EXPECT_EQ(slot.width, 4); // the requested size stays
}

TEST_F(NullDeviceTextures, UtilityTexturesAreSharedWhereTheySaySo) {
    auto utilities = utilityTexturesOf(device_);
    ASSERT_NE(utilities, nullptr);
    EXPECT_EQ(utilityTexturesOf(device_), utilities);
    auto black = utilities->black();
    ASSERT_NE(black, nullptr);
    EXPECT_EQ(utilities->black(), black);
    EXPECT_EQ(black->desc().width, 16u);
    auto board = utilities->checkerboard(265, 32, 32, 2);
    EXPECT_EQ(board->desc().pixelFormat, 265u);
    EXPECT_EQ(utilities->checkerboard(42, 8, 8, 2)->desc().pixelFormat, 70u);

    auto red = cachedSolidColorTexture(0xFF0000FFu).second;
    ASSERT_NE(red, nullptr);
    EXPECT_EQ(cachedSolidColorTexture(0xFF0000FFu).second, red);
    const GpuTexture* first = red.get();
    red.reset();
    auto again = cachedSolidColorTexture(0xFF0000FFu).second;
    ASSERT_NE(again, nullptr);
    EXPECT_NE(makeSolidColorTexture(0xFF0000FFu), again);
    (void)first;

    EXPECT_EQ(uvLookupTexture(4, 4, 0, 1, false, false, 0, 1, 0, 1), nullptr); // no tiles
    auto uv = uvLookupTexture(4, 4, 1, 1, false, false, 0, 1, 0, 1);
    ASSERT_NE(uv, nullptr);
    EXPECT_EQ(uv->samplerDesc().minFilter, 1u);

    std::weak_ptr<UtilityTextures> weak = utilities;
    utilities.reset();
    black.reset();
    device_->shutdown();
    EXPECT_TRUE(weak.expired()); // dropped with the device
}

TEST_F(NullDeviceTextures, AtlasPagesFillCellByCell) {
    TextureAtlasCache atlas(1024, 1024, 256, 256);
    TextureDesc desc;
    desc.width = desc.height = 64;
    desc.pixelFormat = 80;
    auto source = device_->createTextureWithData(desc, MappedBuffer(), 0);
    AtlasPageCell cell;
    for (int i = 0; i < 17; ++i) cell = atlas.add(source, 0, 0, 1, 1);
    EXPECT_EQ(atlas.pages().size(), 2u);
    EXPECT_EQ(cell.page, 1u);
    EXPECT_FLOAT_EQ(cell.left, 0);
    EXPECT_FLOAT_EQ(cell.right, 0.25f);
    EXPECT_FLOAT_EQ(cell.bottom, 0.25f);
    EXPECT_FLOAT_EQ(atlas.cells()[5].left, 0.25f); // cell 5: row 1, column 1
    EXPECT_FLOAT_EQ(atlas.cells()[5].top, 0.25f);
    EXPECT_EQ(atlas.pages()[1]->desc().pixelFormat, 80u);
    EXPECT_EQ(TextureAtlasCache(100, 100, 256, 256).add(source, 0, 0, 1, 1).page, UINT32_MAX);
}

// On Mesa: textures made and updated through slots, drawn over a target and read back.
class SlotImageTest : public ::testing::Test {
protected:
    void SetUp() override {
        device_ = test::makeGlDevice();
        if (device_) setCurrentDevice(device_);
    }
    void TearDown() override {
        setCurrentDevice(nullptr);
        if (device_) device_->shutdown();
    }

    test::RgbaImage draw(const std::shared_ptr<GpuTexture>& texture, uint32_t side) {
        return test::blitAndReadBack(*device_, texture, side);
    }

    std::shared_ptr<GlContext> device_;
};

TEST_F(SlotImageTest, RowsUploadedIntoASlotShowWhereTheyWereWritten) {
    QL_REQUIRE_GL(device_);
    TextureSlot slot;
    // 4 x 4 RGB565 pixels, all red, widened or taken as they are.
    std::vector<uint8_t> red(4 * 4 * 2);
    for (size_t i = 0; i < red.size(); i += 2) red[i + 1] = 0xF8;
    ASSERT_NE(slot.create(4, 4, 0x1907, 0x8363, bufferOf(red), 1, 0), nullptr);
    // Rows 2 and 3 become blue, through the same GL description.
    std::vector<uint8_t> blue(4 * 2 * 2);
    for (size_t i = 0; i < blue.size(); i += 2) blue[i] = 0x1F;
    EXPECT_TRUE(slot.uploadRows(bufferOf(blue), 0, 2, 4, 2, 0x8363, 0));
    EXPECT_FALSE(test::errorsDuring([&] { EXPECT_FALSE(slot.uploadRows(bufferOf(blue), 0, 3, 4, 2, 0x8363, 0)); }) == 0);
    const auto image = draw(slot.texture, 8); // read back with the texture's first row at the bottom
    test::expectPixel(image, 3, 6, {255, 0, 0, 255});
    test::expectPixel(image, 3, 1, {0, 0, 255, 255});
}

TEST_F(SlotImageTest, TheCheckerboardPlaceholderShowsItsSquares) {
    QL_REQUIRE_GL(device_);
    auto board = utilityTexturesOf(device_)->checkerboard(70, 32, 32, 2);
    ASSERT_NE(board, nullptr);
    const auto image = draw(board, 32); // first row at the bottom: texture row r is image row 31 - r
    test::expectPixel(image, 4, 27, {0, 0, 0, 0});
    test::expectPixel(image, 20, 27, {255, 255, 255, 255});
    test::expectPixel(image, 4, 11, {255, 255, 255, 255});
    test::expectPixel(image, 28, 3, {0, 0, 0, 0});
}

TEST_F(SlotImageTest, TheAtlasCopiesARegionIntoItsCell) {
    QL_REQUIRE_GL(device_);
    TextureSlot source;
    std::vector<uint8_t> pixels(8 * 8 * 4);
    for (size_t i = 0; i < pixels.size(); i += 4) {
        const size_t x = (i / 4) % 8;
        pixels[i] = x < 4 ? 255 : 0; // left half red, right half green
        pixels[i + 1] = x < 4 ? 0 : 255;
        pixels[i + 3] = 255;
    }
    ASSERT_NE(source.create(8, 8, 0x1908, 0x1401, bufferOf(pixels), 1, 0), nullptr);
    TextureAtlasCache atlas(8, 8, 4, 8);
    atlas.add(source.texture, 0.5f, 0, 1, 1); // the green half into cell 0
    atlas.add(source.texture, 0, 0, 0.5f, 1); // the red half into cell 1
    device_->waitUntilIdle();
    const auto image = draw(atlas.pages()[0], 8);
    test::expectPixel(image, 1, 4, {0, 255, 0, 255});
    test::expectPixel(image, 6, 4, {255, 0, 0, 255});
}

} // namespace
} // namespace ql

namespace ql {
namespace {

TEST(RenderToolkitTest, FixedDescriptionsFillTheirLayoutsAndBlocks) {
    const VertexLayout batch = batchVertexLayout();
    EXPECT_EQ(batch.stride, 24u);
    ASSERT_EQ(batch.attributes.size(), 4u);
    const uint32_t formats[4] = {30, 19, 9, 9};
    const uint64_t offsets[4] = {0, 12, 16, 20};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(batch.attributes[i].location, i);
        EXPECT_EQ(batch.attributes[i].format, formats[i]);
        EXPECT_EQ(batch.attributes[i].offset, offsets[i]);
    }
    auto device = createNullContext();
    RenderToolkit toolkit(device);
    RenderPipelineDesc fill;
    toolkit.fillPipelineDescription()(fill);
    EXPECT_EQ(fill.vertexLayouts.at(0).stride, 8u);
    EXPECT_EQ(fill.vertexUniformBlocks.at(0).blockSize, 4u);
    EXPECT_EQ(fill.fragmentUniformBlocks.at(0).members.at(0).dataType, 31u);
    EXPECT_EQ(fill.fragmentUniformBlocks.at(0).blockSize, 16u);
    RenderPipelineDesc blit;
    toolkit.blitPipelineDescription()(blit);
    EXPECT_EQ(blit.vertexLayouts.at(0).stride, 16u);
    EXPECT_EQ(blit.vertexLayouts.at(0).attributes.at(1).offset, 8u);
    EXPECT_TRUE(blit.vertexUniformBlocks.empty());
    RenderPipelineDesc matrix;
    toolkit.positionMatrixPipelineDescription()(matrix);
    EXPECT_EQ(matrix.vertexLayouts.at(0).stride, 12u);
    EXPECT_EQ(matrix.vertexUniformBlocks.at(0).members.at(0).dataType, 102u);
    EXPECT_EQ(matrix.vertexUniformBlocks.at(0).blockSize, 64u);
    device->shutdown();
}

TEST_F(SlotImageTest, ComposedTexturesTakeAlphaFromTheSecondImage) {
    QL_REQUIRE_GL(device_);
    RenderToolkit toolkit(device_);
    const auto colour = bufferOf(test::makePng(2, 1, 3, {255, 0, 0, 0, 0, 255}));
    const auto grey = bufferOf(test::makePng(2, 1, 1, {255, 51}));
    const auto rgb = bufferOf(test::makePng(2, 1, 3, {30, 60, 90, 0, 0, 0}));
    auto texture = toolkit.composedTexture(false, colour, String("c.png"), grey, String("a.png"), false);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->label(), "c.png");
    auto image = draw(texture, 4);
    test::expectPixel(image, 0, 1, {255, 0, 0, 255});
    test::expectPixel(image, 3, 1, {0, 0, 255, 51});
    image = draw(toolkit.composedTexture(false, colour, String("c.png"), rgb, String("b.png"), false), 4);
    test::expectPixel(image, 0, 1, {255, 0, 0, 60}); // the average of the alpha image's channels
    // Refused: a grey colour image, images of different sizes; the placeholder carries the colour's name.
    const auto small = bufferOf(test::makePng(1, 1, 3, {1, 2, 3}));
    for (const auto& [c, a] : {std::pair{grey, grey}, std::pair{colour, small}}) {
        auto placeholder = toolkit.composedTexture(false, c, String("c.png"), a, String("a.png"), false);
        ASSERT_NE(placeholder, nullptr);
        EXPECT_EQ(placeholder->desc().width, 64u);
        EXPECT_EQ(placeholder->label(), "c.png");
        EXPECT_EQ(composeTexture(toolkit, c, String("c.png"), a, String("a.png"), false), nullptr);
    }
    EXPECT_EQ(toolkit.composedTexture(true, colour, String("c.png"), grey, String("a.png"), false), nullptr);
}

} // namespace
} // namespace ql

namespace ql {
namespace {

TEST(ImagePixels, ThumbnailsSampleTheCentredSquare) {
    // 200 x 100: each pixel holds its column (low and high byte) and its row.
    std::vector<uint8_t> pixels(200 * 100 * 4);
    for (uint32_t y = 0; y < 100; ++y) {
        for (uint32_t x = 0; x < 200; ++x) {
            uint8_t* p = &pixels[(y * 200 + x) * 4];
            p[0] = static_cast<uint8_t>(x);
            p[1] = static_cast<uint8_t>(y);
        }
    }
    const MappedBuffer thumb = makeCentredThumbnail(pixels.data(), pixels.size(), 200, 100);
    ASSERT_EQ(thumb.length(), 64u * 64 * 4);
    const auto at = [&](int i, int j) { return std::pair<int, int>{thumb.data()[(i * 64 + j) * 4], thumb.data()[(i * 64 + j) * 4 + 1]}; };
    EXPECT_EQ(at(0, 0), (std::pair<int, int>{50, 0}));   // x0 = 50.5, y0 = 0.5
    EXPECT_EQ(at(63, 63), (std::pair<int, int>{149, 99})); // 50.5 + 99/63 x 63
    EXPECT_EQ(at(10, 21), (std::pair<int, int>{83, 16}));  // 50.5 + 33, 0.5 + 15.71
    EXPECT_TRUE(makeCentredThumbnail(pixels.data(), pixels.size() - 1, 200, 100).empty());
}

} // namespace
} // namespace ql
