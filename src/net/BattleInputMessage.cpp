#include "net/BattleInputMessage.h"

#include <algorithm>

#include "core/BitStream.h"
#include "core/DataReference.h"
#include "core/Log.h"

namespace ql {

void BitWriter::writeBits(uint32_t value, int count) {
    for (int i = 0; i < count; ++i) {
        if ((bitCount_ & 7) == 0) {
            bytes_.push_back(0);
        }
        if ((value >> i) & 1u) {
            bytes_.back() = static_cast<uint8_t>(bytes_.back() | (1u << (bitCount_ & 7)));
        }
        ++bitCount_;
    }
}

void BitWriter::writeUnsigned(int32_t value, int count, const char* field) {
    const int64_t limit = (int64_t{1} << count) - 1;
    const int64_t clamped = std::clamp<int64_t>(value, 0, limit);
    if (clamped != value) {
        debugLog(String::format("battle input: %s %d clamped to %lld", field, value, static_cast<long long>(clamped)));
    }
    writeBits(static_cast<uint32_t>(clamped), count);
}

namespace {

void writeSigned(BitWriter& bits, int32_t value, const char* field) {
    const int32_t clamped = std::clamp(value, -32767, 32767);
    if (clamped != value) {
        debugLog(String::format("battle input: %s %d clamped", field, value));
    }
    bits.writeBits(clamped >= 0 ? 1u : 0u, 1);
    bits.writeBits(static_cast<uint32_t>(clamped >= 0 ? clamped : -clamped), 15);
}

int32_t readSigned(BitStream& bits) {
    const bool positive = bits.readBits(1) != 0;
    const auto magnitude = static_cast<int32_t>(bits.readBits(15));
    return positive ? magnitude : -magnitude;
}

} // namespace

void Message10555::encode() {
    BitWriter bits(68);
    bits.writeUnsigned(value1, 14, "value1");
    bits.writeUnsigned(latency, 10, "latency");
    bits.writeUnsigned(sequence, 13, "sequence");
    bits.writeUnsigned(battleTick, 10, "battleTick");
    bits.writeUnsigned(value5, 10, "value5");
    bits.writeUnsigned(probeId, 10, "probeId");
    const auto count = static_cast<int32_t>(std::min<size_t>(inputs.size(), kMaxInputs));
    if (inputs.size() > static_cast<size_t>(kMaxInputs)) {
        debugLog(String::format("battle input: %d inputs, the first %d travel", static_cast<int>(inputs.size()),
                                kMaxInputs));
    }
    bits.writeBits(static_cast<uint32_t>(count), 5);
    for (int32_t i = 0; i < count; ++i) {
        const BattleInput& input = inputs[static_cast<size_t>(i)];
        bits.writeUnsigned(input.value, 15, "value");
        bits.writeUnsigned(input.kind, 4, "kind");
        writeSigned(bits, input.x, "x");
        writeSigned(bits, input.y, "y");
        bits.writeBits(input.flagA ? 1u : 0u, 1);
        bits.writeBits(input.hasRow ? 1u : 0u, 1);
        bits.writeBits(input.flagB ? 1u : 0u, 1);
        if (input.kind == 15) {
            bits.writeUnsigned(input.extraA, 9, "extraA");
            bits.writeUnsigned(input.extraB, 9, "extraB");
        } else if (input.kind == 11) {
            const int32_t v = std::clamp(input.variable, 0, 255);
            if (v == 0) {
                bits.writeBits(0, 3);
                bits.writeBits(0, 1);
            } else {
                int width = 0;
                while ((v >> width) != 0) {
                    ++width;
                }
                bits.writeBits(static_cast<uint32_t>(width - 1), 3);
                bits.writeBits(static_cast<uint32_t>(v), width);
            }
        } else if (input.kind == 9) {
            bits.writeUnsigned(input.small, 3, "small");
        }
        if (input.hasRow) {
            bits.writeBits(input.rowPresent ? 1u : 0u, 1);
            if (input.rowPresent) {
                bits.writeUnsigned(input.row % kGlobalIdTableFactor, 14, "row");
            }
        }
    }
    stream().writeBytesRaw(reinterpret_cast<const char*>(bits.bytes().data()),
                           static_cast<int32_t>(bits.bytes().size()));
}

bool Message10555::decode() {
    const int32_t start = stream().getPosition();
    const int32_t n = stream().getLength() - start;
    if (n < 0 || stream().getData() == nullptr) {
        return false;
    }
    BitStream bits(reinterpret_cast<const uint8_t*>(stream().getData()) + start, static_cast<size_t>(n));
    value1 = static_cast<int32_t>(bits.readBits(14));
    latency = static_cast<int32_t>(bits.readBits(10));
    sequence = static_cast<int32_t>(bits.readBits(13));
    battleTick = static_cast<int32_t>(bits.readBits(10));
    value5 = static_cast<int32_t>(bits.readBits(10));
    probeId = static_cast<int32_t>(bits.readBits(10));
    const auto count = static_cast<int32_t>(bits.readBits(5));
    inputs.clear();
    for (int32_t i = 0; i < count && !bits.hasFailed(); ++i) {
        BattleInput input;
        input.value = static_cast<int32_t>(bits.readBits(15));
        input.kind = static_cast<int32_t>(bits.readBits(4));
        input.x = readSigned(bits);
        input.y = readSigned(bits);
        input.flagA = bits.readBits(1) != 0;
        input.hasRow = bits.readBits(1) != 0;
        input.flagB = bits.readBits(1) != 0;
        if (input.kind == 15) {
            input.extraA = static_cast<int32_t>(bits.readBits(9));
            input.extraB = static_cast<int32_t>(bits.readBits(9));
        } else if (input.kind == 11) {
            const int width = static_cast<int>(bits.readBits(3)) + 1;
            input.variable = static_cast<int32_t>(bits.readBits(width));
        } else if (input.kind == 9) {
            input.small = static_cast<int32_t>(bits.readBits(3));
        }
        if (input.hasRow) {
            input.rowPresent = bits.readBits(1) != 0;
            if (input.rowPresent) {
                input.row = static_cast<int32_t>(bits.readBits(14));
            }
        }
        inputs.push_back(input);
    }
    if (bits.hasFailed()) {
        inputs.clear();
        return false;
    }
    return true;
}

void Message10555::clear() {
    value1 = latency = sequence = battleTick = value5 = probeId = 0;
    inputs.clear();
    Message::clear();
}

} // namespace ql
