/*
 * Builds a field's text in three stages: the number goes into the two key formats, the template
 * and both keys are localized, and one left-to-right pass puts the values into the template.
 */
#include "ui/TextTemplate.h"

#include <cstring>
#include <string>

#include "core/LocalizedText.h"
#include "ui/TextField.h"

namespace ql {

String applyKeyFormat(const char* format, int32_t value) {
    // A null format gives an empty string rather than being handed to the String constructor.
    if (format == nullptr) return String();
    return String(format).replace(String(text_template::kNumberSlot), String::format("%d", value));
}

String replaceTemplatePlaceholders(const String& pattern, const String (&values)[4]) {
    const std::string text = pattern.c_str();
    std::string out;
    out.reserve(text.size());
    size_t at = 0;
    while (at < text.size()) {
        bool replaced = false;
        // Replacements go to `out` while the scan moves on in `text`, so a "%3" inside a localized
        // value stays literal. With "A" as first value, "%12 %9" becomes "A2 %9": one digit is
        // read, and unknown marks are copied.
        for (size_t i = 0; i < 4; ++i) {
            const char* placeholder = text_template::kPlaceholders[i];
            const size_t length = std::strlen(placeholder);
            if (text.compare(at, length, placeholder) == 0) {
                out += values[i].c_str();
                at += length;
                replaced = true;
                break;
            }
        }
        if (!replaced) out += text[at++];
    }
    return String(out.c_str());
}

void fillTextTemplate(TextField& field, const char* templateKey, const char* firstFormat, const char* secondFormat,
                      int32_t a, int32_t b, int32_t c) {
    field.setMarkup(true);
    // The keys outlive their lookups: without a lookup the answer is the key itself.
    const String patternKey(templateKey != nullptr ? templateKey : "");
    const String firstKey = applyKeyFormat(firstFormat, a);
    const String secondKey = applyKeyFormat(secondFormat, a);
    const String* pattern = localize(patternKey);
    const String* first = localize(firstKey);
    const String* second = localize(secondKey);
    // The order must follow kPlaceholders, index 0 being "%1". A failed lookup becomes an empty
    // string, so its placeholder disappears.
    const String values[4] = {first != nullptr ? *first : String(), second != nullptr ? *second : String(),
                              String::format("%d", b), String::format("%d", c)};
    field.setText(replaceTemplatePlaceholders(pattern != nullptr ? *pattern : String(), values));
}

} // namespace ql
