#include "data/ProjectileFlight.h"

#include <climits>

#include "core/BitUtils.h"

namespace ql {

namespace {

// Truncating division; a zero divisor gives 0 (and so does the one quotient that does not fit).
int64_t divide(int64_t a, int64_t b) {
    if (b == 0 || (b == -1 && a == INT64_MIN)) {
        return 0;
    }
    return a / b;
}

float largerOf(float a, float b) {
    return a > b ? a : b;
}

// Truncation toward zero of a float, limited so that the conversion is defined (NaN gives 0).
int64_t truncateFloat(float value) {
    constexpr float kLimit = 1.0e12f;
    if (!(value == value)) {
        return 0;
    }
    if (value >= kLimit) {
        return static_cast<int64_t>(kLimit);
    }
    if (value <= -kLimit) {
        return -static_cast<int64_t>(kLimit);
    }
    return static_cast<int64_t>(value);
}

int32_t toInt32(int64_t value) {
    return static_cast<int32_t>(value); // modulo 2^32
}

// The 32-bit integers of the flight: +, - and * wrap around modulo 2^32 (each is formed in 64 bits and
// wrapped), / truncates toward zero and a zero divisor gives 0, so that no data value makes an operation
// undefined and every platform gives the same result.
struct I {
    int32_t v;
    I(int32_t value) : v(value) {} // NOLINT: converts like an int
    friend I operator+(I a, I b) { return toInt32(static_cast<int64_t>(a.v) + b.v); }
    friend I operator-(I a, I b) { return toInt32(static_cast<int64_t>(a.v) - b.v); }
    friend I operator*(I a, I b) { return toInt32(static_cast<int64_t>(a.v) * b.v); }
    friend I operator/(I a, I b) {
        if (b.v == 0) {
            return 0;
        }
        return b.v == -1 ? toInt32(-static_cast<int64_t>(a.v)) : a.v / b.v; // INT_MIN / -1 wraps
    }
    friend bool operator<(I a, I b) { return a.v < b.v; }
    friend bool operator>(I a, I b) { return a.v > b.v; }
    friend bool operator>=(I a, I b) { return a.v >= b.v; }
};

I larger(I a, I b) {
    return a.v > b.v ? a : b;
}

} // namespace

int32_t flightLength(int64_t dx, int64_t dy) {
    constexpr int64_t kLimit = 46340;
    constexpr int32_t kTooFar = 65535; // isqrt(2,147,483,647)
    // Tested before squaring, so the products cannot overflow. Two differences of 32,768 pass
    // here, but their squares sum to 2^31 and the next test catches them.
    if (dx < -kLimit || dx > kLimit || dy < -kLimit || dy > kLimit) {
        return kTooFar;
    }
    const int64_t squares = dx * dx + dy * dy;
    if (squares >= INT_MAX) {
        return kTooFar;
    }
    return isqrt(static_cast<int>(squares));
}

void launchPointToward(int64_t x, int64_t y, int64_t tx, int64_t ty, int64_t offset, int64_t& outX, int64_t& outY) {
    int64_t dx = tx - x;
    int64_t dy = ty - y;
    const int64_t length = flightLength(dx, dy);
    if (length != 0) {
        // Multiplied before dividing to keep precision: toward (300, 400) from the origin, offset
        // 50 gives (30, 40).
        dx = dx * offset / length;
        dy = dy * offset / length;
    }
    outX = x + dx;
    outY = y + dy;
}

int32_t flightPosition(const ProjectileFlightValues& row, const ProjectileFlight& flight, int32_t tick, IntPoint& out) {
    const I sx = flight.startX;
    const I sy = flight.startY;
    const I tx = flight.targetX;
    const I ty = flight.targetY;
    const I base = flight.baseHeight;
    const I p = row.flightParam;

    // 1. The vector to the target.
    const I dx = tx - sx;
    const I dy = ty - sy;
    const I dist = larger(1, flightLength(dx.v, dy.v));

    I height = 0;
    if (tick > flight.endTick) {
        // 2. Landed.
        out.set(flight.targetX, flight.targetY);
        height = row.arc != 0 ? I(0) : base;
    } else {
        I elapsed = I(tick) - flight.startTick;
        I duration = I(flight.endTick) - flight.startTick;
        if (p < 1) {
            // 3. Straight flight from the start to the target.
            if (row.kindCode == kFlightKindDelayed) {
                // The delay comes off both times: with 25 ticks and a delay of 5, the projectile
                // is still at the start after 3 ticks and halfway after 15.
                elapsed = larger(0, elapsed - row.delayTicks);
                duration = larger(1, duration - row.delayTicks);
            }
            // Each weighted term is truncated separately, so merging the divisions would change
            // positions: halfway from 101 to 101 over 2 ticks gives 50 + 50 = 100.
            out.set((elapsed * tx / duration + (duration - elapsed) * sx / duration).v,
                    (elapsed * ty / duration + (duration - elapsed) * sy / duration).v);
            height = row.arc != 0 ? base * (duration - elapsed) / duration : base;
        } else {
            // 4. Flight towards a point past the target (the overshoot point e).
            const I f = elapsed * 1000 / duration;
            const I v = p * 10;
            const I b = I(1000) - v;
            const I k = v * dist / 1500;
            const I ex = tx + k * dx / dist;
            const I ey = ty + k * dy / dist;
            if (f > b) {
                // 5. Final phase: on the ground, slowing down.
                height = 0;
                // Blends from (px, py), where the first phase ended, to (mx, my) at half the
                // earlier speed. In the example, from 0 toward 3,000, that runs from 2,805 to
                // 3,052; the landed branch then puts it on the target.
                const I px = (ex * b + v * sx) / 1000;
                const I py = (ey * b + v * sy) / 1000;
                const I mx = sx + (ex - sx) * b / 1000 + (ex - sx) * v / 2000;
                const I my = sy + (ey - sy) * b / 1000 + (ey - sy) * v / 2000;
                out.set(((px * (I(1000) - f) + mx * (f - b)) / v).v, ((py * (I(1000) - f) + my * (f - b)) / v).v);
            } else {
                out.set((((I(1000) - f) * sx + ex * f) / 1000).v, (((I(1000) - f) * sy + ey * f) / 1000).v);
                // g is the length of the first phase in ticks, over which the base height sinks to
                // 0: 17 of 20 ticks for b = 850.
                const I g = larger(1, b * duration / 1000);
                height = (I(1000) - elapsed * 1000 / g) * base / 1000;
            }
        }
    }

    // 6. The parabola of an arched flight, in single precision.
    if (row.arc != 0) {
        const float d = row.arcFlag ? 1000.0f : static_cast<float>(isqrt(dist.v)) * 40.0f;
        float c = -static_cast<float>(row.arc) / d;
        // A fixed-range flight's arc is rescaled by the length of the whole flight, on either path.
        if (row.arcFlag) {
            const float length = static_cast<float>(flightLength(dx.v, dy.v));
            const float squared = length * length;
            // Dividing by the squared length cancels the distance in the peak, so the arch is
            // equally high at any range.
            c = squared != 0.0f ? c * 2000000.0f / squared : 0.0f;
        }
        const float step = largerOf(static_cast<float>(row.speed) * 0.1f, 0.1f);
        float total = 0.0f;
        float e = 0.0f;
        if (p < 1) {
            total = static_cast<float>(flightLength(dx.v, dy.v));
            e = static_cast<float>(flightLength((I(out.x) - sx).v, (I(out.y) - sy).v)) / step;
            total = largerOf(total / step, 0.1f);
        } else {
            const I r = flightLength(dx.v, dy.v);
            // (ax, ay) lies q units before the target and splits the path into two arches. The
            // sign of dot tells which one the projectile is on: at or past the split, the arch
            // runs on to the target, otherwise it runs from the start to the split. With p = 15
            // and 3,000 units the split is at 2,700.
            const I q = r * p / 150;
            const I ax = tx - q * dx / r;
            const I ay = ty - q * dy / r;
            const I dot = (tx - ax) * (I(out.x) - ax) + (ty - ay) * (I(out.y) - ay);
            if (dot >= 0) {
                total = largerOf(static_cast<float>(flightLength((tx - ax).v, (ty - ay).v)) / step, 0.1f);
                e = static_cast<float>(flightLength((I(out.x) - ax).v, (I(out.y) - ay).v)) / step;
            } else {
                total = largerOf(static_cast<float>(flightLength((ax - sx).v, (ay - sy).v)) / step, 0.1f);
                e = static_cast<float>(flightLength((I(out.x) - sx).v, (I(out.y) - sy).v)) / step;
            }
        }
        const float ee = e * e;
        const float eec = ee * c;
        const float fc = total * c;
        const float fce = fc * e;
        // Equals 300 · c · e · (e - total), so it is 0 at both ends and peaks halfway. Without
        // arcFlag, arc 50, speed 1,000 and 2,500 units give c = -0.025, total = 25 and a peak of
        // 1,171.
        const float lift = 300.0f * (eec - fce);
        height = height + I(toInt32(truncateFloat(lift)));
    }

    // 7.
    if (height < 0) {
        return 0;
    }
    return height > kMaxFlightHeight ? kMaxFlightHeight : height.v;
}

int32_t flightDuration(const ProjectileFlightValues& row, int32_t distance, int32_t speed) {
    const int64_t x = row.arcFlag ? 18000 : static_cast<int64_t>(distance) * 20;
    const int32_t d = speed > 1 ? speed : 1;
    // Rounded to nearest: 3,000 units at speed 1,000 take 60 ticks. A fixed-range arc takes as
    // long as 900 units would.
    const float quotient = static_cast<float>(x) / static_cast<float>(d);
    const int64_t r = truncateFloat(quotient + 0.5f);
    if (r < 1) {
        return 1;
    }
    return r > INT_MAX ? INT_MAX : static_cast<int32_t>(r);
}

int32_t scaleByDistance(const ProjectileFlightValues& row, int32_t value, int32_t distance) {
    // Negated in 64 bits, since INT32_MIN has no int32 counterpart. A value of 50 at distance 600
    // gives 100, or 150 when flag20 raises the distance to an int40 of 900.
    const int64_t c = value < 0 ? -static_cast<int64_t>(value) : value;
    if (row.arcFlag) {
        return toInt32(c * 3);
    }
    int64_t m = distance;
    if (row.flag20 && row.int40 > distance) {
        m = row.int40;
    }
    return toInt32(divide(c * m, 300));
}

int32_t scaledArc(const ProjectileFlightValues& row) {
    if (row.arcFlag) {
        return row.arc / 2;
    }
    return row.int3 != 0 ? row.arc / 14 : row.arc / 10;
}

int32_t scaledArcStep(const ProjectileFlightValues& row, int32_t count, int32_t from, int32_t to) {
    const int64_t arc = scaledArc(row);
    if (count < 3 || arc == 0) {
        return 0;
    }
    // For 5 points from 0 to 300 and a scaled arc of 10, e is 3 and the step is 100 + 31 / 2 =
    // 115.
    const int64_t e = static_cast<int64_t>(count) - 2;
    return toInt32(divide(static_cast<int64_t>(to) - from, e) + divide(arc * e + 1, 2));
}

} // namespace ql
