#include "net/BattleInputMessage.h"

#include <algorithm>

#include "core/BitStream.h"
#include "core/ByteStream.h"
#include "core/DataReference.h"
#include "core/Log.h"

namespace ql {

namespace {

// Least significant bit first into whole bytes.
class BitPacker {
public:
    void put(uint32_t value, int bits) {
        for (int i = 0; i < bits; ++i) {
            if (bit_ == 0) {
                bytes_.push_back(0);
            }
            if ((value >> i) & 1u) {
                bytes_.back() = static_cast<char>(static_cast<uint8_t>(bytes_.back()) | (1u << bit_));
            }
            bit_ = (bit_ + 1) & 7;
        }
    }
    // Clamps into 0 .. 2^bits - 1, logging a value that was out of range.
    void putUnsigned(int32_t value, int bits, const char* what) {
        const int32_t top = static_cast<int32_t>((1u << bits) - 1u);
        const int32_t clamped = std::clamp(value, 0, top);
        if (clamped != value) {
            debugLog(String::format("battle inputs: %s %d clamped to %d", what, value, clamped));
        }
        put(static_cast<uint32_t>(clamped), bits);
    }
    void putSigned15(int32_t value, const char* what) {
        const int32_t clamped = std::clamp(value, -32767, 32767);
        if (clamped != value) {
            debugLog(String::format("battle inputs: %s %d clamped to %d", what, value, clamped));
        }
        put(clamped >= 0 ? 1u : 0u, 1);
        put(static_cast<uint32_t>(clamped >= 0 ? clamped : -clamped), 15);
    }
    const std::vector<char>& bytes() const { return bytes_; }

private:
    std::vector<char> bytes_;
    int bit_ = 0;
};

int bitLength(uint32_t value) {
    int n = 0;
    while (value != 0) {
        ++n;
        value >>= 1;
    }
    return n;
}

} // namespace

void Message10555::encode() {
    BitPacker out;
    out.putUnsigned(value1, 14, "value1");
    out.putUnsigned(latency, 10, "latency");
    out.putUnsigned(sequence, 13, "sequence");
    out.putUnsigned(battleTick, 10, "battleTick");
    out.putUnsigned(value5, 10, "value5");
    out.putUnsigned(probeId, 10, "probeId");
    const int32_t count = static_cast<int32_t>(inputs.size());
    out.putUnsigned(count, 5, "input count");
    for (int32_t i = 0; i < std::min(count, kMaxInputs); ++i) {
        const BattleInput& input = inputs[static_cast<size_t>(i)];
        out.putUnsigned(input.value, 15, "value");
        out.putUnsigned(input.kind, 4, "kind");
        out.putSigned15(input.x, "x");
        out.putSigned15(input.y, "y");
        out.put(input.flagA ? 1u : 0u, 1);
        out.put(input.hasRow ? 1u : 0u, 1);
        out.put(input.flagB ? 1u : 0u, 1);
        if (input.kind == 15) {
            out.putUnsigned(input.extraA, 9, "extraA");
            out.putUnsigned(input.extraB, 9, "extraB");
        } else if (input.kind == 11) {
            const int32_t variable = std::clamp(input.variable, 0, 255);
            const int width = std::max(bitLength(static_cast<uint32_t>(variable)), 1);
            out.put(static_cast<uint32_t>(width - 1), 3);
            out.put(static_cast<uint32_t>(variable), width);
        } else if (input.kind == 9) {
            out.putUnsigned(input.small, 3, "small");
        }
        if (input.hasRow) {
            out.put(input.rowPresent ? 1u : 0u, 1);
            if (input.rowPresent) {
                out.putUnsigned(input.row % kGlobalIdTableFactor, 14, "row index");
            }
        }
    }
    const std::vector<char>& bytes = out.bytes();
    stream().writeBytesRaw(bytes.data(), static_cast<int32_t>(bytes.size()));
}

bool Message10555::decode() {
    ByteStream& body = stream();
    const int32_t start = body.getPosition();
    const int32_t rest = body.getRemainingBytes();
    BitStream in(reinterpret_cast<const uint8_t*>(body.getData()) + start, static_cast<size_t>(rest));
    inputs.clear();
    value1 = static_cast<int32_t>(in.readBits(14));
    latency = static_cast<int32_t>(in.readBits(10));
    sequence = static_cast<int32_t>(in.readBits(13));
    battleTick = static_cast<int32_t>(in.readBits(10));
    value5 = static_cast<int32_t>(in.readBits(10));
    probeId = static_cast<int32_t>(in.readBits(10));
    const int32_t count = static_cast<int32_t>(in.readBits(5));
    for (int32_t i = 0; i < count && !in.hasFailed(); ++i) {
        BattleInput input;
        input.value = static_cast<int32_t>(in.readBits(15));
        input.kind = static_cast<int32_t>(in.readBits(4));
        for (int32_t* axis : {&input.x, &input.y}) {
            const bool positive = in.readBits(1) != 0;
            const int32_t magnitude = static_cast<int32_t>(in.readBits(15));
            *axis = positive ? magnitude : -magnitude;
        }
        input.flagA = in.readBits(1) != 0;
        input.hasRow = in.readBits(1) != 0;
        input.flagB = in.readBits(1) != 0;
        if (input.kind == 15) {
            input.extraA = static_cast<int32_t>(in.readBits(9));
            input.extraB = static_cast<int32_t>(in.readBits(9));
        } else if (input.kind == 11) {
            const int width = static_cast<int>(in.readBits(3)) + 1;
            input.variable = static_cast<int32_t>(in.readBits(width));
        } else if (input.kind == 9) {
            input.small = static_cast<int32_t>(in.readBits(3));
        }
        if (input.hasRow) {
            input.rowPresent = in.readBits(1) != 0;
            if (input.rowPresent) {
                input.row = static_cast<int32_t>(in.readBits(14));
            }
        }
        inputs.push_back(input);
    }
    if (in.hasFailed() || body.hasFailed()) {
        clear();
        return false;
    }
    body.skip(rest);
    return true;
}

void Message10555::clear() {
    Message::clear();
    value1 = latency = sequence = battleTick = value5 = probeId = 0;
    inputs.clear();
}

} // namespace ql
