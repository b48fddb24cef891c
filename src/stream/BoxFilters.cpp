/*
 * Shrinks pixel strips to half size by averaging each 2 x 2 block. One template, halve, walks the
 * source and passes four pixel pointers and an output pointer to a small combining function, so
 * the entry points differ just in how a pixel is split into channels. Byte channels are averaged
 * directly, while packed 5- and 6-bit fields go through lookup tables built at compile time.
 * Nothing is kept between calls.
 */
#include "stream/BoxFilters.h"

#include <array>
#include <cstddef>

namespace ql {

namespace {

constexpr uint32_t kGlRgba4444 = 0x8033;
constexpr uint32_t kGlRgba5551 = 0x8034;
constexpr uint32_t kGlRgb565 = 0x8363;

// Widening (c * 255 / max) and narrowing (max * v / 255) tables, exact floors.
template <uint32_t Max>
constexpr std::array<uint8_t, Max + 1> widenTable() {
    std::array<uint8_t, Max + 1> t{};
    for (uint32_t c = 0; c <= Max; ++c) {
        t[c] = static_cast<uint8_t>(c * 255 / Max);
    }
    return t;
}
template <uint32_t Max>
constexpr std::array<uint8_t, 256> narrowTable() {
    std::array<uint8_t, 256> t{};
    for (uint32_t v = 0; v < 256; ++v) {
        // Both tables floor, so a field need not survive the round trip: 16 of 31 widens to 131,
        // and 131 narrows to 15.
        t[v] = static_cast<uint8_t>(Max * v / 255);
    }
    return t;
}
constexpr auto kWiden5 = widenTable<31>();
constexpr auto kWiden6 = widenTable<63>();
constexpr auto kNarrow5 = narrowTable<31>();
constexpr auto kNarrow6 = narrowTable<63>();

// Reading byte by byte gives the little-endian value on a host of either byte order and needs no
// 2-byte alignment of the strip.
uint32_t loadPixel16(const uint8_t* p) { return p[0] | (uint32_t{p[1]} << 8); }

// Applies `combine` to each output pixel's four source pixels (as pointers to their bytes).
template <size_t Bytes, typename Combine>
void halve(uint32_t width, uint32_t rows, const uint8_t* src, uint8_t* dst, Combine combine) {
    if (rows < 2 || width < 2) {
        return;
    }
    const uint32_t outWidth = width / 2;
    // The stride uses the full source width even when it is odd: at width 5 two output pixels are
    // made and the fifth column is skipped, but the next row still starts 5 pixels on. Widening to
    // size_t before multiplying keeps the product out of 32-bit arithmetic.
    const size_t stride = size_t{width} * Bytes;
    for (uint32_t y = 0; y < rows / 2; ++y) {
        const uint8_t* top = src + size_t{2} * y * stride;
        const uint8_t* bottom = top + stride;
        // Output rows are packed by the halved width, so rows made from width 5 lie 2 pixels
        // apart.
        uint8_t* out = dst + size_t{y} * outWidth * Bytes;
        for (uint32_t x = 0; x < outWidth; ++x) {
            combine(top + 2 * x * Bytes, top + (2 * x + 1) * Bytes, bottom + 2 * x * Bytes,
                    bottom + (2 * x + 1) * Bytes, out + x * Bytes);
        }
    }
}

template <size_t Bytes>
void halveBytes(uint32_t width, uint32_t rows, const uint8_t* src, uint8_t* dst) {
    halve<Bytes>(width, rows, src, dst,
                 [](const uint8_t* a, const uint8_t* b, const uint8_t* c, const uint8_t* d, uint8_t* out) {
                     for (size_t i = 0; i < Bytes; ++i) {
                         // The bytes are promoted to int before adding, so the largest sum, 1020,
                         // does not wrap; the shift then floors the average.
                         out[i] = static_cast<uint8_t>((a[i] + b[i] + c[i] + d[i]) >> 2);
                     }
                 });
}

void storePixel16(uint8_t* out, uint32_t v) {
    out[0] = static_cast<uint8_t>(v);
    out[1] = static_cast<uint8_t>(v >> 8);
}

// Average of the four fields at `shift` of width `bits`, widened and narrowed through the tables.
template <typename Widen, typename Narrow>
uint32_t averageField(const uint32_t (&p)[4], int shift, uint32_t mask, const Widen& widen, const Narrow& narrow) {
    // The mask must be the last index of the widening table (31 or 63). Four widened values sum to
    // at most 1020, so sum >> 2 stays within the 256 entries of the narrowing table. Fields 31,
    // 31, 0, 0 give 510, then 127, then 15.
    uint32_t sum = 0;
    for (uint32_t v : p) {
        sum += widen[(v >> shift) & mask];
    }
    return narrow[sum >> 2];
}

} // namespace

void halveRows1(uint32_t, uint32_t width, uint32_t rows, const uint8_t* src, uint8_t* dst) {
    halveBytes<1>(width, rows, src, dst);
}

void halveRows4(uint32_t, uint32_t width, uint32_t rows, const uint8_t* src, uint8_t* dst) {
    halveBytes<4>(width, rows, src, dst);
}

void halveRows2(uint32_t glType, uint32_t width, uint32_t rows, const uint8_t* src, uint8_t* dst) {
    switch (glType) {
    case kGlRgba4444:
        halve<2>(width, rows, src, dst,
                 [](const uint8_t* a, const uint8_t* b, const uint8_t* c, const uint8_t* d, uint8_t* out) {
                     const uint32_t p[4] = {loadPixel16(a), loadPixel16(b), loadPixel16(c), loadPixel16(d)};
                     uint32_t result = 0;
                     for (int shift = 0; shift < 16; shift += 4) {
                         // Four 4-bit fields sum to at most 60, and 60 >> 2 is 15, so a result
                         // cannot spill into the neighbouring field. Fields 15, 15, 15, 0 give 45
                         // >> 2 = 11.
                         const uint32_t sum = ((p[0] >> shift) & 15) + ((p[1] >> shift) & 15) +
                                              ((p[2] >> shift) & 15) + ((p[3] >> shift) & 15);
                         result |= (sum >> 2) << shift;
                     }
                     storePixel16(out, result);
                 });
        return;
    case kGlRgba5551:
        halve<2>(width, rows, src, dst,
                 [](const uint8_t* a, const uint8_t* b, const uint8_t* c, const uint8_t* d, uint8_t* out) {
                     const uint32_t p[4] = {loadPixel16(a), loadPixel16(b), loadPixel16(c), loadPixel16(d)};
                     // Three set alpha bits give 3 >> 2 = 0 and four give 1, so a block with one
                     // transparent pixel becomes transparent.
                     const uint32_t alpha = ((p[0] & 1) + (p[1] & 1) + (p[2] & 1) + (p[3] & 1)) >> 2;
                     storePixel16(out, (averageField(p, 11, 31, kWiden5, kNarrow5) << 11) |
                                      (averageField(p, 6, 31, kWiden5, kNarrow5) << 6) |
                                      (averageField(p, 1, 31, kWiden5, kNarrow5) << 1) | alpha);
                 });
        return;
    case kGlRgb565:
        halve<2>(width, rows, src, dst,
                 [](const uint8_t* a, const uint8_t* b, const uint8_t* c, const uint8_t* d, uint8_t* out) {
                     const uint32_t p[4] = {loadPixel16(a), loadPixel16(b), loadPixel16(c), loadPixel16(d)};
                     // Green is the 6-bit field at bit 5 and needs the 63-entry-range tables; the
                     // 5-bit tables would be indexed past their end by it.
                     storePixel16(out, (averageField(p, 11, 31, kWiden5, kNarrow5) << 11) |
                                      (averageField(p, 5, 63, kWiden6, kNarrow6) << 5) |
                                      averageField(p, 0, 31, kWiden5, kNarrow5));
                 });
        return;
    default:
        // The two bytes of a pixel are averaged apart, so no carry passes from one channel to the
        // other.
        halveBytes<2>(width, rows, src, dst);
        return;
    }
}

} // namespace ql
