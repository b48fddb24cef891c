#pragma once

#include <cstdint>
#include <functional>
#include <memory>

// The frame's render pass over the view framebuffer: the pass description (clear colour of the first
// colour attachment, depth cleared to 1.0) and the recording of one frame into a command buffer.

namespace ql {

class ql3dContext;
class CommandBuffer;
class PassDescription;
class ql3dFramebuffer;
class ql3dRenderEncoder;

class RenderTask {
public:
    // clearColor: RGBA, red in the high byte. Null when the device cannot make the pass description.
    static std::shared_ptr<RenderTask> create(ql3dContext& device, uint32_t clearColor);

    uint32_t clearColor() const { return clearColor_; }
    const std::shared_ptr<PassDescription>& pass() const { return pass_; }
    // Opens the frame's render pass on the command buffer, sets the viewport to the framebuffer, lets
    // `content` record into the pass (when given) and ends the pass; false when the command buffer gave
    // no encoder.
    bool record(CommandBuffer& commandBuffer, const std::shared_ptr<ql3dFramebuffer>& framebuffer,
                const std::function<void(const std::shared_ptr<ql3dRenderEncoder>&)>& content = {}) const;

private:
    uint32_t clearColor_ = 0;
    std::shared_ptr<PassDescription> pass_;
};

} // namespace ql
