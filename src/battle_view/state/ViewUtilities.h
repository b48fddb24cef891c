#pragma once

#include <cstdint>

// Small operations the battle presentation shares: a calendar day count from 2011, a table of (key,
// subkey) → value entries searched by bisection, fixed-point circle offsets, the clamp of a view window
// along one map axis, colour unpacking, microseconds between two clock ticks, and the camera parameters
// of a view and a projection matrix. Pure functions and plain records (no state between calls).

namespace ql {

struct CalendarDate {
    int32_t year = 2011;
    int32_t dayOfYear = 1; // 1 for the first of January
    int32_t dayNumber = 0; // days from the first of January 2011 (no century exception to the leap rule)

    void setYear(int32_t value);
    void setDayOfYear(int32_t value);
    // Sets only dayNumber, from a day of the year (1 for the first of January) and a year; a year before
    // 2012 adds no whole years. Saturates at the int32 range.
    void setDayNumber(int32_t dayOfYearValue, int32_t yearValue);

private:
    void recompute();
};

struct KeyPairEntry {
    int32_t key = 0;
    int32_t subkey = 0;
    int32_t value = 0;
};

// Entries sorted ascending by key, then subkey (not owned).
struct KeyPairTable {
    int32_t count = 0;
    const KeyPairEntry* entries = nullptr;

    // The entry with both values; null when none (or the table is empty or unsorted around it).
    const KeyPairEntry* find(int32_t key, int32_t subkey) const;
};

// (sin(angle + 90) x 1024 x radius) / 1024 and (sin(angle) x 1024 x radius) / 1024, rounded toward zero.
int32_t circleOffsetX(int32_t angle, int32_t radius);
int32_t circleOffsetY(int32_t angle, int32_t radius);

// The margins of the view window along an axis: margin B when moving forward without the flag or backward
// with it, else margin A.
struct ViewWindowMargins {
    int32_t marginA = 2;
    int32_t marginB = 4;
};
// The window start that keeps position p inside the window [s, e) moving in direction dir (+1 or -1).
int32_t clampWindowStart(int32_t p, int32_t dir, int32_t s, int32_t e, bool flag,
                         const ViewWindowMargins& margins = ViewWindowMargins());

// 0xRRGGBB into three channels of 0 to 1.
void unpackRgb(uint32_t colour, float& r, float& g, float& b);

// Microseconds from start to end ticks of the game clock (0 when end is before start).
float elapsedMicrosecondsF(int64_t start, int64_t end);

// The parameters of a camera: the view matrix V (translation in the fourth row) and the projection P,
// both 4 x 4 row-major. right, up, forward (the negated third column) and the position; the vertical
// field of view in radians and the aspect ratio. A projection that is not perspective (P33 not 0) is
// reported; the extraction goes on. Always true.
struct CameraParameters {
    float position[3] = {0, 0, 0};
    float right[3] = {0, 0, 0};
    float up[3] = {0, 0, 0};
    float forward[3] = {0, 0, 0};
    float fov = 0.0f;
    float aspect = 0.0f;
};
bool extractCameraParameters(const float view[16], const float projection[16], CameraParameters& out);

// A frame's time as the frame steps use it: 0 for a negative or not-finite time, at most maxSeconds.
float clampedFrameSeconds(float dt, float maxSeconds);

} // namespace ql
