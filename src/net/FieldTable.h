#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/LongId.h"
#include "core/String.h"
#include "core/StringBuilder.h"

// Message bodies and the records they nest, declared as field tables.
//
// A FieldShape lists the fields of a body (or of a nested record) in wire order; one generic path encodes,
// decodes, clears, copies, compares and prints any FieldRecord of any FieldShape. A message class is then its
// type id, its service and its FieldShape (net/CatalogueMessage.h).
//
// Decoding outside bytes: every count is checked against what remains before anything is allocated, every
// string and block is capped, an unknown polymorphic type id or a value that the shape's check refuses
// fails the stream. The caller then drops the whole record (FieldRecord::decode answers false and leaves the
// record at its defaults).
//
// Plain values: a FieldRecord owns everything it holds; copies are deep. One thread at a time.

namespace ql {

class ByteStream;
class ChecksumSink;

namespace field_text {
// The literal pieces of FieldRecord::toString.
inline constexpr const char kNull[] = "null";
inline constexpr const char kHidden[] = "<hidden>";
inline constexpr const char kListSeparator[] = ", ";
} // namespace field_text

class GameData;

namespace field_text {

// Writes the text of a record held outside a field table by FieldRecord::toString's rules:
// "Name{label=value, label=value}", values as the renderer writes them (ints decimal, booleans by
// appendBool, ids by formatLongId, texts quoted, rows by name or text key, a missing value "null",
// a list's elements each followed by kListSeparator inside "[" "]").
class RecordText {
public:
    explicit RecordText(const char* name);
    RecordText& integer(const char* label, int64_t value);
    RecordText& flag(const char* label, bool value);
    RecordText& id(const char* label, const LongId& value);
    RecordText& id(const char* label, const LongId* value);
    RecordText& text(const char* label, const String& value);
    RecordText& text(const char* label, const String* value);
    RecordText& row(const char* label, const GameData* row, bool byKey = false);
    RecordText& rowRef(const char* label, int32_t globalId, bool byKey = false); // a GlobalId, 0 for none
    RecordText& nested(const char* label, const String& text);                   // a nested record's own text
    RecordText& null(const char* label);
    template <typename Range>
    RecordText& ints(const char* label, const Range& values) {
        beginField(label).appendChar('[');
        for (const auto value : values) {
            out_.appendInt64(static_cast<int64_t>(value)).append(kListSeparator);
        }
        out_.appendChar(']');
        return *this;
    }
    // elementText(element) gives each element's own text.
    template <typename Range, typename ElementText>
    RecordText& list(const char* label, const Range& elements, ElementText&& elementText) {
        beginField(label).appendChar('[');
        for (const auto& element : elements) {
            out_.append(elementText(element)).append(kListSeparator);
        }
        out_.appendChar(']');
        return *this;
    }
    String finish();

private:
    StringBuilder& beginField(const char* label);

