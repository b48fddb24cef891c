/*
 * Implements buffer growth, repositioning, strings, byte arrays, varints and data references for a
 * stream whose reads and writes share position_. Writers reserve room first and then store at
 * position_; readers compare the wanted size with limit_ before they advance. A failure sets
 * failed_, and most kinds also move position_ to limit_, so that later reads find nothing left.
 * Bit-packed booleans keep their own state (bitIndex_, and separateBitIndex_ with
 * separateByteOffset_), which the repositioning methods clear or set together with the position.
 */
#include "core/ByteStream.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/DataReference.h"
#include "core/FailureHook.h"
#include "core/Log.h"

namespace ql {

namespace {

// Stored log texts of the byte stream.
namespace texts {
constexpr const char* kStringTooLongFormat = "ByteStream: a string of %d bytes is too long; written as null";
constexpr const char* kNullString = "ByteStream: a string is null or has a negative length";
constexpr const char* kNegativeStringLengthFormat = "ByteStream: a string has the negative length %d";
constexpr const char* kNegativeStringLengthNamedFormat = "ByteStream: string field %s has the negative length %d";
constexpr const char* kStringOverMaxFormat = "ByteStream: a string is longer than the maximum %d";
constexpr const char* kStringOverMaxLengthFormat = "ByteStream: a string of %d bytes is longer than the maximum %d";
constexpr const char* kStringOverMaxNamedFormat = "ByteStream: a string of %d bytes is longer than the maximum %d in field %s";
constexpr const char* kNegativeBytesLength = "ByteStream: a byte array has a negative length";
constexpr const char* kBytesOverMaxFormat = "ByteStream: a byte array is longer than the maximum %d";
constexpr const char* kWriteNegativeLengthFormat = "ByteStream: a byte array of negative length %d cannot be written";
constexpr const char* kPastEndFormat = "ByteStream: read past the end of the data (position %d of %d)";
constexpr const char* kBadGlobalIdFormat = "ByteStream: table %d, row %d make no data reference";
constexpr const char* kNoResolverRead = "ByteStream: no data reference resolver installed; a data reference reads as null";
constexpr const char* kCannotGrowFormat = "ByteStream: cannot grow a stream of %d bytes by %lld bytes";
constexpr const char* kBadSeekFormat = "ByteStream: cannot seek to position %d (bit %d, separate bit %d at %d) in %d bytes";
constexpr const char* kSkipBeforeStartFormat = "ByteStream: cannot skip %d bytes from position %d";
constexpr const char* kBadBufferFormat = "ByteStream: a buffer of length %d was handed in without bytes";
} // namespace texts

enum class Decoded { Ok, PastEnd };

// Varint decoders over `available` bytes; kChecked = false when at least the longest form is available.
template <bool kChecked>
Decoded decodeVarInt(const uint8_t* in, int32_t available, int32_t& value, int32_t& used) {
    if (kChecked && available < 1) {
        return Decoded::PastEnd;
    }
    uint32_t byte = in[0];
    // The first byte carries a continue flag (0x80), a sign flag (0x40) and the low six bits;
    // following bytes add seven bits each, lowest first. 0x81 0x02 gives 1 + (2 << 6) = 129.
    const bool negative = (byte & 0x40u) != 0;
    uint32_t bits = byte & 0x3Fu;
    int32_t count = 1;
    int filled = 6;
    while ((byte & 0x80u) != 0) {
        if (kChecked && available <= count) {
            return Decoded::PastEnd;
        }
        byte = in[count];
        if (count == 4) { // the fifth byte is always the last and gives bits 31-27
            bits |= (byte & 0x1Fu) << 27;
            filled = 32;
            count = 5;
            break;
        }
        bits |= (byte & 0x7Fu) << filled;
        filled += 7;
        ++count;
    }
    if (negative) {
        // Fills the bits above those read with ones: the single byte 0x7F gives 0x3F | (~0 << 6) =
        // -1, and 0x40 gives -64. After five bytes all 32 positions are filled and a shift by 32
        // would be undefined, so only the top bit is set.
        bits |= filled < 32 ? (~0u << filled) : 0x80000000u;
    }
    // The outputs are written on success alone; on PastEnd the caller must not use them.
    value = static_cast<int32_t>(bits);
    used = count;
    return Decoded::Ok;
}

template <bool kChecked>
Decoded decodeVarLong(const uint8_t* in, int32_t available, int64_t& value, int32_t& used) {
    if (kChecked && available < 1) {
        return Decoded::PastEnd;
    }
    uint32_t byte = in[0];
    const bool negative = (byte & 0x40u) != 0;
    uint64_t bits = byte & 0x3Fu;
    int32_t count = 1;
    int filled = 6;
    while ((byte & 0x80u) != 0) {
        if (kChecked && available <= count) {
            return Decoded::PastEnd;
        }
        byte = in[count];
        // Nine bytes have given 6 + 8 * 7 = 62 bits by now, so two remain for the tenth.
        if (count == 9) { // the tenth byte is always the last and gives bits 63-62
            bits |= uint64_t{byte & 0x03u} << 62;
            filled = 64;
            count = 10;
            break;
        }
        bits |= uint64_t{byte & 0x7Fu} << filled;
        filled += 7;
        ++count;
    }
    if (negative) {
        // As in the 32-bit decoder, the full-length form must not shift by the type's width.
        bits |= filled < 64 ? (~uint64_t{0} << filled) : (uint64_t{1} << 63);
    }
    value = static_cast<int64_t>(bits);
    used = count;
    return Decoded::Ok;
}

} // namespace

// --- construction ---

ByteStream::ByteStream(int32_t capacity) {
    if (capacity > 0) {
        owned_ = new char[static_cast<size_t>(capacity)];
        data_ = owned_;
        // Only room is set up: length_ and limit_ are not touched, as the buffer holds no data
        // yet.
        setCapacity(capacity);
    }
}

ByteStream::ByteStream(const void* data, int32_t length) {
    if (data != nullptr && length > 0) {
        // The stream works on its own copy, so the caller's array may go away afterwards. Null or
        // a length of 0 or less gives a stream without a buffer.
        owned_ = new char[static_cast<size_t>(length)];
        std::memcpy(owned_, data, static_cast<size_t>(length));
        data_ = owned_;
        setCapacity(length);
        length_ = length;
        limit_ = length;
    }
}

ByteStream::~ByteStream() {
    delete[] owned_;
}

void ByteStream::reset() {
    ChecksumSink::reset();
    position_ = 0;
    length_ = 0;
    bitIndex_ = 0;
    separateBitIndex_ = 0;
    separateByteOffset_ = 0;
    setCapacity(0);
    extent_ = 0;
    limit_ = 0;
    failed_ = false;
    data_ = nullptr; // the owned allocation stays until the next growth
}

// --- buffer management ---

void ByteStream::ensureCapacity(int32_t n) {
    reserve(n > 0 ? n : 0);
}

bool ByteStream::grow(int64_t n) {
    // Added in 64 bits, since position_ + n can pass the range of an int.
    const int64_t needed = static_cast<int64_t>(position_) + n;
    if (n < 0 || needed > kMaxCapacity) {
        reportError(String::format(texts::kCannotGrowFormat, position_, static_cast<long long>(n)).c_str(), true);
        // The old buffer and its contents stay as they were; the caller has to give up its write
        // when it gets false.
        failed_ = true;
        return false;
    }
    // The old capacity plus the request plus 100 bytes of slack, and at least double: a long run of small
    // writes then copies each byte a bounded number of times.
    int64_t newCapacity = std::max({static_cast<int64_t>(capacity_) + n + 100, static_cast<int64_t>(capacity_) * 2, needed});
    // For a capacity of 1,000 and n = 10 the candidates are 1,110 and 2,000, so doubling wins; for
    // a capacity of 50 they are 160 and 100, so the slack wins. The cap cannot cut below the
    // needed size, which was checked against it above.
    newCapacity = std::min(newCapacity, kMaxCapacity);
    char* fresh = new char[static_cast<size_t>(newCapacity)];
    // Everything written is kept, also past the position after a seek back.
    const int32_t kept = std::min(std::max(position_, writtenEnd()), capacity_);
    // kept never exceeds the old capacity, so after reset or releaseBuffer, when data_ is null,
    // nothing is copied from it.
    if (kept > 0) {
        std::memcpy(fresh, data_, static_cast<size_t>(kept));
    }
    if (position_ > kept) { // a position kept after releaseBuffer: no stale bytes, zeros
        std::memset(fresh + kept, 0, static_cast<size_t>(position_ - kept));
    }
    // Freed after the copy, because data_ normally points into this very allocation.
    delete[] owned_;
    owned_ = fresh;
    data_ = fresh;
    setCapacity(static_cast<int32_t>(newCapacity));
    return true;
}

bool ByteStream::makeRoom(int32_t position, int32_t n) {
    // The test uses the position passed in, while grow counts from position_ and knows nothing of
    // this argument.
    return capacity_ - position >= n || grow(n);
}

void ByteStream::setBuffer(char* data, int32_t length) {
    if (length < 0 || (data == nullptr && length > 0)) {
        reportError(String::format(texts::kBadBufferFormat, length).c_str(), true);
        // After a bad pair is reported the call goes on with length 0; a non-null buffer is still
        // taken over.
        length = 0;
    }
    // Handing in the current buffer again must not free it; then only the reading state starts
    // over.
    if (data != data_) {
        delete[] owned_;
        owned_ = data;
        data_ = data;
    }
    position_ = 0;
    length_ = length;
    // Capacity equals length, so the contents are readable at once and writing beyond them needs
    // growth.
    setCapacity(length);
    bitIndex_ = 0;
    separateBitIndex_ = 0;
    separateByteOffset_ = 0;
    extent_ = 0;
    limit_ = length;
    failed_ = false;
}

std::unique_ptr<char[]> ByteStream::releaseBuffer() {
    std::unique_ptr<char[]> buffer(owned_);
    owned_ = nullptr;
    data_ = nullptr;
    // position_ keeps its value although the buffer is gone; with a capacity of 0 the next write
    // has to grow, and grow fills the bytes before the position with zeros.
    setCapacity(0);
    limit_ = 0;
    bitIndex_ = 0;
    separateBitIndex_ = 0;
    separateByteOffset_ = 0;
    return buffer;
}

void ByteStream::setStringTransformer(std::unique_ptr<IStringTransformer> transformer) {
    transformer_ = std::move(transformer);
}

// --- position ---

void ByteStream::resetRead() {
    noteExtent();
    position_ = 0;
    bitIndex_ = 0;
    separateBitIndex_ = 0;
    separateByteOffset_ = 0;
    limit_ = readableEnd();
}

void ByteStream::rewindForReading() {
    noteExtent();
    // Has to happen before resetRead sets position_ to 0: with 40 bytes written and length_ still
    // 0, this is where the 40 is saved.
    length_ = std::max(position_, length_);
    resetRead();
}

void ByteStream::skip(int32_t n) {
    noteExtent();
    limit_ = readableEnd();
    bitIndex_ = 0;
    separateBitIndex_ = 0;
    separateByteOffset_ = 0;
    // Computed in 64 bits so that a large n cannot wrap round to a valid-looking target.
    const int64_t target = static_cast<int64_t>(position_) + n;
    if (target < 0) {
        failMalformed(String::format(texts::kSkipBeforeStartFormat, n, position_).c_str());
        return;
    }
    // Moves inside the existing data, backward ones included, need no room and change no bytes.
    if (target <= limit_) {
        position_ = static_cast<int32_t>(target);
        return;
    }
    // A length above 0 is what tells a stream being read from one being written; only the latter
    // may be extended.
    if (length_ > 0) { // reading: the data ends before the target
        failPastEnd();
        return;
    }
    // Writing: the skipped bytes are reserved and zeroed.
    if (!reserve(target - position_)) {
        return;
    }
    // Bytes below limit_ already hold data and must survive. At position 10 with limit 30, a skip
    // of 40 reserves up to 50 but zeroes only 30 to 49.
    const int32_t from = std::max(position_, limit_);
    std::memset(data_ + from, 0, static_cast<size_t>(target - from));
    position_ = static_cast<int32_t>(target);
}

void ByteStream::seek(int32_t position, int32_t bitIndex, int32_t separateBitIndex, int32_t separateByteOffset) {
    noteExtent();
    const int32_t end = readableEnd();
    // The end itself is a valid position, but a separate flag byte must lie before it. A bit index
    // above 0 needs a position of at least 1. Nothing is stored until all four values pass, so a
    // refused seek leaves the position and bit state alone and only sets failed_.
    const bool valid = position >= 0 && position <= end && bitIndex >= 0 && bitIndex <= 7 && (bitIndex == 0 || position >= 1) &&
                       separateBitIndex >= 0 && separateBitIndex <= 7 &&
                       (separateBitIndex == 0 || (separateByteOffset >= 0 && separateByteOffset < end));
    if (!valid) {
        reportError(String::format(texts::kBadSeekFormat, position, bitIndex, separateBitIndex, separateByteOffset, end).c_str(), true);
        failed_ = true;
        return;
    }
    position_ = position;
    bitIndex_ = bitIndex;
    separateBitIndex_ = separateBitIndex;
    // The offset has a meaning only while a flag byte is partly used.
    separateByteOffset_ = separateBitIndex != 0 ? separateByteOffset : 0;
    limit_ = end;
}

// --- failure ---

void ByteStream::markFailed() {
    failed_ = true;
    // With position_ at limit_, the remaining size is 0 and later reads that need bytes fail too
    // instead of decoding from the middle of a broken field. A position already past the limit is
    // not pulled back.
    if (position_ < limit_) {
        position_ = limit_;
    }
    bitIndex_ = 0;
    separateBitIndex_ = 0;
    separateByteOffset_ = 0;
}

void ByteStream::failPastEnd() {
    if (!failed_) {
        // Logged for the first failure only, and before markFailed changes the position the text
        // names.
        debugLog(String::format(texts::kPastEndFormat, position_, limit_));
    }
    markFailed();
}

void ByteStream::failMalformed(const char* text) {
    debugLog(text);
    markFailed();
}

void ByteStream::failLength(const char* text) {
    debugLog(text);
    // Unlike failMalformed this leaves position_ just behind the length, so the following fields
    // are still read from there.
    failed_ = true;
}

// --- strings ---

void ByteStream::encodeString(const char* bytes, int32_t length) {
    if (length > kMaxStringLength) {
        debugLog(String::format(texts::kStringTooLongFormat, length));
        // The length -1 stands in for the text: readStringPointer gives null for it, readString a
        // default String.
        writeIntRaw(-1);
        return;
    }
    bitIndex_ = 0;
    // Length word and bytes are reserved together, so a failed growth writes neither. The sum is
    // made in 64 bits.
    if (!reserve(static_cast<int64_t>(length) + 4)) {
        return;
    }
    storeBigEndian32(outAt(position_), static_cast<uint32_t>(length));
    if (length > 0) {
        std::memcpy(data_ + position_ + 4, bytes, static_cast<size_t>(length));
    }
    // A text of 5 bytes moves the position by 9.
    position_ += 4 + length;
}

// The slow side of writeString / writeStringReference: texts too long to copy inline, over-long texts.
ByteStream::WriteEnd ByteStream::writeLongText(const String& text, uint32_t foldConstant) {
    // Folded before encoding, so a text too long to be stored still enters the checksum with its
    // own length rather than as -1.
    fold(utf16LengthForFold(text), foldConstant);
    encodeString(text.c_str(), text.length());
    return {runningChecksum(), position_};
}

// A text past the record writer's inline room: room for it and the record's fixed-width fields again
// (the buffer grows), then the stream's own write of it. Without that room the writer stops: the stream is
// left as the record found it, and the record is written again through the stream's writes.
ByteStream::RecordWriter::State ByteStream::RecordWriter::writeTextChecked(ByteStream& stream, State state,
                                                                          int32_t budget, const String* text,
                                                                          uint32_t foldConstant) {
    // Once stopped, a record stays stopped: its later texts pass through without touching the
    // stream.
    if (state.stopped) {
        return state;
    }
    const int64_t textBytes = text != nullptr && text->length() <= kMaxStringLength ? text->length() : 0;
    const int32_t savedPosition = stream.position_;
    stream.position_ = state.position; // room is measured from the record's position
    // Asks for the length word, the text and the fixed-width fields still to come: a text of 100
    // bytes with a budget of 24 needs 128. An over-long text counts 0 bytes, as encodeString
    // writes just its length word.
    if (!stream.roomFor(4 + textBytes + budget)) {
        stream.position_ = savedPosition;
        state.stopped = true;
        return state;
    }
    stream.position_ = savedPosition;
    const uint32_t savedRunning = stream.runningChecksum();
    const int32_t savedBit = stream.bitIndex_;
    // The record's checksum, position and bit index are lent to the stream so that its ordinary
    // string write can be used; the results are then taken back into state and the stream's own
    // values restored.
    stream.endWrite(state.running, state.position, state.bitIndex);
    if (text != nullptr) {
        stream.writeText(*text, foldConstant);
    } else {
        stream.writeStringReference(nullptr);
    }
    state.running = stream.runningChecksum();
    state.position = stream.position_;
    state.bitIndex = stream.bitIndex_;
    // Texts may run only up to here, keeping budget bytes free for the fixed-width fields:
    // capacity 1,000 and budget 24 give 976.
    state.textEnd = stream.capacity_ - budget;
    stream.endWrite(savedRunning, savedPosition, savedBit); // stored once, at the record's end
    return state;
}

void ByteStream::RecordWriter::overrun(int32_t n) const {
    reportFailure("record writer", nullptr, __LINE__, nullptr,
                  "%d more bytes than the room it was given (position %d, capacity %d)", n, position_,
                  stream_.capacity_);
    std::abort(); // the writer cannot go on past its room, whatever the handler answered
}

void ByteStream::writeStringTransformed(const String& text) {
    if (transformer_ != nullptr) {
        writeString(transformer_->transform(text));
    } else {
        writeString(text);
    }
}

void ByteStream::writeStringTransformedNullable(const String* text) {
    if (transformer_ != nullptr && text != nullptr) {
        // Held in a local variable because writeStringReference takes a pointer, which must stay
        // valid until the write is done. A null text skips the transformer.
        const String transformed = transformer_->transform(*text);
        writeStringReference(&transformed);
    } else {
        writeStringReference(text);
    }
}

String ByteStream::readString(int32_t maxLength) {
    int32_t length = 0;
    if (!readStringLength(length)) {
        return String();
    }
    if (length < 0) {
        // A negative length has no bytes behind it: nothing after it is misread, so the reading goes on.
        debugLog(texts::kNullString);
        return String();
    }
    // Tested before the remaining size, so a length over the maximum keeps the position even when
    // the data would also be too short.
    if (length > maxLength) {
        failLength(String::format(texts::kStringOverMaxFormat, maxLength).c_str());
        return String();
    }
    // Written as a subtraction because position_ + length could overflow for a huge length.
    if (length > limit_ - position_) {
        failPastEnd();
        return String();
    }
    String text = String::fromBytes(data_ + position_, length, -1);
    position_ += length;
    return text;
}

String ByteStream::readString16() {
    const int32_t length = readUnsignedShort();
    // Also true after a failure in an earlier field, not just in the length read here.
    if (failed_) {
        return String();
    }
    if (length > limit_ - position_) {
        failPastEnd();
        return String();
    }
    String text = String::fromBytes(data_ + position_, length, -1);
    position_ += length;
    return text;
}

int32_t ByteStream::readString16Into(char* destination, int32_t capacity) {
    const int32_t length = readUnsignedShort();
    if (failed_) {
        return 0;
    }
    if (length > limit_ - position_) {
        failPastEnd();
        return 0;
    }
    const char* in = data_ + position_;
    // Advanced before the destination is checked: a text that does not fit is skipped whole and
    // the next field is still found.
    position_ += length;
    if (destination == nullptr || capacity < 1 || length > capacity - 1) {
        return 0;
    }
    std::memcpy(destination, in, static_cast<size_t>(length));
    destination[length] = '\0';
    // The terminator is counted, so an empty text gives 1 and 0 is left to mean that nothing was
    // stored. A text of 7 bytes needs a capacity of 8.
    return length + 1;
}

int32_t ByteStream::readCString(char* destination, int32_t maxLength) {
    bitIndex_ = 0;
    if (destination == nullptr || maxLength <= 0) {
        return 0;
    }
    int32_t count = 0;
    // Stops after maxLength characters without looking for the zero: with maxLength 3 and the
    // bytes "abc" and 0, the zero is left as the next byte to read.
    while (count < maxLength) {
        if (!hasBytes(1)) {
            failPastEnd();
            break;
        }
        const char c = data_[position_++];
        if (c == '\0') {
            break;
        }
        destination[count++] = c;
    }
    // count can equal maxLength, so the destination must have room for maxLength + 1 bytes.
    // Characters read before the data ran out are kept and terminated too.
    destination[count] = '\0';
    return count;
}

std::unique_ptr<String> ByteStream::readStringPointerImpl(const String* fieldName, int32_t maxLength) {
    int32_t length = 0;
    // -1 is the regular mark for a null text and is not logged; other negative lengths are.
    if (!readStringLength(length) || length == -1) {
        return nullptr;
    }
    if (length < 0) {
        // No bytes behind it: the text is null and the reading goes on.
        if (fieldName != nullptr) {
            debugLog(String::format(texts::kNegativeStringLengthNamedFormat, fieldName->c_str(), length));
        } else {
            debugLog(String::format(texts::kNegativeStringLengthFormat, length));
        }
        return nullptr;
    }
    if (length > maxLength) {
        if (fieldName != nullptr) {
            failLength(String::format(texts::kStringOverMaxNamedFormat, length, maxLength, fieldName->c_str()).c_str());
        } else {
            failLength(String::format(texts::kStringOverMaxLengthFormat, length, maxLength).c_str());
        }
        return nullptr;
    }
    if (length > limit_ - position_) {
        failPastEnd();
        return nullptr;
    }
    auto text = std::make_unique<String>(String::fromBytes(data_ + position_, length, -1));
    position_ += length;
    return text;
}

std::unique_ptr<String> ByteStream::readStringPointer(int32_t maxLength) {
    return readStringPointerImpl(nullptr, maxLength);
}

std::unique_ptr<String> ByteStream::readStringPointerNamed(const String& fieldName, int32_t maxLength) {
    return readStringPointerImpl(&fieldName, maxLength);
}

std::unique_ptr<String> ByteStream::readStringTransformed(const String& fieldName, int32_t maxLength) {
    std::unique_ptr<String> text = readStringPointerNamed(fieldName, maxLength);
    // A null text stays null and never reaches the transformer. In readStringTransformedValue, by
    // contrast, the default String of a failed read is transformed like any other.
    if (text != nullptr && transformer_ != nullptr) {
        String transformed = transformer_->transform(*text);
        text->swap(transformed);
    }
    return text;
}

String ByteStream::readStringTransformedValue(int32_t maxLength) {
    String text = readString(maxLength);
    if (transformer_ != nullptr) {
        String transformed = transformer_->transform(text);
        text.swap(transformed);
    }
    return text;
}

// --- byte arrays ---

void ByteStream::writeBytes(const char* data, int32_t length) {
    // Runs ahead of the checks, so null and negative lengths are passed to the checksum as well.
    foldBytes(data, length);
    if (data == nullptr) {
        writeIntRaw(-1);
        return;
    }
    if (length < 0) {
        reportError(String::format(texts::kWriteNegativeLengthFormat, length).c_str(), true);
        writeIntRaw(-1);
        return;
    }
    bitIndex_ = 0;
    if (!reserve(static_cast<int64_t>(length) + 4)) {
        return;
    }
    storeBigEndian32(outAt(position_), static_cast<uint32_t>(length));
    if (length > 0) {
        std::memcpy(data_ + position_ + 4, data, static_cast<size_t>(length));
    }
    position_ += 4 + length;
}

void ByteStream::writeBytesRaw(const char* data, int32_t length) {
    foldBytes(data, length);
    if (data == nullptr || length == 0) {
        return;
    }
    if (length < 0) {
        reportError(String::format(texts::kWriteNegativeLengthFormat, length).c_str(), true);
        return;
    }
    // No length is stored with the bytes, so whoever reads them has to know it from elsewhere.
    if (!reserve(length)) {
        return;
    }
    std::memcpy(data_ + position_, data, static_cast<size_t>(length));
    position_ += length;
}

std::unique_ptr<char[]> ByteStream::readBytes(int32_t length, int32_t maxLength) {
    // -1 means null, whereas a length of 0 gives a non-null empty array, so callers can tell the
    // two apart.
    if (length == -1) {
        return nullptr;
    }
    // A malformed length is logged and gives null; the position stays, so the reads after it go on.
    if (length < 0) {
        failLength(texts::kNegativeBytesLength);
        return nullptr;
    }
    if (length > maxLength) {
        failLength(String::format(texts::kBytesOverMaxFormat, maxLength).c_str());
        return nullptr;
    }
    if (length > limit_ - position_) {
        failPastEnd();
        return nullptr;
    }
    // Left uninitialised, since the copy below fills every byte.
    auto bytes = std::make_unique_for_overwrite<char[]>(static_cast<size_t>(length));
    if (length > 0) {
        std::memcpy(bytes.get(), data_ + position_, static_cast<size_t>(length));
    }
    position_ += length;
    return bytes;
}

// --- booleans, varints, ids ---

bool ByteStream::readBooleanSeparate() {
    bitIndex_ = 0;
    // Eight flags share one byte, fetched with the first of them. Its offset is remembered, so
    // other fields may be read in between: with the flag byte at 12, the next seven calls still
    // look at 12 wherever position_ has gone.
    if (separateBitIndex_ == 0) {
        if (!hasBytes(1)) {
            failPastEnd();
            return false;
        }
        separateByteOffset_ = position_++;
    }
    const bool value = ((bytesAt(separateByteOffset_)[0] >> separateBitIndex_) & 1u) != 0;
    // Wraps from 7 to 0, which makes the ninth call fetch a new byte.
    separateBitIndex_ = (separateBitIndex_ + 1) & 7;
    return value;
}

int32_t ByteStream::readVarIntLong() {
    const int32_t available = limit_ - position_;
    int32_t value = 0;
    int32_t used = 0;
    // Five bytes are the longest form, so with that many available the decoder can drop its
    // per-byte end checks.
    const Decoded result = available >= 5 ? decodeVarInt<false>(bytesAt(position_), available, value, used)
                                          : decodeVarInt<true>(bytesAt(position_), available, value, used);
    if (result != Decoded::Ok) [[unlikely]] {
        failPastEnd();
        return 0;
    }
    position_ += used;
    return value;
}

int64_t ByteStream::readVarLong() {
    bitIndex_ = 0;
    const int32_t available = limit_ - position_;
    int64_t value = 0;
    int32_t used = 0;
    // The longest 64-bit form has ten bytes.
    const Decoded result = available >= 10 ? decodeVarLong<false>(bytesAt(position_), available, value, used)
                                           : decodeVarLong<true>(bytesAt(position_), available, value, used);
    if (result != Decoded::Ok) [[unlikely]] {
        failPastEnd();
        return 0;
    }
    position_ += used;
    return value;
}

std::unique_ptr<LongId> ByteStream::readLongIdBoxed() {
    auto id = std::make_unique<LongId>();
    readLongId(*id);
    return id;
}

LongId* ByteStream::readLongId(LongId* out) {
    // With a null argument the object is created here and the caller has to delete it.
    LongId* id = out != nullptr ? out : new LongId();
    readLongId(*id);
    return id;
}

LongId& ByteStream::readLongId(LongId& out) {
    zeroEightBytes(out);
    out.high = readInt();
    out.low = readInt();
    return out;
}

void ByteStream::readIntPair(LongId& out) {
    out.high = readVarInt();
    out.low = readVarInt();
}

int32_t ByteStream::readGlobalId() {
    const int32_t table = readVarInt();
    // Table 0 is the null reference and has no row behind it, so just one varint is consumed.
    if (table == 0) {
        return 0;
    }
    // An earlier bad length may have set failed_ while reading went on; only a failure that
    // happens while the row is read should drop this id.
    const bool failedBefore = failed_;
    const int32_t row = readVarInt();
    if (failed_ && !failedBefore) { // the data ended before the row
        return 0;
    }
    // The row keeps only its place inside one table (row mod 1,000,000): a row of 1,500,000 in table 1 is
    // row 500,000 of table 1, never a row of table 2.
    const int64_t id = static_cast<int64_t>(table) * kGlobalIdTableFactor + row % kGlobalIdTableFactor;
    // An id past the range of an int, or one without a table (table 1 and row -999,999 make 1), which no
    // writer carries: written back, its row would be left behind the table 0.
    if (id < INT32_MIN || id > INT32_MAX || (id != 0 && id / kGlobalIdTableFactor == 0)) {
        // Table 3,000 with row 0 makes 3,000,000,000, above 2,147,483,647, and is refused here.
        failMalformed(String::format(texts::kBadGlobalIdFormat, table, row).c_str());
        return 0;
    }
    return static_cast<int32_t>(id);
}

const GameData* ByteStream::readDataReference() {
    const int32_t id = readGlobalId();
    if (id == 0) {
        return nullptr;
    }
    // Looked up after the id was read, so a missing resolver does not shift the fields that
    // follow.
    const IDataReferenceResolver* resolver = getDataReferenceResolver();
    if (resolver == nullptr) {
        reportError(texts::kNoResolverRead, true);
        return nullptr;
    }
    return resolver->getRowByGlobalId(id);
}

const GameData* ByteStream::readDataReferenceOfTable(int32_t table) {
    const int32_t id = readGlobalId();
    if (id == 0) {
        return nullptr;
    }
    const IDataReferenceResolver* resolver = getDataReferenceResolver();
    if (resolver == nullptr) {
        reportError(texts::kNoResolverRead, true);
        return nullptr;
    }
    return resolver->getRowByGlobalIdInTable(id, table);
}

bool ByteStream::writeToFile(const String& path) const {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    // The file gets the data from the start of the buffer, wherever position_ stands.
    const auto length = static_cast<size_t>(getLength());
    // An empty stream gives an empty file without touching data_, which may be null.
    const bool written = length == 0 || std::fwrite(data_, 1, length, file) == length;
    // Closing flushes what is still buffered, so a full disk may show only here. The file is
    // closed even when the write failed.
    const bool closed = std::fclose(file) == 0;
    return written && closed;
}

} // namespace ql
