#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>

#include "core/ChecksumSink.h"
#include "core/LongId.h"
#include "core/String.h"

namespace ql {

class GameData;

// Rewrites texts on their way in and out of a stream (installed with ByteStream::setStringTransformer).
class IStringTransformer {
public:
    virtual ~IStringTransformer() = default;
    virtual String transform(const String& text) = 0;
};

// Number of bytes (1 to 5) that writeVarInt uses for value.
constexpr int varIntSize(int32_t value) {
    const uint32_t bits = static_cast<uint32_t>(value);
    const uint32_t magnitude = value < 0 ? 0u - bits : bits;
    return magnitude < (1u << 6) ? 1 : magnitude < (1u << 13) ? 2 : magnitude < (1u << 20) ? 3 : magnitude < (1u << 27) ? 4 : 5;
}

// The wire encoder and decoder: a growable byte buffer with a position, written and read in the order of
// the fields of a message.
//
// Encoding: fixed-width ints big-endian; varints whose first byte holds a continuation bit (7), a sign bit
// (6) and the low 6 bits, then 7 bits a byte (at most 5 bytes for 32 bits, 10 for 64); booleans packed
// eight to a byte from bit 0, and a separate run of packed booleans whose byte sits where the first of them
// was written; strings and byte arrays behind a 4-byte length (-1 for null; strings at most
// kMaxStringLength bytes); longs as two 4-byte halves; floats as their bit pattern. Every write also folds
// its value into the running checksum of ChecksumSink.
//
// Reading outside data: no read ever touches bytes outside the buffer. A read that runs past the readable
// data, a malformed byte-array length (negative other than -1, above the caller's maximum or above what
// remains) or a GlobalId past the range of an int or without a table gives 0 / false / empty / null, moves the position to
// the end of the data and sets a sticky failure (hasFailed) that the decoder of a message tests to drop
// the whole message. A malformed string length (negative other than -1, or above the caller's maximum) is
// logged and gives an empty String or null with the position just after the length, so that later reads
// go on with the bytes that follow. A length above the maximum sets the failure too (its bytes would be
// read as the fields after it); a negative one has no bytes and does not. The failure is cleared only by new data
// (setBuffer) or reset.
//
// Not thread-safe; not copyable. The stream owns its buffer and its string transformer.
class ByteStream : public ChecksumSink {
public:
    // An empty stream for writing, with a buffer of exactly capacity bytes (0 is allowed).
    explicit ByteStream(int32_t capacity = 0);
    // A stream for reading a copy of length bytes.
    ByteStream(const void* data, int32_t length);
    ~ByteStream() override;

    // Empties the stream and restarts the checksum; the old allocation is freed at the next growth.
    void reset() override;
    bool isChecksumOnly() const final { return false; }
    bool isByteStream() const final { return true; }

    // --- writes (each folds its value into the checksum) ---
    //
    // Each inline write loads the state it changes (running checksum, position, bit index) into locals at
    // its start and stores it once at its end, after its bytes and after any growth of the buffer. The
    // compiler then carries that state from one write to the next in registers: the growth call on the
    // slow side, which it cannot see into, lies between a load and a store instead of before a load.
    // (Range reports of the fixed-width writes sit there for the same reason.)

