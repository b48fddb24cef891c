#include "app/Application.h"

#include "app/RenderTask.h"
#include "render/device/ql3dContext.h"

namespace ql {

std::shared_ptr<RenderTask> Application::makeRenderTask(ql3dContext& device) {
    if (!renderTask_ || renderTask_->clearColor() != clearColor_) {
        renderTask_ = RenderTask::create(device, clearColor_);
    }
    return renderTask_;
}

} // namespace ql
