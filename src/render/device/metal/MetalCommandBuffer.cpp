/*
 * Runs GPU work through Metal: a queue hands out command buffers, a command buffer hands out
 * render and blit encoders, and these check their arguments before recording into the native
 * encoder. Commit puts a command buffer in the queue's in-flight list; the native completion
 * handler later stores its GPU time and status, takes it off the list and completes it. The list
 * and those results are each guarded by a mutex, because that handler runs on another thread. Once
 * an encoder has ended, its usable() test keeps further calls from reaching Metal. Draws need a
 * pipeline state set first, and they send the fragment samplers that earlier calls merely stored.
 */
#include "render/device/metal/MetalCommandBuffer.h"

#include <algorithm>

#include "core/Log.h"
#include "core/String.h"
#include "render/device/metal/MetalContext.h"
#include "render/device/metal/MetalView.h"

namespace ql {

// ---- Queue

std::shared_ptr<ql3dContext> MetalCommandQueue::device() const { return device_.lock(); }

// Null when the device is gone, when there is no native queue or when Metal gives no buffer, so
// callers must test the result. The new command buffer holds a strong reference to this queue,
// which therefore must itself be owned by a shared_ptr.
std::shared_ptr<CommandBuffer> MetalCommandQueue::commandBuffer() {
    auto device = device_.lock();
    if (!device || !queue_) return nullptr;
    auto native = queue_->commandBuffer();
    if (!native) return nullptr;
    return std::make_shared<MetalCommandBuffer>(device, shared_from_this(), std::move(native));
}

// The list is in commit order, so the front is the command buffer committed longest ago. The
// caller gets its own strong reference and can go on using it after the completion handler has
// removed the entry.
std::shared_ptr<CommandBuffer> MetalCommandQueue::firstInFlight() {
    std::lock_guard<std::mutex> lock(mutex_);
    return inFlight_.empty() ? nullptr : inFlight_.front();
}

// A snapshot: the completion handler may shrink the list as soon as the lock is released.
size_t MetalCommandQueue::inFlightCount() {
    std::lock_guard<std::mutex> lock(mutex_);
    return inFlight_.size();
}

void MetalCommandQueue::addInFlight(const std::shared_ptr<CommandBuffer>& commandBuffer) {
    std::lock_guard<std::mutex> lock(mutex_);
    inFlight_.push_back(commandBuffer);
}

// Searches by address, since command buffers need not leave in the order they came. One that is
// not in the list is ignored.
void MetalCommandQueue::removeInFlight(const CommandBuffer* commandBuffer) {
    // Declared before the lock, so it is destroyed after the unlock. If this was the last
    // reference, the command buffer's destructor then runs without the queue's mutex held.
    std::shared_ptr<CommandBuffer> released; // dropped outside the lock
    std::lock_guard<std::mutex> lock(mutex_);
    const auto it = std::find_if(inFlight_.begin(), inFlight_.end(),
                                 [&](const auto& entry) { return entry.get() == commandBuffer; });
    if (it != inFlight_.end()) {
        released = std::move(*it);
        inFlight_.erase(it);
    }
}

// ---- Command buffer

MetalCommandBuffer::MetalCommandBuffer(const std::shared_ptr<MetalContext>& device,
                                       std::shared_ptr<MetalCommandQueue> queue,
                                       std::shared_ptr<mtl::CommandBuffer> commandBuffer)
    : CommandBuffer(device), queue_(std::move(queue)), commandBuffer_(std::move(commandBuffer)),
      frame_(device ? device->frameCounter() : 0) {}

// Null when Metal gives no encoder; the encoder counter goes up only after that test.
std::shared_ptr<BlitEncoder> MetalCommandBuffer::blitEncoder() {
    auto encoder = commandBuffer_->blitCommandEncoder();
    if (!encoder) return nullptr;
    addCounter(FrameCounter::kEncoders, 1);
    return std::make_shared<MetalBlitEncoder>(shared_from_this(), std::move(encoder));
}

std::shared_ptr<ql3dRenderEncoder> MetalCommandBuffer::renderEncoder(const std::shared_ptr<PassDescription>& pass,
                                                                     const std::shared_ptr<ql3dFramebuffer>& framebuffer) {
    if (!pass || !framebuffer) return nullptr;
    // The "this->" is needed: the new local variable already hides the base class's device()
    // within its own initializer.
    auto device = std::dynamic_pointer_cast<MetalContext>(this->device());
    if (!device) return nullptr;
    mtl::RenderPassDescriptor descriptor = makeMetalRenderPassDescriptor(pass->desc(), *framebuffer);
    // Multisampled framebuffers draw into their multisample textures and resolve into the given ones.
    if (const auto* metal = dynamic_cast<const MetalFramebuffer*>(framebuffer.get())) {
        // Covers color slots 0 to 3. A slot without a multisample texture keeps what
        // makeMetalRenderPassDescriptor put there.
        for (uint32_t i = 0; i < 4; ++i) {
            if (metal->multisample()[i]) descriptor.colorAttachments[i].texture = metalTextureOf(*metal->multisample()[i]);
        }
    }
    auto encoder = commandBuffer_->renderCommandEncoder(descriptor);
    if (!encoder) return nullptr;
    auto result = std::make_shared<MetalRenderEncoder>(shared_from_this(), pass, framebuffer, std::move(encoder),
                                                       device->metalDevice());
    result->recordPassTraffic();
    // The encoder starts with the whole framebuffer as its viewport, depth 0 to 1.
    result->setViewport(0, 0, static_cast<float>(framebuffer->width()), static_cast<float>(framebuffer->height()), 0, 1);
    trackResource(framebuffer);
    // The first viewport always reaches Metal: the stored one starts all zero.
    result->setViewport(0, 0, static_cast<float>(framebuffer->width()), static_cast<float>(framebuffer->height()), 0, 1);
    return result;
}

void MetalCommandBuffer::enqueue() { commandBuffer_->enqueue(); }

// Stores the drawable without scheduling it; presentFramebuffer uses it when its framebuffer
// brings no drawable of its own.
void MetalCommandBuffer::presentDrawable(std::shared_ptr<mtl::Drawable> drawable) { drawable_ = std::move(drawable); }

void MetalCommandBuffer::presentFramebuffer(const std::shared_ptr<ql3dFramebuffer>& framebuffer) {
    CommandBuffer::presentFramebuffer(framebuffer);
    // A drawable that comes with the framebuffer replaces one stored earlier by presentDrawable.
    // With neither, nothing is presented and the method returns below.
    if (const auto* metal = dynamic_cast<const MetalFramebuffer*>(framebuffer.get()); metal && metal->drawable()) {
        drawable_ = metal->drawable();
    }
    if (!drawable_) return;
    auto device = std::dynamic_pointer_cast<MetalContext>(this->device());
    // Presented handlers and the minimum duration need iOS 10.3. On older systems, or when the
    // device is gone, the drawable is presented plainly and no interval is recorded.
    if (!device || !device->platform().atLeast(10, 3)) {
        commandBuffer_->presentDrawable(drawable_);
        return;
    }
    // The drawable stays on screen at least one frame time of the pacing; when it was shown (or dropped),
    // the device records the interval since the presentation before.
    std::weak_ptr<MetalContext> weak = device;
    // The handler holds the device weakly, because it may run after the device is gone and must
    // not keep it alive until then.
    drawable_->addPresentedHandler([weak](mtl::Drawable& drawable) {
        if (auto owner = weak.lock()) owner->recordPresentation(drawable.presentedTime());
    });
    // The pacing's frame time is read here, so a later change of pacing does not affect this
    // presentation.
    commandBuffer_->presentDrawableAfterMinimumDuration(drawable_, FramePacing::instance().frameTime);
}

// The order matters: the command buffer joins the in-flight list and gets its handler before the
// native commit. Were it listed after the commit, a fast GPU could finish first, the handler would
// find nothing to remove, and the entry would then stay in the list for good.
void MetalCommandBuffer::commit() {
    // A second commit does nothing, so the command buffer is neither listed nor accounted twice.
    if (committed_) return;
    committed_ = true;
    accountCommit();
    // The queue holds the command buffer until the GPU is done with it; the handler runs on the GPU's
    // thread, takes the command buffer out of the queue's list and completes it.
    auto self = std::static_pointer_cast<MetalCommandBuffer>(shared_from_this());
    queue_->addInFlight(self);
    // The native command buffer stores the handler, and this object owns the native command
    // buffer, so a strong reference in the handler would form a cycle. The weak one is enough, as
    // the in-flight list keeps this object alive until the handler removes it.
    std::weak_ptr<MetalCommandBuffer> weak = self;
    auto queue = queue_;
    // This is the frame in which the command buffer was made, so its GPU time is booked there even
    // if the device has counted several frames since.
    const uint64_t frame = frame_;
    commandBuffer_->addCompletedHandler([weak, queue, frame](mtl::CommandBuffer& native) {
        // Held to the end of the handler, since removeInFlight below may drop the last other
        // reference while complete() is still to be called.
        auto strong = weak.lock();
        if (!strong) return;
        {
            std::lock_guard<std::mutex> lock(strong->mutex_);
            // A negative difference is stored as 0. For example, a start at 5.000 and an end at
            // 5.004 give 0.004 seconds.
            strong->gpuTime_ = std::max(0.0, native.gpuEndTime() - native.gpuStartTime());
            strong->failed_ = native.status() == mtl::CommandBufferStatus::kError;
        }
        if (strong->failed_) {
            reportError(String::format("command buffer failed: %s", native.error().c_str()));
        }
        // GPU times are known from iOS 10.3 on.
        auto device = std::dynamic_pointer_cast<MetalContext>(strong->device());
        if (device && device->platform().atLeast(10, 3)) {
            device->frameStatistics()->recordGpuTime(frame, static_cast<float>(strong->gpuTime()));
        }
        // Lets go of the drawable now, so that a finished command buffer still held by someone
        // does not hold on to it as well.
        strong->drawable_.reset();
        // Out of the queue's in-flight list first, so that an idle wait woken by the completion finds it gone.
        queue->removeInFlight(strong.get());
        strong->complete();
    });
    commandBuffer_->commit();
}

void MetalCommandBuffer::waitUntilCompleted() {
    // Work that was never committed would never complete, so waiting for it would block forever.
    if (!committed_) return;
    commandBuffer_->waitUntilCompleted();
    // The native wait returns once the handlers ran.
}

// Takes the mutex because the completion handler writes the value on its own thread. A 0 can also
// mean that the work has not completed yet.
double MetalCommandBuffer::gpuTime() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return gpuTime_;
}

