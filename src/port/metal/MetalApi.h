#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

// A small C++ face of the Metal API: device, queues, command buffers, render and blit encoders, buffers,
// textures, samplers, library and function, fence and drawable/layer. Codes are Metal's own enum values.
// The Linux implementation (RecordingMetal.h) records every call and keeps resource bytes on the host.

namespace ql::mtl {

using Argument = std::variant<int64_t, double, std::string>;

// One recorded call: its name and its arguments in order.
struct Call {
    std::string name;
    std::vector<Argument> arguments;
};

enum class StorageMode : uint32_t { kShared = 0, kManaged = 1, kPrivate = 2, kMemoryless = 3 };
enum class CommandBufferStatus : uint32_t { kNotEnqueued = 0, kEnqueued, kCommitted, kScheduled, kCompleted, kError };

struct TextureDescriptor {
    uint32_t textureType = 2; // 2D
    uint32_t pixelFormat = 70;
    uint32_t width = 1;
    uint32_t height = 1;
    uint32_t depth = 1;
    uint32_t mipmapLevelCount = 1;
    uint32_t arrayLength = 1;
    uint32_t sampleCount = 1;
    uint32_t usage = 1;
    StorageMode storageMode = StorageMode::kShared;
};

struct SamplerDescriptor {
    uint32_t minFilter = 0;
    uint32_t magFilter = 0;
    uint32_t mipFilter = 0;
    uint32_t sAddressMode = 0;
    uint32_t tAddressMode = 0;
    uint32_t rAddressMode = 0;
    uint32_t compareFunction = 0;
};

class Texture;

struct ClearColor {
    double red = 0, green = 0, blue = 0, alpha = 0;
};

// Load and store actions of a pass attachment (MTLLoadAction, MTLStoreAction).
enum LoadAction : uint32_t { kLoadActionDontCare = 0, kLoadActionLoad = 1, kLoadActionClear = 2 };
enum StoreAction : uint32_t {
    kStoreActionDontCare = 0,
    kStoreActionStore = 1,
    kStoreActionMultisampleResolve = 2,
    kStoreActionStoreAndMultisampleResolve = 3,
    kStoreActionUnknown = 4, // decided later, before the encoder ends (setStoreAction)
    kStoreActionCustomSampleDepthStore = 5,
};

struct RenderPassAttachmentDescriptor {
    std::shared_ptr<Texture> texture;
    std::shared_ptr<Texture> resolveTexture;
    uint32_t level = 0;
    uint32_t resolveLevel = 0;
    uint32_t slice = 0; // the array layer, cube face or 3D depth plane drawn into
    uint32_t loadAction = kLoadActionDontCare;   // LoadAction
    uint32_t storeAction = kStoreActionDontCare; // StoreAction
    ClearColor clearColor;
    double clearDepth = 1.0;
    uint32_t clearStencil = 0;
};

struct RenderPassDescriptor {
    RenderPassAttachmentDescriptor colorAttachments[4];
    RenderPassAttachmentDescriptor depthAttachment;
    RenderPassAttachmentDescriptor stencilAttachment;
};

// Blend state of one colour attachment of a pipeline (Metal's blend factor and operation codes).
struct RenderPipelineColorAttachmentDescriptor {
    uint32_t pixelFormat = 0;
    bool blendingEnabled = false;
    uint32_t writeMask = 0xF; // red 8, green 4, blue 2, alpha 1
    uint32_t rgbBlendOperation = 0;
    uint32_t alphaBlendOperation = 0;
    uint32_t sourceRGBBlendFactor = 1;
    uint32_t sourceAlphaBlendFactor = 1;
    uint32_t destinationRGBBlendFactor = 0;
    uint32_t destinationAlphaBlendFactor = 0;
};

struct VertexAttributeDescriptor {
    uint32_t format = 0; // 0: the attribute is unused
    uint64_t offset = 0;
    uint32_t bufferIndex = 0;
};

struct VertexBufferLayoutDescriptor {
    uint64_t stride = 0;
    uint32_t stepFunction = 1; // 0 constant, 1 per vertex, 2 per instance
    uint32_t stepRate = 1;
};

constexpr uint32_t kMaxVertexAttributes = 31;
constexpr uint32_t kMaxVertexBuffers = 31;

struct VertexDescriptor {
    VertexAttributeDescriptor attributes[kMaxVertexAttributes];
    VertexBufferLayoutDescriptor layouts[kMaxVertexBuffers];
};

struct RenderPipelineDescriptor {
    std::string label;
    std::string vertexFunction;
    std::string fragmentFunction; // empty: rasterisation off
    VertexDescriptor vertexDescriptor;
    RenderPipelineColorAttachmentDescriptor colorAttachments[4];
    uint32_t depthAttachmentPixelFormat = 0;
    uint32_t stencilAttachmentPixelFormat = 0;
    uint32_t sampleCount = 1;
};

struct StencilDescriptor {
    uint32_t stencilCompareFunction = 7; // always
    uint32_t stencilFailureOperation = 0;
    uint32_t depthFailureOperation = 0;
    uint32_t depthStencilPassOperation = 0;
    uint32_t readMask = 0xFF;
    uint32_t writeMask = 0xFF;
};

struct DepthStencilDescriptor {
    uint32_t depthCompareFunction = 7; // always
    bool depthWriteEnabled = false;
    StencilDescriptor frontFaceStencil;
    StencilDescriptor backFaceStencil;
    std::string label;
};

struct ScissorRect {
    uint64_t x = 0, y = 0, width = 0, height = 0;
};

class Resource {
public:
    virtual ~Resource() = default;
    virtual void setLabel(const std::string& label) = 0;
    virtual std::string label() const = 0;
};

class Buffer : public Resource {
public:
    virtual uint64_t length() const = 0;
    // Host-visible bytes; null for private and memoryless storage.
    virtual uint8_t* contents() = 0;
    virtual StorageMode storageMode() const = 0;
    virtual void didModifyRange(uint64_t offset, uint64_t length) = 0;
};

class Texture : public Resource {
public:
    virtual const TextureDescriptor& descriptor() const = 0;
    // Copies rows of bytes into the region of a level of one slice (array slice, cube face or 3-D depth
    // layer); false when the region, the slice or the data does not fit.
    virtual bool replaceRegion(uint32_t x, uint32_t y, uint32_t width, uint32_t height, uint32_t level,
                               const uint8_t* bytes, uint64_t length, uint32_t bytesPerRow, uint32_t slice = 0) = 0;
    // Copies rows of the region of one slice out; false when the region, the slice or the destination does
    // not fit.
    virtual bool getBytes(uint8_t* out, uint64_t length, uint32_t bytesPerRow, uint32_t x, uint32_t y, uint32_t width,
                          uint32_t height, uint32_t level, uint32_t slice = 0) const = 0;
};

class SamplerState : public Resource {
public:
    virtual const SamplerDescriptor& descriptor() const = 0;
};

// MTLFunctionConstantValues: values set by index with their MTLDataType (53 bool, 29 int, 33 uint, 3 float);
// a bool takes one byte of the value, the others four.
struct FunctionConstantValues {
    struct Value {
        uint32_t index = 0;
        uint32_t dataType = 0;
        std::array<uint8_t, 4> bytes{};
    };
    std::vector<Value> values;
    void setConstantValue(const void* value, uint32_t dataType, uint32_t index) {
        Value entry;
        entry.index = index;
        entry.dataType = dataType;
        std::memcpy(entry.bytes.data(), value, dataType == 53 ? 1 : 4);
        values.push_back(entry);
    }
};

// MTLCompileOptions: the language version (MTLLanguageVersion: 0x10001 1.1, 0x10002 1.2, 0x20000 2.0, …).
struct CompileOptions {
    uint32_t languageVersion = 0x20002;
};

// MTLFunctionType codes.
namespace FunctionType {
constexpr uint32_t kVertex = 1;
constexpr uint32_t kFragment = 2;
constexpr uint32_t kKernel = 3;
} // namespace FunctionType

class Function : public Resource {
public:
    virtual std::string name() const = 0;
    virtual uint32_t functionType() const = 0;
    // The constant values it was made with (none for newFunction without values).
    virtual const FunctionConstantValues& constantValues() const = 0;
};

class Library : public Resource {
public:
    // Null when the library has no function of that name.
    virtual std::shared_ptr<Function> newFunction(const std::string& name) = 0;
    // newFunctionWithName:constantValues:error: null, with the reason in `error`, when there is none.
    virtual std::shared_ptr<Function> newFunction(const std::string& name, const FunctionConstantValues& values,
                                                  std::string& error) = 0;
};

class Fence : public Resource {};

class RenderPipelineState : public Resource {
public:
    virtual const RenderPipelineDescriptor& descriptor() const = 0;
};
class DepthStencilState : public Resource {
public:
    virtual const DepthStencilDescriptor& descriptor() const = 0;
};

class Drawable {
public:
    using PresentedHandler = std::function<void(Drawable&)>;
    virtual ~Drawable() = default;
    virtual std::shared_ptr<Texture> texture() = 0;
    virtual uint64_t drawableId() const = 0;
    // Called (on the GPU's thread) once the drawable was shown, or once it is known it never will be.
    virtual void addPresentedHandler(PresentedHandler handler) = 0;
    // Seconds on the GPU clock when the drawable was shown; 0 when it was not (yet) shown.
    virtual double presentedTime() const = 0;
};

class CommandEncoder {
public:
    virtual ~CommandEncoder() = default;
    virtual void endEncoding() = 0;
    virtual void pushDebugGroup(const std::string& label) = 0;
    virtual void popDebugGroup() = 0;
    virtual void waitForFence(const std::shared_ptr<Fence>& fence) = 0;
    virtual void updateFence(const std::shared_ptr<Fence>& fence) = 0;
};

class RenderCommandEncoder : public CommandEncoder {
public:
    virtual void setViewport(double x, double y, double width, double height, double znear, double zfar) = 0;
    virtual void setScissorRect(const ScissorRect& rect) = 0;
    virtual void setRenderPipelineState(const std::shared_ptr<RenderPipelineState>& state) = 0;
    virtual void setDepthStencilState(const std::shared_ptr<DepthStencilState>& state) = 0;
    virtual void setVertexBuffer(const std::shared_ptr<Buffer>& buffer, uint64_t offset, uint32_t index) = 0;
    virtual void setFragmentBuffer(const std::shared_ptr<Buffer>& buffer, uint64_t offset, uint32_t index) = 0;
    virtual void setVertexTexture(const std::shared_ptr<Texture>& texture, uint32_t index) = 0;
    virtual void setFragmentTexture(const std::shared_ptr<Texture>& texture, uint32_t index) = 0;
    virtual void setFragmentSamplerState(const std::shared_ptr<SamplerState>& sampler, uint32_t index) = 0;
    virtual void setVertexSamplerState(const std::shared_ptr<SamplerState>& sampler, uint32_t index) = 0;
    // Triangle fill 0 fill, 1 lines; winding 0 clockwise, 1 counter-clockwise; cull 0 none, 1 front, 2 back.
    virtual void setTriangleFillMode(uint32_t fillMode) = 0;
    virtual void setFrontFacingWinding(uint32_t winding) = 0;
    virtual void setCullMode(uint32_t cullMode) = 0;
    // One reference value for both faces.
    virtual void setStencilReferenceValue(uint32_t value) = 0;
    virtual void setStencilReferenceValues(uint32_t front, uint32_t back) = 0;
    virtual void setDepthBias(float bias, float slopeScale, float clamp) = 0;
    virtual void setBlendColor(float red, float green, float blue, float alpha) = 0;
    virtual void drawPrimitives(uint32_t primitiveType, uint64_t vertexStart, uint64_t vertexCount,
                                uint64_t instanceCount) = 0;
    virtual void drawIndexedPrimitives(uint32_t primitiveType, uint64_t indexCount, uint32_t indexType,
                                       const std::shared_ptr<Buffer>& indexBuffer, uint64_t indexBufferOffset,
                                       uint64_t instanceCount) = 0;
};

// Blit option of copies between buffers and PVRTC textures: the blocks are in rows, not twiddled.
constexpr uint32_t kBlitOptionRowLinearPvrtc = 4;

class BlitCommandEncoder : public CommandEncoder {
public:
    virtual void copyBuffer(const std::shared_ptr<Buffer>& source, uint64_t sourceOffset,
                            const std::shared_ptr<Buffer>& destination, uint64_t destinationOffset, uint64_t size) = 0;
    // `options`: kBlitOptionRowLinearPvrtc for PVRTC textures, else 0. `depth` images from destination
    // slice `slice` and depth plane `originZ` on, bytesPerRow x height apart in the source.
    virtual void copyBufferToTexture(const std::shared_ptr<Buffer>& source, uint64_t sourceOffset, uint32_t bytesPerRow,
                                     const std::shared_ptr<Texture>& destination, uint32_t level, uint32_t x, uint32_t y,
                                     uint32_t width, uint32_t height, uint32_t options = 0, uint32_t slice = 0,
                                     uint32_t originZ = 0, uint32_t depth = 1) = 0;
    // From slice 0, depth planes originZ .. originZ + depth - 1, bytesPerRow x height apart in the buffer.
    virtual void copyTextureToBuffer(const std::shared_ptr<Texture>& source, uint32_t level, uint32_t x, uint32_t y,
                                     uint32_t width, uint32_t height, const std::shared_ptr<Buffer>& destination,
                                     uint64_t destinationOffset, uint32_t bytesPerRow, uint32_t options = 0,
                                     uint32_t originZ = 0, uint32_t depth = 1) = 0;
    // Copies a region of one texture level into another of the same pixel size.
    virtual void copyTextureToTexture(const std::shared_ptr<Texture>& source, uint32_t sourceLevel, uint32_t sourceX,
                                      uint32_t sourceY, uint32_t width, uint32_t height,
                                      const std::shared_ptr<Texture>& destination, uint32_t destinationLevel,
                                      uint32_t destinationX, uint32_t destinationY, uint32_t sourceSlice = 0,
                                      uint32_t destinationSlice = 0) = 0;
    virtual void generateMipmaps(const std::shared_ptr<Texture>& texture) = 0;
};

class CommandBuffer {
public:
    using Handler = std::function<void(CommandBuffer&)>;
    virtual ~CommandBuffer() = default;
    // Null when the descriptor has no attachment or an encoder is still open.
    virtual std::shared_ptr<RenderCommandEncoder> renderCommandEncoder(const RenderPassDescriptor& pass) = 0;
    virtual std::shared_ptr<BlitCommandEncoder> blitCommandEncoder() = 0;
    virtual void addScheduledHandler(Handler handler) = 0;
    virtual void addCompletedHandler(Handler handler) = 0;
    virtual void presentDrawable(const std::shared_ptr<Drawable>& drawable) = 0;
    // Presents the drawable no sooner than the given seconds after the one shown before it.
    virtual void presentDrawableAfterMinimumDuration(const std::shared_ptr<Drawable>& drawable, double seconds) = 0;
    virtual void enqueue() = 0;
    virtual void commit() = 0;
    virtual void waitUntilCompleted() = 0;
    virtual CommandBufferStatus status() const = 0;
    // Empty unless the status is kError.
    virtual std::string error() const = 0;
    // GPU start and end times in seconds (0 until completed).
    virtual double gpuStartTime() const = 0;
    virtual double gpuEndTime() const = 0;
    virtual void setLabel(const std::string& label) = 0;
};

class CommandQueue {
public:
    virtual ~CommandQueue() = default;
    virtual std::shared_ptr<CommandBuffer> commandBuffer() = 0;
};

// A capture scope of the shared capture manager: what is encoded between begin and end is captured
// while a capture of the scope runs.
class CaptureScope {
public:
    virtual ~CaptureScope() = default;
    virtual void beginScope() = 0;
    virtual void endScope() = 0;
};

class Device {
public:
    virtual ~Device() = default;
    virtual std::string name() const = 0;
    virtual bool supportsFamily(uint32_t family) const = 0;
    virtual bool supportsTextureSampleCount(uint32_t count) const = 0;
    virtual uint64_t maxBufferLength() const = 0;
    virtual std::shared_ptr<CommandQueue> newCommandQueue() = 0;
    virtual std::shared_ptr<Buffer> newBuffer(uint64_t length, StorageMode mode) = 0;
    virtual std::shared_ptr<Buffer> newBufferWithBytes(const uint8_t* bytes, uint64_t length, StorageMode mode) = 0;
    // A buffer over the caller's memory, without a copy; the deallocator runs once the buffer is destroyed
    // (also when no buffer could be made), so the memory must live until then. Host-visible storage only.
    virtual std::shared_ptr<Buffer> newBufferWithBytesNoCopy(uint8_t* bytes, uint64_t length, StorageMode mode,
                                                             std::function<void()> deallocator) = 0;
    virtual std::shared_ptr<Texture> newTexture(const TextureDescriptor& descriptor) = 0;
    virtual std::shared_ptr<SamplerState> newSamplerState(const SamplerDescriptor& descriptor) = 0;
    // Null with the compiler's text in `error` when the source does not compile.
    virtual std::shared_ptr<Library> newLibraryWithSource(const std::string& source, std::string& error) = 0;
    virtual std::shared_ptr<Library> newLibraryWithSource(const std::string& source, const CompileOptions& options,
                                                          std::string& error) = 0;
    // newLibraryWithData:error: over a compiled library's bytes (copied); null with the reason in `error`
    // when they are not a library.
    virtual std::shared_ptr<Library> newLibraryWithData(const uint8_t* bytes, uint64_t length, std::string& error) = 0;
    // Null with the reason in `error` when the descriptor is invalid (as Metal's validation would say).
    virtual std::shared_ptr<RenderPipelineState> newRenderPipelineState(const RenderPipelineDescriptor& descriptor,
                                                                        std::string& error) = 0;
    virtual std::shared_ptr<DepthStencilState> newDepthStencilState(const DepthStencilDescriptor& descriptor) = 0;
    virtual std::shared_ptr<Fence> newFence() = 0;
    // The shared capture manager: a new capture scope for this device, and a capture of a scope started
    // (false with the reason in `error` when it could not start).
    virtual std::shared_ptr<CaptureScope> newCaptureScope() = 0;
    virtual bool startCapture(const std::shared_ptr<CaptureScope>& scope, std::string& error) = 0;
};

// The layer a view shows: hands out drawables of its size and format (null while none is free).
class Layer {
public:
    virtual ~Layer() = default;
    virtual std::shared_ptr<Drawable> nextDrawable() = 0;
    virtual void setDrawableSize(uint32_t width, uint32_t height) = 0;
    // The drawables' format: 80 BGRA8Unorm, 81 BGRA8Unorm_sRGB, 115 RGBA16Float, 94 BGR10A2Unorm. Other
    // codes are refused (false) and the format stays.
    virtual bool setPixelFormat(uint32_t pixelFormat) = 0;
    virtual uint32_t pixelFormat() const = 0;
};

// The screen's tick source (a display link): the owner calls its tick on every refresh.
class DisplayLink {
public:
    virtual ~DisplayLink() = default;
    // Media time now and the time the current tick's frame is due, in seconds.
    virtual double currentMediaTime() const = 0;
    virtual double targetTimestamp() const = 0;
    virtual void setPreferredFramesPerSecond(int fps) = 0;
    virtual void setPaused(bool paused) = 0;
    virtual void invalidate() = 0;
};

} // namespace ql::mtl
