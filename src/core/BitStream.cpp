/*
 * Packs and unpacks bit fields through one cursor, bytePosition_ and bitPosition_, which writing
 * and reading share. The write methods clamp their value and end in writeBits, and the read
 * methods draw from readBits, so growth, limits and failure are handled there. Fields carry no
 * type or width, so a reader must call the matching methods in the same order with the same
 * widths. A stream's own output can be read back after reset(), which fixes the readable limit and
 * rewinds. Row references pass through the installed resolver, but on the wire they are just a
 * table and a row number.
 */
#include "core/BitStream.h"

#include <algorithm>

#include "core/DataReference.h"
#include "core/Log.h"
#include "core/String.h"

namespace ql {

namespace {
constexpr int kGrowStep = 105;
// A global id is table * 1000000 + row, so 16000003 is row 3 of table 16.
constexpr int kTableFactor = 1000000;
// Gives the number of significant bits, with 1 for zero so that a value field is never empty; 5
// gives 3.
int bitCount(uint64_t value) {
    int c = 1;
    while ((value >>= 1) != 0) {
        ++c;
    }
    return c;
}
} // namespace

// At least one byte is allocated because the first write clears owned_[0]. A zero bitLimit_ keeps
// everything unreadable until reset() raises it.
BitStream::BitStream(int capacity) : owned_(static_cast<size_t>(std::max(capacity, 1)), 0), writable_(true) {
    data_ = owned_.data();
    bitLimit_ = 0;
}

void BitStream::moveFrom(BitStream& other) noexcept {
    // A writing stream's data_ must point into its own vector, so it is taken again after the
    // move; a reading stream just hands over the foreign pointer. The source is left as an empty,
    // read-only stream that refuses writes.
    const bool ownsData = other.writable_;
    owned_ = std::move(other.owned_);
    data_ = ownsData ? owned_.data() : other.data_;
    size_ = other.size_;
    bitLimit_ = other.bitLimit_;
    bytePosition_ = other.bytePosition_;
    bitPosition_ = other.bitPosition_;
    writtenBits_ = other.writtenBits_;
    writable_ = other.writable_;
    failed_ = other.failed_;
    other.data_ = nullptr;
    other.size_ = 0;
    other.bytePosition_ = 0;
    other.bitPosition_ = 0;
    other.writtenBits_ = 0;
    other.writable_ = false;
    other.bitLimit_ = 0;
    writtenLength_ = other.writtenLength_;
    other.writtenLength_ = 0;
}

void BitStream::reset() {
    if (writable_) {
        // The maximum keeps the full extent when reset() is called again after reading back part
        // of the data, with the cursor short of the end.
        writtenBits_ = std::max(writtenBits_, bytePosition_ * 8 + static_cast<size_t>(bitPosition_));
        bitLimit_ = writtenBits_;
        writtenLength_ = std::max(writtenLength_, bytePosition_ + 1);
    }
    bytePosition_ = 0;
    bitPosition_ = 0;
    failed_ = false;
}

size_t BitStream::getLength() const {
    if (!writable_) {
        return size_;
    }
    // The byte under the cursor counts even before a bit lands in it: a fresh stream reports 1,
    // and one holding exactly 8 bits reports 2.
    return std::max(writtenLength_, bytePosition_ + 1);
}

size_t BitStream::remainingBits() const {
    if (failed_) {
        return 0;
    }
    // During a round of writing bitLimit_ is 0, so a written stream reports no remaining bits
    // until reset().
    const size_t limit = writable_ ? std::min(bitLimit_, owned_.size() * 8) : size_ * 8;
    const size_t position = bytePosition_ * 8 + static_cast<size_t>(bitPosition_);
    return position < limit ? limit - position : 0;
}

void BitStream::ensureCapacity() {
    // A 32-bit write starting at bit 7 ends at bit 39 and touches five bytes, so six from the
    // cursor are always enough.
    if (owned_.size() >= bytePosition_ + 6) {
        return;
    }
    owned_.resize(owned_.size() + kGrowStep, 0);
    // Resizing may move the buffer, which also invalidates pointers taken earlier from
    // getBuffer().
    data_ = owned_.data();
}

void BitStream::reportClamp(int64_t value, int width) {
    reportError(String::format("BitStream: value %lld does not fit a field of width %d; clamped",
                               static_cast<long long>(value), width));
}

BitStream& BitStream::writeBits(uint32_t value, int n) {
    if (!writable_) {
        failed_ = true;
        return *this;
    }
    n = std::clamp(n, 0, 32);
    // A raw write may come without a clamped write before it: keep room for it as well.
    while (owned_.size() < bytePosition_ + 6) {
        ensureCapacity();
    }
    if (bytePosition_ == 0 && bitPosition_ == 0) {
        owned_[0] = 0;
        writtenLength_ = 0; // a new round of writing over a rewound stream
        writtenBits_ = 0;
        bitLimit_ = 0;
    }
    // The bits land where the bit-by-bit rule puts them: every byte that writing enters is cleared once,
    // then the value is OR-ed in as one shifted 64-bit word.
    const uint64_t masked = n == 32 ? value : (value & ((uint32_t{1} << n) - 1u));
    const int total = bitPosition_ + n;
    const size_t last = bytePosition_ + static_cast<size_t>(total / 8);
    uint8_t* p = owned_.data() + bytePosition_;
    // The current byte keeps the bits already in it; later bytes are cleared because a previous
    // round may have left data there. When the value ends on a byte boundary the following byte is
    // cleared too, ready for the next OR.
    for (size_t i = 1; i <= last - bytePosition_; ++i) {
        p[i] = 0;
    }
    // Writing 22 in 5 bits at bit 6 gives 22 << 6 = 0x580: 0x80 is OR-ed into the current byte,
    // 0x05 into the next, and the cursor ends there at bit 3.
    const uint64_t shifted = masked << bitPosition_;
    const int bytes = (total + 7) / 8;
    for (int i = 0; i < bytes; ++i) {
        p[i] = static_cast<uint8_t>(p[i] | static_cast<uint8_t>(shifted >> (8 * i)));
    }
    bytePosition_ = last;
    bitPosition_ = total % 8;
    return *this;
}

// A value outside the field is saturated, not truncated: 40 in 5 bits is reported and written as
// 31.
BitStream& BitStream::writeUInt(int64_t value, int n) {
    n = std::clamp(n, 1, 31);
    const int64_t high = (int64_t{1} << n) - 1;
    const int64_t clamped = std::clamp<int64_t>(value, 0, high);
    if (clamped != value) {
        reportClamp(value, n);
    }
    if (writable_ && owned_.size() < bytePosition_ + 6) {
        ensureCapacity();
    }
    return writeBits(static_cast<uint32_t>(clamped), n);
}

BitStream& BitStream::writeInt(int64_t value, int n) {
    n = std::clamp(n, 1, 31);
    const int64_t high = (int64_t{1} << n) - 1;
    const int64_t clamped = std::clamp<int64_t>(value, -high, high);
    if (clamped != value) {
        reportClamp(value, n);
    }
    if (writable_ && owned_.size() < bytePosition_ + 6) {
        ensureCapacity();
    }
    // The sign goes first, as readInt expects; -5 with n = 4 is a 0 bit followed by 5 in four
    // bits.
    writeBit(clamped >= 0);
    return writeBits(static_cast<uint32_t>(clamped >= 0 ? clamped : -clamped), n);
}

BitStream& BitStream::writeVarUInt(int64_t value, int lengthBits) {
    lengthBits = std::clamp(lengthBits, 1, 4);
    const int maxBits = 1 << lengthBits;
    const int64_t high = maxBits >= 32 ? int64_t{0xFFFFFFFF} : (int64_t{1} << maxBits) - 1;
    const int64_t clamped = std::clamp<int64_t>(value, 0, high);
    if (clamped != value) {
        reportClamp(value, lengthBits);
    }
    if (writable_ && owned_.size() < bytePosition_ + 6) {
        ensureCapacity();
    }
    // With lengthBits 4, the value 5 needs 3 bits, so 2 is written in four bits and then 5 in
    // three, seven bits in all.
    const int c = bitCount(static_cast<uint64_t>(clamped));
    writeBits(static_cast<uint32_t>(c - 1), lengthBits);
    return writeBits(static_cast<uint32_t>(clamped), c);
}

BitStream& BitStream::writeOptionalVarUInt(int64_t value, int lengthBits) {
    if (value == 0) {
        return writeBit(true);
    }
    // A negative value also takes this path, and writeVarUInt clamps it to 0.
    writeBit(false);
    return writeVarUInt(value, lengthBits);
}

BitStream& BitStream::writeGlobalId(int32_t id) {
    if (id == 0) {
        return writeUInt(0, 5);
    }
    if (id / kTableFactor <= 0) {
        // An id without a table (or a negative one) would put a row field after a table 0, which the
        // reader takes for "no row": every field after it would be read out of step.
        reportError(String::format("BitStream: global id %d has no table; written as none", id));
        return writeUInt(0, 5);
    }
    // Id 16000003 takes 11 bits: 16 in five, the length of 3 in four, and 3 in two. Rows above
    // 65535 do not fit the var field and are clamped.
    writeUInt(id / kTableFactor, 5);
    return writeVarUInt(id % kTableFactor, 4);
}

BitStream& BitStream::writeRowIndex(int32_t id) { return writeVarUInt(id % kTableFactor, 4); }

BitStream& BitStream::writeDataReferenceId(int32_t globalId) {
    if (globalId <= 0) {
        return writeUInt(0, 5);
    }
    if (globalId / kTableFactor == 0) {
        reportError(String::format("BitStream: global id %d has no table; written as none", globalId));
        return writeUInt(0, 5);
    }
    // The row has a fixed 10-bit field here, unlike in writeGlobalId, so the two forms cannot be
    // read with each other's reader.
    writeUInt(globalId / kTableFactor, 5);
    return writeUInt(globalId % kTableFactor, 10);
}

BitStream& BitStream::writeDataReference(const GameData* row) {
    if (row == nullptr) {
        return writeDataReferenceId(0);
    }
    const IDataReferenceResolver* resolver = getDataReferenceResolver();
    if (resolver == nullptr) {
        reportError(String("BitStream: no data-reference resolver installed; the row is written as none"));
        return writeDataReferenceId(0);
    }
    return writeDataReferenceId(resolver->getGlobalIdOfRow(*row));
}

int32_t BitStream::readDataReferenceId() {
    const auto table = static_cast<int32_t>(readBits(5));
    if (table == 0) {
        return 0;
    }
    return table * kTableFactor + static_cast<int32_t>(readBits(10));
}

const GameData* BitStream::readDataReference() {
    // The reference is read before the resolver is consulted, so later fields stay in step even
    // when null is returned.
    const int32_t id = readDataReferenceId();
    const IDataReferenceResolver* resolver = getDataReferenceResolver();
    return id != 0 && resolver != nullptr ? resolver->getRowByGlobalId(id) : nullptr;
}

const GameData* BitStream::readDataReferenceOfTable(int32_t table) {
    const int32_t id = readDataReferenceId();
    const IDataReferenceResolver* resolver = getDataReferenceResolver();
    return id != 0 && resolver != nullptr ? resolver->getRowByGlobalIdInTable(id, table) : nullptr;
}

uint32_t BitStream::readBits(int n) {
    if (n <= 0) {
        return 0;
    }
    if (n > 32) {
        n = 32;
    }
    uint32_t result = 0;
    int done = 0;
    const size_t available = writable_ ? owned_.size() : size_;
    while (done < n) {
        const size_t bit = bytePosition_ * 8 + static_cast<size_t>(bitPosition_);
        // The test runs for each piece, so a read crossing the end returns the low bits it did
        // get, sets the failure and leaves the remaining bits 0. Over foreign bytes bitLimit_
        // stays at its maximum and the byte count is the bound.
        if (failed_ || bytePosition_ >= available || bit >= bitLimit_) {
            failed_ = true;
            return result;
        }
        int take = 8 - bitPosition_;
        if (take > n - done) {
            take = n - done;
        }
        if (bitLimit_ - bit < static_cast<size_t>(take)) {
            take = static_cast<int>(bitLimit_ - bit);
        }
        // Pieces are joined low bits first. Five bits at bit 6 of 0x80, 0x05 give 2 from the first
        // byte and 5 << 2 = 20 from the second, together 22.
        const uint32_t part = (static_cast<uint32_t>(data_[bytePosition_]) >> bitPosition_) & ((1u << take) - 1u);
        result |= part << done;
        done += take;
        bitPosition_ += take;
        if (bitPosition_ == 8) {
            bitPosition_ = 0;
            ++bytePosition_;
        }
    }
    return result;
}

int32_t BitStream::readInt(int n) {
    n = std::clamp(n, 1, 31);
    const bool positive = readBool();
    const auto magnitude = static_cast<int32_t>(readBits(n));
    return positive ? magnitude : -magnitude;
}

int32_t BitStream::readVarUInt(int lengthBits) {
    lengthBits = std::clamp(lengthBits, 1, 4);
    const int c = static_cast<int>(readBits(lengthBits)) + 1;
    // A 32-bit value cannot be an int32: keep the top bit out of the result (a writer never sends it).
    return static_cast<int32_t>(readBits(c) & 0x7FFFFFFFu);
}

int32_t BitStream::readOptionalVarUInt(int lengthBits) {
    if (readBool()) {
        return 0;
    }
    return readVarUInt(lengthBits);
}

int32_t BitStream::readGlobalId() {
    const auto table = static_cast<int32_t>(readBits(5));
    if (table == 0) {
        return 0;
    }
    const int32_t row = readVarUInt(4) % kTableFactor;
    return table * kTableFactor + row;
}

int32_t BitStream::readRowIndexOfTable(int table) {
    // The row is consumed before the table is checked, so a rejected table does not shift later
    // fields. The limit of 2000 keeps the product within int32_t.
    const int32_t row = readVarUInt(4) % kTableFactor;
    if (table < 0 || table > 2000) {
        return 0;
    }
    return table * kTableFactor + row;
}

} // namespace ql
