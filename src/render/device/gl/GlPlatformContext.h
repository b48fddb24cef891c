#pragma once

#include <cstdint>

#include "render/device/RenderTypes.h"

// The platform's rendering context under the OpenGL ES device: made on the creating thread, then made
// current on the device's GL thread for the device's whole life. On Linux it is an EGL context without a
// window (the surfaceless platform, or a 1 x 1 pbuffer where surfaceless contexts are not offered).

namespace ql {

class GlPlatformContext {
public:
    explicit GlPlatformContext(const SurfaceConfig& config) : config_(config) {}
    virtual ~GlPlatformContext() = default;
    GlPlatformContext(const GlPlatformContext&) = delete;
    GlPlatformContext& operator=(const GlPlatformContext&) = delete;

    // Called on the creating thread before the GL thread uses the context.
    virtual void prepare() {}
    // Makes the context current on the calling thread and reads its version; false on failure.
    virtual bool makeCurrent() = 0;
    // Leaves the context current nowhere (the GL thread's last act).
    virtual void release() {}
    virtual void flush() = 0;
    virtual void* nativeContext() const = 0;
    // The address of a GL entry point outside the core API (extension calls), null when unknown.
    virtual void* procAddress(const char* /*name*/) const { return nullptr; }
    // GL thread, when a command buffer presenting a view framebuffer (GL name, size in pixels) has
    // replayed: a context with a window shows it there; off-screen contexts do nothing.
    virtual void presentToWindow(uint32_t /*framebuffer*/, uint32_t /*width*/, uint32_t /*height*/) {}

    // 3 until a context exists; then 2 for OpenGL ES 3, 1 for OpenGL ES 2.
    int apiLevel() const { return apiLevel_; }
    int majorVersion() const { return majorVersion_; }
    int minorVersion() const { return minorVersion_; }
    const SurfaceConfig& surfaceConfig() const { return config_; }

protected:
    // With the context just made current: reads its major and minor version (the level's default major
    // when the driver answers none).
    void readCurrentVersion();

    SurfaceConfig config_;
    int apiLevel_ = 3;
    int majorVersion_ = 0;
    int minorVersion_ = 0;
};

// EGL without a window. The API comes from SurfaceConfig::allowedGraphicsApi: OpenGL ES 3 when bit 0x02 is
// set, else OpenGL ES 2; when that fails and bit 0x01 is set, OpenGL ES 2 once more. hasContext() is false
// when no context could be made (no driver, no display).
class EglPlatformContext final : public GlPlatformContext {
public:
    explicit EglPlatformContext(const SurfaceConfig& config);
    ~EglPlatformContext() override;

    bool makeCurrent() override;
    void release() override;
    void flush() override;
    void* nativeContext() const override { return context_; }
    void* procAddress(const char* name) const override;

    bool hasContext() const { return context_ != nullptr; }
    bool usesPbuffer() const { return surface_ != nullptr; }

private:
    bool createContext(int major);

    void* display_ = nullptr;
    void* config_egl_ = nullptr;
    void* context_ = nullptr;
    void* surface_ = nullptr;
    bool ownsDisplay_ = false;
};

} // namespace ql