// False until the completion handler has seen an error status, so the answer is final only after
// completion.
bool MetalCommandBuffer::failed() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return failed_;
}

// ---- Render encoder

namespace {
template <typename T, typename U>
std::shared_ptr<U> nativeOf(const std::shared_ptr<T>& object) {
    return object ? object->native() : nullptr;
}
// Null for an empty pointer as well as for a buffer that is not a MetalBuffer, so that callers
// need a single test for both.
std::shared_ptr<mtl::Buffer> bufferOf(const std::shared_ptr<GpuBuffer>& buffer) {
    auto metal = std::dynamic_pointer_cast<MetalBuffer>(buffer);
    return metal ? metal->native() : nullptr;
}
std::shared_ptr<mtl::Texture> textureOf(const std::shared_ptr<GpuTexture>& texture) {
    return texture ? metalTextureOf(*texture) : nullptr;
}
// As with bufferOf, an empty fence and one of another type both give null.
std::shared_ptr<mtl::Fence> fenceOf(const std::shared_ptr<GpuFence>& fence) {
    auto metal = std::dynamic_pointer_cast<MetalFence>(fence);
    return metal ? metal->native() : nullptr;
}
} // namespace

MetalRenderEncoder::MetalRenderEncoder(std::shared_ptr<CommandBuffer> commandBuffer, std::shared_ptr<PassDescription> pass,
                                       std::shared_ptr<ql3dFramebuffer> framebuffer,
                                       std::shared_ptr<mtl::RenderCommandEncoder> encoder,
                                       std::shared_ptr<mtl::Device> device)
    : ql3dRenderEncoder(std::move(commandBuffer), std::move(pass), std::move(framebuffer)),
      encoder_(std::move(encoder)), device_(std::move(device)) {}

