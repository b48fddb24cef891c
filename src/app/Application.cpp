/*
 * Holds the global value map for the application's lifetime, steps the debug overlays and hands
 * out a cached render task.
 */
#include "app/Application.h"

#include "core/FrameStepRegistry.h"

#include "app/RenderTask.h"
#include "render/device/ql3dContext.h"

namespace ql {

Application::Application() { installGlobalValueMap(); }

Application::~Application() {
    debugOverlayRegistry().clear();
    deleteGlobalValueMap();
}

void Application::refreshVisuals(float dt) { debugOverlayRegistry().stepAll(dt); }

std::shared_ptr<RenderTask> Application::makeRenderTask(ql3dContext& device) {
    // A changed clear colour replaces the task; callers that share the old one keep it alive.
    if (!renderTask_ || renderTask_->clearColor() != clearColor_) {
        renderTask_ = RenderTask::create(device, clearColor_);
    }
    return renderTask_;
}

} // namespace ql
