#pragma once

#include <cstdint>

#include "core/String.h"

// The floating texts that the server's short result messages raise over the screen: an error code (24108)
// and a result with an amount (24177). Each text comes from the loaded language texts; a key the texts do
// not hold gives a plain English line instead of the key. Main thread only (text lookups).

namespace ql {

namespace server_texts {
inline constexpr const char* kErrorKeyA = "TID_SERVER_ERROR_A";       // code 13
inline constexpr const char* kErrorKeyB = "TID_SERVER_ERROR_B";       // code 17
inline constexpr const char* kErrorKeyPattern = "TID_SERVER_ERROR_%d"; // every other code
inline constexpr const char* kResultKeyPattern = "TID_SERVER_RESULT_%d";
inline constexpr const char* kAmountKeyPattern = "TID_SERVER_AMOUNT_%d";
inline constexpr const char* kAmountPlaceholder = "<AMOUNT>"; // in a result text, replaced by the amount text
} // namespace server_texts

// The text of key in the player's language; english when the loaded texts lack the key.
String localizedOrEnglish(const char* key, const char* english);

String serverErrorFloatingText(int32_t code);
String serverResultFloatingText(int32_t result, int32_t amount);

} // namespace ql
