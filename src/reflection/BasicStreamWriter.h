#pragma once

#include <cstdint>

#include "core/ByteStream.h"
#include "reflection/FieldVisitor.h"

// The three byte forms of described records, written field by field in walk order:
//
// - compact (CompactStreamWriter): a presence bit before every named scalar, in the stream's separate bit
//   state (0: the value equals its default and nothing follows; 1: the value follows); ints and 64-bit ints
//   as varints; flags (bools, optional objects and elements, references, polymorphic elements, JSON values)
//   as separate bits.
// - plain (StreamRecordWriter): every scalar present, no presence bits; flags as packed booleans of the
//   main bit state; 64-bit fields as varints.
// - marked (MarkedStreamWriter): presence bits and flags in the main bit state, 64-bit fields as 8 bytes,
//   and marker bytes: 102 object (and element object) begin, 103 object end, 104 array begin (the count
//   follows), 105 array end, 112 absent polymorphic element, 113 present polymorphic element. A present
//   polymorphic element is 113 then an element object (102 ... 103) holding the type id as an int field
//   (presence bit and varint, when the visit names no type) and the object's own fields.
//   An array of count 0 is 104 and the count, without 105 (the walk closes no empty array).
//
// Common to all forms: element values carry no presence bit (ints as varints, 64-bit ints as 8 bytes,
// floats as their bit pattern, strings length-prefixed, bools as flags); a LongId is its two 32-bit words,
// high then low; id arrays and 64-bit arrays are a varint count then 8-byte values; fixed arrays carry no
// count; a JSON value is a flag and its compact text as a CompressedString block; a reference is a flag
// (set when the IdRef is valid) and a varlong id; a data row its id as a varlong (0 for none); a
// polymorphic element (compact and plain forms) a flag, the type id as a varint when the visit names none
// (-1), then the object's own fields.
//
// The writers take a ChecksumSink: on a ByteStream they produce the bytes, on a bare sink only the
// running checksum. Writers never fail; kind and type mismatches are reported and the value written
// anyway. hasFailed tells whether the stream could not get room.

namespace ql {

class IdResolver;
struct FieldDescriptor;

enum class StreamForm : int32_t {
    Compact = 0,
    Plain = 1,
    Marked = 2,
};

namespace stream_markers {
constexpr int32_t kObjectBegin = 102;
constexpr int32_t kObjectEnd = 103;
constexpr int32_t kArrayBegin = 104;
constexpr int32_t kArrayEnd = 105;
constexpr int32_t kPolymorphicNull = 112;
constexpr int32_t kPolymorphicBegin = 113;
} // namespace stream_markers

template <StreamForm Form>
class BasicStreamWriter : public FieldVisitor {
public:
    // The sink is not owned; data-row ids come from the resolver (the process-wide one when null).
    explicit BasicStreamWriter(ChecksumSink* sink, IdResolver* resolver = nullptr);
    ~BasicStreamWriter() override;
    BasicStreamWriter(const BasicStreamWriter&) = delete;
    BasicStreamWriter& operator=(const BasicStreamWriter&) = delete;

    static constexpr StreamForm kForm = Form;

    // Writes a described record's fields (parents included, no enclosing bracket): the same bytes as
    // FieldWalker (type).walk (object, *this), with plain scalar members, nested records and record
    // containers written directly instead of through the generic walk.
    void writeFields(const void* object, const TypeDescriptor* type);

    // Forgets the sink: nothing may be written until setSink.
    void reset() override;
    void setSink(ChecksumSink* sink);
    ChecksumSink* getSink() const { return sink_; }
    bool hasFailed() const override;

