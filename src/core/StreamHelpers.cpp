/*
 * Reads and writes optional ids and plain ints on the wire, and reports values that overrun a byte
 * or a short before passing them on. The reader and the writer of an id must keep the same order:
 * presence flag, high half, low half.
 */
#include "core/StreamHelpers.h"

#include "core/Log.h"

namespace ql {

namespace {
// Reports of CheckedByteWriter.
constexpr const char* kNegativeValue = "byte stream: negative value %d written as unsigned";
constexpr const char* kByteTooLarge = "byte stream: value %d does not fit a byte";
constexpr const char* kShortTooLarge = "byte stream: value %d does not fit a short";

void reportValue(const char* format, int32_t value) {
    reportError(String::format(format, value));
}
} // namespace

std::unique_ptr<LongId> readOptionalLongId(ByteStream& stream) {
    if (!stream.readBoolean()) {
        return nullptr;
    }
    // Two separate statements fix the read order; as arguments of one call the two reads could run
    // in either order.
    const int32_t high = stream.readVarInt();
    const int32_t low = stream.readVarInt();
    if (stream.hasFailed()) {
        return nullptr;
    }
    return std::make_unique<LongId>(high, low);
}

void writeOptionalLongId(ChecksumSink& stream, const LongId* id) {
    if (id == nullptr) {
        stream.writeBoolean(false);
        return;
    }
    stream.writeBoolean(true);
    stream.writeVarInt(id->high);
    stream.writeVarInt(id->low);
}

void readVarIntInto(int32_t* out, ByteStream& stream) {
    *out = stream.readVarInt();
}

void readIntInto(int32_t* out, ByteStream& stream) {
    *out = stream.readInt();
}

void CheckedByteWriter::writeByteChecked(int32_t value) {
    if (value < 0) {
        reportValue(kNegativeValue, value);
    } else if (value > 255) {
        reportValue(kByteTooLarge, value);
    }
    // The value goes on unchanged after a report: 300 is reported and still handed to writeByte.
    stream_.writeByte(value);
}

void CheckedByteWriter::writeShortChecked(int32_t value) {
    if (value < 0) {
        reportValue(kNegativeValue, value);
    } else if (value > 65535) {
        reportValue(kShortTooLarge, value);
    }
    stream_.writeShort(value);
}

} // namespace ql