    // A text over kMaxStringLength bytes is logged and written as null.
    void writeString(const String& text) final { writeText(text, checksum_mix::kString); }
    void writeStringTransformed(const String& text) final;             // through the transformer, if any
    void writeStringTransformedNullable(const String* text) final;
    void writeStringReference(const String* text) final { // null as length -1
        if (text != nullptr) {
            writeText(*text, checksum_mix::kStringReference);
        } else {
            putBigEndian32(checksumAfter(0, checksum_mix::kStringReferenceNull), position_, 0xFFFFFFFFu);
        }
    }
    void writeBoolean(bool value) final {
        const uint32_t running = checksumAfter(0, booleanConstant(value));
        int32_t position = position_;
        const int32_t bit = bitIndex_;
        int32_t nextBit = 0;
        if (bit != 0) {
            // Branch-free: flags are often as good as random, and a mispredicted branch costs more than
            // the or-ing of a zero bit.
            WireByte* last = outAt(position - 1);
            last[0] = static_cast<uint8_t>(last[0] | (static_cast<uint32_t>(value) << bit));
            nextBit = (bit + 1) & 7;
        } else if (hasRoom(position, 1)) [[likely]] {
            outAt(position)[0] = value ? 1 : 0; // a new byte, bit 0
            ++position;
            nextBit = 1;
        }
        endWrite(running, position, nextBit);
    }
    void writeBooleanSeparate(bool value) final {
        const uint32_t running = checksumAfter(0, booleanConstant(value));
        int32_t position = position_;
        const int32_t bit = separateBitIndex_;
        if (bit != 0) {
            WireByte* flags = outAt(separateByteOffset_);
            flags[0] = static_cast<uint8_t>(flags[0] | (static_cast<uint32_t>(value) << bit));
            separateBitIndex_ = (bit + 1) & 7;
        } else if (hasRoom(position, 1)) [[likely]] {
            outAt(position)[0] = value ? 1 : 0; // a new flag byte where this boolean is written
            separateByteOffset_ = position;
            separateBitIndex_ = 1;
            ++position;
        }
        endWrite(running, position, 0);
    }
    void writeInt(int32_t value) final {
        putBigEndian32(checksumAfter(static_cast<uint32_t>(value), checksum_mix::kInt), position_, static_cast<uint32_t>(value));
    }
    void writeInt8(int32_t value) final {
        const uint32_t running = runningChecksum();
        const int32_t position = position_;
        if (value < -128 || value > 127) [[unlikely]] {
            reportOutOfRange(value, 8);
        }
        putByte(mixed(running, static_cast<uint32_t>(value) & 0xFFu, checksum_mix::kByte), position, value);
    }
    void writeInt16(int32_t value) final {
        const uint32_t running = runningChecksum();
        const int32_t position = position_;
        if (value < -32'768 || value > 32'767) [[unlikely]] {
            reportOutOfRange(value, 16);
        }
        putShort(mixed(running, static_cast<uint32_t>(value) & 0xFFFFu, checksum_mix::kShort), position, value);
    }
    void writeInt24(int32_t value) final {
        const uint32_t running = runningChecksum();
        int32_t position = position_;
        if (value < -8'388'608 || value > 8'388'607) [[unlikely]] {
            reportOutOfRange(value, 24);
        }
        if (hasRoom(position, 3)) [[likely]] {
            WireByte* out = outAt(position);
            out[0] = static_cast<uint8_t>(value >> 16);
            out[1] = static_cast<uint8_t>(value >> 8);
            out[2] = static_cast<uint8_t>(value);
            position += 3;
        }
        endWrite(mixed(running, static_cast<uint32_t>(value) & 0xFFFFFFu, checksum_mix::kInt24), position, 0);
    }
    void writeBytes(const char* data, int32_t length) final;           // null as length -1
    void writeByte(int32_t value) final {
        putByte(checksumAfter(static_cast<uint32_t>(value) & 0xFFu, checksum_mix::kByte), position_, value);
    }
    void writeShort(int32_t value) final {
        putShort(checksumAfter(static_cast<uint32_t>(value) & 0xFFFFu, checksum_mix::kShort), position_, value);
    }
    void writeVarInt(int32_t value) final {
        const uint32_t running = checksumAfter(static_cast<uint32_t>(value), checksum_mix::kVarInt);
        int32_t position = position_;
        if (hasRoom(position, 5)) [[likely]] {
            position += putVarInt(outAt(position), value);
        }
        endWrite(running, position, 0);
    }
    void writeVarLong(int64_t value) final {
        const uint32_t high = mixed(runningChecksum(), static_cast<uint32_t>(static_cast<uint64_t>(value) >> 32),
                                    checksum_mix::kVarLongHigh);
        const uint32_t running = mixed(high, static_cast<uint32_t>(value), checksum_mix::kVarLongLow);
        int32_t position = position_;
        if (hasRoom(position, 10)) [[likely]] {
            position += encodeVarLong(outAt(position), value);
        }
        endWrite(running, position, 0);
    }
    void writeFloat(float value) final {
        const uint32_t bits = std::bit_cast<uint32_t>(value);
        putBigEndian32(checksumAfter(bits, checksum_mix::kFloat), position_, bits);
    }
    void writeLong(int64_t value) final {
        const uint32_t highBits = static_cast<uint32_t>(static_cast<uint64_t>(value) >> 32);
        const uint32_t lowBits = static_cast<uint32_t>(value);
        const uint32_t running = mixed(checksumAfter(highBits, checksum_mix::kLongHigh), lowBits, checksum_mix::kLongLow);
        int32_t position = position_;
        if (hasRoom(position, 8)) [[likely]] {
            WireByte* out = outAt(position);
            storeBigEndian32(out, highBits);
            storeBigEndian32(out + 4, lowBits);
            position += 8;
        }
        endWrite(running, position, 0);
    }
    // Bytes without a length prefix (folded like writeBytes); the boolean bit index is left as it is.
    void writeBytesRaw(const char* data, int32_t length);
    // 4 bytes big-endian without a checksum fold (length prefixes, halves of longs, float bits).
    void writeIntRaw(int32_t value) { putBigEndian32(runningChecksum(), position_, static_cast<uint32_t>(value)); }

    // --- record writes ---
    //
    // writeRecord(maxBytes, fields) writes one record (a message body or a part of one) whose fixed-width
    // fields together take at most maxBytes bytes: fields is called with a RecordWriter, or with the stream
    // itself, and writes them in order through either (a generic lambda, or a template on the writer).
    // The result is the same bytes, checksum and failure flag as the stream's writes of the same names.
    //
    // The RecordWriter gets room for the fixed-width fields once, keeps the position, the running checksum
    // and the boolean bit index in locals while the record is written, and stores them back once at its
    // end: its writes test no room and store no state. What counts towards maxBytes: a varint 5, a varlong
    // 10, an int or float 4, a long 8, a short 2, a byte 1, a boolean 1 (whether or not it starts a byte). Texts do not
    // count: each is checked on its own, and one beyond the room gets room for itself and the fixed-width
    // fields again (the buffer grows). When that room cannot be had (the stream's size limit), or the
    // record does not start at the end of what was written, the record is written through the stream's own
    // writes instead, which fail as they would (fields may then be called a second time: it must only
    // write). The stream itself must not be used inside fields while it is given a RecordWriter.
    // (Flattened: the writer must stay in registers, so fields and every write are inlined into it.)
    template <class Fields>
    [[gnu::flatten]] void writeRecord(int32_t maxBytes, Fields&& fields) {
        if (maxBytes >= 0 && position_ >= writtenEnd() && roomFor(maxBytes)) [[likely]] {
            RecordWriter record(*this, maxBytes);
            fields(record);
            if (record.finish()) [[likely]] {
                return;
            }
        }
        fields(*this);
    }

