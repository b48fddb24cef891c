#pragma once

#include <cstdint>
#include <memory>

#include "core/ByteStream.h"
#include "core/ChecksumSink.h"
#include "core/LongId.h"

// Small shared read and write steps of the wire byte stream, used by several message and record codecs.

namespace ql {

// A boolean, then (when it is true) a LongId as two varints, high then low; null after false (or when the
// stream has failed).
std::unique_ptr<LongId> readOptionalLongId(ByteStream& stream);
// The counterpart: false for null; else true, the high and the low half as varints. Every write goes
// through the sink's virtual operations, so a ChecksumSink folds the same values.
void writeOptionalLongId(ChecksumSink& stream, const LongId* id);

// *out = stream.readVarInt() / stream.readInt().
void readVarIntInto(int32_t* out, ByteStream& stream);
void readIntInto(int32_t* out, ByteStream& stream);

// Writes bytes and shorts to the stream it holds (not owned). The checked forms report a value outside the
// unsigned range (below 0, or above 255 / 65,535) and then write it all the same, as the stream keeps its
// low bits.
class CheckedByteWriter {
public:
    explicit CheckedByteWriter(ChecksumSink& stream) : stream_(stream) {}

    void writeByteChecked(int32_t value);
    void writeShortChecked(int32_t value);
    void writeByte(int32_t value) { stream_.writeByte(value); }
    void writeShort(int32_t value) { stream_.writeShort(value); }

private:
    ChecksumSink& stream_;
};

} // namespace ql
