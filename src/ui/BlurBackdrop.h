#pragma once

#include <cstdint>
#include <memory>

#include "ui/DisplayObject.h"

// A blurred copy of what the stage drew before this object, over the whole screen: put under a popup's
// shade, the screen behind the popup shows soft instead of sharp. Each frame it is drawn, it draws the
// stage's tree up to itself (without advancing clips) into a texture of a quarter of the screen's size,
// blurs that across and then down (a 9-tap Gaussian each way, materials kBlurAcrossMaterial and
// kBlurDownMaterial of the stage renderer) and draws the result as one quad over the viewport. Nothing is
// drawn off the stage, while measuring, or when the device makes no targets.

namespace ql {

class SnapshotTarget;

class BlurBackdrop : public DisplayObject {
public:
    static constexpr int kDownscale = 4;

    BlurBackdrop();
    ~BlurBackdrop() override;

    bool draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
              uint32_t flags, float dt) override;
    // Drops the textures (made again when next drawn).
    void shutdown();
    int captureCount() const { return captures_; }
    // Captures made by every backdrop of the process (main thread).
    static uint64_t totalCaptures();

private:
    bool capture(DrawContext& context, int width, int height);

    std::unique_ptr<SnapshotTarget> image_; // the capture, then the finished blur
    std::unique_ptr<SnapshotTarget> across_;
    int captures_ = 0;
    bool capturing_ = false;
};

} // namespace ql
