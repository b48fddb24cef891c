#pragma once

#include "core/GlobalFlagWord.h" // setGlobalFlagBits, globalFlagBits

#include <cstdint>
#include <string>

#include "core/String.h"

// Small operations the message manager, the device report and the connection share: the radio access
// technology as the server's network code and text, byte blocks as hexadecimal text, the key pair text
// kept in the keychain, and a process-wide word of flag bits. Main thread only.

namespace ql {

// The network code of the device's radio access technology (1 GPRS … 16 NR; 0: none, as on a device
// without telephony). Tests may set the technology name the device reports.
int32_t getRadioAccessCode();
int32_t radioAccessCodeOf(const char* technology);
void setRadioTechnologyForTesting(const char* technology);
// The text of a network code: one text per code 1 to 16, a fallback for every other code.
String networkTypeText(int32_t code);
// The code is asked again when the cache holds kUnknownNetworkCode.
inline constexpr int32_t kUnknownNetworkCode = 17;
// The cached code's text (asks the device when the cache is unknown); resetNetworkTypeCache empties it.
String getNetworkTypeText();
void resetNetworkTypeCache();

// Two lowercase hexadecimal digits per byte, in order.
std::string formatBytes(const uint8_t* bytes, size_t length);
// The 56-byte key pair block as text (32 bytes, the separator, 24 bytes) under the account name in the
// keychain; false when the block is missing or the write failed. The block is written nowhere else.
inline constexpr size_t kKeyPairBytes = 56;
inline constexpr char kKeyPairSeparator[] = ":";
bool storeKeyPairText(const std::string& accountName, const uint8_t* block, size_t length);
// The 56-byte key block of two hexadecimal texts: first into bytes 0-31, second into bytes 32-55 (the block
// starts zeroed). Digits are read two at a time (a trailing single digit alone), each pair as far as it is
// hexadecimal, as strtol would. Digits beyond a half's bytes are not read: false then (the rest is kept).
bool decodeKeyPair(const std::string& first, const std::string& second, uint8_t (&block)[kKeyPairBytes]);
// The block storeKeyPairText wrote under the account name; false when it is missing or not two halves.
bool readKeyPairText(const std::string& accountName, uint8_t (&block)[kKeyPairBytes]);

} // namespace ql
