/*
 * Turns numbers into display text in two layers. formatTicks converts battle ticks to seconds and
 * prints whole seconds itself or hands the fraction to formatStatValue, which puts the trimmed
 * decimal into a unit template. The seconds unit is added by formatTicks, because the kind 1
 * template has no unit token.
 */
#include "data/StatText.h"

#include <cmath>

#include "core/LocalizedText.h"
#include "data/StatTextTexts.h"

namespace ql {

using namespace stat_text_texts;

namespace {

// "%.2f" without trailing zeros beyond the first decimal; non-finite values count as 0.
String decimalText(float value) {
    if (!std::isfinite(value)) {
        value = 0.0f;
    }
    String text = String::format(kDecimalFormat, static_cast<double>(value));
    int length = text.length();
    const char* bytes = text.c_str();
    // Stops at the digit after the point: "1.50" becomes "1.5", "2.00" becomes "2.0" and "0.25"
    // stays.
    while (length >= 2 && bytes[length - 1] == '0' && bytes[length - 2] != '.') {
        --length;
    }
    return String(bytes, length);
}

} // namespace

String formatStatValue(int32_t unitKind, float value) {
    const String number = decimalText(value);
    if (unitKind == 2) {
        const String unit = localized(String(kKind2UnitKey));
        return String(kKind2Template).replace(String(kValueToken), number).replace(String(kUnitToken), unit);
    }
    return String(kKind1Template).replace(String(kValueToken), number);
}

String formatTicks(int32_t ticks, bool allowWhole, bool withUnit) {
    String text;
    // With allowWhole, 40 ticks give "2" and 0 give "0", but 20 give "1.0" and 30 give "1.5".
    if (allowWhole && ticks % kTicksPerSecond == 0 && !(ticks >= kTicksPerSecond && ticks < 2 * kTicksPerSecond)) {
        text = String::format(kWholeSecondsFormat, ticks / kTicksPerSecond);
    } else {
        text = formatStatValue(1, static_cast<float>(static_cast<double>(ticks) / kTicksPerSecond));
    }
    if (withUnit) {
        text += localized(String(kSecondsUnitKey));
    }
    return text;
}

} // namespace ql