    class RecordWriter {
    public:
        RecordWriter(const RecordWriter&) = delete;
        RecordWriter& operator=(const RecordWriter&) = delete;

        void writeVarInt(int32_t value) {
            running_ = mixed(running_, static_cast<uint32_t>(value), checksum_mix::kVarInt);
            position_ += putVarInt(at(5), value);
            bitIndex_ = 0;
        }
        void writeInt(int32_t value) {
            running_ = mixed(running_, static_cast<uint32_t>(value), checksum_mix::kInt);
            storeBigEndian32(at(4), static_cast<uint32_t>(value));
            position_ += 4;
            bitIndex_ = 0;
        }
        void writeFloat(float value) {
            const uint32_t bits = std::bit_cast<uint32_t>(value);
            running_ = mixed(running_, bits, checksum_mix::kFloat);
            storeBigEndian32(at(4), bits);
            position_ += 4;
            bitIndex_ = 0;
        }
        void writeVarLong(int64_t value) {
            const uint32_t highBits = static_cast<uint32_t>(static_cast<uint64_t>(value) >> 32);
            running_ = mixed(mixed(running_, highBits, checksum_mix::kVarLongHigh), static_cast<uint32_t>(value),
                             checksum_mix::kVarLongLow);
            position_ += encodeVarLong(at(10), value);
            bitIndex_ = 0;
        }
        void writeLong(int64_t value) {
            const uint32_t highBits = static_cast<uint32_t>(static_cast<uint64_t>(value) >> 32);
            const uint32_t lowBits = static_cast<uint32_t>(value);
            running_ = mixed(mixed(running_, highBits, checksum_mix::kLongHigh), lowBits, checksum_mix::kLongLow);
            char8_t* out = at(8);
            storeBigEndian32(out, highBits);
            storeBigEndian32(out + 4, lowBits);
            position_ += 8;
            bitIndex_ = 0;
        }
        void writeShort(int32_t value) {
            running_ = mixed(running_, static_cast<uint32_t>(value) & 0xFFFFu, checksum_mix::kShort);
            char8_t* out = at(2);
            out[0] = static_cast<uint8_t>(value >> 8);
            out[1] = static_cast<uint8_t>(value);
            position_ += 2;
            bitIndex_ = 0;
        }
        void writeByte(int32_t value) {
            running_ = mixed(running_, static_cast<uint32_t>(value) & 0xFFu, checksum_mix::kByte);
            at(1)[0] = static_cast<uint8_t>(value);
            ++position_;
            bitIndex_ = 0;
        }
        void writeBoolean(bool value) {
            running_ = mixed(running_, 0, booleanConstant(value));
            if (bitIndex_ != 0) {
                char8_t* last = stream_.outAt(position_ - 1);
                last[0] = static_cast<uint8_t>(last[0] | (static_cast<uint32_t>(value) << bitIndex_));
                bitIndex_ = (bitIndex_ + 1) & 7;
            } else {
                at(1)[0] = value ? 1 : 0;
                ++position_;
                bitIndex_ = 1;
            }
        }
        // A boolean of the separate bit state (see writeBooleanSeparate); counts 1 byte like any boolean.
        void writeBooleanSeparate(bool value) {
            running_ = mixed(running_, 0, booleanConstant(value));
            if (separateBit_ != 0) {
                char8_t* flags = stream_.outAt(separateOffset_);
                flags[0] = static_cast<uint8_t>(flags[0] | (static_cast<uint32_t>(value) << separateBit_));
                separateBit_ = (separateBit_ + 1) & 7;
            } else {
                at(1)[0] = value ? 1 : 0;
                separateOffset_ = position_;
                separateBit_ = 1;
                ++position_;
            }
            bitIndex_ = 0;
        }
        void writeString(const String& text) { writeText(text, checksum_mix::kString); }
        void writeStringReference(const String* text) { // null as length -1, checked as a text
            if (text != nullptr) {
                writeText(*text, checksum_mix::kStringReference);
            } else if (position_ + 4 <= textEnd_) [[likely]] {
                running_ = mixed(running_, 0, checksum_mix::kStringReferenceNull);
                storeBigEndian32(stream_.outAt(position_), 0xFFFFFFFFu);
                position_ += 4;
                bitIndex_ = 0;
            } else {
                writeChecked(nullptr, checksum_mix::kStringReferenceNull);
            }
        }

