/*
 * Small stateless helpers for the view, apart from CalendarDate, which recomputes its day number
 * whenever its year or day changes. They cover table lookup, circle offsets, window placement,
 * colour unpacking, elapsed time, camera values and frame time. Several return 0 or null for input
 * they cannot use.
 */
#include "battle_view/state/ViewUtilities.h"

#include <algorithm>
#include <cmath>

#include "core/BattleRandom.h"
#include "core/Log.h"
#include "core/Time.h"

namespace ql {

void CalendarDate::setYear(int32_t value) {
    year = value;
    recompute();
}

void CalendarDate::setDayOfYear(int32_t value) {
    dayOfYear = value;
    recompute();
}

void CalendarDate::recompute() { setDayNumber(dayOfYear, year); }

// Day 1 of 2011 is number 0. Day 1 of 2013 gives 0 + 365 + 366 = 731. Only dayNumber is written;
// the year and dayOfYear fields stay as they are.
void CalendarDate::setDayNumber(int32_t dayOfYearValue, int32_t yearValue) {
    int64_t days = static_cast<int64_t>(dayOfYearValue) - 1;
    // Years are bounded so that the count cannot overflow (a date beyond year 9999 counts as 9999).
    const int32_t last = std::min(yearValue, 9999);
    for (int32_t y = 2011; y < last; ++y) {
        days += (y % 4 == 0) ? 366 : 365;
    }
    dayNumber = static_cast<int32_t>(std::clamp<int64_t>(days, INT32_MIN, INT32_MAX));
}

namespace {

bool before(const KeyPairEntry& e, int32_t key, int32_t subkey) {
    return e.key < key || (e.key == key && e.subkey < subkey);
}

bool same(const KeyPairEntry& e, int32_t key, int32_t subkey) { return e.key == key && e.subkey == subkey; }

} // namespace

// Binary search that needs the entries sorted by key, then subkey. Both ends are compared
// beforehand because the loop only looks strictly between lo and hi.
const KeyPairEntry* KeyPairTable::find(int32_t key, int32_t subkey) const {
    if (count <= 0 || entries == nullptr || key < entries[0].key || key > entries[count - 1].key) {
        return nullptr;
    }
    if (same(entries[count - 1], key, subkey)) {
        return &entries[count - 1];
    }
    if (same(entries[0], key, subkey)) {
        return &entries[0];
    }
    int32_t lo = 0;
    int32_t hi = count - 1;
    for (;;) {
        const int32_t mid = lo + (hi - lo) / 2;
        // No entry is left between the bounds. With five entries and a pair missing between the
        // first two, mid goes 2, 1, 0 and stops here.
        if (mid == lo || mid == hi) {
            return nullptr;
        }
        const KeyPairEntry& e = entries[mid];
        if (same(e, key, subkey)) {
            return &e;
        }
        if (before(e, key, subkey)) {
            lo = mid;
        } else {
            hi = mid;
        }
    }
}

// The sine of angle + 90 degrees is the cosine. The product is taken in 64 bits, and dividing by
// 1024 removes fixedSin's scale, rounding toward zero.
int32_t circleOffsetX(int32_t angle, int32_t radius) {
    return static_cast<int32_t>(static_cast<int64_t>(fixedSin(angle + 90)) * radius / 1024);
}

int32_t circleOffsetY(int32_t angle, int32_t radius) {
    return static_cast<int32_t>(static_cast<int64_t>(fixedSin(angle)) * radius / 1024);
}

int32_t clampWindowStart(int32_t p, int32_t dir, int32_t s, int32_t e, bool flag, const ViewWindowMargins& margins) {
    const int32_t m = ((dir == 1 && !flag) || (dir == -1 && flag)) ? margins.marginB : margins.marginA;
    // With dir -1, p 10, s 50 and a margin of 5, the start moves back by 35 to 15, which is p plus
    // the margin.
    if (s > p) {
        return s + dir * std::max(0, s - (m + p));
    }
    if (e - s > p) {
        return s;
    }
    // With dir -1, s 0, e 100 and a margin of 5, p 104 leaves the start alone, 105 moves it to 1
    // and 120 to 16.
    return s - dir * std::max(0, p - (e - s + m) + 1);
}

void unpackRgb(uint32_t colour, float& r, float& g, float& b) {
    r = static_cast<float>((colour >> 16) & 0xFF) / 255.0f;
    g = static_cast<float>((colour >> 8) & 0xFF) / 255.0f;
    b = static_cast<float>(colour & 0xFF) / 255.0f;
}

float elapsedMicrosecondsF(int64_t start, int64_t end) {
    if (end <= start) {
        return 0.0f;
    }
    const TickTimebase base = tickTimebase();
    if (base.denom == 0) {
        return 0.0f;
    }
    // Multiplying before dividing keeps the fraction: 2 ticks at 125/3 give 83 nanoseconds, where
    // dividing first would give 0. The 128-bit type holds the large product.
    const unsigned __int128 nanoseconds =
        static_cast<unsigned __int128>(static_cast<uint64_t>(end - start)) * base.numer / base.denom;
    return static_cast<float>(static_cast<double>(nanoseconds) / 1000.0);
}

bool extractCameraParameters(const float v[16], const float p[16], CameraParameters& out) {
    if (p[15] != 0.0f) {
        reportError("Camera: the projection is not a perspective projection", false);
    }
    for (int i = 0; i < 3; ++i) {
        out.right[i] = v[i * 4 + 0];
        out.up[i] = v[i * 4 + 1];
        out.forward[i] = -v[i * 4 + 2];
    }
    const float t[3] = {v[12], v[13], v[14]};
    for (int i = 0; i < 3; ++i) {
        // Inverts the view's translation, which holds for a rotation without scale. The third term
        // uses the unnegated axis, not forward.
        out.position[i] = -(t[0] * out.right[i] + t[1] * out.up[i] + t[2] * v[i * 4 + 2]);
    }
    // The angle is in radians: p[5] of 1 gives 2 x atan(1), a right angle.
    out.fov = p[5] != 0.0f ? 2.0f * std::atan(1.0f / p[5]) : 0.0f;
    out.aspect = p[0] != 0.0f ? p[5] / p[0] : 0.0f;
    return true;
}

float clampedFrameSeconds(float dt, float maxSeconds) {
    // The negated comparison also turns a NaN limit into 0.
    if (!std::isfinite(dt) || dt <= 0.0f || !(maxSeconds > 0.0f)) {
        return 0.0f;
    }
    return std::min(dt, maxSeconds);
}

} // namespace ql
