/*
 * Stores a zero-terminated byte text inside the object or, past the inline capacity, in a heap
 * buffer, and builds search, slicing, parsing and formatting on it. The byte length tells which
 * storage is in use and how a buffer is freed, so the two change together. The character count is
 * cached, negative while unknown, with one bit marking well-formed multi-byte text; setText leaves
 * it to its callers. That count picks the route of a search: plain bytes when it equals the byte
 * length, otherwise a walk over UTF-8 characters.
 */
#include "core/String.h"

#include "core/ByteArray.h"

#include "core/SmallBlockPool.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "core/Log.h"
#include "core/TextCodecs.h"
#include "core/StringBuilder.h"
#include "core/TextConstants.h"
#include "core/Utf8.h"

namespace ql {

namespace {

inline const uint8_t* asBytes(const char* text) {
    return reinterpret_cast<const uint8_t*>(text);
}

inline char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

inline char asciiUpper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// The first n bytes of each equal ignoring ASCII case (in the C locale, independent of the process
// locale); zero bytes are compared like any other.
bool equalIgnoreAsciiCase(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        if (asciiLower(a[i]) != asciiLower(b[i])) {
            return false;
        }
    }
    return true;
}

inline bool isAsciiSpace(int c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

inline bool isHexCharacter(int c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

inline bool isDigitCharacter(int c) {
    return c >= '0' && c <= '9';
}

// First byte position in [from, limit) where needle[0, needleLength) starts; -1 when none. needleLength > 0.
// (memchr to each candidate first byte, then memcmp: faster than memmem on short needles.)
int findBytes(const char* text, int from, int limit, const char* needle, int needleLength) {
    // A needle longer than the range puts lastStart before from, so the loop is not entered and
    // the result is -1. With limit 5 and a needle of 3 bytes the last possible start is 2.
    const int lastStart = limit - needleLength;
    const char first = needle[0];
    int position = from;
    while (position <= lastStart) {
        const void* hit = std::memchr(text + position, first, static_cast<size_t>(lastStart - position + 1));
        if (hit == nullptr) {
            return -1;
        }
        position = static_cast<int>(static_cast<const char*>(hit) - text);
        // The position is at most lastStart here, so the second byte and the memcmp range stay
        // within limit. The test for length 1 must come first: it keeps the memcmp length from
        // going negative. For two bytes memcmp gets length 0 and gives 0.
        if (needleLength == 1 || (text[position + 1] == needle[1] &&
                                  std::memcmp(text + position + 2, needle + 2, static_cast<size_t>(needleLength - 2)) == 0)) {
            return position;
        }
        ++position;
    }
    return -1;
}

// Last byte position at or before lastStart where the needle starts; -1 when none. needleLength > 0 and
// lastStart + needleLength must not pass the end of the text.
int findBytesBackwards(const char* text, int lastStart, const char* needle, int needleLength) {
    int position = lastStart;
    while (position >= 0) {
        // The scan covers position + 1 bytes, so the byte at position itself is a candidate. A
        // negative lastStart, as for a needle longer than the text, skips the loop and gives -1.
        const void* hit = memrchr(text, needle[0], static_cast<size_t>(position) + 1);
        if (hit == nullptr) {
            return -1;
        }
        position = static_cast<int>(static_cast<const char*>(hit) - text);
        if (std::memcmp(text + position, needle, static_cast<size_t>(needleLength)) == 0) {
            return position;
        }
        --position;
    }
    return -1;
}

// Searches of a text walked character by character: byte matches count only where a character starts, and
// a zero byte at a character start ends the text. The byte search jumps to each candidate and the walk only
// counts the characters on the way.

// On well-formed UTF-8 without zero bytes every byte that is not a continuation byte starts a character:
// characters are counted as such bytes (a loop the compiler turns into vector code), and a byte match is at a
// character start exactly when the needle does not begin with a continuation byte.
inline bool isContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

int countCharacterStarts(const char* text, size_t length) {
    int count = 0;
    for (size_t i = 0; i < length; ++i) {
        count += isContinuationByte(text[i]) ? 0 : 1;
    }
    return count;
}

// Byte offset of character `index` (index < the character count) of well-formed text.
size_t wellFormedByteOffset(const char* text, size_t length, int index) {
    // Starting at -1 gives the first character start index 0. For the bytes 61 C3 A9 62 and index
    // 2 the starts are at 0, 1 and 3, so the result is 3.
    int seen = -1;
    for (size_t i = 0; i < length; ++i) {
        if (!isContinuationByte(text[i]) && ++seen == index) {
            return i;
        }
    }
    return length;
}

// The needle must not be empty, as its first byte is read; indexOfBytes answers empty needles
// before it gets here. Characters are counted just between the search start and the hit, then
// added to start, so the front of the text is not counted twice.
int findInWellFormed(std::string_view text, std::string_view needle, int start, int count) {
    if (start >= count || isContinuationByte(needle[0])) {
        return -1;
    }
    const size_t from = start > 0 ? wellFormedByteOffset(text.data(), text.size(), start) : 0;
    const size_t hit = text.find(needle, from);
    if (hit == std::string_view::npos) {
        return -1;
    }
    return std::max(start, 0) + countCharacterStarts(text.data() + from, hit - from);
}

int findLastInWellFormed(std::string_view text, std::string_view needle, int limit, int count) {
    if (isContinuationByte(needle[0])) {
        return -1;
    }
    // rfind accepts a hit that begins at or before this offset. The offset is where character
    // `limit` starts, so a match beginning at that very character still counts. A limit at or past
    // the count opens the whole text.
    const size_t last = limit >= count ? text.size() : wellFormedByteOffset(text.data(), text.size(), limit);
    const size_t hit = text.rfind(needle, last);
    if (hit == std::string_view::npos) {
        return -1;
    }
    return countCharacterStarts(text.data(), hit);
}

// Character index of the first match at a character start, at or after character `start`; -1 when none.
int findAtCharacterStart(const char* text, int byteLength, const char* needle, int needleLength, int start) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text);
    int position = 0;
    int index = 0;
    if (start > 0) {
        index = utf8::skipCharacters(bytes, byteLength, position, start);
        if (index < start) {
            return -1;
        }
    }
    while (position < byteLength && bytes[position] != 0) {
        const int hit = findBytes(text, position, byteLength, needle, needleLength);
        if (hit < 0) {
            return -1;
        }
        // The walk adds the characters it passes to index, and where it stops tells three cases
        // apart: on the hit (a match), short of it (a zero byte) or beyond it (the hit was inside
        // a character, so the loop goes on from there).
        index += utf8::skipToByte(bytes, byteLength, position, hit);
        if (position == hit) {
            return index;
        }
        if (position < hit) {
            return -1; // the text ended at a zero byte
        }
        // The hit lay inside a character: search on from the next character start.
    }
    return -1;
}

// Character index of the last match at a character start that starts at or before character `limit`.
int findLastAtCharacterStart(const char* text, int byteLength, const char* needle, int needleLength, int limit) {
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text);
    int position = 0;
    int index = 0;
    int last = -1;
    while (position < byteLength && bytes[position] != 0) {
        const int hit = findBytes(text, position, byteLength, needle, needleLength);
        if (hit < 0) {
            break;
        }
        // The walk runs from the front, because in text that may be malformed the character starts
        // are known just by decoding up to them. The latest match is remembered until the limit or
        // the end is reached.
        index += utf8::skipToByte(bytes, byteLength, position, hit);
        if (position < hit || index > limit) {
            break;
        }
        if (position == hit) {
            last = index;
            if (index == limit) {
                break;
            }
            // One character is skipped, not the whole needle, so that overlapping matches are
            // seen: "aa" in "baaa" is found at 1 and then at 2, and 2 is the answer.
            index += utf8::skipCharacters(bytes, byteLength, position, 1);
        }
    }
    return last;
}

