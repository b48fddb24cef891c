/*
 * Assembles text in one contiguous byte buffer and hands the number formatting of larger texts to
 * String and the decimal helpers. The stored length counts the terminator, so an empty text has
 * length 1 and new bytes start at length minus 1, over the old zero. Appends first secure room,
 * computing the new size in 64 bits, then copy and write a new terminator. Capacity 0 marks a
 * buffer the builder does not own, which is the state a move leaves behind. Growing replaces the
 * buffer, so a pointer from c_str() does not outlive it.
 */
#include "core/StringBuilder.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <functional>
#include <type_traits>

#include "core/DecimalInt.h"
#include "core/Log.h"
#include "core/TextCodecs.h"
#include "core/TextConstants.h"

namespace ql {

namespace {

// The buffer of a moved-from builder: an empty text that is never written or freed (capacity 0).
char gEmptyBuffer[1] = {0};

// Callers sum and double in long long, so an oversized request becomes INT_MAX here instead of
// overflowing int.
int clampCapacity(long long bytes) {
    return bytes > INT_MAX ? INT_MAX : static_cast<int>(bytes);
}


} // namespace

StringBuilder::StringBuilder() : capacity_(128), buffer_(new char[128]) {
    buffer_[0] = 0;
}

// The two extra bytes hold the terminator and keep one byte spare, because growForAppend also
// grows on an exact fit. A hint of 20 gives capacity 22, and a 20-byte append then stays below the
// 21 free bytes and does not reallocate.
StringBuilder::StringBuilder(int capacityHint)
    : capacity_(capacityHint < 15 ? 16 : clampCapacity(static_cast<long long>(capacityHint) + 2)),
      buffer_(new char[static_cast<size_t>(capacity_)]) {
    buffer_[0] = 0;
}

// Capacity 0 means the buffer is the shared static one, which must not reach delete[].
StringBuilder::~StringBuilder() {
    if (capacity_ > 0) {
        delete[] buffer_;
    }
    length_ = 0;
    capacity_ = 0;
    buffer_ = nullptr;
}

// The source stays usable as an empty text: its next append finds no room and allocates a buffer
// of its own.
StringBuilder::StringBuilder(StringBuilder&& other) noexcept
    : length_(other.length_), capacity_(other.capacity_), buffer_(other.buffer_) {
    other.length_ = 1;
    other.capacity_ = 0;
    other.buffer_ = gEmptyBuffer;
}

StringBuilder& StringBuilder::operator=(StringBuilder&& other) noexcept {
    // Without this test a self-move would free the buffer and then keep pointing at it.
    if (this != &other) {
        if (capacity_ > 0) {
            delete[] buffer_;
        }
        length_ = other.length_;
        capacity_ = other.capacity_;
        buffer_ = other.buffer_;
        other.length_ = 1;
        other.capacity_ = 0;
        other.buffer_ = gEmptyBuffer;
    }
    return *this;
}

// Sets the capacity to exactly the requested size; spare room for later appends is the caller's
// choice. The copy includes the terminator and must come before the old buffer is freed.
void StringBuilder::reserve(int bytes) {
    bytes = std::max(bytes, length_); // never drop bytes in use
    char* grown = new char[static_cast<size_t>(bytes)];
    std::memcpy(grown, buffer_, static_cast<size_t>(length_));
    if (capacity_ > 0) {
        delete[] buffer_;
    }
    buffer_ = grown;
    capacity_ = bytes;
}

// With capacity 16 and length 11, appending 5 bytes meets the 5 free ones and grows the buffer to
// (16 + 5) * 2 + 2 = 44.
void StringBuilder::growForAppend(int byteCount) {
    if (byteCount >= capacity_ - length_) {
        const long long needed = static_cast<long long>(length_) + byteCount;
        const long long grown = (static_cast<long long>(capacity_) + byteCount) * 2 + 2;
        if (needed > INT_MAX) {
            return; // cannot be held; appendUnchecked is not reached (see callers)
        }
        reserve(clampCapacity(std::max(grown, needed)));
    }
}

// For "ab" the length is 3; appending "cd" writes offsets 2 and 3, and the new zero goes to offset
// 4. It uses memmove because a source inside this buffer may include the terminator being
// overwritten.
void StringBuilder::appendUnchecked(const char* bytes, int byteCount) {
    std::memmove(buffer_ + length_ - 1, bytes, static_cast<size_t>(byteCount));
    length_ += byteCount;
    buffer_[length_ - 1] = 0;
}

StringBuilder& StringBuilder::append(const char* bytes, int byteCount) {
    if (bytes == nullptr || byteCount <= 0) {
        return *this;
    }
    if (static_cast<long long>(length_) + byteCount > INT_MAX) {
        reportError("StringBuilder: text too long", false);
        return *this;
    }
    // The bytes may lie in this builder's own buffer, which growing frees.
    const std::less_equal<const char*> lessEqual;
    // std::less_equal orders unrelated pointers too, which the built-in operator does not
    // guarantee. The offset is taken before growing and applied to the new buffer afterwards.
    if (lessEqual(buffer_, bytes) && lessEqual(bytes, buffer_ + length_)) {
        const std::ptrdiff_t offset = bytes - buffer_;
        growForAppend(byteCount);
        appendUnchecked(buffer_ + offset, byteCount);
    } else {
        growForAppend(byteCount);
        appendUnchecked(bytes, byteCount);
    }
    return *this;
}

StringBuilder& StringBuilder::append(const char* text) {
    if (text == nullptr) {
        text = text_constants::kNullText;
    }
    return append(text, static_cast<int>(std::strlen(text)));
}

StringBuilder& StringBuilder::append(const String& text) {
    return append(text.c_str(), text.length());
}

StringBuilder& StringBuilder::appendChar(char c) {
    // Two free bytes are required, so the terminator written at the old length stays inside the
    // buffer.
    if (capacity_ - length_ <= 1) {
        reserve(clampCapacity(static_cast<long long>(capacity_) * 2 + 4));
    }
    buffer_[length_ - 1] = c;
    buffer_[length_] = 0;
    ++length_;
    return *this;
}

// Each continuation byte carries six bits, the lead byte the rest. U+20AC takes the three-byte
// branch and becomes E2 82 AC.
StringBuilder& StringBuilder::appendCodePoint(int32_t codePoint) {
    if (codePoint == 0) {
        return *this;
    }
    uint32_t c = static_cast<uint32_t>(codePoint);
    if (c > 0x10FFFF) {
        return *this; // beyond Unicode (negative values included): nothing is appended
    }
    // Surrogates have no valid UTF-8 form, so the replacement character is encoded instead.
    if (c >= 0xD800 && c <= 0xDFFF) {
        c = 0xFFFD;
    }
    char bytes[4];
    int length;
    if (c < 0x80) {
        bytes[0] = static_cast<char>(c);
        length = 1;
    } else if (c <= 0x7FF) {
        bytes[0] = static_cast<char>(0xC0 | (c >> 6));
        bytes[1] = static_cast<char>(0x80 | (c & 0x3F));
        length = 2;
    } else if (c <= 0xFFFF) {
        bytes[0] = static_cast<char>(0xE0 | (c >> 12));
        bytes[1] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes[2] = static_cast<char>(0x80 | (c & 0x3F));
        length = 3;
    } else {
        bytes[0] = static_cast<char>(0xF0 | (c >> 18));
        bytes[1] = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        bytes[2] = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        bytes[3] = static_cast<char>(0x80 | (c & 0x3F));
        length = 4;
    }
    return append(bytes, length);
}

StringBuilder& StringBuilder::append(int value) {
    // 32 free bytes cover the longest int text, 11 characters, so the unchecked append is allowed.
    if (capacity_ - length_ < 32) {
        reserve(clampCapacity(static_cast<long long>(capacity_) * 2 + 64));
    }
    // INT_MIN has no positive counterpart in int, so its text comes from a constant; the size
    // minus 1 leaves out the terminator.
    if (value == INT_MIN) {
        appendUnchecked(text_constants::kMinInt32Text, static_cast<int>(sizeof text_constants::kMinInt32Text) - 1);
        return *this;
    }
    char digits[16];
    // The digits end at the end of the array, so the distance from the first character to that end
    // is the text length.
    const char* first = writeDecimalBackwards(value, digits + sizeof digits);
    appendUnchecked(first, static_cast<int>(digits + sizeof digits - first));
    return *this;
}

StringBuilder& StringBuilder::appendInt64(int64_t value) {
    if (capacity_ - length_ < 32) {
        reserve(clampCapacity(static_cast<long long>(capacity_) * 2 + 64));
    }
    // Same exception as for int; the longest 64-bit text has 20 characters and fits both the 32
    // free bytes and the array.
    if (value == INT64_MIN) {
        appendUnchecked(text_constants::kMinInt64Text, static_cast<int>(sizeof text_constants::kMinInt64Text) - 1);
        return *this;
    }
    char digits[24];
    const char* first = writeDecimalBackwards(value, digits + sizeof digits);
    appendUnchecked(first, static_cast<int>(digits + sizeof digits - first));
    return *this;
}

StringBuilder& StringBuilder::appendBool(bool value) {
    static const String trueText(text_constants::kTrueText);
    static const String falseText(text_constants::kFalseText);
    return append(value ? trueText : falseText);
}

StringBuilder& StringBuilder::appendRange(const String& text, int start, int end) {
    start = std::max(start, 0);
    // An end past the last character needs no check, since its byte offset is the byte length. For
    // "aéb", characters 1 to 2 map to bytes 1 to 3, so two bytes are appended.
    if (start >= text.getCharacterCount() || start >= end) {
        return *this;
    }
    const int first = text.byteOffsetOfCharacter(start);
    const int last = text.byteOffsetOfCharacter(end);
    if (last > first) {
        append(text.c_str() + first, last - first);
    }
    return *this;
}

// Offsets are clamped to the text but not aligned to characters, so a range can split a multi-byte
// sequence.
StringBuilder& StringBuilder::appendBytes(const String& text, int first, int end) {
    first = std::max(first, 0);
    end = std::min(end, text.length());
    if (first >= text.length() || first >= end) {
        return *this;
    }
    return append(text.c_str() + first, end - first);
}

void StringBuilder::ensureFree(int bytes) {
    if (capacity_ - length_ < bytes) {
        reserve(clampCapacity((static_cast<long long>(bytes) + capacity_) * 2));
    }
}

void StringBuilder::ensureCapacity(int textBytes) {
    if (capacity_ < static_cast<long long>(textBytes) + 2) {
        reserve(clampCapacity((static_cast<long long>(textBytes) + capacity_ - length_ + 3) * 2));
    }
}

void StringBuilder::setLength(int n) {
    if (n < 0) {
        n = 0;
    }
    // An equal length takes this branch too, so clearing a moved-from builder gives it a buffer of
    // its own before the zero is written.
    if (n >= length()) {
        if (n == INT_MAX) {
            reportError("StringBuilder: length too large", false);
            return;
        }
        ensureCapacity(n);
        // Clearing starts at the old terminator and runs through the new one: growing 3 bytes of
        // text to 5 zeroes offsets 3 to 5.
        std::memset(buffer_ + length_ - 1, 0, static_cast<size_t>(n - (length_ - 1) + 1));
    }
    buffer_[n] = 0;
    length_ = n + 1;
}

// ---------------------------------------------------------------------------------------------------------

String formatToString(const char* formatText, ...) {
    va_list args;
    va_start(args, formatText);
    String result = String::formatV(formatText, args);
    va_end(args);
    return result;
}

String formatNumber(int value, bool grouped) {
    if (!grouped) {
        return String::valueOf(value);
    }
    // Built once, on the first grouped call, and reused afterwards.
    static const String separator(text_constants::kNumberGroupSeparator);
    return groupDigits(value, separator);
}

} // namespace ql
