#include "app/ScreenCover.h"

#include <algorithm>

#include "ui/DisplayObject.h"

namespace ql {

float startCoverFade(Sprite* cover) {
    if (cover != nullptr) {
        cover->setAlpha(1.0f);
        cover->setVisible(true);
    }
    return -1.0f;
}

float stepCoverFade(Sprite* cover, float fade, float dt) {
    fade = std::min(fade + std::clamp(dt, 0.0f, screen_cover::kMaxFadeStep) * screen_cover::kFadeRate, 1.0f);
    if (cover != nullptr) {
        const float alpha = 1.0f - fade;
        cover->setAlpha(std::clamp(alpha, 0.0f, 1.0f));
        cover->setVisible(alpha > 0.0f);
    }
    return fade;
}

} // namespace ql
