#pragma once

#include <cstdint>
#include <vector>

#include "net/Message.h"

// Message 10555 (service 27): one batch of battle inputs with the sender's header values, packed into one
// bit block (least significant bit first) that ends the body. Values outside a field's range are clamped
// and logged, never refused.

namespace ql {

struct BattleInput {
    int32_t value = 0;
    int32_t kind = 0;
    int32_t x = 0;
    int32_t y = 0;
    int32_t row = 0; // a data-row GlobalId (its row part travels)
    bool hasRow = false;
    bool rowPresent = false;
    bool flagA = false;
    int32_t small = 0;    // kind 9
    int32_t variable = 0; // kind 11
    bool flagB = false;
    int32_t extraA = 0; // kind 15
    int32_t extraB = 0; // kind 15
};

// Writes bit fields least significant bit first into a growing byte block.
class BitWriter {
public:
    explicit BitWriter(size_t initialCapacity = 68) { bytes_.reserve(initialCapacity); }
    void writeBits(uint32_t value, int count);
    // value clamped into 0..2^count - 1 first (a clamped value is logged with the field name).
    void writeUnsigned(int32_t value, int count, const char* field);
    const std::vector<uint8_t>& bytes() const { return bytes_; }
    size_t bitCount() const { return bitCount_; }

private:
    std::vector<uint8_t> bytes_;
    size_t bitCount_ = 0;
};

class Message10555 final : public Message {
public:
    static constexpr int32_t kType = 10555;
    static constexpr int32_t kMaxInputs = 31;
    explicit Message10555(int32_t version = 0) : Message(version) {}
    int32_t serviceId() const override { return 27; }
    int32_t messageType() const override { return kType; }
    // More than kMaxInputs inputs: the first kMaxInputs travel (logged); the rest stay for the next batch.
    void encode() override;
    bool decode() override;
    void clear() override;
    void addInput(const BattleInput& input) { inputs.push_back(input); }

    int32_t value1 = 0;
    int32_t latency = 0;
    int32_t sequence = 0;
    int32_t battleTick = 0;
    int32_t value5 = 0;
    int32_t probeId = 0;
    std::vector<BattleInput> inputs;
};

} // namespace ql
