#pragma once

#include <cstdint>

// The camera tour of a map the editor only shows: once the given time (the screen's time since it opened)
// passes kIdleSeconds, the camera glides between fixed points of the map, each for a set time (a 60-wide
// map: four points near its corners, 15 s each; others: its top and bottom middle, 10 s each), then
// starts over from the second point. A time not past kIdleSeconds (or the tour disabled) puts it back to
// its start. Main thread only.

namespace ql {

class MapEditTour {
public:
    static constexpr float kIdleSeconds = 5.0f;

    struct Point {
        int32_t column = 0;
        int32_t row = 0;
        float seconds = 0.0f; // how long the camera takes to get there
    };

    // One frame: `idle` is the time the tour waits on (the screen's time since it opened). True when a new
    // point is taken (in `point`).
    bool update(float idle, float dt, int32_t width, int32_t height, Point& point);

    bool enabled = true;
    float timer = 0.0f;
    int32_t step = 0;
    // Back to the start: no time run, the first point next.
    void release() {
        timer = 0.0f;
        step = 0;
    }
};

} // namespace ql
