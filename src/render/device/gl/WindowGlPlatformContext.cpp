/*
 * Connects the GL device to a desktop window: the constructor obtains a context, makeCurrent binds
 * it on the GL thread, and each present blits a framebuffer to the window's back buffer and swaps.
 * The drawable size and the read-back request cross threads as atomics, while the captured frame
 * and its dimensions are guarded together by a mutex.
 */
#include "render/device/gl/WindowGlPlatformContext.h"

#include <GLES3/gl3.h>

#include <cstring>
#include <string>

#include "core/Log.h"
#include "port/window/Window.h"

namespace ql {

WindowGlPlatformContext::WindowGlPlatformContext(const SurfaceConfig& config, Window& window)
    : GlPlatformContext(config), window_(window) {
    const int allowed = config.allowedGraphicsApi;
    std::string error;
    int major = (allowed & GraphicsApi::kGles3) != 0 ? 3 : 2;
    bool made = window_.createGlContext(major, error);
    if (!made && major == 3 && (allowed & GraphicsApi::kGles2) != 0) {
        major = 2;
        made = window_.createGlContext(major, error);
    }
    if (!made) {
        std::string message = "window: ";
        message += error;
        reportError(message.c_str(), false);
        // hasContext_ stays false, which makes makeCurrent fail and presentToWindow return early.
        return;
    }
    hasContext_ = true;
    apiLevel_ = major >= 3 ? 2 : 1;
    drawableWidth_.store(window_.width());
    drawableHeight_.store(window_.height());
}

bool WindowGlPlatformContext::makeCurrent() {
    if (!hasContext_ || !window_.makeGlCurrent()) {
        return false;
    }
    readCurrentVersion();
    return true;
}

void WindowGlPlatformContext::release() { window_.releaseGl(); }

void WindowGlPlatformContext::flush() { glFlush(); }

void* WindowGlPlatformContext::procAddress(const char* name) const { return window_.glProcAddress(name); }

void WindowGlPlatformContext::setDrawableSize(int width, int height) {
    // Sizes below 1 are ignored and the last usable size is kept.
    if (width < 1 || height < 1) return;
    drawableWidth_.store(width);
    drawableHeight_.store(height);
}

void WindowGlPlatformContext::presentToWindow(uint32_t framebuffer, uint32_t width, uint32_t height) {
    // Level 2 stands for OpenGL ES 3, which the separate read and draw bindings and the blit need.
    if (!hasContext_ || apiLevel_ < 2 || width == 0 || height == 0) return;
    // Loaded once per present, so a resize midway cannot make the blit and the read-back buffer
    // disagree.
    const GLint targetWidth = drawableWidth_.load();
    const GLint targetHeight = drawableHeight_.load();
    if (targetWidth < 1 || targetHeight < 1) return;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glReadBuffer(GL_COLOR_ATTACHMENT0);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // Equal sizes copy pixels unchanged; otherwise the image is stretched with filtering, for
    // example 1280 x 720 by 1.5 each way onto 1920 x 1080.
    const bool same = static_cast<GLint>(width) == targetWidth && static_cast<GLint>(height) == targetHeight;
    glBlitFramebuffer(0, 0, static_cast<GLint>(width), static_cast<GLint>(height), 0, 0, targetWidth, targetHeight,
                      GL_COLOR_BUFFER_BIT, same ? GL_NEAREST : GL_LINEAR);
    // Taking the request also clears it, so one request captures one frame, and one arriving later
    // serves the next present.
    if (windowReadBack_.exchange(false)) {
        const size_t row = static_cast<size_t>(targetWidth) * 4;
        std::vector<uint8_t> pixels(row * static_cast<size_t>(targetHeight));
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, targetWidth, targetHeight, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        if (glGetError() == GL_NO_ERROR) {
            // GL rows run bottom-up.
            std::vector<uint8_t> flipped(pixels.size());
            // With three rows, output row 0 comes from source row 2, row 1 from row 1 and row 2
            // from row 0.
            for (GLint r = 0; r < targetHeight; ++r) {
                std::memcpy(flipped.data() + static_cast<size_t>(r) * row,
                            pixels.data() + static_cast<size_t>(targetHeight - 1 - r) * row, row);
            }
            // Only the swap needs the lock; the slow read and flip are already done.
            std::lock_guard<std::mutex> lock(frameMutex_);
            windowFrame_.swap(flipped);
            windowFrameWidth_ = targetWidth;
            windowFrameHeight_ = targetHeight;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    window_.swapGl();
    presents_.fetch_add(1);
}

std::vector<uint8_t> WindowGlPlatformContext::windowFrame(int& width, int& height) const {
    // Copying size and pixels under one lock keeps them from the same frame.
    std::lock_guard<std::mutex> lock(frameMutex_);
    width = windowFrameWidth_;
    height = windowFrameHeight_;
    return windowFrame_;
}

} // namespace ql
