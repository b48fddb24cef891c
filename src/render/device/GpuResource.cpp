/*
 * Holds the behaviour GPU objects share across back ends. registerAndAttach enters an object in
 * the registry and links it to its device, which triggers onCreated. Memory accounting reaches the
 * device's frame statistics through that link, so bytes can be counted only once the object is
 * attached. Uploads go through a mapping or, for private storage, through a staging buffer and a
 * blit, and the content version records the change.
 */
#include "render/device/GpuResource.h"

#include <algorithm>
#include <cstring>
#include <limits>

#include "core/Hash.h"
#include "core/Log.h"
#include "render/device/FrameStatistics.h"
#include "render/device/RenderEncoder.h"
#include "render/device/ql3dContext.h"

namespace ql {

namespace {
constexpr const char* kUploadOutOfRange = "GpuBuffer::upload: the data passes the end of the buffer";
constexpr const char* kUploadWithoutDevice = "GpuBuffer::upload: no current device for the staging copy";
constexpr const char* kUploadNoStaging = "GpuBuffer::upload: no staging buffer or blit encoder for the private copy";
constexpr const char* kDepthStencilDiffer = "framebuffer: depth and stencil attachments differ; the depth one is used";
} // namespace

namespace {

// The amount added is kept in `counted`, where 0 means not counted. The exchange from 0 lets just
// one of several calls add the bytes, so a repeated or concurrent call changes nothing.
void addMemory(const GpuResource& object, std::atomic<uint64_t>& counted, uint64_t bytes, FrameTotal total,
               FrameCounter created) {
    auto device = object.device();
    if (!device || bytes == 0) return;
    uint64_t expected = 0;
    if (!counted.compare_exchange_strong(expected, bytes)) return; // counted already
    device->frameStatistics()->addTotal(total, static_cast<int64_t>(bytes));
    device->frameStatistics()->addCounter(created, bytes);
}

// Takes out the stored amount, not the present size, so the total balances even after the object
// was resized or its description replaced. A second call finds 0 and stops. The created-bytes
// counter is left alone, and when the device is gone only the mark is cleared.
void removeMemory(const GpuResource& object, std::atomic<uint64_t>& counted, FrameTotal total) {
    const uint64_t bytes = counted.exchange(0);
    if (bytes == 0) return;
    if (auto device = object.device()) device->frameStatistics()->addTotal(total, -static_cast<int64_t>(bytes));
}

} // namespace

void GpuBuffer::countMemory() {
    addMemory(*this, countedBytes_, length_, FrameTotal::kBufferBytes, FrameCounter::kBufferCreatedBytes);
}

void GpuBuffer::uncountMemory() { removeMemory(*this, countedBytes_, FrameTotal::kBufferBytes); }

void GpuTexture::countMemory() {
    addMemory(*this, countedBytes_, byteSize(), FrameTotal::kTextureBytes, FrameCounter::kTextureCreatedBytes);
}

void GpuTexture::uncountMemory() { removeMemory(*this, countedBytes_, FrameTotal::kTextureBytes); }

void GpuResource::attachToDevice(const std::shared_ptr<ql3dContext>& device) {
    // The link is set before the hook runs, because the hook may need device(), for instance to
    // count memory.
    device_ = device;
    onCreated();
}

uint32_t GpuResourceRegistry::add(const std::shared_ptr<GpuResource>& object) {
    auto& list = lists_[static_cast<uint32_t>(object->kind())];
    std::lock_guard<std::mutex> lock(mutex_);
    for (size_t i = 0; i < list.size(); ++i) {
        // An expired position is taken before the list grows: with positions live, expired, live
        // the new object gets 2. An index therefore identifies an object only while that object
        // lives.
        if (list[i].expired()) {
            list[i] = object;
            return static_cast<uint32_t>(i + 1);
        }
    }
    list.push_back(object);
    return static_cast<uint32_t>(list.size());
}

std::vector<std::shared_ptr<GpuResource>> GpuResourceRegistry::live(GpuResourceKind kind) const {
    std::vector<std::shared_ptr<GpuResource>> out;
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& weak : lists_[static_cast<uint32_t>(kind)]) {
        // lock() tests and takes ownership in one step, so the objects returned stay alive as long
        // as the caller holds the result.
        if (auto object = weak.lock()) {
            out.push_back(std::move(object));
        }
    }
    return out;
}

