#pragma once

#include <cstdint>

#include "core/String.h"

// A text field filled from a localized template: "%1" and "%2" become the localized texts of two keys made
// from format texts and a number, "%3" and "%4" two numbers in decimal. Main thread only.

namespace ql {

class TextField;

namespace text_template {
inline constexpr const char* kPlaceholders[4] = {"%1", "%2", "%3", "%4"};
// Where a key format text takes its number ("item.%d.name" with 7 is "item.7.name").
inline constexpr const char kNumberSlot[] = "%d";
} // namespace text_template

// The key format text with every number slot replaced by `value` in decimal (no other format is read).
String applyKeyFormat(const char* format, int32_t value);
// The four placeholders of `pattern` replaced in one pass: a replacement is never read again.
String replaceTemplatePlaceholders(const String& pattern, const String (&values)[4]);
// Turns markup on for the field (the template may colour its parts), localizes the template key and sets
// the field's text to it with the localized keys of the two formats applied to `a`, then `b` and `c`.
void fillTextTemplate(TextField& field, const char* templateKey, const char* firstFormat, const char* secondFormat,
                      int32_t a, int32_t b, int32_t c);

} // namespace ql
