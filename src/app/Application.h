#pragma once

#include <cstdint>
#include <memory>

#include "render/device/RenderTypes.h"

// The abstract application that the shell drives once per display frame: start on the first frame, then
// update, the render decision and the render task, and the life-cycle events. Main thread only.

namespace ql {

class ConfigBase;
class CommandBuffer;
class RenderTask;
class ql3dContext;
class ql3dFramebuffer;

class Application {
public:
    // Installs a new process-wide value map (replacing an earlier one).
    Application();
    // Clears the 3D debug overlay's registry and deletes the value map.
    virtual ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    virtual bool start(const ConfigBase* config) = 0;
    virtual void requestRestart() = 0;
    virtual void update(float dt, float dt2) = 0;
    // Records the frame into the command buffer for the view framebuffer.
    virtual void render(CommandBuffer& commandBuffer, const std::shared_ptr<ql3dFramebuffer>& framebuffer) = 0;
    virtual void onPause(bool paused) = 0;
    virtual void setPaused(bool paused) = 0;
    virtual float getFrameInterval() const = 0;

    // The frame's render task, made again when the clear colour changed since the last one.
    virtual std::shared_ptr<RenderTask> makeRenderTask(ql3dContext& device);
    // Takes ARGB; stored as RGBA (rotated right by 24 bits).
    virtual void setClearColor(uint32_t argb) { clearColor_ = (argb >> 24) | (argb << 8); }
    uint32_t clearColor() const { return clearColor_; }

    virtual bool onBackKey() { return false; }
    virtual void defaultSettings(SurfaceConfig& /*config*/) {}
    virtual void onResize(int /*width*/, int /*height*/) {}
    virtual bool canRender() const { return true; }
    virtual bool wantsRender() const { return true; }
    virtual void onMemoryWarning() {}
    virtual void resume() { setPaused(false); }
    virtual void pause() { setPaused(true); }
    virtual float getGameTime() const { return 0.0f; }
    // The per-frame step of the registered visuals; the base steps the 3D debug overlay's registry.
    virtual void refreshVisuals(float dt);

protected:
    const ConfigBase* config_ = nullptr;
    std::shared_ptr<RenderTask> renderTask_;
    uint32_t clearColor_ = 255; // opaque black
};

} // namespace ql
