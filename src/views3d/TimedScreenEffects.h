#pragma once

#include <memory>
#include <vector>

#include "core/Easing.h"
#include "core/Geometry.h"
#include "core/Matrix4.h"
#include "core/Vector3.h"
#include "ui/DisplayObject.h"

// Short-lived 2-D effects of a 3-D scene host: a display object that appears after a delay, travels from
// a start point to a middle point (growing from half to full scale on an eased curve) and on to an end
// point, all relative to a screen point that may follow a moving 3-D position, fades out at the end and is
// then deleted by the list that advances it. Main thread.

namespace ql {

// A moving 3-D position (scene units / 300): advanced by a time step, it yields where it is now.
class IScreenEffectPath {
public:
    virtual ~IScreenEffectPath() = default;
    virtual Vector3 advance(float dt) = 0;
};

class TimedScreenEffect : public Sprite {
public:
    // `visual` becomes the effect's child (owned); its visible flag follows the delay.
    explicit TimedScreenEffect(std::unique_ptr<DisplayObject> visual);
    ~TimedScreenEffect() override;

    // The screen point follows the path: each coordinate x 300 made an integer, (x, -y, z, 1) through the
    // host camera's view-projection (when set), divided by w. Nothing without a path.
    void updateScreenPoint(float dt);
    // One step: hidden while the delay runs; then the eased travel and growth of the two legs and the
    // fade; true once the elapsed time has passed both legs.
    bool update(float dt);

    DisplayObject* visual() const { return visual_.get(); }
    const Easing* curve = nullptr; // evaluated as easeOut(progress, 0, 1, 1); null: linear
    Vector2 startOffset;
    Vector2 middleOffset;
    Vector2 endOffset;
    Vector2 screenPoint;
    float elapsed = 0.0f;
    float delay = 0.0f;
    float secondDuration = 0.0f;
    float firstDuration = 0.0f;
    float scale = 1.0f;
    std::unique_ptr<IScreenEffectPath> path;
    const Matrix4* hostViewProjection = nullptr; // not owned

private:
    std::unique_ptr<DisplayObject> visual_;
};

// The host's list: from the last effect to the first, a finished effect is deleted and removed (the others
// keep their order). The number removed.
int updateTimedScreenEffects(std::vector<std::unique_ptr<TimedScreenEffect>>& list, float dt);

} // namespace ql
