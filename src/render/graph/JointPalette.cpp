/*
 * Packs joint matrices into a CPU staging copy, sends that copy to a float texture and tracks
 * which command buffers still read it. SkinningPool::allocate picks a palette and records the
 * offsets; JointPalette::bind then uploads what is pending, binds the texture and marks the
 * palette busy until the command buffer's completion handler runs. A busy palette refuses new
 * matrices, and the pool steps to another. The pool's mutex is taken before a palette's, not the
 * other way round, and the completion handler takes the palette's alone.
 */
#include "render/graph/JointPalette.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>

#include "core/Log.h"
#include "core/MappedBuffer.h"
#include "render/device/CommandBuffer.h"
#include "render/device/GpuResource.h"
#include "render/device/RenderEncoder.h"
#include "render/device/RenderTypes.h"
#include "render/device/ql3dContext.h"

namespace ql {

namespace {
std::atomic<bool> gJointPaletteGpuEnabled{false};
std::atomic<bool> gJointPaletteOversizeLogged{false};
// 768 texels of 16 bytes make 12,288 bytes, which is also 256 slots of 12 floats, so staging rows
// match texture rows exactly.
constexpr uint32_t kJointPaletteRowBytes = kJointPaletteWidth * 16;
} // namespace

void packJointSlot(const Matrix4& matrix, float* slot) {
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 4; ++column) {
            // Transposes into row order: the translation in m[12], m[13] and m[14] lands in
            // slot[3], slot[7] and slot[11]. The fourth matrix row is dropped, so joints must be
            // affine.
            slot[row * 4 + column] = matrix.m[4 * column + row];
        }
    }
}

std::shared_ptr<JointPalette> JointPalette::create() {
    // Uses new because the constructor is private and std::make_shared cannot reach it;
    // shared_from_this needs the shared owner.
    return std::shared_ptr<JointPalette>(new JointPalette());
}

PaletteResult JointPalette::allocate(const Matrix4* joints, const Matrix4* normals, size_t jointCount,
                                     PaletteAllocation& out) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Checked before the size, so a busy palette also refuses a part that is too large; the pool
    // then moves on until an idle palette gives the final answer.
    if (inFlight_ != 0) {
        return PaletteResult::kRefused;
    }
    const size_t n = jointCount * (normals != nullptr ? 2 : 1);
    if (n > kJointPaletteSlots) {
        return PaletteResult::kTooLarge;
    }
    if (static_cast<size_t>(used_) + n > kJointPaletteSlots) {
        return PaletteResult::kRefused;
    }
    if (staging_.empty()) {
        staging_.assign(size_t(kJointPaletteSlots) * 12, 0.0f);
    }
    out.paletteOffset = used_;
    // With 100 slots used, 40 joints and normals given, joints start at 100, normals at 140 and
    // used_ becomes 180. Without normals both offsets are equal.
    out.normalPaletteOffset = used_ + (normals != nullptr ? static_cast<int32_t>(jointCount) : 0);
    out.palette = shared_from_this();
    for (size_t k = 0; k < jointCount; ++k) {
        packJointSlot(joints[k], staging_.data() + (size_t(out.paletteOffset) + k) * 12);
        if (normals != nullptr) {
            packJointSlot(normals[k], staging_.data() + (size_t(out.normalPaletteOffset) + k) * 12);
        }
    }
    used_ += static_cast<int32_t>(n);
    dirty_ = n != 0;
    return PaletteResult::kWritten;
}

bool JointPalette::uploadLocked(ql3dContext& device) {
    if (!texture_) {
        TextureDesc desc;
        desc.width = kJointPaletteWidth;
        desc.height = kJointPaletteHeight;
        desc.pixelFormat = kJointPaletteFormat;
        MappedBuffer zeros = MappedBuffer::createAnonymous(size_t(kJointPaletteRowBytes) * kJointPaletteHeight);
        if (zeros.data() == nullptr) {
            return false;
        }
        std::memset(zeros.data(), 0, size_t(kJointPaletteRowBytes) * kJointPaletteHeight);
        texture_ = device.createTextureWithData(desc, zeros, kJointPaletteRowBytes);
        if (!texture_) {
            return false;
        }
    }
    if (!dirty_) {
        return true;
    }
    // Whole rows up to the last written slot (256 slots a row).
    const uint32_t rows = static_cast<uint32_t>((used_ + 255) / 256);
    // 1 to 256 used slots send one row, 257 send two. On failure dirty_ and used_ keep their
    // values, so the next upload sends the same slots again.
    const bool sent = rows == 0 || texture_->replaceRegion(0, 0, 0, kJointPaletteWidth, rows,
                                                          reinterpret_cast<const uint8_t*>(staging_.data()),
                                                          uint64_t(rows) * kJointPaletteRowBytes, kJointPaletteRowBytes);
    if (sent) {
        // The texture holds them: the next frame's parts start again at slot 0 once this one has completed.
        dirty_ = false;
        used_ = 0;
    }
    return sent;
}

