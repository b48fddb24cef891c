#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace ql {

class ByteArray;

// The engine's text value: UTF-8 bytes followed by a zero byte.
//
// Texts of up to 7 bytes live inside the object; longer ones in a heap buffer the String owns. The number of
// UTF-8 characters is cached (-1 = not counted yet). Equality, ordering, concatenation and copying work on
// bytes; indexing, searching and substrings work on character indices. A text whose character count equals
// its byte length is handled byte by byte; any other text is walked character by character with the
// decoder of core/Utf8.h (a malformed sequence is one U+FFFD character).
//
// Not thread-safe: reading the character count may fill the cache, so even const use from two threads at
// once needs outside locking. No operation reports errors: absent results are -1 (indices), 0, false or an
// empty String.
class String {
public:
    static constexpr int kInlineCapacity = 7; // bytes of text kept inside the object

    // --- construction, assignment, destruction ---
    String() noexcept { storage_.inlineText[0] = 0; }
    String(const char* text);              // whole C string (a null pointer gives the empty text)
    String(const char* text, int maxBytes); // at most maxBytes bytes, stopping at a zero byte
    String(const String& other);
    String(String&& other) noexcept // the source is left empty
        : characterCount_(other.characterCount_), byteLength_(other.byteLength_), storage_(other.storage_) {
        other.characterCount_ = -1;
        other.byteLength_ = 0;
        other.storage_.inlineText[0] = 0;
    }
    String(const String& head, const char* tail);
    String(const char* head, const String& tail);
    ~String() {
        if (byteLength_ > kInlineCapacity) {
            releaseHeapBuffer();
        }
    }

    // Exactly byteLength bytes from bytes plus a terminator, with a known character count
    // (-1 when unknown; a count that cannot be right, above the byte length, is dropped).
    static String fromBytes(const char* bytes, int byteLength, int characterCount);
    // The same text as fromBytes gives, made in this String (no temporary to move from).
    void assignBytes(const char* bytes, int byteLength, int characterCount);
    // fromBytes / assignBytes with the bytes, their count and the character count of a byte array (none
    // held: the empty text).
    static String fromByteArray(const ByteArray& bytes);
    void assignByteArray(const ByteArray& bytes);
    // UTF-16 code units (byteCount / 2 of them, stopping at a 0 unit) to UTF-8; unpaired surrogates give U+FFFD.
    static String fromUtf16(const uint16_t* units, int byteCount);
    // The shortest decimal text that reads back as the same float (formatFloatShortest of core/FloatText.h).
    static String fromFloat(float value);

    String& operator=(const String& other);
    String& operator=(String&& other) noexcept {
        if (this != &other) {
            if (byteLength_ > kInlineCapacity) {
                releaseHeapBuffer();
            }
            characterCount_ = other.characterCount_;
            byteLength_ = other.byteLength_;
            storage_ = other.storage_;
            other.characterCount_ = -1;
            other.byteLength_ = 0;
            other.storage_.inlineText[0] = 0;
        }
        return *this;
    }
    String& operator=(const char* text); // null empties the text
    void assign(const char* text, int maxBytes);
    void assignCString(const char* text);
    void swap(String& other) noexcept;
    void clearToEmpty();

    // --- concatenation ---
    String operator+(const String& other) const; // count = sum of both counts when both are known
    String operator+(const char* tail) const;
    String& operator+=(const String& other);
    String& operator+=(const char* tail);
    // This text becomes first[0, firstLength) followed by second[0, secondLength). recount: count the
    // characters now; otherwise the cached count is left as it was.
    void concatBytes(const char* first, int firstLength, const char* second, int secondLength, bool recount);
    String plusInt(int value) const;
    String operator+(int value) const;
    String operator+(long value) const;
    String operator+(long long value) const;
    String operator+(char c) const;
    String operator+(float value) const;
    String operator+(double value) const;
    friend String operator+(const char* head, const String& tail);
    friend String operator+(int value, const String& text);
    friend String operator+(float value, const String& text);
    friend String operator+(double value, const String& text);

