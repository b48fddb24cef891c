/*
 * Turns the gear and row-entry records into bytes and back, and looks them up by data row. Each
 * record's encode and decode must read and write the same fields in the same order, since the
 * bytes carry no field tags; clone depends on this too, as it is an encode followed by a decode.
 * The list versions put a count before the records and let each record handle its own fields.
 * Lookups compare row pointers from front to back, so the first match wins.
 */
#include "home/GearLists.h"

#include "core/ByteStream.h"
#include "core/ChecksumSink.h"
#include "core/Log.h"
#include "core/String.h"
#include "home/HomeWire.h"

namespace ql {

namespace {

// The record written into a fresh 100-byte stream and read back into a new one.
template <typename T>
std::unique_ptr<T> cloneThroughWire(const T& record) {
    ByteStream scratch(100);
    record.encode(scratch);
    ByteStream in(scratch.getData(), scratch.getLength());
    auto copy = std::make_unique<T>();
    copy->decode(in);
    return copy;
}

} // namespace

RowGroup::RowGroup(const GameData* character) : head(character) {
    if (character == nullptr) {
        reportError("CharacterGear: the gear of no character", false);
    }
}

void RowGroup::encode(ChecksumSink& stream) const {
    stream.writeDataReference(head);
    home_wire::writeRowList(stream, rows);
    // The count is fixed, so an empty slot still travels as a null reference and third cannot
    // slide into second's place.
    stream.writeVarInt(2);
    stream.writeDataReference(second);
    stream.writeDataReference(third);
}

void RowGroup::decode(ByteStream& stream) {
    head = stream.readDataReference();
    rows.clear();
    home_wire::readRowList(stream, rows);
    const int32_t selected = stream.readVarInt();
    // After a failed read the number means nothing, so only a stream still in order gets the
    // mismatch report.
    if (selected != 2 && home_wire::ok(stream)) {
        reportError(String::format("CharacterGear: %d selected items where there are always %d", selected, 2).c_str(),
                    false);
    }
    second = stream.readDataReference();
    third = stream.readDataReference();
}

std::unique_ptr<RowGroup> RowGroup::clone() const {
    return cloneThroughWire(*this);
}

RowCounter::RowCounter(const GameData* entryRow, int32_t a, int32_t b) : row(entryRow), first(a), second(b) {
    if (entryRow == nullptr) {
        reportError("RowEntry: an entry of no row", false);
    }
}

void RowCounter::encode(ChecksumSink& stream) const {
    stream.writeDataReference(row);
    stream.writeVarInt(first);
    stream.writeVarInt(second);
}

void RowCounter::decode(ByteStream& stream) {
    row = stream.readDataReference();
    first = stream.readVarInt();
    second = stream.readVarInt();
}

std::unique_ptr<RowCounter> RowCounter::clone() const {
    return cloneThroughWire(*this);
}

template <typename T>
void OwnedRecordList<T>::encode(ChecksumSink& stream) const {
    stream.writeVarInt(count());
    for (const T* record : items_) {
        record->encode(stream);
    }
}

template <typename T>
void OwnedRecordList<T>::decode(ByteStream& stream) {
    const int32_t n = home_wire::readListCount(stream);
    clear();
    reserve(n);
    // The stream is tested before each record, not after: with n = 3 and a failure inside the
    // second, that partly read record is still appended and the loop ends with two.
    for (int32_t i = 0; i < n && home_wire::ok(stream); ++i) {
        auto record = std::make_unique<T>();
        record->decode(stream);
        add(std::move(record));
    }
}

// The encode and decode bodies live only in this source file, so a list of another record type
// needs its own instantiation here.
template class OwnedRecordList<RowGroup>;
template class OwnedRecordList<RowCounter>;

RowGroup* CharacterGearList::find(const GameData* character) const {
    for (RowGroup* gear : items_) {
        if (gear->head == character) {
            return gear;
        }
    }
    return nullptr;
}

RowCounter* RowEntryList::find(const GameData* row) const {
    for (RowCounter* entry : items_) {
        if (entry->row == row) {
            return entry;
        }
    }
    return nullptr;
}

RowCounter& RowEntryList::findOrAdd(const GameData* row) {
    if (RowCounter* entry = find(row)) {
        return *entry;
    }
    return add(row, 0, 0);
}

RowCounter& RowEntryList::add(const GameData* row, int32_t first, int32_t second) {
    auto entry = std::make_unique<RowCounter>(row, first, second);
    // Taken before the move empties entry; the record's heap address stays the same when the array
    // grows.
    RowCounter& added = *entry;
    if (OwnedRecordList::add(std::move(entry)) == nullptr) {
        // The array could not grow (reported): the entry is kept alive so the reference stays good.
        static RowCounter spare;
        // A failed add has already deleted the new record, so added would dangle. The shared spare
        // is blanked on each such call, and values written to it never reach the list.
        spare = RowCounter();
        return spare;
    }
    return added;
}

} // namespace ql
