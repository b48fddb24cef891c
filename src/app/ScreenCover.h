#pragma once

// The cover over the screens that stand before loading (the account prompt, the title and notice screens):
// it stays opaque for 0.6 s of frame time, then fades out in 0.6 s. The fade value runs from -1 (just
// shown) to 1 (gone); the cover's alpha is 1 - fade, clamped. Main thread only.

#include <memory>

namespace ql {

class Sprite;
class Stage;
class String;

namespace screen_cover {
inline constexpr float kFadeRate = 1.6666666f; // fade units a second
inline constexpr float kMaxFadeStep = 0.1f;    // at most this much frame time counts in one step
} // namespace screen_cover

// The cover export of the clip file (an empty sprite when the file has none), scaled over the whole
// screen of width x height and one point past each edge, the stage's insets added as they are; it lets
// taps through to the screen while it fades. Not yet on the stage.
std::unique_ptr<Sprite> makeScreenCover(const String& clipFile, const char* exportName, float width, float height,
                                        const Stage* stage);
// Shows the cover opaque (when there is one); the fade value to start from.
float startCoverFade(Sprite* cover);
// Advances the fade by the frame time and applies it to the cover; the new fade value.
float stepCoverFade(Sprite* cover, float fade, float dt);

} // namespace ql
