/*
 * Captures buffers, textures, render targets, pipelines, shaders, pass descriptions and
 * depth-stencil states with captureResource and checks what lands in the ResourceSnapshot.
 * Resources come mostly from the null device, which needs no driver; the Metal and OpenGL ES
 * devices are used where real bytes must survive the round trip, and the GL parts skip when no
 * context can be made. One snapshot is often reused for several captures, because what a later
 * capture replaces, clears or leaves behind is part of what is checked. Payloads sit in the
 * variant snapshot.value, so a reference into it must be read before the next capture.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "LogCapture.h"
#include "render/device/gl/GlContext.h"
#include "render/device/metal/MetalContext.h"
#include "render/device/null/NullContext.h"
#include "render/graph/ResourceSnapshot.h"

namespace ql {
namespace {

// Creates a buffer of exactly bytes.size() with usage 1, labels it and fills it by the route its
// storage mode takes. Returns null when creation fails, which callers check with ASSERT_NE. The
// checks inside are EXPECT because gtest's ASSERT macros return without a value and so can't be
// used in a function that returns one.
std::shared_ptr<GpuBuffer> filledBuffer(ql3dContext& device, uint32_t storage, const std::vector<uint8_t>& bytes) {
    std::shared_ptr<GpuBuffer> buffer = device.createBuffer(bytes.size(), storage, 1);
    if (buffer == nullptr) {
        return nullptr;
    }
    buffer->setLabel("vertices");
    // Storage 2 goes through a staging copy and upload(); other modes are written directly through
    // a mapping, which must be unmapped before the buffer is used.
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

// Twenty bytes, none of them zero, so real contents can't be mistaken for the zeros the null
// device returns. The last four are above 127 and would show a sign error.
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
    // The usage that filledBuffer passes to createBuffer.
    EXPECT_EQ(data.usage, 1);
    EXPECT_EQ(data.contents, std::vector<uint8_t>(kBytes.size(), 0));
    EXPECT_FALSE(data.readBackFailed);
    // Without the flag only the description is copied.
    ASSERT_TRUE(captureResource(snapshot, buffer, false));
    // The snapshot held twenty bytes from the capture above, so an empty vector shows that a
    // capture without read-back also drops the earlier contents.
    EXPECT_TRUE(std::get<BufferData>(snapshot.value).contents.empty());
}

TEST(ResourceSnapshotTest, FailedReadBackSaysSoAndKeepsNoEarlierBytes) {
    auto device = createNullContext();
    auto privateBuffer = device->createBuffer(64, 2, 1);
    // Everything must be created and filled here, while the device still exists; only the captures
    // further down run without it.
    auto shared = filledBuffer(*device, 0, kBytes);
    TextureDesc desc;
    desc.width = 4;
    desc.height = 2;
    // 4 x 2 texels of 4 bytes make 32 bytes, at 16 bytes per row.
    auto texture = device->createTextureWithData(desc, MappedBuffer::createAnonymous(4 * 2 * 4), 16);
    ASSERT_TRUE(privateBuffer && shared && texture);
    ResourceSnapshot snapshot;
    // Puts twenty bytes into the snapshot first, so that the failing capture below has something
    // stale to clear.
    ASSERT_TRUE(captureResource(snapshot, shared, true));
    device.reset(); // nothing left to copy a private buffer through
    // Starts as true so that the false expected below can only come from captureResource.
    bool ok = true;
    // errorsDuring runs the lambda and gives the number of errors logged meanwhile: a failed
    // read-back logs exactly one and returns false.
    EXPECT_EQ(test::errorsDuring([&] { ok = captureResource(snapshot, privateBuffer, true); }), 1);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(std::get<BufferData>(snapshot.value).readBackFailed);
    EXPECT_TRUE(std::get<BufferData>(snapshot.value).contents.empty());
    EXPECT_EQ(test::errorsDuring([&] { ok = captureResource(snapshot, texture, true); }), 1);
    EXPECT_FALSE(ok);
    // Only the pixels are lost when the read-back fails; size and format come from the description
    // and are still filled in.
    const auto& image = std::get<TextureImage>(snapshot.value);
    EXPECT_TRUE(image.readBackFailed);
    EXPECT_TRUE(image.pixels.empty());
    EXPECT_EQ(image.width, 4u);
    EXPECT_EQ(image.height, 2u);
    EXPECT_EQ(image.pixelFormat, desc.pixelFormat);
}

TEST(ResourceSnapshotTest, FramebuffersAndOtherKindsAreDescribed) {
    auto device = createNullContext();
    // Width and height differ, as do the two formats, so swapped fields would fail the checks
    // below.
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
    // A null resource is a valid input, not a failure: the call returns true and marks the
    // snapshot with kind -1.
    ASSERT_TRUE(captureResource(snapshot, nullptr, true));
    EXPECT_EQ(snapshot.kind, -1);
}

TEST(ResourceSnapshotTest, BufferContentsComeBackThroughOpenGl) {
    SurfaceConfig config;
    config.allowedGraphicsApi = GraphicsApi::kGles3;
    std::shared_ptr<ql3dContext> device;
    // The error count is ignored on purpose: a machine without a driver may log errors here, and
    // the null pointer alone decides whether to skip.
    test::errorsDuring([&] { device = createGlContext(config); });
    if (!device) {
        GTEST_SKIP() << "no OpenGL ES driver (EGL) on this machine";
    }
    setCurrentDevice(device);
    // Covers both routes in filledBuffer: 0 is written through map() and 2 through upload().
    // Unlike the null device, GL must return the very bytes written.
    for (uint32_t storage : {0u, 2u}) {
        SCOPED_TRACE(storage);
        auto buffer = filledBuffer(*device, storage, kBytes);
        ASSERT_NE(buffer, nullptr);
        ResourceSnapshot snapshot;
        EXPECT_TRUE(captureResource(snapshot, buffer, true));
        EXPECT_EQ(std::get<BufferData>(snapshot.value).contents, kBytes);
    }
    // The device stops being current before it is shut down, so the current-device setting doesn't
    // go on naming a context that has been closed.
    setCurrentDevice(nullptr);
    std::static_pointer_cast<GlContext>(device)->shutdown();
}

// Level 0 comes back as uploaded, rows top first, through the GL driver (RGBA8, and BGRA8 whose channels
// GL keeps swapped), through the Metal stand-in, and as zeros of the right size from the null device; a
// format the back end cannot read says so.
TEST(ResourceSnapshotTest, TexturePixelsComeBackThroughEachDevice) {
    std::vector<uint8_t> pixels(4 * 2 * 4);
    // Gives 1, 8, 15 and so on up to 31 * 7 + 1 = 218, which fits a byte without wrapping. All 32
    // values differ, so swapped channels or flipped rows can't go unnoticed: the top row starts
    // with 1, the second with 113.
    for (size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<uint8_t>(i * 7 + 1);
    // Uploads the same 32 bytes whatever the format, with 16 bytes per row. A 5-6-5 row of four
    // texels needs only 8 of them, which doesn't matter below because that texture's contents are
    // never compared.
    auto upload = [&](ql3dContext& device, uint32_t format) {
        TextureDesc desc;
        desc.width = 4;
        desc.height = 2;
        desc.pixelFormat = format;
        auto data = MappedBuffer::createAnonymous(pixels.size());
        std::memcpy(data.data(), pixels.data(), pixels.size());
        return device.createTextureWithData(desc, data, 16);
    };

    auto null = createNullContext();
    ResourceSnapshot snapshot;
    ASSERT_TRUE(captureResource(snapshot, upload(*null, PixelFormat::kRgba8), true));
    EXPECT_EQ(std::get<TextureImage>(snapshot.value).pixels, std::vector<uint8_t>(pixels.size(), 0));

    auto metal = createMetalContext();
    ASSERT_NE(metal, nullptr);
    ASSERT_TRUE(captureResource(snapshot, upload(*metal, PixelFormat::kBgra8), true));
    EXPECT_EQ(std::get<TextureImage>(snapshot.value).pixels, pixels);
    metal->shutdown();

    // GL comes last because GTEST_SKIP returns from the test at once; the null and Metal checks
    // have already run by then.
    SurfaceConfig config;
    config.allowedGraphicsApi = GraphicsApi::kGles3;
    std::shared_ptr<ql3dContext> gl;
    test::errorsDuring([&] { gl = createGlContext(config); });
    if (!gl) {
        GTEST_SKIP() << "no OpenGL ES driver (EGL) on this machine";
    }
    for (uint32_t format : {PixelFormat::kRgba8, PixelFormat::kBgra8}) {
        SCOPED_TRACE(format);
        auto texture = upload(*gl, format);
        ASSERT_NE(texture, nullptr);
        ASSERT_TRUE(captureResource(snapshot, texture, true));
        // The same byte order is expected for both formats, so any channel swap made on upload has
        // to be undone on read-back.
        EXPECT_EQ(std::get<TextureImage>(snapshot.value).pixels, pixels);
    }
    // 5-6-5 levels do not read back through a GL framebuffer here.
    auto packed = upload(*gl, PixelFormat::kB5G6R5);
    ASSERT_NE(packed, nullptr);
    bool ok = true;
    // At least one error rather than exactly one, so extra messages logged along the way don't
    // fail the test.
    EXPECT_GE(test::errorsDuring([&] { ok = captureResource(snapshot, packed, true); }), 1);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(std::get<TextureImage>(snapshot.value).readBackFailed);
    EXPECT_TRUE(std::get<TextureImage>(snapshot.value).pixels.empty());
    std::static_pointer_cast<GlContext>(gl)->shutdown();
}

// Pipelines name their stages by the resolver's ids; pass descriptions, stages (code and constants) and
// depth-stencil states are copied field by field.
// A device wrapping a nested device object: it makes no staging buffer of its own, the nested one does.
class WrappingDevice final : public NullContext {
public:
    // A null argument is allowed and gives a device that reports no parent.
    explicit WrappingDevice(std::shared_ptr<ql3dContext> nested) : nested_(std::move(nested)) {}
    // Derived from the same pointer that parentDevice() returns, so the two answers can't
    // disagree.
    bool usesParentDevice() const override { return nested_ != nullptr; }
    std::shared_ptr<ql3dContext> parentDevice() const override { return nested_; }
    // Fails for any size, storage or usage. A read-back that needs a staging buffer can therefore
    // succeed only if it asks the nested device for one.
    std::shared_ptr<GpuBuffer> createBuffer(uint64_t, uint32_t, uint32_t) override { return nullptr; }

private:
    // Shared ownership keeps the nested device alive as long as the wrapper; null means there is
    // none.
    std::shared_ptr<ql3dContext> nested_;
};

// A texture of a device that reports a nested device object is read back through the nested one; a
// device that reports none reads back through itself (and here has no staging buffer to give).
TEST(ResourceSnapshotTest, AWrappingDeviceReadsBackThroughItsNestedDevice) {
    for (const bool nested : {true, false}) {
        SCOPED_TRACE(nested ? "nested device" : "no nested device");
        auto device = std::make_shared<WrappingDevice>(nested ? createNullContext() : nullptr);
        TextureDesc desc;
        desc.width = 4;
        desc.height = 2;
        desc.pixelFormat = PixelFormat::kRgba8;
        auto data = MappedBuffer::createAnonymous(4 * 2 * 4);
        // Texture creation isn't overridden, so it works with or without a nested device and only
        // the read-back differs between the two rounds.
        auto texture = device->createTextureWithData(desc, data, 16);
        ASSERT_NE(texture, nullptr);
        ResourceSnapshot snapshot;
        bool ok = false;
        const int errors = test::errorsDuring([&] { ok = captureResource(snapshot, texture, true); });
        EXPECT_EQ(ok, nested);
        EXPECT_EQ(errors, nested ? 0 : 1);
        // get_if gives null for a wrong payload type, which ends in a readable ASSERT failure
        // where std::get would throw.
        const auto* image = std::get_if<TextureImage>(&snapshot.value);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->readBackFailed, !nested);
        // 4 * 2 * 4 = 32 bytes through the nested device, nothing at all without it.
        EXPECT_EQ(image->pixels.size(), nested ? 4u * 2u * 4u : 0u);
    }
}

TEST(ResourceSnapshotTest, PipelinePassShaderAndStatePayloads) {
    auto device = createNullContext();
    // Listed out of id order (3, 1, 7) and with three value types; the shader description is
    // expected to give them back sorted as 1, 3, 7.
    ShaderConstantMap constants = {{3, makeShaderConstant(2.5f)}, {1, makeShaderConstant(true)},
                                   {7, makeShaderConstant(int32_t{-4})}};
    auto vertex = makeGpuObject<NullShaderFunction>(*device, "test", "quad_vs", constants);
    auto fragment = makeGpuObject<NullShaderFunction>(*device, "test", "quad_fs");
    RenderPipelineDesc desc;
    desc.vertexFunction = vertex;
    desc.fragmentFunction = fragment;
    desc.sampleCount = 4;
    desc.colorAttachments[0].pixelFormat = 80;
    desc.colorAttachments[0].sourceRgbBlendFactor = 4;
    desc.colorAttachments[0].destinationRgbBlendFactor = 5;
    VertexLayout layout;
    layout.bufferIndex = 1;
    layout.stride = 12;
    layout.attributes = {{0, 29, 0, "a_position", 0}, {1, 9, 8, "a_colour", 0}};
    desc.vertexLayouts = {layout};
    auto pipeline = device->createRenderPipeline(desc);
    ASSERT_NE(pipeline, nullptr);

    ResourceSnapshot snapshot;
    // The resolver turns a stage object into the id stored in the description. It answers -2 for
    // an unknown object, which stays distinct from the -1 used when no resolver is passed.
    ASSERT_TRUE(captureResource(snapshot, pipeline, false, [&](const std::shared_ptr<GpuResource>& stage) {
        return stage == vertex ? 10 : stage == fragment ? 11 : -2;
    }));
    const auto& p = std::get<PipelineDescription>(snapshot.value);
    EXPECT_EQ(p.vertexFunction, 10);
    EXPECT_EQ(p.fragmentFunction, 11);
    EXPECT_EQ(p.sampleCount, 4.0);
    EXPECT_EQ(p.attachments[0].pixelFormat, 80u);
    // Index 0 holds the source RGB factor and index 1 the destination RGB factor.
    EXPECT_EQ(p.attachments[0].blendFactors[0], 4);
    EXPECT_EQ(p.attachments[0].blendFactors[1], 5);
    ASSERT_EQ(p.layouts.size(), 1u);
    EXPECT_EQ(p.layouts[0].bufferIndex, 1);
    ASSERT_EQ(p.layouts[0].attributes.size(), 2u);
    EXPECT_EQ(p.layouts[0].attributes[1].name, "a_colour");
    EXPECT_EQ(p.layouts[0].attributes[1].offset, 8);
    ASSERT_TRUE(captureResource(snapshot, pipeline, false));
    EXPECT_EQ(std::get<PipelineDescription>(snapshot.value).vertexFunction, -1) << "no resolver, no ids";

    ASSERT_TRUE(captureResource(snapshot, vertex, true));
    const auto& shader = std::get<ShaderDescription>(snapshot.value);
    EXPECT_EQ(shader.label, "quad_vs");
    ASSERT_EQ(shader.constants.size(), 3u);
    EXPECT_EQ(shader.constants[0].id, 1);
    EXPECT_TRUE(shader.constants[0].boolean);
    EXPECT_EQ(shader.constants[1].float32, 2.5f);
    EXPECT_EQ(shader.constants[2].int32, -4);

    RenderPassDesc passDesc;
    // The values are load action, store action, level, resolve level and clear value, in that
    // order.
    passDesc.colorAttachments[0] = {2, 1, 0, 0, 0x336699FFu};
    passDesc.stencilAttachment.loadAction = 2;
    passDesc.stencilAttachment.clearValue = 0x81;
    ASSERT_TRUE(captureResource(snapshot, device->createPassDescription(passDesc), false));
    const auto& pass = std::get<StateDescription>(snapshot.value);
    EXPECT_EQ(pass.colors[0].loadAction, 2);
    EXPECT_EQ(pass.colors[0].storeAction, 1);
    EXPECT_EQ(pass.colors[0].clearValue, 0x336699FFu);
    EXPECT_EQ(pass.stencil.clearValue, 0x81u);

    DepthStencilDesc stencil;
    stencil.depthWriteEnabled = true;
    stencil.depthCompare = 3;
    stencil.stencilEnabled = true;
    // The two faces use different values throughout, so swapping them or writing one twice would
    // change the expected words.
    stencil.front = {1, 2, 3, 4, 0xF0, 0x3C, 0x21};
    stencil.back = {5, 6, 0, 2, 0xFF, 0x0F, 0x42};
    ASSERT_TRUE(captureResource(snapshot, device->createDepthStencilState(stencil), false));
    // The whole description, both faces' references included: 3 + 2 x 7 words.
    const std::vector<uint32_t> expectedWords = {1, 3, 1, 1, 2, 3, 4, 0xF0, 0x3C, 0x21, 5, 6, 0, 2, 0xFF, 0x0F, 0x42};
    // The state arrives as raw bytes, not as a struct: 17 words of 4 bytes make 68.
    const auto& raw = std::get<std::vector<uint8_t>>(snapshot.value);
    ASSERT_EQ(raw.size(), 68u);
    std::vector<uint32_t> words(raw.size() / 4);
    for (size_t i = 0; i < words.size(); ++i) {
        // Builds words from the lowest byte up, so 01 00 00 00 reads as 1 whatever the host's byte
        // order. The casts come before the shifts because a byte promoted to int could overflow
        // when shifted by 24.
        words[i] = uint32_t(raw[4 * i]) | uint32_t(raw[4 * i + 1]) << 8 | uint32_t(raw[4 * i + 2]) << 16 |
                   uint32_t(raw[4 * i + 3]) << 24;
    }
    EXPECT_EQ(words, expectedWords);
}

// Kinds without a description set only the ids and leave the payload of an earlier capture in place;
// every described kind replaces it.
TEST(ResourceSnapshotTest, KindsWithoutADescriptionKeepThePayload) {
    auto device = createNullContext();
    auto buffer = device->createBuffer(16, 0, 4);
    ASSERT_NE(buffer, nullptr);
    // A marker label that tells this buffer's payload apart from a freshly made, empty one.
    buffer->setLabel("kept");
    const struct {
        const char* title;
        std::shared_ptr<GpuResource> resource;
    } cases[] = {
        {"fence", device->createFence()},
        {"sampler", device->createSampler(SamplerDesc{})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        ASSERT_NE(c.resource, nullptr);
        // A new snapshot per case, so the buffer payload checked below comes from this round's
        // first capture.
        ResourceSnapshot snapshot;
        ASSERT_TRUE(captureResource(snapshot, buffer, false));
        ASSERT_TRUE(captureResource(snapshot, c.resource, true));
        // The ids now name the new resource while value still describes the buffer, so a reader
        // must not assume that the payload belongs to the ids.
        EXPECT_EQ(snapshot.first, static_cast<int>(c.resource->registryIndex()));
        EXPECT_EQ(snapshot.second, static_cast<int>(c.resource->contentVersion()));
        ASSERT_TRUE(std::holds_alternative<BufferData>(snapshot.value));
        EXPECT_EQ(std::get<BufferData>(snapshot.value).label, "kept");
    }
    ResourceSnapshot listed;
    listed.value = std::vector<SnapshotRecord>{{"a", {1}, {2, 3}}};
    ASSERT_TRUE(captureResource(listed, buffer, false)); // a described kind replaces the list
    EXPECT_TRUE(std::holds_alternative<BufferData>(listed.value));
}

// A texture's snapshot carries its whole description; a pass's entries carry both levels.
TEST(ResourceSnapshotTest, TextureDescriptionsAndPassLevelsAreCopied) {
    auto device = createNullContext();
    TextureDesc desc;
    desc.type = 3;
    desc.width = 8;
    desc.height = 4;
    desc.depth = 1;
    desc.arrayLength = 6;
    desc.mipLevels = 3;
    desc.pixelFormat = PixelFormat::kRgba8;
    desc.usage = 5;
    desc.storage = 2;
    // 8 * 4 * 4 = 128 bytes cover a single 8 x 4 image, although the description asks for 6 layers
    // and 3 levels; only the description is compared here.
    auto texture = device->createTextureWithData(desc, MappedBuffer::createAnonymous(8 * 4 * 4), 32);
    ASSERT_NE(texture, nullptr);
    ResourceSnapshot snapshot;
    ASSERT_TRUE(captureResource(snapshot, texture, false));
    const auto& image = std::get<TextureImage>(snapshot.value);
    EXPECT_EQ(image.width, 8u);
    EXPECT_EQ(image.mipLevels, 3u);
    EXPECT_EQ(image.type, 3u);
    EXPECT_EQ(image.desc.arrayLength, 6u);
    EXPECT_EQ(image.desc.usage, 5u);
    EXPECT_EQ(image.desc.storage, 2u);
    EXPECT_EQ(image.desc.pixelFormat, desc.pixelFormat);

    RenderPassDesc passDesc;
    passDesc.colorAttachments[1] = {1, 2, 4, 7, 0};
    // The cast to 64 bits is needed because shifting a plain int by 32 is undefined. Only the low
    // 32 bits survive the capture, so 4294967305 becomes 9.
    passDesc.depthAttachment.level = (uint64_t(1) << 32) + 9; // narrowed to 32 bits
    passDesc.depthAttachment.resolveLevel = 11;
    ASSERT_TRUE(captureResource(snapshot, device->createPassDescription(passDesc), false));
    const auto& pass = std::get<StateDescription>(snapshot.value);
    EXPECT_EQ(pass.colors[1].level, 4u);
    EXPECT_EQ(pass.colors[1].resolveLevel, 7u);
    EXPECT_EQ(pass.colors[1].secondAction, 0u);
    EXPECT_EQ(pass.depth.level, 9u);
    EXPECT_EQ(pass.depth.resolveLevel, 11u);
}

} // namespace
} // namespace ql
