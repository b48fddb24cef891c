/*
 * Puts numbers into localized texts by replacing numbered marks in a plain string copy.
 */
#include "screens/home/HomeTexts.h"

#include <string>

#include "core/LocalizedText.h"

namespace ql {

String fillPlaceholders(const String& text, std::initializer_list<int32_t> values) {
    std::string out(text.c_str());
    int index = 0;
    for (int32_t value : values) {
        const std::string mark = "{" + std::to_string(index++) + "}";
        const std::string number = std::to_string(value);
        // Every occurrence of a mark is replaced, and the search resumes behind the inserted
        // number; values 5 and 12 turn {0}/{1} into 5/12.
        for (size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at + number.size())) {
            out.replace(at, mark.size(), number);
        }
    }
    return String(out.c_str());
}

String localizedWithValues(const char* key, const char* fallback, std::initializer_list<int32_t> values) {
    return fillPlaceholders(localizedTextOr(key, fallback), values);
}

} // namespace ql
