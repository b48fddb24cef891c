/*
 * Counts a timer down each frame and hands out the next point of a fixed list whenever it runs
 * out.
 */
#include "battle_view/mapedit/MapEditTour.h"

namespace ql {

bool MapEditTour::update(float idle, float dt, int32_t width, int32_t height, Point& point) {
    if (!(idle > kIdleSeconds) || !enabled || width <= 0 || height <= 0) {
        timer = 0.0f;
        step = 0;
        return false;
    }
    timer -= dt;
    if (timer > 0.0f) {
        return false;
    }
    if (width == 60) {
        const Point points[4] = {{10, 5, 15.0f}, {50, height - 7, 15.0f}, {50, 5, 15.0f}, {10, height - 7, 15.0f}};
        if (step >= 4) {
            point = points[0];
            step = 1;
        } else {
            point = points[step++];
        }
    } else {
        const Point points[2] = {{width / 2, 0, 10.0f}, {width / 2, height, 10.0f}};
        if (step >= 2) {
            point = points[0];
            step = 1;
        } else {
            point = points[step++];
        }
    }
    // The tenth of a second lets a glide finish before the next begins: a 15 s point is followed
    // after 15.1 s.
    timer = point.seconds + 0.1f;
    return true;
}

} // namespace ql