    // --- size and access ---
    int length() const { return byteLength_; }
    bool isEmpty() const { return byteLength_ == 0; }
    int getCharacterCount() const;
    int countCharacters() const; // counts now and caches the result
    bool hasCharacterCount() const { return characterCount_ >= 0; }
    bool isCounted() const { return hasCharacterCount(); } // the cached count is known (not -1)
    const char* c_str() const { return byteLength_ <= kInlineCapacity ? storage_.inlineText : storage_.heap; }
    const char* c_strWithLength(int& outLength) const;
    std::string_view view() const { return std::string_view(c_str(), static_cast<size_t>(byteLength_)); }
    // Code point of character i; 0 when i is out of range; U+FFFD for a malformed sequence. On a
    // one-byte-per-character text a byte from 0x80 up stands alone and is therefore malformed.
    int charAt(int index) const {
        if (characterCount_ == byteLength_) {
            if (static_cast<unsigned>(index) >= static_cast<unsigned>(byteLength_)) {
                return 0;
            }
            const unsigned char byte = static_cast<unsigned char>(c_str()[index]);
            return byte < 0x80 ? byte : 0xFFFD;
        }
        return charAtSlow(index);
    }
    // Byte offset at which character i starts; the byte length for an index past the end or a negative one.
    int byteOffsetOfCharacter(int index) const {
        if (characterCount_ == byteLength_) {
            return (index < 0 || index > byteLength_) ? byteLength_ : index;
        }
        return byteOffsetOfCharacterSlow(index);
    }
    // Number of UTF-16 code units of the text (code points from U+10000 count 2, malformed sequences 1).
    int utf16Length() const;
    static int utf16Length(const String* text); // 0 for null

    // --- comparison (byte-wise) ---
    bool operator==(const String& other) const {
        return byteLength_ == other.byteLength_ &&
               std::memcmp(c_str(), other.c_str(), static_cast<size_t>(byteLength_)) == 0;
    }
    bool operator==(const char* text) const { return equals(text); }
    bool equals(const char* text) const; // false for null
    bool equalsIgnoreCase(const String& other) const;
    bool equalsIgnoreCase(const char* text) const; // false for null
    bool operator<(const String& other) const;
    bool startsWith(const String& prefix) const;
    bool startsWith(const char* prefix) const;
    bool regionMatches(const char* bytes, int byteCount, int byteOffset) const;
    bool endsWith(const String& suffix) const;
    bool endsWith(const char* suffix) const;
    bool contains(const String& needle) const;
    bool contains(const char* needle) const;

    // --- search (character indices, -1 when absent) ---
    int indexOfBytes(const char* needle, int needleLength, int needleCharacterCount, int start) const;
    int indexOf(const String& needle, int start = 0) const;
    int indexOf(const char* needle) const;
    int indexOf(const char* needle, int start) const;
    int indexOf(char c) const;
    int lastIndexOfBytes(const char* needle, int needleLength, int needleCharacterCount, int limit) const;
    int lastIndexOf(const String& needle) const;
    int lastIndexOf(const String& needle, int limit) const;
    int lastIndexOf(const char* needle) const;
    int lastIndexOf(const char* needle, int limit) const;
    int indexOfCharFrom(int codePoint, int start) const;
    int lastIndexOfCharUpTo(int codePoint, int limit) const;
    int lastIndexOfChar(int codePoint) const;

    // --- derived texts ---
    String substring(int start, int end) const; // characters [start, end)
    String substring(int start) const;
    String* newSubstringBytes(int first, int end) const; // bytes [first, end); the caller owns the result
    String replace(const String& pattern, const String& replacement) const;
    String trim() const;
    // This String becomes a copy of source with ASCII letters upper-cased (flags bit 0 set) or lower-cased.
    void copyConvertedCase(const String& source, int flags);
    // New Strings: the source with ASCII letters lower-cased / upper-cased (copyConvertedCase).
    static String toLowerCase(const String& source);
    static String toUpperCase(const String& source);