// The native encoder is ended first, while usable() can still be true. Afterwards encoder_ is
// empty, so a second call does not end it again.
void MetalRenderEncoder::endEncoding() {
    if (usable()) encoder_->endEncoding();
    ql3dRenderEncoder::endEncoding();
    encoder_.reset();
}

// Metal is given an empty string in place of a null label, so that each push has a group for the
// matching pop to close.
void MetalRenderEncoder::pushDebugGroup(const char* label) {
    ql3dRenderEncoder::pushDebugGroup(label);
    if (usable()) encoder_->pushDebugGroup(label != nullptr ? label : "");
}

void MetalRenderEncoder::popDebugGroup() {
    // An unbalanced pop would be a Metal validation error: dropped.
    if (debugGroupDepth() <= 0) return;
    ql3dRenderEncoder::popDebugGroup();
    if (usable()) encoder_->popDebugGroup();
}

// A fence without a native object is skipped without a report, and so is a call after the encoder
// has ended.
void MetalRenderEncoder::waitForFence(const std::shared_ptr<GpuFence>& fence) {
    if (auto native = fenceOf(fence); native && usable()) encoder_->waitForFence(native);
}

void MetalRenderEncoder::updateFence(const std::shared_ptr<GpuFence>& fence) {
    if (auto native = fenceOf(fence); native && usable()) encoder_->updateFence(native);
}

