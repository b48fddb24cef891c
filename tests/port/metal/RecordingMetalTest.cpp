#include "port/metal/RecordingMetal.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <chrono>
#include <numeric>
#include <thread>

namespace ql::mtl {
namespace {

// Bytes go buffer -> private texture -> shared buffer on the fake GPU, and arrive intact only after the
// command buffer completed.
TEST(RecordingMetal, BlitsMoveRealBytesThroughTextures) {
    auto device = createRecordingDevice();
    ASSERT_TRUE(device);
    std::vector<uint8_t> pixels(4 * 4 * 4);
    std::iota(pixels.begin(), pixels.end(), uint8_t{1});
    auto source = device->newBufferWithBytes(pixels.data(), pixels.size(), StorageMode::kShared);
    TextureDescriptor d;
    d.width = 4;
    d.height = 4;
    d.storageMode = StorageMode::kPrivate;
    auto texture = device->newTexture(d);
    auto readBack = device->newBuffer(2 * 2 * 4, StorageMode::kShared);
    ASSERT_TRUE(source && texture && readBack);

    auto queue = device->newCommandQueue();
    auto commandBuffer = queue->commandBuffer();
    auto blit = commandBuffer->blitCommandEncoder();
    ASSERT_TRUE(blit);
    EXPECT_FALSE(commandBuffer->blitCommandEncoder()) << "one open encoder at a time";
    blit->copyBufferToTexture(source, 0, 16, texture, 0, 0, 0, 4, 4);
    blit->copyTextureToBuffer(texture, 0, 1, 1, 2, 2, readBack, 0, 8);
    blit->endEncoding();
    device->pauseGpu();
    commandBuffer->commit();
    EXPECT_EQ(readBack->contents()[0], 0) << "nothing moves before the GPU runs";
    device->resumeGpu();
    commandBuffer->waitUntilCompleted();
    EXPECT_EQ(commandBuffer->status(), CommandBufferStatus::kCompleted);
    // Row 1, columns 1..2 then row 2, columns 1..2 of the 4 x 4 RGBA image.
    const uint8_t expected[16] = {21, 22, 23, 24, 25, 26, 27, 28, 37, 38, 39, 40, 41, 42, 43, 44};
    EXPECT_EQ(std::memcmp(readBack->contents(), expected, 16), 0);
    EXPECT_EQ(texture->descriptor().storageMode, StorageMode::kPrivate);
}

// A region of one texture lands in another (at another place and level); textures of other pixel sizes
// and regions outside either texture are refused.
TEST(RecordingMetal, TextureToTextureCopiesMoveARegion) {
    auto device = createRecordingDevice();
    TextureDescriptor d;
    d.width = 4;
    d.height = 4;
    auto source = device->newTexture(d);
    d.mipmapLevelCount = 2;
    d.width = d.height = 8;
    auto destination = device->newTexture(d);
    d.pixelFormat = 10; // R8
    auto narrow = device->newTexture(d);
    std::vector<uint8_t> pixels(4 * 4 * 4);
    std::iota(pixels.begin(), pixels.end(), uint8_t{1});
    ASSERT_TRUE(source->replaceRegion(0, 0, 4, 4, 0, pixels.data(), pixels.size(), 16));

    auto commandBuffer = device->newCommandQueue()->commandBuffer();
    auto blit = commandBuffer->blitCommandEncoder();
    blit->copyTextureToTexture(source, 0, 1, 1, 2, 2, destination, 1, 2, 2);  // level 1 is 4 x 4
    blit->copyTextureToTexture(source, 0, 0, 0, 2, 2, narrow, 0, 0, 0);       // 4 bytes into 1
    blit->copyTextureToTexture(source, 0, 3, 3, 2, 2, destination, 0, 0, 0);  // leaves the source
    blit->endEncoding();
    commandBuffer->commit();
    commandBuffer->waitUntilCompleted();

    uint8_t region[16] = {};
    ASSERT_TRUE(destination->getBytes(region, sizeof region, 8, 2, 2, 2, 2, 1));
    const uint8_t expected[16] = {21, 22, 23, 24, 25, 26, 27, 28, 37, 38, 39, 40, 41, 42, 43, 44};
    EXPECT_EQ(std::memcmp(region, expected, 16), 0);
    int errors = 0;
    for (const Call& call : device->calls()) {
        if (call.name == "blit.error" || call.name == "gpu.error") ++errors;
    }
    EXPECT_EQ(errors, 2);
}

// Pipeline descriptors are refused for what Metal's validation refuses; depth-stencil descriptors and
// the layer's format are kept as given.
TEST(RecordingMetal, PipelineDescriptorsAreValidated) {
    auto device = createRecordingDevice();
    auto valid = [] {
        RenderPipelineDescriptor d;
        d.vertexFunction = "vs";
        d.fragmentFunction = "fs";
        d.vertexDescriptor.attributes[0] = {29, 0, 1};  // float2 at 0 of buffer 1
        d.vertexDescriptor.attributes[1] = {9, 8, 1};   // uchar4 normalised at 8
        d.vertexDescriptor.layouts[1].stride = 12;
        d.colorAttachments[0].pixelFormat = 80;
        d.colorAttachments[0].blendingEnabled = true;
        d.colorAttachments[0].sourceRGBBlendFactor = 4;
        d.colorAttachments[0].destinationRGBBlendFactor = 5;
        return d;
    };
    struct Case {
        const char* what;
        std::function<void(RenderPipelineDescriptor&)> change;
        const char* error; // null: valid
    };
    const Case cases[] = {
        {"valid", [](RenderPipelineDescriptor&) {}, nullptr},
        {"no vertex function", [](RenderPipelineDescriptor& d) { d.vertexFunction.clear(); }, "vertexFunction"},
        {"stride 0", [](RenderPipelineDescriptor& d) { d.vertexDescriptor.layouts[1].stride = 0; }, "stride"},
        {"stride 10", [](RenderPipelineDescriptor& d) { d.vertexDescriptor.layouts[1].stride = 10; }, "stride"},
        {"offset past stride", [](RenderPipelineDescriptor& d) { d.vertexDescriptor.attributes[1].offset = 12; },
         "offset"},
        {"buffer 31", [](RenderPipelineDescriptor& d) { d.vertexDescriptor.attributes[0].bufferIndex = 31; },
         "buffer index"},
        {"step rate 0", [](RenderPipelineDescriptor& d) { d.vertexDescriptor.layouts[1].stepRate = 0; }, "step"},
        {"blend without format", [](RenderPipelineDescriptor& d) { d.colorAttachments[0].pixelFormat = 0; },
         "blending"},
        {"bad blend factor", [](RenderPipelineDescriptor& d) { d.colorAttachments[0].sourceRGBBlendFactor = 19; },
         "blend"},
        {"3 samples", [](RenderPipelineDescriptor& d) { d.sampleCount = 3; }, "sampleCount"},
    };
    for (const Case& c : cases) {
        RenderPipelineDescriptor d = valid();
        c.change(d);
        std::string error;
        auto state = device->newRenderPipelineState(d, error);
        if (c.error == nullptr) {
            ASSERT_TRUE(state) << c.what << ": " << error;
            EXPECT_EQ(state->descriptor().vertexDescriptor.layouts[1].stride, 12u);
            EXPECT_TRUE(state->descriptor().colorAttachments[0].blendingEnabled);
        } else {
            EXPECT_FALSE(state) << c.what;
            EXPECT_NE(error.find(c.error), std::string::npos) << c.what << ": " << error;
        }
    }

    DepthStencilDescriptor ds;
    ds.depthCompareFunction = 1;
    ds.depthWriteEnabled = true;
    ds.frontFaceStencil.depthStencilPassOperation = 2;
    auto state = device->newDepthStencilState(ds);
    EXPECT_EQ(state->descriptor().depthCompareFunction, 1u);
    EXPECT_EQ(state->descriptor().frontFaceStencil.depthStencilPassOperation, 2u);

    auto layer = std::make_shared<RecordingLayer>(device, 80);
    EXPECT_TRUE(layer->setPixelFormat(81));
    EXPECT_FALSE(layer->setPixelFormat(70)) << "RGBA8 is no layer format";
    EXPECT_EQ(layer->pixelFormat(), 81u);
    EXPECT_EQ(layer->nextDrawable()->texture()->descriptor().pixelFormat, 81u);
}

TEST(RecordingMetal, PrivateBuffersHaveNoContentsAndRegionsAreChecked) {
    auto device = createRecordingDevice();
    EXPECT_EQ(device->newBuffer(64, StorageMode::kPrivate)->contents(), nullptr);
    EXPECT_NE(device->newBuffer(64, StorageMode::kManaged)->contents(), nullptr);
    TextureDescriptor d;
    d.width = 4;
    d.height = 4;
    auto texture = device->newTexture(d);
    std::vector<uint8_t> bytes(64, 7);
    EXPECT_TRUE(texture->replaceRegion(0, 0, 4, 4, 0, bytes.data(), 64, 16));
    EXPECT_FALSE(texture->replaceRegion(0, 0, 4, 4, 0, bytes.data(), 63, 16)) << "data one byte short";
    EXPECT_FALSE(texture->replaceRegion(2, 0, 4, 1, 0, bytes.data(), 64, 16)) << "region past the edge";
    EXPECT_FALSE(texture->replaceRegion(0, 0, 1, 1, 1, bytes.data(), 64, 16)) << "no such level";
    std::vector<uint8_t> out(64);
    EXPECT_TRUE(texture->getBytes(out.data(), out.size(), 16, 0, 0, 4, 4, 0));
    EXPECT_EQ(out, bytes);
}

TEST(RecordingMetal, HandlersRunInCommitOrderWithInjectedTimes) {
    auto device = createRecordingDevice();
    auto queue = device->newCommandQueue();
    device->queueGpuTimes(1.0, 1.25);
    device->queueGpuTimes(2.0, 2.5);
    std::mutex mutex;
    std::vector<std::pair<int, double>> seen;
    std::vector<std::shared_ptr<CommandBuffer>> buffers;
    for (int n = 0; n < 3; ++n) {
        auto commandBuffer = queue->commandBuffer();
        commandBuffer->addCompletedHandler([&, n](CommandBuffer& done) {
            std::lock_guard<std::mutex> lock(mutex);
            seen.emplace_back(n, done.gpuEndTime());
        });
        commandBuffer->commit();
        buffers.push_back(commandBuffer);
    }
    for (auto& commandBuffer : buffers) commandBuffer->waitUntilCompleted();
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0], std::make_pair(0, 1.25));
    EXPECT_EQ(seen[1], std::make_pair(1, 2.5));
    EXPECT_EQ(seen[2].first, 2);
    EXPECT_GT(seen[2].second, 2.5) << "the clock goes on after the injected times";
    EXPECT_EQ(buffers[0]->gpuStartTime(), 1.0);
    EXPECT_EQ(device->completedCommandBuffers(), 3u);
}

