/*
 * Builds a sprite that covers the screen and fades it out step by step. The fade value is not
 * stored here: the caller starts with the one from startCoverFade and passes the result of each
 * stepCoverFade into the next.
 */
#include "app/ScreenCover.h"

#include <algorithm>

#include "core/String.h"
#include "ui/ClipFile.h"
#include "ui/DisplayObject.h"
#include "ui/MovieClip.h"
#include "ui/Stage.h"

namespace ql {

std::unique_ptr<Sprite> makeScreenCover(const String& clipFile, const char* exportName, float width, float height,
                                        const Stage* stage) {
    std::unique_ptr<Sprite> cover = createExportedClip(clipFile, exportName);
    if (cover == nullptr) {
        cover = std::make_unique<Sprite>();
    }
    cover->setInteractive(false);
    const float left = stage != nullptr ? stage->insetLeft() : 0.0f;
    const float right = stage != nullptr ? stage->insetRight() : 0.0f;
    const float top = stage != nullptr ? stage->insetTop() : 0.0f;
    const float bottom = stage != nullptr ? stage->insetBottom() : 0.0f;
    const QuadRect box = cover->getBounds();
    Matrix2x3 m = cover->getMatrix();
    // An empty cover has no size to divide by, so it keeps its scale and is only moved.
    if (box.right > box.left && box.bottom > box.top) {
        // For width 1000, insets 20 and 30 and a box from 0 to 100, the scale is 1052 / 100 =
        // 10.52; with tx at -21 the cover spans -21 to 1031.
        m.a = (width + left + right + 2.0f) / (box.right - box.left);
        m.d = (height + top + bottom + 2.0f) / (box.bottom - box.top);
    }
    m.tx = -1.0f - left;
    m.ty = -1.0f - top;
    cover->setMatrix(m);
    return cover;
}

float startCoverFade(Sprite* cover) {
    if (cover != nullptr) {
        cover->setAlpha(1.0f);
        cover->setVisible(true);
    }
    return -1.0f;
}

float stepCoverFade(Sprite* cover, float fade, float dt) {
    // A frame of 0.5 s counts as 0.1 s and moves the fade by about 0.17, so one long frame cannot
    // swallow the whole fade.
    fade = std::min(fade + std::clamp(dt, 0.0f, screen_cover::kMaxFadeStep) * screen_cover::kFadeRate, 1.0f);
    if (cover != nullptr) {
        const float alpha = 1.0f - fade;
        // While the fade is below 0 the alpha comes out above 1 and is clamped, which makes the
        // opaque hold: -0.5 gives 1.5, shown as 1.
        cover->setAlpha(std::clamp(alpha, 0.0f, 1.0f));
        cover->setVisible(alpha > 0.0f);
    }
    return fade;
}

} // namespace ql
