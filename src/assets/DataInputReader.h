#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/ByteStream.h"
#include "core/String.h"

// Big-endian data-input reading (bytes, shorts, ints, floats, booleans, length-prefixed texts) over a
// ByteStream that holds the whole input: a file read at construction, or a copy of a block of memory.
// Reads past the end behave as ByteStream's: zero values and a sticky failure.

namespace ql {

class DataInputReader {
public:
    // Longest text readString accepts.
    static constexpr int32_t kMaxStringLength = 900000;

    // The whole file at `path` (opened as a stream); ready() tells whether all of it arrived.
    explicit DataInputReader(const char* path);
    // A copy of `length` bytes.
    DataInputReader(const void* data, int32_t length);
    virtual ~DataInputReader();

    bool ready() const { return ready_; }
    ByteStream& stream() { return *stream_; }

    // count bytes into buffer[offset ...]; nothing for count < 1 or a negative offset.
    virtual void readFully(uint8_t* buffer, int32_t offset, int32_t count);
    virtual bool readBoolean();
    virtual int32_t readByte();          // -128..127
    virtual int32_t readUnsignedByte();  // 0..255
    virtual int32_t readShort();         // high byte first, sign-extended
    virtual int32_t readUnsignedShort(); // 0..65535
    virtual int32_t readInt();
    virtual int32_t readUnsignedInt();   // the same bits as readInt
    virtual float readFloat();
    // readUnsignedShort bytes as text.
    virtual String readUTF();
    // `length` bytes (up to a zero byte) as text; empty when the length is refused.
    virtual String readString(int32_t length);
    // A length-prefixed text copied into buffer (bufferSize bytes) when it fits with its terminator: the
    // character count; else 0 and nothing copied. A copy never splits beyond the buffer and is terminated.
    virtual int32_t readUTFInto(char* buffer, int32_t bufferSize);

private:
    std::unique_ptr<ByteStream> stream_;
    bool ready_ = false;
};

} // namespace ql