// UTF-8 bytes of a code point that a character walk can produce from well-formed bytes; 0 when none can.
int encodeScalar(int codePoint, char* out) {
    // Zero is refused because the walks end at a zero byte, and surrogates because UTF-8 has no
    // valid form for them. Callers read the length 0 as "cannot occur" and answer -1 without
    // searching.
    if (codePoint <= 0 || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) {
        return 0;
    }
    return encodeScalarUtf8(static_cast<uint32_t>(codePoint), out);
}


// Walks characters from a character index; gives 0 past the end of the text (like String::charAt).
class CharacterCursor {
public:
    // The cursor keeps a pointer into the text, so the String must outlive it and stay unchanged
    // while it is in use. Comparing the two lengths may trigger a count of the characters, whose
    // result the String then keeps.
    CharacterCursor(const String& text, int index)
        : bytes_(asBytes(text.c_str())), byteLength_(text.length()),
          oneBytePerCharacter_(text.getCharacterCount() == text.length()) {
        if (index < 0) {
            position_ = byteLength_; // every character read gives 0
        } else if (oneBytePerCharacter_) {
            position_ = std::min(index, byteLength_);
        } else {
            position_ = text.byteOffsetOfCharacter(index);
        }
    }

    int next() {
        if (position_ >= byteLength_ || bytes_[position_] == 0) {
            return 0;
        }
        if (oneBytePerCharacter_) {
            // The byte is widened as a signed value: 0xE9 becomes -23, which no test for digits,
            // signs or letters accepts. Position does not move once the end or a zero byte is
            // reached, so further calls keep giving 0.
            return static_cast<int8_t>(bytes_[position_++]);
        }
        return utf8::decodeNext(bytes_, byteLength_, position_);
    }

private:
    const uint8_t* bytes_;
    int byteLength_;
    bool oneBytePerCharacter_;
    int position_ = 0;
};

bool pointsInto(const char* pointer, const char* begin, int length) {
    // std::less_equal orders unrelated pointers consistently, which the built-in operator does not
    // promise. The end is included, so a pointer to the terminator also counts as lying inside.
    std::less_equal<const char*> lessEqual;
    return pointer != nullptr && lessEqual(begin, pointer) && lessEqual(pointer, begin + length);
}

} // namespace

// ---------------------------------------------------------------------------------------------------------
// Storage

String::String(const char* text) {
    // The object must be a valid empty text before setText runs, since setText compares the source
    // with the buffer it already has.
    storage_.inlineText[0] = 0;
    if (text != nullptr) {
        setText(text, static_cast<int>(std::strlen(text)));
    }
}

String::String(const char* text, int maxBytes) {
    storage_.inlineText[0] = 0;
    assign(text, maxBytes);
}

// The count can be copied up front because setText does not touch it. The bytes themselves are
// copied, so the two Strings share no buffer.
String::String(const String& other) : characterCount_(other.characterCount_) {
    storage_.inlineText[0] = 0;
    setText(other.c_str(), other.byteLength_);
}

String::String(const String& head, const char* tail) {
    storage_.inlineText[0] = 0;
    const int tailLength = tail != nullptr ? static_cast<int>(std::strlen(tail)) : 0;
    concatBytes(head.c_str(), head.byteLength_, tail, tailLength, false);
}

String::String(const char* head, const String& tail) {
    storage_.inlineText[0] = 0;
    const int headLength = head != nullptr ? static_cast<int>(std::strlen(head)) : 0;
    concatBytes(head, headLength, tail.c_str(), tail.byteLength_, false);
}

namespace {

// Heap buffers of texts come from the small-block pool when they fit it. A buffer holds its text and the
// terminator; its block size is told again on release, so a buffer is only ever kept for a shorter text
// while both lengths fall on the same side of the pool's limit (see String::resize).
constexpr size_t kPooledTextLimit = small_block_pool::kLargestFineSize;

char* allocateTextBuffer(int byteLength) {
    // The terminator counts towards the size: a text of 63 bytes needs 64 and comes from the pool,
    // one of 64 bytes needs 65 and comes from the general heap.
    const size_t size = static_cast<size_t>(byteLength) + 1;
    return static_cast<char*>(size <= kPooledTextLimit ? small_block_pool::allocate(size) : ::operator new(size));
}

void releaseTextBuffer(char* buffer, int byteLength) noexcept {
    // The size is worked out again from the length and must lead to the same side of the limit as
    // at allocation. A block taken for 60 bytes (64-byte class) and kept for a text of 50 is
    // released as 51 bytes, into the 56-byte class.
    const size_t size = static_cast<size_t>(byteLength) + 1;
    if (size <= kPooledTextLimit) {
        small_block_pool::release(buffer, size);
    } else {
        ::operator delete(buffer);
    }
}

bool isPooledLength(int byteLength) {
    return static_cast<size_t>(byteLength) + 1 <= kPooledTextLimit;
}

} // namespace

void String::releaseHeapBuffer() noexcept {
    releaseTextBuffer(storage_.heap, byteLength_);
}

void String::releaseStorage() {
    // The buffer has to go before the length is set to 0, because the length says both whether
    // there is a buffer and where it returns to. Afterwards the object is a valid empty text with
    // an unknown count.
    if (byteLength_ > kInlineCapacity) {
        releaseTextBuffer(storage_.heap, byteLength_);
    }
    characterCount_ = -1;
    byteLength_ = 0;
    storage_.inlineText[0] = 0;
}

