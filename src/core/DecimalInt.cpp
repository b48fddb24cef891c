/*
 * Converts between integers and decimal text. Parsing tests every character and the running value
 * before it stores anything, so out changes only on success; grouping formats the number first and
 * then copies slices of that text between separators.
 */
#include "core/DecimalInt.h"

namespace ql {

bool parseDecimalInt32(const char* text, int length, int32_t& out) {
    if (text == nullptr || length <= 0) {
        return false;
    }
    const bool negative = text[0] == '-';
    int i = negative ? 1 : 0;
    if (i == length) {
        return false;
    }
    // The magnitude is kept below 2^31 + 1 while reading, so a long run of digits cannot overflow.
    const int64_t limit = negative ? -static_cast<int64_t>(INT32_MIN) : INT32_MAX;
    int64_t value = 0;
    for (; i < length; ++i) {
        // Characters below '0' wrap to large unsigned values, so the single test against 9 rejects
        // both sides.
        const unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(text[i])) - '0';
        if (digit > 9) {
            return false;
        }
        value = value * 10 + digit;
        // The limit is one higher for negatives: -2147483648 is accepted, 2147483648 is not.
        if (value > limit) {
            return false;
        }
    }
    out = static_cast<int32_t>(negative ? -value : value);
    return true;
}

bool parseDecimalInt32(const String& text, int32_t& out) {
    return parseDecimalInt32(text.c_str(), text.length(), out);
}

String groupDigits(int64_t number, const String& separator) {
    const String text = String::format("%lld", static_cast<long long>(number));
    const int sign = number < 0 ? 1 : 0;
    const char* digits = text.c_str() + sign;
    const int n = text.length() - sign;
    if (n < 4) {
        return text;
    }
    // Using n - 1 keeps head between 1 and 3, so no separator comes first: 7 digits give 2 groups
    // and head 1, 6 digits give 1 group and head 3.
    const int groups = (n - 1) / 3;
    const int head = n - 3 * groups;
    String out(text.c_str(), sign + head);
    for (int g = 0; g < groups; ++g) {
        out += separator;
        out += String(digits + head + 3 * g, 3);
    }
    return out;
}

} // namespace ql