    StringBuilder out_; // capacity 128
    bool first_ = true;
};

} // namespace field_text

enum class Wire : uint8_t {
    VarInt,      // ByteStream::writeVarInt
    Int32,       // 4-byte big-endian int
    Int8,        // one signed byte
    Bool,        // packed boolean bit
    Long,        // 64-bit as two 4-byte ints, high first
    VarLong,     // variable-length 64-bit
    Text,        // nullable text: int32 length (-1 for none), then the bytes; one longer than kMaxStringLength reads as none
    String,      // text held by value: the same bytes, never none (an absent one reads as empty)
    Row,         // data-row reference as its GlobalId: varint 0 for none, else varint table, varint row
    Id,          // LongId as two 4-byte ints, high then low; always present
    CompactId,   // LongId as two varints, high then low; always present
    OptId,       // boolean, then an Id when true
    Bytes,       // int32 length (-1 for none), then the bytes (byte blocks, compressed texts)
    Record,      // a nested record of `shape`, always present
    OptRecord,   // boolean, then a record of `shape` when true
    Choice,      // boolean, then a record of `shape` when true or of `alt` when false
    List,        // varint count (-1 for none when nullable), then each record of `shape`
    List32,      // the same with an int32 count
    IntList,     // varint count (-1 for none when nullable), then each int as a varint
    RowList,     // varint count, then each row reference (none is written as 0)
    RowList8,    // one signed byte count (at most 127), then each row reference
    IntList8,    // one signed byte count (at most 127), then each int as a varint
    Poly,        // varint type id, then the body of the record class of that type (`poly`)
    PolyList,    // varint count (-1 for none when nullable), then Poly entries
    VarIntIfPositive, // a varint written only when the int field `ref` is above 0
    BoolIfPositive,   // a boolean written only when the int field `ref` is above 0
    RawTail,     // the rest of the body without a length prefix
    Embedded,    // a record of another library written by its own codec (`codec`), always present
};

struct FieldShape;
class FieldRecord;

// A record that another library encodes and decodes itself (a home record inside a body). The field table
// carries it whole: decode answers false when the stream failed, and the message is then refused.
class EmbeddedRecord {
public:
    virtual ~EmbeddedRecord() = default;
    virtual std::unique_ptr<EmbeddedRecord> clone() const = 0;
    virtual void encode(ChecksumSink& stream) const = 0;
    virtual bool decode(ByteStream& stream) = 0;
    // One line for debug output; never a secret.
    virtual String toString() const = 0;
};

// How a field table makes the records of an Embedded field.
struct EmbeddedCodec {
    const char* name;
    std::unique_ptr<EmbeddedRecord> (*create)();
    int32_t minimumBytes; // the fewest bytes one record takes on the wire
};

// An owned embedded record with value semantics (copies are deep, through clone).
class EmbeddedSlot {
public:
    EmbeddedSlot() = default;
    EmbeddedSlot(const EmbeddedSlot& other) : record_(other.record_ ? other.record_->clone() : nullptr) {}
    EmbeddedSlot(EmbeddedSlot&&) noexcept = default;
    EmbeddedSlot& operator=(const EmbeddedSlot& other) {
        if (this != &other) {
            record_ = other.record_ ? other.record_->clone() : nullptr;
        }
        return *this;
    }
    EmbeddedSlot& operator=(EmbeddedSlot&&) noexcept = default;
    EmbeddedSlot& operator=(std::unique_ptr<EmbeddedRecord> record) {
        record_ = std::move(record);
        return *this;
    }
    EmbeddedRecord* get() const { return record_.get(); }
    explicit operator bool() const { return record_ != nullptr; }
    void reset() { record_.reset(); }

private:
    std::unique_ptr<EmbeddedRecord> record_;
};

// The record classes of a polymorphic field, by type id.
struct PolyRow {
    int32_t type;
    const FieldShape* shape;
};

struct PolyTable {
    const char* name;
    std::span<const PolyRow> rows;
    // The class of a type id, or null.
    const FieldShape* find(int32_t type) const;
};

struct Field {
    const char* name;
    Wire wire;
    int64_t defaultValue = 0;        // ints, bools, longs; -1 style defaults
    const FieldShape* shape = nullptr;    // nested records
    const FieldShape* alt = nullptr;      // Choice: the record when the flag is false
    const PolyTable* poly = nullptr; // Poly, PolyList
    bool nullable = true;            // lists: whether -1 (none) travels
    int8_t ref = -1;                 // VarIntIfPositive: the index of the count field; Row: its table
    bool secret = false;             // never printed by toString (credentials, tokens)
    const EmbeddedCodec* codec = nullptr; // Embedded
    bool rowByKey = false;           // Row, RowList: toString shows the row's text key instead of its name
};

// A shape may refuse values that decoded well (a side or seat out of range): false fails the stream.
using ShapeCheck = bool (*)(const FieldRecord& record);

struct FieldShape {
    const char* name;
    std::span<const Field> fields;
    ShapeCheck check = nullptr;
};

// The value of one field. Which members are used depends on the field's Wire kind.
struct FieldValue {
    int64_t number = 0;               // ints, bools, longs, rows (GlobalId), Choice's flag
    LongId id;                        // Id, CompactId, OptId
    bool present = false;             // Text, OptId, Bytes, OptRecord, lists (none vs. empty)
    String text;                      // Text, String
    std::vector<char> bytes;          // Bytes, RawTail
    std::vector<int32_t> ints;        // IntList, RowList, RowList8, IntList8
    std::vector<FieldRecord> records; // Record/OptRecord/Choice/Poly: one; lists: the elements
    EmbeddedSlot embedded;            // Embedded: always holds a record after reset
};

class FieldRecord {
public:
    FieldRecord() = default;
    explicit FieldRecord(const FieldShape& shape, int32_t polyType = 0) { reset(shape, polyType); }

