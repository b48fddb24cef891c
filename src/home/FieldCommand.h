#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "core/String.h"
#include "home/Command.h"

namespace ql {

class GameData;

// How one field of a command travels.
enum class FieldKind : uint8_t {
    kBase,               // the base fields of the command (and, for a server command, its server value first)
    kVarInt,             // writeVarInt
    kInt32,              // writeInt
    kInt8,               // writeInt8 (-128..127)
    kUByte,              // writeByte, read back as 0..255
    kBool,               // writeBoolean (packed bit)
    kString,             // writeString; at most `limit` bytes on reading (a longer one is logged and read as empty)
    kStringRef,          // writeStringReference (null as length -1)
    kPresentString,      // a presence bool, then writeStringReference when present
    kRow,                // writeDataReference; `limit` > 0 restricts the row to that table (another reads as none)
    kBoxedVarInt,        // an owned int: always written as a varint (0 when absent), always present once read
    kOptionalRecord,     // a presence bool, then the record
    kRecordList,         // a varint count (a negative count reads as none), then the records
    kOptionalRecordList, // the varint -1 for none, else a count and the records
};

// An owned record carried by a command: a small polymorphic box around the record of the home model.
class CommandRecord {
public:
    virtual ~CommandRecord() = default;
    virtual void encode(ChecksumSink& stream) const = 0;
    // Reads the record; a record that cannot be read sets the stream's failure.
    virtual void decode(ByteStream& stream) = 0;
};

using CommandRecordCreator = std::unique_ptr<CommandRecord> (*)();

// A record of type T with encode / decode members, boxed.
template <typename T>
class CommandRecordOf final : public CommandRecord {
public:
    CommandRecordOf() : value(std::make_unique<T>()) {}
    void encode(ChecksumSink& stream) const override { value->encode(stream); }
    void decode(ByteStream& stream) override { value->decode(stream); }
    std::unique_ptr<T> value;
};

template <typename T>
std::unique_ptr<CommandRecord> createRecordOf() {
    return std::make_unique<CommandRecordOf<T>>();
}

// One row of a command's field table. name is the field's JSON member; initial its value after reset (for
// number and bool fields).
struct CommandField {
    FieldKind kind;
    const char* name;
    int32_t initial = 0;
    int32_t limit = 0;                       // kString: byte limit; kRow: table restriction
    CommandRecordCreator record = nullptr;   // record kinds
};

// The value of one field. Only the member that the field's kind uses is set.
struct CommandFieldValue {
    int32_t number = 0;
    const GameData* row = nullptr;
    std::unique_ptr<String> text;
    std::unique_ptr<CommandRecord> record;           // kOptionalRecord, kBoxedVarInt (as presence)
    std::unique_ptr<std::vector<std::unique_ptr<CommandRecord>>> records; // the list kinds
    bool present = false;                            // kBoxedVarInt
};

// A command described by a table of fields: one generic path writes, reads, resets and gives the JSON form
// of every field, so that a class is its table, its type id and its execute.
//
// Byte form: the fields in table order; the base fields go where the table has its kBase row, or first
// when it has none. JSON form: the four base members, then (for a server command) the server value, then one
// member per number, bool, row (its global id, 0 for none) and text field. Records travel only in bytes.
// Reading JSON leaves a field whose member is missing unchanged, silently: forms stored before a field
// existed still read.
class FieldCommand : public Command {
public:
    static constexpr int kMaxFields = 14;

    ~FieldCommand() override;

    void reset() override;
    void encode(ChecksumSink& stream) const override;
    void decode(ByteStream& stream) override;
    std::unique_ptr<JsonObject> toJson() const override;
    void fromJson(const JsonObject& payload) override;

    std::span<const CommandField> getFields() const { return fields_; }

