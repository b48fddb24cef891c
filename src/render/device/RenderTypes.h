#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// Records and codes shared by every render device back end: pixel formats, the surface configuration,
// texture, sampler, depth-stencil, pipeline, framebuffer and render-pass descriptions.

namespace ql {

class ShaderFunction;
class GpuTexture;

// Back-end tags.
enum class DeviceKind : int32_t { kNone = 0, kGles2 = 1, kGles3 = 2, kMetal = 4, kNull = 6 };

// Bits of SurfaceConfig::allowedGraphicsApi.
namespace GraphicsApi {
constexpr int32_t kGles2 = 0x01;
constexpr int32_t kGles3 = 0x02;
constexpr int32_t kMetal = 0x04;
constexpr int32_t kNull = 0x20;
} // namespace GraphicsApi

// What the shell asks of the drawing surface.
struct SurfaceConfig {
    int32_t depth = -1;
    int32_t stencil = 0;
    int32_t color = -1;
    int32_t allowedOrientations = -1;
    int32_t allowedGraphicsApi = 0x0D;
    bool msaa = false;
    float surfaceScaleFactor = 0.0f;
};

// Pixel-format codes (a few named; every code of the table in PixelFormat.cpp is understood).
namespace PixelFormat {
constexpr uint32_t kInvalid = 0;
constexpr uint32_t kRgba8 = 70;
constexpr uint32_t kRgba8Srgb = 71;
constexpr uint32_t kBgra8 = 80;
constexpr uint32_t kB5G6R5 = 40;
constexpr uint32_t kDepth16 = 250;
constexpr uint32_t kDepth32Float = 252;
constexpr uint32_t kStencil8 = 253;
constexpr uint32_t kDepth24Stencil8 = 255;
constexpr uint32_t kDepth32FloatStencil8 = 260;
constexpr uint32_t kNone = 0xFFFFFFFFu;
} // namespace PixelFormat

bool isDepthFormat(uint32_t format);
bool isStencilFormat(uint32_t format);
// Bytes of one level of width x height x depth pixels in the format; 0 for an unknown code. Saturates
// instead of overflowing.
uint64_t textureLevelSize(uint32_t format, uint32_t width, uint32_t height, uint32_t depth);

struct TextureDesc {
    uint32_t type = 2; // 2D
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t depth = 1;
    uint32_t arrayLength = 1;
    uint32_t mipLevels = 1;
    uint32_t sampleCount = 1;
    uint32_t pixelFormat = PixelFormat::kRgba8;
    uint32_t usage = 1;
    uint32_t storage = 0;
};

struct SamplerDesc {
    uint32_t minFilter = 0;
    uint32_t magFilter = 0;
    uint32_t addressS = 0;
    uint32_t addressT = 0;
    uint32_t addressR = 0;
    uint32_t compareFunction = 0;
    uint32_t mipFilter = 0;
    uint8_t flag = 0;
};

struct StencilFace {
    uint32_t stencilFailure = 0;
    uint32_t depthFailure = 0;
    uint32_t depthStencilPass = 0;
    uint32_t compare = 7; // always
    uint32_t readMask = 0xFF;
    uint32_t writeMask = 0xFF;
    uint32_t reference = 0;
};

struct DepthStencilDesc {
    bool depthWriteEnabled = false;
    uint32_t depthCompare = 7; // always
    bool stencilEnabled = false;
    StencilFace front;
    StencilFace back;
};

struct ColorAttachmentDesc {
    uint32_t pixelFormat = 0;
    uint32_t writeMask = 0xFF;
    uint32_t rgbBlendOperation = 0;
    uint32_t alphaBlendOperation = 0;
    uint32_t sourceRgbBlendFactor = 1;
    uint32_t sourceAlphaBlendFactor = 1;
    uint32_t destinationRgbBlendFactor = 0;
    uint32_t destinationAlphaBlendFactor = 0;
};

struct VertexAttribute {
    uint32_t location = 0;
    uint32_t format = 0;
    uint64_t offset = 0;
    std::string name;
    uint8_t flag = 0;       // 1: delivered as integers (joint indices as 32-bit unsigned values)
    uint32_t binding = 0;   // 0: the first vertex buffer, 1: the second
    uint32_t components = 0;
};

// Byte size and component count of a vertex format code (0, 0 for an unknown code).
struct VertexFormatInfo {
    uint32_t bytes = 0;
    uint32_t components = 0;
};
VertexFormatInfo vertexFormatInfo(uint32_t format);

// Vertex semantics (an attribute's location in the layouts a mesh builds).
namespace VertexSemantic {
constexpr uint32_t kPosition = 0, kNormal = 1, kUv0 = 2, kUv1 = 3, kColour = 4, kJoints = 5, kWeights = 6,
                   kTangent = 7;
} // namespace VertexSemantic

struct VertexLayout {
    std::vector<VertexAttribute> attributes;
    uint32_t bufferIndex = 0;
    uint64_t stride = 0;
    uint32_t stepFunction = 1; // per vertex
    uint32_t stepRate = 1;

