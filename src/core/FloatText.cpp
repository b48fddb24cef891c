/*
 * Turns a binary32 value into the shortest decimal that reads back as the same float, and that
 * decimal into text. writeFloatShortest settles NaN, infinities and zero itself and passes other
 * values to floatToShortestDecimal, which splits the bits and picks one of two digit searches.
 * Both searches use integer arithmetic on a table of 64-bit powers of ten and return an unsigned D
 * x 10^K; the sign is written separately. The writers add no terminating zero and return the
 * number of bytes written.
 */
#include "core/FloatText.h"

#include <bit>
#include <cstring>

namespace ql {
namespace {

// Fixed texts.
constexpr char kNaNText[] = "NaN";
constexpr char kInfinityText[] = "Infinity";
constexpr char kNegativeInfinityText[] = "-Infinity";
constexpr char kZeroText[] = "0";
constexpr char kExponentMarker = 'e';
// Decimal exponents written in plain notation.
constexpr int kPlainExponentMin = -10;
// The limits apply to K in D x 10^K, not to the size of the value: 1e10 is written out as
// 10000000000, while 1e11 becomes 1e11.
constexpr int kPlainExponentMax = 10;

constexpr int kKappa = 1;
constexpr int kMinCachedK = -31;

// 64-bit normalised powers of ten 10^k, k = -31..46, rounded up: 10^k x 2^(63 - floor(log2 10^k)).
constexpr uint64_t kPowersOfTen[78] = {
    0x81ceb32c4b43fcf5ull, 0xa2425ff75e14fc32ull, 0xcad2f7f5359a3b3full,
    0xfd87b5f28300ca0eull, 0x9e74d1b791e07e49ull, 0xc612062576589ddbull,
    0xf79687aed3eec552ull, 0x9abe14cd44753b53ull, 0xc16d9a0095928a28ull,
    0xf1c90080baf72cb2ull, 0x971da05074da7befull, 0xbce5086492111aebull,
    0xec1e4a7db69561a6ull, 0x9392ee8e921d5d08ull, 0xb877aa3236a4b44aull,
    0xe69594bec44de15cull, 0x901d7cf73ab0acdaull, 0xb424dc35095cd810ull,
    0xe12e13424bb40e14ull, 0x8cbccc096f5088ccull, 0xafebff0bcb24aaffull,
    0xdbe6fecebdedd5bfull, 0x89705f4136b4a598ull, 0xabcc77118461cefdull,
    0xd6bf94d5e57a42bdull, 0x8637bd05af6c69b6ull, 0xa7c5ac471b478424ull,
    0xd1b71758e219652cull, 0x83126e978d4fdf3cull, 0xa3d70a3d70a3d70bull,
    0xcccccccccccccccdull, 0x8000000000000000ull, 0xa000000000000000ull,
    0xc800000000000000ull, 0xfa00000000000000ull, 0x9c40000000000000ull,
    0xc350000000000000ull, 0xf424000000000000ull, 0x9896800000000000ull,
    0xbebc200000000000ull, 0xee6b280000000000ull, 0x9502f90000000000ull,
    0xba43b74000000000ull, 0xe8d4a51000000000ull, 0x9184e72a00000000ull,
    0xb5e620f480000000ull, 0xe35fa931a0000000ull, 0x8e1bc9bf04000000ull,
    0xb1a2bc2ec5000000ull, 0xde0b6b3a76400000ull, 0x8ac7230489e80000ull,
    0xad78ebc5ac620000ull, 0xd8d726b7177a8000ull, 0x878678326eac9000ull,
    0xa968163f0a57b400ull, 0xd3c21bcecceda100ull, 0x84595161401484a0ull,
    0xa56fa5b99019a5c8ull, 0xcecb8f27f4200f3aull, 0x813f3978f8940985ull,
    0xa18f07d736b90be6ull, 0xc9f2c9cd04674edfull, 0xfc6f7c4045812297ull,
    0x9dc5ada82b70b59eull, 0xc5371912364ce306ull, 0xf684df56c3e01bc7ull,
    0x9a130b963a6c115dull, 0xc097ce7bc90715b4ull, 0xf0bdc21abb48db21ull,
    0x96769950b50d88f5ull, 0xbc143fa4e250eb32ull, 0xeb194f8e1ae525feull,
    0x92efd1b8d0cf37bfull, 0xb7abc627050305aeull, 0xe596b7b0c643c71aull,
    0x8f7e32ce7bea5c70ull, 0xb35dbf821ae4f38cull, 0xe0352f62a19e306full,
};

constexpr uint64_t kPow10[20] = {
    1ull, 10ull, 100ull, 1000ull, 10000ull, 100000ull, 1000000ull, 10000000ull, 100000000ull,
    1000000000ull, 10000000000ull, 100000000000ull, 1000000000000ull, 10000000000000ull,
    100000000000000ull, 1000000000000000ull, 10000000000000000ull, 100000000000000000ull,
    1000000000000000000ull, 10000000000000000000ull,
};

constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// floor(e x log10(2)), floor(k x log2(10)) and floor(e x log10(2) - log10(4/3)) for the exponent ranges
// of binary32 (arithmetic shifts of negative values round toward minus infinity).
constexpr int floorLog10Pow2(int e) { return (e * 315653) >> 20; }
constexpr int floorLog2Pow10(int k) { return (k * 1741647) >> 19; }
constexpr int floorLog10Pow2MinusLog10FourThirds(int e) { return (e * 631305 - 261663) >> 21; }

// There is no range check; the callers' exponents keep k inside the table. The lowest binary
// exponent, -149, needs k = 46 in floatToDecimal, and the highest, 104, needs k = -31 in
// floatToDecimalShorterInterval.
uint64_t cachedPower(int k) { return kPowersOfTen[k - kMinCachedK]; }

// A negative exponent goes into the upper half as its two's complement bits;
// floatToShortestDecimal casts it back to int32_t.
uint64_t pack(uint32_t significand, int exponent) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(exponent)) << 32) | significand;
}

