/*
 * A set of free functions for bit fiddling, integer roots and distances, small float conversions,
 * memory copies and packed colours. They share no mutable state; results depend on the arguments
 * and, for the roots, on a square-root table built at compile time. isqrt and isqrt64 take a table
 * estimate, refine it and correct it by at most one, and intDistance builds on isqrt. Float to
 * integer conversions go through helpers that clamp first, because converting an out-of-range
 * float is undefined.
 */
#include "core/BitUtils.h"

#include <array>
#include <climits>
#include <cmath>
#include <cstring>

namespace ql {

namespace {

// Initial square-root estimates: entry i is floor(sqrt(256 i)), the square root of i in 4.4 fixed point.
constexpr std::array<int32_t, 256> makeSqrtTable() {
    std::array<int32_t, 256> t{};
    int32_t r = 0;
    for (int32_t i = 0; i < 256; ++i) {
        // The roots never decrease with i, so r carries on from the previous entry instead of
        // restarting; entry 2 is 22, since 22 * 22 = 484 and 23 * 23 = 529 passes 512.
        while ((r + 1) * (r + 1) <= 256 * i) {
            ++r;
        }
        t[i] = r;
    }
    return t;
}

constexpr std::array<int32_t, 256> kSqrtTable = makeSqrtTable();

// Float to unsigned 32-bit toward zero; negatives and NaN give 0, values beyond the range the maximum.
inline uint32_t toUnsigned(float x) {
    // Written as a negated comparison because every ordered comparison with NaN is false, which
    // sends NaN to 0.
    if (!(x > 0.0f)) {
        return 0;
    }
    if (x >= 4294967296.0f) {
        return UINT32_MAX;
    }
    return static_cast<uint32_t>(x);
}

inline uint32_t channelByte(float v) {
    // Clamped to [0, 1] so that the product stays within one byte; NaN counts as 0.
    if (!(v > 0.0f)) {
        return 0;
    }
    if (v > 1.0f) {
        v = 1.0f;
    }
    // The fraction is dropped, not rounded: 0.5 gives 127.
    return static_cast<uint32_t>(v * 255.0f);
}

// c * c > a, without overflow.
inline bool squareExceeds(int64_t c, int64_t a) {
    const __int128 square = static_cast<__int128>(c) * c;
    return square > a;
}

} // namespace

// ---- Bit operations

uint32_t popCount32(uint32_t x) {
    // Counts are built up side by side: after this line each 2-bit field holds its own count
    // (binary 11 becomes 3 - 1 = 2), then fields of 4 and 8 bits. The final multiplication adds
    // the four byte counts into the top byte.
    x = x - ((x >> 1) & 0x55555555u);
    x = (x & 0x33333333u) + ((x >> 2) & 0x33333333u);
    x = (x + (x >> 4)) & 0x0F0F0F0Fu;
    return (x * 0x01010101u) >> 24;
}

uint32_t popCount64(uint64_t x) {
    return popCount32(static_cast<uint32_t>(x)) + popCount32(static_cast<uint32_t>(x >> 32));
}

namespace {

// Moves bit i to bit 2i by halving the group size at each step, leaving zeros between: binary 101
// becomes 10001. gatherBits16 runs the steps backwards and ignores odd bits.
inline uint32_t spreadBits16(uint32_t x) {
    x &= 0xFFFFu;
    x = (x | (x << 8)) & 0x00FF00FFu;
    x = (x | (x << 4)) & 0x0F0F0F0Fu;
    x = (x | (x << 2)) & 0x33333333u;
    x = (x | (x << 1)) & 0x55555555u;
    return x;
}

inline uint32_t gatherBits16(uint32_t x) {
    x &= 0x55555555u;
    x = (x | (x >> 1)) & 0x33333333u;
    x = (x | (x >> 2)) & 0x0F0F0F0Fu;
    x = (x | (x >> 4)) & 0x00FF00FFu;
    x = (x | (x >> 8)) & 0x0000FFFFu;
    return x;
}

} // namespace

void interleaveBits16(uint32_t a, uint32_t b, uint32_t& out) {
    // a lands on the odd bits and b on the even ones, so a = 3, b = 0 gives 10.
    out = (spreadBits16(a) << 1) | spreadBits16(b);
}

void deinterleaveBits16(uint32_t m, uint32_t& odd, uint32_t& even) {
    odd = gatherBits16(m >> 1);
    even = gatherBits16(m);
}

int32_t rotateLeft32(int32_t x, int c) {
    const auto u = static_cast<uint32_t>(x);
    const int s = c & 31;
    // Count 0 is kept apart because a shift by 32 is undefined. Masking also makes a negative
    // count rotate right: -1 acts as 31.
    return static_cast<int32_t>(s == 0 ? u : (u << s) | (u >> (32 - s)));
}

uint64_t rotateLeft32In64(uint64_t x, int s) {
    if (s <= 0) {
        return x;
    }
    if (s > 32) {
        s = 32;
    }
    // For an x that fits 32 bits, the low half of the result is the rotated word, but bits pushed
    // out also stay in the upper half: 0x80000001 by 4 gives 0x800000018.
    return (x << s) | ((x & 0xFFFFFFFFull) >> (32 - s));
}

bool isPowerOfTwo(int32_t x) {
    const auto u = static_cast<uint32_t>(x);
    // OR and XOR agree when u and u - 1 share no bit, which holds just for a single set bit. As
    // the test is unsigned, -2^31 counts as a power of two.
    return u != 0 && (u | (u - 1)) == (u ^ (u - 1));
}

int32_t wordsForBits(int32_t n) {
    return (n >> 5) + ((n & 31) != 0 ? 1 : 0);
}

uint32_t* assignBits(uint32_t& word, uint32_t mask, bool flag) {
    word = flag ? (word | mask) : (word & ~mask);
    return &word;
}

bool hasAnyBit(uint32_t word, uint32_t mask) {
    return (word & mask) != 0;
}

uint32_t moveBit(uint32_t x, int b, int c) {
    b &= 31;
    c &= 31;
    const uint32_t bit = x & (1u << b);
    const uint32_t moved = b > c ? bit >> (b - c) : bit << (c - b);
    // Only the low byte survives, so a target position above 7 gives 0.
    return moved & 0xFFu;
}

bool isAligned4(uintptr_t x) {
    return (x & 3) == 0;
}

uint32_t unpack10Low(uint32_t packed) {
    return packed & 0x3FFu;
}

uint32_t unpack10Mid(uint32_t packed) {
    return (packed >> 10) & 0x3FFu;
}

uint32_t unpack10High(uint32_t packed) {
    return (packed >> 20) & 0x3FFu;
}

int64_t joinHighLow(int32_t high, int32_t low) {
    const uint64_t h = static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32;
    const auto l = static_cast<uint64_t>(static_cast<int64_t>(low));
    return static_cast<int64_t>(h | l);
}

void swapHalves(uint64_t x, uint64_t& out) {
    out = (x << 32) | (x >> 32);
}

// ---- Integer arithmetic

int32_t absDiff(int32_t a, int32_t b) {
    const uint32_t d = static_cast<uint32_t>(a) - static_cast<uint32_t>(b);
    const uint32_t magnitude = static_cast<int32_t>(d) < 0 ? 0u - d : d;
    return static_cast<int32_t>(magnitude);
}

int32_t compare3(int32_t a, int32_t b) {
    return a > b ? 1 : (a < b ? -1 : 0);
}

int32_t powInt(int32_t base, int32_t exponent) {
    uint32_t result = 1;
    auto b = static_cast<uint32_t>(base);
    // Squares the base once per exponent bit: 3 to the 5th multiplies 3 by 81 for 243. A negative
    // exponent gives 1, and overflow wraps modulo 2^32.
    for (uint32_t e = exponent < 0 ? 0u : static_cast<uint32_t>(exponent); e != 0; e >>= 1) {
        if (e & 1) {
            result *= b;
        }
        b *= b;
    }
    return static_cast<int32_t>(result);
}

int32_t clampToByte(int32_t x) {
    return x < 0 ? 0 : (x > 255 ? 255 : x);
}

bool isWithin(const int32_t* reference, int32_t value, int32_t tolerance) {
    // The 64-bit difference cannot overflow; a negative tolerance matches nothing.
    const int64_t d = static_cast<int64_t>(value) - *reference;
    return d >= -static_cast<int64_t>(tolerance) && d <= tolerance;
}

void subtractFloorZero(uint32_t amount, uint32_t* values, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        values[i] = values[i] < amount ? 0 : values[i] - amount;
    }
}

