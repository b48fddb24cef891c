#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "ui/DisplayObject.h"

// A sprite that stands for another object drawn elsewhere: it keeps that object (not owned) and draws
// nothing itself. The first one made in the process creates the shared offscreen render target, half the
// screen's width and height, in the first of three colour formats the current device supports.

namespace ql {

class ql3dContext;
class ql3dFramebuffer;

class OffscreenSprite : public Sprite {
public:
    // The shared target's colour formats in the order they are tried; the last is taken when the device
    // supports none of them.
    static constexpr uint32_t kFormats[3] = {10, 42, 70};

    explicit OffscreenSprite(DisplayObject* target);
    ~OffscreenSprite() override;

    DisplayObject* target() const { return target_; }
    // Draws nothing; answers true.
    bool draw(DrawContext& context, const Matrix2x3& parentMatrix, const ColorTransform& parentColour,
              uint32_t flags, float dt) override;

    // The first of kFormats that `supported` accepts, else the last.
    static uint32_t chooseFormat(const std::function<bool(uint32_t)>& supported);
    // The shared render target (null until a sprite was made with a current device, or when the device made
    // none).
    static std::shared_ptr<ql3dFramebuffer> sharedTarget();

private:
    DisplayObject* target_;
};

} // namespace ql