int GpuResourceRegistry::liveCount(GpuResourceKind kind) const {
    std::lock_guard<std::mutex> lock(mutex_);
    int n = 0;
    for (const auto& weak : lists_[static_cast<uint32_t>(kind)]) {
        n += weak.expired() ? 0 : 1;
    }
    return n;
}

int GpuResourceRegistry::liveCount() const {
    int n = 0;
    for (int kind = 0; kind < kGpuResourceKindCount; ++kind) {
        // Each call takes the mutex itself, so it must not be held here. The sum is no single
        // snapshot: objects may come and go between two kinds.
        n += liveCount(static_cast<GpuResourceKind>(kind));
    }
    return n;
}

std::shared_ptr<GpuResource> registerAndAttach(ql3dContext& device, std::shared_ptr<GpuResource> object,
                                               const char* origin) {
    // Registration comes before attachment, so the creation hook already sees the registry index
    // and the origin.
    object->setRegistration(device.resourceRegistry().add(object), origin);
    object->attachToDevice(device.shared_from_this());
    return object;
}

// ---- Shader functions and pipeline states

void ShaderFunction::assignFrom(const ShaderFunction& other) {
    if (&other == this) {
        return;
    }
    // The define mask and the reflection are not taken over, so hash() goes on mixing in this
    // object's own mask.
    name_ = other.name_;
    sourceModule_ = other.sourceModule_;
    constants_ = other.constants_;
}

uint64_t ShaderFunction::hash() const {
    uint64_t h = fnv1a64(name_.data(), name_.size());
    for (const auto& [id, value] : constants_) {
        // The id is split into bytes, lowest first, so the hash does not depend on the machine's
        // byte order: id 258 gives 2, 1, 0, 0. Each step continues from the previous hash, which
        // makes the order of the constants matter.
        const uint8_t idBytes[4] = {static_cast<uint8_t>(id), static_cast<uint8_t>(id >> 8),
                                    static_cast<uint8_t>(id >> 16), static_cast<uint8_t>(id >> 24)};
        h = fnv1a64(idBytes, sizeof idBytes, h);
        h = fnv1a64(value.data(), value.size(), h);
    }
    uint8_t mask[8];
    for (int i = 0; i < 8; ++i) {
        mask[i] = static_cast<uint8_t>(defineMask_ >> (8 * i));
    }
    return fnv1a64(mask, sizeof mask, h);
}

void RenderPipelineState::assignFrom(const RenderPipelineState& other) {
    if (&other == this) {
        return;
    }
    desc_ = other.desc_;
    // The hash is computed afresh from the copied description, not copied from the other state, so
    // isStale() is false right after this even if the other was stale.
    descriptorHash_ = hashPipelineDesc(desc_);
}

// ---- Buffers, textures, framebuffers

bool GpuBuffer::replaceContents(const MappedBuffer& data) { return upload(data, 0); }

bool GpuBuffer::upload(const MappedBuffer& data, uint64_t offset) {
    const uint64_t n = data.length();
    // Written as a subtraction because offset + n could wrap. With length 100 and offset 90, 20
    // bytes are refused since only 10 remain; the first test keeps the subtraction from going
    // below 0.
    if (offset > length_ || n > length_ - offset) {
        reportError(kUploadOutOfRange, false);
        return false;
    }
    // Must return before map(), which takes a length of 0 to mean everything up to the end.
    if (n == 0) {
        return true;
    }
    if (storage_ != 2) {
        uint8_t* p = map(offset, n, 2);
        if (p == nullptr) {
            return false;
        }
        std::memcpy(p, data.data(), static_cast<size_t>(n));
        // No version bump is needed on this path: ending a mapping that could write already counts
        // as a content change.
        unmap();
        return true;
    }
    // Private storage: a staging copy blitted on the main queue, ordered before later command buffers.
    std::shared_ptr<ql3dContext> device = currentDevice();
    if (!device) {
        reportError(kUploadWithoutDevice, false);
        return false;
    }
    std::shared_ptr<CommandQueue> queue = device->mainCommandQueue();
    std::shared_ptr<CommandBuffer> commandBuffer = queue->commandBuffer();
    commandBuffer->enqueue();
    std::shared_ptr<BlitEncoder> blit = commandBuffer->blitEncoder();
    std::shared_ptr<GpuBuffer> staging = device->createBufferWithData(data, 2, 255);
    if (blit && staging) {
        // The blit takes shared pointers, so the buffer must itself be owned by one.
        auto self = std::static_pointer_cast<GpuBuffer>(shared_from_this());
        blit->copyBufferToBuffer(staging, 0, self, offset, n);
    }
    if (blit) blit->endEncoding();
    // The command buffer was enqueued before the encoder and the staging buffer were known to
    // exist, so it is committed on failure too and not left pending in the queue.
    commandBuffer->commit();
    if (!blit || !staging) {
        // Nothing was copied: the contents stay as they were.
        reportError(kUploadNoStaging, false);
        return false;
    }
    // Reached once the copy is committed; the GPU may not have run it yet.
    bumpContentVersion();
    return true;
}