int isqrt(int a) {
    const auto& t = kSqrtTable;
    if (a < 0) {
        return -1;
    }
    if (a < 256) {
        return t[a] >> 4;
    }
    if (a < 65536) {
        int c;
        if (a < 1024) {
            c = t[a >> 2] >> 3;
        } else if (a < 4096) {
            c = t[a >> 4] >> 2;
        } else if (a < 16384) {
            c = t[a >> 6] >> 1;
        } else {
            c = t[a >> 8];
        }
        // The shifted estimate can be one too low, so the next integer is tried: 289 looks up 16
        // and is raised to 17.
        return (c + 1) * (c + 1) <= a ? c + 1 : c;
    }
    if (a < (1 << 24)) {
        int c;
        if (a < (1 << 18)) {
            c = t[a >> 10] << 1;
        } else if (a < (1 << 20)) {
            c = t[a >> 12] << 2;
        } else if (a < (1 << 22)) {
            c = t[a >> 14] << 3;
        } else {
            c = t[a >> 16] << 4;
        }
        // One Newton step, then a correction downwards. For 1000000 the table gives 996, a / c is
        // 1004, and (997 + 1004) >> 1 is 1000.
        const int d = ((c | 1) + a / c) >> 1;
        return squareExceeds(d, a) ? d - 1 : d;
    }
    if (a == INT_MAX) {
        // Kept on purpose: callers treat this value as "too far" (see intDistance).
        return 65535;
    }
    int c;
    if (a < (1 << 26)) {
        c = t[a >> 18] << 5;
    } else if (a < (1 << 28)) {
        c = t[a >> 20] << 6;
    } else if (a < (1 << 30)) {
        c = t[a >> 22] << 7;
    } else {
        c = t[a >> 24] << 8;
    }
    // From 2^24 upwards the estimate is coarser in absolute terms, so two Newton steps are taken.
    c = ((c | 1) + a / c) >> 1;
    const int d = (c + a / c + 1) >> 1;
    return squareExceeds(d, a) ? d - 1 : d;
}

