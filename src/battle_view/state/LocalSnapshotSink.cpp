#include "battle_view/state/LocalSnapshotSink.h"

#include <climits>

#include "battle_view/state/ClientBattleState.h"
#include "core/BitStream.h"
#include "net/BattleMessages.h"

namespace ql {

void LocalSnapshotSink::deliverSnapshot(int32_t tick, std::unique_ptr<BitStream> stream) {
    if (stream == nullptr) {
        return;
    }
    stream->reset();
    deliver(tick, stream->getBuffer(), stream->getLength());
}

void LocalSnapshotSink::deliver(int32_t tick, const uint8_t* bytes, size_t length) {
    ClientBattleState* state = target_ ? target_() : nullptr;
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
    for (size_t i = 0; i < length; ++i) {
        hash_ ^= bytes[i];
        hash_ *= 1099511628211ull;
    }
}

} // namespace ql
