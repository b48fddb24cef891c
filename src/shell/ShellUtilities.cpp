/*
 * Checks and converts a slice of a text as a decimal number. The range functions clamp their
 * bounds first, and atof runs only on a slice that isNumberText accepted.
 */
#include "shell/ShellUtilities.h"

#include <cstdlib>
#include <string>

#include "core/Log.h"

namespace ql {

namespace {

// start is settled first because end is then held to at least start: in a text of 5 characters,
// (3, 9) becomes (3, 5) and (4, 1) becomes the empty (4, 4).
void clampRange(const String& text, int& start, int& end) {
    const int length = static_cast<int>(text.length());
    start = start < 0 ? 0 : (start > length ? length : start);
    end = end < start ? start : (end > length ? length : end);
}

} // namespace

bool isNumberText(const String& text, int start, int end) {
    clampRange(text, start, end);
    const char* s = text.c_str();
    int i = start;
    if (i < end && (s[i] == '+' || s[i] == '-')) {
        ++i;
    }
    bool dot = false;
    bool exponent = false;
    for (; i < end; ++i) {
        const char c = s[i];
        if (c >= '0' && c <= '9') {
            continue;
        }
        // A dot after the exponent mark is refused: 1.5e3 passes, 1e2.5 does not.
        if (c == '.' && !dot && !exponent) {
            dot = true;
            continue;
        }
        if ((c == 'e' || c == 'E') && !exponent) {
            exponent = true;
            if (i + 1 < end && (s[i + 1] == '+' || s[i + 1] == '-')) {
                ++i;
            }
            continue;
        }
        return false;
    }
    return true;
}

bool isNumberText(const String& text) { return isNumberText(text, 0, static_cast<int>(text.length())); }

float parseFloatRange(const String& text, int start, int end) {
    clampRange(text, start, end);
    // The copy makes atof stop at end: [1, 3) of 12345 is read as 23.
    const std::string part(text.c_str() + start, static_cast<size_t>(end - start));
    // Without this check atof would read 12abc as 12 instead of giving 0.
    if (!isNumberText(text, start, end)) {
        debugLog(String("not a number: ") + part.c_str());
        return 0.0f;
    }
    return static_cast<float>(std::atof(part.c_str()));
}

float parseFloat(const String& text) { return parseFloatRange(text, 0, static_cast<int>(text.length())); }

} // namespace ql
