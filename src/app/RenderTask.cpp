#include "app/RenderTask.h"

#include "render/device/RenderEncoder.h"
#include "render/device/ql3dContext.h"

namespace ql {

std::shared_ptr<RenderTask> RenderTask::create(ql3dContext& device, uint32_t clearColor) {
    RenderPassDesc desc;
    desc.colorAttachments[0].loadAction = 2; // clear
    desc.colorAttachments[0].storeAction = 1;
    desc.colorAttachments[0].clearValue = clearColor;
    desc.depthAttachment.loadAction = 2;
    desc.setDepthClear(1.0f);
    auto pass = device.createPassDescription(desc);
    if (!pass) {
        return nullptr;
    }
    auto task = std::make_shared<RenderTask>();
    task->clearColor_ = clearColor;
    task->pass_ = std::move(pass);
    return task;
}

bool RenderTask::record(CommandBuffer& commandBuffer, const std::shared_ptr<ql3dFramebuffer>& framebuffer,
                        const std::function<void(const std::shared_ptr<ql3dRenderEncoder>&)>& content) const {
    auto encoder = commandBuffer.renderEncoder(pass_, framebuffer);
    if (!encoder) {
        return false;
    }
    if (framebuffer) {
        encoder->setViewport(0.0f, 0.0f, static_cast<float>(framebuffer->width()),
                             static_cast<float>(framebuffer->height()), 0.0f, 1.0f);
    }
    if (content) {
        content(encoder);
    }
    encoder->endEncoding();
    return true;
}

} // namespace ql