// Upper 64 bits of the 96-bit product.
uint64_t multiplyUpper64(uint32_t x, uint64_t y) {
    return static_cast<uint64_t>((static_cast<unsigned __int128>(x) * y) >> 32);
}

// What the searches need to know of a scaled product: whether its integer part is odd, and whether
// its fraction is zero in the 32 bits examined.
struct ParityResult {
    bool parity;
    bool isInteger;
};

ParityResult multiplyParity(uint32_t twoF, uint64_t cache, int beta) {
    const uint64_t r = static_cast<uint64_t>(twoF) * cache; // low 64 bits of the product
    // The integer part begins at bit 64 - beta, so that bit is its parity, and the 32 bits just
    // below it are the leading part of the fraction.
    return {((r >> (64 - beta)) & 1u) != 0, static_cast<uint32_t>(r >> (32 - beta)) == 0};
}

// Removes the trailing decimal zeros of n (n != 0) and returns how many were removed.
int removeTrailingZeros(uint32_t& n) {
    int removed = 0;
    for (;;) {
        // The constant is the inverse of 25 modulo 2^32, and the rotation divides by 4. If n is
        // not a multiple of 100 the result lands above 42949672, the largest possible quotient,
        // which ends the loop. With n = 0 the quotient would stay 0 and the loop would not end.
        const uint32_t q = std::rotr(n * 0xC28F5C29u, 2); // n / 100 when n is a multiple of 100
        if (q >= 42949673u) {
            break;
        }
        n = q;
        removed += 2;
    }
    // At most one zero is left after the pairs: 12000 becomes 120 in the loop and 12 here, with 3
    // zeros removed in all.
    const uint32_t q = std::rotr(n * 0xCCCCCCCDu, 1); // n / 10 when n is a multiple of 10
    if (q < 429496730u) {
        n = q;
        removed += 1;
    }
    return removed;
}

