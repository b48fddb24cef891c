#pragma once

#include <cstdint>

#include "core/String.h"

namespace ql {

// Reads a whole text as a decimal int32: an optional minus sign, then at least one digit and nothing
// else; leading zeros are allowed. False (out unchanged) for any other text and for a value outside the
// int32 range. Never reads past length.
bool parseDecimalInt32(const char* text, int length, int32_t& out);
bool parseDecimalInt32(const String& text, int32_t& out);

} // namespace ql
