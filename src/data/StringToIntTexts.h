#pragma once

// The messages of stringToInt (StringToInt.h), kept in one place.

namespace ql::string_to_int_texts {

// A cell that is not a hexadecimal number: the text.
inline constexpr const char kNotHexadecimal[] = "Data: '%s' is not a hexadecimal number";
// A hexadecimal number of more than 32 bits: the text.
inline constexpr const char kHexadecimalTooLong[] = "Data: the hexadecimal number '%s' does not fit 32 bits";

} // namespace ql::string_to_int_texts