bool GpuTexture::replaceRegion(uint32_t /*level*/, uint32_t /*x*/, uint32_t /*y*/, uint32_t /*width*/,
                               uint32_t /*height*/, const uint8_t* /*data*/, uint64_t /*length*/,
                               uint32_t /*bytesPerRow*/) {
    reportError("texture region upload: not supported by this device", false);
    return false;
}

void GpuTexture::assignFrom(const GpuTexture& other) {
    if (&other == this) {
        return;
    }
    desc_ = other.desc_;
    sampler_ = other.sampler_;
    // The counted bytes stay as they were, so uncountMemory() later takes out what this texture
    // put in.
    bumpContentVersion();
}

uint64_t GpuTexture::byteSize() const {
    uint64_t w = desc_.width;
    uint64_t h = desc_.height;
    uint64_t d = desc_.depth;
    uint64_t sum = 0;
    // A texture less than 2 wide or high has no level to add and gives 0, which addMemory leaves
    // uncounted.
    if (w >= 2 && h >= 2) {
        for (;;) {
            const uint64_t level = textureLevelSize(desc_.pixelFormat, static_cast<uint32_t>(w), static_cast<uint32_t>(h),
                                                    static_cast<uint32_t>(d));
            // An unsigned sum that wraps comes out smaller than before, and is then held at the
            // maximum.
            sum = sum + level < sum ? std::numeric_limits<uint64_t>::max() : sum + level;
            // Halving a side below 4 would give less than 2, so the chain ends here: 16 x 8 adds
            // 16 x 8, 8 x 4 and 4 x 2.
            if (w < 4 || h < 4) {
                break;
            }
            w /= 2;
            h /= 2;
            d = std::max<uint64_t>(1, d / 2);
        }
    }
    // Texture types are Metal's codes: 3 a 2D array, 5 a cube, 6 a cube array.
    const uint64_t slices = std::max<uint64_t>(1, desc_.arrayLength);
    // A cube array of 3 counts 18 faces. An array length of 0 counts as 1.
    const uint64_t factor = desc_.type == 3 ? slices : desc_.type == 5 ? 6 : desc_.type == 6 ? 6 * slices : 1;
    // Dividing the limit by the factor finds an overflow before the multiplication can wrap.
    return factor != 0 && sum > std::numeric_limits<uint64_t>::max() / factor ? std::numeric_limits<uint64_t>::max()
                                                                              : sum * factor;
}

std::shared_ptr<GpuTexture> ql3dFramebuffer::depthStencilAttachment() const {
    // One texture serving as both depth and stencil is no mismatch; only two different ones are
    // reported.
    if (desc_.depthTexture && desc_.stencilTexture && desc_.depthTexture != desc_.stencilTexture) {
        static bool warned = false;
        if (!warned) {
            warned = true;
            debugLog(kDepthStencilDiffer);
        }
    }
    return desc_.depthTexture ? desc_.depthTexture : desc_.stencilTexture;
}

std::array<float, 16> ql3dFramebuffer::clipSpaceAdjust() const {
    // The identity is the same read by rows or by columns, but an override must keep to row-major
    // order.
    return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}

} // namespace ql
