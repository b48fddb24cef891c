/*
 * Turns a text such as "tint = a, 0.5;" into index 2, text "a" and value 0.5. Spaces go first,
 * then the text is cut at its separators, and the name is looked up in the fixed table before the
 * value's tokens are read, so an unknown name returns a default result.
 */
#include "render/NamedShaderValue.h"

#include <cstdlib>
#include <cstring>

namespace ql {

NamedShaderValue parseNamedValue(const std::string& written) {
    std::string text;
    text.reserve(written.size());
    const size_t removedLength = std::strlen(kNamedValueRemoved);
    for (size_t i = 0; i < written.size();) {
        // The length test keeps the loop moving: an empty pattern would match at each position and
        // advance i by nothing.
        if (removedLength > 0 && written.compare(i, removedLength, kNamedValueRemoved) == 0) {
            i += removedLength;
        } else {
            text.push_back(written[i++]);
        }
    }
    const size_t separator = text.find(kNamedValueSeparator);
    // Without a '=' the whole text is the name, so "tint" alone still finds index 2, with an empty
    // text and value 0.
    const std::string name = text.substr(0, separator);
    std::string valueText;
    if (separator != std::string::npos) {
        const size_t end = text.find(kNamedValueEnd, separator + 1);
        valueText = text.substr(separator + 1, end == std::string::npos ? std::string::npos : end - separator - 1);
    }
    int index = kNamedValueNotFound;
    for (int i = 0; i < kNamedValueNotFound; ++i) {
        if (name == kNamedShaderParameters[i]) {
            index = i;
            break;
        }
    }
    NamedShaderValue result;
    if (index == kNamedValueNotFound) {
        return result;
    }
    const size_t comma = valueText.find(kNamedValueTokenSeparator);
    result.text = valueText.substr(0, comma);
    if (comma != std::string::npos) {
        const size_t next = valueText.find(kNamedValueTokenSeparator, comma + 1);
        const std::string number =
            valueText.substr(comma + 1, next == std::string::npos ? std::string::npos : next - comma - 1);
        result.value = std::strtof(number.c_str(), nullptr);
    }
    result.index = index;
    return result;
}

} // namespace ql
