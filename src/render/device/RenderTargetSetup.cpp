/*
 * Sizes shadow maps and offscreen images, creates them on the current device and builds the pass
 * descriptions that draw into them. The shadow set-ups derive a size from the screen and an
 * extent, pick a depth format, create the target and then adjust its depth texture's sampler. The
 * offscreen set-up takes its size from the object and chooses colour and depth formats by device
 * support. Target and passes are assigned only once creation has succeeded, so a failed run leaves
 * the previous ones in place.
 */
#include "render/device/RenderTargetSetup.h"

#include <cfloat>
#include <cmath>

#include "render/device/ql3dContext.h"

namespace ql {

namespace {

constexpr uint32_t kAbgr4 = 42;
constexpr uint32_t kShadowFeatureCompare = 3;
constexpr uint32_t kLimitTextureSize = 1;

// Cuts the fraction and then clears the lowest bit: 101.7 becomes 100 and 1.9 becomes 0. The
// negated test also sends NaN to 0, and the clamp to the largest even 32-bit value keeps the cast
// defined for huge or infinite input.
uint32_t evenTruncated(float value) {
    if (!(value > 0.0f)) {
        return 0;
    }
    const double clamped = std::min<double>(value, 4294967294.0);
    return static_cast<uint32_t>(clamped) & ~1u;
}

// Returns 0 when the device supports neither format, which both shadow set-ups treat as failure.
uint32_t shadowDepthFormat(ql3dContext& device) {
    if (device.supportsPixelFormat(PixelFormat::kDepth16)) {
        return PixelFormat::kDepth16;
    }
    return device.supportsPixelFormat(PixelFormat::kDepth32Float) ? PixelFormat::kDepth32Float : 0;
}

void setShadowSampling(ql3dContext& device, ql3dFramebuffer& target, uint32_t compareFunction) {
    const std::shared_ptr<GpuTexture> depth = target.depthStencilAttachment();
    if (!depth) {
        return;
    }
    // The description is read, changed and written back so that the sampler's other settings
    // survive. Without the compare feature compareFunction is left alone and the filters become 0.
    SamplerDesc sampler = depth->samplerDesc();
    if (device.supportsFeature(kShadowFeatureCompare)) {
        sampler.compareFunction = compareFunction;
        sampler.minFilter = sampler.magFilter = 1;
    } else {
        sampler.minFilter = sampler.magFilter = 0;
    }
    depth->setSamplerDesc(sampler);
}

std::shared_ptr<PassDescription> depthPass(ql3dContext& device, uint32_t loadAction) {
    RenderPassDesc desc;
    desc.depthAttachment.loadAction = loadAction;
    desc.depthAttachment.storeAction = 1;
    desc.setDepthClear(1.0f);
    return device.createPassDescription(desc);
}

} // namespace

float shadowScaleFactor(float screenWidth, float screenHeight, float k) {
    // The aspect test is cross-multiplied, so a zero height divides nothing. 2560 x 1080 is wider
    // than 16:9 (23040 > 17280) and gives 1080 / 1080 = 1, while 1280 x 1024 gives 1280 / 1920.
    const float factor = screenWidth * 9.0f <= screenHeight * 16.0f ? screenWidth / 1920.0f : screenHeight / 1080.0f;
    return factor * k;
}

ShadowSize shadowSizeFromExtent(float extentX, float extentY, float factor) {
    return ShadowSize{evenTruncated(extentY * factor), evenTruncated(extentX * factor)};
}

ShadowSize limitShadowSize(ShadowSize size, uint32_t limit) {
    if (limit == 0) {
        return size;
    }
    if (limit < size.width) {
        // Products are taken in 64 bits because two 32-bit sides can overflow. Height is scaled
        // before width is overwritten, since the ratio needs the old width.
        size.height = static_cast<uint32_t>(uint64_t{size.height} * limit / size.width) & ~1u;
        size.width = limit;
    }
    // Tests the height left by the first step, so both may apply: 6000 x 10000 with limit 4096
    // becomes 4096 x 6826, then 2456 x 4096.
    if (limit < size.height) {
        size.width = static_cast<uint32_t>(uint64_t{size.width} * limit / size.height) & ~1u;
        size.height = limit;
    }
    return size;
}

bool setupSceneShadowTarget(SceneShadowTarget& scene, const std::vector<Box3>& meshBounds, float screenWidth,
                            float screenHeight) {
    const std::shared_ptr<ql3dContext> device = currentDevice();
    if (!device) {
        return false;
    }
    // Only boxes that hold something: an empty box's corners (+largest, -largest) would stretch the
    // bounds over all of space and the map to the device's largest size.
    Box3 bounds = Box3::empty();
    for (const Box3& box : meshBounds) {
        if (box.isValid()) {
            bounds.merge(box);
        }
    }
    scene.shadowBounds = bounds;
    const float factor = shadowScaleFactor(screenWidth, screenHeight, 0.142f);
    const float extentX = bounds.maxX - bounds.minX;
    const float extentY = bounds.maxY - bounds.minY;
    scene.shadowSize = limitShadowSize(shadowSizeFromExtent(extentX, extentY, factor),
                                       device->deviceLimit(kLimitTextureSize));
    // Divides height by the x extent because shadowSizeFromExtent swaps the axes. It uses the
    // limited size, so the density matches the real map, and an x extent that is not positive
    // gives 0.
    scene.shadowTexelsPerUnit = extentX > 0.0f ? static_cast<float>(scene.shadowSize.height) / extentX : 0.0f;
    const uint32_t depthFormat = shadowDepthFormat(*device);
    if (depthFormat == 0) {
        return false;
    }
    auto target = device->createRenderTarget(scene.shadowSize.width, scene.shadowSize.height, 0, depthFormat, 2, 1, 1);
    if (!target) {
        return false;
    }
    setShadowSampling(*device, *target, 1);
    scene.shadowTarget = std::move(target);
    // Both passes store depth and differ in load action: 1 is the one recordPassTraffic counts as
    // loaded bytes, 2 belongs to the clearing pass.
    scene.shadowLoadPass = depthPass(*device, 1);
    scene.shadowClearPass = depthPass(*device, 2);
    return true;
}

bool setupModeShadowTarget(ModeShadowTarget& scene, float screenWidth, float screenHeight) {
    const std::shared_ptr<ql3dContext> device = currentDevice();
    if (!device) {
        return false;
    }
    if (scene.shadowMode == 3) {
        // Side of a square with the screen's pixel count: 1920 x 1080 gives 1440. The product is
        // taken in double, and a negative one is raised to 0 before the root.
        const double side = std::sqrt(std::max(0.0, static_cast<double>(screenWidth) * screenHeight));
        const uint32_t s = static_cast<uint32_t>(std::min(side, 4096.0));
        scene.shadowSize = ShadowSize{s, s};
    } else if (scene.shadowMode == 0) {
        scene.shadowSize = ShadowSize{1, 1};
    } else {
        const float factor = shadowScaleFactor(screenWidth, screenHeight, 0.144f);
        scene.shadowSize = limitShadowSize(
            shadowSizeFromExtent(scene.extentMaximum[0] - scene.extentMinimum[0],
                                 scene.extentMaximum[1] - scene.extentMinimum[1], factor),
            device->deviceLimit(kLimitTextureSize));
    }
    const uint32_t depthFormat = shadowDepthFormat(*device);
    if (depthFormat == 0) {
        return false;
    }
    auto target = device->createRenderTarget(scene.shadowSize.width, scene.shadowSize.height, 0, depthFormat, 2, 1, 1);
    if (!target) {
        return false;
    }
    // The compare function passed here matters only where the device has the compare feature;
    // setShadowSampling ignores it otherwise.
    setShadowSampling(*device, *target, scene.shadowMode == 0 ? 7 : 1);
    scene.shadowTarget = std::move(target);
    scene.shadowClearPass = depthPass(*device, 2);
    return true;
}

bool setupOffscreenTarget(ObjectOffscreenTarget& object) {
    const std::shared_ptr<ql3dContext> device = currentDevice();
    if (!device) {
        return false;
    }
    // textureLevelSize counts kAbgr4 as 2 bytes per pixel, so a 256 x 256 image stores 131072
    // bytes per pass.
    const uint32_t color = device->supportsPixelFormat(kAbgr4) ? kAbgr4 : PixelFormat::kBgra8;
    const uint32_t depth = device->supportsPixelFormat(PixelFormat::kDepth24Stencil8) ? PixelFormat::kDepth24Stencil8
                                                                                       : PixelFormat::kDepth32FloatStencil8;
    auto target = device->createRenderTarget(object.width, object.height, color, depth, 2, 0, 1);
    if (!target) {
        return false;
    }
    RenderPassDesc desc;
    desc.colorAttachments[0].loadAction = 2;
    desc.colorAttachments[0].storeAction = 1;
    desc.colorAttachments[0].clearValue = 0;
    desc.depthAttachment.loadAction = 2;
    // Depth and stencil serve only within the pass: they are cleared at its start and not stored,
    // while colour is kept for later use.
    desc.depthAttachment.storeAction = 0;
    desc.setDepthClear(1.0f);
    desc.stencilAttachment.loadAction = 2;
    desc.stencilAttachment.storeAction = 0;
    desc.stencilAttachment.clearValue = 0;
    object.offscreenTarget = std::move(target);
    object.offscreenPass = device->createPassDescription(desc);
    return true;
}

} // namespace ql
