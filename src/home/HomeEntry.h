#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/LongId.h"
#include "core/String.h"
#include "data/RewardEntry.h"
#include "home/PayloadRecords.h"

// The numbered entries of the home context's entry list: one record kind per type id (48 to 94; 63 and
// 70 share one kind), each the base body (number, two flags, value, nullable text, extra) followed by the
// fields of its type.
//
// One class serves every type: its type's layout (a fixed table of field kinds, in wire order) tells what
// follows the base body, and the fields are kept in that order. Field i of the layout is read with the
// accessor of its kind (getInt for varints and booleans, getId, getRow, getText, getRewards, ...).
//
// An entry travels as its type id (varint) and its body; the body's length is not carried, so an entry of
// an unknown type cannot be skipped: createHomeEntry gives null for it and the reader of the list refuses
// the whole message. Main thread only; one owner.

namespace ql {

class ByteStream;
class ChecksumSink;
class GameData;

// What one field after the base body is.
enum class EntryField : uint8_t {
    kVarInt,          // varint
    kBool,            // boolean
    kText,            // String value
    kNullableText,    // nullable String
    kCompactId,       // LongId as two varints
    kRow,             // data reference, any table
    kTable8Row,       // data reference read as a row of table 8
    kRewards,         // RewardEntryList (created with the entry)
    kOptionalRewards, // boolean, then a RewardEntryList
    kOptionalReward,  // boolean, then a RewardEntry
    kOptionalSlot,    // boolean, then a RewardSlot
    kQuads,           // count, then IntQuads
    kNamedRowRefs,    // NamedRowRefs (always present once decoded)
    kLocalizedText,   // LocalizedText
    kStringPair,      // StringPair
    kLong,            // 64-bit int as two 32-bit halves
    kTrailingVarInt,  // varint read only while bytes remain; 1 when absent
};

// The texts and records a field may hold; made only for the fields that hold one.
struct HomeEntryObjects {
    String text;
    std::unique_ptr<String> nullableText;
    std::unique_ptr<RewardEntryList> rewards;
    std::unique_ptr<RewardEntry> reward;
    std::unique_ptr<RewardSlot> slot;
    std::vector<IntQuad> quads;
    std::unique_ptr<NamedRowRefs> refs;
    std::unique_ptr<LocalizedText> localized;
    std::unique_ptr<StringPair> pair;
};

struct HomeEntryValue {
    int64_t number = 0; // varints, booleans, longs
    LongId id;
    const GameData* row = nullptr;
    std::unique_ptr<HomeEntryObjects> objects;

    // The objects, made on first use.
    HomeEntryObjects& own() {
        if (objects == nullptr) {
            objects = std::make_unique<HomeEntryObjects>();
        }
        return *objects;
    }
};

class HomeEntry {
public:
    static constexpr int32_t kFirstType = 48;
    static constexpr int32_t kLastType = 94;

    ~HomeEntry();
    HomeEntry(const HomeEntry&) = delete;
    HomeEntry& operator=(const HomeEntry&) = delete;

    // Base body.
    int32_t number = 0;
    bool flag = false;
    // The entry's second flag byte: it travels as the boolean right after `flag`, so it is the next bit of
    // the same byte and takes no byte of its own. Entries written before it have the bit clear, and a
    // reader that does not know it skips nothing.
    bool secondFlag = false;
    int32_t value = 0;
    std::unique_ptr<String> text;
    int32_t extra = 0;
    // When the home's controller last stamped the entry (monotonic ticks, getTimeTicks; 0 before). Not
    // written with the entry.
    int64_t stampedTime = 0;

    // The type id: the one it was created for; the shared kind of 63 and 70 answers 63 when its second
    // varint is non-zero and 70 otherwise.
    int32_t getType() const;
    // Base body, then the type's fields.
    void encode(ChecksumSink& stream) const;
    void decode(ByteStream& stream);
    // Back to a new entry of the same type.
    void clear();
    // The type's extra value (a named varint of types 64 and 88 to 93), else 0.
    int32_t getExtraValue() const;
    // Type 83 only: its pair of texts once decoded.
    bool hasTextPair() const;
    const StringPair* getTextPair(int index) const;
    // A new entry equal to this one (through its byte form).
    std::unique_ptr<HomeEntry> clone() const;
    // The diagnostic text of a type-62 entry (its fields after the base in wire order, each id as
    // (high, low), the boolean as "yes" / "no"); empty for the other types.
    String describe() const;

    int fieldCount() const { return static_cast<int>(fields_.size()); }
    EntryField fieldKind(int i) const;
    // Field i of the layout; 0 / null / empty when i is not a field of that kind.
    int32_t getInt(int i) const;
    int64_t getLong(int i) const;
    LongId getId(int i) const;
    const GameData* getRow(int i) const;
    const String* getText(int i) const; // kText and kNullableText (null for a null text)
    const RewardEntryList* getRewards(int i) const;
    const RewardEntry* getReward(int i) const;
    const RewardSlot* getSlot(int i) const;
    const std::vector<IntQuad>* getQuads(int i) const;
    const NamedRowRefs* getNamedRowRefs(int i) const;
    const LocalizedText* getLocalizedText(int i) const;

    // Setters for building entries (a field of another kind is left alone).
    void setInt(int i, int64_t v);
    void setId(int i, const LongId& id);
    void setRow(int i, const GameData* row);
    void setText(int i, const String* value);
    HomeEntryValue* field(int i);

private:
    friend std::unique_ptr<HomeEntry> createHomeEntry(int32_t typeId);
    explicit HomeEntry(int32_t typeId);
    void makeFields();
    const HomeEntryObjects* objectsAt(int i) const;

    int32_t type_;
    std::vector<HomeEntryValue> fields_;
};

// A new, empty entry for the type id; null (reported) for an id outside 48..94.
std::unique_ptr<HomeEntry> createHomeEntry(int32_t typeId);

} // namespace ql
