#pragma once

#include <cstdint>
#include <memory>

#include "core/LongId.h"

// Run-length coding of a whole stream's bytes into another stream, and the small value records that the
// payloads share besides (a block of raw bytes, an optional LongId held as a 64-bit value).

namespace ql {

class ByteStream;
class ChecksumSink;

// Writes the source's bytes (its size is the larger of position and length): the size as a varint, the
// number of coded bytes as a 32-bit int, then the runs. A run of 2 to 63 equal bytes, or a single byte of
// 0xC0 or above, is 0xC0 | count followed by the byte; a single byte below 0xC0 is written alone.
void writeRunLengthBytes(const ByteStream& source, ByteStream& target);
// Reads what writeRunLengthBytes wrote and appends the bytes to target. False (reported) when the coded
// bytes run out, when a run would pass the stated size or when the size does not come out as stated;
// a stated size that the coded bytes could not possibly produce is refused before anything is written.
bool readRunLengthBytes(ByteStream& source, ByteStream& target);

// A block of raw bytes: a 32-bit length, then the bytes; a missing block travels as -1.
class ByteBlock {
public:
    int32_t length = 0;
    std::unique_ptr<char[]> bytes;

    void encode(ChecksumSink& stream) const;
    void decode(ByteStream& stream);
};

// A LongId pointer as a signed 64-bit value (high half first); null is the smallest 64-bit value.
int64_t optionalLongIdToInt64(const LongId* id);
LongId longIdFromInt64(int64_t value);
// The smallest 64-bit value deletes the held LongId; any other value is stored into it (made when absent).
void convertOptionalLongId(std::unique_ptr<LongId>& held, int64_t value);

} // namespace ql
