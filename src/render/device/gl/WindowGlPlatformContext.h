#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "render/device/gl/GlPlatformContext.h"

// The OpenGL ES context of a desktop window: the device draws into its own framebuffers as off-screen;
// each presented view framebuffer is then copied onto the window's back buffer (scaled to the drawable
// when the sizes differ) and the buffers are swapped. The context asks for OpenGL ES 3 (the copy needs
// it); OpenGL ES 2 is only the fall-back when allowed, and then nothing reaches the window.

namespace ql {

class Window;

class WindowGlPlatformContext final : public GlPlatformContext {
public:
    // The window must outlive the context. hasContext() is false when the window offers no context.
    WindowGlPlatformContext(const SurfaceConfig& config, Window& window);

    bool makeCurrent() override;
    void release() override;
    void flush() override;
    void* nativeContext() const override { return hasContext_ ? static_cast<void*>(&window_) : nullptr; }
    void* procAddress(const char* name) const override;
    void presentToWindow(uint32_t framebuffer, uint32_t width, uint32_t height) override;

    bool hasContext() const { return hasContext_; }
    // Main thread: the window's drawable size, which presents scale to (the window's size at start).
    void setDrawableSize(int width, int height);
    // The next present also reads the window's back buffer, before the swap (readable through windowFrame).
    void requestWindowReadBack() { windowReadBack_.store(true); }
    // What the last read gave: width x height x 4 RGBA, top row first; empty before one.
    std::vector<uint8_t> windowFrame(int& width, int& height) const;
    uint64_t presents() const { return presents_.load(); }

private:
    Window& window_;
    bool hasContext_ = false;
    std::atomic<int> drawableWidth_{0};
    std::atomic<int> drawableHeight_{0};
    std::atomic<bool> windowReadBack_{false};
    std::atomic<uint64_t> presents_{0};
    mutable std::mutex frameMutex_;
    std::vector<uint8_t> windowFrame_;
    int windowFrameWidth_ = 0;
    int windowFrameHeight_ = 0;
};

} // namespace ql
