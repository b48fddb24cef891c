#include "net/FieldTable.h"

#include <cinttypes>
#include <cstring>

#include "core/ByteStream.h"
#include "core/ChecksumSink.h"
#include "core/DataReference.h"
#include "core/Log.h"
#include "core/StringBuilder.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "net/WireHelpers.h"

namespace ql {

namespace {

// A text whose length is above the limit but whose bytes are all there reads as none: its length and bytes
// are passed over so that the fields after it read on. False (nothing read) for every other length, which
// the text reader then takes as usual (a length past the data fails the stream).
bool passOverlongText(ByteStream& stream) {
    const int32_t left = stream.getRemainingBytes();
    if (left < 4) {
        return false;
    }
    const auto* at = reinterpret_cast<const unsigned char*>(stream.getData() + stream.getPosition());
    const int32_t length = static_cast<int32_t>((uint32_t{at[0]} << 24) | (uint32_t{at[1]} << 16) |
                                                (uint32_t{at[2]} << 8) | uint32_t{at[3]});
    if (length <= kMaxStringLength || length > left - 4) {
        return false;
    }
    debugLog(String::format("field table: a text of %d bytes (more than %d) read as none", length, kMaxStringLength));
    stream.readIntRaw();
    stream.seek(stream.getPosition() + length, 0, stream.getSeparateBitIndex(), stream.getSeparateByteOffset());
    return true;
}

// Shapes never nest themselves, but a table mistake must not recurse without end.
constexpr int kMaxDepth = 16;

bool isListKind(Wire wire) {
    return wire == Wire::List || wire == Wire::List32 || wire == Wire::PolyList;
}

void resetValue(FieldValue& value, const Field& field) {
    value.number = field.wire == Wire::List ? 0 : field.defaultValue;
    value.id = LongId{};
    value.present = false;
    value.text.clearToEmpty();
    value.bytes.clear();
    value.ints.clear();
    value.records.clear();
    value.embedded.reset();
    switch (field.wire) {
    case Wire::Embedded:
        if (field.codec != nullptr) {
            value.embedded = field.codec->create();
        }
        value.present = true;
        break;
    case Wire::CompactId:
        // A default of -1 means the id -1/-1 (a request built without a player).
        value.id = LongId(static_cast<int32_t>(field.defaultValue), static_cast<int32_t>(field.defaultValue));
        value.number = 0;
        break;
    case Wire::Record:
        value.records.emplace_back(*field.shape);
        value.present = true;
        break;
    case Wire::Choice:
        value.records.emplace_back(field.defaultValue != 0 ? *field.shape : *field.alt);
        break;
    case Wire::List:
    case Wire::List32:
    case Wire::PolyList:
    case Wire::IntList:
    case Wire::RowList:
    case Wire::RowList8:
    case Wire::IntList8:
        // A list that cannot be absent on the wire exists from the start.
        value.present = !field.nullable;
        break;
    default:
        break;
    }
}

void writeRecords(ChecksumSink& stream, const FieldValue& value, const Field& field) {
    for (const FieldRecord& item : value.records) {
        if (field.wire == Wire::PolyList) {
            stream.writeVarInt(item.polyType());
        }
        item.encode(stream);
    }
}

void writeCount(ChecksumSink& stream, const Field& field, const FieldValue& value, int32_t count) {
    const bool none = field.nullable && !value.present;
    if (field.wire == Wire::List32) {
        stream.writeInt(none ? -1 : count);
    } else {
        stream.writeVarInt(none ? -1 : count);
    }
}

// Reads a list count: -1 is none, and so is any other negative count of a field that may be none; a
// negative count of a field that may not, and counts that the remaining bytes cannot hold, fail the
// stream. Answers the count, or -1 for none.
int32_t readCount(ByteStream& stream, const Field& field, int32_t minBytesEach) {
    const int32_t count = field.wire == Wire::List32 ? stream.readInt() : stream.readVarInt();
    if (stream.hasFailed()) {
        return -1;
    }
    if (count == -1 || (count < 0 && field.nullable)) {
        return -1;
    }
    if (count < 0 || count > kMaxFieldListCount) {
        wire::failStream(stream);
        return -1;
    }
    // Elements of booleans only may pack eight to a byte.
    const int64_t needed = minBytesEach > 0 ? static_cast<int64_t>(count) * minBytesEach : count / 8;
    if (needed > stream.getRemainingBytes()) {
        wire::failStream(stream);
        return -1;
    }
    return count;
}

int32_t minimumFieldBytes(const Field& field, int depth) {
    if (depth > kMaxDepth) {
        return 0;
    }
    switch (field.wire) {
    case Wire::VarInt:
    case Wire::Int8:
    case Wire::RowList8:
    case Wire::IntList8:
    case Wire::Row:
    case Wire::VarLong:
    case Wire::List:
    case Wire::IntList:
    case Wire::RowList:
    case Wire::Poly:
    case Wire::PolyList:
        return 1;
    case Wire::Int32:
    case Wire::Text:
    case Wire::String:
    case Wire::Bytes:
    case Wire::List32:
        return 4;
    case Wire::Long:
    case Wire::Id:
        return 8;
    case Wire::CompactId:
        return 2;
    case Wire::Embedded:
        return field.codec != nullptr ? field.codec->minimumBytes : 0;
    case Wire::Record: {
        int32_t total = 0;
        for (const Field& inner : field.shape->fields) {
            total += minimumFieldBytes(inner, depth + 1);
        }
        return total;
    }
    default:
        return 0;
    }
}

// The bytes of an embedded record (a fresh one of the codec when the slot is empty).
std::vector<char> embeddedBytes(const Field& field, const FieldValue& value) {
    ByteStream out(64);
    if (value.embedded) {
        value.embedded.get()->encode(out);
    } else if (field.codec != nullptr) {
        field.codec->create()->encode(out);
    }
    return std::vector<char>(out.getData(), out.getData() + out.getLength());
}

const FieldValue& scratchValue() {
    static const FieldValue empty;
    return empty;
}

// Equal as the wire sees them: only the members that the field's kind uses are compared.
bool sameValue(const Field& field, const FieldValue& a, const FieldValue& b) {
    switch (field.wire) {
    case Wire::Text:
        return a.present == b.present && (!a.present || a.text.view() == b.text.view());
    case Wire::String:
        return a.text.view() == b.text.view();
    case Wire::Id:
    case Wire::CompactId:
        return a.id == b.id;
    case Wire::OptId:
        return a.present == b.present && (!a.present || a.id == b.id);
    case Wire::Bytes:
        return a.present == b.present && a.bytes == b.bytes;
    case Wire::RawTail:
        return a.bytes == b.bytes;
    case Wire::Embedded:
        return embeddedBytes(field, a) == embeddedBytes(field, b);
    case Wire::Record:
    case Wire::Poly:
        return a.records == b.records;
    case Wire::OptRecord: {
        const bool hasA = a.present && !a.records.empty();
        const bool hasB = b.present && !b.records.empty();
        return hasA == hasB && (!hasA || a.records.front() == b.records.front());
    }
    case Wire::Choice:
        return (a.number != 0) == (b.number != 0) && a.records == b.records;
    case Wire::List:
    case Wire::List32:
    case Wire::PolyList:
        return (!field.nullable || a.present == b.present) && a.records == b.records;
    case Wire::IntList:
    case Wire::RowList:
    case Wire::RowList8:
    case Wire::IntList8:
        return (!field.nullable || a.present == b.present) && a.ints == b.ints;
    case Wire::Bool:
    case Wire::BoolIfPositive:
        return (a.number != 0) == (b.number != 0);
    default:
        return a.number == b.number;
    }
}


} // namespace

const FieldShape* PolyTable::find(int32_t type) const {
    for (const PolyRow& row : rows) {
        if (row.type == type) {
            return row.shape;
        }
    }
    return nullptr;
}

int32_t minimumWireBytes(const FieldShape& shape) {
    int32_t total = 0;
    for (const Field& field : shape.fields) {
        total += minimumFieldBytes(field, 0);
    }
    return total;
}

void FieldRecord::reset(const FieldShape& shape, int32_t polyType) {
    shape_ = &shape;
    polyType_ = polyType;
    values_.resize(shape.fields.size());
    for (size_t i = 0; i < values_.size(); ++i) {
        resetValue(values_[i], shape.fields[i]);
    }
}

void FieldRecord::encode(ChecksumSink& stream) const {
    if (shape_ == nullptr) {
        return;
    }
    for (size_t i = 0; i < values_.size(); ++i) {
        const Field& field = shape_->fields[i];
        const FieldValue& value = values_[i];
        switch (field.wire) {
        case Wire::VarInt:
            stream.writeVarInt(static_cast<int32_t>(value.number));
            break;
        case Wire::Int32:
            stream.writeInt(static_cast<int32_t>(value.number));
            break;
        case Wire::Int8:
            stream.writeInt8(static_cast<int8_t>(value.number));
            break;
        case Wire::Bool:
            stream.writeBoolean(value.number != 0);
            break;
        case Wire::Long:
            stream.writeLong(value.number);
            break;
        case Wire::VarLong:
            stream.writeVarLong(value.number);
            break;
        case Wire::Text:
            stream.writeStringReference(value.present ? &value.text : nullptr);
            break;
        case Wire::String:
            stream.writeString(value.text);
            break;
        case Wire::Row:
            stream.writeGlobalId(static_cast<int32_t>(value.number));
            break;
        case Wire::Id:
            stream.writeLongId(value.id);
            break;
        case Wire::CompactId:
            stream.writeVarInt(value.id.high);
            stream.writeVarInt(value.id.low);
            break;
        case Wire::OptId:
            stream.writeBoolean(value.present);
            if (value.present) {
                stream.writeLongId(value.id);
            }
            break;
        case Wire::Bytes:
            if (value.present) {
                // An empty block is length 0, not none: never hand the writer a null pointer for it.
                static const char kNoBytes = 0;
                stream.writeBytes(value.bytes.empty() ? &kNoBytes : value.bytes.data(),
                                  static_cast<int32_t>(value.bytes.size()));
            } else {
                stream.writeBytes(nullptr, -1);
            }
            break;
        case Wire::Record:
            if (!value.records.empty()) {
                value.records.front().encode(stream);
            }
            break;
        case Wire::OptRecord: {
            const bool present = value.present && !value.records.empty();
            stream.writeBoolean(present);
            if (present) {
                value.records.front().encode(stream);
            }
            break;
        }
        case Wire::Choice: {
            const bool flag = value.number != 0;
            stream.writeBoolean(flag);
            if (!value.records.empty()) {
                value.records.front().encode(stream);
            } else {
                FieldRecord(flag ? *field.shape : *field.alt).encode(stream);
            }
            break;
        }
        case Wire::List:
        case Wire::List32:
        case Wire::PolyList:
            writeCount(stream, field, value, static_cast<int32_t>(value.records.size()));
            if (value.present || !field.nullable) {
                writeRecords(stream, value, field);
            }
            break;
        case Wire::IntList:
            writeCount(stream, field, value, static_cast<int32_t>(value.ints.size()));
            if (value.present || !field.nullable) {
                for (int32_t n : value.ints) {
                    stream.writeVarInt(n);
                }
            }
            break;
        case Wire::RowList:
            stream.writeVarInt(static_cast<int32_t>(value.ints.size()));
            for (int32_t n : value.ints) {
                stream.writeGlobalId(n);
            }
            break;
        case Wire::RowList8:
        case Wire::IntList8: {
            // The count is one signed byte: a longer list is reported and cut to its first 127 elements.
            size_t count = value.ints.size();
            if (count > 127) {
                reportError(String::format("field %s: %d elements, at most 127 travel", field.name,
                                           static_cast<int>(count)));
                count = 127;
            }
            stream.writeInt8(static_cast<int32_t>(count));
            for (size_t n = 0; n < count; ++n) {
                if (field.wire == Wire::RowList8) {
                    stream.writeGlobalId(value.ints[n]);
                } else {
                    stream.writeVarInt(value.ints[n]);
                }
            }
            break;
        }
        case Wire::Poly:
            if (!value.records.empty()) {
                stream.writeVarInt(value.records.front().polyType());
                value.records.front().encode(stream);
            } else {
                stream.writeVarInt(0);
            }
            break;
        case Wire::VarIntIfPositive:
            if (field.ref >= 0 && static_cast<size_t>(field.ref) < values_.size() && values_[field.ref].number > 0) {
                stream.writeVarInt(static_cast<int32_t>(value.number));
            }
            break;
        case Wire::BoolIfPositive:
            if (field.ref >= 0 && static_cast<size_t>(field.ref) < values_.size() && values_[field.ref].number > 0) {
                stream.writeBoolean(value.number != 0);
            }
            break;
        case Wire::Embedded:
            if (value.embedded) {
                value.embedded.get()->encode(stream);
            } else if (field.codec != nullptr) {
                field.codec->create()->encode(stream);
            }
            break;
        case Wire::RawTail:
            if (stream.isByteStream() && !value.bytes.empty()) {
                static_cast<ByteStream&>(stream).writeBytesRaw(value.bytes.data(),
                                                               static_cast<int32_t>(value.bytes.size()));
            }
            break;
        }
    }
}

bool FieldRecord::decode(ByteStream& stream) {
    if (shape_ == nullptr) {
        return false;
    }
    decodeRecordInto(*this, stream, 0);
    if (stream.hasFailed()) {
        reset();
        return false;
    }
    return true;
}

void decodeRecordInto(FieldRecord& record, ByteStream& stream, int depth) {
    record.reset();
    if (depth > kMaxDepth) {
        wire::failStream(stream);
        return;
    }
    record.decodeFields(stream, depth);
    if (!stream.hasFailed() && record.shape_->check != nullptr && !record.shape_->check(record)) {
        wire::failStream(stream);
    }
}

void FieldRecord::decodeFields(ByteStream& stream, int depth) {
    for (size_t i = 0; i < values_.size() && !stream.hasFailed(); ++i) {
        const Field& field = shape_->fields[i];
        FieldValue& value = values_[i];
        switch (field.wire) {
        case Wire::VarInt:
            value.number = stream.readVarInt();
            break;
        case Wire::Int32:
            value.number = stream.readInt();
            break;
        case Wire::Int8:
            value.number = stream.readInt8();
            break;
        case Wire::Bool:
            value.number = stream.readBoolean() ? 1 : 0;
            break;
        case Wire::Long:
            value.number = stream.readLong();
            break;
        case Wire::VarLong:
            value.number = stream.readVarLong();
            break;
        case Wire::Text: {
            if (passOverlongText(stream)) {
                value.present = false;
                break;
            }
            std::unique_ptr<String> text = stream.readStringPointer(kMaxStringLength);
            value.present = text != nullptr;
            if (text != nullptr) {
                value.text = std::move(*text);
            }
            break;
        }
        case Wire::String:
            value.text = stream.readString(kMaxStringLength);
            break;
        case Wire::Row:
            value.number = stream.readGlobalId();
            if (field.ref > 0 && value.number / kGlobalIdTableFactor != field.ref) {
                value.number = 0; // a row of another table than the field's is no row
            }
            break;
        case Wire::Id:
            stream.readLongId(value.id);
            break;
        case Wire::CompactId:
            stream.readIntPair(value.id);
            break;
        case Wire::OptId:
            value.present = stream.readBoolean();
            if (value.present) {
                stream.readLongId(value.id);
            }
            break;
        case Wire::Bytes: {
            const int32_t length = stream.readBytesLength();
            if (stream.hasFailed() || length == -1) {
                break;
            }
            if (length < 0 || length > kMaxStringLength || length > stream.getRemainingBytes()) {
                wire::failStream(stream);
                break;
            }
            std::unique_ptr<char[]> data = stream.readBytes(length, kMaxStringLength);
            if (data == nullptr && length > 0) {
                wire::failStream(stream);
                break;
            }
            value.bytes.assign(data.get(), data.get() + length);
            value.present = true;
            break;
        }
        case Wire::Record:
            decodeRecordInto(value.records.front(), stream, depth + 1);
            break;
        case Wire::OptRecord:
            value.present = stream.readBoolean();
            if (value.present && !stream.hasFailed()) {
                value.records.emplace_back(*field.shape);
                decodeRecordInto(value.records.back(), stream, depth + 1);
            }
            break;
        case Wire::Choice: {
            const bool flag = stream.readBoolean();
            value.number = flag ? 1 : 0;
            if (!stream.hasFailed()) {
                value.records.clear();
                value.records.emplace_back(flag ? *field.shape : *field.alt);
                decodeRecordInto(value.records.back(), stream, depth + 1);
            }
            break;
        }
        case Wire::List:
        case Wire::List32:
        case Wire::PolyList: {
            const int32_t each = field.wire == Wire::PolyList ? 1 : minimumWireBytes(*field.shape);
            const int32_t count = readCount(stream, field, each);
            if (stream.hasFailed() || count < 0) {
                break;
            }
            value.present = true;
            value.records.reserve(static_cast<size_t>(count));
            for (int32_t n = 0; n < count && !stream.hasFailed(); ++n) {
                if (field.wire == Wire::PolyList) {
                    const int32_t type = stream.readVarInt();
                    const FieldShape* shape = field.poly->find(type);
                    if (stream.hasFailed() || shape == nullptr) {
                        wire::failStream(stream);
                        break;
                    }
                    value.records.emplace_back(*shape, type);
                } else if (field.alt != nullptr && field.ref >= 0 && static_cast<size_t>(field.ref) < i &&
                           values_[static_cast<size_t>(field.ref)].number == field.defaultValue) {
                    value.records.emplace_back(*field.alt);
                } else {
                    value.records.emplace_back(*field.shape);
                }
                decodeRecordInto(value.records.back(), stream, depth + 1);
            }
            break;
        }
        case Wire::IntList:
        case Wire::RowList: {
            Field counted = field;
            counted.nullable = field.wire == Wire::IntList;
            const int32_t count = readCount(stream, counted, 1);
            if (stream.hasFailed() || count < 0) {
                break;
            }
            value.present = true;
            value.ints.reserve(static_cast<size_t>(count));
            for (int32_t n = 0; n < count && !stream.hasFailed(); ++n) {
                value.ints.push_back(field.wire == Wire::IntList ? stream.readVarInt() : stream.readGlobalId());
            }
            break;
        }
        case Wire::RowList8:
        case Wire::IntList8: {
            const int32_t count = stream.readInt8();
            if (stream.hasFailed()) {
                break;
            }
            if (count < 0 || count > stream.getRemainingBytes()) {
                wire::failStream(stream);
                break;
            }
            value.present = true;
            value.ints.reserve(static_cast<size_t>(count));
            for (int32_t n = 0; n < count && !stream.hasFailed(); ++n) {
                value.ints.push_back(field.wire == Wire::IntList8 ? stream.readVarInt() : stream.readGlobalId());
            }
            break;
        }
        case Wire::Poly: {
            const int32_t type = stream.readVarInt();
            const FieldShape* shape = field.poly->find(type);
            if (stream.hasFailed() || shape == nullptr) {
                wire::failStream(stream);
                break;
            }
            value.records.clear();
            value.records.emplace_back(*shape, type);
            decodeRecordInto(value.records.back(), stream, depth + 1);
            break;
        }
        case Wire::VarIntIfPositive:
            if (field.ref >= 0 && static_cast<size_t>(field.ref) < i && values_[field.ref].number > 0) {
                value.number = stream.readVarInt();
            }
            break;
        case Wire::BoolIfPositive:
            if (field.ref >= 0 && static_cast<size_t>(field.ref) < i && values_[field.ref].number > 0) {
                value.number = stream.readBoolean() ? 1 : 0;
            }
            break;
        case Wire::Embedded: {
            // A record refused by its own codec refuses the body.
            std::unique_ptr<EmbeddedRecord> inner = field.codec != nullptr ? field.codec->create() : nullptr;
            if (inner == nullptr || !inner->decode(stream) || stream.hasFailed()) {
                wire::failStream(stream);
                break;
            }
            value.embedded = std::move(inner);
            break;
        }
        case Wire::RawTail: {
            const int32_t rest = stream.getRemainingBytes();
            if (rest > 0) {
                const char* start = stream.getData() + stream.getPosition();
                value.bytes.assign(start, start + rest);
                stream.skip(rest);
            }
            break;
        }
        }
    }
}

namespace {

void appendRowData(StringBuilder& out, const GameData* row, bool byKey) {
    if (row == nullptr) {
        out.append(field_text::kNull);
        return;
    }
    out.append(byKey ? row->getTextKey() : row->getName());
}

void appendRow(StringBuilder& out, int64_t globalId, bool byKey) {
    appendRowData(out, globalId != 0 ? DataTables::findRowByGlobalId(static_cast<int32_t>(globalId)) : nullptr,
                  byKey);
}

// The label of a record's field; fields after the first follow ", ".
void appendLabel(StringBuilder& out, bool first, const char* label) {
    if (!first) {
        out.append(", ");
    }
    out.append(label).appendChar('=');
}

void appendRecordText(StringBuilder& out, const FieldRecord& record);

void appendFieldValue(StringBuilder& out, const Field& field, const FieldValue& value) {
    using namespace field_text;
    if (field.secret) {
        out.append(value.present || !value.text.isEmpty() ? kHidden : kNull);
        return;
    }
    switch (field.wire) {
    case Wire::Text:
        if (!value.present) {
            out.append(kNull);
            break;
        }
        [[fallthrough]];
    case Wire::String:
        out.appendChar('"').append(value.text).appendChar('"');
        break;
    case Wire::Id:
    case Wire::CompactId:
        out.append(formatLongId(value.id));
        break;
    case Wire::OptId:
        out.append(value.present ? formatLongId(value.id) : String(kNull));
        break;
    case Wire::Bytes:
    case Wire::RawTail:
        if (value.present || field.wire == Wire::RawTail) {
            out.appendChar('<').append(static_cast<int>(value.bytes.size())).append(" bytes>");
        } else {
            out.append(kNull);
        }
        break;
    case Wire::Record:
    case Wire::OptRecord:
    case Wire::Choice:
    case Wire::Poly:
        if (field.wire == Wire::Choice) {
            out.appendBool(value.number != 0).appendChar(':');
        }
        if (value.records.empty()) {
            out.append(kNull);
        } else {
            appendRecordText(out, value.records.front());
        }
        break;
    case Wire::List:
    case Wire::List32:
    case Wire::PolyList:
        if (!value.present && field.nullable) {
            out.append(kNull);
            break;
        }
        out.appendChar('[');
        for (const FieldRecord& element : value.records) {
            appendRecordText(out, element);
            out.append(kListSeparator);
        }
        out.appendChar(']');
        break;
    case Wire::IntList:
    case Wire::IntList8:
    case Wire::RowList:
    case Wire::RowList8:
        if (!value.present && field.nullable) {
            out.append(kNull);
            break;
        }
        out.appendChar('[');
        for (const int64_t element : value.ints) {
            if (field.wire == Wire::RowList || field.wire == Wire::RowList8) {
                appendRow(out, element, field.rowByKey);
            } else {
                out.appendInt64(element);
            }
            out.append(kListSeparator);
        }
        out.appendChar(']');
        break;
    case Wire::Row:
        appendRow(out, value.number, field.rowByKey);
        break;
    case Wire::Bool:
    case Wire::BoolIfPositive:
        out.appendBool(value.number != 0);
        break;
    case Wire::Embedded:
        if (value.embedded) {
            out.append(value.embedded.get()->toString());
        } else {
            out.append(kNull);
        }
        break;
    default:
        out.appendInt64(value.number);
        break;
    }
}

void appendRecordText(StringBuilder& out, const FieldRecord& record) {
    const FieldShape* shape = record.shape();
    if (shape == nullptr) {
        out.append("{}");
        return;
    }
    out.append(shape->name);
    if (record.polyType() != 0) {
        out.appendChar('#').append(static_cast<int>(record.polyType()));
    }
    out.appendChar('{');
    for (size_t i = 0; i < shape->fields.size(); ++i) {
        const Field& field = shape->fields[i];
        appendLabel(out, i == 0, field.name);
        appendFieldValue(out, field, record.values()[i]);
    }
    out.appendChar('}');
}

} // namespace

namespace field_text {

RecordText::RecordText(const char* name) { out_.append(name).appendChar('{'); }

StringBuilder& RecordText::beginField(const char* label) {
    appendLabel(out_, first_, label);
    first_ = false;
    return out_;
}

RecordText& RecordText::integer(const char* label, int64_t value) {
    beginField(label).appendInt64(value);
    return *this;
}

RecordText& RecordText::flag(const char* label, bool value) {
    beginField(label).appendBool(value);
    return *this;
}

RecordText& RecordText::id(const char* label, const LongId& value) {
    beginField(label).append(formatLongId(value));
    return *this;
}

RecordText& RecordText::id(const char* label, const LongId* value) {
    return value != nullptr ? id(label, *value) : null(label);
}

RecordText& RecordText::text(const char* label, const String& value) {
    beginField(label).appendChar('"').append(value).appendChar('"');
    return *this;
}

RecordText& RecordText::text(const char* label, const String* value) {
    return value != nullptr ? text(label, *value) : null(label);
}

RecordText& RecordText::row(const char* label, const GameData* row, bool byKey) {
    appendRowData(beginField(label), row, byKey);
    return *this;
}

RecordText& RecordText::rowRef(const char* label, int32_t globalId, bool byKey) {
    appendRow(beginField(label), globalId, byKey);
    return *this;
}

RecordText& RecordText::nested(const char* label, const String& text) {
    beginField(label).append(text);
    return *this;
}

RecordText& RecordText::null(const char* label) {
    beginField(label).append(kNull);
    return *this;
}

String RecordText::finish() {
    out_.appendChar('}');
    return out_.toString();
}

} // namespace field_text

String FieldRecord::toString() const {
    StringBuilder out; // capacity 128
    appendRecordText(out, *this);
    return out.toString();
}

bool FieldRecord::operator==(const FieldRecord& other) const {
    if (shape_ != other.shape_ || polyType_ != other.polyType_ || values_.size() != other.values_.size()) {
        return false;
    }
    for (size_t i = 0; i < values_.size(); ++i) {
        if (!sameValue(shape_->fields[i], values_[i], other.values_[i])) {
            return false;
        }
    }
    return true;
}

int32_t FieldRecord::indexOf(const char* name) const {
    if (shape_ != nullptr) {
        for (size_t i = 0; i < shape_->fields.size(); ++i) {
            if (std::strcmp(shape_->fields[i].name, name) == 0) {
                return static_cast<int32_t>(i);
            }
        }
    }
    return -1;
}

FieldValue& FieldRecord::at(const char* name) {
    const int32_t index = indexOf(name);
    if (index < 0) {
        reportError(String::format("record %s has no field %s", shape_ != nullptr ? shape_->name : "?", name));
        static thread_local FieldValue scratch;
        scratch = FieldValue{};
        return scratch;
    }
    return values_[static_cast<size_t>(index)];
}

const FieldValue& FieldRecord::at(const char* name) const {
    const int32_t index = indexOf(name);
    if (index < 0) {
        reportError(String::format("record %s has no field %s", shape_ != nullptr ? shape_->name : "?", name));
        return scratchValue();
    }
    return values_[static_cast<size_t>(index)];
}

FieldRecord& FieldRecord::record(const char* name) {
    const int32_t index = indexOf(name);
    FieldValue& value = at(name);
    if (index >= 0) {
        const Field& field = shape_->fields[static_cast<size_t>(index)];
        const FieldShape* shape = field.wire == Wire::Choice && value.number == 0 ? field.alt : field.shape;
        // A choice follows its flag: the record of the other branch is replaced.
        if (!value.records.empty() && field.wire == Wire::Choice && value.records.front().shape() != shape) {
            value.records.clear();
        }
        if (value.records.empty() && shape != nullptr) {
            value.records.emplace_back(*shape);
        }
    }
    value.present = true;
    if (value.records.empty()) {
        value.records.emplace_back();
    }
    return value.records.front();
}

FieldRecord& FieldRecord::append(const char* name, int32_t polyType) {
    const int32_t index = indexOf(name);
    FieldValue& value = at(name);
    value.present = true;
    if (index >= 0) {
        const Field& field = shape_->fields[static_cast<size_t>(index)];
        const FieldShape* shape = field.wire == Wire::PolyList ? field.poly->find(polyType) : field.shape;
        // A list whose element class follows an earlier kind field: the element the decoder would make.
        if (field.wire == Wire::List && field.alt != nullptr && field.ref >= 0 && field.ref < index &&
            values_[static_cast<size_t>(field.ref)].number == field.defaultValue) {
            shape = field.alt;
        }
        if (shape != nullptr && isListKind(field.wire)) {
            value.records.emplace_back(*shape, polyType);
            return value.records.back();
        }
        reportError(String::format("field %s is no list of records", name));
    }
    static thread_local FieldRecord scratch;
    scratch = FieldRecord{};
    return scratch;
}

void FieldRecord::setText(const char* name, const String& text) {
    FieldValue& value = at(name);
    value.text = text;
    value.present = true;
}

void FieldRecord::setId(const char* name, const LongId& id) {
    FieldValue& value = at(name);
    value.id = id;
    value.present = true;
}

} // namespace ql