    private:
        friend class ByteStream;
        RecordWriter(ByteStream& stream, int32_t maxBytes)
            : stream_(stream), budget_(maxBytes), running_(stream.runningChecksum()), position_(stream.position_),
              bitIndex_(stream.bitIndex_), textEnd_(stream.capacity_ - maxBytes), separateBit_(stream.separateBitIndex_),
              separateOffset_(stream.separateByteOffset_) {}
        // Stores the state back into the stream; false (nothing stored) when a text could not get room.
        bool finish() {
            if (stopped_) [[unlikely]] {
                return false;
            }
            stream_.endWrite(running_, position_, bitIndex_);
            stream_.separateBitIndex_ = separateBit_;
            stream_.separateByteOffset_ = separateOffset_;
            return true;
        }
        // Where the next n bytes of fixed-width fields go (always within the room taken at the start).
        char8_t* at([[maybe_unused]] int32_t n) const {
#ifndef NDEBUG
            if (stream_.capacity_ - position_ < n) {
                overrun(n); // more fixed-width bytes than the record was given
            }
#endif
            return stream_.outAt(position_);
        }
        [[noreturn]] void overrun(int32_t n) const;
        // A text: copied inline while it and the fixed-width room still fit, else out of line.
        void writeText(const String& text, uint32_t foldConstant) {
            const int32_t length = text.length();
            if (length <= kCopyScanLimit && position_ + 4 + length <= textEnd_) [[likely]] {
                char8_t* out = stream_.outAt(position_);
                storeBigEndian32(out, static_cast<uint32_t>(length));
                uint32_t units = static_cast<uint32_t>(length);
                if (!copyCheckingAscii(out + 4, text.c_str(), length)) {
                    units = static_cast<uint32_t>(text.utf16Length());
                }
                running_ = mixed(running_, units, foldConstant);
                position_ += 4 + length;
                bitIndex_ = 0;
            } else {
                writeChecked(&text, foldConstant);
            }
        }
        void writeChecked(const String* text, uint32_t foldConstant) {
            const State state = writeTextChecked(stream_, {running_, position_, bitIndex_, textEnd_, stopped_}, budget_,
                                                 text, foldConstant);
            running_ = state.running;
            position_ = state.position;
            bitIndex_ = state.bitIndex;
            textEnd_ = state.textEnd;
            stopped_ = state.stopped;
        }
        // The writer's state passed by value, so that the writer itself never leaves registers.
        struct State {
            uint32_t running;
            int32_t position;
            int32_t bitIndex;
            int32_t textEnd;
            bool stopped;
        };
        // text null: a null string reference.
        [[gnu::noinline]] static State writeTextChecked(ByteStream& stream, State state, int32_t budget,
                                                        const String* text, uint32_t foldConstant);

        ByteStream& stream_;
        int32_t budget_;
        uint32_t running_;
        int32_t position_;
        int32_t bitIndex_;
        int32_t textEnd_;      // an inline text ends at most here, keeping the fixed-width room free
        bool stopped_ = false; // a text could not get room: the record is written again by the stream
        int32_t separateBit_;  // the separate bit state, stored back with the rest
        int32_t separateOffset_;
    };