int decimalLength(uint32_t v) {
    int length = 1;
    while (length < 10 && v >= kPow10[length]) {
        ++length;
    }
    return length;
}

// Writes the `length` decimal digits of v at out.
void writeDigits(uint32_t v, int length, char* out) {
    // Fills from the back, so `length` must be exactly decimalLength(v); a smaller one would write
    // before out.
    char* p = out + length;
    while (v >= 100) {
        const uint32_t pair = (v % 100) * 2;
        v /= 100;
        p -= 2;
        p[0] = kDigitPairs[pair];
        p[1] = kDigitPairs[pair + 1];
    }
    if (v >= 10) {
        p -= 2;
        p[0] = kDigitPairs[v * 2];
        p[1] = kDigitPairs[v * 2 + 1];
    } else {
        *--p = static_cast<char>('0' + v);
    }
}

// Writes D as a whole integer, without a decimal point: the largest float comes out as
// 34028235e31.
int writeExponentForm(uint32_t significand, int length, int exponent, char* out) {
    char* p = out;
    writeDigits(significand, length, p);
    p += length;
    *p++ = kExponentMarker;
    uint32_t magnitude = static_cast<uint32_t>(exponent);
    if (exponent < 0) {
        *p++ = '-';
        magnitude = 0u - magnitude;
    }
    const int exponentLength = decimalLength(magnitude);
    writeDigits(magnitude, exponentLength, p);
    p += exponentLength;
    return static_cast<int>(p - out);
}

int copyText(const char* text, char* out) {
    const size_t n = std::strlen(text);
    std::memcpy(out, text, n);
    return static_cast<int>(n);
}

} // namespace

// Scales the interval of decimals that round to this float by a power of ten, so that it is 10 to
// 99 wide, then looks for a multiple of 100 in it and otherwise takes a multiple of 10 near its
// centre. For 3.0f the scale is 10^8: zi is 300000011 and deltai 23, so the remainder 11 shows
// that 300000000 lies inside. The quotient 3000000 loses 6 zeros, and the result is 3 x 10^0.
uint64_t floatToDecimal(uint32_t twiceSignificand, int binaryExponent, bool significandIsEven) {
    const int minusK = floorLog10Pow2(binaryExponent) - kKappa;
    const uint64_t cache = cachedPower(-minusK);
    const int beta = binaryExponent + floorLog2Pow10(-minusK);

    // 10^kappa <= deltai < 10^(kappa + 1).
    const uint32_t deltai = static_cast<uint32_t>(cache >> (63 - beta));
    // The odd number twiceSignificand | 1 is the right end point. beta lies between 3 and 6, given
    // the width of deltai, so the 25-bit significand still fits in 32 bits after the shift.
    const uint64_t z = multiplyUpper64((twiceSignificand | 1u) << beta, cache);
    const uint32_t zi = static_cast<uint32_t>(z >> 32);
    const bool zIsInteger = static_cast<uint32_t>(z) == 0;

    // Try the larger divisor (10^(kappa + 1)).
    uint32_t significand = zi / 100;
    uint32_t r = zi - 100 * significand;
    bool smallDivisor = false;
    if (r < deltai) {
        // The right end point belongs to the interval only for an even significand.
        if (r == 0 && zIsInteger && !significandIsEven) {
            // The candidate is the excluded end point itself, so step back by one multiple of 100
            // and carry that 100 as the remainder into the finer search.
            --significand;
            r = 100;
            smallDivisor = true;
        }
    } else if (r > deltai) {
        // The remainder exceeds the width, so the multiple of 100 lies left of the interval.
        smallDivisor = true;
    } else {
        // r == deltai: compare the fractional parts.
        const ParityResult x = multiplyParity(twiceSignificand - 1, cache, beta);
        if (!(x.parity || (x.isInteger && significandIsEven))) {
            smallDivisor = true;
        }
    }
    if (!smallDivisor) {
        const int removed = removeTrailingZeros(significand);
        return pack(significand, minusK + kKappa + 1 + removed);
    }

    // The smaller divisor (10^kappa).
    significand *= 10;
    // Distance from the multiple of 100 to the approximate centre; the added 5 makes the division
    // by 10 round to nearest.
    uint32_t dist = r - (deltai / 2) + 5;
    // Adding 5 flipped the lowest bit, so it is flipped back to get the parity of the centre
    // itself.
    const bool approxYParity = ((dist ^ 5u) & 1u) != 0;
    dist *= 6554; // dist / 10 in the upper half, divisibility in the lower
    // dist was at most 100, small enough for 6554 / 65536 to act as 1 / 10: 57 gives 5 with a
    // lower half of 45898, while 50 gives 5 with a lower half of 20, the sign of an exact
    // multiple.
    const bool divisibleBy10 = (dist & 0xFFFFu) < 6554u;
    dist >>= 16;
    significand += dist;
    if (divisibleBy10) {
        // y is either zi - epsiloni or one less; the parity tells which, and a tie goes to the even digit.
        const ParityResult y = multiplyParity(twiceSignificand, cache, beta);
        if (y.parity != approxYParity) {
            --significand;
        } else if ((significand & 1u) != 0 && y.isInteger) {
            --significand;
        }
    }
    return pack(significand, minusK + kKappa);
}

