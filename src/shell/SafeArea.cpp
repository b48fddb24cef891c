/*
 * Supplies a zero inset measure to the inset queries, and reads four insets from a text that can
 * then be forced as overrides.
 */
#include "shell/SafeArea.h"

namespace ql {

double safeAreaInsetPixels(int edge) {
    (void)edge;
    return 0.0;
}

void installSafeAreaQuery() { setSafeAreaMeasure(&safeAreaInsetPixels); }

bool parseSafeAreaInsets(const char* text, SafeAreaInsets& out) {
    if (text == nullptr) return false;
    uint32_t values[4] = {};
    const char* p = text;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            // A missing number ends here: in "1,2,3" the fourth round finds the end of the text
            // instead of a comma.
            if (*p != ',') return false;
            ++p;
        }
        if (*p < '0' || *p > '9') return false;
        uint32_t value = 0;
        int digits = 0;
        while (*p >= '0' && *p <= '9') {
            // Five digits keep value at 99999 or less, so it cannot overflow before the range
            // check; leading zeros count too, so 000001 is refused.
            if (++digits > 5) return false;
            value = value * 10 + static_cast<uint32_t>(*p - '0');
            ++p;
        }
        if (value > 65535) return false;
        values[i] = value;
    }
    if (*p != '\0') return false;
    // out is first written here, after the last check has passed.
    out.left = values[0];
    out.top = values[1];
    out.right = values[2];
    out.bottom = values[3];
    return true;
}

void overrideSafeAreaInsets(const SafeAreaInsets& insets) {
    setSafeAreaTopOverride(static_cast<int32_t>(insets.top));
    setSafeAreaRightOverride(static_cast<int32_t>(insets.right));
    setSafeAreaBottomOverride(static_cast<int32_t>(insets.bottom));
    setSafeAreaLeftOverride(static_cast<int32_t>(insets.left));
}

} // namespace ql
