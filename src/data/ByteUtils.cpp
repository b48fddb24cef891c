/*
 * Turns integers, floats and texts into bytes, most significant byte first, in the writer's own
 * array, and writes length-prefixed texts to a checksum stream. Every ByteWriter method ends in
 * writeByte, so scrambling covers length prefixes and terminators as well as content, and the
 * state moves once per byte. Bytes must therefore be unscrambled in the order written, from the
 * same starting state.
 */
#include "data/ByteUtils.h"

#include <cstring>

#include "core/ChecksumSink.h"
#include "core/Log.h"

namespace ql {

namespace {

constexpr int kMaxShortLength = 65535;
constexpr const char kTooLongReport[] = "A text of %d bytes does not fit a 16-bit length; written as empty";

} // namespace

void ByteWriter::writeByte(int32_t value) {
    uint32_t byte = static_cast<uint32_t>(value) & 0xFFu;
    // With state 0 the first step gives 12345, whose bits from 16 up are zero, so byte 0x41 is
    // stored as 0x41 ^ 0xA5 = 0xE4.
    if (scramble) {
        state = state * kScrambleMultiplier + kScrambleIncrement;
        byte = (byte ^ (state >> 16) ^ kScrambleMask) & 0xFFu;
    }
    bytes.add(static_cast<uint8_t>(byte));
}

void ByteWriter::writeUInt16(int32_t value) {
    writeByte(value >> 8);
    writeByte(value);
}

void ByteWriter::writeUInt32(uint32_t value) {
    writeByte(static_cast<int32_t>(value >> 24));
    writeByte(static_cast<int32_t>(value >> 16));
    writeByte(static_cast<int32_t>(value >> 8));
    writeByte(static_cast<int32_t>(value));
}

void ByteWriter::writeFloat(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    writeUInt32(bits);
}

void ByteWriter::writeCString(const char* text, int maxLength) {
    if (text != nullptr) {
        // The limit is tested before text[i] is read, so an unterminated buffer of maxLength bytes
        // is not overrun.
        for (int i = 0; i < maxLength && text[i] != 0; ++i) {
            writeByte(static_cast<unsigned char>(text[i]));
        }
    }
    writeByte(0);
}

void ByteWriter::writeString(const String* text) {
    if (text == nullptr) {
        writeUInt16(0);
        return;
    }
    const int length = text->length();
    // Checked before anything is written: 65536 would go out as length 0 with its bytes still
    // following.
    if (length > kMaxShortLength) {
        reportError(String::format(kTooLongReport, length));
        writeUInt16(0);
        return;
    }
    writeUInt16(length);
    const char* data = text->c_str();
    for (int i = 0; i < length; ++i) {
        writeByte(static_cast<unsigned char>(data[i]));
    }
}

bool writeLengthPrefixedChars(ChecksumSink& stream, const String* text) {
    if (text == nullptr) {
        stream.writeShort(0);
        return true;
    }
    const int length = text->length();
    if (length > kMaxShortLength) {
        reportError(String::format(kTooLongReport, length));
        stream.writeShort(0);
        return false;
    }
    stream.writeShort(length);
    const char* data = text->c_str();
    for (int i = 0; i < length; ++i) {
        stream.writeByte(static_cast<unsigned char>(data[i]));
    }
    return true;
}

} // namespace ql
