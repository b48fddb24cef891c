#pragma once

#include <memory>

#include "home/PlayerState.h"
#include "net/FieldTable.h"

// A player record carried inside a message body (the account offers): the record's own encode and
// decode, owned by the message, refused whole when its bytes fail.

namespace ql {

class EmbeddedPlayerState final : public EmbeddedRecord {
public:
    EmbeddedPlayerState() = default;

    std::unique_ptr<EmbeddedRecord> clone() const override;
    void encode(ChecksumSink& stream) const override;
    bool decode(ByteStream& stream) override;
    // Ids and name only: enough to tell the offered account in a debug line.
    String toString() const override;

    PlayerState& state() { return *state_; }
    const PlayerState& state() const { return *state_; }

private:
    std::unique_ptr<PlayerState> state_ = std::make_unique<PlayerState>();
};

// The codec of player records for field tables.
extern const EmbeddedCodec kPlayerStateCodec;

// The player record of an Embedded field of the record, or null when the field is missing or of
// another codec.
PlayerState* embeddedPlayerState(FieldRecord& record, const char* field);
const PlayerState* embeddedPlayerState(const FieldRecord& record, const char* field);

} // namespace ql