    // --- reads (each decodes what the write of the same kind produced) ---
    String readString(int32_t maxLength);                             // empty on null or failure
    std::unique_ptr<String> readStringPointer(int32_t maxLength);      // null for -1 or failure
    std::unique_ptr<String> readStringPointerNamed(const String& fieldName, int32_t maxLength);
    std::unique_ptr<String> readStringTransformed(const String& fieldName, int32_t maxLength);
    String readStringTransformedValue(int32_t maxLength);
    // Texts of the resource files: a 16-bit big-endian byte count, then the bytes. Empty (and the sticky
    // failure) when the count passes what remains.
    String readString16();
    // The same into destination (capacity bytes): copied and zero-terminated when count + 1 <= capacity,
    // giving count + 1; else 0 with nothing copied (the text is still skipped, so later reads stay in
    // step). A count past what remains gives 0 and the failure.
    int32_t readString16Into(char* destination, int32_t capacity);
    // A zero-terminated text of at most maxLength bytes into destination, which holds maxLength + 1 bytes:
    // bytes up to and including a zero byte, or maxLength bytes, are taken; destination is terminated after
    // the last byte kept. Gives the count before the terminator (0 for maxLength 0, nothing read). Data
    // that ends before a zero byte and before maxLength bytes sets the failure (what was read is kept).
    int32_t readCString(char* destination, int32_t maxLength);
    bool readBoolean() {
        if (bitIndex_ == 0) {
            if (!hasBytes(1)) [[unlikely]] {
                failPastEnd();
                return false;
            }
            ++position_;
        }
        const bool value = ((bytesAt(position_ - 1)[0] >> bitIndex_) & 1u) != 0;
        bitIndex_ = (bitIndex_ + 1) & 7;
        return value;
    }
    bool readBooleanSeparate();
    int32_t readInt() { return readIntRaw(); }
    int32_t readIntRaw() {
        bitIndex_ = 0;
        if (!hasBytes(4)) [[unlikely]] {
            failPastEnd();
            return 0;
        }
        const uint32_t value = loadBigEndian32(bytesAt(position_));
        position_ += 4;
        return static_cast<int32_t>(value);
    }
    int32_t readInt8() { return readByte(); }
    int32_t readByte() { return static_cast<int8_t>(readUnsignedByte()); } // sign-extended
    uint8_t readUnsignedByte() {
        bitIndex_ = 0;
        if (!hasBytes(1)) [[unlikely]] {
            failPastEnd();
            return 0;
        }
        return bytesAt(position_++)[0];
    }
    int32_t readShort() { return static_cast<int16_t>(readUnsignedShort()); } // sign-extended
    int32_t readUnsignedShort() {
        bitIndex_ = 0;
        if (!hasBytes(2)) [[unlikely]] {
            failPastEnd();
            return 0;
        }
        const uint8_t* in = bytesAt(position_);
        position_ += 2;
        return (in[0] << 8) | in[1];
    }
    int32_t readInt24() {
        bitIndex_ = 0;
        if (!hasBytes(3)) [[unlikely]] {
            failPastEnd();
            return 0;
        }
        const uint8_t* in = bytesAt(position_);
        position_ += 3;
        const uint32_t bits = (uint32_t{in[0]} << 24) | (uint32_t{in[1]} << 16) | (uint32_t{in[2]} << 8);
        return static_cast<int32_t>(bits) >> 8; // sign-extends from bit 23
    }
    int32_t readVarInt() {
        bitIndex_ = 0;
        const int32_t position = position_;
        if (limit_ - position >= 5) [[likely]] { // the longest form fits: no further bound checks
            const uint8_t* in = bytesAt(position);
            uint32_t byte = in[0];
            uint32_t bits = byte & 0x3Fu;
            const uint32_t sign = (byte & 0x40u) != 0 ? ~0u : 0u; // fills the bits above the last one read
            if ((byte & 0x80u) == 0) {
                position_ = position + 1;
                return static_cast<int32_t>(bits | (sign << 6));
            }
            byte = in[1];
            bits |= (byte & 0x7Fu) << 6;
            if ((byte & 0x80u) == 0) {
                position_ = position + 2;
                return static_cast<int32_t>(bits | (sign << 13));
            }
            byte = in[2];
            bits |= (byte & 0x7Fu) << 13;
            if ((byte & 0x80u) == 0) {
                position_ = position + 3;
                return static_cast<int32_t>(bits | (sign << 20));
            }
            byte = in[3];
            bits |= (byte & 0x7Fu) << 20;
            if ((byte & 0x80u) == 0) {
                position_ = position + 4;
                return static_cast<int32_t>(bits | (sign << 27));
            }
            byte = in[4]; // a fifth byte is always the last: bits 31-27 (its high bits are not read)
            position_ = position + 5;
            return static_cast<int32_t>(bits | ((byte & 0x1Fu) << 27) | (sign & 0x80000000u));
        }
        return readVarIntLong(); // near the end of the data
    }
    int64_t readVarLong();
    int64_t readLong() {
        const uint32_t high = static_cast<uint32_t>(readIntRaw());
        const uint32_t low = static_cast<uint32_t>(readIntRaw());
        return static_cast<int64_t>((uint64_t{high} << 32) | low);
    }
    float readFloat() { return std::bit_cast<float>(readIntRaw()); }
    std::unique_ptr<LongId> readLongIdBoxed();             // two 4-byte ints
    LongId& readLongId(LongId& out);                       // the same into out
    // The same into out, or into a new zeroed LongId (the caller's to delete) when out is null.
    LongId* readLongId(LongId* out);
    void readIntPair(LongId& out);                         // two varints, high then low
    // The length prefix of a byte array, then its body: null for -1 (silently) or failure; a new array of
    // exactly length bytes otherwise. readBytes leaves the boolean bit index as it is.
    int32_t readBytesLength() { return readIntRaw(); }
    std::unique_ptr<char[]> readBytes(int32_t length, int32_t maxLength);

    // A GlobalId: varint table (0 gives 0), then varint row; table * 1,000,000 + row mod 1,000,000. A pair whose id does
    // not fit an int, or whose id has no table (what writeGlobalId refuses), is malformed: 0 and a failure.
    int32_t readGlobalId();
    // The row of a GlobalId through the installed IDataReferenceResolver; null for 0, for an id without a
    // row, and (reported) when no resolver is installed.
    const GameData* readDataReference();
    const GameData* readDataReferenceOfTable(int32_t table);

    // --- failure ---
    // True once a read ran past the data or met malformed data, a write could not get room or a seek was
    // refused.
    bool hasFailed() const { return failed_; }

    // --- buffer and position ---
    // Makes room for n more bytes at the position: nothing when they fit, else the capacity grows by at
    // least n + 100 bytes (and at least doubles, so that long runs of small writes copy linearly).
    void ensureCapacity(int32_t n);
    // Takes over data (allocated with new[]) for reading length bytes from position 0; frees the previous
    // buffer. Clears the failure.
    void setBuffer(char* data, int32_t length);
    void setBuffer(std::unique_ptr<char[]> data, int32_t length) { setBuffer(data.release(), length); }
    // Hands out the owned buffer (the caller frees it). Position and length are kept so that getLength
    // still tells the size of what was written; a later write starts a new buffer.
    std::unique_ptr<char[]> releaseBuffer();
    void setStringTransformer(std::unique_ptr<IStringTransformer> transformer);
    IStringTransformer* getStringTransformer() const { return transformer_.get(); }

    // Position, both bit indices and the separate byte offset 0 (reads start again from the beginning).
    void resetRead();
    // Length becomes the larger of position and length, then as resetRead: reads back what was written.
    void rewindForReading();
    // Moves the position by n and clears both bit indices. On a stream being written, skipping past the
    // end reserves zero bytes; on a stream being read it is a failure.
    void skip(int32_t n);
    // Restores a state saved with getPosition / getBitIndex / getSeparateBitIndex / getSeparateByteOffset
    // (to patch a value written earlier). A state outside the written data is reported and ignored.
    void seek(int32_t position, int32_t bitIndex, int32_t separateBitIndex, int32_t separateByteOffset);

