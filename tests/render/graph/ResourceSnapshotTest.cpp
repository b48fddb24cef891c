#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "LogCapture.h"
#include "render/device/gl/GlContext.h"
#include "render/device/null/NullContext.h"
#include "render/graph/ResourceSnapshot.h"

namespace ql {
namespace {

std::shared_ptr<GpuBuffer> filledBuffer(ql3dContext& device, uint32_t storage, const std::vector<uint8_t>& bytes) {
    std::shared_ptr<GpuBuffer> buffer = device.createBuffer(bytes.size(), storage, 1);
    if (buffer == nullptr) {
        return nullptr;
    }
    buffer->setLabel("vertices");
    if (storage == 2) {
        auto data = MappedBuffer::createAnonymous(bytes.size());
        std::memcpy(data.data(), bytes.data(), bytes.size());
        EXPECT_TRUE(buffer->upload(data, 0));
    } else {
        uint8_t* mapped = buffer->map(0, 0, 2);
        EXPECT_NE(mapped, nullptr);
        std::memcpy(mapped, bytes.data(), bytes.size());
        buffer->unmap();
    }
    return buffer;
}

const std::vector<uint8_t> kBytes = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 200, 201, 202, 255};

// The null device keeps no contents: a read-back gives the buffer's length in zero bytes.
TEST(ResourceSnapshotTest, BufferContentsComeBackFromTheNullDevice) {
    auto device = createNullContext();
    auto buffer = filledBuffer(*device, 0, kBytes);
    ASSERT_NE(buffer, nullptr);
    ResourceSnapshot snapshot;
    ASSERT_TRUE(captureResource(snapshot, buffer, true));
    EXPECT_EQ(snapshot.kind, static_cast<int>(GpuResourceKind::kBuffer));
    EXPECT_EQ(snapshot.first, static_cast<int>(buffer->registryIndex()));
    const auto& data = std::get<BufferData>(snapshot.value);
    EXPECT_EQ(data.label, "vertices");
    EXPECT_EQ(data.usage, 1);
    EXPECT_EQ(data.contents, std::vector<uint8_t>(kBytes.size(), 0));
    EXPECT_FALSE(data.readBackFailed);
    // Without the flag only the description is copied.
    ASSERT_TRUE(captureResource(snapshot, buffer, false));
    EXPECT_TRUE(std::get<BufferData>(snapshot.value).contents.empty());
}

TEST(ResourceSnapshotTest, FailedReadBackSaysSoAndKeepsNoEarlierBytes) {
    auto device = createNullContext();
    auto privateBuffer = device->createBuffer(64, 2, 1);
    auto shared = filledBuffer(*device, 0, kBytes);
    TextureDesc desc;
    desc.width = 4;
    desc.height = 2;
    auto texture = device->createTextureWithData(desc, MappedBuffer::createAnonymous(4 * 2 * 4), 16);
    ASSERT_TRUE(privateBuffer && shared && texture);
    ResourceSnapshot snapshot;
    ASSERT_TRUE(captureResource(snapshot, shared, true));
    device.reset(); // nothing left to copy a private buffer through
    bool ok = true;
    EXPECT_EQ(test::errorsDuring([&] { ok = captureResource(snapshot, privateBuffer, true); }), 1);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(std::get<BufferData>(snapshot.value).readBackFailed);
    EXPECT_TRUE(std::get<BufferData>(snapshot.value).contents.empty());
    EXPECT_EQ(test::errorsDuring([&] { ok = captureResource(snapshot, texture, true); }), 1);
    EXPECT_FALSE(ok);
    const auto& image = std::get<TextureImage>(snapshot.value);
    EXPECT_TRUE(image.readBackFailed);
    EXPECT_TRUE(image.pixels.empty());
    EXPECT_EQ(image.width, 4u);
    EXPECT_EQ(image.height, 2u);
    EXPECT_EQ(image.pixelFormat, desc.pixelFormat);
}

TEST(ResourceSnapshotTest, FramebuffersAndOtherKindsAreDescribed) {
    auto device = createNullContext();
    auto target = device->createRenderTarget(32, 16, 80, 252, 2, 1, 1);
    ASSERT_NE(target, nullptr);
    ResourceSnapshot snapshot;
    ASSERT_TRUE(captureResource(snapshot, target, true));
    const auto& description = std::get<FramebufferDescription>(snapshot.value);
    EXPECT_EQ(description.width, 32u);
    EXPECT_EQ(description.height, 16u);
    EXPECT_EQ(description.colorFormat, 80u);
    EXPECT_EQ(description.depthStencilFormat, 252u);
    EXPECT_EQ(description.sampleCount, 1u);
    ASSERT_TRUE(captureResource(snapshot, nullptr, true));
    EXPECT_EQ(snapshot.kind, -1);
}

TEST(ResourceSnapshotTest, BufferContentsComeBackThroughOpenGl) {
    SurfaceConfig config;
    config.allowedGraphicsApi = GraphicsApi::kGles3;
    std::shared_ptr<ql3dContext> device;
    test::errorsDuring([&] { device = createGlContext(config); });
    if (!device) {
        GTEST_SKIP() << "no OpenGL ES driver (EGL) on this machine";
    }
    setCurrentDevice(device);
    for (uint32_t storage : {0u, 2u}) {
        SCOPED_TRACE(storage);
        auto buffer = filledBuffer(*device, storage, kBytes);
        ASSERT_NE(buffer, nullptr);
        ResourceSnapshot snapshot;
        EXPECT_TRUE(captureResource(snapshot, buffer, true));
        EXPECT_EQ(std::get<BufferData>(snapshot.value).contents, kBytes);
    }
    setCurrentDevice(nullptr);
    std::static_pointer_cast<GlContext>(device)->shutdown();
}

} // namespace
} // namespace ql