TEST(RecordingMetal, InjectedFailuresHitOnceEach) {
    auto device = createRecordingDevice();
    TextureDescriptor d;
    std::string error;
    const std::string msl = "vertex float4 vs_main(uint id [[vertex_id]]) {\n}\n";
    RenderPipelineDescriptor pipeline;
    pipeline.vertexFunction = "v";
    pipeline.fragmentFunction = "f";
    struct Case {
        uint32_t failure;
        std::function<bool()> make;
    };
    const Case cases[] = {
        {Failure::kBuffer, [&] { return device->newBuffer(16, StorageMode::kShared) != nullptr; }},
        {Failure::kTexture, [&] { return device->newTexture(d) != nullptr; }},
        {Failure::kSampler, [&] { return device->newSamplerState({}) != nullptr; }},
        {Failure::kLibrary, [&] { return device->newLibraryWithSource(msl, error) != nullptr; }},
        {Failure::kPipeline, [&] { return device->newRenderPipelineState(pipeline, error) != nullptr; }},
    };
    for (const auto& c : cases) {
        device->injectFailure(c.failure);
        EXPECT_FALSE(c.make()) << c.failure;
        EXPECT_TRUE(c.make()) << c.failure;
    }
    device->injectFailure(Failure::kCommandBuffer);
    auto commandBuffer = device->newCommandQueue()->commandBuffer();
    commandBuffer->commit();
    commandBuffer->waitUntilCompleted();
    EXPECT_EQ(commandBuffer->status(), CommandBufferStatus::kError);
    EXPECT_FALSE(commandBuffer->error().empty());

    injectNextDeviceFailure();
    EXPECT_FALSE(createRecordingDevice());
    EXPECT_TRUE(createRecordingDevice());
}

