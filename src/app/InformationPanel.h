#pragma once

#include "ui/DisplayObject.h"

// The full-screen information panel the loading mode shows when one is asked for (panelRequested): a
// display object that covers the usable screen from its top left corner and counts its shown time in its
// per-frame update. Main thread only.

namespace ql {

class InformationPanel final : public Sprite {
public:
    InformationPanel();
    // Covers the usable screen of that size.
    void fitToScreen(float width, float height);
    void update(float dt);
    float shownSeconds() const { return shownSeconds_; }
    float width() const { return width_; }
    float height() const { return height_; }

private:
    float shownSeconds_ = 0.0f;
    float width_ = 0.0f;
    float height_ = 0.0f;
};

} // namespace ql
