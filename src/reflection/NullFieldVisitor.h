/*
 * Answers a record walk with the record's own values: visits that return a value hand back their
 * argument, visits that take a reference or a buffer leave it untouched, and the begin calls
 * decide only which branches are entered. Defaults and type ids passed in are ignored. The class
 * adds no fields of its own, so nested walks through one instance cannot disturb each other here.
 */
#pragma once

#include "reflection/FieldVisitor.h"

namespace ql {

// A visitor that reads nothing and writes nothing: every field keeps its current value however the record
// is walked (objects and optional objects are entered, arrays keep their count, polymorphic elements
// visit themselves with this visitor). Used to walk a record without a document behind it.
class NullFieldVisitor final : public FieldVisitor {
public:
    bool beginObject(const char*, const TypeDescriptor*) override { return true; }
    // Echoing the presence keeps the record's shape: visitOptionalTypedObject, for one, deletes
    // its object when this returns false, which here happens only when there was none.
    bool beginOptionalObject(const char* name, bool present) override {
        if (present) {
            beginObject(name, nullptr);
        }
        return present;
    }
    void endObject() override {}
    // The default is never substituted: value 7 with default 0 gives 7. visitOptionalTypedObject
    // thus gets back the type id it passed in and keeps its object.
    int32_t visitInt(int32_t value, const char*, int32_t) override { return value; }
    bool visitBool(bool value, const char*, bool) override { return value; }
    int64_t visitInt64(int64_t value, const char*, int64_t) override { return value; }
    float visitFloat(float value, const char*, float) override { return value; }
    String visitString(const String& value, const char*, const String&) override { return value; }
    String* visitOptionalString(String* value, const char*) override { return value; }
    void visitBytes(ByteArray&, const char*) override {}
    void visitStringBuilder(StringBuilder&, const char*) override {}
    JsonNode* visitJson(JsonNode* value, const char*) override { return value; }
    void visitLongId(LongId&, const char*) override {}
    void visitIntArray(Array<int32_t>&, const char*) override {}
    void visitInt64Array(Array<int64_t>&, const char*) override {}
    void visitIdArray(Array<int64_t>&, const char*) override {}
    void visitFixedBytes(uint8_t*, int32_t, const char*, uint8_t) override {}
    void visitFixedInts(int32_t*, int32_t, const char*, int32_t) override {}
    void visitFixedInt64s(int64_t*, int32_t, const char*, int64_t) override {}
    GameData* visitDataRow(GameData* row, const char*, int32_t) override { return row; }
    // ObjectVectorFieldHandler resizes its vector to this result, so the count must come back
    // unchanged; 0 makes it stop without calling endArray.
    int32_t beginArray(int32_t count, const char*) override { return count; }
    void endArray() override {}
    bool beginElementObject() override { return true; }
    bool beginOptionalElementObject() override { return true; }
    // The one begin call that refuses whatever the record holds.
    bool beginAbsentElementObject() override { return false; }
    int32_t visitIntElement(int32_t value) override { return value; }
    bool visitBoolElement(bool value) override { return value; }
    int64_t visitInt64Element(int64_t value) override { return value; }
    float visitFloatElement(float value) override { return value; }
    String visitStringElement(const String& value) override { return value; }
    GameData* visitDataRowElement(GameData* row, int32_t) override { return row; }
    void visitIdRefElement(IdRef&, int32_t) override {}
    PolymorphicObject* visitPolymorphicElement(PolymorphicObject* value, int32_t typeId) override;
    void visitIdRef(IdRef&, const char*, int32_t) override {}
    void resolveRefs(IdResolver&) override {}
    void visitIdRefArray(Array<int64_t>&, Array<void*>&, const char*, int32_t) override {}
};

} // namespace ql
