/*
 * Draws 2D batches into an offscreen texture and can copy its pixels back to memory. The outermost
 * begin opens a command buffer and an encoder and starts the renderer's frame; the matching end
 * flushes, closes and commits them. Nested pairs only count depth_ and draw into the same pass.
 * Passes are cached by clear colour, and the last committed command buffer is kept so that
 * waitUntilDrawn can wait for it.
 */
#include "render/SnapshotTarget.h"

#include <algorithm>
#include <cstring>

#include "core/Log.h"
#include "render/BatchRenderer.h"
#include "render/FullScreenPasses.h"
#include "render/RenderContextStack.h"
#include "render/StreamingMemoryOwner.h"
#include "render/device/CommandBuffer.h"
#include "render/device/GpuResource.h"
#include "render/device/RenderEncoder.h"
#include "render/device/ql3dContext.h"

namespace ql {
namespace {

constexpr int kMaxSide = 8192;
constexpr uint32_t kLoadClear = 2;
constexpr uint32_t kStore = 1;

} // namespace

// Sides are clamped to 1..8192. Without a device there is neither framebuffer nor renderer, and
// begin returns null.
SnapshotTarget::SnapshotTarget(std::shared_ptr<ql3dContext> device, int width, int height, const BatchRenderer* like)
    : device_(std::move(device)), width_(std::clamp(width, 1, kMaxSide)), height_(std::clamp(height, 1, kMaxSide)) {
    if (!device_) return;
    framebuffer_ = device_->createRenderTarget(static_cast<uint32_t>(width_), static_cast<uint32_t>(height_),
                                               PixelFormat::kRgba8, PixelFormat::kDepth24Stencil8, 2, 0, 1);
    renderer_ = std::make_unique<BatchRenderer>(device_);
    // Each drawing is committed at once and the next may follow before the device has run it: its vertices
    // go into streaming memory the device gives back, never into buffers it may still be reading.
    renderer_->setStreamingMemory(std::make_shared<StreamingMemoryOwner>(device_));
    // The pipeline resolver is taken from the given renderer, else from the current one, else left
    // unset.
    if (like == nullptr) like = currentBatchRenderer();
    if (like != nullptr) renderer_->setPipelineResolver(like->pipelineResolver());
}

SnapshotTarget::~SnapshotTarget() { release(); }

std::shared_ptr<GpuTexture> SnapshotTarget::texture() const {
    return framebuffer_ ? framebuffer_->colorAttachment(0) : nullptr;
}

// Finds or makes the pass that clears to key; keys_ and passes_ are parallel, so they grow and are
// cleared together. created stays false even for a newly made pass: true means that the returned
// pass does not clear to key.
std::shared_ptr<PassDescription> SnapshotTarget::passFor(uint32_t key, bool& created) {
    created = false;
    for (size_t i = 0; i < keys_.size(); ++i) {
        if (keys_[i] == key) return passes_[i];
    }
    if (passes_.size() >= kMaxPasses) {
        created = true; // the first pass, whose load clears to another colour: the caller fills it
        return passes_.front();
    }
    auto make = [&](uint32_t k) {
        RenderPassDesc desc;
        desc.colorAttachments[0].loadAction = kLoadClear;
        desc.colorAttachments[0].storeAction = kStore;
        desc.colorAttachments[0].clearValue = k;
        desc.depthAttachment.loadAction = kLoadClear;
        desc.setDepthClear(1.0f);
        desc.stencilAttachment.loadAction = kLoadClear;
        auto pass = device_->createPassDescription(desc);
        keys_.push_back(k);
        passes_.push_back(pass);
        return pass;
    };
    if (passes_.empty()) {
        // Slot 0 is reserved for key 0, so a first request for another key makes two passes. That
        // gives the full cache a known pass to reuse.
        auto first = make(0);
        if (key == 0) return first;
    }
    return make(key);
}

// Where property 2 is 0 the rows are stored bottom first, so the vertical coordinates are swapped.
QuadRect SnapshotTarget::uprightCoordinatesOn(const ql3dContext* device) {
    if (device && device->deviceProperty(2) != 0) return QuadRect{0, 0, 1, 1};
    return QuadRect{0, 1, 1, 0};
}

QuadRect SnapshotTarget::uprightCoordinates() const {
    return uprightCoordinatesOn(device_.get());
}

BatchRenderer* SnapshotTarget::begin(uint32_t key) {
    if (!framebuffer_ || !renderer_) return nullptr;
    // A nested begin skips all of this: its key is ignored and nothing is cleared.
    if (depth_ == 0) {
        bool created = false;
        auto pass = passFor(key, created);
        auto queue = device_->mainCommandQueue();
        commands_ = queue ? queue->commandBuffer() : nullptr;
        encoder_ = commands_ && pass ? commands_->renderEncoder(pass, framebuffer_) : nullptr;
        // Failure leaves depth_ at 0, so no end may follow a null result.
        if (!encoder_) {
            commands_.reset();
            return nullptr;
        }
        // Stays pushed until the outermost end pops it.
        pushRenderContext(encoder_);
        if (created) fillFullScreen(encoder_, 0xFF, key, 0, 1.0f);
        renderer_->beginFrame(width_, height_);
        renderer_->setViewportPixels(0, 0, width_, height_);
    }
    ++depth_;
    return renderer_.get();
}

void SnapshotTarget::end() {
    if (depth_ <= 0) {
        reportError("SnapshotTarget: end without a begin", false);
        return;
    }
    if (--depth_ > 0) return;
    // The flush writes the pending batches into the encoder, so it has to come before endEncoding,
    // and the commit after both.
    renderer_->flush();
    renderer_->endFrame();
    popRenderContext();
    encoder_->endEncoding();
    commands_->commit();
    // The move also empties commands_ for the next begin. Only the latest drawing is remembered.
    lastCommitted_ = std::move(commands_);
    encoder_.reset();
}

void SnapshotTarget::waitUntilDrawn() {
    if (lastCommitted_) lastCommitted_->waitUntilCompleted();
    lastCommitted_.reset();
}

// draw is not called when begin fails. Inside an open begin it adds to that pass, and key has no
// effect.
bool SnapshotTarget::render(const std::function<void(BatchRenderer&)>& draw, uint32_t key) {
    BatchRenderer* renderer = begin(key);
    if (renderer == nullptr) return false;
    draw(*renderer);
    end();
    return true;
}

bool SnapshotTarget::readPixels(uint8_t* destination, size_t capacity) {
    // Rows are packed at 4 bytes per pixel: 100 x 50 needs a capacity of 20,000 bytes.
    const size_t rowBytes = static_cast<size_t>(width_) * 4;
    const size_t length = rowBytes * static_cast<size_t>(height_);
    auto source = texture();
    // Refused while a begin is open, because that drawing has not been committed yet.
    if (destination == nullptr || capacity < length || !source || depth_ > 0) return false;
    auto buffer = device_->createBuffer(length, 1, 255);
    auto queue = device_->mainCommandQueue();
    auto commands = queue ? queue->commandBuffer() : nullptr;
    auto blit = commands ? commands->blitEncoder() : nullptr;
    if (!buffer || !blit) return false;
    blit->copyTextureToBuffer(source, 0, 0, 0, static_cast<uint32_t>(width_), static_cast<uint32_t>(height_), buffer, 0,
                              static_cast<uint32_t>(rowBytes));
    blit->endEncoding();
    commands->commit();
    // The copy runs on the device, so the buffer holds the pixels only after this wait.
    commands->waitUntilCompleted();
    const uint8_t* bytes = buffer->map(0, length, 1);
    if (bytes == nullptr) return false;
    std::memcpy(destination, bytes, length);
    buffer->unmap();
    if (device_->deviceProperty(2) == 0) { // rows stored bottom first (OpenGL): turn them top first
        std::vector<uint8_t> row(rowBytes);
        // Swaps rows from the outside in; an odd height leaves the middle row in place. Height 5
        // swaps 0 with 4 and 1 with 3.
        for (int i = 0; i < height_ / 2; ++i) {
            uint8_t* a = destination + static_cast<size_t>(i) * rowBytes;
            uint8_t* b = destination + static_cast<size_t>(height_ - 1 - i) * rowBytes;
            std::memcpy(row.data(), a, rowBytes);
            std::memcpy(a, b, rowBytes);
            std::memcpy(b, row.data(), rowBytes);
        }
    }
    return true;
}

void SnapshotTarget::release() {
    if (depth_ > 0) {
        // Collapses the nested begins so that a single end closes the pass, commits it and pops
        // the render context.
        depth_ = 1;
        end();
    }
    releaseTexture();
    lastCommitted_.reset();
    keys_.clear();
    passes_.clear();
}

} // namespace ql
