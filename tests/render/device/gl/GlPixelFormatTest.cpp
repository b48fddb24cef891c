#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <vector>

#include "GlTestSupport.h"
#include "render/device/CommandBuffer.h"
#include "render/device/RenderEncoder.h"

// What the GL device says it takes is what it makes: every pixel format it reports as supported gives a
// texture with contents, sizes past the driver's limit give none, and the sRGB formats encode what is drawn
// into them.

namespace ql {
namespace {

constexpr uint32_t kGlPixelFormatCodes[] = {1,   10,  12,  13,  14,  23,  24,  25,  30,  32,  33,  34,  40,
                                            41,  42,  53,  54,  55,  63,  64,  65,  70,  71,  72,  73,  74,
                                            80,  81,  105, 115, 125, 264, 265, 266, 267, 170, 172, 174, 176,
                                            178, 179, 180, 181, 182, 183};

TEST(GlPixelFormatTest, EverySupportedFormatMakesATextureWithContents) {
    const struct {
        int api;
        std::set<uint32_t> atLeast; // formats the level always takes
    } levels[] = {
        {GraphicsApi::kGles3,
         {1,  10, 12, 13, 14, 23, 24,  25,  30,  32,  33,  34,  40,  41,  42,  53,  54,  55,  63,  64,  65,  70, 71,
          72, 73, 74, 80, 81, 105, 115, 125, 264, 265, 266, 267, 170, 172, 174, 176, 178, 179, 180, 181, 182, 183}},
        {GraphicsApi::kGles2, {1, 40, 41, 42, 70, 80, 264, 265, 266}},
    };
    for (const auto& level : levels) {
        auto device = test::makeGlDevice(level.api);
        QL_REQUIRE_GL(device);
        for (uint32_t code : kGlPixelFormatCodes) {
            SCOPED_TRACE(testing::Message() << "api " << level.api << ", format " << code);
            const bool supported = device->supportsPixelFormat(code);
            if (level.atLeast.count(code) != 0) {
                EXPECT_TRUE(supported);
            }
            TextureDesc desc;
            desc.width = desc.height = 8;
            desc.pixelFormat = code;
            const uint64_t bytes = textureLevelSize(code, 8, 8, 1);
            ASSERT_GT(bytes, 0u);
            MappedBuffer data = MappedBuffer::createAnonymous(bytes);
            for (uint64_t i = 0; i < bytes; ++i) data.data()[i] = static_cast<uint8_t>(i * 7);
            std::shared_ptr<GpuTexture> texture;
            const int errors = test::errorsDuring([&] { texture = device->createTextureWithData(desc, data, 0); });
            EXPECT_EQ(texture != nullptr, supported);
            if (supported) {
                EXPECT_EQ(errors, 0);
            }
        }
        device->shutdown();
    }
}

// Sizes past the driver's largest texture, empty sizes and kinds GL has no texture for are refused with a
// report rather than made without storage or left unsaid.
TEST(GlPixelFormatTest, TexturesGlCannotMakeAreRefusedWithAReport) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    const uint32_t largest = device->deviceLimit(1);
    ASSERT_GT(largest, 0u);
    const struct {
        uint32_t width, height;
        bool made;
        uint32_t type;
    } cases[] = {
        {largest, 1, true, 2},     {1, largest, true, 2}, {largest + 1, 1, false, 2}, {1, largest + 1, false, 2},
        {0, 4, false, 2},          {4, 0, false, 2},      {4, 4, false, 4} /* multisample */,
        {4, 4, false, 9} /* none */,
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height << ", type " << c.type);
        TextureDesc desc;
        desc.width = c.width;
        desc.height = c.height;
        desc.type = c.type;
        std::shared_ptr<GpuTexture> texture;
        EXPECT_EQ(test::errorsDuring([&] { texture = device->createTextureWithData(desc, MappedBuffer(), 0); }),
                  c.made ? 0 : 1);
        EXPECT_EQ(texture != nullptr, c.made);
    }
    device->shutdown();
}

// A 50% grey cleared into an sRGB target is stored encoded (188), into a linear one as is (128).
TEST(GlPixelFormatTest, SrgbTargetsStoreEncodedColour) {
    auto device = test::makeGlDevice();
    QL_REQUIRE_GL(device);
    for (const auto& c : {std::pair<uint32_t, int>{PixelFormat::kRgba8, 128}, {PixelFormat::kRgba8Srgb, 188}}) {
        SCOPED_TRACE(testing::Message() << "format " << c.first);
        auto target = device->createRenderTarget(4, 4, c.first, 0, 2, 0, 1);
        ASSERT_NE(target, nullptr);
        RenderPassDesc pass;
        pass.colorAttachments[0].loadAction = 2;
        pass.colorAttachments[0].storeAction = 1;
        pass.colorAttachments[0].clearValue = 0x808080FFu;
        auto commands = device->mainCommandQueue()->commandBuffer();
        auto encoder = commands->renderEncoder(device->createPassDescription(pass), target);
        encoder->endEncoding();
        commands->commit();
        commands->waitUntilCompleted();
        std::vector<uint8_t> pixels(4 * 4 * 4);
        ASSERT_TRUE(static_cast<GlFramebuffer*>(target.get())->readPixels(0, 0, 4, 4, pixels.data(), pixels.size(), 16));
        EXPECT_NEAR(pixels[0], c.second, 1);
        EXPECT_NEAR(pixels[1], c.second, 1);
        EXPECT_EQ(pixels[3], 255);
    }
    device->shutdown();
}

} // namespace
} // namespace ql