    // Appends an attribute at `offset` (the current stride when negative); the stride, a running total over
    // every binding, grows by the format's size rounded up to 4 bytes.
    void add(uint32_t semantic, uint32_t format, uint32_t binding, int64_t offset, uint8_t integerFlag = 0);
    // The sizes of the attributes on that binding, each rounded up to 4 bytes, summed; 0 for none.
    uint64_t strideOfBinding(uint32_t binding) const;
    // Same attributes (every field, in order) and the same stride, buffer index and stepping.
    bool sameAs(const VertexLayout& other) const;
};

struct UniformMemberDesc {
    uint32_t dataType = 0;
    uint64_t offset = 0;
    const char* name = nullptr;
};

struct UniformBlockDesc {
    uint32_t bindingIndex = 0;
    std::vector<UniformMemberDesc> members;
    uint32_t blockSize = 0;
};

struct RenderPipelineDesc {
    std::vector<UniformBlockDesc> vertexUniformBlocks;
    std::vector<UniformBlockDesc> fragmentUniformBlocks;
    std::vector<VertexLayout> vertexLayouts;
    std::shared_ptr<ShaderFunction> vertexFunction;
    std::shared_ptr<ShaderFunction> fragmentFunction;
    uint32_t depthFormat = 0;
    uint32_t stencilFormat = 0;
    uint32_t sampleCount = 1;
    uint32_t winding = 1;
    uint32_t cullMode = 2;
    uint32_t fillMode = 0;
    std::array<ColorAttachmentDesc, 4> colorAttachments{};
};

// Fields of a pipeline description selected by hashPipelineDesc (-1: all).
namespace PipelineField {
constexpr uint32_t kVertexLayouts = 0x001;
constexpr uint32_t kVertexFunction = 0x002;
constexpr uint32_t kFragmentFunction = 0x004;
constexpr uint32_t kDepthFormat = 0x008;
constexpr uint32_t kStencilFormat = 0x010;
constexpr uint32_t kSampleCount = 0x020;
constexpr uint32_t kWinding = 0x040;
constexpr uint32_t kCullMode = 0x080;
constexpr uint32_t kFillMode = 0x100;
constexpr uint32_t kColorAttachments = 0x200;
constexpr uint32_t kAll = 0xFFFFFFFFu;
} // namespace PipelineField

// FNV-1a 64 over the selected fields (uniform blocks are never hashed).
uint64_t hashPipelineDesc(const RenderPipelineDesc& desc, uint32_t fieldMask = PipelineField::kAll);
uint64_t hashVertexLayout(const VertexLayout& layout);

struct FramebufferDesc {
    uint32_t width = 0;
    uint32_t height = 0;
    std::array<std::shared_ptr<GpuTexture>, 4> colorTextures{};
    std::shared_ptr<GpuTexture> depthTexture;
    std::shared_ptr<GpuTexture> stencilTexture;
    // The layer drawn into: of an array texture, the depth slice of a 3D texture, the face of a cube (0 for
    // 2D textures). The depth/stencil texture takes depthSlice when there is a depth texture, else
    // stencilSlice.
    std::array<uint32_t, 4> colorSlices{};
    uint32_t depthSlice = 0;
    uint32_t stencilSlice = 0;
    uint32_t colorFormat = 0;
    uint32_t depthFormat = 0;
    uint32_t sampleCount = 1;
};

// Load actions: 0 don't care, 1 load, 2 clear. Store actions: 0 don't care, 1 store, 2 deferred.
struct RenderPassAttachment {
    uint32_t loadAction = 0;
    uint32_t storeAction = 0;
    uint64_t level = 0;
    uint64_t resolveLevel = 0;
    // Colour: RGBA with red in the high byte; depth: the bits of a float; stencil: the value.
    uint32_t clearValue = 0;
};

struct RenderPassDesc {
    RenderPassDesc();
    virtual ~RenderPassDesc() = default;
    RenderPassDesc(const RenderPassDesc&) = default;
    RenderPassDesc& operator=(const RenderPassDesc&) = default;

    std::array<RenderPassAttachment, 4> colorAttachments{};
    RenderPassAttachment depthAttachment;
    RenderPassAttachment stencilAttachment;

    void setDepthClear(float depth);
    float depthClear() const;
};

} // namespace ql
