#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/Array.h"
#include "core/String.h"
#include "reflection/FieldVisitor.h"

namespace ql::test {

// A FieldVisitor that records every call as one line of text and, where a test scripts it, answers like
// a reader: named values come from `named` (keyed by the dotted path of open objects and the name, e.g.
// "origin.x"), element values from `elements` in order, array counts from `counts`; anything not scripted
// is returned unchanged, as a writer does. `refuse` lists object names whose beginObject answers false
// ("#" for element objects); after `failAfterElements` element visits hasFailed() turns true.
class TraceVisitor : public FieldVisitor {
public:
    std::vector<std::string> trace;
    std::map<std::string, std::string> named;
    std::map<std::string, int32_t> counts;
    std::deque<std::string> elements;
    std::set<std::string> refuse;
    int failAfterElements = -1;
    int elementVisits = 0;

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
    bool hasFailed() const override { return failAfterElements >= 0 && elementVisits >= failAfterElements; }

    // The trace joined with " | ".
    std::string joined() const;

private:
    // Both optional-element operations: records `present` (writers) or reads the next element's presence.
    bool optionalElementObject(bool present);
    std::string path(const char* name) const;
    const std::string* scripted(const char* name) const;
    const std::string* nextElement();

    std::vector<std::string> open_;
};

} // namespace ql::test
