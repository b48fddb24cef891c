#include "render/device/GpuResource.h"

#include <algorithm>
#include <limits>

#include "core/Hash.h"
#include "render/device/ql3dContext.h"

namespace ql {

void GpuResource::attachToDevice(const std::shared_ptr<ql3dContext>& device) {
    device_ = device;
    onCreated();
}

uint32_t GpuResourceRegistry::add(const std::shared_ptr<GpuResource>& object) {
    auto& list = lists_[static_cast<uint32_t>(object->kind())];
    std::lock_guard<std::mutex> lock(mutex_);
    for (size_t i = 0; i < list.size(); ++i) {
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
        n += liveCount(static_cast<GpuResourceKind>(kind));
    }
    return n;
}

std::shared_ptr<GpuResource> registerAndAttach(ql3dContext& device, std::shared_ptr<GpuResource> object,
                                               const char* origin) {
    object->setRegistration(device.resourceRegistry().add(object), origin);
    object->attachToDevice(device.shared_from_this());
    return object;
}

// ---- Shader functions and pipeline states

void ShaderFunction::assignFrom(const ShaderFunction& other) {
    if (&other == this) {
        return;
    }
    name_ = other.name_;
    constants_ = other.constants_;
}

uint64_t ShaderFunction::hash() const {
    uint64_t h = fnv1a64(name_.data(), name_.size());
    for (const auto& [id, value] : constants_) {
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
    descriptorHash_ = hashPipelineDesc(desc_);
}

// ---- Memory accounting of buffers and textures

namespace {

int64_t clampToSigned(uint64_t value) {
    return value > static_cast<uint64_t>(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                                               : static_cast<int64_t>(value);
}

} // namespace

GpuBuffer::~GpuBuffer() {
    GpuBuffer::releaseNative();
}

void GpuBuffer::onCreated() {
    if (auto dev = device()) {
        dev->frameStatistics()->addTotal(FrameTotal::kBufferBytes, clampToSigned(length_));
        dev->frameStatistics()->addCounter(FrameCounter::kBufferCreatedBytes, length_);
        memoryCounted_ = true;
    }
}

void GpuBuffer::releaseNative() {
    if (!memoryCounted_) {
        return;
    }
    memoryCounted_ = false;
    if (auto dev = device()) {
        dev->frameStatistics()->addTotal(FrameTotal::kBufferBytes, -clampToSigned(length_));
    }
}

GpuTexture::~GpuTexture() {
    GpuTexture::releaseNative();
}

uint64_t GpuTexture::byteSize() const {
    uint64_t total = 0;
    uint32_t w = desc_.width;
    uint32_t h = desc_.height;
    const uint32_t levels = std::min<uint32_t>(desc_.mipLevels == 0 ? 1 : desc_.mipLevels, 32);
    const uint64_t slices = std::max<uint32_t>(desc_.arrayLength, 1);
    for (uint32_t level = 0; level < levels; ++level) {
        const uint64_t bytes = textureLevelSize(desc_.pixelFormat, w, h, desc_.depth) * slices;
        total = total + bytes < total ? std::numeric_limits<uint64_t>::max() : total + bytes;
        w = std::max<uint32_t>(w / 2, 1);
        h = std::max<uint32_t>(h / 2, 1);
    }
    return total;
}

void GpuTexture::onCreated() {
    if (auto dev = device()) {
        const uint64_t bytes = byteSize();
        dev->frameStatistics()->addTotal(FrameTotal::kTextureBytes, clampToSigned(bytes));
        dev->frameStatistics()->addCounter(FrameCounter::kTextureCreatedBytes, bytes);
        memoryCounted_ = true;
    }
}

void GpuTexture::releaseNative() {
    if (!memoryCounted_) {
        return;
    }
    memoryCounted_ = false;
    if (auto dev = device()) {
        dev->frameStatistics()->addTotal(FrameTotal::kTextureBytes, -clampToSigned(byteSize()));
    }
}

} // namespace ql