// The base class decides: when it answers false, nothing is sent and the caller gets false too.
// True does not prove that Metal received the viewport, since an ended encoder also returns it.
bool MetalRenderEncoder::setViewport(float x, float y, float width, float height, float znear, float zfar) {
    if (!ql3dRenderEncoder::setViewport(x, y, width, height, znear, zfar)) return false;
    if (usable()) encoder_->setViewport(x, y, width, height, znear, zfar);
    return true;
}

void MetalRenderEncoder::setScissorRect(float x, float y, float width, float height) {
    // Without a framebuffer there is no size to clamp to, so the rectangle is stored as given and
    // Metal is not told.
    if (!framebuffer()) {
        storeScissorRect(x, y, width, height);
        return;
    }
    // What getScissorRect answers afterwards is the rectangle Metal was given.
    const mtl::ScissorRect rect = clampScissor(x, y, width, height, framebuffer()->width(), framebuffer()->height());
    storeScissorRect(static_cast<float>(rect.x), static_cast<float>(rect.y), static_cast<float>(rect.width),
                     static_cast<float>(rect.height));
    if (usable()) encoder_->setScissorRect(rect);
}

void MetalRenderEncoder::setPipelineState(const std::shared_ptr<RenderPipelineState>& state) {
    auto metal = std::dynamic_pointer_cast<MetalRenderPipelineState>(state);
    // A state that cannot be used leaves the previous pipeline bound and hasPipeline_ as it was.
    if (!metal || !metal->native() || !usable()) return;
    encoder_->setRenderPipelineState(metal->native());
    // Engine codes equal Metal's; an unknown code is Metal's 0 (fill, clockwise, no culling).
    const RenderPipelineDesc& desc = state->desc();
    encoder_->setTriangleFillMode(desc.fillMode <= 1 ? desc.fillMode : 0);
    encoder_->setFrontFacingWinding(desc.winding <= 1 ? desc.winding : 0);
    encoder_->setCullMode(desc.cullMode <= 2 ? desc.cullMode : 0);
    // Opens the way for draws: until a pipeline has been bound once, draw and drawIndexed return
    // without doing anything.
    hasPipeline_ = true;
    commandBuffer()->addCounter(FrameCounter::kPipelineBinds, 1);
    commandBuffer()->trackResource(state);
}

void MetalRenderEncoder::setDepthStencilState(const std::shared_ptr<DepthStencilState>& state) {
    auto metal = std::dynamic_pointer_cast<MetalDepthStencilState>(state);
    if (!metal || !metal->native() || !usable()) return;
    encoder_->setDepthStencilState(metal->native());
    // Metal keeps the reference values on the encoder, not in the state: the state's own go with it.
    setStencilReference(state->desc().front.reference, state->desc().back.reference);
    commandBuffer()->addCounter(FrameCounter::kDepthStencilBinds, 1);
    commandBuffer()->trackResource(state);
}