TEST(RecordingMetal, LibraryOffersTheDeclaredEntryPoints) {
    auto device = createRecordingDevice();
    std::string error;
    auto library = device->newLibraryWithSource(
        "#include <metal_stdlib>\nvertex main0_out main0(main0_in in [[stage_in]])\n{\n}\n"
        "fragment float4 frag_main (float4 p [[position]])\n{\n}\n",
        error);
    ASSERT_TRUE(library) << error;
    EXPECT_TRUE(library->newFunction("main0"));
    EXPECT_TRUE(library->newFunction("frag_main"));
    EXPECT_EQ(library->newFunction("main0")->functionType(), FunctionType::kVertex);
    EXPECT_EQ(library->newFunction("frag_main")->functionType(), FunctionType::kFragment);
    EXPECT_FALSE(library->newFunction("missing"));
    EXPECT_FALSE(device->newLibraryWithSource("int x;\n", error));
    EXPECT_FALSE(error.empty());
}

TEST(RecordingMetal, CompiledLibrariesAreReadOnlyFromTheirOwnBytes) {
    auto device = createRecordingDevice();
    const std::string text = "kernel void fill(uint i [[thread_position_in_grid]])\n{\n}\n";
    const std::string compiled = "MTLB" + text;
    const struct {
        const char* what;
        std::string bytes;
        bool library;
    } cases[] = {
        {"a compiled library", compiled, true},
        {"plain text", text, false},
        {"shorter than the magic", "MTL", false},
        {"the magic alone", "MTLB", false}, // no entry point after it
        {"empty", "", false},
    };
    for (const auto& c : cases) {
        std::string error;
        auto library = device->newLibraryWithData(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(),
                                                  error);
        EXPECT_EQ(library != nullptr, c.library) << c.what;
        EXPECT_EQ(error.empty(), c.library) << c.what;
    }
    std::string error;
    EXPECT_FALSE(device->newLibraryWithData(nullptr, 16, error));
    auto library = device->newLibraryWithData(reinterpret_cast<const uint8_t*>(compiled.data()), compiled.size(), error);
    ASSERT_TRUE(library);
    FunctionConstantValues values;
    const uint32_t seven = 7;
    values.setConstantValue(&seven, 33, 4);
    auto function = library->newFunction("fill", values, error);
    ASSERT_TRUE(function);
    EXPECT_EQ(function->functionType(), FunctionType::kKernel);
    ASSERT_EQ(function->constantValues().values.size(), 1u);
    EXPECT_EQ(function->constantValues().values[0].index, 4u);
    EXPECT_FALSE(library->newFunction("absent", values, error));
    EXPECT_FALSE(error.empty());
}

