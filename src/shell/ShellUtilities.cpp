#include "shell/ShellUtilities.h"

#include <cstdlib>
#include <string>

#include "core/Log.h"

namespace ql {

namespace {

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
    const std::string part(text.c_str() + start, static_cast<size_t>(end - start));
    if (!isNumberText(text, start, end)) {
        debugLog(String("not a number: ") + part.c_str());
        return 0.0f;
    }
    return static_cast<float>(std::atof(part.c_str()));
}

float parseFloat(const String& text) { return parseFloatRange(text, 0, static_cast<int>(text.length())); }

float BounceEasing::easeOut(float t, float b, float c, float d) const {
    float a = t / d;
    if (a < 1.0f / 2.75f) {
        return c * (7.5625f * a * a) + b;
    }
    if (a < 2.0f / 2.75f) {
        a -= 1.5f / 2.75f;
        return c * (7.5625f * a * a + 0.75f) + b;
    }
    if (static_cast<double>(a) < 2.5 / 2.75) {
        a -= 2.25f / 2.75f;
        return c * (7.5625f * a * a + 0.9375f) + b;
    }
    a -= 2.625f / 2.75f;
    return c * (7.5625f * a * a + 0.984375f) + b;
}

float BounceEasing::easeIn(float t, float b, float c, float d) const { return c - easeOut(d - t, 0.0f, c, d) + b; }

float BounceEasing::easeInOut(float t, float b, float c, float d) const {
    if (t < d / 2.0f) {
        return easeIn(t * 2.0f, 0.0f, c, d) * 0.5f + b;
    }
    return easeOut(t * 2.0f - d, 0.0f, c, d) * 0.5f + c * 0.5f + b;
}

} // namespace ql