void MetalRenderEncoder::setVertexBuffer(const std::shared_ptr<GpuBuffer>& buffer, uint64_t offset, uint32_t index) {
    auto native = bufferOf(buffer);
    // An offset equal to the length passes. A refused call, including one with an empty buffer,
    // leaves the index bound as it was, so this method cannot unbind.
    if (!native || !usable() || offset > buffer->length()) return;
    encoder_->setVertexBuffer(native, offset, index);
    commandBuffer()->trackResource(buffer);
}

// Block 2, for example, lands at Metal index 18. The range check and the tracking are those of
// setVertexBuffer.
void MetalRenderEncoder::setVertexUniformBuffer(const std::shared_ptr<GpuBuffer>& buffer, uint64_t offset,
                                                uint32_t index) {
    // Uniform blocks sit above the vertex streams in Metal's one buffer table, so that block 0 and
    // stream 0 do not replace each other.
    setVertexBuffer(buffer, offset, index + kMetalUniformBufferBase);
}

void MetalRenderEncoder::setFragmentUniformBuffer(const std::shared_ptr<GpuBuffer>& buffer, uint64_t offset,
                                                  uint32_t index) {
    auto native = bufferOf(buffer);
    if (!native || !usable() || offset > buffer->length()) return;
    // The same shift as in the vertex stage, so a block has one index in both: block 0 is 16.
    encoder_->setFragmentBuffer(native, offset, index + kMetalUniformBufferBase);
    commandBuffer()->trackResource(buffer);
}

void MetalRenderEncoder::setVertexTexture(const std::shared_ptr<GpuTexture>& texture, uint32_t index) {
    auto native = textureOf(texture);
    // An empty texture gets through and clears the index, while a texture without a native object
    // is refused and leaves the old binding.
    if (index >= 16 || !usable() || (texture && !native)) return;
    // The texture's own sampler goes with it, at the same index of the vertex stage.
    encoder_->setVertexTexture(native, index);
    encoder_->setVertexSamplerState(texture ? std::static_pointer_cast<MetalTexture>(texture)->sampler(device_) : nullptr,
                                    index);
    if (texture) commandBuffer()->trackResource(texture);
}

void MetalRenderEncoder::setFragmentTexture(const std::shared_ptr<GpuTexture>& texture, uint32_t index) {
    auto native = textureOf(texture);
    if (index >= textureSamplers_.size() || !usable() || (texture && !native)) return;
    encoder_->setFragmentTexture(native, index);
    if (!texture) {
        // With this sampler gone, the next draw sends the explicit sampler of this index if there
        // is one, and otherwise null.
        textureSamplers_[index].reset();
        return;
    }
    commandBuffer()->trackResource(texture);
    textureSamplers_[index] = std::static_pointer_cast<MetalTexture>(texture)->sampler(device_);
}

void MetalRenderEncoder::setFragmentSamplerState(const std::shared_ptr<SamplerState>& state, uint32_t index) {
    if (index >= samplerOverrides_.size()) return;
    auto metal = std::dynamic_pointer_cast<MetalSamplerState>(state);
    // An empty state, or one that is not a MetalSamplerState, clears the override.
    samplerOverrides_[index] = metal ? metal->native() : nullptr;
}

// Deferring the samplers to the draw is what makes the call order irrelevant. If index 3 has
// sampler A from its texture and B is set explicitly, B is sent whichever came first; once B is
// cleared, the next draw sends A again. Callers must have tested usable(), because encoder_ is
// used here without a check.
void MetalRenderEncoder::flushFragmentSamplers() {
    for (size_t i = 0; i < boundFragmentSamplers_.size(); ++i) {
        const std::shared_ptr<mtl::SamplerState>& wanted = samplerOverrides_[i] ? samplerOverrides_[i] : textureSamplers_[i];
        // Both sides start as null, so an index that was never used costs no Metal call.
        if (wanted.get() == boundFragmentSamplers_[i]) continue;
        boundFragmentSamplers_[i] = wanted.get();
        encoder_->setFragmentSamplerState(wanted, static_cast<uint32_t>(i));
    }
}