int64_t isqrt64(int64_t a) {
    const auto& t = kSqrtTable;
    if (a < 0) {
        return -1;
    }
    if (a <= 1) {
        return a;
    }
    if (a < 256) {
        return t[static_cast<size_t>(a)] >> 4;
    }
    int m = 1;
    // Finds the m for which a >> 2m fits the 256-entry table. Entries are scaled by 16, so the
    // shift back is m - 4, to the right when m is below 4; 1000000 gives m = 6 and 249 << 2 = 996.
    while ((a >> (2 * (m - 1))) > 1023) {
        ++m;
    }
    int64_t c = t[static_cast<size_t>(a >> (2 * m))];
    if (m < 4) {
        c >>= 4 - m;
    } else if (m > 4) {
        c <<= m - 4;
    }
    if (a < 65536) {
        return squareExceeds(c + 1, a) ? c : c + 1;
    }
    c = (c + a / c + 1) >> 1;
    if (a >= (int64_t(1) << 24)) {
        c = (c + a / c + 1) >> 1;
    }
    return squareExceeds(c, a) ? c - 1 : c;
}

int intDistance(const int point[2], int x, int y) {
    // 46340 is the largest integer whose square fits an int, so each square passes on its own and
    // just the sum needs the test below.
    constexpr int kLimit = 46340;
    constexpr int kTooFar = 65535; // isqrt(2,147,483,647)
    const int64_t dx = static_cast<int64_t>(x) - point[0];
    if (dx < -kLimit || dx > kLimit) {
        return kTooFar;
    }
    const int64_t dy = static_cast<int64_t>(y) - point[1];
    if (dy < -kLimit || dy > kLimit) {
        return kTooFar;
    }
    const int64_t dx2 = dx * dx;
    const int64_t dy2 = dy * dy;
    if (dy2 >= INT_MAX - dx2) {
        return kTooFar;
    }
    return isqrt(static_cast<int>(dx2 + dy2));
}

// ---- Float operations

bool countDown(float& value, float step) {
    value -= step;
    // Reaching exactly zero does not count as expired; the value must drop below it.
    return value < 0.0f;
}

void scaleWithDeadZone(float& value, float factor, float threshold) {
    const float x = value * factor;
    value = std::fabs(x) < threshold ? 0.0f : x;
}

// The result lies in 1 .. 2047 and is never 0: 0.5 gives 1024, 1.0 gives 2047, and zero, negatives
// and NaN give 1.
void unitToFixed11(uint16_t& out, float x) {
    uint32_t n = toUnsigned(x * 2048.0f);
    if (n > 2047) {
        n = 2047;
    }
    if (n == 0) {
        n = 1;
    }
    out = static_cast<uint16_t>(n);
}

// ---- Memory copying

CopyPositions copyBytesRoundedUp(uint8_t* destination, const uint8_t* source, int32_t n) {
    if (n <= 0) {
        return {destination, source};
    }
    // Counts of zero or less are filtered out first, since a negative one would turn into a huge
    // unsigned length.
    return copyBytesRoundedUp(destination, source, static_cast<uint32_t>(n));
}

