#include "core/TextCodecs.h"

#include "core/TextConstants.h"

namespace ql {

int64_t parseDecimalInt64(const char* text) {
    if (text == nullptr) {
        return 0;
    }
    uint64_t value = 0;
    bool negative = false;
    for (const char* p = text; *p != 0; ++p) {
        const char c = *p;
        if (c == '-' && value == 0) {
            negative = true;
        } else if (c >= '0' && c <= '9') {
            value = value * 10u + static_cast<uint64_t>(c - '0');
        } else {
            break;
        }
    }
    if (negative) {
        value = 0u - value;
    }
    return static_cast<int64_t>(value);
}

int64_t base64EncodedSize(int n) {
    return (static_cast<int64_t>(n) + 2) / 3 * 4 + 1;
}

int encodeBase64(char* out, const uint8_t* bytes, int n) {
    const char* alphabet = text_constants::kBase64Alphabet;
    int written = 0;
    int i = 0;
    if (n > 0 && bytes != nullptr) {
        for (; n - i >= 3; i += 3) {
            const uint8_t b0 = bytes[i];
            const uint8_t b1 = bytes[i + 1];
            const uint8_t b2 = bytes[i + 2];
            out[written++] = alphabet[b0 >> 2];
            out[written++] = alphabet[((b0 << 4) & 0x30) | (b1 >> 4)];
            out[written++] = alphabet[((b1 << 2) & 0x3C) | (b2 >> 6)];
            out[written++] = alphabet[b2 & 0x3F];
        }
        const int left = n - i;
        if (left == 1) {
            const uint8_t b0 = bytes[i];
            out[written++] = alphabet[b0 >> 2];
            out[written++] = alphabet[(b0 << 4) & 0x30];
            out[written++] = '=';
            out[written++] = '=';
        } else if (left == 2) {
            const uint8_t b0 = bytes[i];
            const uint8_t b1 = bytes[i + 1];
            out[written++] = alphabet[b0 >> 2];
            out[written++] = alphabet[((b0 << 4) & 0x30) | (b1 >> 4)];
            out[written++] = alphabet[(b1 << 2) & 0x3C];
            out[written++] = '=';
        }
    }
    out[written] = 0;
    return written + 1;
}

char* writeDecimalBackwards(long long value, char* end) {
    const bool negative = value < 0;
    unsigned long long magnitude = negative ? 0ull - static_cast<unsigned long long>(value)
                                            : static_cast<unsigned long long>(value);
    char* p = end;
    do {
        *--p = static_cast<char>('0' + magnitude % 10u);
        magnitude /= 10u;
    } while (magnitude != 0);
    if (negative) {
        *--p = '-';
    }
    return p;
}

} // namespace ql