void MetalRenderEncoder::setStencilReference(uint32_t front, uint32_t back) {
    if (!usable()) return;
    if (front == back) {
        encoder_->setStencilReferenceValue(front);
    } else {
        encoder_->setStencilReferenceValues(front, back);
    }
}

void MetalRenderEncoder::setDepthBias(float depthBias, float slopeScale, float clamp) {
    if (usable()) encoder_->setDepthBias(depthBias, slopeScale, clamp);
}

namespace {
// Engine primitive types 1 point, 2 line, 3 line strip, 4 triangle, 5 triangle strip; Metal's from 0.
// Any other code is drawn as points.
uint32_t metalPrimitive(uint32_t type) { return type >= 1 && type <= 5 ? type - 1 : 0; }
} // namespace

void MetalRenderEncoder::draw(uint32_t primitiveType, uint32_t vertexStart, uint32_t vertexCount,
                              uint32_t instanceCount) {
    // Tested before the samplers are flushed and the counters raised, so a refused or empty draw
    // changes nothing.
    if (!usable() || !hasPipeline_ || vertexCount == 0 || instanceCount == 0) return;
    flushFragmentSamplers();
    encoder_->drawPrimitives(metalPrimitive(primitiveType), vertexStart, vertexCount, instanceCount);
    commandBuffer()->addCounter(FrameCounter::kDrawCalls, 1);
    // Primitives of one instance: the counter does not multiply instances in.
    commandBuffer()->addCounter(FrameCounter::kPrimitives, primitiveCount(primitiveType, vertexCount));
}

void MetalRenderEncoder::drawIndexed(uint32_t primitiveType, uint32_t indexCount, uint32_t indexType,
                                     const std::shared_ptr<GpuBuffer>& indexBuffer, uint64_t indexBufferOffset,
                                     uint32_t instanceCount) {
    auto native = bufferOf(indexBuffer);
    if (!usable() || !hasPipeline_ || !native || indexCount == 0 || instanceCount == 0) return;
    indexType = indexType == 1 ? 1 : 0; // 0: 16-bit, 1: 32-bit; any other code is 16-bit
    const uint64_t indexSize = indexType == 1 ? 4 : 2;
    // The offset is tested first so that the subtraction cannot wrap, and the product is formed in
    // 64 bits. With a buffer of 100 bytes and an offset of 40, thirty 16-bit indices need 60 bytes
    // and fit; thirty-one need 62 and are refused.
    if (indexBufferOffset > indexBuffer->length() ||
        uint64_t{indexCount} * indexSize > indexBuffer->length() - indexBufferOffset) {
        reportError(String::format("indexed draw: %u indices do not fit the index buffer", indexCount));
        return;
    }
    flushFragmentSamplers();
    encoder_->drawIndexedPrimitives(metalPrimitive(primitiveType), indexCount, indexType, native, indexBufferOffset,
                                    instanceCount);
    commandBuffer()->trackResource(indexBuffer);
    commandBuffer()->addCounter(FrameCounter::kDrawCalls, 1);
    commandBuffer()->addCounter(FrameCounter::kPrimitives, primitiveCount(primitiveType, indexCount));
}

void MetalRenderEncoder::setBlendColor(float red, float green, float blue, float alpha) {
    if (usable()) encoder_->setBlendColor(red, green, blue, alpha);
}

// ---- Blit encoder

void MetalBlitEncoder::endEncoding() {
    // Ended natively before the base class is told and the encoder dropped; later copies then fail
    // the usable() test and do nothing.
    if (usable()) encoder_->endEncoding();
    BlitEncoder::endEncoding();
    encoder_.reset();
}

namespace {
// PVRTC blocks travel between buffers and textures in rows (Metal's row-linear option).
uint32_t metalBlitOptions(const GpuTexture& texture) {
    const uint32_t format = texture.desc().pixelFormat;
    // Both ends of the range count as PVRTC; other formats get 0, which means no option.
    return format >= 160 && format <= 167 ? mtl::kBlitOptionRowLinearPvrtc : 0;
}
} // namespace

