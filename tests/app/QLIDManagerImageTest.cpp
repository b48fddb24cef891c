#include <gtest/gtest.h>

#include <vector>

#include "LogCapture.h"
#include "app/QLIDManager.h"
#include "render/TextureSlot.h"
#include "render/device/GpuResource.h"
#include "render/device/null/NullContext.h"
#include "render/device/ql3dContext.h"

namespace ql {
namespace {

class TestManager : public QLIDManager {
public:
    String gameAccountToken() override { return String("token"); }
};

TEST(QLIDManagerImages, PicturesBecomeThumbnailsOfTheirHolder) {
    auto device = createNullContext();
    setCurrentDevice(device);
    TestManager manager;
    std::unique_ptr<TextureSlot> holder;
    const std::vector<uint8_t> pixels(200 * 100 * 4, 7);
    manager.onImageLoaded(pixels.data(), pixels.size(), 200, 100, String("avatar")); // no holder yet: nothing
    EXPECT_EQ(holder, nullptr);
    manager.setImageHolder(String("avatar"), &holder);
    manager.onImageLoaded(pixels.data(), pixels.size(), 200, 100, String("avatar"));
    ASSERT_NE(holder, nullptr);
    ASSERT_NE(holder->texture, nullptr);
    EXPECT_EQ(holder->texture->desc().width, 64u);
    // A wrong byte count is reported and leaves the holder a slot without texture.
    EXPECT_EQ(test::errorsDuring([&] { manager.onImageLoaded(pixels.data(), 12, 200, 100, String("avatar")); }), 1);
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->texture, nullptr);
    setCurrentDevice(nullptr);
    device->shutdown();
}

} // namespace
} // namespace ql
