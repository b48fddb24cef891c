#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/Array.h"

// The small record lists of the home context that the reward and character screens read: each
// character's gear (the items it has obtained and the two it has selected), the row-keyed entries with
// two values, and the row-item entries. Each list is an array of owned records (the engine's growable
// pointer array: appending to a full array doubles it, 5 slots from empty; decode and copy reserve exactly
// what they need).
//
// The decoders read outside bytes: every count is bounded by the bytes left (home/HomeWire.h), so no list
// reserves or loops on a number the data cannot back. Main thread only; data rows are not owned.

namespace ql {

class ByteStream;
class ChecksumSink;
class GameData;

// One character's gear: the character (head), the items (table 62) it has obtained in order (rows) and
// the items selected for slot 0 (second) and slot 1 (third), either null. Wire order: the character, the
// item count and items, the number of selected entries (always 2), then the two selected items.
struct RowGroup {
    // An empty record, for decoding into.
    RowGroup() = default;
    // The gear of a character; a null character is reported (the record is made all the same).
    explicit RowGroup(const GameData* character);

    const GameData* head = nullptr;
    std::vector<const GameData*> rows;
    const GameData* second = nullptr;
    const GameData* third = nullptr;

    void encode(ChecksumSink& stream) const;
    // The items are cleared first. A selected-entry count other than 2 is reported, and exactly two
    // selected items are read all the same.
    void decode(ByteStream& stream);
    // A copy made through the wire form (a 100-byte scratch stream, read back): rows are found again by
    // their references, so a row the tables no longer hold comes back null.
    std::unique_ptr<RowGroup> clone() const;
};
using CharacterGear = RowGroup;

// A row with two values (value A = first, value B = second). For a timed character a first value above
// 0 means the character is active. Wire order: the row, then both values as varints.
struct RowCounter {
    RowCounter() = default;
    // A null row is reported (the entry is made all the same).
    RowCounter(const GameData* row, int32_t first, int32_t second);

    const GameData* row = nullptr;
    int32_t first = 0;
    int32_t second = 0;

    void encode(ChecksumSink& stream) const;
    void decode(ByteStream& stream);
    // A copy made through the wire form, as RowGroup::clone.
    std::unique_ptr<RowCounter> clone() const;
};
using RowEntry = RowCounter;

// The owned records of one list, held in a growable pointer array. Iterating gives the record pointers.
template <typename T>
class OwnedRecordList {
public:
    OwnedRecordList() = default;
    explicit OwnedRecordList(int capacity) { items_.reserve(capacity); }
    ~OwnedRecordList() { clear(); }
    OwnedRecordList(const OwnedRecordList&) = delete;
    OwnedRecordList& operator=(const OwnedRecordList&) = delete;
    OwnedRecordList(OwnedRecordList&& other) noexcept { items_.swap(other.items_); }
    OwnedRecordList& operator=(OwnedRecordList&& other) noexcept {
        if (this != &other) {
            clear();
            items_.swap(other.items_);
        }
        return *this;
    }

    int count() const { return items_.count(); }
    size_t size() const { return static_cast<size_t>(items_.count()); }
    bool empty() const { return items_.isEmpty(); }
    int capacity() const { return items_.capacity(); }
    // The record at index; null (and reported) outside the list.
    T* at(int index) const { return items_.at(index); }
    T* const* begin() const { return items_.begin(); }
    T* const* end() const { return items_.end(); }

    // Takes the record and appends it; returns it. A null record is not added.
    T* add(std::unique_ptr<T> record) {
        if (record == nullptr || !items_.add(record.get())) {
            return nullptr;
        }
        return record.release();
    }
    bool reserve(int n) { return items_.reserve(n); }
    // Deletes every record and frees the array.
    void clear() {
        for (T* record : items_) {
            delete record;
        }
        items_.clear();
    }

    // The count as a varint, then each record.
    void encode(ChecksumSink& stream) const;
    // Reads the count, clears the list, reserves the count, then decodes that many new records, appending
    // each. A count the bytes left cannot back refuses the message before anything is reserved; reading
    // stops at a refusal, keeping the records read before it.
    void decode(ByteStream& stream);
    // A new list with room for exactly this one's records, each a clone.
    OwnedRecordList copy() const {
        OwnedRecordList out(count());
        for (const T* record : items_) {
            out.add(record->clone());
        }
        return out;
    }

protected:
    Array<T*> items_;
};

extern template class OwnedRecordList<RowGroup>;
extern template class OwnedRecordList<RowCounter>;

class CharacterGearList : public OwnedRecordList<RowGroup> {
public:
    using OwnedRecordList::OwnedRecordList;
    CharacterGearList(OwnedRecordList&& list) noexcept : OwnedRecordList(std::move(list)) {}
    CharacterGearList copy() const { return CharacterGearList(OwnedRecordList::copy()); }
    // The gear record of the character; null when there is none.
    RowGroup* find(const GameData* character) const;
};

class RowEntryList : public OwnedRecordList<RowCounter> {
public:
    using OwnedRecordList::OwnedRecordList;
    RowEntryList(OwnedRecordList&& list) noexcept : OwnedRecordList(std::move(list)) {}
    RowEntryList copy() const { return RowEntryList(OwnedRecordList::copy()); }
    // The first entry of the row; otherwise a new entry (row, 0, 0), appended.
    RowCounter& findOrAdd(const GameData* row);
    // The first entry of the row; null when there is none.
    RowCounter* find(const GameData* row) const;
    // Appends a new entry (row, first, second) and returns it.
    RowCounter& add(const GameData* row, int32_t first, int32_t second);
    using OwnedRecordList::add;
};

} // namespace ql
