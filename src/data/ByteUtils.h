#pragma once

#include <cstdint>

#include "core/Array.h"
#include "core/String.h"

namespace ql {

class ChecksumSink;

// Appends big-endian values to a byte array, optionally scrambling every byte with a linear
// congruential generator whose state the owner sets. Not thread-safe.
class ByteWriter {
public:
    bool scramble = false;
    uint32_t state = 0;
    Array<uint8_t> bytes;

    // The low 8 bits of value; when scrambling, the state advances first and the byte is XORed with the
    // state's bits 16 and up and a fixed mask.
    void writeByte(int32_t value);
    void writeUInt8(int32_t value) { writeByte(value); }
    void writeUInt16(int32_t value); // high byte first
    void writeUInt32(uint32_t value); // most significant byte first
    void writeFloat(float value);     // writeUInt32 of the float's bits
    // The bytes up to the first zero byte or maxLength, then a zero byte (a null text writes only it).
    void writeCString(const char* text, int maxLength);
    // Null: two zero bytes; else the 16-bit byte length, then the bytes. A text longer than 65535 bytes
    // does not fit its length: it is reported and written as the empty text.
    void writeString(const String* text);

    static constexpr uint32_t kScrambleMultiplier = 1103515245u;
    static constexpr uint32_t kScrambleIncrement = 12345u;
    static constexpr uint8_t kScrambleMask = 0xA5u;
};

// A text as a 16-bit length (the stream's short) and its bytes (the stream's byte writes). Null writes
// the length 0. A text longer than 65535 bytes is reported and written as the empty text, so that the
// stream stays readable. Returns false for such a refused text.
bool writeLengthPrefixedChars(ChecksumSink& stream, const String* text);

} // namespace ql
