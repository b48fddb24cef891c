#include "net/EmbeddedPlayerState.h"

#include "core/ByteStream.h"

namespace ql {

namespace {

std::unique_ptr<EmbeddedRecord> createPlayerState() { return std::make_unique<EmbeddedPlayerState>(); }

} // namespace

// Three compact ids, the name's length, the option, the list count and seventeen list counts, the
// counters and the note's length.
const EmbeddedCodec kPlayerStateCodec{"PlayerState", &createPlayerState, 6 + 4 + 4 + 1 + 17 + 15 + 4 + 3};

std::unique_ptr<EmbeddedRecord> EmbeddedPlayerState::clone() const {
    auto copy = std::make_unique<EmbeddedPlayerState>();
    copy->state_ = state_->clone();
    return copy;
}

void EmbeddedPlayerState::encode(ChecksumSink& stream) const { state_->encode(stream); }

bool EmbeddedPlayerState::decode(ByteStream& stream) {
    state_->decode(stream);
    if (stream.hasFailed()) {
        state_->release();
        return false;
    }
    return true;
}

String EmbeddedPlayerState::toString() const {
    const PlayerState& s = *state_;
    return String::format("PlayerState{playerId=%d/%d, accountId=%d/%d, name=\"%s\"}", s.playerId.high,
                          s.playerId.low, s.accountId.high, s.accountId.low, s.name.c_str());
}

PlayerState* embeddedPlayerState(FieldRecord& record, const char* field) {
    const int32_t index = record.indexOf(field);
    if (index < 0 || record.shape()->fields[static_cast<size_t>(index)].codec != &kPlayerStateCodec) {
        return nullptr;
    }
    EmbeddedRecord* inner = record.values()[static_cast<size_t>(index)].embedded.get();
    return inner != nullptr ? &static_cast<EmbeddedPlayerState*>(inner)->state() : nullptr;
}

const PlayerState* embeddedPlayerState(const FieldRecord& record, const char* field) {
    return embeddedPlayerState(const_cast<FieldRecord&>(record), field);
}

} // namespace ql
