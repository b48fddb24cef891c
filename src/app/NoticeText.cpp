/*
 * Builds a notice's text by choosing a localized template by code and filling in a name and the
 * code. The message overload only unpacks the fields and passes them to the other one. A text
 * search and a single process-wide pending text stand beside them.
 */
#include "app/NoticeText.h"

#include "core/LocalizedText.h"
#include "net/CatalogueMessage.h"

namespace ql {

String buildNoticeText(int32_t code, const std::vector<String>& names) {
    String name = *getLocalizedText(kNoticeDefaultNameKey);
    // Only the first name is used, even when the notice carries several.
    if (!names.empty()) {
        name = names.front();
    }
    // Code 5 looks up "TID_SERVER_NOTICE_5".
    const String key = String::format(kNoticeKeyFormat, code);
    const String templ = *localize(key);
    const String text = templ.replace(String(kNoticeNamePlaceholder), name);
    return text.replace(String(kNoticeNumberPlaceholder), String::format("%d", code));
}

String buildNoticeText(const CatalogueMessage& message) {
    const FieldRecord& fields = message.fields();
    std::vector<String> names;
    const FieldValue& texts = fields.at("texts");
    for (const FieldRecord& item : texts.records) {
        names.push_back(item.at("text").text);
    }
    return buildNoticeText(static_cast<int32_t>(fields.number("value")), names);
}

int32_t indexOfText(const std::vector<String>& texts, const char* text, int32_t start) {
    if (text == nullptr || start < 0) {
        return -1;
    }
    // For the texts a, b, a, searching "a" from 1 gives 2; passing the last result plus 1
    // continues the search.
    for (size_t i = static_cast<size_t>(start); i < texts.size(); ++i) {
        if (texts[i] == text) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// The reference is writable: callers set and clear the one shared text through it.
String& pendingNoticeText() {
    static String text;
    return text;
}

} // namespace ql
