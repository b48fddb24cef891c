/*
 * Translates between engine descriptions with numeric codes and Metal descriptors, and answers
 * what the device can do. Each conversion fills a fresh descriptor, so nothing is shared between
 * calls and no order of calls is needed. Passes go both ways: the engine-to-Metal direction also
 * binds the framebuffer's textures and sets up multisample resolves, while the way back recovers
 * only actions, levels and clear values. Textures and pipelines share one format mapping, and
 * pipelines and passes share the same depth and stencil tests, so that both sides of a draw agree.
 * The last functions choose a shading language version and pack shader constants.
 */
#include "render/device/metal/MetalFormats.h"

#include "render/device/metal/MetalContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>
#include <utility>

namespace ql {

// Code 2 gives memory the CPU cannot map. Code 3 gives memory that exists only while a pass runs,
// so such an attachment can be neither loaded nor stored. An unknown code falls back to shared
// memory, which the CPU can reach.
mtl::StorageMode metalStorageMode(uint32_t storage) {
    // Codes 0 and 1 are both shared memory on the phone (it has no managed storage).
    switch (storage) {
    case 2: return mtl::StorageMode::kPrivate;
    case 3: return mtl::StorageMode::kMemoryless;
    default: return mtl::StorageMode::kShared;
    }
}

// An unknown code means "don't care", as 0 does: the attachment's earlier contents are undefined
// when the pass begins. engineLoadAction is the inverse, and codes 0, 1 and 2 survive the round
// trip.
uint32_t metalLoadAction(uint32_t engine) {
    switch (engine) {
    case 1: return mtl::kLoadActionLoad;
    case 2: return mtl::kLoadActionClear;
    default: return mtl::kLoadActionDontCare;
    }
}

uint32_t metalStoreAction(uint32_t engine) {
    switch (engine) {
    case 1: return mtl::kStoreActionStore;
    // Metal's unknown action postpones the choice: the encoder must be given a real store action
    // before encoding ends.
    case 2: return mtl::kStoreActionUnknown;
    default: return mtl::kStoreActionDontCare;
    }
}

uint32_t engineLoadAction(uint32_t metal) {
    switch (metal) {
    case mtl::kLoadActionLoad: return 1;
    case mtl::kLoadActionClear: return 2;
    default: return 0;
    }
}

uint32_t engineStoreAction(uint32_t metal) {
    switch (metal) {
    case mtl::kStoreActionStore: return 1;
    case mtl::kStoreActionUnknown: return 2;
    default: return 0; // the resolves and the custom depth store have no engine code
    }
}

namespace {

// The packed colour has red in the top byte and alpha in the lowest. For example 0xFF800000 gives
// red 1.0, green 128/255 (about 0.502), blue 0 and alpha 0.
mtl::ClearColor unpackColor(uint32_t value) {
    mtl::ClearColor color;
    color.red = ((value >> 24) & 0xFF) / 255.0;
    color.green = ((value >> 16) & 0xFF) / 255.0;
    color.blue = ((value >> 8) & 0xFF) / 255.0;
    color.alpha = (value & 0xFF) / 255.0;
    return color;
}

// Values outside 0 to 1 are clamped first, since a larger result would spill into the neighbouring
// channel when packColor shifts it. Rounding rather than truncating makes each byte from
// unpackColor come back unchanged: 128/255 times 255 gives 128 again.
uint32_t channel(double value) {
    return static_cast<uint32_t>(std::lround(std::clamp(value, 0.0, 1.0) * 255.0));
}

uint32_t packColor(const mtl::ClearColor& color) {
    return channel(color.red) << 24 | channel(color.green) << 16 | channel(color.blue) << 8 | channel(color.alpha);
}

// Sets the part that colour, depth and stencil attachments have in common. The callers add slice
// and clear value afterwards, and a resolve must also come afterwards because it replaces the
// store action written here.
void fillAttachment(mtl::RenderPassAttachmentDescriptor& out, const RenderPassAttachment& in,
                    const std::shared_ptr<GpuTexture>& texture) {
    // A texture of another back end gives null here, so the attachment then stays without a
    // texture.
    out.texture = texture ? metalTextureOf(*texture) : nullptr;
    out.level = static_cast<uint32_t>(in.level);
    out.resolveLevel = static_cast<uint32_t>(in.resolveLevel);
    out.loadAction = metalLoadAction(in.loadAction);
    out.storeAction = metalStoreAction(in.storeAction);
}

RenderPassAttachment attachmentFromMetal(const mtl::RenderPassAttachmentDescriptor& in) {
    RenderPassAttachment out;
    out.loadAction = engineLoadAction(in.loadAction);
    out.storeAction = engineStoreAction(in.storeAction);
    out.level = in.level;
    out.resolveLevel = in.resolveLevel;
    return out;
}

} // namespace

// Works in two stages: the attachments are first filled from the framebuffer's description, then
// the depth and stencil ones are redirected when a multisample twin exists. The index of a colour
// attachment is kept, so a framebuffer with only attachment 2 leaves 0 and 1 at their defaults
// instead of moving it down; the pipeline's attachments are matched by the same index.
mtl::RenderPassDescriptor makeMetalRenderPassDescriptor(const RenderPassDesc& pass, const ql3dFramebuffer& framebuffer) {
    mtl::RenderPassDescriptor out;
    for (uint32_t i = 0; i < 4; ++i) {
        const auto texture = framebuffer.colorAttachment(i);
        if (!texture) continue;
        fillAttachment(out.colorAttachments[i], pass.colorAttachments[i], texture);
        out.colorAttachments[i].slice = framebuffer.desc().colorSlices[i];
        // The clear colour matters only to a pass that clears; any other keeps Metal's default.
        if (pass.colorAttachments[i].loadAction == 2)
            out.colorAttachments[i].clearColor = unpackColor(pass.colorAttachments[i].clearValue);
        // This must follow fillAttachment, whose store action it overrides. A pass with store code
        // 0 therefore still resolves its colour, unlike depth and stencil below, which resolve
        // only on code 1.
        if (auto resolve = metalResolveTextureOf(framebuffer, i)) {
            // Multisampled drawing reaches the texture only through a resolve, whatever the pass stores.
            out.colorAttachments[i].resolveTexture = resolve;
            out.colorAttachments[i].storeAction = mtl::kStoreActionMultisampleResolve;
        }
    }
    const auto& desc = framebuffer.desc();
    // Only formats with a depth (16 unorm, 32 float and the two combined ones) get a depth attachment,
    // only those with a stencil (stencil 8 and the two combined ones) a stencil attachment.
    if (desc.depthTexture && isDepthFormat(desc.depthTexture->desc().pixelFormat)) {
        fillAttachment(out.depthAttachment, pass.depthAttachment, desc.depthTexture);
        out.depthAttachment.slice = desc.depthSlice;
        out.depthAttachment.clearDepth = pass.depthClear();
    }
    if (desc.stencilTexture && isStencilFormat(desc.stencilTexture->desc().pixelFormat)) {
        fillAttachment(out.stencilAttachment, pass.stencilAttachment, desc.stencilTexture);
        out.stencilAttachment.slice = desc.stencilSlice;
        out.stencilAttachment.clearStencil = pass.stencilAttachment.clearValue;
    }
    // A multisampled framebuffer's depth and stencil draw into its multisample twin and resolve into the
    // framebuffer's own texture when the pass stores them.
    const auto* metal = dynamic_cast<const MetalFramebuffer*>(&framebuffer);
    // The cast gives null for a framebuffer of another type, which then keeps the attachments as
    // filled above. A framebuffer that has a multisample depth texture must also have a
    // depth/stencil attachment of its own, since that is the resolve target read next.
    if (metal != nullptr && metal->multisampleDepth()) {
        const auto resolve = metalTextureOf(*framebuffer.depthStencilAttachment());
        // The engine's store codes are carried along because the attachments already hold Metal's
        // values, and the test below is on the engine's code 1.
        const std::pair<mtl::RenderPassAttachmentDescriptor*, uint32_t> attachments[] = {
            {&out.depthAttachment, pass.depthAttachment.storeAction},
            {&out.stencilAttachment, pass.stencilAttachment.storeAction}};
        for (const auto& [attachment, storeAction] : attachments) {
            // An attachment left empty above stays empty. With a depth-only format the stencil
            // attachment has no texture, and binding the twin there would ask for a stencil the
            // format lacks.
            if (!attachment->texture) continue;
            attachment->texture = metalTextureOf(*metal->multisampleDepth());
            attachment->slice = 0;
            // Any other code keeps the action from fillAttachment: with 0 the samples are dropped
            // at the end of the pass and the framebuffer's own texture receives nothing.
            if (storeAction == 1) {
                attachment->storeAction = mtl::kStoreActionMultisampleResolve;
                attachment->resolveTexture = resolve;
            }
        }
    }
    return out;
}

// Textures and slices are not carried over, as the engine's pass description has no place for them
// here. The clear colour is packed whatever the load action is, so a pass that does not clear
// brings back the colour its descriptor happens to hold. A resolving store action comes back as 0,
// through the default of engineStoreAction.
RenderPassDesc renderPassDescFromMetal(const mtl::RenderPassDescriptor& pass) {
    RenderPassDesc out;
    for (uint32_t i = 0; i < 4; ++i) {
        out.colorAttachments[i] = attachmentFromMetal(pass.colorAttachments[i]);
        out.colorAttachments[i].clearValue = packColor(pass.colorAttachments[i].clearColor);
    }
    out.depthAttachment = attachmentFromMetal(pass.depthAttachment);
    out.setDepthClear(static_cast<float>(pass.depthAttachment.clearDepth));
    out.stencilAttachment = attachmentFromMetal(pass.stencilAttachment);
    out.stencilAttachment.clearValue = pass.stencilAttachment.clearStencil;
    return out;
}

// Descriptions that differ only in the fields not sent give equal Metal descriptors. Fields of the
// Metal descriptor not set here keep their defaults.
mtl::SamplerDescriptor metalSamplerDescriptor(const SamplerDesc& desc) {
    // The engine's codes are Metal's but for address code 1; the R address mode and the flag byte are not
    // sent.
    mtl::SamplerDescriptor out;
    out.minFilter = desc.minFilter;
    out.magFilter = desc.magFilter;
    out.mipFilter = desc.mipFilter;
    // Address code 1 is not one of the engine's modes: it goes as clamp to edge (0).
    out.sAddressMode = desc.addressS == 1 ? 0 : desc.addressS;
    out.tAddressMode = desc.addressT == 1 ? 0 : desc.addressT;
    out.compareFunction = desc.compareFunction;
    return out;
}

// Zero sizes and counts are raised to 1, because Metal refuses a texture with a zero dimension,
// level count or sample count. A description that leaves depth or array length at 0 is thus an
// ordinary single-slice texture.
mtl::TextureDescriptor metalTextureDescriptor(const TextureDesc& desc) {
    mtl::TextureDescriptor out;
    out.textureType = desc.type;
    out.pixelFormat = metalAttachmentFormat(desc.pixelFormat); // the engine's luminance formats as R8 / RG8
    out.width = std::max(1u, desc.width);
    out.height = std::max(1u, desc.height);
    out.depth = std::max(1u, desc.depth);
    out.arrayLength = std::max(1u, desc.arrayLength);
    out.mipmapLevelCount = std::max(1u, desc.mipLevels); // a texture has at least its base level
    out.sampleCount = std::max(1u, desc.sampleCount);
    out.usage = desc.usage & 7; // shader read, shader write, render target
    out.storageMode = metalStorageMode(desc.storage);
    return out;
}

// Metal requires the scissor to lie inside the render target, so the rectangle is cut to the
// framebuffer on each axis separately. A rectangle wholly outside ends up with size 0: origin 120
// with a limit of 100 gives origin 100, size 0.
mtl::ScissorRect clampScissor(float x, float y, float width, float height, uint32_t framebufferWidth,
                              uint32_t framebufferHeight) {
    auto clampAxis = [](float origin, float size, uint32_t limit, uint64_t& outOrigin, uint64_t& outSize) {
        double start = std::isfinite(origin) ? origin : 0.0;
        // The end is computed before the origin is clamped, so the part cut off at the left is
        // lost rather than added at the right: origin -10 with size 50 and limit 100 covers 0 to
        // 40, not 0 to 50. A negative or non-finite size gives an empty range, an infinite one
        // included.
        double end = std::isfinite(size) ? start + std::max(0.0f, size) : start;
        start = std::clamp(start, 0.0, static_cast<double>(limit));
        end = std::clamp(end, start, static_cast<double>(limit));
        outOrigin = static_cast<uint64_t>(start);
        // Both edges are truncated and then subtracted, so rectangles that share a fractional edge
        // meet without gap or overlap. From 10.6 to 15.8 gives origin 10, size 5. The end is never
        // below the start, so the unsigned subtraction cannot wrap.
        outSize = static_cast<uint64_t>(end) - outOrigin;
    };
    mtl::ScissorRect rect;
    clampAxis(x, width, framebufferWidth, rect.x, rect.width);
    clampAxis(y, height, framebufferHeight, rect.y, rect.height);
    return rect;
}

// Used for textures and for pipeline attachments alike: Metal requires a pipeline's colour format
// to equal that of the texture drawn into, so a mapping must not be changed for one of them alone.
uint32_t metalAttachmentFormat(uint32_t format) {
    if (format == 263 || format == 264) return 10;
    if (format == 265) return 30;
    return format;
}

uint32_t metalBlendOperation(uint32_t engine) {
    // Engine codes 1 add .. 5 max are Metal's 0 .. 4; 0 (no blending on that channel) is sent as add.
    return engine == 0 ? 0 : engine - 1;
}

mtl::RenderPipelineDescriptor metalRenderPipelineDescriptor(const RenderPipelineDesc& desc, const std::string& vertexName,
                                                            const std::string& fragmentName) {
    mtl::RenderPipelineDescriptor out;
    out.vertexFunction = vertexName;
    out.fragmentFunction = fragmentName;
    for (const VertexLayout& layout : desc.vertexLayouts) {
        // The index addresses a fixed-size descriptor array, so a layout beyond it is skipped with
        // all its attributes; the location test below guards the attribute array in the same way.
        // When two layouts use one buffer index, the later stride and step replace the earlier,
        // and a repeated location likewise takes the last attribute.
        if (layout.bufferIndex >= mtl::kMaxVertexBuffers) continue;
        for (const VertexAttribute& attribute : layout.attributes) {
            if (attribute.location >= mtl::kMaxVertexAttributes) continue;
            mtl::VertexAttributeDescriptor& a = out.vertexDescriptor.attributes[attribute.location];
            a.format = attribute.format;
            a.offset = attribute.offset;
            a.bufferIndex = layout.bufferIndex;
        }
        mtl::VertexBufferLayoutDescriptor& l = out.vertexDescriptor.layouts[layout.bufferIndex];
        l.stride = layout.stride;
        l.stepFunction = layout.stepFunction; // the engine's step codes are Metal's
        l.stepRate = layout.stepRate;
    }
    for (size_t i = 0; i < 4; ++i) {
        const ColorAttachmentDesc& c = desc.colorAttachments[i];
        if (c.pixelFormat == 0) continue; // an unused attachment keeps the platform's defaults
        mtl::RenderPipelineColorAttachmentDescriptor& m = out.colorAttachments[i];
        m.pixelFormat = metalAttachmentFormat(c.pixelFormat);
        // The engine's write mask is in Metal's bit order (red 8, green 4, blue 2, alpha 1; 0xFF all four),
        // as the GL back end reads it too.
        m.writeMask = c.writeMask & 0xF;
        // Blending is on when an operation is set or the factors are not the replace pair (one, zero):
        // the renderer's callers ask for blending by their factors alone.
        m.blendingEnabled = c.rgbBlendOperation != 0 || c.alphaBlendOperation != 0 ||
                            !(c.sourceRgbBlendFactor == 1 && c.destinationRgbBlendFactor == 0 &&
                              c.sourceAlphaBlendFactor == 1 && c.destinationAlphaBlendFactor == 0);
        if (!m.blendingEnabled) continue;
        // One enabled channel turns on blending for both, so the other needs a valid operation
        // too. With colour operation 3 and alpha operation 0, colour gets Metal's 2 and alpha gets
        // add, which with the factors one and zero leaves the source alpha unchanged.
        m.rgbBlendOperation = metalBlendOperation(c.rgbBlendOperation);
        m.alphaBlendOperation = metalBlendOperation(c.alphaBlendOperation);
        m.sourceRGBBlendFactor = c.sourceRgbBlendFactor;
        m.sourceAlphaBlendFactor = c.sourceAlphaBlendFactor;
        m.destinationRGBBlendFactor = c.destinationRgbBlendFactor;
        m.destinationAlphaBlendFactor = c.destinationAlphaBlendFactor;
    }
    // A combined format passes both tests and is set for depth and stencil alike; a format that
    // fails a test is sent as 0, meaning no such attachment. makeMetalRenderPassDescriptor applies
    // the same tests to the textures, which keeps pipeline and pass matched.
    out.depthAttachmentPixelFormat = isDepthFormat(desc.depthFormat) ? desc.depthFormat : 0;
    out.stencilAttachmentPixelFormat = isStencilFormat(desc.stencilFormat) ? desc.stencilFormat : 0;
    out.sampleCount = std::max(1u, desc.sampleCount);
    return out;
}

mtl::DepthStencilDescriptor metalDepthStencilDescriptor(const DepthStencilDesc& desc) {
    mtl::DepthStencilDescriptor out;
    out.depthCompareFunction = desc.depthCompare;
    out.depthWriteEnabled = desc.depthWriteEnabled;
    if (desc.stencilEnabled) {
        // The two arrays are paired by index, front first and back second, so their order must
        // stay the same.
        const StencilFace* faces[2] = {&desc.front, &desc.back};
        mtl::StencilDescriptor* targets[2] = {&out.frontFaceStencil, &out.backFaceStencil};
        for (int i = 0; i < 2; ++i) {
            targets[i]->stencilCompareFunction = faces[i]->compare;
            targets[i]->stencilFailureOperation = faces[i]->stencilFailure;
            targets[i]->depthFailureOperation = faces[i]->depthFailure;
            targets[i]->depthStencilPassOperation = faces[i]->depthStencilPass;
            targets[i]->readMask = faces[i]->readMask;
            targets[i]->writeMask = faces[i]->writeMask;
        }
    } else {
        // Both faces always pass and keep everything, and neither reads nor writes a stencil bit.
        for (mtl::StencilDescriptor* face : {&out.frontFaceStencil, &out.backFaceStencil}) {
            *face = mtl::StencilDescriptor{};
            face->readMask = 0;
            face->writeMask = 0;
        }
    }
    return out;
}

namespace {
bool familyOrFeatureSet(const MetalPlatformInfo& platform, const mtl::Device& device, uint32_t family) {
    // Before iOS 13 the matching feature set is asked; the stand-in answers both through the family.
    (void)platform;
    return device.supportsFamily(family);
}
} // namespace

// Takes the engine's format codes, before metalAttachmentFormat maps them. Exact codes are tried
// first, then ranges, and the device itself is asked only for the last group of ranges.
bool metalSupportsPixelFormat(uint32_t f, const MetalPlatformInfo& platform, const mtl::Device& device) {
    switch (f) {
    case 1: case 10: case 30: case 40: case 41: case 42: case 43: case 70: case 71: case 80: case 81:
    case 105: case 115: case 125: case 170: case 172: case 174: case 176: case 252: case 260: case 264: case 265:
        return true;
    case 250:
        return platform.osMajor >= 13;
    default:
        break;
    }
    if ((f >= 160 && f <= 167) || (f >= 178 && f <= 183)) return true;
    // Codes in the holes between these ranges, such as 191, 201 to 203 and 209, reach the final
    // false.
    if ((f >= 186 && f <= 190) || (f >= 192 && f <= 200) || (f >= 204 && f <= 208) || (f >= 210 && f <= 218)) {
        return familyOrFeatureSet(platform, device, 1002);
    }
    return false;
}

bool metalSupportsFeature(uint32_t code, const MetalPlatformInfo& platform, const mtl::Device& device) {
    switch (code) {
    case 0: case 1: case 4: case 5: case 6: case 7: case 8: case 9: case 10: case 11: case 12: case 13:
        return true;
    case 2:
        return platform.osMajor >= 10;
    case 3:
        return familyOrFeatureSet(platform, device, 1003);
    case 14:
        // Both conditions must hold, and the system version is tested first, so the device is not
        // asked on a system before 10.
        return platform.osMajor >= 10 && familyOrFeatureSet(platform, device, 1001);
    default:
        return false;
    }
}

// An unknown code gives 0, so a caller cannot tell it from a limit of zero.
uint32_t metalDeviceLimit(uint32_t code, const MetalPlatformInfo& platform, const mtl::Device& device) {
    switch (code) {
    case 0: return platform.osMajor >= 10 ? 120 : 110;
    case 1: return familyOrFeatureSet(platform, device, 1003) ? 16384 : 8192;
    case 2: return 1;
    case 3: return platform.osMajor >= 13 && device.supportsFamily(1004) ? 1024 : 512;
    default: return 0;
    }
}

} // namespace ql