    // Every field at its default: numbers at their defaults, texts none (or empty), lists none, nested
    // always-present records at their own defaults.
    void reset(const FieldShape& shape, int32_t polyType = 0);
    void reset() {
        if (shape_ != nullptr) {
            reset(*shape_, polyType_);
        }
    }

    void encode(ChecksumSink& stream) const;
    // Reads a record of the current shape from the stream's position; false (stream failed, record back
    // at its defaults) on any read error, unknown polymorphic type or refused value.
    bool decode(ByteStream& stream);

    // One line for logs: "Shape{field=value, ...}" with every field in shape order, secret fields hidden.
    // Numbers in decimal, booleans as "true" / "false", ids through formatLongId, rows by name (or text
    // key), nested records by their own text; a list puts kListSeparator after every element; an absent
    // value is "null".
    String toString() const;
    bool operator==(const FieldRecord& other) const;

    const FieldShape* shape() const { return shape_; }
    int32_t polyType() const { return polyType_; }
    std::vector<FieldValue>& values() { return values_; }
    const std::vector<FieldValue>& values() const { return values_; }

    // Field access by name; an unknown name is reported and answers a scratch value.
    int32_t indexOf(const char* name) const;
    FieldValue& at(const char* name);
    const FieldValue& at(const char* name) const;
    int64_t number(const char* name) const { return at(name).number; }
    void setNumber(const char* name, int64_t value) { at(name).number = value; }
    // The record of a Record/OptRecord/Choice/Poly field (creating it for the optional kinds).
    FieldRecord& record(const char* name);
    // Appends a new element at its defaults to a List/List32/PolyList field (type for PolyList).
    FieldRecord& append(const char* name, int32_t polyType = 0);
    void setText(const char* name, const String& text);
    void setId(const char* name, const LongId& id);

private:
    void decodeFields(ByteStream& stream, int depth);
    friend void decodeRecordInto(FieldRecord& record, ByteStream& stream, int depth);

