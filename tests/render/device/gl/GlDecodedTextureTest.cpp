#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "GlTestSupport.h"
#include "assets/DeviceTextureDecoder.h"
#include "assets/Pvrtc.h"
#include "render/device/TextureLevelDecoder.h"

// PVRTC has no Mesa extension: the device decodes a level through the decoder the asset layer installed
// and uploads the RGBA8 pixels.

namespace ql {
namespace {

class GlDecodedTextureTest : public ::testing::Test {
protected:
    void SetUp() override { device_ = test::makeGlDevice(); }
    void TearDown() override {
        setTextureLevelDecoder(nullptr);
        if (device_) device_->shutdown();
    }
    std::shared_ptr<GpuTexture> make(uint32_t format, uint32_t side, const std::vector<uint8_t>& bytes) {
        TextureDesc desc;
        desc.width = desc.height = side;
        desc.pixelFormat = format;
        MappedBuffer data = MappedBuffer::createAnonymous(bytes.size());
        if (!bytes.empty()) std::memcpy(data.data(), bytes.data(), bytes.size());
        std::shared_ptr<GpuTexture> texture;
        errors_ = test::errorsDuring([&] { texture = device_->createTextureWithData(desc, data, 0); });
        return texture;
    }
    std::shared_ptr<GlContext> device_;
    int errors_ = 0;
};

TEST_F(GlDecodedTextureTest, APvrtcLevelIsDecodedAndUploadedAsRgba8) {
    QL_REQUIRE_GL(device_);
    ASSERT_FALSE(device_->supportsPixelFormat(166)) << "a driver that takes PVRTC needs no decoding";
    // 8 x 8 pixels at 4 bits each: 2 x 2 words of 8 bytes (modulation, then two colours per word).
    std::vector<uint8_t> words(32);
    for (size_t i = 0; i < words.size(); ++i) words[i] = static_cast<uint8_t>(i * 37 + 11);
    ASSERT_EQ(pvrtcDataSize(false, 8, 8), words.size());

    EXPECT_EQ(make(166, 8, words), nullptr) << "no decoder installed yet";
    EXPECT_EQ(errors_, 1);

    installDeviceTextureDecoder();
    auto texture = std::static_pointer_cast<GlTexture>(make(166, 8, words));
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(errors_, 0);
    EXPECT_EQ(texture->desc().pixelFormat, PixelFormat::kRgba8);
    std::vector<uint8_t> expected(8 * 8 * 4);
    decodePvrtc(words.data(), false, 8, 8, expected.data());
    std::vector<uint8_t> uploaded(8 * 8 * 4, 0);
    bool read = false;
    ASSERT_TRUE(device_->runOnGlThread([&] { read = texture->readRegion(0, 0, 0, 8, 8, uploaded.data(), uploaded.size(), 32); }));
    ASSERT_TRUE(read);
    EXPECT_EQ(uploaded, expected);

    // Data short of the level and sides that are not powers of two are refused with one report each.
    EXPECT_EQ(make(166, 8, std::vector<uint8_t>(words.begin(), words.end() - 1)), nullptr);
    EXPECT_EQ(errors_, 1);
    EXPECT_EQ(make(166, 12, std::vector<uint8_t>(4096, 0)), nullptr);
    EXPECT_EQ(errors_, 1);
}

} // namespace
} // namespace ql
