#include "app/ServerFloatingTexts.h"

#include <string>

#include "core/LocalizedText.h"

namespace ql {

namespace {

// The text of key, or null when the loaded texts do not hold it (the lookup then gives the key back).
const String* serverTextOf(const String& key) {
    const String* text = getLocalizedText(key.c_str());
    if (lastLookupFailed() || text == nullptr || text->isEmpty() || *text == key) {
        return nullptr;
    }
    return text;
}

} // namespace

String localizedOrEnglish(const char* key, const char* english) {
    const String* text = serverTextOf(String(key));
    return text != nullptr ? String(*text) : String(english);
}

String serverErrorFloatingText(int32_t code) {
    const String key = code == 13   ? String(server_texts::kErrorKeyA)
                       : code == 17 ? String(server_texts::kErrorKeyB)
                                    : String::format(server_texts::kErrorKeyPattern, code);
    if (const String* text = serverTextOf(key)) {
        return *text;
    }
    return String::format("Server error %d", code);
}

String serverResultFloatingText(int32_t result, int32_t amount) {
    const String* resultText = serverTextOf(String::format(server_texts::kResultKeyPattern, result));
    if (resultText == nullptr) {
        return String::format("Result %d: %d", result, amount);
    }
    std::string line(resultText->c_str()); // copied: the next lookup may reuse the missed-key buffer
    const String* amountText = serverTextOf(String::format(server_texts::kAmountKeyPattern, amount));
    const std::string amountLine = amountText != nullptr ? std::string(amountText->c_str()) : std::to_string(amount);
    const std::string placeholder = server_texts::kAmountPlaceholder;
    const size_t at = line.find(placeholder);
    if (at != std::string::npos) {
        line.replace(at, placeholder.size(), amountLine);
    }
    return String(line.c_str());
}

} // namespace ql
