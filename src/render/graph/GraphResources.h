#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "render/device/GpuResource.h"
#include "render/device/GpuResourcePool.h"
#include "render/device/RenderTypes.h"
#include "render/graph/RenderGraph.h"

// The resources a graph's passes hand each other: tokens that only order passes, render targets whose
// framebuffers come from the device's resource pool for one frame, and their attachments.

namespace ql {

// The graph's door to the device's GpuResourcePool (the pool itself stays one object of the device side).
class GpuResourcePoolService : public RenderGraphService {
public:
    static constexpr const char* kName = "gpu-resource-pool";
    explicit GpuResourcePoolService(std::shared_ptr<GpuResourcePool> pool) : pool_(std::move(pool)) {}
    const char* name() const override { return kName; }
    void beginFrame() override {
        if (pool_) pool_->beginFrame();
    }
    GpuResourcePool* pool() const { return pool_.get(); }

private:
    std::shared_ptr<GpuResourcePool> pool_;
};

// The pool a resource of `graph` uses; null (reported) when the graph has none.
GpuResourcePool* graphResourcePool(RenderGraph& graph);

// Orders passes without data: a pass writes it, later passes read it.
class TokenResource : public GraphResource {
public:
    explicit TokenResource(std::string name = {}) : GraphResource(std::move(name), graphResourceTypeId<TokenResource>()) {}
};

class RenderTargetResource;

// A colour (kind 1) or depth (kind 2) attachment of a render target, or a wrapped texture (kind 0).
class AttachmentResource : public GraphResource {
public:
    AttachmentResource(RenderTargetResource* target, int attachmentKind, uint32_t width, uint32_t height,
                       uint32_t format);
    explicit AttachmentResource(std::shared_ptr<GpuTexture> texture);

    // The texture now behind the attachment: the wrapped one, or the target's current attachment.
    std::shared_ptr<GpuTexture> currentTexture() const;

    RenderTargetResource* target = nullptr;
    int attachmentKind = 0;
    int index = 0;
    std::shared_ptr<GpuTexture> texture;
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t format = 0;
};

// The description a render target asks of the pool.
struct GraphTargetDesc {
    uint32_t width = 0;
    uint32_t height = 0;
    uint32_t colorFormat = 0; // 0: no colour attachment
    uint32_t depthFormat = 0; // 0: no depth attachment
    uint32_t sampleCount = 1;
};

// A render target of the frame. Made from a description, it takes a framebuffer from the pool when a pass
// first asks (acquire) and gives it back at the frame's end; made around an existing framebuffer, it keeps
// that one. Its attachments are resources of the graph too.
class RenderTargetResource : public GraphResource {
public:
    RenderTargetResource(RenderGraph& graph, const GraphTargetDesc& desc, std::string name = {});
    RenderTargetResource(RenderGraph& graph, std::shared_ptr<ql3dFramebuffer> framebuffer, std::string name = {});

    void release() override;
    // The frame's framebuffer, taken from the pool (or the device) on first call; null when neither has one.
    std::shared_ptr<ql3dFramebuffer> acquire();
    std::shared_ptr<ql3dFramebuffer> framebuffer();
    bool acquired();

    const GraphTargetDesc& desc() const { return desc_; }
    const std::vector<AttachmentResource*>& colorAttachments() const { return colorAttachments_; }
    AttachmentResource* depthAttachment() const { return depthAttachment_; }

private:
    void makeAttachments(RenderGraph& graph);

    GpuResourcePool* pool_ = nullptr;
    RenderGraph* graph_ = nullptr;
    GraphTargetDesc desc_;
    bool acquired_ = false;
    std::vector<AttachmentResource*> colorAttachments_;
    AttachmentResource* depthAttachment_ = nullptr;
    std::mutex lock_;
    std::shared_ptr<ql3dFramebuffer> framebuffer_;
};

} // namespace ql
