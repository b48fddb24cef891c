/*
 * Turns a live GPU resource into a plain CPU-side snapshot: three identifying integers plus a
 * payload whose type depends on the resource's kind. captureResource switches on the kind and
 * hands pipelines, passes, shaders and depth-stencil states to describe helpers that only copy
 * fields. Buffers and textures can also have their bytes read back; a texture is first copied to a
 * staging buffer, which then goes through the same mapping path as a buffer. A read-back that
 * needs a GPU copy submits its own command buffer and blocks the calling thread until that
 * completes.
 */
#include "render/graph/ResourceSnapshot.h"

#include <cstring>

#include "core/Log.h"
#include "core/String.h"
#include "render/device/CommandBuffer.h"
#include "render/device/GpuResourcePool.h"
#include "render/device/PipelineCache.h"
#include "render/device/RenderEncoder.h"
#include "render/device/ql3dContext.h"

namespace ql {

// Replaces `out` with the whole contents of the buffer. `out` is cleared first, so every false
// return leaves it empty rather than holding bytes of an earlier capture. Storage other than 2 is
// mapped directly, with no GPU work and no wait.
bool readBackBuffer(std::vector<uint8_t>& out, const std::shared_ptr<GpuBuffer>& buffer) {
    out.clear();
    if (buffer == nullptr) {
        reportError("resource snapshot: no buffer to read back", true);
        return false;
    }
    std::shared_ptr<GpuBuffer> source = buffer;
    if (buffer->storage() == 2) {
        // GPU-private: copy into a buffer the CPU can map, and wait for the copy.
        std::shared_ptr<ql3dContext> device = buffer->device();
        // Each step yields null when the one before it did, so the single test of `blit` and
        // `staging` below also covers a missing device, queue or command buffer.
        std::shared_ptr<CommandQueue> queue = device != nullptr ? device->mainCommandQueue() : nullptr;
        std::shared_ptr<CommandBuffer> commands = queue != nullptr ? queue->commandBuffer() : nullptr;
        std::shared_ptr<GpuBuffer> staging = device != nullptr ? device->createBuffer(buffer->length(), 1, 255) : nullptr;
        std::shared_ptr<BlitEncoder> blit = commands != nullptr ? commands->blitEncoder() : nullptr;
        if (blit == nullptr || staging == nullptr) {
            reportError(String::format("resource snapshot: buffer '%s' has private storage and no device to copy it",
                                       buffer->label().c_str()));
            return false;
        }
        blit->copyBufferToBuffer(buffer, 0, staging, 0, buffer->length());
        blit->endEncoding();
        // The order matters: encoding has to end before the commit, and the wait has to finish
        // before the map below, or the staging bytes could be read before the GPU has written
        // them.
        commands->commit();
        commands->waitUntilCompleted();
        // `source` takes a share of the staging buffer, which would otherwise be released at the
        // end of this block, before it is mapped.
        source = staging;
    }
    const uint8_t* bytes = source->map(0, 0, 1);
    if (bytes == nullptr) {
        reportError(String::format("resource snapshot: the contents of buffer '%s' cannot be mapped",
                                   buffer->label().c_str()));
        return false;
    }
    // The bytes are copied out while the mapping is held; `bytes` must not be used after unmap().
    out.assign(bytes, bytes + source->length());
    source->unmap();
    return true;
}

namespace {

// Level 0, slice 0 of the texture through a staging buffer, rows tightly packed.
bool readBackTexture(std::vector<uint8_t>& out, const std::shared_ptr<GpuTexture>& texture) {
    out.clear();
    const TextureDesc& desc = texture->desc();
    // Measured as a level one row high, which gives the bytes per row; the total is that times the
    // height. A row of 1024 bytes and a height of 256 give 262144 bytes of staging.
    const uint64_t row = textureLevelSize(desc.pixelFormat, desc.width, 1, 1);
    const uint64_t size = row * desc.height;
    std::shared_ptr<ql3dContext> device = texture->device();
    if (device != nullptr && device->usesParentDevice()) {
        device = device->parentDevice(); // the nested device object does the copy
    }
    // The row size must fit in 32 bits because the copy below takes it as uint32_t. A total of
    // exactly 1 GiB is still accepted, anything larger is refused. The device is tested here,
    // after the switch to the parent, so a missing parent is caught too.
    if (row == 0 || row > UINT32_MAX || desc.height == 0 || size > (uint64_t{1} << 30) || device == nullptr) {
        reportError(String::format("resource snapshot: the pixels of texture '%s' cannot be read back",
                                   texture->label().c_str()));
        return false;
    }
    std::shared_ptr<CommandQueue> queue = device->mainCommandQueue();
    std::shared_ptr<CommandBuffer> commands = queue != nullptr ? queue->commandBuffer() : nullptr;
    std::shared_ptr<GpuBuffer> staging = device->createBuffer(size, 1, 255);
    std::shared_ptr<BlitEncoder> blit = commands != nullptr ? commands->blitEncoder() : nullptr;
    if (blit == nullptr || staging == nullptr) {
        reportError(String::format("resource snapshot: no staging copy for texture '%s'", texture->label().c_str()));
        return false;
    }
    // The copy reports what it refuses (a format the back end cannot read, a region that does not fit).
    const int errorsBefore = getErrorCount();
    blit->copyTextureToBuffer(texture, 0, 0, 0, desc.width, desc.height, staging, 0, static_cast<uint32_t>(row));
    blit->endEncoding();
    commands->commit();
    commands->waitUntilCompleted();
    // Compared only after the wait, so errors reported while the copy is encoded, submitted or run
    // all count. On a mismatch the staging contents are not handed out and `out` stays empty.
    if (getErrorCount() != errorsBefore) {
        reportError(String::format("resource snapshot: the pixels of texture '%s' were not read back",
                                   texture->label().c_str()));
        return false;
    }
    return readBackBuffer(out, staging);
}

// Appends the value as four bytes, lowest first, whatever the host's byte order: 0x01020304
// becomes 04 03 02 01.
void appendWord(std::vector<uint8_t>& out, uint32_t value) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

PipelineDescription describePipeline(const RenderPipelineState& pipeline, const SnapshotResolver& resolver) {
    const RenderPipelineDesc& desc = pipeline.desc();
    PipelineDescription out;
    // All four slots are copied, used or not, so an index here is the same attachment index as in
    // the pipeline's description.
    for (size_t i = 0; i < 4; ++i) {
        const ColorAttachmentDesc& c = desc.colorAttachments[i];
        PipelineDescription::Attachment& a = out.attachments[i];
        a.pixelFormat = c.pixelFormat;
        a.writeMask = static_cast<uint8_t>(c.writeMask);
        a.blendOperations[0] = static_cast<uint8_t>(c.rgbBlendOperation);
        a.blendOperations[1] = static_cast<uint8_t>(c.alphaBlendOperation);
        // Factor order is source then destination for colour, then source then destination for
        // alpha; the operations above are colour, then alpha.
        a.blendFactors[0] = static_cast<uint8_t>(c.sourceRgbBlendFactor);
        a.blendFactors[1] = static_cast<uint8_t>(c.destinationRgbBlendFactor);
        a.blendFactors[2] = static_cast<uint8_t>(c.sourceAlphaBlendFactor);
        a.blendFactors[3] = static_cast<uint8_t>(c.destinationAlphaBlendFactor);
    }
    out.sampleCount = desc.sampleCount;
    // Shader functions are recorded as whatever the resolver returns for them. Without a resolver,
    // or for a stage the pipeline lacks, the field keeps its default.
    if (resolver) {
        if (desc.vertexFunction) out.vertexFunction = resolver(desc.vertexFunction);
        if (desc.fragmentFunction) out.fragmentFunction = resolver(desc.fragmentFunction);
    }
    for (const VertexLayout& layout : desc.vertexLayouts) {
        PipelineDescription::Layout group;
        group.bufferIndex = static_cast<int>(layout.bufferIndex);
        group.stride = layout.stride;
        for (const VertexAttribute& attribute : layout.attributes) {
            group.attributes.push_back({static_cast<int>(attribute.location), static_cast<int>(attribute.format),
                                        attribute.name, static_cast<int>(attribute.offset)});
        }
        out.layouts.push_back(std::move(group));
    }
    out.depthFormat = desc.depthFormat;
    out.stencilFormat = desc.stencilFormat;
    return out;
}

StateDescription describePass(const RenderPassDesc& desc) {
    // The entry is filled by position, so these values must follow the member order of
    // StateDescription::Entry; the third is always 0 here.
    auto entry = [](const RenderPassAttachment& a) {
        return StateDescription::Entry{static_cast<int>(a.loadAction), static_cast<uint8_t>(a.storeAction), 0,
                                       static_cast<uint32_t>(a.level), static_cast<uint32_t>(a.resolveLevel),
                                       a.clearValue};
    };
    StateDescription out;
    for (size_t i = 0; i < 4; ++i) out.colors[i] = entry(desc.colorAttachments[i]);
    out.depth = entry(desc.depthAttachment);
    out.stencil = entry(desc.stencilAttachment);
    return out;
}

ShaderDescription describeShader(const ShaderFunction& function) {
    ShaderDescription out;
    // An unlabelled function is listed under its function name.
    out.label = function.label().empty() ? function.name() : function.label();
    out.fragment = !function.isVertex();
    // Held in one local so that begin() and end() below belong to the same string.
    const std::string code = function.code();
    out.code.assign(code.begin(), code.end());
    for (const auto& [id, value] : function.constants()) {
        ShaderDescription::Constant constant;
        constant.id = static_cast<int>(id);
        int32_t type = 0;
        // A constant's bytes hold the value from offset 0 and its 32-bit type at offset 8. memcpy
        // reads them without relying on alignment.
        std::memcpy(&type, value.data() + 8, sizeof type);
        constant.type = static_cast<uint8_t>(type);
        // Only the member matching the type is filled, with 4 or 8 bytes by its width. An unknown
        // type still adds an entry, carrying just the id and the type number.
        switch (static_cast<ShaderConstantType>(type)) {
        case ShaderConstantType::kBool: constant.boolean = value[0] != 0; break;
        case ShaderConstantType::kInt32: std::memcpy(&constant.int32, value.data(), 4); break;
        case ShaderConstantType::kUInt32: std::memcpy(&constant.uint32, value.data(), 4); break;
        case ShaderConstantType::kInt64: std::memcpy(&constant.int64, value.data(), 8); break;
        case ShaderConstantType::kUInt64: std::memcpy(&constant.uint64, value.data(), 8); break;
        case ShaderConstantType::kFloat: std::memcpy(&constant.float32, value.data(), 4); break;
        case ShaderConstantType::kDouble: std::memcpy(&constant.float64, value.data(), 8); break;
        default: break;
        }
        out.constants.push_back(constant);
    }
    return out;
}

// Flattens the state into 17 words, 68 bytes: three for depth and the stencil switch, then seven
// for the front face and seven for the back. Both faces are written even with stencil off, so the
// length and every offset are fixed; the back face starts at byte 40.
std::vector<uint8_t> describeDepthStencil(const DepthStencilDesc& desc) {
    std::vector<uint8_t> out;
    appendWord(out, desc.depthWriteEnabled ? 1 : 0);
    appendWord(out, desc.depthCompare);
    appendWord(out, desc.stencilEnabled ? 1 : 0);
    for (const StencilFace* face : {&desc.front, &desc.back}) {
        for (uint32_t value : {face->stencilFailure, face->depthFailure, face->depthStencilPass, face->compare,
                               face->readMask, face->writeMask, face->reference}) {
            appendWord(out, value);
        }
    }
    return out;
}

} // namespace

// Fills `out` from the resource. `readBack` matters only for buffers and textures, `resolver` only
// for render pipelines. False means a requested read-back failed; `out` then still holds the
// description, with empty bytes and readBackFailed set.
bool captureResource(ResourceSnapshot& out, const std::shared_ptr<GpuResource>& resource, bool readBack,
                     const SnapshotResolver& resolver) {
    // Null is a valid input: it resets the snapshot to its defaults and counts as success.
    if (resource == nullptr) {
        out = ResourceSnapshot{};
        return true;
    }
    // Set before the switch, so these three are updated for every kind, including those that reach
    // the default case.
    out.first = static_cast<int>(resource->registryIndex());
    out.second = static_cast<int>(resource->contentVersion());
    out.kind = static_cast<int>(resource->kind());
    switch (resource->kind()) {
    case GpuResourceKind::kBuffer: {
        auto buffer = std::static_pointer_cast<GpuBuffer>(resource);
        BufferData data;
        data.label = buffer->label();
        data.usage = static_cast<uint8_t>(buffer->usage());
        data.storage = static_cast<uint8_t>(buffer->storage());
        bool ok = true;
        // Without a read-back the contents stay empty and the capture succeeds, so empty contents
        // alone do not mean failure.
        if (readBack) {
            ok = readBackBuffer(data.contents, buffer);
            data.readBackFailed = !ok;
        }
        out.value = std::move(data);
        return ok;
    }
    case GpuResourceKind::kTexture: {
        auto texture = std::static_pointer_cast<GpuTexture>(resource);
        const TextureDesc& desc = texture->desc();
        TextureImage image;
        image.width = desc.width;
        image.height = desc.height;
        image.depth = desc.depth;
        image.pixelFormat = static_cast<uint16_t>(desc.pixelFormat);
        image.mipLevels = static_cast<uint8_t>(desc.mipLevels);
        image.sampleCount = static_cast<uint8_t>(desc.sampleCount);
        image.type = static_cast<uint8_t>(desc.type);
        image.label = texture->label();
        image.desc = desc;
        bool ok = true;
        if (readBack) {
            ok = readBackTexture(image.pixels, texture);
            image.readBackFailed = !ok;
        }
        out.value = std::move(image);
        return ok;
    }
    case GpuResourceKind::kRenderPipelineState:
        out.value = describePipeline(static_cast<const RenderPipelineState&>(*resource), resolver);
        return true;
    case GpuResourceKind::kPassDescription:
        out.value = describePass(static_cast<const PassDescription&>(*resource).desc());
        return true;
    case GpuResourceKind::kShaderFunction:
        out.value = describeShader(static_cast<const ShaderFunction&>(*resource));
        return true;
    case GpuResourceKind::kDepthStencilState:
        out.value = describeDepthStencil(static_cast<const DepthStencilState&>(*resource).desc());
        return true;
    case GpuResourceKind::kFramebuffer: {
        auto framebuffer = std::static_pointer_cast<ql3dFramebuffer>(resource);
        const RenderTargetKey key = renderTargetKeyOf(*framebuffer);
        // The key's parts are reordered for the description: its fifth part goes third, ahead of
        // the third and fourth. A key of 10, 11, 12, 13, 14 is stored as 10, 11, 14, 12, 13.
        out.value = FramebufferDescription{key[0], key[1], key[4], key[2], key[3]};
        return true;
    }
    default:
        // Kinds without a description (shader libraries, fences, samplers): the payload stays as it was.
        return true;
    }
}

} // namespace ql