void MetalBlitEncoder::copyBufferToBuffer(const std::shared_ptr<GpuBuffer>& source, uint64_t sourceOffset,
                                          const std::shared_ptr<GpuBuffer>& destination, uint64_t destinationOffset,
                                          uint64_t length) {
    auto from = bufferOf(source);
    auto to = bufferOf(destination);
    if (!usable() || !from || !to) return;
    // Each offset is compared before it is subtracted, so large values cannot wrap around. In a
    // buffer of 100 bytes, an offset of 90 leaves 10, and a length of 20 is refused.
    if (sourceOffset > source->length() || length > source->length() - sourceOffset ||
        destinationOffset > destination->length() || length > destination->length() - destinationOffset) {
        reportError("buffer copy: range outside a buffer");
        return;
    }
    encoder_->copyBuffer(from, sourceOffset, to, destinationOffset, length);
    // The version changes when the copy is recorded, not when the GPU runs it. Refused copies have
    // returned above and leave it alone.
    destination->bumpContentVersion();
    commandBuffer()->addCounter(FrameCounter::kBufferUploadBytes, length);
    commandBuffer()->trackResource(source);
    commandBuffer()->trackResource(destination);
}

void MetalBlitEncoder::copyBufferToTexture(const std::shared_ptr<GpuBuffer>& source, uint64_t sourceOffset,
                                           uint32_t bytesPerRow, const std::shared_ptr<GpuTexture>& destination,
                                           uint32_t level, uint32_t x, uint32_t y, uint32_t width, uint32_t height,
                                           uint32_t slice, uint32_t depth, uint32_t originZ) {
    auto from = bufferOf(source);
    auto to = textureOf(destination);
    if (!usable() || !from || !to) return;
    // The last row of the last image needs just its own bytes, not the full stride. With 256 bytes
    // per row, 4 rows, 2 images and 240 bytes of pixels in a row, the need is 1024 + 768 + 240 =
    // 2032 bytes, not 2048. A depth of 0 is counted as one image.
    const uint64_t rows = height == 0 ? 0 : uint64_t{bytesPerRow} * (height - 1);
    const uint64_t images = std::max(1u, depth);
    const uint64_t needed = uint64_t{bytesPerRow} * height * (images - 1) + rows +
                            textureLevelSize(destination->desc().pixelFormat, width, 1, 1);
    // The slice, the z origin and the image count are added in 64 bits and must stay within the
    // texture's slices: with 6 slices, slice 4 and 2 images fit, but 3 do not.
    if (level >= std::max(1u, destination->desc().mipLevels) || sourceOffset > source->length() ||
        needed > source->length() - sourceOffset || uint64_t{slice} + originZ + images > metalSliceCount(destination->desc())) {
        reportError("texture copy: the region does not fit the source buffer or the texture");
        return;
    }
    encoder_->copyBufferToTexture(from, sourceOffset, bytesPerRow, to, level, x, y, width, height,
                                  metalBlitOptions(*destination), slice, originZ, depth);
    destination->bumpContentVersion();
    commandBuffer()->addCounter(FrameCounter::kTextureUploadBytes,
                                textureLevelSize(destination->desc().pixelFormat, width, height, depth));
    commandBuffer()->trackResource(source);
    commandBuffer()->trackResource(destination);
}

void MetalBlitEncoder::copyTextureToBuffer(const std::shared_ptr<GpuTexture>& source, uint32_t level, uint32_t x,
                                           uint32_t y, uint32_t width, uint32_t height,
                                           const std::shared_ptr<GpuBuffer>& destination, uint64_t destinationOffset,
                                           uint32_t bytesPerRow, uint32_t originZ, uint32_t depth) {
    auto from = textureOf(source);
    auto to = bufferOf(destination);
    if (!usable() || !from || !to) return;
    // This test is given no depth, so the planes are checked separately below.
    if (!textureRegionFits(source->desc(), level, x, y, width, height, destination->length(), destinationOffset,
                           bytesPerRow)) {
        reportError("texture read-back: the region does not fit the texture or the buffer", false);
        return;
    }
    // Must follow the test above, since the subtraction needs an offset that does not exceed the
    // buffer's length. All rows count with their full stride here: 256 bytes per row, 64 rows and
    // 3 planes need 49152 bytes after the offset.
    if (uint64_t{originZ} + std::max(1u, depth) > metalSliceCount(source->desc()) ||
        uint64_t{bytesPerRow} * height * std::max(1u, depth) > destination->length() - destinationOffset) {
        reportError("texture read-back: the depth planes do not fit the texture or the buffer", false);
        return;
    }
    encoder_->copyTextureToBuffer(from, level, x, y, width, height, to, destinationOffset, bytesPerRow,
                                  metalBlitOptions(*source), originZ, depth);
    destination->bumpContentVersion();
    commandBuffer()->addCounter(FrameCounter::kBufferUploadBytes, textureLevelSize(source->desc().pixelFormat, width, height, 1));
    commandBuffer()->trackResource(source);
    commandBuffer()->trackResource(destination);
}

