#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

#include "core/LongId.h"
#include "core/String.h"

namespace ql {

class GameData;

// Mixing constants of the running checksum, one per kind of value written. Every write folds its value v
// into the checksum as  running = rotl(running, 1) + v + K(kind)  in unsigned 32-bit arithmetic, before
// any byte is appended and whether or not the checksum is enabled. The constants only have to be distinct
// and fixed: both ends of a connection compute the same checksum over the same writes. They are the first
// seventeen SHA-256 round constants (fractional parts of the cube roots of the first primes), so that they
// are plainly arbitrary. Changing any of them changes every checksum the program computes.
namespace checksum_mix {
constexpr uint32_t kString = 0x428a2f98u;              // writeString: UTF-16 length of the text
constexpr uint32_t kStringReference = 0x71374491u;     // writeStringReference, non-null: UTF-16 length
constexpr uint32_t kStringReferenceNull = 0xb5c0fbcfu; // writeStringReference, null: 0
constexpr uint32_t kBooleanTrue = 0xe9b5dba5u;         // writeBoolean / writeBooleanSeparate of true: 0
constexpr uint32_t kBooleanFalse = 0x3956c25bu;        // ... of false: 0
constexpr uint32_t kInt = 0x59f111f1u;                 // writeInt: the int
constexpr uint32_t kByte = 0x923f82a4u;                // writeInt8 / writeByte: low 8 bits, unsigned
constexpr uint32_t kShort = 0xab1c5ed5u;               // writeInt16 / writeShort: low 16 bits, unsigned
constexpr uint32_t kInt24 = 0xd807aa98u;               // writeInt24: low 24 bits, unsigned
constexpr uint32_t kBytes = 0x12835b01u;               // writeBytes / writeBytesRaw, non-null: the length
constexpr uint32_t kBytesNull = 0x243185beu;           // writeBytes / writeBytesRaw, null: 0
constexpr uint32_t kVarInt = 0x550c7dc3u;              // writeVarInt: the int
constexpr uint32_t kVarLongHigh = 0x72be5d74u;         // writeVarLong: bits 63-32, then
constexpr uint32_t kVarLongLow = 0x80deb1feu;          //               bits 31-0
constexpr uint32_t kFloat = 0x9bdc06a7u;               // writeFloat: the IEEE-754 bit pattern
constexpr uint32_t kLongHigh = 0xc19bf174u;            // writeLong: bits 63-32, then
constexpr uint32_t kLongLow = 0xe49b69c1u;             //            bits 31-0
} // namespace checksum_mix

// Longest string the wire carries, in bytes; a longer one is written as null and refused on reading.
constexpr int32_t kMaxStringLength = 900'000;

// The write side of the wire encoding, keeping only the running 32-bit checksum of what is written.
//
// Encoders are written once against this interface: into a ChecksumSink (on the stack) they compute a
// checksum without storing or allocating anything; into a ByteStream, which derives from it and overrides
// every write, they produce the bytes and the same checksum. Not thread-safe; not copyable.
class ChecksumSink {
public:
    ChecksumSink() = default;
    virtual ~ChecksumSink() = default;
    ChecksumSink(const ChecksumSink&) = delete;
    ChecksumSink& operator=(const ChecksumSink&) = delete;

    // Checksum and saved checksum 0, checksum enabled.
    virtual void reset();
    virtual bool isChecksumOnly() const { return true; }

    virtual void writeString(const String& text) { foldString(text); }
    virtual void writeStringTransformed(const String& text) { writeString(text); } // a sink has no transformer
    virtual void writeStringTransformedNullable(const String* text) { writeStringReference(text); }
    virtual void writeStringReference(const String* text) { foldStringReference(text); } // nullable
    virtual void writeBoolean(bool value) { foldBoolean(value); }
    virtual void writeBooleanSeparate(bool value) { foldBoolean(value); }
    virtual void writeInt(int32_t value) { foldInt(value); }
    virtual void writeInt8(int32_t value) { foldInt8(value); }   // reports values outside -128..127
    virtual void writeInt16(int32_t value) { foldInt16(value); } // ... outside -32,768..32,767
    virtual void writeInt24(int32_t value) { foldInt24(value); } // ... outside -8,388,608..8,388,607
    virtual void writeBytes(const char* data, int32_t length) { foldBytes(data, length); }
    virtual void writeByte(int32_t value) { foldByte(value); }
    virtual void writeShort(int32_t value) { foldShort(value); }
    virtual void writeVarInt(int32_t value) { foldVarInt(value); }
    virtual void writeVarLong(int64_t value) { foldVarLong(value); }
    virtual void writeFloat(float value) { foldFloat(value); }
    virtual void writeLong(int64_t value) { foldLong(value); }
    // Two 4-byte ints, high then low, through writeInt (the same for every sink).
    virtual void writeLongId(const LongId& id) {
        writeInt(id.high);
        writeInt(id.low);
    }
    virtual bool isByteStream() const { return false; }