// Chooses storage for the new length but does not carry the old text over: after a change of
// storage the bytes are unset, and the caller must write the text and its terminator. The
// character count is left as it was.
void String::resize(int newByteLength) {
    const int oldByteLength = byteLength_;
    byteLength_ = newByteLength;
    const bool wasHeap = oldByteLength > kInlineCapacity;
    const bool isHeap = newByteLength > kInlineCapacity;
    // A heap buffer is kept for a shorter text of the same storage kind (a pooled block of a larger size
    // class serves a smaller one; a general-heap buffer never goes to the pool).
    if (wasHeap == isHeap && oldByteLength >= newByteLength &&
        (!isHeap || isPooledLength(oldByteLength) == isPooledLength(newByteLength))) {
        return;
    }
    // Growing a heap text ends up here even if its block would have room, as no capacity is
    // recorded. Growing within the inline space also comes this far, but then neither branch
    // applies.
    if (wasHeap) {
        releaseTextBuffer(storage_.heap, oldByteLength);
    }
    if (isHeap) {
        storage_.heap = allocateTextBuffer(newByteLength);
    }
}

void String::setText(const char* bytes, int length) {
    if (length < 0 || bytes == nullptr) {
        length = 0;
    }
    if (length > 0 && pointsInto(bytes, c_str(), byteLength_)) {
        // The source lies in this String's own buffer, which resizing may free.
        String copy = fromBytes(bytes, length, -1);
        // setText promises its callers an untouched count, but the swap brings in the unknown one
        // of the copy, so the old value is put back. The copy then frees the former buffer as it
        // goes out of scope, after the bytes were read.
        const int count = characterCount_;
        swap(copy);
        characterCount_ = count;
        return;
    }
    resize(length);
    // The pointer is fetched after resize, which may have moved the text between the object and
    // the heap or to another buffer.
    char* target = data();
    if (length > 0) {
        std::memcpy(target, bytes, static_cast<size_t>(length));
    }
    target[length] = 0;
}

String String::fromByteArray(const ByteArray& bytes) {
    // A negative array length is taken as an empty text. The count the array knows is passed
    // along, which saves a later scan.
    return fromBytes(bytes.data(), bytes.length() > 0 ? bytes.length() : 0, bytes.characterCount());
}

void String::assignByteArray(const ByteArray& bytes) {
    assignBytes(bytes.data(), bytes.length() > 0 ? bytes.length() : 0, bytes.characterCount());
}

String String::fromBytes(const char* bytes, int byteLength, int characterCount) {
    String result;
    result.setText(bytes, byteLength);
    // A character takes at least one byte, so a count above the byte length cannot be right. Such
    // a count, or a negative one, becomes -1 and the characters are counted when first asked for.
    result.characterCount_ = (characterCount >= 0 && characterCount <= result.byteLength_) ? characterCount : -1;
    return result;
}

void String::assignBytes(const char* bytes, int byteLength, int characterCount) {
    if (byteLength_ == 0 && byteLength > 0 && bytes != nullptr) {
        // An empty String has no buffer to keep or free and holds none of the source bytes: the text is
        // placed directly (readers fill many new Strings this way).
        char* target = storage_.inlineText;
        if (byteLength > kInlineCapacity) {
            target = allocateTextBuffer(byteLength);
            storage_.heap = target;
        }
        std::memcpy(target, bytes, static_cast<size_t>(byteLength));
        target[byteLength] = 0;
        byteLength_ = byteLength;
        characterCount_ = characterCount >= 0 && characterCount <= byteLength ? characterCount : -1;
        return;
    }
    setText(bytes, byteLength);
    // The check uses the stored length, not the argument, because setText turns a null source or a
    // negative length into an empty text.
    characterCount_ = (characterCount >= 0 && characterCount <= byteLength_) ? characterCount : -1;
}

String String::fromUtf16(const uint16_t* units, int byteCount) {
    // An odd last byte is dropped: 7 bytes give 3 units. A null source gives none.
    const int count = units != nullptr && byteCount > 0 ? byteCount / 2 : 0;
    StringBuilder builder(std::max(16, static_cast<int>(count * 2.1)));
    for (int i = 0; i < count && units[i] != 0; ++i) {
        const uint32_t unit = units[i];
        if (unit >= 0xDC00 && unit <= 0xDFFF) {
            builder.appendCodePoint(utf8::kReplacementCharacter); // a low surrogate without its high one
        } else if (unit >= 0xD800 && unit <= 0xDBFF) {
            // A high surrogate at the very end sees 0 as its successor and so counts as unpaired.
            // For D83D followed by DE00 the sum is 0x10000 + 0xF400 + 0x200 = 0x1F600, and the
            // extra step of i skips the second unit.
            const uint32_t next = i + 1 < count ? units[i + 1] : 0;
            if (next >= 0xDC00 && next <= 0xDFFF) {
                builder.appendCodePoint(static_cast<int32_t>(0x10000 + ((unit - 0xD800) << 10) + (next - 0xDC00)));
                ++i;
            } else {
                // Unpaired: the next unit is decoded on its own, so a following pair still decodes.
                builder.appendCodePoint(utf8::kReplacementCharacter);
            }
        } else {
            builder.appendCodePoint(static_cast<int32_t>(unit));
        }
    }
    return fromBytes(builder.c_str(), builder.length(), -1);
}

String& String::operator=(const String& other) {
    if (this != &other) {
        // The count is taken over after the bytes, since setText would otherwise leave the old
        // text's count standing beside the new text.
        setText(other.c_str(), other.byteLength_);
        characterCount_ = other.characterCount_;
    }
    return *this;
}

String& String::operator=(const char* text) {
    if (text == nullptr) {
        releaseStorage();
    } else {
        assignCString(text);
    }
    return *this;
}

void String::assign(const char* text, int maxBytes) {
    // strnlen stops at a zero byte or at maxBytes, so the source needs no terminator within that
    // span: at most 3 bytes of "abcdef" give "abc". A null text or a limit of 0 or less gives an
    // empty text.
    const int length = (text != nullptr && maxBytes > 0) ? static_cast<int>(strnlen(text, static_cast<size_t>(maxBytes))) : 0;
    setText(text, length);
    characterCount_ = -1;
}

void String::assignCString(const char* text) {
    setText(text, text != nullptr ? static_cast<int>(std::strlen(text)) : 0);
    characterCount_ = -1;
}

void String::swap(String& other) noexcept {
    // Count, length and storage must change hands together, as the length says whether the storage
    // holds inline bytes or a heap pointer. Nothing is allocated or freed. Pointers into an inline
    // text do not follow it to the other String.
    std::swap(characterCount_, other.characterCount_);
    std::swap(byteLength_, other.byteLength_);
    std::swap(storage_, other.storage_);
}

void String::clearToEmpty() {
    releaseStorage();
}

// ---------------------------------------------------------------------------------------------------------
// Concatenation

