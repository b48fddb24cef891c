#pragma once

#include <cstdint>
#include <string>

#include "stream/Stream.h"
#include "core/Md5.h"
#include "core/String.h"

// SHA-1 digests of streams and files given as text, and the text form of MD5 digests.

namespace ql {

// SHA-1 (FIPS 180-1), fed one byte or one block of bytes at a time. Whole blocks go through OpenSSL's SHA-1
// block function (libcrypto), as many at once as the input holds.
struct Sha1State {
    uint32_t words[5] = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u};
    uint8_t block[64]{};
    uint64_t position = 0; // in the block
    uint64_t count = 0;    // bytes taken
    bool finished = false;
    uint8_t result[20]{};

    void putByte(uint8_t byte);
    void put(const uint8_t* bytes, uint64_t length);
    // The 20 digest bytes (the five words, most significant byte first). Later calls give the same bytes.
    const uint8_t* finish();
};

// 40 lower-case hexadecimal digits.
std::string sha1Text(const uint8_t digest[20]);
// The SHA-1 text of the whole stream: straight from its contents when in memory, else read from 0 in 64 KB
// pieces (the position is restored). An empty handle gives the digest of nothing.
std::string streamSha1Text(const StreamPtr& stream);
// Whether a file exists at the real path of `path`, opens in memory, and its SHA-1 text equals
// `expectedText` ignoring ASCII case.
bool fileMatchesSha1(const char* path, const char* expectedText);

// The finished MD5 digest of the text's bytes.
Md5 md5Of(const String& text);
// 32 lower-case hexadecimal digits; empty when the digest was never finished (no digest yet). The flag
// decides, not the first digest byte, which is 0 for one digest in 256.
String md5Text(const Md5& digest);

} // namespace ql
