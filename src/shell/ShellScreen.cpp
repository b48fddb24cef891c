#include "shell/ShellScreen.h"

namespace ql {

ShellScreen& ShellScreen::instance() {
    static ShellScreen screen;
    return screen;
}

uint32_t ShellScreen::dpiClassForScale(float scale) {
    const float x = scale * 160.0f;
    if (x >= 450.0f) return 480;
    if (x >= 290.0f) return 320;
    if (x >= 210.0f) return 240;
    if (x < 150.0f) return 120;
    return 160;
}

void ShellScreen::setScreenSize(double width, double height, float scale) {
    // The view passes sizes it accepted (positive, at most 16384 pixels a side).
    screenWidth_ = static_cast<int>(width);
    screenHeight_ = static_cast<int>(height);
    dpiClass_ = dpiClassForScale(scale);
    ++updates_;
}

} // namespace ql