void String::concatBytes(const char* first, int firstLength, const char* second, int secondLength, bool recount) {
    firstLength = (first != nullptr && firstLength > 0) ? firstLength : 0;
    secondLength = (second != nullptr && secondLength > 0) ? secondLength : 0;
    // The sum is made in 64 bits so that two long texts cannot wrap around, and the limit leaves
    // one byte for the terminator. A text that is too long is reported and this String keeps its
    // old contents; the result of an operator+ therefore stays empty.
    const long long total = static_cast<long long>(firstLength) + secondLength;
    if (total > INT_MAX - 1) {
        reportError("String: concatenation too long", false);
        return;
    }
    const char* own = c_str();
    // Resizing could free or overwrite a source that lies in this String's own buffer. The text is
    // then built in a separate String and swapped in, and the old buffer goes when that String is
    // destroyed.
    if ((firstLength > 0 && pointsInto(first, own, byteLength_)) ||
        (secondLength > 0 && pointsInto(second, own, byteLength_))) {
        String result;
        result.concatBytes(first, firstLength, second, secondLength, false);
        swap(result);
    } else {
        resize(static_cast<int>(total));
        char* target = data();
        if (firstLength > 0) {
            std::memcpy(target, first, static_cast<size_t>(firstLength));
        }
        if (secondLength > 0) {
            std::memcpy(target + firstLength, second, static_cast<size_t>(secondLength));
        }
        target[total] = 0;
    }
    // A count kept from the old text would be wrong for the new one: recount now, or leave it unknown.
    characterCount_ = -1;
    if (recount) {
        countCharacters();
    }
}

String String::operator+(const String& other) const {
    String result;
    result.concatBytes(c_str(), byteLength_, other.c_str(), other.byteLength_, false);
    // The count of the sum is known without a scan when both parts are counted. The length test
    // leaves out a concatenation that was refused as too long, where the result is empty.
    if (characterCount_ >= 0 && other.characterCount_ >= 0 &&
        result.byteLength_ == byteLength_ + other.byteLength_) {
        // The flag bit is masked off both sides before adding, or two flagged counts would add
        // their bits as well and spoil the sum. The result carries no flag: 2 and 3 characters
        // simply give 5.
        result.characterCount_ = (characterCount_ & ~kWellFormedBit) + (other.characterCount_ & ~kWellFormedBit);
    }
    return result;
}

String String::operator+(const char* tail) const {
    return String(*this, tail);
}

String operator+(const char* head, const String& tail) {
    return String(head, tail);
}

String& String::operator+=(const String& other) {
    // The new text is complete before the old one is swapped out, so adding a String to itself
    // works.
    String result = *this + other;
    swap(result);
    return *this;
}

String& String::operator+=(const char* tail) {
    String result(*this, tail);
    swap(result);
    return *this;
}

String String::plusInt(int value) const {
    return *this + static_cast<long long>(value);
}

String String::operator+(int value) const {
    return plusInt(value);
}

String String::operator+(long value) const {
    return *this + static_cast<long long>(value);
}

String String::operator+(long long value) const {
    char buffer[24];
    const char* digits;
    // The smallest 64-bit value has no positive counterpart to take digits from, so its text is a
    // stored constant. Other values need at most 19 digits and a sign, which fit in front of the
    // terminator at index 23.
    if (value == LLONG_MIN) {
        digits = text_constants::kMinInt64Text;
    } else {
        buffer[23] = 0;
        digits = writeDecimalBackwards(value, buffer + 23);
    }
    return String(*this, digits);
}

String String::operator+(char c) const {
    String result;
    result.concatBytes(c_str(), byteLength_, &c, 1, false);
    return result;
}

String String::operator+(float value) const {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, text_constants::kFloatFormat, static_cast<double>(value));
    return String(*this, buffer);
}

String String::operator+(double value) const {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, text_constants::kDoubleFormat, value);
    return String(*this, buffer);
}

String operator+(int value, const String& text) {
    return String::valueOf(value) + text;
}

String operator+(float value, const String& text) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, text_constants::kFloatFormat, static_cast<double>(value));
    return String(buffer, text);
}

String operator+(double value, const String& text) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, text_constants::kDoubleFormat, value);
    return String(buffer, text);
}

// ---------------------------------------------------------------------------------------------------------
// Size and access

int String::getCharacterCount() const {
    // The count is made on first use and kept, so a const call may write the cache. The flag bit
    // is removed before the number leaves the class.
    if (characterCount_ < 0) {
        countCharacters();
    }
    return characterCount_ & ~kWellFormedBit;
}

int String::countCharacters() const {
    bool wellFormed = false;
    const int count = countUtf8Characters(asBytes(c_str()), byteLength_, wellFormed);
    // The bit is set just for well-formed text with at least one multi-byte character, since
    // one-byte text takes the faster byte route anyway. "né" has 3 bytes and 2 characters and is
    // flagged; "no" is not. A count as large as the bit itself goes without it, because the two
    // would overlap.
    characterCount_ = count | (wellFormed && count < byteLength_ && count < kWellFormedBit ? kWellFormedBit : 0);
    return count;
}

const char* String::c_strWithLength(int& outLength) const {
    outLength = byteLength_;
    return c_str();
}

int String::charAtSlow(int index) const {
    const int count = getCharacterCount();
    const uint8_t* bytes = asBytes(c_str());
    if (count == byteLength_) {
        if (index < 0 || index >= count) {
            return 0;
        }
        // With as many characters as bytes, the index is the byte offset. A byte of 0x80 or more
        // that counts as a character by itself is no valid UTF-8 sequence and is given as the
        // replacement character.
        return bytes[index] < 0x80 ? bytes[index] : utf8::kReplacementCharacter;
    }
    if (index < 0) {
        return 0;
    }
    int position = 0;
    // Three ways of running out give 0: too few characters before the index, the end of the bytes,
    // and a zero byte at the position reached.
    if (utf8::skipCharacters(bytes, byteLength_, position, index) < index || position >= byteLength_ ||
        bytes[position] == 0) {
        return 0;
    }
    return utf8::decodeNext(bytes, byteLength_, position);
}

int String::byteOffsetOfCharacterSlow(int index) const {
    const int count = getCharacterCount();
    if (count == byteLength_) {
        return (index < 0 || index > count) ? count : index;
    }
    // The unsigned comparison covers negative indexes too, as they turn into very large values. An
    // index at or past the byte length cannot name a character, because there are no more
    // characters than bytes.
    if (static_cast<unsigned>(index) >= static_cast<unsigned>(byteLength_)) {
        return byteLength_;
    }
    int position = 0;
    if (utf8::skipCharacters(asBytes(c_str()), byteLength_, position, index) < index) {
        return byteLength_;
    }
    return position;
}

int String::utf16Length() const {
    return countUtf16Units(asBytes(c_str()), byteLength_);
}

int String::utf16Length(const String* text) {
    return text != nullptr ? text->utf16Length() : 0;
}

int jsonNextCodePoint(const String& text, int& position) {
    // A negative position answers a space and is not advanced, while the end answers -1, which no
    // character can be confused with, not even a zero. In the remaining case decoding moves
    // position past the character.
    if (position < 0) {
        return ' ';
    }
    if (position >= text.length()) {
        return -1;
    }
    return utf8::decodeNext(asBytes(text.c_str()), text.length(), position);
}