// Handles zero significand bits, a power of two, where the float below is generally half as far
// away as the one above, so the interval is shorter on the left. For 1.0f the scale is 10^8, xi
// ends as 99999998 and zi as 100000005; the multiple of ten 100000000 lies between them and
// shrinks to 1 x 10^0.
uint64_t floatToDecimalShorterInterval(int binaryExponent) {
    const int minusK = floorLog10Pow2MinusLog10FourThirds(binaryExponent);
    const int beta = binaryExponent + floorLog2Pow10(-minusK);
    const uint64_t cache = cachedPower(-minusK);

    // The end points are the value less 2^-25 of itself and plus 2^-24 of itself, hence the two
    // different shifts.
    uint32_t xi = static_cast<uint32_t>((cache - (cache >> 25)) >> (40 - beta));
    const uint32_t zi = static_cast<uint32_t>((cache + (cache >> 24)) >> (40 - beta));
    // Both end points belong to the interval; the left one is an integer only for exponents 2 and 3.
    if (!(binaryExponent >= 2 && binaryExponent <= 3)) {
        ++xi;
    }

    uint32_t significand = zi / 10;
    if (significand * 10 >= xi) {
        const int removed = removeTrailingZeros(significand);
        return pack(significand, minusK + 1 + removed);
    }

    // No multiple of ten fits, so take the integer nearest to the value, adding 1 before halving
    // to round up.
    significand = static_cast<uint32_t>(((cache >> (39 - beta)) + 1) / 2);
    if ((significand & 1u) != 0 && binaryExponent == -35) {
        --significand; // a tie: round to even
    } else if (significand < xi) {
        // Rounding can land left of the short lower side; the next integer is then taken.
        ++significand;
    }
    return pack(significand, minusK);
}

// The value must not be zero, since a zero significand would reach removeTrailingZeros;
// writeFloatShortest returns before calling this for zeros, infinities and NaN.
DecimalFloat floatToShortestDecimal(float value) {
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    const uint32_t exponentBits = (bits >> 23) & 0xFFu;
    const uint32_t significandBits = bits & 0x7FFFFFu;
    uint64_t packed;
    if (exponentBits != 0) {
        if (significandBits == 0) {
            packed = floatToDecimalShorterInterval(static_cast<int>(exponentBits) - 150);
        } else {
            // Restores the leading 1 bit that normal numbers leave out; 150 is the exponent bias
            // 127 plus the 23 fraction bits, so the significand counts as an integer.
            packed = floatToDecimal(2u * (significandBits | 0x800000u), static_cast<int>(exponentBits) - 150,
                                    (significandBits & 1u) == 0);
        }
    } else {
        // Subnormal numbers have no hidden bit and share the fixed exponent -149.
        packed = floatToDecimal(2u * significandBits, -149, (significandBits & 1u) == 0);
    }
    return {static_cast<uint32_t>(packed), static_cast<int32_t>(static_cast<uint32_t>(packed >> 32))};
}

