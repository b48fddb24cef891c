#pragma once

#include <cstdint>
#include <vector>

#include "core/Array.h"
#include "core/String.h"
#include "reflection/FieldVisitor.h"
#include "reflection/RecordCodec.h"

// Fills described records from a JsonNode tree, the reading twin of JsonRecordWriter (whose forms it
// reads): each named field is looked up in the current JSON object, each element taken from the next
// element of the current JSON array. An absent member leaves the default the walk passes in (a member of
// another kind too, after a debug-log line); an empty JSON array counts as absent.
//
// References found while reading are queued and resolved by resolveRefs (the records that hold them must
// not move until then). The tree is not owned and must outlive the reader's walk.
//
// Input that cannot be read faithfully makes the read fail (hasFailed, sticky until reset; the reason goes
// to the debug log): a polymorphic element of an unknown type, a reference or data row of the wrong kind, a
// byte buffer whose text holds a non-hex character, objects nested deeper than kMaxRecordDepth. Misuse of
// the reader (a root that is no container, unbalanced enters and leaves, a named value without a current
// object) is reported through reportError.

namespace ql {

class IdResolver;
class JsonArray;
class JsonNode;
class JsonObject;

class JsonRecordReader : public FieldVisitor {
public:
    // An object root becomes the current object, an array root the current array; any other root is
    // reported. Data rows are looked up through the resolver (the process-wide one when null).
    explicit JsonRecordReader(JsonNode* root, IdResolver* resolver = nullptr);
    // Reports containers still open (a begin without its end).
    ~JsonRecordReader() override;
    JsonRecordReader(const JsonRecordReader&) = delete;
    JsonRecordReader& operator=(const JsonRecordReader&) = delete;

    // With keepAbsent set, a named value whose member is absent keeps the value the record holds instead of
    // taking the walk's default (containers walked element by element are still emptied). Off by default;
    // convertThroughJson reads with it on.
    void setKeepAbsentValues(bool keepAbsent) { keepAbsent_ = keepAbsent; }

    // Reports a position stack left non-empty; clears the queues, the position and the failure.
    void reset() override;
    bool hasFailed() const override { return failed_; }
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
    void visitStringMap(StringMap& values, const char* name) override;
    void visitFixedBytes(uint8_t* values, int32_t count, const char* name, uint8_t fill) override;
    void visitFixedInts(int32_t* values, int32_t count, const char* name, int32_t fill) override;
    void visitFixedInt64s(int64_t* values, int32_t count, const char* name, int64_t fill) override;
    GameData* visitDataRow(GameData* row, const char* name, int32_t expectedKind) override;
    void visitEasingCurve(EasingCurve& curve, const char* name) override;
    void visitVectorEasingCurve(VectorEasingCurve& curve, const char* name) override;
    void visitAssetIdRef(AssetIdRef& ref, const char* name) override;
    void visitAssetIdRefElement(AssetIdRef& ref) override;
    void visitAssetIdRefArray(AssetIdRefList& list, const char* name) override;
    int32_t beginArray(int32_t count, const char* name) override;
    void endArray() override;
    // beginArray; an array shorter than count is left again and gives false (the caller keeps defaults).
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

    // Navigation. enterMember: the object member of the name (or, with an array current, the next element
    // as an object) becomes current; enterArrayMember the same for a non-empty array;
    // enterNextElementObject the next element as an object. Each pushes the current position and answers
    // whether it entered; an element that is not of the kind is passed over. leave returns to the saved
    // position.
    bool enterMember(const char* name);
    bool enterArrayMember(const char* name);
    bool enterNextElementObject();
    void leave();
    void leaveObject();
    void leaveArray();
    // Elements of the current array (the index advances; a missing array is reported).
    int32_t memberCount() const;
    int32_t nextElementInt();
    int64_t nextElementInt64();
    float nextElementFloat();
    String nextElementString();
    // The next element as an array of ints, replacing the target's contents (empty when absent).
    void readIntArrayElement(Array<int32_t>& target);

    JsonObject* currentObject() const { return currentObject_; }
    JsonArray* currentArray() const { return currentArray_; }
    int32_t openContainers() const { return static_cast<int32_t>(stack_.size()); }

private:
    struct Saved {
        JsonNode* container;
        int32_t index;
    };

    bool keepsAbsent(const char* name) const { return keepAbsent_ && member(name) == nullptr; }
    // The member of the name in the current object (null when absent or no object is current).
    JsonNode* member(const char* name) const;
    // The next element of the current array, which is consumed (null past the end or without an array).
    JsonNode* takeElement();
    bool enter(JsonNode* node);
    void setCurrent(JsonNode* node, int32_t index);
    GameData* resolveRow(int64_t id, const char* name, int32_t expectedKind);
    void queueId(IdRef& ref, int64_t id, const char* name, int32_t kind);
    void readIdArray(Array<int64_t>& values, const char* name);
    void readAssetElement(AssetIdRef& ref, JsonNode* element);
    void fail(const String& reason);
    // A value the walk reads past: reported, and the read goes on (a bad hex digit, an id or row of another
    // kind, an unknown type id).
    void reportOnly(const String& reason);

    IdResolver* resolver_ = nullptr;
    PendingRefs refs_;
    std::vector<Saved> stack_;
    JsonObject* currentObject_ = nullptr;
    JsonArray* currentArray_ = nullptr;
    int32_t elementIndex_ = 0;
    bool failed_ = false;
    bool keepAbsent_ = false;
};

} // namespace ql
