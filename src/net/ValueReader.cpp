/*
 * Decodes values in sequence from a borrowed byte buffer. Reads ask take() whether the bytes they
 * need remain, then move position_ past them; compound values such as longs, ids, blocks and texts
 * start with readInt(). Once failed_ is set, every later take() refuses, so a caller can read a
 * run of fields and check hasFailed() at the end. Lengths refused for their range give null or
 * empty text and leave that flag alone.
 */
#include "net/ValueReader.h"

#include <bit>
#include <cstring>

#include "core/ChecksumSink.h"
#include "core/Log.h"

namespace ql {

// Only checks; the caller moves position_. Comparing n with the bytes left cannot overflow, as
// position_ + n could.
bool ValueReader::take(int32_t n) {
    if (failed_ || n < 0 || n > length_ - position_) {
        failed_ = true;
        return false;
    }
    return true;
}

int32_t ValueReader::readInt() {
    intBitIndex_ = 0;
    if (!take(4)) {
        return 0;
    }
    const uint8_t* p = data_ + position_;
    position_ += 4;
    return static_cast<int32_t>((uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3]);
}

float ValueReader::readFloat() { return std::bit_cast<float>(readInt()); }

int64_t ValueReader::readVarLong() {
    if (!take(1)) {
        return 0;
    }
    // Low bits come first: bytes 0xA4 0x01 give 36 + (1 << 6) = 100.
    uint8_t byte = data_[position_++];
    const bool negative = (byte & 0x40) != 0;
    uint64_t value = byte & 0x3F;
    int bits = 6;
    for (int i = 1; (byte & 0x80) != 0; ++i) {
        // Nine bytes give 62 bits, and a tenth supplies the last two.
        if (i >= 10 || !take(1)) {
            failed_ = true;
            return 0;
        }
        byte = data_[position_++];
        value |= static_cast<uint64_t>(byte & 0x7F) << bits;
        bits += 7;
    }
    // The bits above those sent are filled with ones: 0x7F alone gives 0x3F, then -1. After ten
    // bytes bits is 69, and a shift that wide would be undefined.
    if (negative && bits < 64) {
        value |= ~uint64_t{0} << bits;
    }
    return static_cast<int64_t>(value);
}

int32_t ValueReader::readVarInt() {
    if (!take(1)) {
        return 0;
    }
    uint8_t byte = data_[position_++];
    const bool negative = (byte & 0x40) != 0;
    uint32_t value = byte & 0x3F;
    int bits = 6;
    for (int i = 1; (byte & 0x80) != 0; ++i) {
        if (i >= 5 || !take(1)) {
            failed_ = true;
            return 0;
        }
        byte = data_[position_++];
        // The fifth byte carries bits 27 to 30; bit 31 travels as the sign.
        const uint32_t part = i == 4 ? (byte & 0x0Fu) : (byte & 0x7Fu);
        value |= part << bits;
        bits += i == 4 ? 4 : 7;
    }
    // bits is at most 31 here, so the shift needs no guard as in readVarLong().
    if (negative) {
        value |= ~uint32_t{0} << bits;
    }
    return static_cast<int32_t>(value);
}

bool ValueReader::readBoolean() {
    if (boolBitIndex_ == 0) {
        if (!take(1)) {
            return false;
        }
        // The index is kept because other reads may move position_ between two booleans of one
        // byte. A byte of 0x05 gives true, false, true, then false five times; the ninth call
        // takes a new byte.
        boolByte_ = position_++;
    }
    const bool bit = ((data_[boolByte_] >> boolBitIndex_) & 1) != 0;
    boolBitIndex_ = (boolBitIndex_ + 1) % 8;
    return bit;
}

int64_t ValueReader::readLong() {
    const auto high = static_cast<uint32_t>(readInt());
    // The unsigned cast stops a low half of 0xFFFFFFFF from sign-extending over the high half.
    const auto low = static_cast<uint32_t>(readInt());
    return static_cast<int64_t>((uint64_t{high} << 32) | low);
}

LongId* ValueReader::readLongId(LongId* target) {
    // Both ints are read before target is touched, so a failed read returns it unchanged.
    const int32_t high = readInt();
    const int32_t low = readInt();
    if (failed_) {
        return target;
    }
    if (target == nullptr) {
        return new LongId(high, low);
    }
    target->high = high;
    target->low = low;
    return target;
}

std::unique_ptr<LongId> ValueReader::readIntPair() {
    const int32_t first = readInt();
    const int32_t second = readInt();
    return failed_ ? nullptr : std::make_unique<LongId>(first, second);
}

std::unique_ptr<uint8_t[]> ValueReader::readBytes(int32_t n, int32_t maximum) {
    if (n == -1) {
        return nullptr;
    }
    if (n < 0) {
        debugLog(String::format("ValueReader: negative byte count %d", n));
        return nullptr;
    }
    if (n > maximum) {
        debugLog(String::format("ValueReader: %d bytes, more than the maximum %d", n, maximum));
        return nullptr;
    }
    if (!take(n)) {
        return nullptr;
    }
    // Zero bytes still give a non-null array, which keeps empty apart from absent.
    std::unique_ptr<uint8_t[]> bytes(new uint8_t[n > 0 ? static_cast<size_t>(n) : 1]);
    if (n > 0) {
        std::memcpy(bytes.get(), data_ + position_, static_cast<size_t>(n));
    }
    position_ += n;
    return bytes;
}

std::unique_ptr<ValueReader::Block> ValueReader::readBlock() {
    auto block = std::make_unique<Block>();
    block->length = readInt();
    block->bytes = readBytes(block->length, kMaxStringLength);
    // After a failed readInt() length is 0, but take() refuses in readBytes(), so it ends as -1.
    if (block->bytes == nullptr) {
        block->length = -1;
    }
    return block;
}

String ValueReader::readString(int32_t maximum) {
    const int32_t n = readInt();
    if (failed_) {
        return String();
    }
    if (n < 0 || n > maximum) {
        debugLog(String::format("ValueReader: text length %d (maximum %d)", n, maximum));
        return String();
    }
    if (!take(n)) {
        return String();
    }
    String text = String::fromBytes(reinterpret_cast<const char*>(data_ + position_), n, -1);
    position_ += n;
    return text;
}

std::unique_ptr<String> ValueReader::readStringPointerImpl(const String* name, int32_t maximum) {
    const int32_t n = readInt();
    // A length of 0 passes on and gives an empty String object, not null.
    if (failed_ || n == -1) {
        return nullptr;
    }
    if (n < 0 || n > maximum) {
        debugLog(String::format("ValueReader: %s text length %d (maximum %d)", name != nullptr ? name->c_str() : "a",
                                n, maximum));
        return nullptr;
    }
    if (!take(n)) {
        return nullptr;
    }
    auto text = std::make_unique<String>(String::fromBytes(reinterpret_cast<const char*>(data_ + position_), n, -1));
    position_ += n;
    return text;
}

std::unique_ptr<String> ValueReader::readStringPointer(int32_t maximum) { return readStringPointerImpl(nullptr, maximum); }

std::unique_ptr<String> ValueReader::readStringPointerNamed(const String& name, int32_t maximum) {
    return readStringPointerImpl(&name, maximum);
}

} // namespace ql
