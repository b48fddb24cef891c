#pragma once

#include <cstdint>
#include <memory>

namespace ql {

// A 64-bit identifier (players, clans, battles, ...) held as two signed 32-bit halves, high then low.
// It travels on the wire as two 4-byte ints (ByteStream::writeLongId) or as two varints
// (ChecksumSink::writeIntPair). A plain value: copy it freely.
class LongId {
public:
    int32_t high = 0;
    int32_t low = 0;

    constexpr LongId() = default;
    constexpr LongId(int32_t highHalf, int32_t lowHalf) : high(highHalf), low(lowHalf) {}

    constexpr int32_t getHigh() const { return high; }
    constexpr int32_t getLow() const { return low; }
    constexpr bool isZero() const { return high == 0 && low == 0; }

    // high * 31 + low in wrapping 32-bit arithmetic.
    constexpr int32_t hashCode() const {
        return static_cast<int32_t>(static_cast<uint32_t>(high) * 31u + static_cast<uint32_t>(low));
    }

    // Both halves equal; false for null.
    bool equals(const LongId* other) const { return other != nullptr && *this == *other; }
    constexpr bool operator==(const LongId& other) const { return high == other.high && low == other.low; }

    // high << 32 | low as one 64-bit value, and back (each half its 32 bits).
    constexpr int64_t toInt64() const {
        return static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(high)) << 32) |
                                    static_cast<uint32_t>(low));
    }
    static constexpr LongId fromInt64(int64_t value) {
        return LongId(static_cast<int32_t>(static_cast<uint64_t>(value) >> 32),
                      static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value))));
    }

    // A heap copy owned by the caller.
    std::unique_ptr<LongId> clone() const { return std::make_unique<LongId>(high, low); }

    // Compares the LongIds that two pointer slots point to. A missing slot or LongId never equals anything.
    static bool equalsIndirect(const LongId* const* a, const LongId* const* b);
    // True when both are null; false when exactly one is; else equals.
    static bool equalsNullable(const LongId* a, const LongId* b);
    // Two lists of ids with their counts: the same count, and pair by pair both null or both present and
    // equal. A null list counts as holding nothing.
    static bool listEquals(const LongId* const* a, int countA, const LongId* const* b, int countB);
};

static_assert(sizeof(LongId) == 8, "LongId is exactly its two halves");

class String;
// The id as text: its high half, "-", its low half (the form accounts, crash reports and the platform
// bridges show an id in).
String formatLongId(const LongId& id);

// Sets id to {0, 0} and returns it (readers clear a LongId before filling it).
inline LongId& zeroEightBytes(LongId& id) {
    id.high = 0;
    id.low = 0;
    return id;
}

struct LongIdHash {
    size_t operator()(const LongId& id) const { return static_cast<size_t>(static_cast<uint32_t>(id.hashCode())); }
};

} // namespace ql
