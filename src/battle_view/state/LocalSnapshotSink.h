#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "battle/Battle.h"

// Hands the snapshots of a battle run on the device to the client battle state the way a received one
// arrives: each is wrapped in a battle snapshot message (24109) and added to the state of the current battle
// mode, so online and device battles share one input path.

namespace ql {

class ClientBattleState;

class LocalSnapshotSink final : public BattleListener {
public:
    // target: the state of the current battle mode, or null when there is none (the snapshot is dropped).
    explicit LocalSnapshotSink(std::function<ClientBattleState*()> target) : target_(std::move(target)) {}

    void deliverSnapshot(int32_t tick, std::unique_ptr<BitStream> stream) override;
    void deliver(int32_t tick, const uint8_t* bytes, size_t length);

    // Set while the battle mode ignores snapshots.
    bool ignoreSnapshots = false;

    // What went in: counts and the FNV-1a 64 hash of the accepted snapshot bytes, in order.
    int32_t accepted() const { return accepted_; }
    int32_t refused() const { return refused_; }
    uint64_t acceptedHash() const { return hash_; }

    // With the battle debug switch on, the sizes of the snapshots handed over (reset by the one of tick
    // 0): the largest, the sum and the count; each snapshot logs its size, the largest and the mean.
    int32_t sizeMax() const { return sizeMax_; }
    int64_t sizeTotal() const { return sizeTotal_; }
    int32_t sizeCount() const { return sizeCount_; }

private:
    void trackSize(int32_t tick, int32_t bytes);

    std::function<ClientBattleState*()> target_;
    int32_t accepted_ = 0;
    int32_t refused_ = 0;
    uint64_t hash_ = 14695981039346656037ull;
    int32_t sizeMax_ = 0;
    int64_t sizeTotal_ = 0;
    int32_t sizeCount_ = 0;
};

} // namespace ql