CopyPositions copyBytesRoundedUp(uint8_t* destination, const uint8_t* source, uint32_t n) {
    if (n == 0) {
        return {destination, source};
    }
    // Whole 4-byte groups are copied, so n = 5 reads and writes 8 bytes and both buffers must have
    // that room.
    const size_t count = (static_cast<size_t>(n - 1) / 4 + 1) * 4;
    for (size_t i = 0; i < count; ++i) {
        destination[i] = source[i];
    }
    return {destination, source + count};
}

uint32_t* copyWordsRoundedUp(uint32_t* destination, const void* source, uint32_t n) {
    if (n == 0) {
        return destination;
    }
    const size_t words = static_cast<size_t>(n - 1) / 4 + 1;
    // Needs the same rounded-up room, and memcpy requires that the two ranges do not overlap.
    std::memcpy(destination, source, words * 4);
    return destination + words;
}

void copyBlocks16(void* destination, const void* source, uint32_t count) {
    std::memcpy(destination, source, static_cast<size_t>(count) * 16);
}

void copyBytesBackward(uint8_t* destination, int32_t destinationOffset, const uint8_t* source,
                       int32_t sourceOffset, int32_t n) {
    uint8_t* d = destination + destinationOffset;
    const uint8_t* s = source + sourceOffset;
    // Copying from the end lets the destination overlap the source at a higher address, where a
    // forward copy would overwrite bytes not yet read.
    for (int32_t i = n - 1; i >= 0; --i) {
        d[i] = s[i];
    }
}

// ---- Colours

uint32_t packArgb(float r, float g, float b, float a) {
    return channelByte(a) << 24 | channelByte(r) << 16 | channelByte(g) << 8 | channelByte(b);
}

uint32_t packArgbRecord(const ColorFloats& color) {
    return packArgb(color.r, color.g, color.b, color.a);
}

void unpackArgb255(uint32_t argb, float out[4]) {
    out[0] = static_cast<float>((argb >> 16) & 0xFF);
    out[1] = static_cast<float>((argb >> 8) & 0xFF);
    out[2] = static_cast<float>(argb & 0xFF);
    out[3] = static_cast<float>(argb >> 24);
}

void unpackBytes01(uint32_t word, float out[4]) {
    for (int i = 0; i < 4; ++i) {
        // Goes from the lowest byte up, so an ARGB word comes out as blue, green, red, alpha,
        // unlike unpackArgb255.
        out[i] = static_cast<float>((word >> (8 * i)) & 0xFF) / 255.0f;
    }
}

uint32_t swapRedBlue(uint32_t word) {
    return (word & 0xFF00FF00u) | ((word >> 16) & 0xFFu) | ((word & 0xFFu) << 16);
}

uint32_t toGreyscale(uint32_t argb) {
    const uint32_t red = (argb >> 16) & 0xFF;
    const uint32_t green = (argb >> 8) & 0xFF;
    const uint32_t blue = argb & 0xFF;
    // The weights add up to 100, so white stays 255 and no channel can exceed a byte.
    const uint32_t grey = (30 * red + 59 * green + 11 * blue) / 100;
    return (argb & 0xFF000000u) | grey << 16 | grey << 8 | grey;
}

uint32_t ColorGradient::colorAt(int32_t position) const {
    if (stops.empty()) {
        return 0xFFFFFFFFu;
    }
    if (stops.front().position >= position) {
        return stops.front().color;
    }
    if (stops.back().position <= position) {
        return stops.back().color;
    }
    // Expects stops in ascending position. The checks above leave a position strictly between the
    // first and last stop, so the search ends within the list, and lo lies strictly below hi,
    // which keeps the divisor from being zero.
    size_t i = 1;
    while (stops[i].position < position) {
        ++i;
    }
    const ColorStop& lo = stops[i - 1];
    const ColorStop& hi = stops[i];
    const float t = static_cast<float>(static_cast<int64_t>(position) - lo.position) /
                    static_cast<float>(static_cast<int64_t>(hi.position) - lo.position);
    uint32_t result = 0;
    // Blends the four bytes alike, alpha included. Halfway between 0x00000000 and 0xFFFFFFFF each
    // byte is 127.5 cut to 127, giving 0x7F7F7F7F.
    for (int shift = 0; shift < 32; shift += 8) {
        const float l = static_cast<float>((lo.color >> shift) & 0xFF) / 255.0f;
        const float h = static_cast<float>((hi.color >> shift) & 0xFF) / 255.0f;
        const float c = std::fma(h - l, t, l);
        const uint32_t byte = c < 0.0f ? 0u : toUnsigned(std::fmin(c, 1.0f) * 255.0f);
        result |= (byte & 0xFF) << shift;
    }
    return result;
}

} // namespace ql
