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
        commands->commit();
        commands->waitUntilCompleted();
        source = staging;
    }
    const uint8_t* bytes = source->map(0, 0, 1);
    if (bytes == nullptr) {
        reportError(String::format("resource snapshot: the contents of buffer '%s' cannot be mapped",
                                   buffer->label().c_str()));
        return false;
    }
    out.assign(bytes, bytes + source->length());
    source->unmap();
    return true;
}

bool captureResource(ResourceSnapshot& out, const std::shared_ptr<GpuResource>& resource, bool readBack) {
    out = ResourceSnapshot{};
    if (resource == nullptr) {
        return true;
    }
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
        image.pixelFormat = desc.pixelFormat;
        image.mipLevels = desc.mipLevels;
        image.sampleCount = desc.sampleCount;
        image.label = texture->label();
        bool ok = true;
        if (readBack) {
            // The device's copy commands only go from buffers to textures, so pixels cannot come back yet.
            reportError(String::format("resource snapshot: the pixels of texture '%s' cannot be read back",
                                       image.label.c_str()));
            image.readBackFailed = true;
            ok = false;
        }
        out.value = std::move(image);
        return ok;
    }
    case GpuResourceKind::kFramebuffer: {
        auto framebuffer = std::static_pointer_cast<ql3dFramebuffer>(resource);
        const RenderTargetKey key = renderTargetKeyOf(*framebuffer);
        out.value = FramebufferDescription{key[0], key[1], key[4], key[2], key[3]};
        return true;
    }
    default:
        return true;
    }
}

} // namespace ql
