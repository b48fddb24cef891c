/*
 * Writes, reads and resets a command from a list of field descriptions, so that a command states
 * its fields instead of coding each one. fields_ and values_ run in parallel: entry i of one
 * describes entry i of the other. Field order is the wire order, and encodeField and decodeField
 * must treat a kind alike or the reader loses its place. The base part goes first unless a kBase
 * field gives it another place. JSON covers numbers, rows and texts by field name, and
 * ServerCommand adds one value to the base part in both forms.
 */
#include "home/FieldCommand.h"

#include "core/ByteStream.h"
#include "core/ChecksumSink.h"
#include "core/Log.h"
#include "data/GameData.h"
#include "data/JsonDataRows.h"
#include "home/CommandTexts.h"
#include "home/HomeWire.h"
#include "json/JsonNode.h"

namespace ql {

namespace texts = command_texts;

// The span does not own the descriptions, so they must outlive the command. The initial values are
// not applied here but in resetField.
FieldCommand::FieldCommand(std::span<const CommandField> fields) : fields_(fields) {
    if (fields_.size() > kMaxFields) {
        reportError(String::format(texts::kTooManyFields, static_cast<int>(fields_.size())));
        // Cutting the list keeps the loops over fields_ from indexing values_ beyond kMaxFields.
        // The extra fields are then neither written nor read.
        fields_ = fields_.first(kMaxFields);
    }
}

FieldCommand::~FieldCommand() = default;

void FieldCommand::resetField(int field) {
    CommandFieldValue& value = values_[field];
    // Rows and boxed numbers ignore the initial value of their description: a row does not use the
    // number, and an absent box has to read as 0 with present false.
    value.number = fields_[field].kind == FieldKind::kRow || fields_[field].kind == FieldKind::kBoxedVarInt
                       ? 0
                       : fields_[field].initial;
    value.row = nullptr;
    value.text.reset();
    value.record.reset();
    value.records.reset();
    value.present = false;
}

void FieldCommand::reset() {
    for (int i = 0; i < static_cast<int>(fields_.size()); ++i) {
        resetField(i);
    }
    Command::reset();
}

// Gives an empty list in either case: a missing one is created, an existing one loses its records,
// which are destroyed. The reference is good until the field is reset or decoded again.
std::vector<std::unique_ptr<CommandRecord>>& FieldCommand::makeRecords(int field) {
    auto& list = values_[field].records;
    if (list == nullptr) {
        list = std::make_unique<std::vector<std::unique_ptr<CommandRecord>>>();
    }
    list->clear();
    return *list;
}

// The first loop only looks for a kBase field. Fields {number, kBase} are written as number then
// base, while {number} alone is written as base then number.
void FieldCommand::encode(ChecksumSink& stream) const {
    bool baseWritten = false;
    for (const CommandField& field : fields_) {
        baseWritten = baseWritten || field.kind == FieldKind::kBase;
    }
    if (!baseWritten) {
        encodeBase(stream);
    }
    for (int i = 0; i < static_cast<int>(fields_.size()); ++i) {
        encodeField(stream, i);
    }
}

// Makes the same kBase test as encode, so the base part is expected where encode puts it. Reading
// stops at the first failure and the later fields keep their earlier values, so a reused command
// should be reset first.
void FieldCommand::decode(ByteStream& stream) {
    bool hasBase = false;
    for (const CommandField& field : fields_) {
        hasBase = hasBase || field.kind == FieldKind::kBase;
    }
    if (!hasBase) {
        decodeBase(stream);
    }
    for (int i = 0; i < static_cast<int>(fields_.size()) && !stream.hasFailed(); ++i) {
        decodeField(stream, i);
    }
}

void FieldCommand::encodeField(ChecksumSink& stream, int i) const {
    const CommandField& field = fields_[i];
    const CommandFieldValue& value = values_[i];
    switch (field.kind) {
    case FieldKind::kBase:
        encodeBase(stream);
        break;
    case FieldKind::kVarInt:
    case FieldKind::kBoxedVarInt: // an absent box is written as 0, so that the reader stays in step
        stream.writeVarInt(value.number);
        break;
    case FieldKind::kInt32:
        stream.writeInt(value.number);
        break;
    case FieldKind::kInt8:
        stream.writeInt8(value.number);
        break;
    case FieldKind::kUByte:
        // Keeps the low eight bits: 300 is written as 44, and -1 as 255, which is read back as
        // 255.
        stream.writeByte(value.number & 0xff);
        break;
    case FieldKind::kBool:
        stream.writeBoolean(value.number != 0);
        break;
    case FieldKind::kString:
        // A missing text is written as an empty one and therefore comes back as an empty text, not
        // as null.
        stream.writeString(value.text != nullptr ? *value.text : String());
        break;
    case FieldKind::kStringRef:
        stream.writeStringReference(value.text.get());
        break;
    case FieldKind::kPresentString:
        // The flag tells the reader whether a reference follows, so absence survives the round
        // trip.
        stream.writeBoolean(value.text != nullptr);
        if (value.text != nullptr) {
            stream.writeStringReference(value.text.get());
        }
        break;
    case FieldKind::kRow:
        stream.writeDataReference(value.row);
        break;
    case FieldKind::kOptionalRecord:
        stream.writeBoolean(value.record != nullptr);
        if (value.record != nullptr) {
            value.record->encode(stream);
        }
        break;
    case FieldKind::kRecordList:
    case FieldKind::kOptionalRecordList:
        if (value.records == nullptr) {
            // A missing plain list is written as 0 and comes back as an empty list; a missing
            // optional list is written as -1 and comes back as null.
            stream.writeVarInt(field.kind == FieldKind::kRecordList ? 0 : -1);
            break;
        }
        stream.writeVarInt(static_cast<int32_t>(value.records->size()));
        // The list must not hold null records, as each one is used directly and the count is
        // already written.
        for (const auto& record : *value.records) {
            record->encode(stream);
        }
        break;
    }
}

void FieldCommand::decodeField(ByteStream& stream, int i) {
    const CommandField& field = fields_[i];
    CommandFieldValue& value = values_[i];
    switch (field.kind) {
    case FieldKind::kBase:
        decodeBase(stream);
        break;
    case FieldKind::kVarInt:
        value.number = stream.readVarInt();
        break;
    case FieldKind::kBoxedVarInt:
        value.number = stream.readVarInt();
        // Set for a written 0 as well, so a box that was absent when encoded is present after
        // decoding.
        value.present = true;
        break;
    case FieldKind::kInt32:
        value.number = stream.readInt();
        break;
    case FieldKind::kInt8:
        value.number = stream.readInt8();
        break;
    case FieldKind::kUByte:
        value.number = stream.readUnsignedByte();
        break;
    case FieldKind::kBool:
        value.number = stream.readBoolean() ? 1 : 0;
        break;
    case FieldKind::kString: {
        // For texts the limit is a maximum for the read, with kMaxText standing in when it is not
        // positive. For rows the same member is a table id.
        const int32_t limit = field.limit > 0 ? field.limit : home_wire::kMaxText;
        value.text = std::make_unique<String>(stream.readString(limit));
        break;
    }
    case FieldKind::kStringRef:
        value.text = stream.readStringPointer(home_wire::kMaxText);
        break;
    case FieldKind::kPresentString:
        // Cleared first, so that a false flag leaves null and not the text of an earlier decode.
        value.text.reset();
        if (stream.readBoolean()) {
            value.text = stream.readStringPointer(home_wire::kMaxText);
        }
        break;
    case FieldKind::kRow:
        value.row = field.limit > 0 ? stream.readDataReferenceOfTable(field.limit) : stream.readDataReference();
        break;
    case FieldKind::kOptionalRecord:
        value.record.reset();
        // The failure test keeps a flag from a broken stream from creating a record. If the
        // record's own decode fails, the record stays in place partly read.
        if (stream.readBoolean() && !stream.hasFailed()) {
            value.record = field.record();
            value.record->decode(stream);
        }
        break;
    case FieldKind::kRecordList:
    case FieldKind::kOptionalRecordList: {
        // The old list goes before the count is read, so a negative count leaves null, the absent
        // form of an optional list.
        value.records.reset();
        // Every record takes at least one byte, so the count can never ask for more than remains.
        const int32_t count = home_wire::readCount(stream);
        if (count < 0) {
            break;
        }
        auto& list = makeRecords(i);
        list.reserve(static_cast<size_t>(count));
        for (int32_t n = 0; n < count && !stream.hasFailed(); ++n) {
            // The record joins the list before it is decoded, so the list owns it at once; after a
            // failure the last record may be partly read.
            list.push_back(field.record());
            list.back()->decode(stream);
        }
        break;
    }
    }
}

// Base parts, records and record lists take the default branch and do not appear under their field
// names.
std::unique_ptr<JsonObject> FieldCommand::toJson() const {
    std::unique_ptr<JsonObject> object = Command::toJson();
    addBaseJson(*object);
    for (int i = 0; i < static_cast<int>(fields_.size()); ++i) {
        const CommandField& field = fields_[i];
        const CommandFieldValue& value = values_[i];
        switch (field.kind) {
        case FieldKind::kVarInt:
        case FieldKind::kInt32:
        case FieldKind::kInt8:
        case FieldKind::kUByte:
        case FieldKind::kBool:
        case FieldKind::kBoxedVarInt:
            // The present flag is not written: an absent box appears as 0 and fromJson then marks
            // it present.
            object->add(field.name, new JsonNumber(value.number));
            break;
        case FieldKind::kRow:
            // No row is written as 0, so the key is there either way, whereas a missing text
            // leaves its key out.
            object->add(field.name, new JsonNumber(value.row != nullptr ? value.row->getGlobalId() : 0));
            break;
        case FieldKind::kString:
        case FieldKind::kStringRef:
        case FieldKind::kPresentString:
            if (value.text != nullptr) {
                object->add(field.name, new JsonString(*value.text));
            }
            break;
        default:
            break;
        }
    }
    return object;
}

// A key that is missing or of another type leaves the field as it was, so calling reset first
// makes such fields fall back to their initial values.
void FieldCommand::fromJson(const JsonObject& payload) {
    readBaseJson(payload);
    for (int i = 0; i < static_cast<int>(fields_.size()); ++i) {
        const CommandField& field = fields_[i];
        CommandFieldValue& value = values_[i];
        switch (field.kind) {
        case FieldKind::kVarInt:
        case FieldKind::kInt32:
        case FieldKind::kInt8:
        case FieldKind::kUByte:
        case FieldKind::kBool:
        case FieldKind::kBoxedVarInt:
            if (const JsonNumber* number = payload.getNumber(field.name); number != nullptr) {
                value.number = number->getInt();
                // Only boxed numbers gain the present flag here; for the other kinds it is left
                // unchanged.
                value.present = value.present || field.kind == FieldKind::kBoxedVarInt;
            }
            break;
        case FieldKind::kRow:
            if (payload.getNumber(field.name) != nullptr) {
                value.row = getDataRow(payload, field.name);
                // A positive limit is the table the row must belong to. A row of another table
                // becomes null, and the earlier row is lost as well.
                if (value.row != nullptr && field.limit > 0 && value.row->getTableId() != field.limit) {
                    value.row = nullptr;
                }
            }
            break;
        case FieldKind::kString:
        case FieldKind::kStringRef:
        case FieldKind::kPresentString:
            // A text node without a value is treated like a missing key and keeps the earlier
            // text.
            if (const JsonString* text = payload.getString(field.name); text != nullptr && text->hasValue()) {
                value.text = std::make_unique<String>(text->text());
            }
            break;
        default:
            break;
        }
    }
}

void ServerCommand::reset() {
    serverValue_ = -1;
    FieldCommand::reset();
}

// The server value goes before the Command part, and decodeBase reads in that same order; both
// must change together.
void ServerCommand::encodeBase(ChecksumSink& stream) const {
    stream.writeVarInt(serverValue_);
    Command::encode(stream);
}

void ServerCommand::decodeBase(ByteStream& stream) {
    serverValue_ = stream.readVarInt();
    Command::decode(stream);
}

void ServerCommand::addBaseJson(JsonObject& object) const {
    object.add(texts::kServerValueKey, new JsonNumber(serverValue_));
}

// Without the key the value stays as it was, which after reset is -1.
void ServerCommand::readBaseJson(const JsonObject& payload) {
    FieldCommand::readBaseJson(payload);
    if (const JsonNumber* number = payload.getNumber(texts::kServerValueKey); number != nullptr) {
        serverValue_ = number->getInt();
    }
}

} // namespace ql
