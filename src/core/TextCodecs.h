#pragma once

#include <cstdint>

namespace ql {

// Signed value of the leading decimal digits of a C string. A '-' read while the value is still 0 makes the
// result negative (so "0-5" gives -5 and "--7" gives -7); any other character, or a '-' after a non-zero
// digit, ends the parse. Wraps in 64 bits. An empty text, a null pointer or a text without leading digits
// gives 0.
int64_t parseDecimalInt64(const char* text);

// Writes the decimal digits of value (with a leading '-' when negative, the most negative value included)
// backwards so that they end just before `end`; returns the first character written. 20 bytes always suffice.
char* writeDecimalBackwards(long long value, char* end);

// Length of the Base64 text of n bytes plus one byte for the terminator.
int64_t base64EncodedSize(int n);

// Writes the Base64 text (standard alphabet, '=' padding, no line breaks) of n bytes and a terminating zero
// byte into out, which must hold base64EncodedSize(n) bytes. Returns the bytes written including the
// terminator.
int encodeBase64(char* out, const uint8_t* bytes, int n);

} // namespace ql