    // --- checks and conversions ---
    bool isAllDigits() const;
    int toIntOrMinusOne() const;
    int parseDigits(int index, int digitCount) const;
    bool isHexNumber() const;
    bool toBool(bool defaultValue) const;
    bool isBlank() const;
    bool isNumber(int start, int end) const;
    bool isUuid() const;
    int toInt() const;
    int parseIntRange(int start, int end) const;

    // --- formatting ---
    static String format(const char* formatText, ...) __attribute__((format(printf, 1, 2)));
    static String formatV(const char* formatText, va_list args) __attribute__((format(printf, 1, 0)));
    static String valueOf(int value);
    static String valueOf(long value);
    static String valueOf(long long value);
    // The decimal text of an unsigned 64-bit value (every value, up to 18446744073709551615).
    static String fromUnsigned64(uint64_t value);

    size_t hash() const;

private:
    int charAtSlow(int index) const;
    int byteOffsetOfCharacterSlow(int index) const;
    void resize(int newByteLength);
    void setText(const char* bytes, int byteLength); // resize + copy + terminator; the count is not touched
    char* data() { return byteLength_ <= kInlineCapacity ? storage_.inlineText : storage_.heap; }
    void releaseStorage();
    void releaseHeapBuffer() noexcept; // frees the heap buffer; the fields are left for the caller
    bool isOneBytePerCharacter() const { return getCharacterCount() == byteLength_; }
    // Set in characterCount_ beside the count when the text is known to be well-formed UTF-8 without a
    // zero byte and has multi-byte characters: there every byte that is not a continuation byte starts a
    // character, which lets searches count characters without walking them.
    static constexpr int32_t kWellFormedBit = 1 << 30;
    bool isWellFormedMultiByte() const { return getCharacterCount() >= 0 && (characterCount_ & kWellFormedBit) != 0; }

    mutable int32_t characterCount_ = -1;
    int32_t byteLength_ = 0;
    union Storage {
        char* heap;
        char inlineText[kInlineCapacity + 1];
    } storage_;
};

// Decodes the character at byte position `position` of the text and moves the position past it.
// A negative position gives ' ' and stays; a position at or past the end gives -1; a malformed or cut-off
// sequence gives U+FFFD.
int jsonNextCodePoint(const String& text, int& position);

// A new heap String holding the n bytes at base + offset; the caller owns it.
String* newStringFromBytes(const char* base, int offset, int n);

// The text after the last '.' of the path's last component (a '?' query is cut off first); empty when none.
String getFileExtension(const String& path);

// Owns one heap String (or none).
class StringHolder {
public:
    StringHolder() = default;
    explicit StringHolder(String* text) : text_(text) {}
    ~StringHolder();
    StringHolder(const StringHolder&) = delete;
    StringHolder& operator=(const StringHolder&) = delete;
    StringHolder(StringHolder&& other) noexcept : text_(other.text_) { other.text_ = nullptr; }
    StringHolder& operator=(StringHolder&& other) noexcept;

    void reset(String* text = nullptr); // deletes the previous String
    String* get() const { return text_; }
    String* release();

private:
    String* text_ = nullptr;
};

// Whether needle[0, needleLength) occurs in haystack[0, haystackLength): true for an empty needle (null
// pointers then allowed), false when the needle is longer; a first-byte scan, then a compare of the rest.
bool containsBytes(const char* haystack, const char* needle, size_t haystackLength, size_t needleLength);

// Whether the holder has a String whose character count is known; false when it holds none.
bool isCountedOptional(const StringHolder& holder);

// The text with "true" or "false" after it / in front of it.
String appendTruthText(const String& text, bool value);
String prependTruthText(bool value, const String& text);

struct StringHash {
    size_t operator()(const String& text) const { return text.hash(); }
};

} // namespace ql

template <>
struct std::hash<ql::String> {
    size_t operator()(const ql::String& text) const { return text.hash(); }
};
