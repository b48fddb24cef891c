#pragma once

#include "ui/DisplayObject.h"

// The overlay sprite a scene places over a node: it may be kept inside the usable screen (sliding toward
// the centre along its direction), and it remembers by how much it was moved.

namespace ql {

class SceneOverlaySprite : public Sprite {
public:
    bool clamp = false;
    float clampOffsetX = 0.0f;
    float clampOffsetY = 0.0f;
    // Its own bounds rectangle, in its own space, in place of what it draws.
    bool hasOwnBounds = false;
    QuadRect ownBounds{0, 0, 0, 0};
    // The whole pixel size its element was last given (setPixelSize; 0: never).
    int32_t pixelSize = 0;
    // The node it shows over (not owned).
    class SceneNode* node = nullptr;
};

} // namespace ql
