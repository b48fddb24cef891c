/*
 * Compares two version texts in one parallel walk, taking digit runs whole and other characters
 * singly.
 */
#include "core/VersionText.h"

namespace ql {

int compareVersionTexts(const char* a, const char* b) {
    const char* p = a != nullptr ? a : "";
    const char* q = b != nullptr ? b : "";
    const auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    while (*p != '\0' && *q != '\0') {
        if (isDigit(*p) && isDigit(*q)) {
            // Two numbers: leading zeros aside, the longer is the larger, else the first differing digit.
            while (*p == '0' && isDigit(p[1])) ++p;
            while (*q == '0' && isDigit(q[1])) ++q;
            const char* pEnd = p;
            const char* qEnd = q;
            while (isDigit(*pEnd)) ++pEnd;
            while (isDigit(*qEnd)) ++qEnd;
            // Comparing run lengths avoids converting to integers, so long numbers cannot
            // overflow: "10" beats "9" by two digits to one.
            if (pEnd - p != qEnd - q) return pEnd - p < qEnd - q ? -1 : 1;
            for (; p < pEnd; ++p, ++q) {
                if (*p != *q) return *p < *q ? -1 : 1;
            }
            continue;
        }
        // Unsigned, so bytes from 0x80 sort above ASCII.
        if (*p != *q) return static_cast<unsigned char>(*p) < static_cast<unsigned char>(*q) ? -1 : 1;
        ++p;
        ++q;
    }
    // A text that is a prefix of the other is lower: "7.9" before "7.9.1".
    return *p == '\0' ? (*q == '\0' ? 0 : -1) : 1;
}

} // namespace ql