    // Composite encodings, built on the virtual writes above so that both sinks fold them.
    // A GlobalId: 0 as the single varint 0, else varint table (id / 1,000,000) then varint row
    // (id % 1,000,000). An id whose table is 0 (|id| below 1,000,000) is reported and written as 0.
    void writeGlobalId(int32_t id);
    // A data row as its GlobalId (null as 0), through the installed IDataReferenceResolver
    // (core/DataReference.h); without one a row is reported and written as 0.
    void writeDataReference(const GameData* row);
    // The compact form of a LongId: varint high, then varint low.
    void writeIntPair(const LongId& id);

    // The running checksum while enabled, else the value saved when it was switched off.
    uint32_t getChecksum() const { return enabled_ ? running_ : saved_; }
    // Switching off saves the running value; switching on restores it, so that what is written meanwhile
    // leaves no trace in the checksum.
    void setChecksumEnabled(bool on);
    bool isChecksumEnabled() const { return enabled_; }

protected:
    void fold(uint32_t contribution, uint32_t constant) { running_ = mixed(running_, contribution, constant); }
    // One fold step on a running value kept outside the sink: a writer that loads the running value once,
    // folds in a local and stores it once (runningChecksum / setRunningChecksum) computes the same checksum.
    static constexpr uint32_t mixed(uint32_t running, uint32_t contribution, uint32_t constant) {
        return std::rotl(running, 1) + contribution + constant;
    }
    uint32_t runningChecksum() const { return running_; }
    void setRunningChecksum(uint32_t running) { running_ = running; }
    void foldBoolean(bool value) { fold(0, booleanConstant(value)); }
    // The mixing constant of a boolean, without a branch (flags are often as good as random).
    static constexpr uint32_t booleanConstant(bool value) {
        return checksum_mix::kBooleanFalse + static_cast<uint32_t>(value) * (checksum_mix::kBooleanTrue - checksum_mix::kBooleanFalse);
    }
    void foldInt(int32_t value) { fold(static_cast<uint32_t>(value), checksum_mix::kInt); }
    void foldByte(int32_t value) { fold(static_cast<uint32_t>(value) & 0xFFu, checksum_mix::kByte); }
    void foldShort(int32_t value) { fold(static_cast<uint32_t>(value) & 0xFFFFu, checksum_mix::kShort); }
    void foldInt8(int32_t value) {
        if (value < -128 || value > 127) [[unlikely]] {
            reportOutOfRange(value, 8);
        }
        foldByte(value);
    }
    void foldInt16(int32_t value) {
        if (value < -32'768 || value > 32'767) [[unlikely]] {
            reportOutOfRange(value, 16);
        }
        foldShort(value);
    }
    void foldInt24(int32_t value) {
        if (value < -8'388'608 || value > 8'388'607) [[unlikely]] {
            reportOutOfRange(value, 24);
        }
        fold(static_cast<uint32_t>(value) & 0xFFFFFFu, checksum_mix::kInt24);
    }
    void foldBytes(const char* data, int32_t length) {
        if (data != nullptr) {
            fold(static_cast<uint32_t>(length), checksum_mix::kBytes);
        } else {
            fold(0, checksum_mix::kBytesNull);
        }
    }
    void foldVarInt(int32_t value) { fold(static_cast<uint32_t>(value), checksum_mix::kVarInt); }
    void foldVarLong(int64_t value) {
        fold(static_cast<uint32_t>(static_cast<uint64_t>(value) >> 32), checksum_mix::kVarLongHigh);
        fold(static_cast<uint32_t>(value), checksum_mix::kVarLongLow);
    }
    void foldFloat(float value) { fold(std::bit_cast<uint32_t>(value), checksum_mix::kFloat); }
    void foldLong(int64_t value) {
        fold(static_cast<uint32_t>(static_cast<uint64_t>(value) >> 32), checksum_mix::kLongHigh);
        fold(static_cast<uint32_t>(value), checksum_mix::kLongLow);
    }
    void foldString(const String& text) { fold(utf16LengthForFold(text), checksum_mix::kString); }
    void foldStringReference(const String* text) {
        if (text != nullptr) {
            fold(utf16LengthForFold(*text), checksum_mix::kStringReference);
        } else {
            fold(0, checksum_mix::kStringReferenceNull);
        }
    }
    // The UTF-16 length of a text, as String::utf16Length counts it. Most wire texts are ASCII, where
    // every byte is one unit: that is checked a word at a time before the full decoding walk.
    static uint32_t utf16LengthForFold(const String& text) {
        const char* bytes = text.c_str();
        const int length = text.length();
        uint64_t highBits = 0;
        int i = 0;
        for (; i + 8 <= length; i += 8) {
            uint64_t word;
            std::memcpy(&word, bytes + i, sizeof word);
            highBits |= word;
        }
        for (; i < length; ++i) {
            highBits |= static_cast<unsigned char>(bytes[i]);
        }
        if ((highBits & 0x8080808080808080u) == 0) {
            return static_cast<uint32_t>(length);
        }
        return static_cast<uint32_t>(text.utf16Length());
    }

    // Reports a value that does not fit the signed range of a fixed-width write (which then writes its low
    // bits): an error with an empty text, the error hook called.
    [[gnu::cold]] static void reportOutOfRange(int32_t value, int bits);

private:
    bool enabled_ = true;
    uint32_t running_ = 0;
    uint32_t saved_ = 0;
};

} // namespace ql
