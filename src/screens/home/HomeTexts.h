#pragma once

#include <initializer_list>

#include "core/String.h"

// The home screen's stored texts with placeholders: {0}, {1}, … in a localized text become the values in
// that order (a placeholder without a value stays as it is).

namespace ql {

String fillPlaceholders(const String& text, std::initializer_list<int32_t> values);
// The localized text of the key (the fallback without one) with its placeholders filled.
String localizedWithValues(const char* key, const char* fallback, std::initializer_list<int32_t> values);

} // namespace ql
