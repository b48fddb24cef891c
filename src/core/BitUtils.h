#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Small stateless helpers on integers, bit fields, floats and packed colours, and the integer square
// root with the integer distance built on it. Every function is pure (or writes only through its
// arguments) and safe from any thread.

namespace ql {

// ---- Bit operations

uint32_t popCount32(uint32_t x);
uint32_t popCount64(uint64_t x);
// Morton code: bit i of a goes to bit 2i + 1, bit i of b to bit 2i (low 16 bits of each).
void interleaveBits16(uint32_t a, uint32_t b, uint32_t& out);
// The odd-position bits of m into `odd`, the even-position ones into `even`.
void deinterleaveBits16(uint32_t m, uint32_t& odd, uint32_t& even);
// x rotated left by c (0..31; taken modulo 32).
int32_t rotateLeft32(int32_t x, int c);
// (x << s) | ((low 32 bits of x) >> (32 - s)) for s in 0..32 (larger counts are taken as 32).
uint64_t rotateLeft32In64(uint64_t x, int s);
// Exactly one bit set (true for -2147483648).
bool isPowerOfTwo(int32_t x);
// Number of 32-bit words holding n bits.
int32_t wordsForBits(int32_t n);
// Sets (flag) or clears the mask's bits in word; returns the word's address.
uint32_t* assignBits(uint32_t& word, uint32_t mask, bool flag);
bool hasAnyBit(uint32_t word, uint32_t mask);
// Bit b of x moved to position c (both 0..31), limited to 8 bits.
uint32_t moveBit(uint32_t x, int b, int c);
bool isAligned4(uintptr_t x);
uint32_t unpack10Low(uint32_t packed);
uint32_t unpack10Mid(uint32_t packed);
uint32_t unpack10High(uint32_t packed);
// (high << 32) | the sign-extended low word.
int64_t joinHighLow(int32_t high, int32_t low);
// The two 32-bit halves exchanged.
void swapHalves(uint64_t x, uint64_t& out);

// ---- Integer arithmetic

constexpr int min(int a, int b) { return b < a ? b : a; }
constexpr int max(int a, int b) { return b > a ? b : a; } // the first argument when equal
// low when value <= low, else the smaller of value and high (low wins when low > high).
constexpr int clamp(int value, int low, int high) { return value <= low ? low : min(value, high); }
// Only ints: a call with floats or 64-bit values inside namespace ql must not narrow silently to these.
template <typename T> int min(T, T) = delete;
template <typename T> int max(T, T) = delete;
template <typename T> int clamp(T, T, T) = delete;

constexpr int32_t minInt(int32_t a, int32_t b) { return min(a, b); }
constexpr int32_t maxInt(int32_t a, int32_t b) { return max(a, b); }
constexpr int64_t minInt64(int64_t a, int64_t b) { return b < a ? b : a; }
constexpr int64_t maxInt64(int64_t a, int64_t b) { return b > a ? b : a; }
// The value clamped to the int32_t range.
constexpr int32_t saturateToInt32(int64_t value) {
    return static_cast<int32_t>(minInt64(maxInt64(value, INT32_MIN), INT32_MAX));
}
// abs(a - b) in wrapping 32-bit arithmetic.
int32_t absDiff(int32_t a, int32_t b);
// 1 when a > b, -1 when a < b, 0 when equal.
int32_t compare3(int32_t a, int32_t b);
// base to the power exponent (>= 0), wrapping; exponent 0 gives 1.
int32_t powInt(int32_t base, int32_t exponent);
int32_t clampToByte(int32_t x);
// abs(value - *reference) <= tolerance.
bool isWithin(const int32_t* reference, int32_t value, int32_t tolerance);
// Each value becomes value - amount, or 0 when value < amount.
void subtractFloorZero(uint32_t amount, uint32_t* values, int32_t count);

// Integer square root rounded down; -1 for a negative argument. isqrt(2,147,483,647) is 65,535, a value
// callers take as "too far".
int isqrt(int a);
// The same method on 64-bit values (46,340 for 2,147,483,647); -1 for a negative argument. Exact below
// 2^31; for very large values the result can lie a few units above the rounded-down root.
int64_t isqrt64(int64_t a);
// isqrt(dx² + dy²) from point to (x, y); 65,535 when the points are too far apart for 32-bit squares.
int intDistance(const int point[2], int x, int y);

// ---- Float operations

// Stores value - step; true when the new value is below 0.
bool countDown(float& value, float step);
// value * factor, or 0 when its magnitude is below threshold.
void scaleWithDeadZone(float& value, float factor, float threshold);
// x * 2048 truncated (negatives and NaN to 0), limited to 2047, 0 raised to 1: the result is 1..2047.
void unitToFixed11(uint16_t& out, float x);

// ---- Memory copying (regions must not overlap unless stated)

struct CopyPositions {
    uint8_t* destination;
    const uint8_t* source; // the source position after the copy
};
// Copies n rounded up to a multiple of 4 bytes, byte by byte; n <= 0 copies nothing.
CopyPositions copyBytesRoundedUp(uint8_t* destination, const uint8_t* source, int32_t n);
// The same with an unsigned count; only 0 copies nothing.
CopyPositions copyBytesRoundedUp(uint8_t* destination, const uint8_t* source, uint32_t n);
// Copies ceil(n / 4) words (source may be unaligned); n = 0 copies nothing. Returns the destination
// position after the last word.
uint32_t* copyWordsRoundedUp(uint32_t* destination, const void* source, uint32_t n);
// Copies count 16-byte blocks.
void copyBlocks16(void* destination, const void* source, uint32_t count);
// Copies n bytes, last first, so that an overlapping move to a higher address is safe; n <= 0 copies nothing.
void copyBytesBackward(uint8_t* destination, int32_t destinationOffset, const uint8_t* source,
                       int32_t sourceOffset, int32_t n);

// ---- Colours

struct ColorFloats {
    float r = 0;
    float g = 0;
    float b = 0;
    float a = 0;
};

// 0xAARRGGBB from components in [0, 1]; each component is clamped to [0, 1] first (NaN counts as 0),
// so that no channel overflows into its neighbour.
uint32_t packArgb(float r, float g, float b, float a);
uint32_t packArgbRecord(const ColorFloats& color);
// (r, g, b, a) of 0xAARRGGBB as floats 0..255.
void unpackArgb255(uint32_t argb, float out[4]);
// Bytes 0 (least significant) to 3, each divided by 255.
void unpackBytes01(uint32_t word, float out[4]);
// Bytes 0 and 2 exchanged (ARGB <-> ABGR).
uint32_t swapRedBlue(uint32_t word);
// Alpha kept; red, green and blue become (30 red + 59 green + 11 blue) / 100.
uint32_t toGreyscale(uint32_t argb);

struct ColorStop {
    int32_t position = 0;
    uint32_t color = 0;
    uint32_t extra = 0; // carried with the stop; not read by colorAt
};

// Colour stops in ascending order of position.
struct ColorGradient {
    std::vector<ColorStop> stops;

    // 0xFFFFFFFF without stops; the first (last) colour at or before the first (after the last) stop;
    // between two stops each byte is interpolated on its own.
    uint32_t colorAt(int32_t position) const;
};

} // namespace ql
