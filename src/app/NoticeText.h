#pragma once

#include <cstdint>
#include <vector>

#include "core/String.h"

// The text of a server notice (22159): the localized template of the notice's code with the first name
// the notice carries (or the localized default name) and the code filled in. A code without a localized
// template shows its key. Main thread only (the localized texts).

namespace ql {

class CatalogueMessage;

inline constexpr const char kNoticeDefaultNameKey[] = "TID_NOTICE_DEFAULT_NAME";
inline constexpr const char kNoticeKeyFormat[] = "TID_SERVER_NOTICE_%d";
inline constexpr const char kNoticeNamePlaceholder[] = "<NAME>";
inline constexpr const char kNoticeNumberPlaceholder[] = "<NUMBER>";

String buildNoticeText(int32_t code, const std::vector<String>& names);
// From the message's fields (value: the code, texts: the names).
String buildNoticeText(const CatalogueMessage& message);

// The notice text kept for the home to show once it runs (the battle result popup keeps the text of a
// notice of code 5 or 6 that ended the battle); empty when none.
String& pendingNoticeText();

// The index of the first text at or after start that equals text (a null text never matches); -1 when
// none does or start is not below the count.
int32_t indexOfText(const std::vector<String>& texts, const char* text, int32_t start);

} // namespace ql
