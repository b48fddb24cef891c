#pragma once

#include <cstdint>

// What the shell knows of the screen: its size in pixels and its density class, told by the view each time
// it sizes its drawable. Controls sized from the screen (the battle's sticks, dead zones) read them.
// Main thread only.

namespace ql {

class ShellScreen {
public:
    static ShellScreen& instance();

    // The density class of a contents scale: x = scale x 160; x >= 450 gives 480, >= 290 gives 320, >= 210
    // gives 240, below 150 gives 120, else 160.
    static uint32_t dpiClassForScale(float scale);

    // From the view: the drawable's pixels (truncated) and the screen scale.
    void setScreenSize(double width, double height, float scale);
    int screenWidth() const { return screenWidth_; }
    int screenHeight() const { return screenHeight_; }
    uint32_t dpiClass() const { return dpiClass_; }
    // Times the view told the size (for tests and the run's summary).
    uint64_t updates() const { return updates_; }

private:
    int screenWidth_ = 0;
    int screenHeight_ = 0;
    uint32_t dpiClass_ = 160;
    uint64_t updates_ = 0;
};

} // namespace ql
