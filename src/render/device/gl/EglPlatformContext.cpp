/*
 * Sets up an OpenGL ES context through EGL that needs no window, and makes it current for the
 * calling thread. The constructor finds and initialises a display, then asks createContext for ES
 * 3 or ES 2 as the config allows. A failed step is logged and leaves context_ null, so callers
 * learn of it when makeCurrent returns false. makeCurrent must succeed before GL calls are made,
 * and it also refreshes the version fields through readCurrentVersion, which needs a current
 * context.
 */
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES3/gl3.h>

#include <cstring>
#include <string>

#include "core/Log.h"
#include "core/String.h"
#include "render/device/gl/GlPlatformContext.h"

namespace ql {

namespace {

bool hasExtension(const char* list, const char* name) {
    if (list == nullptr) {
        return false;
    }
    const size_t length = std::strlen(name);
    // A plain substring search would also accept a longer name that contains this one, so a hit
    // counts only when a space or an end of the list stands on both sides. With the name EGL_foo,
    // the list "EGL_foo_bar EGL_foo" fails at its first hit and matches at the second.
    for (const char* p = list; (p = std::strstr(p, name)) != nullptr; p += length) {
        const bool startOk = p == list || p[-1] == ' ';
        const bool endOk = p[length] == ' ' || p[length] == '\0';
        if (startOk && endOk) {
            return true;
        }
    }
    return false;
}

} // namespace

EglPlatformContext::EglPlatformContext(const SurfaceConfig& config) : GlPlatformContext(config) {
    const char* clientExtensions = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    EGLDisplay display = EGL_NO_DISPLAY;
    if (hasExtension(clientExtensions, "EGL_MESA_platform_surfaceless")) {
        auto getPlatformDisplay =
            reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
        if (getPlatformDisplay != nullptr) {
            display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        }
    }
    // Reached when the surfaceless platform is missing or gave no display: the default display is
    // the second choice.
    if (display == EGL_NO_DISPLAY) {
        display = eglGetDisplay(EGL_DEFAULT_DISPLAY);
    }
    EGLint major = 0;
    EGLint minor = 0;
    if (display == EGL_NO_DISPLAY || eglInitialize(display, &major, &minor) != EGL_TRUE) {
        debugLog("EGL: no display");
        return;
    }
    display_ = display;
    ownsDisplay_ = true;
    if (eglBindAPI(EGL_OPENGL_ES_API) != EGL_TRUE) {
        debugLog("EGL: no OpenGL ES API");
        return;
    }
    const int allowed = config.allowedGraphicsApi;
    bool made = createContext((allowed & GraphicsApi::kGles3) != 0 ? 3 : 2);
    // Only a config that allows both levels falls back: with ES 3 alone allowed, a failure stays a
    // failure.
    if (!made && (allowed & GraphicsApi::kGles3) != 0 && (allowed & GraphicsApi::kGles2) != 0) {
        made = createContext(2);
    }
    if (!made) {
        debugLog("EGL: no OpenGL ES context");
    }
}

bool EglPlatformContext::createContext(int major) {
    auto* display = static_cast<EGLDisplay>(display_);
    const EGLint renderable = major >= 3 ? EGL_OPENGL_ES3_BIT : EGL_OPENGL_ES2_BIT;
    const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, renderable, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
                                       EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (eglChooseConfig(display, configAttributes, &config, 1, &count) != EGL_TRUE || count < 1) {
        config = nullptr;
    }
    const bool surfaceless = hasExtension(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context");
    // Without a config no pbuffer can be made, so going on makes sense only where a context can be
    // current without a surface.
    if (config == nullptr && !surfaceless) {
        return false;
    }
    const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION, major, EGL_NONE};
    EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttributes);
    if (context == EGL_NO_CONTEXT) {
        return false;
    }
    if (!surfaceless) {
        // The fall-back: a 1 x 1 pbuffer to be current with (the device draws into its own framebuffers).
        const EGLint pbufferAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        EGLSurface surface = eglCreatePbufferSurface(display, config, pbufferAttributes);
        if (surface == EGL_NO_SURFACE) {
            // The members are still unset here, so destroying the context leaves the object ready
            // for the constructor's second try with ES 2.
            eglDestroyContext(display, context);
            return false;
        }
        surface_ = surface;
    }
    context_ = context;
    config_egl_ = config;
    // The level is the context's client API as made (the version asked for at creation): an OpenGL ES 2
    // request is served as level 1 even by a driver that hands out a newer context. Any other answer is
    // reported and leaves the level unknown (3).
    EGLint client = 0;
    if (eglQueryContext(display, context, EGL_CONTEXT_CLIENT_VERSION, &client) != EGL_TRUE) client = major;
    if (client == 3 || client == 2) {
        apiLevel_ = client == 3 ? 2 : 1;
    } else {
        reportError(String::format("EGL: the context reports OpenGL ES %d, which the device does not know", client)
                        .c_str(),
                    false);
    }
    return true;
}

EglPlatformContext::~EglPlatformContext() {
    auto* display = static_cast<EGLDisplay>(display_);
    if (context_ != nullptr) {
        eglDestroyContext(display, static_cast<EGLContext>(context_));
    }
    if (surface_ != nullptr) {
        eglDestroySurface(display, static_cast<EGLSurface>(surface_));
    }
    // The display stays initialised: other devices of the process may still use it, and EGL counts no
    // references of its own.
}

bool EglPlatformContext::makeCurrent() {
    if (context_ == nullptr) {
        return false;
    }
    // A null surface_ means the surfaceless extension was found: EGL then gets no surface for
    // drawing and reading.
    auto* surface = surface_ != nullptr ? static_cast<EGLSurface>(surface_) : EGL_NO_SURFACE;
    if (eglMakeCurrent(static_cast<EGLDisplay>(display_), surface, surface, static_cast<EGLContext>(context_)) !=
        EGL_TRUE) {
        return false;
    }
    readCurrentVersion();
    return true;
}

void GlPlatformContext::readCurrentVersion() {
    GLint major = 0;
    GLint minor = 0;
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    glGetIntegerv(GL_MINOR_VERSION, &minor);
    // An ES 2 context does not know these two queries and leaves the zeros in place. The version
    // then comes from apiLevel_: level 1 gives 2.0, any other level 3.0.
    if (major == 0) {
        major = apiLevel_ == 1 ? 2 : 3;
    }
    majorVersion_ = major;
    minorVersion_ = minor;
}

void EglPlatformContext::release() {
    // Unbinds whatever context this thread has current; the context itself lives on until the
    // destructor, so makeCurrent can be called again.
    if (display_ != nullptr) {
        eglMakeCurrent(static_cast<EGLDisplay>(display_), EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglReleaseThread();
    }
}

void EglPlatformContext::flush() { glFlush(); }

void* EglPlatformContext::procAddress(const char* name) const {
    return name != nullptr ? reinterpret_cast<void*>(eglGetProcAddress(name)) : nullptr;
}

} // namespace ql
