#pragma once

#include <cstdint>

#include "core/String.h"

// Hexadecimal numbers in data cells (colours and masks): "FF8800", "0xFF8800" or "0XFF8800".
//
// stringToInt reads the text as a hexadecimal int32: an empty text gives 0 without a report; a text that,
// after the optional prefix, holds anything but 0-9, A-F and a-f, or more than eight significant digits
// (the value would not fit 32 bits), is reported naming the text and gives 0. Eight digits fill all 32
// bits, so "FFFFFFFF" is -1.

namespace ql {

int32_t stringToInt(const String& text);

} // namespace ql
