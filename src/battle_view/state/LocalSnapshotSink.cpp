/*
 * Feeds snapshots made on the device into the client's battle state as the network message type,
 * and keeps running figures on them: sizes while the debug switch is on, counts of accepted and
 * refused ones, and a hash of the accepted bytes.
 */
#include "battle_view/state/LocalSnapshotSink.h"

#include <algorithm>
#include <climits>
#include <cstdio>

#include "battle_view/state/ClientBattleState.h"
#include "battle/GameModes.h"
#include "core/BitStream.h"
#include "core/Log.h"
#include "net/BattleMessages.h"

namespace ql {

void LocalSnapshotSink::deliverSnapshot(int32_t tick, std::unique_ptr<BitStream> stream) {
    if (stream == nullptr) {
        return;
    }
    if (battleDebugSwitch()) {
        trackSize(tick, static_cast<int32_t>(std::min<size_t>(stream->getLength(), INT32_MAX)));
    }
    stream->reset();
    deliver(tick, stream->getBuffer(), stream->getLength());
}

void LocalSnapshotSink::trackSize(int32_t tick, int32_t bytes) {
    // Tick 0 starts the figures afresh. The mean is a whole number: 100 and 201 bytes give 150.
    if (tick == 0) {
        sizeMax_ = 0;
        sizeTotal_ = 0;
        sizeCount_ = 0;
    }
    sizeMax_ = std::max(sizeMax_, bytes);
    sizeTotal_ += bytes;
    ++sizeCount_;
    char line[96];
    std::snprintf(line, sizeof(line), "snapshot %d bytes, max %d, mean %lld", bytes, sizeMax_,
                  static_cast<long long>(sizeTotal_ / sizeCount_));
    debugLog(line);
}

void LocalSnapshotSink::deliver(int32_t tick, const uint8_t* bytes, size_t length) {
    ClientBattleState* state = target_ ? target_() : nullptr;
    // Snapshots dropped here count as neither accepted nor refused. The length limit keeps the
    // cast to int32_t below exact.
    if (ignoreSnapshots || state == nullptr || length > static_cast<size_t>(INT32_MAX) ||
        (bytes == nullptr && length > 0)) {
        return;
    }
    auto message = std::make_unique<Message24109>(0, tick, 0, 0, 0, false);
    message->snapshot.assign(bytes != nullptr ? static_cast<const void*>(bytes) : "", static_cast<int32_t>(length));
    if (!state->addSnapshot(std::move(message))) {
        ++refused_;
        return;
    }
    ++accepted_;
    // The hash depends on byte order and delivery order.
    for (size_t i = 0; i < length; ++i) {
        hash_ ^= bytes[i];
        hash_ *= 1099511628211ull;
    }
}

} // namespace ql
