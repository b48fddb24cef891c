#pragma once

#include <functional>
#include <memory>

#include "render/device/CommandBuffer.h"
#include "render/device/RenderTypes.h"
#include "render/device/ql3dContext.h"

namespace ql {

// One frame into `target` on the device's main queue: colour cleared to opaque black and depth to the far
// plane (the 3-D models are depth tested), `draw` records into the encoder, then the frame is committed and
// waited for, so that its pixels can be read at once.
inline void drawClearedFrame(ql3dContext& device, const std::shared_ptr<ql3dFramebuffer>& target,
                             const std::function<void(const std::shared_ptr<ql3dRenderEncoder>&)>& draw) {
    RenderPassDesc pass;
    pass.colorAttachments[0].loadAction = 2;
    pass.colorAttachments[0].storeAction = 1;
    pass.colorAttachments[0].clearValue = 0x000000FFu;
    pass.depthAttachment.loadAction = 2;
    pass.setDepthClear(1.0f);
    auto commands = device.mainCommandQueue()->commandBuffer();
    auto encoder = commands->renderEncoder(device.createPassDescription(pass), target);
    draw(encoder);
    encoder->endEncoding();
    commands->commit();
    commands->waitUntilCompleted();
}

} // namespace ql
