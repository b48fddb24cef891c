#pragma once

#include <cstdint>

#include "core/String.h"

namespace ql {

// Reads a whole text as a decimal int32: an optional minus sign, then at least one digit and nothing
// else; leading zeros are allowed. False (out unchanged) for any other text and for a value outside the
// int32 range. Never reads past length.
bool parseDecimalInt32(const char* text, int length, int32_t& out);
bool parseDecimalInt32(const String& text, int32_t& out);

// The decimal text of number with separator before each group of three digits counted from the right
// (1234567 with "," gives "1,234,567"). A text of fewer than 4 digits comes back unchanged. The digits of
// a negative number are grouped after its minus sign, so -123 stays "-123", never "-,123".
String groupDigits(int64_t number, const String& separator);

} // namespace ql