void MetalBlitEncoder::copyTextureToTexture(const std::shared_ptr<GpuTexture>& source, uint32_t sourceLevel,
                                            uint32_t sourceX, uint32_t sourceY, uint32_t width, uint32_t height,
                                            const std::shared_ptr<GpuTexture>& destination, uint32_t destinationLevel,
                                            uint32_t destinationX, uint32_t destinationY, uint32_t sourceSlice,
                                            uint32_t destinationSlice, uint32_t depth) {
    auto from = textureOf(source);
    auto to = textureOf(destination);
    if (!usable() || !from || !to) return;
    const TextureDesc& s = source->desc();
    const TextureDesc& d = destination->desc();
    // Both regions checked as if read into a tightly packed buffer of the region's size.
    const uint64_t pitch = textureLevelSize(s.pixelFormat, width, 1, 1);
    // With a pitch of 256 bytes and 32 rows this is 8192 bytes, which serves as the length of the
    // imagined buffer, at offset 0, in both region checks.
    const uint64_t size = pitch * height;
    const uint64_t planes = std::max(1u, depth);
    // A pitch of 0 is refused, and the two formats must need the same bytes for a row of this
    // width. The formats themselves may differ.
    if (pitch == 0 || pitch != textureLevelSize(d.pixelFormat, width, 1, 1) ||
        sourceSlice + planes > metalSliceCount(s) || destinationSlice + planes > metalSliceCount(d) ||
        !textureRegionFits(s, sourceLevel, sourceX, sourceY, width, height, size, 0, pitch) ||
        !textureRegionFits(d, destinationLevel, destinationX, destinationY, width, height, size, 0, pitch)) {
        reportError("texture copy: the region leaves a texture or the pixel sizes differ", false);
        return;
    }
    // The size's depth: one slice (or depth plane) after another, both origins at z 0.
    for (uint32_t z = 0; z < planes; ++z) {
        // Source slice 2, destination slice 0 and a depth of 3 give the copies 2 to 0, 3 to 1 and
        // 4 to 2. A depth of 0 still copies one slice.
        encoder_->copyTextureToTexture(from, sourceLevel, sourceX, sourceY, width, height, to, destinationLevel,
                                       destinationX, destinationY, sourceSlice + z, destinationSlice + z);
    }
    // Raised once for the whole copy, however many slices it has.
    destination->bumpContentVersion();
    commandBuffer()->addCounter(FrameCounter::kTextureUploadBytes,
                                textureLevelSize(d.pixelFormat, width, height, static_cast<uint32_t>(planes)));
    commandBuffer()->trackResource(source);
    commandBuffer()->trackResource(destination);
}

void MetalBlitEncoder::generateMipmaps(const std::shared_ptr<GpuTexture>& texture) {
    auto native = textureOf(texture);
    // With a single level there is nothing to fill, so no command is recorded and the texture is
    // not tracked.
    if (!usable() || !native || texture->desc().mipLevels <= 1) return;
    encoder_->generateMipmaps(native);
    commandBuffer()->trackResource(texture);
}

void MetalBlitEncoder::waitForFence(const std::shared_ptr<GpuFence>& fence) {
    // A fence without a native object is ignored, as in the render encoder.
    if (auto native = fenceOf(fence); native && usable()) encoder_->waitForFence(native);
}

void MetalBlitEncoder::updateFence(const std::shared_ptr<GpuFence>& fence) {
    if (auto native = fenceOf(fence); native && usable()) encoder_->updateFence(native);
}

} // namespace ql
