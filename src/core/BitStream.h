#pragma once

#include <cstddef>
#include <cstdint>

// Reads bit fields from bytes it does not own, least significant bit first: the first bit read becomes
// bit 0 of the result, and each bit is taken from the byte at the byte position, at the bit position
// (0 to 7) within it. Reading past the end yields 0 bits and sets a sticky failure that the caller tests.

namespace ql {

class BitStream {
public:
    BitStream() = default;
    BitStream(const uint8_t* data, size_t size) : data_(data), size_(data != nullptr ? size : 0) {}

    // n <= 0 gives 0; at most 32 bits are read (a larger n reads 32).
    uint32_t readBits(int n);

    size_t bytePosition() const { return bytePosition_; }
    int bitPosition() const { return bitPosition_; }
    bool hasFailed() const { return failed_; }

private:
    const uint8_t* data_ = nullptr;
    size_t size_ = 0;
    size_t bytePosition_ = 0;
    int bitPosition_ = 0;
    bool failed_ = false;
};

} // namespace ql