    int32_t getInt(int field) const { return values_[field].number; }
    void setInt(int field, int32_t value) { values_[field].number = value; }
    bool getBool(int field) const { return values_[field].number != 0; }
    void setBool(int field, bool value) { values_[field].number = value ? 1 : 0; }
    const GameData* getRow(int field) const { return values_[field].row; }
    void setRow(int field, const GameData* row) { values_[field].row = row; }
    const String* getText(int field) const { return values_[field].text.get(); }
    void setText(int field, std::unique_ptr<String> text) { values_[field].text = std::move(text); }
    // Hands the text over (null when none); the field becomes null.
    std::unique_ptr<String> takeText(int field) { return std::move(values_[field].text); }
    bool hasBox(int field) const { return values_[field].present; }
    void setBox(int field, bool present, int32_t value = 0) {
        values_[field].present = present;
        values_[field].number = present ? value : 0;
    }
    // The record of an optional-record field, null when absent.
    template <typename T>
    T* getRecord(int field) const {
        auto* box = static_cast<CommandRecordOf<T>*>(values_[field].record.get());
        return box != nullptr ? box->value.get() : nullptr;
    }
    // Hands the record over; the command no longer owns it.
    template <typename T>
    std::unique_ptr<T> takeRecord(int field) {
        auto* box = static_cast<CommandRecordOf<T>*>(values_[field].record.get());
        std::unique_ptr<T> value = box != nullptr ? std::move(box->value) : nullptr;
        values_[field].record.reset();
        return value;
    }
    template <typename T>
    void setRecord(int field, std::unique_ptr<T> value) {
        if (value == nullptr) {
            values_[field].record.reset();
            return;
        }
        auto box = std::make_unique<CommandRecordOf<T>>();
        box->value = std::move(value);
        values_[field].record = std::move(box);
    }
    // Boxed record of an optional-record field (null: absent).
    void setRecordBox(int field, std::unique_ptr<CommandRecord> record) { values_[field].record = std::move(record); }
    const CommandRecord* getRecordBox(int field) const { return values_[field].record.get(); }
    // The records of a list field, null when there is no list.
    std::vector<std::unique_ptr<CommandRecord>>* getRecords(int field) const { return values_[field].records.get(); }
    // Makes (or empties) the list of a list field.
    std::vector<std::unique_ptr<CommandRecord>>& makeRecords(int field);

protected:
    explicit FieldCommand(std::span<const CommandField> fields);

    // The base fields: Command's four, and the server value before them in a server command.
    virtual void encodeBase(ChecksumSink& stream) const { Command::encode(stream); }
    virtual void decodeBase(ByteStream& stream) { Command::decode(stream); }
    virtual void addBaseJson(JsonObject& /*object*/) const {}
    virtual void readBaseJson(const JsonObject& payload) { Command::fromJson(payload); }

private:
    void encodeField(ChecksumSink& stream, int field) const;
    void decodeField(ByteStream& stream, int field);
    void resetField(int field);

    std::span<const CommandField> fields_;
    std::array<CommandFieldValue, kMaxFields> values_;
};

// The base of the commands the server orders (type ids 200..499): a server value, written before the base
// fields of Command wherever the table puts its kBase row.
class ServerCommand : public FieldCommand {
public:
    void reset() override;
    int32_t getServerValue() const { return serverValue_; }
    void setServerValue(int32_t value) { serverValue_ = value; }
    // A query that every server command answers with false (no class replaces it).
    virtual bool serverFlagQuery() const { return false; }

protected:
    explicit ServerCommand(std::span<const CommandField> fields) : FieldCommand(fields) {}
    void encodeBase(ChecksumSink& stream) const override;
    void decodeBase(ByteStream& stream) override;
    void addBaseJson(JsonObject& object) const override;
    void readBaseJson(const JsonObject& payload) override;

private:
    int32_t serverValue_ = -1;
};

// A field command of a fixed type id whose table is a static member of the class.
//   class MyCommand final : public TableCommand<MyCommand, 512> { static constexpr CommandField kFields[] ...
template <typename Self, int32_t TypeId, typename Base = FieldCommand>
class TableCommand : public Base {
public:
    static constexpr int32_t kType = TypeId;
    TableCommand() : Base(std::span<const CommandField>(Self::kFields)) { Base::reset(); }
    int getType() const override { return TypeId; }
};

// A command that the client only carries: it is sent, decoded and copied, and its execution changes
// nothing here (the server applies it).
template <typename Self, int32_t TypeId, typename Base = FieldCommand>
class CarriedCommand : public TableCommand<Self, TypeId, Base> {
public:
    int execute(HomeLogic& /*logic*/, int /*mode*/, int /*reserved*/) override { return 0; }
};

} // namespace ql
