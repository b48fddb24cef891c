#pragma once

#include <cstdint>

// A point a team has seen: objects near it stay visible to the team (radius in cells, circle or diamond).
namespace ql {

struct TeamMarker {
    int32_t x = 0;
    int32_t y = 0;
    int32_t radius = 0;
    bool circle = true;
    int32_t ticksLeft = 0;
    bool markerFlag = false; // false for every marker a refresh fills
    bool filled = false;     // filled in the current refresh; free markers are dropped at its end
};

} // namespace ql
