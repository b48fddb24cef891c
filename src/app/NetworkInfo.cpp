/*
 * Maps a radio technology name to a network code and that code to a text, and turns a 56-byte key
 * pair into one line of keychain text and back. The network part shares two variables: the
 * reported technology name and a cached code, which the first text request fills and a reset
 * empties. The key part keeps no state: storing formats the two halves around a separator, and
 * reading splits there and decodes each half into its own byte range.
 */
#include "app/NetworkInfo.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "core/Utf8.h"
#include "port/keychain/KeychainCache.h"

namespace ql {

namespace {

const char* gTechnology = nullptr; // the device's report (Linux: no telephony)
int32_t gNetworkCode = kUnknownNetworkCode;

} // namespace

int32_t radioAccessCodeOf(const char* technology) {
    if (technology == nullptr) {
        return 0;
    }
    struct Entry {
        const char* name;
        int32_t code;
    };
    static constexpr Entry kCodes[] = {
        {"GPRS", 1},      {"EDGE", 2},      {"WCDMA", 7},     {"HSDPA", 4},     {"HSUPA", 5},
        {"CDMA1x", 11},   {"CDMAEVDORev0", 8}, {"CDMAEVDORevA", 9}, {"CDMAEVDORevB", 10},
        {"eHRPD", 14},    {"LTE", 13},      {"NRNSA", 16},    {"NR", 16},
    };
    // The match is exact and case-sensitive; a name outside the table ends as 0, the same as no
    // name.
    for (const Entry& e : kCodes) {
        if (std::strcmp(technology, e.name) == 0) {
            return e.code;
        }
    }
    return 0;
}

int32_t getRadioAccessCode() { return radioAccessCodeOf(gTechnology); }

// Keeps the pointer, not a copy, so the text must outlive its use here. A code already cached
// stays until resetNetworkTypeCache.
void setRadioTechnologyForTesting(const char* technology) { gTechnology = technology; }

String networkTypeText(int32_t code) {
    static const char* const kTexts[16] = {"GPRS",    "EDGE",    "3G",      "HSDPA",   "HSUPA",  "UMTS",
                                           "WCDMA",   "EVDO0",   "EVDOA",   "EVDOB",   "CDMA1x", "IDEN",
                                           "LTE",     "EHRPD",   "HSPAP",   "5G"};
    // Codes start at 1 and the array at 0: code 13 reads index 12, "LTE". Code 0 takes the
    // fallback.
    if (code >= 1 && code <= 16) {
        return String(kTexts[code - 1]);
    }
    return String("WIFI");
}

String getNetworkTypeText() {
    // A result of 0 is cached too, since only kUnknownNetworkCode triggers a new lookup.
    if (gNetworkCode == kUnknownNetworkCode) {
        gNetworkCode = getRadioAccessCode();
    }
    return networkTypeText(gNetworkCode);
}

void resetNetworkTypeCache() { gNetworkCode = kUnknownNetworkCode; }

std::string formatBytes(const uint8_t* bytes, size_t length) {
    static const char kDigits[] = "0123456789abcdef";
    std::string out;
    if (bytes == nullptr) {
        return out;
    }
    out.reserve(length * 2);
    for (size_t i = 0; i < length; ++i) {
        // High half first, so the byte 0xa5 becomes "a5".
        out += kDigits[bytes[i] >> 4];
        out += kDigits[bytes[i] & 15];
    }
    return out;
}

bool storeKeyPairText(const std::string& accountName, const uint8_t* block, size_t length) {
    if (block == nullptr || length < kKeyPairBytes || accountName.empty()) {
        return false;
    }
    // A full entry is 64 + 1 + 48 = 113 characters; bytes past the 56th are ignored.
    const std::string text = formatBytes(block, 32) + kKeyPairSeparator + formatBytes(block + 32, 24);
    return keychainWriteString(accountName, text);
}

namespace {

int hexDigit(char c) { return parseHexDigit(static_cast<unsigned char>(c)); }

// Decodes text into at most capacity bytes; false when the text holds more than fits.
bool decodeHexInto(const std::string& text, uint8_t* out, size_t capacity) {
    size_t written = 0;
    for (size_t i = 0; i < text.size(); i += 2) {
        // Checked before each write, so out is never overrun; the bytes already written stay.
        if (written == capacity) {
            return false;
        }
        int value = 0;
        const int high = hexDigit(text[i]);
        // "4g" gives 4, "g4" gives 0, and "abc" gives the two bytes 0xab and 0x0c.
        if (high >= 0) {
            value = high;
            const int low = i + 1 < text.size() ? hexDigit(text[i + 1]) : -1;
            if (low >= 0) {
                value = value * 16 + low;
            }
        }
        out[written++] = static_cast<uint8_t>(value);
    }
    return true;
}

} // namespace

bool decodeKeyPair(const std::string& first, const std::string& second, uint8_t (&block)[kKeyPairBytes]) {
    std::fill(std::begin(block), std::end(block), uint8_t{0});
    // Both halves are decoded before the results are combined, so an overlong first half does not
    // keep the second from being filled.
    const bool firstFits = decodeHexInto(first, block, 32);
    const bool secondFits = decodeHexInto(second, block + 32, 24);
    return firstFits && secondFits;
}

bool readKeyPairText(const std::string& accountName, uint8_t (&block)[kKeyPairBytes]) {
    if (accountName.empty()) {
        return false;
    }
    const std::string text = keychainReadString(accountName);
    // Hexadecimal digits never contain the separator, so its first occurrence is the boundary.
    // Without one, block is left untouched.
    const size_t separator = text.find(kKeyPairSeparator);
    if (separator == std::string::npos) {
        return false;
    }
    return decodeKeyPair(text.substr(0, separator), text.substr(separator + 1), block);
}

} // namespace ql