// ---------------------------------------------------------------------------------------------------------
// Comparison

// Lengths first: a text with an embedded zero byte is not equal to its first part.
bool String::equals(const char* text) const {
    return text != nullptr && std::strlen(text) == static_cast<size_t>(byteLength_) &&
           std::memcmp(c_str(), text, static_cast<size_t>(byteLength_)) == 0;
}

bool String::equalsIgnoreCase(const String& other) const {
    // Changing the case of ASCII letters keeps the length, so different lengths settle the answer.
    // Other letters must agree byte for byte: "É" and "é" are different here.
    return byteLength_ == other.byteLength_ &&
           equalIgnoreAsciiCase(c_str(), other.c_str(), static_cast<size_t>(byteLength_));
}

bool String::equalsIgnoreCase(const char* text) const {
    return text != nullptr && std::strlen(text) == static_cast<size_t>(byteLength_) &&
           equalIgnoreAsciiCase(c_str(), text, static_cast<size_t>(byteLength_));
}

bool String::operator<(const String& other) const {
    // The order is by unsigned byte value up to the first zero byte. Texts that differ only behind
    // an embedded zero are therefore equivalent in this order.
    return std::strcmp(c_str(), other.c_str()) < 0;
}

bool String::startsWith(const String& prefix) const {
    return regionMatches(prefix.c_str(), prefix.byteLength_, 0);
}

bool String::startsWith(const char* prefix) const {
    return prefix != nullptr && regionMatches(prefix, static_cast<int>(std::strlen(prefix)), 0);
}

bool String::regionMatches(const char* bytes, int byteCount, int byteOffset) const {
    // Subtracting avoids the overflow that offset plus count could cause. The test of the offset
    // also serves endsWith: the suffix "xab" on "ab" asks for offset -1 and gets false.
    if (byteOffset < 0 || byteCount < 0 || byteLength_ - byteOffset < byteCount) {
        return false;
    }
    return byteCount == 0 || std::memcmp(c_str() + byteOffset, bytes, static_cast<size_t>(byteCount)) == 0;
}

bool String::endsWith(const String& suffix) const {
    return regionMatches(suffix.c_str(), suffix.byteLength_, byteLength_ - suffix.byteLength_);
}

bool String::endsWith(const char* suffix) const {
    if (suffix == nullptr) {
        return false;
    }
    const int length = static_cast<int>(std::strlen(suffix));
    return regionMatches(suffix, length, byteLength_ - length);
}

bool String::contains(const String& needle) const {
    return containsBytes(c_str(), needle.c_str(), static_cast<size_t>(byteLength_), static_cast<size_t>(needle.byteLength_));
}

bool String::contains(const char* needle) const {
    return needle != nullptr && containsBytes(c_str(), needle, static_cast<size_t>(byteLength_), std::strlen(needle));
}