    bool beginObject(const char* name, const TypeDescriptor* type) override;
    bool beginOptionalObject(const char* name, bool present) override;
    void endObject() override;
    int32_t visitInt(int32_t value, const char* name, int32_t defaultValue) override;
    bool visitBool(bool value, const char* name, bool defaultValue) override;
    int64_t visitInt64(int64_t value, const char* name, int64_t defaultValue) override;
    float visitFloat(float value, const char* name, float defaultValue) override;
    String visitString(const String& value, const char* name, const String& defaultValue) override;
    String* visitOptionalString(String* value, const char* name) override;
    void visitBytes(ByteArray& value, const char* name) override;
    void visitStringBuilder(StringBuilder& value, const char* name) override;
    JsonNode* visitJson(JsonNode* value, const char* name) override;
    void visitLongId(LongId& value, const char* name) override;
    void visitIntArray(Array<int32_t>& values, const char* name) override;
    void visitInt64Array(Array<int64_t>& values, const char* name) override;
    void visitIdArray(Array<int64_t>& ids, const char* name) override;
    void visitFixedBytes(uint8_t* values, int32_t count, const char* name, uint8_t fill) override;
    void visitFixedInts(int32_t* values, int32_t count, const char* name, int32_t fill) override;
    void visitFixedInt64s(int64_t* values, int32_t count, const char* name, int64_t fill) override;
    GameData* visitDataRow(GameData* row, const char* name, int32_t expectedKind) override;
    int32_t beginArray(int32_t count, const char* name) override;
    void endArray() override;
    bool beginFixedArray(int32_t count, const char* name) override;
    void endFixedArray() override;
    bool beginElementObject() override;
    bool beginOptionalElementObject() override;
    bool beginAbsentElementObject() override;
    int32_t visitIntElement(int32_t value) override;
    bool visitBoolElement(bool value) override;
    int64_t visitInt64Element(int64_t value) override;
    float visitFloatElement(float value) override;
    String visitStringElement(const String& value) override;
    GameData* visitDataRowElement(GameData* row, int32_t expectedKind) override;
    void visitIdRefElement(IdRef& ref, int32_t kind) override;
    PolymorphicObject* visitPolymorphicElement(PolymorphicObject* value, int32_t typeId) override;
    void visitIdRef(IdRef& ref, const char* name, int32_t kind) override;
    void resolveRefs(IdResolver& resolver) override;
    void visitIdRefArray(Array<int64_t>& ids, Array<void*>& targets, const char* name, int32_t kind) override;

private:
    // Both optional-element operations: records `present` (writers) or reads the next element's presence.
    bool optionalElementObject(bool present);
    // Each write goes straight to the ByteStream when the sink is one (its writes are final and inline),
    // otherwise through the sink's virtual writes.
    void putVarInt(int32_t value) {
        if (bytes_ != nullptr) [[likely]] {
            bytes_->writeVarInt(value);
        } else {
            sink_->writeVarInt(value);
        }
    }
    void putVarLong(int64_t value) {
        if (bytes_ != nullptr) [[likely]] {
            bytes_->writeVarLong(value);
        } else {
            sink_->writeVarLong(value);
        }
    }
    void putLong(int64_t value) {
        if (bytes_ != nullptr) [[likely]] {
            bytes_->writeLong(value);
        } else {
            sink_->writeLong(value);
        }
    }
    void putInt(int32_t value) {
        if (bytes_ != nullptr) [[likely]] {
            bytes_->writeInt(value);
        } else {
            sink_->writeInt(value);
        }
    }
    void putFloat(float value) {
        if (bytes_ != nullptr) [[likely]] {
            bytes_->writeFloat(value);
        } else {
            sink_->writeFloat(value);
        }
    }
    void putString(const String& value) {
        if (bytes_ != nullptr) [[likely]] {
            bytes_->writeString(value);
        } else {
            sink_->writeString(value);
        }
    }
    void putMarker(int32_t marker) {
        if (bytes_ != nullptr) [[likely]] {
            bytes_->writeInt8(marker);
        } else {
            sink_->writeInt8(marker);
        }
    }
    // A flag: a separate bit in the compact form, a packed boolean of the main bit state otherwise.
    void putFlag(bool value) {
        if constexpr (Form == StreamForm::Compact) {
            if (bytes_ != nullptr) [[likely]] {
                bytes_->writeBooleanSeparate(value);
            } else {
                sink_->writeBooleanSeparate(value);
            }
        } else {
            if (bytes_ != nullptr) [[likely]] {
                bytes_->writeBoolean(value);
            } else {
                sink_->writeBoolean(value);
            }
        }
    }
    // The presence bit of a named scalar; true when the value follows. The plain form has none.
    bool putPresence(bool differs) {
        if constexpr (Form == StreamForm::Plain) {
            return true;
        } else {
            putFlag(differs);
            return differs;
        }
    }
    void putId(IdRef& ref, int32_t kind);
    void writeField(const char* base, const FieldDescriptor& field);
    template <typename Sink>
    void writeFieldsTo(Sink& sink, const void* object, const TypeDescriptor* type);

    ChecksumSink* sink_ = nullptr;
    ByteStream* bytes_ = nullptr;
    IdResolver* resolver_ = nullptr;
};

extern template class BasicStreamWriter<StreamForm::Compact>;
extern template class BasicStreamWriter<StreamForm::Plain>;
extern template class BasicStreamWriter<StreamForm::Marked>;

} // namespace ql