int writeFloatShortest(float value, char* out, bool exactIntegerText) {
    const uint32_t bits = std::bit_cast<uint32_t>(value);
    const uint32_t exponentBits = (bits >> 23) & 0xFFu;
    const bool negative = (bits >> 31) != 0;
    if (exponentBits == 0xFFu) {
        if ((bits & 0x7FFFFFu) != 0) {
            return copyText(kNaNText, out);
        }
        return copyText(negative ? kNegativeInfinityText : kInfinityText, out);
    }
    // The sign bit is masked off, so negative zero is also written as 0, without a minus.
    if ((bits & 0x7FFFFFFFu) == 0) {
        return copyText(kZeroText, out);
    }

    char* p = out;
    if (negative) {
        *p++ = '-';
    }
    const DecimalFloat decimal = floatToShortestDecimal(value);
    const uint32_t significand = decimal.significand;
    const int exponent = decimal.exponent;
    const int length = decimalLength(significand);

    if (exponent < kPlainExponentMin || exponent > kPlainExponentMax) {
        return static_cast<int>(p - out) + writeExponentForm(significand, length, exponent, p);
    }
    if (exponent >= 0) {
        if (exactIntegerText && exponent > 0) {
            // The float's own value is an integer below 2^64 here (D < 10^10, K <= 10).
            const double magnitude = negative ? -static_cast<double>(value) : static_cast<double>(value);
            const uint64_t integer = static_cast<uint64_t>(magnitude);
            // Zeros are filled in only if they give the float's exact value. 2^30 is 1073741824
            // but shortens to 10737418 x 10^2, so with exactIntegerText it is written as
            // 10737418e2 instead of 1073741800.
            if (static_cast<double>(integer) != magnitude || integer != significand * kPow10[exponent]) {
                return static_cast<int>(p - out) + writeExponentForm(significand, length, exponent, p);
            }
        }
        writeDigits(significand, length, p);
        p += length;
        std::memset(p, '0', static_cast<size_t>(exponent));
        p += exponent;
        return static_cast<int>(p - out);
    }
    // 1.5 is 15 x 10^-1, so one digit goes before the point; 0.05 is 5 x 10^-2 and gives -1,
    // meaning one zero between the point and the 5.
    const int pointPosition = exponent + length; // digits before the decimal point
    if (pointPosition < 1) {
        *p++ = '0';
        *p++ = '.';
        std::memset(p, '0', static_cast<size_t>(-pointPosition));
        p += -pointPosition;
        writeDigits(significand, length, p);
        p += length;
        return static_cast<int>(p - out);
    }
    // The digits are first written in one run, then copied in two parts around the point.
    char digits[12];
    writeDigits(significand, length, digits);
    std::memcpy(p, digits, static_cast<size_t>(pointPosition));
    p += pointPosition;
    *p++ = '.';
    std::memcpy(p, digits + pointPosition, static_cast<size_t>(length - pointPosition));
    p += length - pointPosition;
    return static_cast<int>(p - out);
}

String formatFloatShortest(float value) {
    char buffer[kFloatTextCapacity];
    // The buffer is not terminated, so the returned length alone marks where the text ends.
    const int n = writeFloatShortest(value, buffer);
    return String::fromBytes(buffer, n, n);
}

String String::fromFloat(float value) {
    return formatFloatShortest(value);
}

} // namespace ql