bool containsBytes(const char* haystack, const char* needle, size_t haystackLength, size_t needleLength) {
    // The empty needle is tested first, so it is found even in a null haystack, and lastStart and
    // needle[0] are valid below. Unlike indexOf, the search looks at bytes alone: a match may
    // begin inside a character.
    if (needleLength == 0) return true;
    if (haystack == nullptr || needle == nullptr || needleLength > haystackLength) return false;
    const size_t lastStart = haystackLength - needleLength;
    const char first = needle[0];
    size_t position = 0;
    while (position <= lastStart) {
        const void* hit = std::memchr(haystack + position, first, lastStart - position + 1);
        if (hit == nullptr) return false;
        position = static_cast<size_t>(static_cast<const char*>(hit) - haystack);
        if (std::memcmp(haystack + position + 1, needle + 1, needleLength - 1) == 0) return true;
        ++position;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------------------
// Search

int String::indexOfBytes(const char* needle, int needleLength, int needleCharacterCount, int start) const {
    const int count = getCharacterCount();
    if (needle == nullptr || needleLength <= 0) {
        // An empty needle is found at start, clamped to the text: with 5 characters a start of 9
        // gives 5 and a start of -2 gives 0.
        return count <= start ? count : std::max(start, 0);
    }
    // The sum is made in 64 bits, as start may be close to the int limit. The overloads for C
    // strings pass 0 as the needle's count, so for them this turns away just a start beyond the
    // end.
    if (static_cast<long long>(start) + needleCharacterCount > count) {
        return -1;
    }
    const char* text = c_str();
    // Three routes follow, fastest first: byte offsets serve as indexes when there is one byte per
    // character, flagged text needs no more than counting character starts, and the rest is
    // decoded step by step.
    if (count == byteLength_) {
        return findBytes(text, std::max(start, 0), byteLength_, needle, needleLength);
    }
    if (isWellFormedMultiByte()) {
        return findInWellFormed(view(), std::string_view(needle, static_cast<size_t>(needleLength)), start, count);
    }
    return findAtCharacterStart(text, byteLength_, needle, needleLength, start);
}

int String::indexOf(const String& needle, int start) const {
    return indexOfBytes(needle.c_str(), needle.byteLength_, needle.getCharacterCount(), start);
}

int String::indexOf(const char* needle) const {
    return indexOf(needle, 0);
}

int String::indexOf(const char* needle, int start) const {
    const int length = needle != nullptr ? static_cast<int>(std::strlen(needle)) : 0;
    return indexOfBytes(needle, length, 0, start);
}

int String::indexOf(char c) const {
    return indexOfCharFrom(c, 0);
}

int String::lastIndexOfBytes(const char* needle, int needleLength, int needleCharacterCount, int limit) const {
    if (limit < 0) {
        return -1;
    }
    const int count = getCharacterCount();
    if (needle == nullptr || needleLength <= 0) {
        // An empty needle is found at the limit or at the end of the text, whichever comes first.
        return count >= limit ? limit : count;
    }
    if (needleCharacterCount > count) {
        return -1;
    }
    const char* text = c_str();
    // In a text of 10 bytes, a needle of 3 with limit 9 is first tried at 7. A needle longer than
    // the text makes the start negative, and the backward search then answers -1.
    if (count == byteLength_) {
        // Backwards from the last start that is neither beyond the limit nor too close to the end.
        return findBytesBackwards(text, std::min(limit, byteLength_ - needleLength), needle, needleLength);
    }
    if (isWellFormedMultiByte()) {
        return findLastInWellFormed(view(), std::string_view(needle, static_cast<size_t>(needleLength)), limit, count);
    }
    return findLastAtCharacterStart(text, byteLength_, needle, needleLength, limit);
}

int String::lastIndexOf(const String& needle) const {
    return lastIndexOfBytes(needle.c_str(), needle.byteLength_, needle.getCharacterCount(), getCharacterCount());
}

int String::lastIndexOf(const String& needle, int limit) const {
    return lastIndexOfBytes(needle.c_str(), needle.byteLength_, needle.getCharacterCount(), limit);
}

int String::lastIndexOf(const char* needle) const {
    return lastIndexOf(needle, getCharacterCount());
}

int String::lastIndexOf(const char* needle, int limit) const {
    const int length = needle != nullptr ? static_cast<int>(std::strlen(needle)) : 0;
    return lastIndexOfBytes(needle, length, 0, limit);
}

int String::indexOfCharFrom(int codePoint, int start) const {
    const int count = getCharacterCount();
    if (count <= start) {
        return -1;
    }
    const char* text = c_str();
    if (count == byteLength_) {
        // Bytes compare as signed 8-bit values; a zero byte ends the text.
        if (codePoint == 0 || codePoint < -128 || codePoint > 127) {
            return -1;
        }
        const int from = std::max(start, 0);
        // The cast turns a negative value back into its byte, so -23 looks for 0xE9. The start is
        // below the count, so at least one byte is searched.
        const void* hit = std::memchr(text + from, static_cast<unsigned char>(codePoint), static_cast<size_t>(byteLength_ - from));
        return hit != nullptr ? static_cast<int>(static_cast<const char*>(hit) - text) : -1;
    }
    if (codePoint != utf8::kReplacementCharacter) {
        char encoded[4];
        const int encodedLength = encodeScalar(codePoint, encoded);
        return encodedLength > 0 ? findAtCharacterStart(text, byteLength_, encoded, encodedLength, start) : -1;
    }
    // U+FFFD also stands for every malformed sequence: decode.
    const uint8_t* bytes = asBytes(text);
    int position = 0;
    // Decoding begins at the front even for a later start, because i must count the characters
    // before it as well; matches are accepted from start on.
    for (int i = 0; position < byteLength_ && bytes[position] != 0; ++i) {
        const int32_t decoded = utf8::decodeNext(bytes, byteLength_, position);
        if (i >= start && decoded == codePoint) {
            return i;
        }
    }
    return -1;
}

int String::lastIndexOfCharUpTo(int codePoint, int limit) const {
    if (limit < 0) {
        return -1;
    }
    const int count = getCharacterCount();
    const char* text = c_str();
    if (count == byteLength_) {
        if (codePoint == 0 || codePoint < -128 || codePoint > 127) {
            return -1;
        }
        // The limit is inclusive, hence the 1 added: for 5 bytes and limit 9 this is 4 + 1 = 5
        // bytes to scan. An empty text gives 0 and ends in the test below.
        const int end = std::min(limit, byteLength_ - 1) + 1;
        if (end <= 0) {
            return -1;
        }
        const void* hit = memrchr(text, static_cast<unsigned char>(codePoint), static_cast<size_t>(end));
        return hit != nullptr ? static_cast<int>(static_cast<const char*>(hit) - text) : -1;
    }
    if (codePoint != utf8::kReplacementCharacter) {
        char encoded[4];
        const int encodedLength = encodeScalar(codePoint, encoded);
        return encodedLength > 0 ? findLastAtCharacterStart(text, byteLength_, encoded, encodedLength, limit) : -1;
    }
    const uint8_t* bytes = asBytes(text);
    int last = -1;
    int position = 0;
    // The loop goes on after a match, since a later one within the limit replaces it.
    for (int i = 0; i <= limit && position < byteLength_ && bytes[position] != 0; ++i) {
        if (utf8::decodeNext(bytes, byteLength_, position) == codePoint) {
            last = i;
        }
    }
    return last;
}

int String::lastIndexOfChar(int codePoint) const {
    return lastIndexOfCharUpTo(codePoint, getCharacterCount());
}

// ---------------------------------------------------------------------------------------------------------
// Derived texts

String String::substring(int start, int end) const {
    const int count = getCharacterCount();
    start = std::max(start, 0);
    if (start >= end || start >= count) {
        return String();
    }
    // This is the number of characters in the result, with end cut to the text. It is passed on as
    // the result's count, which spares a scan.
    const int taken = std::min(end, count) - start;
    if (count == byteLength_) {
        // One byte per character, and no zero byte inside the counted text.
        return fromBytes(c_str() + start, taken, taken);
    }
    const int first = byteOffsetOfCharacter(start);
    int last = first;
    // An end beyond the text makes the walk come up short, and the rest of the bytes is then
    // taken. For "héllo" from 1 to 3, first is 1 and two characters lead to byte 4, so the three
    // bytes of "él" are copied.
    if (utf8::skipCharacters(asBytes(c_str()), byteLength_, last, end - start) < end - start) {
        last = byteLength_;
    }
    if (last <= first) {
        return String();
    }
    return fromBytes(c_str() + first, last - first, taken);
}

String String::substring(int start) const {
    return substring(start, getCharacterCount());
}

String* String::newSubstringBytes(int first, int end) const {
    // Both bounds are byte offsets, not character indexes, and are clamped to the text. The result
    // is a new object that the caller must delete, also when the range is empty.
    first = std::max(first, 0);
    end = std::min(end, byteLength_);
    if (first >= end || first >= byteLength_) {
        return new String();
    }
    const int length = end - first;
    // A part of a one-byte text has as many characters as bytes. Other parts are counted afresh,
    // because a cut at a byte offset may split a character.
    const int count = getCharacterCount() == byteLength_ ? length : countUtf8Characters(asBytes(c_str() + first), length);
    auto* result = new String(fromBytes(c_str() + first, length, -1));
    result->characterCount_ = count;
    return result;
}

String String::replace(const String& pattern, const String& replacement) const {
    const char* text = c_str();
    const int patternLength = pattern.byteLength_;
    const bool oneBytePerCharacter = getCharacterCount() == byteLength_;
    if (patternLength > 0) {
        // Nothing to replace: a plain copy.
        if (byteLength_ == 0 || indexOf(pattern, 0) < 0) {
            return *this;
        }
    }
    const int growth = replacement.byteLength_ - patternLength;
    StringBuilder builder(byteLength_ + std::max(growth, 0));
    const uint8_t* bytes = asBytes(text);
    if (patternLength == 0) {
        // The replacement stands before every character and once more at the end.
        builder.append(replacement);
        // With "-" as replacement, "ab" becomes "-a-b-": one went in before the loop and one
        // follows each character. Stepping by whole characters keeps the replacement from landing
        // inside a sequence.
        int position = 0;
        while (position < byteLength_) {
            const int characterStart = position;
            if (oneBytePerCharacter) {
                ++position;
            } else {
                utf8::decodeNext(bytes, byteLength_, position);
            }
            builder.append(text + characterStart, position - characterStart);
            builder.append(replacement);
        }
    } else {
        // Occurrences start at character starts; the copy resumes after the matched bytes.
        const char* patternText = pattern.c_str();
        // copyFrom is the end of the last replaced match and position is where the search goes on.
        // Bytes between them are copied when the next match is confirmed, so a rejected hit loses
        // nothing.
        int copyFrom = 0;
        int position = 0;
        while (position < byteLength_) {
            const int hit = findBytes(text, position, byteLength_, patternText, patternLength);
            if (hit < 0) {
                break;
            }
            if (oneBytePerCharacter) {
                position = hit;
            } else {
                utf8::skipToByte(bytes, byteLength_, position, hit);
                if (position < hit) {
                    ++position; // a zero byte: a character of its own here
                    continue;
                }
                if (position > hit) {
                    continue; // the hit lay inside a character
                }
            }
            builder.append(text + copyFrom, position - copyFrom);
            builder.append(replacement);
            // Moving past the whole match means that matches do not overlap and that inserted text
            // is not searched: "aaa" with "aa" replaced by "b" gives "ba".
            position += patternLength;
            copyFrom = position;
        }
        builder.append(text + copyFrom, byteLength_ - copyFrom);
    }
    return fromBytes(builder.c_str(), builder.length(), -1);
}

String String::trim() const {
    const uint8_t* bytes = asBytes(c_str());
    int last = 0;
    // The scan begins at the terminator, which is below 33 and so is passed over. Index 0 is not
    // tested: last stays 0 and the loop from the front decides about that byte. For " a " last
    // becomes 1 and first 1, which leaves "a".
    for (int i = byteLength_; i >= 1; --i) {
        if (bytes[i] >= 33) {
            last = i;
            break;
        }
    }
    int first = 0;
    // Bytes 1 to 32 are skipped, while a zero stops the loop, so an empty text keeps first at 0.
    // Bytes from 0x80 up count as text because they are read unsigned.
    while (first <= last && bytes[first] >= 1 && bytes[first] <= 32) {
        ++first;
    }
    if (first > last) {
        return String();
    }
    String result;
    // assign stops at a zero byte, which turns the single byte asked for in an empty text into a
    // length of 0, and also ends the result at a zero inside the text.
    result.assign(c_str() + first, last - first + 1);
    return result;
}

void String::copyConvertedCase(const String& source, int flags) {
    if (this != &source) {
        *this = source;
    }
    char* text = data();
    // Bit 0 of flags selects upper case. The bytes are changed in place, and since just ASCII
    // letters change, the length and the character count copied from the source stay right.
    const bool upper = (flags & 1) != 0;
    for (int i = 0; i < byteLength_; ++i) {
        text[i] = upper ? asciiUpper(text[i]) : asciiLower(text[i]);
    }
}

// ---------------------------------------------------------------------------------------------------------
// Checks and conversions

bool String::isAllDigits() const {
    // A character of several bytes is never a digit, so looking at the bytes is enough.
    if (byteLength_ == 0) {
        return false;
    }
    const char* text = c_str();
    for (int i = 0; i < byteLength_; ++i) {
        if (!isDigitCharacter(text[i])) {
            return false;
        }
    }
    return true;
}

int String::toIntOrMinusOne() const {
    // The answer -1 stands for a text that is empty or has something other than digits, such as
    // "-5". A run of digits beyond the int range gives toInt's 0 instead.
    return isAllDigits() ? toInt() : -1;
}

int String::parseDigits(int index, int digitCount) const {
    if (digitCount < 0) {
        return -1;
    }
    CharacterCursor cursor(*this, index);
    long long value = 0;
    for (int i = 0; i < digitCount; ++i) {
        const int c = cursor.next();
        // The cursor gives 0 past the end, which is no digit, so a text that is too short gives
        // -1. A digitCount of 0 reads nothing and gives 0.
        if (!isDigitCharacter(c)) {
            return -1;
        }
        value = value * 10 + (c - '0');
        // Testing after each digit also keeps the 64-bit value small, whatever the digitCount.
        if (value > INT_MAX) {
            return -1; // does not fit the result
        }
    }
    return static_cast<int>(value);
}

bool String::isHexNumber() const {
    const char* text = c_str();
    int i = 0;
    if (startsWith(text_constants::kHexPrefixLower) || startsWith(text_constants::kHexPrefixUpper)) {
        i = 2;
    }
    // An empty text, or one that holds nothing but the prefix, leaves no byte to refuse and gives
    // true.
    for (; i < byteLength_; ++i) {
        if (!isHexCharacter(text[i])) {
            return false;
        }
    }
    return true;
}

bool String::toBool(bool defaultValue) const {
    for (const char* word : text_constants::kTrueWords) {
        // The whole text must equal one of the words apart from ASCII case; surrounding spaces are
        // not removed, so such a text gives the default.
        if (equalsIgnoreCase(word)) {
            return true;
        }
    }
    for (const char* word : text_constants::kFalseWords) {
        if (equalsIgnoreCase(word)) {
            return false;
        }
    }
    return defaultValue;
}

bool String::isBlank() const {
    const char* text = c_str();
    for (int i = 0; i < byteLength_; ++i) {
        if (!isAsciiSpace(text[i])) {
            return false;
        }
    }
    return true;
}

bool String::isNumber(int start, int end) const {
    // Checks sign, digits with at most one dot, then an exponent, where index is the character
    // position of c. Reaching end in any stage gives true, so beginnings of numbers such as "+",
    // "1." and "1e" pass, as does an empty range.
    if (start >= end) {
        return true;
    }
    CharacterCursor cursor(*this, start);
    int index = start;
    int c = cursor.next();
    if (c == '+' || c == '-') {
        if (++index == end) {
            return true;
        }
        c = cursor.next();
    }
    bool seenDot = false;
    while (isDigitCharacter(c) || (c == '.' && !seenDot)) {
        seenDot = seenDot || c == '.';
        if (++index == end) {
            return true;
        }
        c = cursor.next();
    }
    // Something other than a digit or a first dot came before the end, and just an exponent may
    // follow. "1.2.3" stops at its second dot and fails; "-1.5e3" goes on here and reaches end
    // after the 3.
    if (c != 'e' && c != 'E') {
        return false;
    }
    if (++index == end) {
        return true;
    }
    c = cursor.next();
    if (c == '+' || c == '-') {
        if (++index == end) {
            return true;
        }
        c = cursor.next();
    }
    while (isDigitCharacter(c)) {
        if (++index == end) {
            return true;
        }
        c = cursor.next();
    }
    return false;
}

bool String::isUuid() const {
    if (byteLength_ != 36) {
        return false;
    }
    const char* text = c_str();
    for (int i = 0; i < 36; ++i) {
        // These are the hyphens of the 8-4-4-4-12 grouping. Hex digits of either case are accepted
        // elsewhere.
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (text[i] != '-') {
                return false;
            }
        } else if (!isHexCharacter(text[i])) {
            return false;
        }
    }
    return true;
}

int String::toInt() const {
    return parseIntRange(0, getCharacterCount());
}

int String::parseIntRange(int start, int end) const {
    const long long length = static_cast<long long>(end) - start;
    if (length <= 0) {
        debugLog(text_constants::kParseIntEmpty);
        return 0;
    }
    // The longest int without leading zeros is -2147483648 with 11 characters, so 12 or more are
    // refused before any digit is read. The failures of this method are logged and give 0, the
    // same value as for the text "0".
    if (length >= 12) {
        debugLog(String(text_constants::kParseIntTooLong) + substring(start, end));
        return 0;
    }
    CharacterCursor cursor(*this, start);
    bool negative = false;
    int digits = 0;
    long long value = 0;
    for (int i = 0; i < length; ++i) {
        const int c = cursor.next();
        if (i == 0 && c == '-') {
            negative = true;
            continue;
        }
        // A minus is accepted at the first place only; a plus sign, a space or the end of the text
        // ends the parse here.
        if (!isDigitCharacter(c)) {
            debugLog(String(text_constants::kParseIntNotANumber) + substring(start, end));
            return 0;
        }
        value = value * 10 + (c - '0'); // at most 11 digits: no overflow in 64 bits
        ++digits;
    }
    // This catches a lone "-", which passes the loop without a digit.
    if (digits == 0) {
        debugLog(String(text_constants::kParseIntNotANumber) + substring(start, end));
        return 0;
    }
    // The sign is applied in 64 bits before the range check, so that -2147483648 is accepted
    // although 2147483648 does not fit an int.
    if (negative) {
        value = -value;
    }
    if (value < INT_MIN || value > INT_MAX) {
        debugLog(String(text_constants::kParseIntOutOfRange) + substring(start, end));
        return 0;
    }
    return static_cast<int>(value);
}

// ---------------------------------------------------------------------------------------------------------
// Formatting

String String::format(const char* formatText, ...) {
    va_list args;
    va_start(args, formatText);
    String result = formatV(formatText, args);
    va_end(args);
    return result;
}

String String::formatV(const char* formatText, va_list args) {
    if (formatText == nullptr) {
        return String();
    }
    va_list copy;
    // The first vsnprintf uses up args, so the second pass for a long text needs a copy taken
    // beforehand.
    va_copy(copy, args);
    char buffer[1024];
    const int length = std::vsnprintf(buffer, sizeof buffer, formatText, args);
    String result;
    // The length returned does not include the terminator: 1023 characters fit the buffer, 1024
    // need the heap and a second pass. A negative length, which means an error, leaves the result
    // empty.
    if (length >= static_cast<int>(sizeof buffer)) {
        char* heap = new char[static_cast<size_t>(length) + 1];
        std::vsnprintf(heap, static_cast<size_t>(length) + 1, formatText, copy);
        result.setText(heap, length);
        delete[] heap;
    } else if (length > 0) {
        result.setText(buffer, length);
    }
    va_end(copy);
    return result;
}

String String::fromUnsigned64(uint64_t value) {
    char digits[24];
    char* first = digits + sizeof digits;
    // Digits are written from the end, so 42 stores 2 and then 4. The loop runs at least once,
    // which gives "0" for zero, and 20 digits are the most a 64-bit value needs. No terminator is
    // written, as the length is passed on.
    do {
        *--first = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    return String::fromBytes(first, static_cast<int>(digits + sizeof digits - first), -1);
}

String String::toLowerCase(const String& source) {
    String out;
    out.copyConvertedCase(source, 0);
    return out;
}

String String::toUpperCase(const String& source) {
    String out;
    out.copyConvertedCase(source, 1);
    return out;
}

bool isCountedOptional(const StringHolder& holder) { return holder.get() != nullptr && holder.get()->isCounted(); }

String String::valueOf(int value) {
    return valueOf(static_cast<long long>(value));
}

String String::valueOf(long value) {
    return valueOf(static_cast<long long>(value));
}

String String::valueOf(long long value) {
    if (value == LLONG_MIN) {
        return String(text_constants::kMinInt64Text);
    }
    char buffer[24];
    buffer[23] = 0;
    const char* digits = writeDecimalBackwards(value, buffer + 23);
    // The distance to the terminator is the length, for instance 3 for -42. Decimal text has one
    // byte per character, so the same number serves as the count.
    const int length = static_cast<int>(buffer + 23 - digits);
    return fromBytes(digits, length, length);
}

size_t String::hash() const {
    return std::hash<std::string_view>{}(view());
}

// ---------------------------------------------------------------------------------------------------------
// Free helpers

String* newStringFromBytes(const char* base, int offset, int n) {
    // Invalid input gives a new empty String, not null, so the caller has an object to delete
    // either way.
    if (base == nullptr || n <= 0 || offset < 0) {
        return new String();
    }
    return new String(String::fromBytes(base + offset, n, -1));
}

String getFileExtension(const String& path) {
    const char* text = path.c_str();
    int end = path.length();
    // Bytes from the first query separator on are left out, so a dot behind it is not taken for an
    // extension.
    if (const void* query = std::memchr(text, text_constants::kQuerySeparator, static_cast<size_t>(end))) {
        end = static_cast<int>(static_cast<const char*>(query) - text);
    }
    int dot = -1;
    for (int i = end - 1; i >= 0; --i) {
        if (text[i] == text_constants::kExtensionSeparator) {
            dot = i;
            break;
        }
        if (text[i] == text_constants::kPathSeparator) {
            break; // a dot in a folder name is not an extension
        }
    }
    // A separator as the last character has nothing behind it and gives an empty text, as does a
    // name without one. Otherwise the extension is returned without its separator.
    if (dot < 0 || dot == end - 1) {
        return String();
    }
    return String::fromBytes(text + dot + 1, end - dot - 1, -1);
}

StringHolder::~StringHolder() {
    delete text_;
}

StringHolder& StringHolder::operator=(StringHolder&& other) noexcept {
    if (this != &other) {
        // release empties the other holder before this one takes the pointer, so the text has one
        // owner throughout. The text held here before is deleted by reset.
        reset(other.release());
    }
    return *this;
}

void StringHolder::reset(String* text) {
    // Passing the pointer already held must change nothing; without this test the holder would
    // delete the text and keep pointing to it.
    if (text != text_) {
        delete text_;
        text_ = text;
    }
}

String* StringHolder::release() {
    // Ownership passes to the caller, and the null left behind keeps the destructor from deleting
    // the text.
    String* text = text_;
    text_ = nullptr;
    return text;
}

String appendTruthText(const String& text, bool value) {
    return text + (value ? text_constants::kTrueText : text_constants::kFalseText);
}

String prependTruthText(bool value, const String& text) {
    return String(value ? text_constants::kTrueText : text_constants::kFalseText) + text;
}

} // namespace ql
