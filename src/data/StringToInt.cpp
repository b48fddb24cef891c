/*
 * Parses a hexadecimal cell in two passes: the whole text is validated first, then the digits
 * after an optional prefix are shifted into an unsigned 32-bit value. Both failures are reported
 * and give 0, so a caller cannot tell them from a real zero.
 */
#include "data/StringToInt.h"

#include "core/Log.h"
#include "core/TextConstants.h"
#include "core/Utf8.h"
#include "data/StringToIntTexts.h"

namespace ql {

int32_t stringToInt(const String& text) {
    if (text.isEmpty()) {
        return 0;
    }
    if (!text.isHexNumber()) {
        reportError(String::format(string_to_int_texts::kNotHexadecimal, text.c_str()));
        return 0;
    }
    const char* digits = text.c_str();
    int length = text.length();
    if (text.startsWith(text_constants::kHexPrefixLower) || text.startsWith(text_constants::kHexPrefixUpper)) {
        digits += 2;
        length -= 2;
    }
    uint32_t value = 0;
    int significant = 0;
    for (int i = 0; i < length; ++i) {
        const int digit = hexDigitValue(static_cast<unsigned char>(digits[i])); // checked above
        if (significant == 0 && digit == 0) {
            continue; // leading zeros
        }
        // Counted before the shift, so a ninth digit is refused before it pushes bits out.
        // "0x00FF8800" skips two zeros, counts six digits and gives 16746496.
        if (++significant > 8) {
            reportError(String::format(string_to_int_texts::kHexadecimalTooLong, text.c_str()));
            return 0;
        }
        value = (value << 4) | static_cast<uint32_t>(digit);
    }
    return static_cast<int32_t>(value);
}

} // namespace ql