namespace ql {

// Finds the row of the requested level, then walks down to the first one the system can run. Level
// 220 on system 11 passes over the rows needing 13 and 12 and gives 0x20000. A level not in the
// table, or a system below 10, gives the default choice.
MetalLanguageChoice metalLanguageVersion(uint32_t level, uint32_t osMajor) {
    struct Row {
        uint32_t level;
        uint32_t version;
        uint32_t needsOs;
    };
    // The rows must stay sorted from the newest level to the oldest, with falling system needs:
    // the search only moves forward, and so never picks a language newer than the one asked for.
    static constexpr Row kMetalLanguageRows[] = {
        {220, 0x20002, 13}, {210, 0x20001, 12}, {200, 0x20000, 11}, {120, 0x10002, 10}};
    size_t row = 0;
    while (row < std::size(kMetalLanguageRows) && kMetalLanguageRows[row].level != level) ++row;
    for (; row < std::size(kMetalLanguageRows); ++row) {
        if (osMajor >= kMetalLanguageRows[row].needsOs) return {kMetalLanguageRows[row].version, true};
    }
    return {};
}

// The result is always four bytes, zeroed first, so a bool fills byte 0 and leaves the rest 0. On
// an unknown type it returns false with the data type untouched; the caller must not use it then.
// The narrowed flag lets the caller warn that a 64-bit value was shortened.
bool metalConstantValue(const ShaderConstantValue& value, uint32_t& dataType, std::array<uint8_t, 4>& bytes,
                        bool& narrowed) {
    narrowed = false;
    bytes = {};
    switch (static_cast<ShaderConstantType>(shaderConstantType(value))) {
    case ShaderConstantType::kBool: dataType = 53; bytes[0] = value[0]; return true;
    case ShaderConstantType::kInt32: dataType = 29; std::memcpy(bytes.data(), value.data(), 4); return true;
    case ShaderConstantType::kUInt32: dataType = 33; std::memcpy(bytes.data(), value.data(), 4); return true;
    case ShaderConstantType::kFloat: dataType = 3; std::memcpy(bytes.data(), value.data(), 4); return true;
    case ShaderConstantType::kInt64:
    case ShaderConstantType::kUInt64: {
        uint64_t wide = 0;
        std::memcpy(&wide, value.data(), 8);
        // Keeps the low 32 bits, whatever the byte order of the machine: 0x100000005 becomes 5,
        // while a signed -1 stays -1. Values that fit in 32 bits are therefore unchanged.
        const auto low = static_cast<uint32_t>(wide);
        dataType = shaderConstantType(value) == static_cast<int32_t>(ShaderConstantType::kInt64) ? 29 : 33;
        std::memcpy(bytes.data(), &low, 4);
        narrowed = true;
        return true;
    }
    case ShaderConstantType::kDouble: {
        double wide = 0;
        std::memcpy(&wide, value.data(), 8);
        // The value is converted, not cut: the bytes of a double do not begin with a usable float.
        // 0.5 stays exact, while 0.1 becomes the nearest float.
        const auto single = static_cast<float>(wide);
        dataType = 3;
        std::memcpy(bytes.data(), &single, 4);
        narrowed = true;
        return true;
    }
    }
    return false;
}

} // namespace ql
