/*
 * Packs a stream's bytes into runs and unpacks them again, and converts byte blocks and optional
 * LongIds to and from the forms in which they travel. The writer puts the decoded size and the
 * coded length ahead of the runs, and the reader tests both before it decodes and keeps testing
 * the size run by run. Only a true result means that target received all the bytes.
 */
#include "home/RunLengthBytes.h"

#include <climits>

#include "core/ByteStream.h"
#include "core/ChecksumSink.h"
#include "core/Log.h"
#include "core/String.h"
#include "home/HomeWire.h"

namespace ql {

namespace {

constexpr int kLongestRun = 63;
constexpr uint8_t kRunMark = 0xC0;

// count must be 1 to 63 to fit the six bits below the mark. Five bytes of 0x41 become 0xC5 0x41; a
// single 0xC1 becomes 0xC1 0xC1, since written alone it would be read as the start of a run.
void writeRun(ByteStream& target, uint8_t value, int count) {
    if (count > 1 || value >= kRunMark) {
        target.writeByte(kRunMark | count);
    }
    target.writeByte(value);
}

} // namespace

void writeRunLengthBytes(const ByteStream& source, ByteStream& target) {
    const int32_t size = source.getLength();
    target.writeVarInt(size);
    // The coded length is known only after the runs are written, so a zero reserves its place and
    // is overwritten later. The last seek goes back to the end, or later writes would land on the
    // runs.
    const int32_t placeholder = target.getPosition();
    target.writeInt(0);
    const int32_t start = target.getPosition();
    const auto* bytes = reinterpret_cast<const uint8_t*>(source.getData());
    int i = 0;
    while (i < size) {
        const uint8_t value = bytes[i];
        int count = 1;
        while (i + count < size && bytes[i + count] == value && count < kLongestRun) {
            ++count;
        }
        writeRun(target, value, count);
        i += count;
    }
    const int32_t end = target.getPosition();
    target.seek(placeholder, 0, 0, 0);
    target.writeInt(end - start);
    target.seek(end, 0, 0, 0);
}

bool readRunLengthBytes(ByteStream& source, ByteStream& target) {
    const int32_t size = source.readVarInt();
    const int32_t coded = source.readInt();
    if (source.hasFailed()) {
        return false;
    }
    // Each coded byte yields at most 63 / 2 bytes on average, and the coded bytes must be there.
    if (size < 0 || coded < 0 || coded > source.getRemainingBytes() ||
        static_cast<int64_t>(size) > static_cast<int64_t>(coded) * kLongestRun) {
        home_wire::refuse(source, String::format("Run-length bytes: %d bytes cannot come from %d coded bytes",
                                                 size, coded).c_str());
        return false;
    }
    int32_t written = 0;
    int32_t read = 0;
    while (read < coded) {
        const uint8_t first = source.readUnsignedByte();
        ++read;
        int count = 1;
        uint8_t value = first;
        if (first >= kRunMark) {
            if (read >= coded) {
                home_wire::refuse(source, "Run-length bytes: a run without its value");
                return false;
            }
            value = source.readUnsignedByte();
            ++read;
            count = first & 0x3F;
        }
        // The run is compared with the room left before any of its bytes are written. On failure
        // the bytes of earlier runs remain in target.
        if (source.hasFailed() || count > size - written) {
            home_wire::refuse(source, "Run-length bytes: the runs pass the stated size");
            return false;
        }
        for (int k = 0; k < count; ++k) {
            target.writeByte(value);
        }
        written += count;
    }
    // Only a shortfall can arrive here, as the loop refuses a run that would pass size.
    if (written != size) {
        reportError(String::format("Run-length bytes: %d bytes decoded, %d stated", written, size).c_str(), true);
        return false;
    }
    return true;
}

void ByteBlock::encode(ChecksumSink& stream) const {
    stream.writeBytes(bytes.get(), bytes != nullptr ? length : -1);
}

void ByteBlock::decode(ByteStream& stream) {
    const int32_t n = stream.readBytesLength();
    bytes = stream.readBytes(n, home_wire::kMaxText);
    length = bytes != nullptr ? n : -1;
}

int64_t optionalLongIdToInt64(const LongId* id) {
    if (id == nullptr) {
        return INT64_MIN;
    }
    return id->toInt64();
}

LongId longIdFromInt64(int64_t value) {
    return LongId::fromInt64(value);
}

void convertOptionalLongId(std::unique_ptr<LongId>& held, int64_t value) {
    if (value == INT64_MIN) {
        held.reset();
        return;
    }
    // A LongId already held is overwritten in place, so pointers to it stay valid; only the null
    // marker frees it.
    if (held == nullptr) {
        held = std::make_unique<LongId>();
    }
    *held = longIdFromInt64(value);
}

} // namespace ql
