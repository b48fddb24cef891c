/*
 * Turns counts, id pairs and lists of ints or data rows into varints and references, and reads
 * them back in the same order. The list readers take their length through readCount, so what they
 * reserve is bounded by the bytes left in the stream. Failure travels in the stream, not in the
 * return values: refuse makes it sticky, the loops stop on it, and a caller has to test ok before
 * relying on what was read.
 */
#include "home/HomeWire.h"

#include "core/BitUtils.h"
#include "core/Log.h"
#include "core/String.h"

namespace ql::home_wire {

void refuse(ByteStream& stream, const char* why) {
    if (stream.hasFailed()) {
        return; // already refused: one report a message
    }
    // Report first, then skip: the skip sets the failure that silences later calls.
    reportError(why, false);
    // Reading past the end is the stream's own failure; it also moves the position to the end.
    stream.skip(stream.getRemainingBytes() + 1);
}

int32_t readCount(ByteStream& stream, int32_t elementsPerByte) {
    const int32_t count = stream.readVarInt();
    if (!ok(stream) || count < 0) {
        return -1;
    }
    // Booleans left in the byte just read may still hold elements, hence the one byte of slack.
    const int64_t most = (static_cast<int64_t>(stream.getRemainingBytes()) + 1) * elementsPerByte;
    // With 10 bytes left and one element a byte the limit is 11, so a count of 11 passes and 12
    // refuses the message.
    if (count > most) {
        refuse(stream, String::format("Home data: a count of %d does not fit the %d bytes left", count,
                                      stream.getRemainingBytes()).c_str());
        return -1;
    }
    return count;
}

void writeCompactLongId(ChecksumSink& stream, const LongId& id) {
    stream.writeVarInt(id.high);
    stream.writeVarInt(id.low);
}

LongId readCompactLongId(ByteStream& stream) {
    LongId id;
    stream.readIntPair(id);
    return id;
}

int32_t addSaturating(int32_t a, int32_t b) {
    // The sum is formed in 64 bits, where two int32 values cannot overflow: 2147483647 + 1 comes
    // back as 2147483647.
    return saturateToInt32(static_cast<int64_t>(a) + b);
}

void writeIntList(ChecksumSink& stream, const std::vector<int32_t>& values) {
    stream.writeVarInt(static_cast<int32_t>(values.size()));
    for (int32_t value : values) {
        stream.writeVarInt(value);
    }
}

void readIntList(ByteStream& stream, std::vector<int32_t>& out) {
    const int32_t count = readListCount(stream);
    out.reserve(out.size() + static_cast<size_t>(count));
    for (int32_t i = 0; i < count && ok(stream); ++i) {
        // Appended before the loop tests the stream again, so a read that fails midway still
        // leaves its element in out.
        out.push_back(stream.readVarInt());
    }
}

void writeRowList(ChecksumSink& stream, const std::vector<const GameData*>& rows) {
    stream.writeVarInt(static_cast<int32_t>(rows.size()));
    for (const GameData* row : rows) {
        stream.writeDataReference(row);
    }
}

void readRowList(ByteStream& stream, std::vector<const GameData*>& out) {
    const int32_t count = readListCount(stream);
    out.reserve(out.size() + static_cast<size_t>(count));
    for (int32_t i = 0; i < count && ok(stream); ++i) {
        out.push_back(stream.readDataReference());
    }
}

void writeOptionalIntList(ChecksumSink& stream, const std::unique_ptr<std::vector<int32_t>>& values) {
    if (values == nullptr) {
        stream.writeVarInt(-1);
    } else {
        writeIntList(stream, *values);
    }
}

std::unique_ptr<std::vector<int32_t>> readOptionalIntList(ByteStream& stream) {
    const int32_t count = readCount(stream);
    // Null stands for an absent list as well as for a refused or failed one; only ok tells them
    // apart. A count of 0 gives an empty list, not null.
    if (count < 0) {
        return nullptr;
    }
    auto values = std::make_unique<std::vector<int32_t>>();
    values->reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count && ok(stream); ++i) {
        values->push_back(stream.readVarInt());
    }
    return values;
}

void writeOptionalRowList(ChecksumSink& stream, const std::unique_ptr<std::vector<const GameData*>>& rows) {
    if (rows == nullptr) {
        stream.writeVarInt(-1);
    } else {
        writeRowList(stream, *rows);
    }
}

std::unique_ptr<std::vector<const GameData*>> readOptionalRowList(ByteStream& stream, int32_t table) {
    const int32_t count = readCount(stream);
    if (count < 0) {
        return nullptr;
    }
    auto rows = std::make_unique<std::vector<const GameData*>>();
    rows->reserve(static_cast<size_t>(count));
    for (int32_t i = 0; i < count && ok(stream); ++i) {
        rows->push_back(table > 0 ? stream.readDataReferenceOfTable(table) : stream.readDataReference());
    }
    return rows;
}

} // namespace ql::home_wire
