#pragma once

#include <cstdint>

#include "core/String.h"

namespace ql {

// A growable, zero-terminated byte buffer in which texts are assembled. The buffer never shrinks and grows
// geometrically, so appends are amortised linear. One thread at a time.
class StringBuilder {
public:
    StringBuilder();                           // capacity 128
    explicit StringBuilder(int capacityHint);  // capacity 16 below a hint of 15, else hint + 2
    ~StringBuilder();
    StringBuilder(const StringBuilder&) = delete;
    StringBuilder& operator=(const StringBuilder&) = delete;
    StringBuilder(StringBuilder&& other) noexcept;
    StringBuilder& operator=(StringBuilder&& other) noexcept;

    // Reallocates to exactly `bytes` bytes (never below what is in use).
    void reserve(int bytes);
    int length() const { return length_ - 1; } // text bytes, without the terminator
    int capacity() const { return capacity_; }
    int charAt(int index) const { return static_cast<int8_t>(buffer_[index]); } // no range check
    const char* c_str() const { return buffer_; }
    String toString() const { return String::fromBytes(buffer_, length_ - 1, -1); }

    StringBuilder& append(const char* text); // null appends "(null)"
    StringBuilder& append(const char* bytes, int byteCount);
    StringBuilder& append(const String& text);
    StringBuilder& append(int value);
    StringBuilder& append(char) = delete; // use appendChar: append(int) would write the decimal value
    StringBuilder& append(bool) = delete; // use appendBool
    StringBuilder& appendChar(char c);
    // UTF-8 form of a code point; surrogates, negative values and values above U+10FFFF give U+FFFD;
    // 0 appends nothing.
    StringBuilder& appendCodePoint(int32_t codePoint);
    StringBuilder& appendInt64(int64_t value);
    StringBuilder& appendBool(bool value);
    StringBuilder& appendRange(const String& text, int start, int end); // characters [start, end)
    StringBuilder& appendBytes(const String& text, int first, int end); // bytes [first, end)

    void ensureFree(int bytes);        // room for `bytes` more bytes
    void ensureCapacity(int textBytes); // room for a text of `textBytes` bytes
    // Makes the text exactly n bytes long: truncates, or pads with zero bytes.
    void setLength(int n);
    void clear() { setLength(0); }

private:
    void appendUnchecked(const char* bytes, int byteCount); // caller made room
    void growForAppend(int byteCount);

    int32_t length_ = 1; // bytes in use including the terminator
    int32_t capacity_ = 0;
    char* buffer_ = nullptr;
};

// printf-style formatting into a new String (the same as String::format).
String formatToString(const char* formatText, ...) __attribute__((format(printf, 1, 2)));

// Decimal text of value; with grouped set, digits in groups of three joined by a separator.
String formatNumber(int value, bool grouped);

} // namespace ql
