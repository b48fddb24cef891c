#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/ByteStream.h"
#include "core/LongId.h"

// Small pieces shared by the readers and writers of the home data records.
//
// Every count read from outside bytes goes through readCount: a count that could not possibly be followed
// by that many elements in the bytes that remain refuses the whole message (the stream's sticky failure is
// set), so that no reader reserves or loops on a number that the data cannot back.

namespace ql {

class GameData;

namespace home_wire {

// Longest text accepted from the wire.
inline constexpr int32_t kMaxText = 900'000;

// Reports why the message is refused and sets the stream's sticky failure.
void refuse(ByteStream& stream, const char* why);

// A count as a varint. Negative counts give -1 (the caller decides what an absent list means). A count
// above what the remaining bytes can hold (elementsPerByte elements a byte at most; elements made only of
// booleans pack several into a byte) refuses the message and gives -1. A failed stream gives -1.
int32_t readCount(ByteStream& stream, int32_t elementsPerByte = 1);

// A mandatory list's count: as readCount, with a negative count read as 0.
inline int32_t readListCount(ByteStream& stream, int32_t elementsPerByte = 1) {
    const int32_t count = readCount(stream, elementsPerByte);
    return count < 0 ? 0 : count;
}

// Whether reading may go on (the stream has not failed).
inline bool ok(const ByteStream& stream) {
    return !stream.hasFailed();
}

// Two varints, high then low.
void writeCompactLongId(ChecksumSink& stream, const LongId& id);
LongId readCompactLongId(ByteStream& stream);

// a + b, held at the int32 limits instead of wrapping.
int32_t addSaturating(int32_t a, int32_t b);

// Lists of ints: varint count, then one varint each.
void writeIntList(ChecksumSink& stream, const std::vector<int32_t>& values);
void readIntList(ByteStream& stream, std::vector<int32_t>& out);
// Lists of rows: varint count, then one data reference each.
void writeRowList(ChecksumSink& stream, const std::vector<const GameData*>& rows);
void readRowList(ByteStream& stream, std::vector<const GameData*>& out);

// Nullable int list: -1 for none.
void writeOptionalIntList(ChecksumSink& stream, const std::unique_ptr<std::vector<int32_t>>& values);
std::unique_ptr<std::vector<int32_t>> readOptionalIntList(ByteStream& stream);
// Nullable row list: -1 for none; table > 0 reads each row as a row of that table (another table reads as
// none).
void writeOptionalRowList(ChecksumSink& stream, const std::unique_ptr<std::vector<const GameData*>>& rows);
std::unique_ptr<std::vector<const GameData*>> readOptionalRowList(ByteStream& stream, int32_t table = 0);

// A list of owned records: varint count, then each record's encode / decode.
template <typename T>
void writeRecords(ChecksumSink& stream, const std::vector<std::unique_ptr<T>>& records) {
    stream.writeVarInt(static_cast<int32_t>(records.size()));
    for (const auto& record : records) {
        record->encode(stream);
    }
}

template <typename T>
void readRecords(ByteStream& stream, std::vector<std::unique_ptr<T>>& out, int32_t elementsPerByte = 1) {
    const int32_t count = readListCount(stream, elementsPerByte);
    out.reserve(out.size() + static_cast<size_t>(count));
    for (int32_t i = 0; i < count && ok(stream); ++i) {
        auto record = std::make_unique<T>();
        record->decode(stream);
        out.push_back(std::move(record));
    }
}

// A list of plain records held by value.
template <typename T>
void writeValues(ChecksumSink& stream, const std::vector<T>& records) {
    stream.writeVarInt(static_cast<int32_t>(records.size()));
    for (const T& record : records) {
        record.encode(stream);
    }
}

template <typename T>
void readValues(ByteStream& stream, std::vector<T>& out) {
    const int32_t count = readListCount(stream);
    out.reserve(out.size() + static_cast<size_t>(count));
    for (int32_t i = 0; i < count && ok(stream); ++i) {
        out.emplace_back().decode(stream);
    }
}

// An optional owned record: a boolean, then the record when present.
template <typename T>
void writeOptional(ChecksumSink& stream, const std::unique_ptr<T>& record) {
    stream.writeBoolean(record != nullptr);
    if (record != nullptr) {
        record->encode(stream);
    }
}

template <typename T>
std::unique_ptr<T> readOptional(ByteStream& stream) {
    if (!stream.readBoolean() || !ok(stream)) {
        return nullptr;
    }
    auto record = std::make_unique<T>();
    record->decode(stream);
    return record;
}

} // namespace home_wire
} // namespace ql
