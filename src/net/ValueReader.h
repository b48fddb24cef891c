#pragma once

#include <cstdint>
#include <memory>

#include "core/LongId.h"
#include "core/String.h"

// A plain reader over a byte buffer it does not own, with the encodings of the wire byte stream: 32-bit
// big-endian ints, variable-length ints (first byte: continuation bit 7, sign bit 6, six value bits; then
// seven bits a byte), booleans packed eight to a byte from bit 0 up, longs as high then low int, strings and
// byte blocks behind a 32-bit length. The record converters read described records with it.
//
// A read that would pass the end gives 0 / false / null and sets a sticky failure; lengths are checked
// against the given maximum and against the bytes that remain before anything is allocated.
// Not thread-safe.

namespace ql {

class ValueReader {
public:
    ValueReader(const uint8_t* data, int32_t length) : data_(data), length_(data != nullptr && length > 0 ? length : 0) {}

    int32_t readInt();
    float readFloat();
    int32_t readVarInt();
    int64_t readVarLong();
    bool readBoolean();
    int64_t readLong();
    // Into target, or into a new LongId when target is null (the caller owns it; null on failure).
    LongId* readLongId(LongId* target);
    // A new two-int record (first, second).
    std::unique_ptr<LongId> readIntPair();
    // n bytes as a new array: -1 gives null quietly; other negative n and n above maximum are logged.
    std::unique_ptr<uint8_t[]> readBytes(int32_t n, int32_t maximum);
    // A length, then the bytes (maximum 900,000).
    struct Block {
        int32_t length = -1;
        std::unique_ptr<uint8_t[]> bytes;
    };
    std::unique_ptr<Block> readBlock();
    // A length, then the text; negative lengths and lengths above maximum are logged and give "".
    String readString(int32_t maximum);
    // A length, then a new text; -1 gives null quietly; other negatives and lengths above maximum are logged
    // (with the field name when given) and give null.
    std::unique_ptr<String> readStringPointer(int32_t maximum);
    std::unique_ptr<String> readStringPointerNamed(const String& name, int32_t maximum);

    bool hasFailed() const { return failed_; }
    int32_t position() const { return position_; }

private:
    bool take(int32_t n);
    std::unique_ptr<String> readStringPointerImpl(const String* name, int32_t maximum);

    const uint8_t* data_;
    int32_t length_;
    int32_t position_ = 0;
    int32_t intBitIndex_ = 0;  // cleared by every readInt
    int32_t boolBitIndex_ = 0; // 0..7
    int32_t boolByte_ = -1;    // index of the byte holding the current booleans
    bool failed_ = false;
};

} // namespace ql
