/*
 * Moves a display object along two timed legs around a screen point, growing it on the first leg
 * and fading it towards the end. The host calls updateTimedScreenEffects once per step; that runs
 * update on each effect, which first refreshes the screen point from the path, then waits out the
 * delay, then places, scales and fades the sprite. An effect whose update returns true is detached
 * from its parent and destroyed.
 */
#include "views3d/TimedScreenEffects.h"

#include <algorithm>
#include <cmath>

namespace ql {

TimedScreenEffect::TimedScreenEffect(std::unique_ptr<DisplayObject> visual) : visual_(std::move(visual)) {
    if (visual_) {
        addChild(visual_.get());
    }
}

// The body runs before visual_ is destroyed, so the child is unlinked first and the base class is
// not left holding a dead pointer.
TimedScreenEffect::~TimedScreenEffect() { removeAllChildren(); }

void TimedScreenEffect::updateScreenPoint(float dt) {
    if (!path) {
        return;
    }
    const Vector3 world = path->advance(dt);
    const auto x = static_cast<float>(static_cast<int>(world.x * 300.0f));
    const auto y = static_cast<float>(static_cast<int>(world.y * 300.0f));
    const auto z = static_cast<float>(static_cast<int>(world.z * 300.0f));
    Vector4 p{x, -y, z, 1.0f};
    if (hostViewProjection != nullptr) {
        p = hostViewProjection->transformVector4Copy(p);
    }
    if (p.w != 0.0f) {
        screenPoint = {p.x / p.w, p.y / p.w};
    }
}

bool TimedScreenEffect::update(float dt) {
    updateScreenPoint(dt);
    if (visual_) {
        visual_->setVisible(delay <= 0.0f);
    }
    // Time past the end of the delay is not carried over: with delay 0.1 and dt 0.06 two updates
    // wait, and the third shows the visual at elapsed 0.
    if (delay > 0.0f) {
        delay -= dt;
        return false;
    }
    const float f1 = firstDuration;
    const float f2 = secondDuration;
    const float e = elapsed;
    float progress;
    Vector2 from, to;
    float base;
    if (e > f1) {
        progress = f2 > 0.0f ? (e - f1) / f2 : 1.0f;
        from = screenPoint + middleOffset;
        to = screenPoint + endOffset;
        base = 1.0f;
    } else {
        // The first leg arrives at half its duration and then rests: with f1 = 0.4 it travels for
        // 0.2 and holds until 0.4. With f1 = 0 the comparison fails, so nothing is divided by
        // zero.
        progress = e < f1 * 0.5f ? e / (f1 * 0.5f) : 1.0f;
        from = screenPoint + startOffset;
        to = screenPoint + middleOffset;
        base = 0.5f;
    }
    const float r = curve != nullptr ? curve->easeOut(progress, 0.0f, 1.0f, 1.0f) : progress;
    const Vector2 at = from + (to - from) * r;
    setPosition(at.x, at.y);
    setScale(scale * (base + (1.0f - base) * std::sin(r * 1.57f)));
    const float end = f1 + f2;
    setAlpha(e > f2 - 0.2f ? std::min((end - e) / (f1 + 0.2f), 1.0f) : 1.0f);
    elapsed += dt;
    return elapsed > f1 + f2;
}

// Walking backwards keeps the indices still to be visited valid after an erase. Null entries are
// skipped and stay in the list.
int updateTimedScreenEffects(std::vector<std::unique_ptr<TimedScreenEffect>>& list, float dt) {
    int removed = 0;
    for (size_t i = list.size(); i-- > 0;) {
        if (list[i] && list[i]->update(dt)) {
            if (Sprite* parent = list[i]->getParent()) {
                parent->removeChild(list[i].get());
            }
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            ++removed;
        }
    }
    return removed;
}

} // namespace ql
