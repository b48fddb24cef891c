#pragma once

#include <cstdint>

#include "core/String.h"

// Shortest decimal text of single-precision floats: the fewest significant digits that read back (with a
// correctly rounding decimal-to-float conversion) as the same float. The digits come from the Dragonbox
// algorithm for IEEE 754 binary32 (round to nearest, ties to even); the layout is plain decimal for
// decimal exponents from -10 to 10 and digits-e-exponent otherwise ("15e-11", "34028235e31").
//
// Pure functions: safe from any thread; no allocation except the String of formatFloatShortest.

namespace ql {

// Bytes that writeFloatShortest may write (no terminator is written).
constexpr int kFloatTextCapacity = 32;

// Digit generation. The result packs the decimal significand D (low 32 bits, no trailing zeros) and the
// decimal exponent K (high 32 bits, signed): the float is D x 10^K to the shortest precision.
// Normal case: twiceSignificand = 2 x the full binary significand, value = twiceSignificand / 2 x
// 2^binaryExponent.
uint64_t floatToDecimal(uint32_t twiceSignificand, int binaryExponent, bool significandIsEven);
// Floats whose 23 stored significand bits are all zero (value = 2^23 x 2^binaryExponent).
uint64_t floatToDecimalShorterInterval(int binaryExponent);

// Decimal significand and exponent of a finite non-zero float's magnitude.
struct DecimalFloat {
    uint32_t significand = 0;
    int32_t exponent = 0;
};
DecimalFloat floatToShortestDecimal(float value);

// Writes the text of value into out (room for kFloatTextCapacity bytes) and returns its byte count.
// NaN, the infinities and zero (either sign) give fixed texts ("NaN", "Infinity", "-Infinity", "0").
// With exactIntegerText set, a value whose plain text would be digits followed by zeros that differ from
// its exact integer value (1.2345679e10 is 12345678848) is written in exponent form instead, so that a
// reader that keeps digit-only text as an integer gets a number equal to the float.
int writeFloatShortest(float value, char* out, bool exactIntegerText = false);

// The text of writeFloatShortest as a String.
String formatFloatShortest(float value);

} // namespace ql