TEST(RecordingMetal, LayerWithholdsAndRecyclesDrawables) {
    auto device = createRecordingDevice();
    auto layer = std::make_shared<RecordingLayer>(device, 80, 2);
    layer->setDrawableSize(8, 4);
    auto first = layer->nextDrawable();
    auto second = layer->nextDrawable();
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->texture()->descriptor().width, 8u);
    EXPECT_FALSE(layer->nextDrawable()) << "both drawables are out";

    auto commandBuffer = device->newCommandQueue()->commandBuffer();
    commandBuffer->presentDrawable(first);
    first.reset();
    commandBuffer->commit();
    commandBuffer->waitUntilCompleted();
    commandBuffer.reset();
    EXPECT_EQ(layer->presentedCount(), 1u);
    EXPECT_EQ(layer->drawablesInUse(), 1u);

    layer->withholdDrawables(true);
    EXPECT_FALSE(layer->nextDrawable());
    layer->withholdDrawables(false);
    EXPECT_TRUE(layer->nextDrawable());
}

TEST(RecordingMetal, CallsAreRecordedWithTypedArguments) {
    auto device = createRecordingDevice();
    TextureDescriptor d;
    d.width = 2;
    d.height = 2;
    auto texture = device->newTexture(d);
    RenderPassDescriptor pass;
    pass.colorAttachments[0].texture = texture;
    pass.colorAttachments[0].loadAction = 2;
    auto commandBuffer = device->newCommandQueue()->commandBuffer();
    EXPECT_FALSE(commandBuffer->renderCommandEncoder(RenderPassDescriptor{})) << "a pass needs an attachment";
    device->clearCalls();
    auto encoder = commandBuffer->renderCommandEncoder(pass);
    ASSERT_TRUE(encoder);
    encoder->setScissorRect({1, 2, 3, 4});
    encoder->setViewport(0, 0, 2, 2, 0, 1);
    encoder->drawPrimitives(3, 0, 6, 1);
    encoder->endEncoding();
    const auto calls = device->calls();
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].name, "commandBuffer.renderCommandEncoder");
    EXPECT_EQ(std::get<int64_t>(calls[0].arguments[1]), 2);
    EXPECT_EQ(calls[1].name, "render.setScissorRect");
    EXPECT_EQ(calls[1].arguments, (std::vector<Argument>{int64_t{1}, int64_t{2}, int64_t{3}, int64_t{4}}));
    EXPECT_EQ(std::get<double>(calls[2].arguments[2]), 2.0);
    EXPECT_EQ(calls[3].arguments, (std::vector<Argument>{int64_t{3}, int64_t{0}, int64_t{6}, int64_t{1}}));
    EXPECT_EQ(calls[4].name, "render.endEncoding");
}

} // namespace
} // namespace ql::mtl

namespace ql::mtl {
namespace {

// Work on the fake GPU can hold the last reference to the device; dropping it there ends cleanly.
TEST(RecordingMetal, TheGpuThreadMayReleaseTheDevice) {
    auto device = createRecordingDevice();
    std::weak_ptr<RecordingDevice> weak = device;
    std::atomic<bool> handled{false};
    device->pauseGpu();
    {
        auto commandBuffer = device->newCommandQueue()->commandBuffer();
        commandBuffer->addCompletedHandler([&handled](CommandBuffer&) { handled = true; });
        commandBuffer->commit();
    }
    RecordingDevice* raw = device.get();
    device.reset();
    ASSERT_FALSE(weak.expired()) << "the committed work keeps the device";
    raw->resumeGpu();
    for (int n = 0; n < 2000 && !weak.expired(); ++n) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(handled.load());
    EXPECT_TRUE(weak.expired());
}

} // namespace
} // namespace ql::mtl
