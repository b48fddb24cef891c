/*
 * Backs a graph's render targets with pooled framebuffers and lets passes reach their textures
 * through attachments. A target looks up the pool once, at construction, and registers its
 * attachments with the graph then, so passes can refer to them before a framebuffer exists.
 * acquire() fills the framebuffer in, currentTexture() looks through the target to it, and
 * release() empties it again. The lock covers the framebuffer and its acquired flag; the
 * description and attachment list are set during construction only.
 */
#include "render/graph/GraphResources.h"

#include "render/device/PipelineCache.h"

namespace ql {

GpuResourcePool* graphResourcePool(RenderGraph& graph) {
    // The cast relies on kName being registered by a GpuResourcePoolService and nothing else.
    auto* service = static_cast<GpuResourcePoolService*>(graph.findService(GpuResourcePoolService::kName, true));
    return service != nullptr ? service->pool() : nullptr;
}

AttachmentResource::AttachmentResource(RenderTargetResource* owner, int kind, uint32_t w, uint32_t h, uint32_t f)
    : GraphResource({}, graphResourceTypeId<AttachmentResource>()), target(owner), attachmentKind(kind), width(w),
      height(h), format(f) {}

AttachmentResource::AttachmentResource(std::shared_ptr<GpuTexture> wrapped)
    : GraphResource({}, graphResourceTypeId<AttachmentResource>()), texture(std::move(wrapped)) {
    if (texture != nullptr) {
        width = texture->desc().width;
        height = texture->desc().height;
        format = texture->desc().pixelFormat;
    }
}

std::shared_ptr<GpuTexture> AttachmentResource::currentTexture() const {
    if (texture != nullptr || target == nullptr) {
        return texture;
    }
    // Resolved on each call rather than cached, since the target's framebuffer changes between
    // acquire and release; before acquire a pooled target gives null.
    const std::shared_ptr<ql3dFramebuffer> framebuffer = target->framebuffer();
    if (framebuffer == nullptr) {
        return nullptr;
    }
    return attachmentKind == 2 ? framebuffer->desc().depthTexture : framebuffer->colorAttachment(0);
}

RenderTargetResource::RenderTargetResource(RenderGraph& graph, const GraphTargetDesc& desc, std::string name)
    : GraphResource(std::move(name), graphResourceTypeId<RenderTargetResource>()), pool_(graphResourcePool(graph)),
      graph_(&graph), desc_(desc) {
    makeAttachments(graph);
}

RenderTargetResource::RenderTargetResource(RenderGraph& graph, std::shared_ptr<ql3dFramebuffer> framebuffer,
                                           std::string name)
    : GraphResource(std::move(name), graphResourceTypeId<RenderTargetResource>()), pool_(graphResourcePool(graph)),
      graph_(&graph), framebuffer_(std::move(framebuffer)) {
    // An existing framebuffer supplies the description, so the attachments get its sizes and
    // formats; a null one leaves both formats 0 and makes no attachments.
    if (framebuffer_ != nullptr) {
        const RenderTargetKey key = renderTargetKeyOf(*framebuffer_);
        desc_ = {key[0], key[1], key[2], key[3], key[4]};
    }
    makeAttachments(graph);
}

void RenderTargetResource::makeAttachments(RenderGraph& graph) {
    if (desc_.colorFormat != 0) {
        auto* colour = static_cast<AttachmentResource*>(graph.addResource(
            std::make_unique<AttachmentResource>(this, 1, desc_.width, desc_.height, desc_.colorFormat)));
        colorAttachments_.push_back(colour);
    }
    if (desc_.depthFormat != 0) {
        depthAttachment_ = static_cast<AttachmentResource*>(graph.addResource(
            std::make_unique<AttachmentResource>(this, 2, desc_.width, desc_.height, desc_.depthFormat)));
    }
}

std::shared_ptr<ql3dFramebuffer> RenderTargetResource::acquire() {
    std::lock_guard<std::mutex> guard(lock_);
    // Under the lock, two passes asking at once get the same framebuffer. A failed attempt leaves
    // it null, so the next call asks the pool again.
    if (framebuffer_ == nullptr && pool_ != nullptr) {
        framebuffer_ = pool_->acquireRenderTarget(desc_.width, desc_.height, desc_.colorFormat, desc_.depthFormat,
                                                  desc_.sampleCount);
        acquired_ = framebuffer_ != nullptr;
    }
    return framebuffer_;
}

std::shared_ptr<ql3dFramebuffer> RenderTargetResource::framebuffer() {
    std::lock_guard<std::mutex> guard(lock_);
    return framebuffer_;
}

bool RenderTargetResource::acquired() {
    std::lock_guard<std::mutex> guard(lock_);
    return acquired_;
}

void RenderTargetResource::release() {
    std::lock_guard<std::mutex> guard(lock_);
    // A wrapped framebuffer has acquired_ false and so survives release; a pooled one is handed
    // back and dropped, which lets a later acquire take another.
    if (framebuffer_ != nullptr && acquired_) {
        if (pool_ != nullptr) {
            pool_->releaseRenderTarget(framebuffer_);
        }
        framebuffer_.reset();
    }
    acquired_ = false;
}

} // namespace ql