    int32_t getPosition() const { return position_; }
    int32_t getBitIndex() const { return bitIndex_; }
    int32_t getSeparateBitIndex() const { return separateBitIndex_; }
    int32_t getSeparateByteOffset() const { return separateByteOffset_; }
    int32_t getCapacity() const { return capacity_; }
    const char* getData() const { return data_; }
    char* getData() { return data_; }
    // Writes every byte of the stream (getLength bytes) into the file at path, replacing it; true when all
    // were written, false when the file cannot be opened or a write falls short.
    bool writeToFile(const String& path) const;
    // The larger of position and length: the size of the encoded data of a written stream.
    int32_t getLength() const { return position_ > length_ ? position_ : length_; }
    bool isAtEnd() const { return position_ >= length_; }
    // Bytes that reads may still take from the position.
    int32_t getRemainingBytes() const { return limit_ > position_ ? limit_ - position_ : 0; }

    // The varint coders on raw memory: each writes 1 to 5 (10) bytes and returns their number.
    template <class Byte>
    static int encodeVarInt(Byte* out, int32_t value) {
        const int size = varIntSize(value);
        encodeVarIntOfSize(out, value, size);
        return size;
    }
    // size is varIntSize(value).
    template <class Byte>
    static void encodeVarIntOfSize(Byte* out, int32_t value, int size) {
        const uint32_t bits = static_cast<uint32_t>(value);
        out[0] = static_cast<uint8_t>((size > 1 ? 0x80u : 0u) | (value < 0 ? 0x40u : 0u) | (bits & 0x3Fu));
        if (size == 1) {
            return;
        }
        out[1] = static_cast<uint8_t>((size > 2 ? 0x80u : 0u) | ((bits >> 6) & 0x7Fu));
        if (size == 2) {
            return;
        }
        out[2] = static_cast<uint8_t>((size > 3 ? 0x80u : 0u) | ((bits >> 13) & 0x7Fu));
        if (size == 3) {
            return;
        }
        out[3] = static_cast<uint8_t>((size > 4 ? 0x80u : 0u) | ((bits >> 20) & 0x7Fu));
        if (size == 4) {
            return;
        }
        out[4] = static_cast<uint8_t>((bits >> 27) & 0x0Fu); // bit 31 travels as the sign bit
    }
    template <class Byte>
    static int encodeVarLong(Byte* out, int64_t value) {
        const uint64_t bits = static_cast<uint64_t>(value);
        const uint64_t magnitude = value < 0 ? 0u - bits : bits;
        int count = 1;
        for (int k = 6; count < 10 && magnitude >= (uint64_t{1} << k); k += 7) {
            ++count;
        }
        out[0] = static_cast<uint8_t>((count > 1 ? 0x80u : 0u) | (value < 0 ? 0x40u : 0u) | (bits & 0x3Fu));
        for (int i = 1; i < count; ++i) {
            // Arithmetic shift: a 10-byte value's last byte carries bits 63-62 and, when negative, ones above.
            const uint32_t part = static_cast<uint32_t>(value >> (6 + 7 * (i - 1))) & 0x7Fu;
            out[i] = static_cast<uint8_t>(i < count - 1 ? (part | 0x80u) : part);
        }
        return count;
    }

private:
    static constexpr int64_t kMaxCapacity = INT32_MAX;

