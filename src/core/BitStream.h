#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Bit fields packed least significant bit first, with no alignment between values: bit n of the stream
// is bit (n mod 8) of byte (n div 8), and a value of w bits takes w consecutive stream bits, its bit 0
// first. One class writes (into a buffer it owns and grows) and reads (over bytes it does not own, or over
// what it wrote itself after reset()).
//
// Reading never leaves the readable bits: a read past them yields 0 bits and sets a sticky failure that
// the caller tests with hasFailed(). For a written stream the readable bits are the bits written so far.
// Writes clamp values into their field and report the clamping (reportError); a stream over foreign bytes
// refuses writes (failure flag). Not thread-safe; one user at a time.

namespace ql {

class GameData;

class BitStream {
public:
    BitStream() = default;
    // Reading over bytes owned by the caller, which must outlive the stream.
    BitStream(const uint8_t* data, size_t size) : data_(data), size_(data != nullptr ? size : 0) {}
    // Writing into an owned buffer of `capacity` bytes (grown in steps of 105 bytes when short).
    explicit BitStream(int capacity);

    BitStream(const BitStream&) = delete;
    BitStream& operator=(const BitStream&) = delete;
    BitStream(BitStream&& other) noexcept { moveFrom(other); }
    BitStream& operator=(BitStream&& other) noexcept {
        if (this != &other) {
            moveFrom(other);
        }
        return *this;
    }
    ~BitStream() = default;

    // ---- bookkeeping ----
    // Back to the first bit. A written stream keeps its bytes and becomes readable up to what was written
    // (and is overwritten by the next writes).
    void reset();
    // Bytes to send: for a written stream the byte holding the last written bit plus one (also after it
    // was rewound for reading); for foreign bytes their size.
    size_t getLength() const;
    const uint8_t* getBuffer() const { return data_; }
    size_t getCapacity() const { return owned_.size(); }
    size_t bytePosition() const { return bytePosition_; }
    int bitPosition() const { return bitPosition_; }
    bool hasFailed() const { return failed_; }
    bool isWritable() const { return writable_; }
    // Bits that can still be read (0 once the stream has failed).
    size_t remainingBits() const;

    // ---- writing (no-ops that set the failure on a stream over foreign bytes) ----
    BitStream& writeBits(uint32_t value, int n); // the low n (0..32) bits, no clamping
    BitStream& writeBit(bool bit) { return writeBits(bit ? 1u : 0u, 1); }
    // 0 .. 2^n - 1, n in 1..31.
    BitStream& writeUInt(int64_t value, int n);
    // Sign bit (1 = zero or positive) then the magnitude in n bits; -(2^n - 1) .. 2^n - 1.
    BitStream& writeInt(int64_t value, int n);
    // Bit count c (1 for 0) minus 1 in L bits, then the value in c bits; 0 .. 2^(2^L) - 1 (L 1..4).
    BitStream& writeVarUInt(int64_t value, int lengthBits);
    // 0 as the single bit 1; otherwise bit 0 and writeVarUInt.
    BitStream& writeOptionalVarUInt(int64_t value, int lengthBits);
    // Table index (table = id / 1,000,000) in 5 bits; for a non-zero id then the row index as var:4.
    BitStream& writeGlobalId(int32_t id);
    // The row index of the id as var:4 (the table is implied by the field).
    BitStream& writeRowIndex(int32_t id);
    // A data row by its GlobalId: the table index in 5 bits (0 and nothing more for no row), then the row
    // index in 10 bits. Tables above 31 and rows above 1023 do not fit and are clamped (reported).
    BitStream& writeDataReferenceId(int32_t globalId);
    // The same for a row, whose GlobalId the installed IDataReferenceResolver gives (null: no row).
    BitStream& writeDataReference(const GameData* row);

    // ---- reading ----
    // n <= 0 gives 0; at most 32 bits are read (a larger n reads 32).
    uint32_t readBits(int n);
    bool readBool() { return readBits(1) != 0; }
    int32_t readInt(int n);
    int32_t readVarUInt(int lengthBits);
    int32_t readOptionalVarUInt(int lengthBits);
    int32_t readGlobalId();
    int32_t readRowIndexOfTable(int table);
    // The GlobalId of a data reference (0 for none); the bits are consumed whether or not a row exists.
    int32_t readDataReferenceId();
    // The row of a data reference through the installed resolver; null for none, for an id without a row
    // and without a resolver.
    const GameData* readDataReference();
    // As readDataReference, asked of the given table.
    const GameData* readDataReferenceOfTable(int32_t table);

private:
    void ensureCapacity();
    void reportClamp(int64_t value, int width);
    void moveFrom(BitStream& other) noexcept;

    const uint8_t* data_ = nullptr;
    size_t size_ = 0;          // readable bytes of foreign data
    size_t bitLimit_ = SIZE_MAX; // readable bits of a rewound written stream
    size_t bytePosition_ = 0;
    int bitPosition_ = 0;
    size_t writtenBits_ = 0;   // high-water mark of the written bits
    size_t writtenLength_ = 0; // bytes of what was written, kept when the stream is rewound for reading
    std::vector<uint8_t> owned_;
    bool writable_ = false;
    bool failed_ = false;
};

} // namespace ql
