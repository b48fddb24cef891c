#pragma once

#include <cstdint>
#include <memory>

#include "core/String.h"
#include "reflection/FieldVisitor.h"

// Described records written field by field into a plain growing byte buffer: field names are ignored and
// every visited value is written in visiting order with the wire encodings (big-endian ints, varints,
// packed booleans, length-prefixed texts), without a checksum. Each visit returns its value, so a record's
// visit routine works unchanged with readers and with this writer. Not thread-safe.

namespace ql {

// The growing byte buffer. Writes other than booleans and raw bytes end the run of adjacent booleans;
// separate booleans pack into their own byte wherever the first of them was written. Sizes stay below
// 2 GiB: a write that would pass it is dropped and reported, and the buffer counts as failed.
class BinaryFieldBuffer {
public:
    BinaryFieldBuffer() = default;
    BinaryFieldBuffer(const BinaryFieldBuffer&) = delete;
    BinaryFieldBuffer& operator=(const BinaryFieldBuffer&) = delete;

    // Room for n more bytes (capacity grows to capacity + n + 100 when it lacks); false when it cannot.
    bool ensure(int64_t n);
    void writeInt(int32_t v);
    void writeInt24(int32_t v);
    void writeShort(int32_t v);
    void writeByte(int32_t v);
    void writeRaw(const void* data, int32_t n);
    // int n, then the bytes; int -1 for null.
    void writeBytes(const void* data, int32_t n);
    // int byte length, then the bytes; a text over 900,000 bytes is logged and written as -1.
    void writeString(const String& text);
    void writeStringPointer(const String* text);
    void writeFloat(float x);
    void writeLong(int64_t v);
    void writeIntPair(int32_t a, int32_t b);
    void writeVarInt(int32_t v);
    void writeVarLong(int64_t v);
    void writeBoolean(bool b);
    void writeBooleanSeparate(bool b);

    int32_t length() const { return length_; }
    int32_t capacity() const { return capacity_; }
    const uint8_t* data() const { return storage_.get(); }
    bool hasFailed() const { return failed_; }

private:
    uint8_t* at(int32_t offset) { return storage_.get() + offset; }

    int32_t length_ = 0;
    int32_t bitIndex_ = 0;
    int32_t separateBitIndex_ = 0;
    int32_t separateBitPos_ = 0;
    int32_t capacity_ = 0;
    std::unique_ptr<uint8_t[]> storage_;
    bool failed_ = false;
};

class BinaryFieldWriter : public FieldVisitor {
public:
    // The buffer is not owned.
    explicit BinaryFieldWriter(BinaryFieldBuffer* buffer, IdResolver* resolver = nullptr);
    ~BinaryFieldWriter() override = default;

    // Forgets the buffer; later visits write nothing.
    void detach() { buffer_ = nullptr; }

    bool beginObject(const char* name, const TypeDescriptor* type) override;
    bool beginOptionalObject(const char* name, bool present) override;
    void endObject() override {}
    int32_t visitInt(int32_t value, const char* name, int32_t defaultValue) override;
    bool visitBool(bool value, const char* name, bool defaultValue) override;
    int64_t visitInt64(int64_t value, const char* name, int64_t defaultValue) override;
    // The pointed int as four bytes (writeInt, not a varint); a null pointer writes 0.
    void visitIntPointer(int32_t* value, const char* name) override;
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
    void endArray() override {}
    bool beginFixedArray(int32_t count, const char* name) override;
    void endFixedArray() override {}
    bool beginElementObject() override { return true; }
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
    void resolveRefs(IdResolver&) override {}
    void visitIdRefArray(Array<int64_t>& ids, Array<void*>& targets, const char* name, int32_t kind) override;

private:
    // Both optional-element operations: records `present` (writers) or reads the next element's presence.
    bool optionalElementObject(bool present);
    BinaryFieldBuffer* buffer_;
    IdResolver* resolver_;
};

} // namespace ql