bool JointPalette::upload(ql3dContext& device) {
    std::lock_guard<std::mutex> lock(mutex_);
    return uploadLocked(device);
}

bool JointPalette::bind(ql3dContext& device, ql3dRenderEncoder& encoder, CommandBuffer& commandBuffer) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!uploadLocked(device)) {
        return false;
    }
    encoder.setVertexTexture(texture_, kJointPaletteTextureSlot);
    const std::shared_ptr<CommandBuffer> shared = commandBuffer.weak_from_this().lock();
    const bool known = std::any_of(commandBuffers_.begin(), commandBuffers_.end(),
                                   [&commandBuffer](const std::weak_ptr<CommandBuffer>& w) { return w.lock().get() == &commandBuffer; });
    // A command buffer that binds the palette for several draws counts once, matching its single
    // completion handler.
    if (!known) {
        commandBuffers_.push_back(shared);
        ++inFlight_;
        std::shared_ptr<JointPalette> self = shared_from_this();
        // The handler holds a strong reference, so the palette lives until the GPU work completes
        // even if its other owners let go. It locks again because it runs after bind has returned.
        commandBuffer.addCompletedHandler([self] {
            std::lock_guard<std::mutex> inner(self->mutex_);
            if (--self->inFlight_ <= 0) {
                self->inFlight_ = 0;
                self->commandBuffers_.clear();
            }
        });
    }
    return true;
}

void JointPalette::releaseIfIdle() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (inFlight_ == 0) {
        commandBuffers_.clear();
    }
}

void JointPalette::releaseTexture() {
    std::lock_guard<std::mutex> lock(mutex_);
    texture_.reset();
    dirty_ = used_ != 0;
}

int32_t JointPalette::inFlight() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return inFlight_;
}

int32_t JointPalette::usedSlots() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return used_;
}

SkinningPool::SkinningPool() : palettes_{JointPalette::create()} {}

SkinningPool& SkinningPool::instance() {
    static SkinningPool pool;
    return pool;
}

PaletteResult SkinningPool::allocate(const Matrix4* joints, const Matrix4* normals, size_t jointCount,
                                     uint64_t& frameToken, uint64_t frame, PaletteAllocation& out) {
    std::lock_guard<std::mutex> lock(mutex_);
    // out is left untouched here, so the caller has to keep the allocation from its first request
    // of the frame.
    if (frameToken == frame) {
        return PaletteResult::kWritten;
    }
    const size_t start = current_;
    // The walk ends: each refusal steps to the next palette, and once all have refused a new empty
    // one is added, which can only accept the part or report it too large.
    for (;;) {
        const PaletteResult result = palettes_[current_]->allocate(joints, normals, jointCount, out);
        if (result == PaletteResult::kTooLarge) {
            if (!gJointPaletteOversizeLogged.exchange(true)) {
                debugLog((std::string("skinning: a part of ") + std::to_string(jointCount) + " joints needs " +
                          std::to_string(jointCount * (normals != nullptr ? 2 : 1)) + " palette slots of " +
                          std::to_string(kJointPaletteSlots) + "; it is skinned on the CPU")
                             .c_str());
            }
            return result;
        }
        if (result == PaletteResult::kWritten) {
            frameToken = frame;
            return result;
        }
        current_ = (current_ + 1) % palettes_.size();
        if (current_ == start) {
            palettes_.push_back(JointPalette::create());
            current_ = palettes_.size() - 1;
        }
    }
}

bool SkinningPool::uploadCurrent(ql3dContext& device) {
    std::lock_guard<std::mutex> lock(mutex_);
    return palettes_[current_]->upload(device);
}

void SkinningPool::releaseIdle() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& palette : palettes_) {
        palette->releaseIfIdle();
    }
}

void SkinningPool::releaseTextures() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& palette : palettes_) {
        palette->releaseTexture();
    }
}

size_t SkinningPool::paletteCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return palettes_.size();
}

std::shared_ptr<JointPalette> SkinningPool::current() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return palettes_[current_];
}

bool setGpuSkinningEnabled(bool enabled, const ql3dContext* device) {
    const bool value = enabled && device != nullptr && device->supportsPixelFormat(kJointPaletteFormat);
    // Asking for GPU skinning on a device without the format clears the flag but keeps existing
    // textures; they are dropped only when enabled is false.
    gJointPaletteGpuEnabled = value;
    if (value) {
        SkinningPool::instance();
    } else if (!enabled) {
        SkinningPool::instance().releaseTextures();
    }
    return value;
}

bool gpuSkinningEnabled() {
    return gJointPaletteGpuEnabled;
}

} // namespace ql
