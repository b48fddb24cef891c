#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/Geometry.h"
#include "render/device/GpuResource.h"

// Set-ups that turn a request for a shadow map or an offscreen image into a render target and its pass
// descriptions on the current device. Each may run again (screen or scene change): new objects replace the
// old ones, which are released when nothing else holds them.

namespace ql {

struct ShadowSize {
    uint32_t width = 0;
    uint32_t height = 0;
    bool operator==(const ShadowSize&) const = default;
};

// Screen factor of the shadow maps: W / 1920 when the screen is 16:9 or narrower, else H / 1080, times k.
float shadowScaleFactor(float screenWidth, float screenHeight, float k);
// The y extent gives the width and the x extent the height, each truncated and made even.
ShadowSize shadowSizeFromExtent(float extentX, float extentY, float factor);
// Scales the size down (keeping it even) so neither side passes the device's largest texture size; a limit
// of 0 means the device does not say and the size stays.
ShadowSize limitShadowSize(ShadowSize size, uint32_t limit);

// A scene's shadow map over the bounds of its visible meshes.
struct SceneShadowTarget {
    Box3 shadowBounds;
    ShadowSize shadowSize;
    float shadowTexelsPerUnit = 0.0f;
    std::shared_ptr<ql3dFramebuffer> shadowTarget;
    std::shared_ptr<PassDescription> shadowLoadPass;
    std::shared_ptr<PassDescription> shadowClearPass;
};
// `meshBounds`: the world bounds of the visible meshes of the shadow-casting nodes; an empty box (or one
// whose minimum passes its maximum on an axis, or that is not a number) adds nothing. False (nothing
// changed) without a depth format or a target.
bool setupSceneShadowTarget(SceneShadowTarget& scene, const std::vector<Box3>& meshBounds, float screenWidth,
                            float screenHeight);

// A shadow map sized by mode: 0 a 1 x 1 stand-in, 3 the screen's square, otherwise the 2D extent.
struct ModeShadowTarget {
    uint32_t shadowMode = 0;
    std::array<float, 2> extentMinimum{};
    std::array<float, 2> extentMaximum{};
    ShadowSize shadowSize;
    std::shared_ptr<ql3dFramebuffer> shadowTarget;
    std::shared_ptr<PassDescription> shadowClearPass;
};
bool setupModeShadowTarget(ModeShadowTarget& scene, float screenWidth, float screenHeight);

// A display object's own colour + depth image.
struct ObjectOffscreenTarget {
    uint32_t width = 0;
    uint32_t height = 0;
    std::shared_ptr<ql3dFramebuffer> offscreenTarget;
    std::shared_ptr<PassDescription> offscreenPass;
};
bool setupOffscreenTarget(ObjectOffscreenTarget& object);

} // namespace ql
