#pragma once

#include <cstdint>

#include "core/ByteStream.h"
#include "reflection/BasicStreamWriter.h"
#include "reflection/FieldVisitor.h"
#include "reflection/FieldWalker.h"
#include "reflection/RecordCodec.h"

// Readers of the three byte forms of described records (reflection/BasicStreamWriter.h describes the
// forms). Each operation reads exactly what the writer of its form wrote for it, in walk order; a presence
// bit 0 gives the walk's default.
//
// The bytes are outside input. A reference, id or data row of another kind than the field's is reported
// through reportError and kept (a row is still handed back); reading goes on. A read that runs past the
// data, a marker byte other than the expected one, a count outside 0..0xFFFFFE (or more elements than bytes
// left where every element takes a byte), an unknown polymorphic type id (its body has no length to skip),
// a compressed JSON value that does not decode, or records nested deeper than kMaxRecordDepth make the read
// fail: the reason is reported through reportError, hasFailed turns true for good (until reset) and the
// stream is moved to its end, so every later read gives defaults without touching memory outside the
// buffer, begin operations open nothing and walks stop visiting container elements. Arrays reserve at most 1024 elements before their elements
// arrive. Nothing is ever read outside the stream's buffer and no count makes the reader allocate more than
// the data can hold.
//
// References read are queued and resolved by resolveRefs; the records that hold them must not move until
// then.

namespace ql {

class IdResolver;

template <StreamForm Form>
class BasicStreamReader : public FieldVisitor {
public:
    // Neither the stream nor the resolver is owned; a null resolver means the process-wide one.
    explicit BasicStreamReader(ByteStream* stream, IdResolver* resolver = nullptr);
    ~BasicStreamReader() override;
    BasicStreamReader(const BasicStreamReader&) = delete;
    BasicStreamReader& operator=(const BasicStreamReader&) = delete;

    static constexpr StreamForm kForm = Form;

    // Reads a described record's fields (parents included, no enclosing bracket): the same as
    // FieldWalker (type).walk (object, *this), with plain scalar members, nested records and record
    // containers read directly instead of through the generic walk.
    void readFields(void* object, const TypeDescriptor* type);
    // Elements reserved for an array before they are read (as the walk does for containers).
    static constexpr int32_t kUpfrontReserve = kUpfrontElementReserve;
    // The largest count of any array.
    static constexpr int32_t kMaxCount = kMaxVisitedElements;

    // Drops the stream, the resolver, the queued references, the failure and the depth.
    void reset() override;
    // Reads from another stream (the failure and depth start afresh; queued references stay).
    void setStream(ByteStream* stream, IdResolver* resolver = nullptr);
    ByteStream* getStream() const { return stream_; }
    bool hasFailed() const override { return failed_ || (stream_ != nullptr && stream_->hasFailed()); }
    PendingRefs& pendingRefs() { return refs_; }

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
    // A flag: a separate bit in the compact form, a packed boolean otherwise.
    bool readFlag() {
        if constexpr (Form == StreamForm::Compact) {
            return stream_->readBooleanSeparate();
        } else {
            return stream_->readBoolean();
        }
    }
    // The presence bit of a named scalar (the plain form has none: always present).
    bool readPresence() {
        if constexpr (Form == StreamForm::Plain) {
            return true;
        } else {
            return readFlag();
        }
    }
    // Opens an object level: false (the read failed) past the depth limit or after a failure.
    bool enterLevel();
    // A marker byte of the marked form; false (failed) for any other byte.
    bool expectMarker(int32_t marker);
    // A count of elements that each take at least bytesPerElement bytes; -1 (failed) when out of range.
    int32_t readCount(const char* name, int32_t bytesPerElement);
    GameData* resolveRow(int64_t id, const char* name, int32_t expectedKind);
    // The object itself when it has the type id; otherwise it is deleted and a new one of the type made
    // (null, failed, for an unknown id).
    PolymorphicObject* replaceForType(PolymorphicObject* value, int32_t id);
    void readId(IdRef& ref, const char* name, int32_t kind);
    void readField(char* base, const FieldDescriptor& field);
    // Writes the reason to the debug log, marks the read failed and moves the stream to its end.
    void fail(const String& reason);

    ByteStream* stream_ = nullptr;
    IdResolver* resolver_ = nullptr;
    PendingRefs refs_;
    int32_t depth_ = 0;
    bool failed_ = false;
};

extern template class BasicStreamReader<StreamForm::Compact>;
extern template class BasicStreamReader<StreamForm::Plain>;
extern template class BasicStreamReader<StreamForm::Marked>;

} // namespace ql