    uint8_t* bytesAt(int32_t offset) const { return reinterpret_cast<uint8_t*>(data_) + offset; }
    // Writes go through char8_t, which unlike char and unsigned char does not alias every other type: the
    // compiler may keep the position and the running checksum in registers across a run of inlined writes
    // instead of reloading them after each byte stored. (Reads and the bytes themselves are unchanged.)
    using WireByte = char8_t;
    // (offset is never negative: as unsigned it needs no sign extension.)
    WireByte* outAt(int32_t offset) const { return reinterpret_cast<WireByte*>(data_) + static_cast<uint32_t>(offset); }
    template <class Byte>
    static void storeBigEndian32(Byte* out, uint32_t value) {
        out[0] = static_cast<uint8_t>(value >> 24);
        out[1] = static_cast<uint8_t>(value >> 16);
        out[2] = static_cast<uint8_t>(value >> 8);
        out[3] = static_cast<uint8_t>(value);
    }
    static uint32_t loadBigEndian32(const uint8_t* in) {
        return (uint32_t{in[0]} << 24) | (uint32_t{in[1]} << 16) | (uint32_t{in[2]} << 8) | uint32_t{in[3]};
    }
    bool hasBytes(int32_t n) const { return limit_ - position_ >= n; }
    // Room for n more bytes at the position; false (reported, failure set) when the stream cannot grow.
    bool reserve(int64_t n) {
        if (static_cast<int64_t>(capacity_) - position_ >= n) [[likely]] {
            return true;
        }
        return grow(n);
    }
    bool grow(int64_t n);
    // --- the write path (see the writes above) ---
    // The running checksum after folding one more value into it.
    uint32_t checksumAfter(uint32_t contribution, uint32_t constant) const {
        return mixed(runningChecksum(), contribution, constant);
    }
    // True when n more bytes fit at position (n at most kWriteSlack): one comparison while the buffer has
    // kWriteSlack bytes to spare; else makeRoom decides, out of line. False when the stream cannot grow
    // (reported, failure set): the write then only folds.
    static constexpr int32_t kWriteSlack = 16;
    bool hasRoom(int32_t position, [[maybe_unused]] int32_t n) {
        if (position <= roomyEnd_) [[likely]] {
            return true;
        }
        return makeRoom(position, n);
    }
    // Room for n more bytes at position (the stored position): true when they fit, else the buffer grows.
    [[gnu::noinline]] bool makeRoom(int32_t position, int32_t n);
    // Room for n more bytes at the position, growing the buffer when it can; false, with nothing reported
    // or changed, when the stream cannot grow that far (a record is then written by the stream's writes).
    bool roomFor(int64_t n) {
        if (static_cast<int64_t>(capacity_) - position_ >= n) [[likely]] {
            return true;
        }
        return n >= 0 && static_cast<int64_t>(position_) + n <= kMaxCapacity && grow(n);
    }
    // The end of what was written or taken in (past the position after a seek back).
    int32_t writtenEnd() const { return length_ > extent_ ? length_ : extent_; }
    void setCapacity(int32_t capacity) {
        capacity_ = capacity;
        roomyEnd_ = capacity - kWriteSlack;
        textRoomyEnd_ = capacity - (kCopyScanLimit + 4);
    }
    // encodeVarInt for the inline write: a continued byte keeps its low 7 bits and sets the 8th, so that
    // the bits above need no masking.
    static int putVarInt(WireByte* out, int32_t value) {
        const uint32_t bits = static_cast<uint32_t>(value);
        // |value| < 2^k, as one unsigned comparison each: -(2^k - 1) <= value <= 2^k - 1.
        const auto fits = [bits](int k) { return bits + ((1u << k) - 1) < (2u << k) - 1; };
        if (fits(6)) { // bits 6-31 all copy the sign: the byte is the low 7 bits
            out[0] = static_cast<uint8_t>(bits & 0x7Fu);
            return 1;
        }
        out[0] = static_cast<uint8_t>(0x80u | ((bits >> 25) & 0x40u) | (bits & 0x3Fu));
        if (fits(13)) {
            out[1] = static_cast<uint8_t>((bits >> 6) & 0x7Fu);
            return 2;
        }
        out[1] = static_cast<uint8_t>((bits >> 6) | 0x80u);
        if (fits(20)) {
            out[2] = static_cast<uint8_t>((bits >> 13) & 0x7Fu);
            return 3;
        }
        out[2] = static_cast<uint8_t>((bits >> 13) | 0x80u);
        if (fits(27)) {
            out[3] = static_cast<uint8_t>((bits >> 20) & 0x7Fu);
            return 4;
        }
        out[3] = static_cast<uint8_t>((bits >> 20) | 0x80u);
        out[4] = static_cast<uint8_t>((bits >> 27) & 0x0Fu); // bit 31 travels as the sign bit
        return 5;
    }
    // The end of every inline write: its state stored once.
    void endWrite(uint32_t running, int32_t position, int32_t bitIndex) {
        setRunningChecksum(running);
        position_ = position;
        bitIndex_ = bitIndex;
    }
    void putBigEndian32(uint32_t running, int32_t position, uint32_t value) {
        if (hasRoom(position, 4)) [[likely]] {
            storeBigEndian32(outAt(position), value);
            position += 4;
        }
        endWrite(running, position, 0);
    }
    void putByte(uint32_t running, int32_t position, int32_t value) {
        if (hasRoom(position, 1)) [[likely]] {
            outAt(position)[0] = static_cast<uint8_t>(value);
            ++position;
        }
        endWrite(running, position, 0);
    }
    void putShort(uint32_t running, int32_t position, int32_t value) {
        if (hasRoom(position, 2)) [[likely]] {
            WireByte* out = outAt(position);
            out[0] = static_cast<uint8_t>(value >> 8);
            out[1] = static_cast<uint8_t>(value);
            position += 2;
        }
        endWrite(running, position, 0);
    }
    void encodeString(const char* bytes, int32_t length);
    // Running checksum and position after a write done out of line, for endWrite.
    struct WriteEnd {
        uint32_t running;
        int32_t position;
    };
    [[gnu::noinline]] WriteEnd writeLongText(const String& text, uint32_t foldConstant);