    const FieldShape* shape_ = nullptr;
    int32_t polyType_ = 0;
    std::vector<FieldValue> values_;
};

// The smallest number of bytes that a record of the shape takes on the wire (booleans count as 0).
int32_t minimumWireBytes(const FieldShape& shape);

// Lists longer than this are refused whatever the body holds.
constexpr int32_t kMaxFieldListCount = 100'000;

// Field builders for the tables: name and default.
namespace fields {
constexpr Field varInt(const char* name, int64_t def = 0) { return {name, Wire::VarInt, def}; }
constexpr Field int32(const char* name, int64_t def = 0) { return {name, Wire::Int32, def}; }
constexpr Field int8(const char* name, int64_t def = 0) { return {name, Wire::Int8, def}; }
constexpr Field boolean(const char* name, bool def = false) { return {name, Wire::Bool, def ? 1 : 0}; }
constexpr Field int64(const char* name, int64_t def = 0) { return {name, Wire::Long, def}; }
constexpr Field varLong(const char* name, int64_t def = 0) { return {name, Wire::VarLong, def}; }
constexpr Field text(const char* name) { return {name, Wire::Text}; }
constexpr Field secretText(const char* name) {
    Field f{name, Wire::Text};
    f.secret = true;
    return f;
}
constexpr Field string(const char* name) { return {name, Wire::String}; }
constexpr Field secretString(const char* name) {
    Field f{name, Wire::String};
    f.secret = true;
    return f;
}
constexpr Field row(const char* name) { return {name, Wire::Row}; }
// A row that toString shows by its text key.
constexpr Field rowKey(const char* name) {
    Field f{name, Wire::Row};
    f.rowByKey = true;
    return f;
}
// A row that must be of `table`: a row of another table reads as no row.
constexpr Field rowOfTable(const char* name, int8_t table) {
    return {name, Wire::Row, 0, nullptr, nullptr, nullptr, true, table};
}
constexpr Field id(const char* name) { return {name, Wire::Id}; }
constexpr Field compactId(const char* name, int64_t def = 0) { return {name, Wire::CompactId, def}; }
constexpr Field optId(const char* name) { return {name, Wire::OptId}; }
constexpr Field bytes(const char* name) { return {name, Wire::Bytes}; }
constexpr Field secretBytes(const char* name) {
    Field f{name, Wire::Bytes};
    f.secret = true;
    return f;
}
constexpr Field record(const char* name, const FieldShape& shape) { return {name, Wire::Record, 0, &shape}; }
constexpr Field optRecord(const char* name, const FieldShape& shape) { return {name, Wire::OptRecord, 0, &shape}; }
constexpr Field choice(const char* name, const FieldShape& whenTrue, const FieldShape& whenFalse) {
    return {name, Wire::Choice, 0, &whenTrue, &whenFalse};
}
constexpr Field list(const char* name, const FieldShape& shape, bool nullable = true) {
    return {name, Wire::List, 0, &shape, nullptr, nullptr, nullable};
}
// A list whose elements are of `alt` when the int field `kindField` holds altKind, else of `shape` (the
// kind itself is not on the wire).
constexpr Field listByKind(const char* name, const FieldShape& shape, const FieldShape& alt, int8_t kindField,
                           int64_t altKind) {
    return {name, Wire::List, altKind, &shape, &alt, nullptr, true, kindField};
}
constexpr Field list32(const char* name, const FieldShape& shape, bool nullable = true) {
    return {name, Wire::List32, 0, &shape, nullptr, nullptr, nullable};
}
constexpr Field intList(const char* name, bool nullable = true) {
    return {name, Wire::IntList, 0, nullptr, nullptr, nullptr, nullable};
}
constexpr Field rowList(const char* name) { return {name, Wire::RowList, 0, nullptr, nullptr, nullptr, false}; }
constexpr Field rowList8(const char* name) { return {name, Wire::RowList8, 0, nullptr, nullptr, nullptr, false}; }
constexpr Field intList8(const char* name) { return {name, Wire::IntList8, 0, nullptr, nullptr, nullptr, false}; }
constexpr Field poly(const char* name, const PolyTable& table) {
    return {name, Wire::Poly, 0, nullptr, nullptr, &table, false};
}
constexpr Field polyList(const char* name, const PolyTable& table) {
    return {name, Wire::PolyList, 0, nullptr, nullptr, &table, true};
}
constexpr Field varIntIfPositive(const char* name, int8_t countField) {
    return {name, Wire::VarIntIfPositive, 0, nullptr, nullptr, nullptr, true, countField};
}
constexpr Field boolIfPositive(const char* name, int8_t countField) {
    return {name, Wire::BoolIfPositive, 0, nullptr, nullptr, nullptr, true, countField};
}
constexpr Field rawTail(const char* name) { return {name, Wire::RawTail}; }
constexpr Field embedded(const char* name, const EmbeddedCodec& codec) {
    Field f{name, Wire::Embedded};
    f.codec = &codec;
    return f;
}
} // namespace fields

} // namespace ql