    // Texts up to this many bytes are copied and checked for ASCII in one pass; longer ones use memcpy.
    static constexpr int32_t kCopyScanLimit = 256;
    // A string write: a 4-byte length, then the bytes. A short text is copied inline (the buffer grown
    // first if needed); its fold goes after the bytes here, which does not change the checksum, as the fold
    // does not depend on them. Longer texts go out of line.
    void writeText(const String& text, uint32_t foldConstant) {
        const uint32_t running = runningChecksum();
        int32_t position = position_;
        const int32_t length = text.length();
        uint32_t next = 0;
        if (length <= kCopyScanLimit) [[likely]] {
            uint32_t units = static_cast<uint32_t>(length);
            if (position <= textRoomyEnd_ || capacity_ - position >= length + 4 || makeRoom(position, length + 4)) [[likely]] {
                WireByte* out = outAt(position);
                storeBigEndian32(out, static_cast<uint32_t>(length));
                if (!copyCheckingAscii(out + 4, text.c_str(), length)) {
                    units = static_cast<uint32_t>(text.utf16Length());
                }
                position += 4 + length;
            } else {
                units = utf16LengthForFold(text);
            }
            next = mixed(running, units, foldConstant);
        } else {
            const WriteEnd end = writeLongText(text, foldConstant);
            next = end.running;
            position = end.position;
        }
        endWrite(next, position, 0);
    }
    // Copies n bytes and tells whether they are all ASCII, with word loads (wire texts are short).
    static bool copyCheckingAscii(WireByte* out, const char* in, int32_t n) {
        uint64_t highBits = 0;
        if (n >= 16) { // 16 bytes at a time (vector registers where the target has them)
            using Block = uint8_t __attribute__((vector_size(16)));
            Block any{};
            int32_t i = 0;
            for (; i + 16 <= n; i += 16) {
                Block block;
                std::memcpy(&block, in + i, 16);
                std::memcpy(out + i, &block, 16);
                any |= block;
            }
            if (i < n) { // the last, overlapping block
                Block block;
                std::memcpy(&block, in + n - 16, 16);
                std::memcpy(out + n - 16, &block, 16);
                any |= block;
            }
            uint64_t halves[2];
            std::memcpy(halves, &any, 16);
            highBits = halves[0] | halves[1];
        } else if (n >= 8) {
            int32_t i = 0;
            for (; i + 8 <= n; i += 8) {
                uint64_t word;
                std::memcpy(&word, in + i, 8);
                std::memcpy(out + i, &word, 8);
                highBits |= word;
            }
            if (i < n) { // the last, overlapping word
                uint64_t word;
                std::memcpy(&word, in + n - 8, 8);
                std::memcpy(out + n - 8, &word, 8);
                highBits |= word;
            }
        } else if (n >= 4) {
            uint32_t head;
            uint32_t tail;
            std::memcpy(&head, in, 4);
            std::memcpy(&tail, in + n - 4, 4);
            std::memcpy(out, &head, 4);
            std::memcpy(out + n - 4, &tail, 4);
            highBits = head | tail;
        } else {
            for (int32_t i = 0; i < n; ++i) {
                out[i] = static_cast<uint8_t>(in[i]);
                highBits |= out[i];
            }
        }
        return (highBits & 0x8080808080808080u) == 0;
    }
    int32_t readVarIntLong();
    std::unique_ptr<String> readStringPointerImpl(const String* fieldName, int32_t maxLength);

    // The furthest byte written so far (folded in whenever the position moves other than by a write).
    void noteExtent() {
        if (position_ > extent_) {
            extent_ = position_;
        }
    }
    int32_t readableEnd() const {
        const int32_t end = length_ > extent_ ? length_ : extent_;
        return end < capacity_ ? end : capacity_;
    }
    [[gnu::cold]] void failPastEnd();
    [[gnu::cold]] void failMalformed(const char* text);
    // A malformed string length: logged and the failure set, the position left just after the length.
    [[gnu::cold]] void failLength(const char* text);
    // The 4-byte length of a string; false (the failure set) when the data ends before it.
    bool readStringLength(int32_t& length) {
        if (!hasBytes(4)) [[unlikely]] {
            readIntRaw(); // fails past the end
            return false;
        }
        length = readIntRaw();
        return true;
    }
    void markFailed();

    int32_t position_ = 0;
    int32_t length_ = 0;
    int32_t bitIndex_ = 0;
    int32_t separateBitIndex_ = 0;
    int32_t separateByteOffset_ = 0;
    int32_t capacity_ = 0;
    int32_t roomyEnd_ = -kWriteSlack; // capacity_ - kWriteSlack: a position up to here has room for any small write
    int32_t textRoomyEnd_ = -(kCopyScanLimit + 4); // ... and for any text copied inline, with its length
    int32_t extent_ = 0; // furthest written byte seen at the last non-write move of the position
    int32_t limit_ = 0;  // reads never pass this offset (at most capacity_)
    bool failed_ = false;
    char* owned_ = nullptr;
    char* data_ = nullptr;
    std::unique_ptr<IStringTransformer> transformer_;
};

// A bare big-endian reader over bytes it does not own: no checksum, no virtual calls. Its reads decode as
// the ByteStream reads of the same names and, like them, never pass the end (0 and a sticky failure).
// Nothing in the program reads through it at present.
struct PlainByteReader {
    int32_t position = 0;
    int32_t bitIndex = 0;
    const uint8_t* data = nullptr;
    int32_t length = 0;
    bool failed = false;

    PlainByteReader() = default;
    PlainByteReader(const void* bytes, int32_t byteLength)
        : data(static_cast<const uint8_t*>(bytes)), length(bytes != nullptr && byteLength > 0 ? byteLength : 0) {}

    uint8_t readUnsignedByte() {
        const uint8_t* in = take(1);
        return in != nullptr ? in[0] : 0;
    }
    int32_t readUnsignedShort() {
        const uint8_t* in = take(2);
        return in != nullptr ? (in[0] << 8) | in[1] : 0;
    }
    int32_t readShort() { return static_cast<int16_t>(readUnsignedShort()); }
    int32_t readInt24() {
        const uint8_t* in = take(3);
        if (in == nullptr) {
            return 0;
        }
        return static_cast<int32_t>((uint32_t{in[0]} << 24) | (uint32_t{in[1]} << 16) | (uint32_t{in[2]} << 8)) >> 8;
    }
    bool hasFailed() const { return failed; }

private:
    const uint8_t* take(int32_t n) {
        bitIndex = 0;
        if (position < 0 || length - position < n) {
            failed = true;
            position = length;
            return nullptr;
        }
        const uint8_t* in = data + position;
        position += n;
        return in;
    }
};

} // namespace ql
