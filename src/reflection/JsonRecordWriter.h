#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/Array.h"
#include "core/String.h"
#include "reflection/FieldVisitor.h"

// Writes described records into a JsonNode tree: each named field becomes a member of the current JSON
// object under the field's name, each array element an element of the current JSON array.
//
// Modes: 0 (the default) leaves out every value equal to the default the walk passes, and every empty
// array, map, buffer or tree, so documents stay small and JsonRecordReader, which keeps defaults for absent
// members, reads the same record back. 1 writes a value equal to its default under the field name decorated
// by a stored format (and empty values there too). 2 writes every value under its plain name (used where
// the reader's target may hold other values than the defaults, e.g. convertThroughJson).
//
// Forms: a LongId as its low (id) word in an int member with default 0, and only when its high word is not
// 0 that word too, under the name followed by a stored suffix; a byte buffer as upper-case
// hex text; a data row or reference as its 64-bit id; a polymorphic element as an object holding its type
// id under a stored key and its fields; an asset reference as its text form ("name|id"); easing curves as
// the curve's own JSON form.
//
// The tree is owned by the caller; every node the writer adds belongs to its container. Misuse (a member
// without a current object, an end without a begin, a root that is no container) is reported through
// reportError and written nowhere.

namespace ql {

class IdResolver;
class JsonArray;
class JsonNode;
class JsonObject;

class JsonRecordWriter : public FieldVisitor {
public:
    // An object root becomes the current object, an array root the current array; any other root is
    // reported. Data-row ids come from the resolver (the process-wide one when null).
    explicit JsonRecordWriter(JsonNode* root, IdResolver* resolver = nullptr);
    ~JsonRecordWriter() override;
    JsonRecordWriter(const JsonRecordWriter&) = delete;
    JsonRecordWriter& operator=(const JsonRecordWriter&) = delete;

    int32_t getMode() const { return mode_; }
    void setMode(int32_t mode) { mode_ = mode; }

    // Reports containers still open; clears the mode, the stacks, the current containers and the root.
    void reset() override;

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

    // The building blocks. A new object (or array) is added under the name to the current object, or
    // appended to the current array, and becomes current; endContainer returns to the saved one.
    void beginMemberObject(const char* name);
    void beginMemberArray(const char* name, int32_t count);
    void endContainer();
    // Writes a named value by the mode (see above).
    void writeMember(const char* name, int32_t value, int32_t defaultValue);
    void writeMember(const char* name, bool value, bool defaultValue);
    void writeMember(const char* name, int64_t value, int64_t defaultValue);
    void writeMember(const char* name, float value, float defaultValue);
    void writeMember(const char* name, const String& value, const String& defaultValue);

    JsonObject* currentObject() const { return currentObject_; }
    JsonArray* currentArray() const { return currentArray_; }
    // Hands out the current array and clears it: later elements go nowhere (reported) until a container
    // is entered or left again. The array stays part of the tree it belongs to.
    JsonArray* takeCurrentArray() {
        JsonArray* array = currentArray_;
        currentArray_ = nullptr;
        return array;
    }
    int32_t openContainers() const { return static_cast<int32_t>(stack_.size()); }

private:
    // Both optional-element operations: records `present` (writers) or reads the next element's presence.
    bool optionalElementObject(bool present);
    struct Saved {
        JsonNode* container;
        int32_t counter;
    };

    // Adds a new node under the name by the mode's rule for an equal-to-default or empty value; deletes
    // it when nothing is written.
    void writeDefault(const char* name, JsonNode* node);
    // Adds the node under the name (or reports that no object is current and deletes it).
    void addMember(const char* name, JsonNode* node);
    // Appends the node to the current array (or reports and deletes it).
    void addElement(JsonNode* node);
    // Adds the node as the next container (member or element), saves the current one and enters it.
    void enterContainer(const char* name, JsonNode* node);
    void setCurrent(JsonNode* node);
    int64_t rowId(GameData* row, const char* name);

    int32_t mode_ = 0;
    std::vector<Saved> stack_;
    JsonObject* currentObject_ = nullptr;
    JsonArray* currentArray_ = nullptr;
    JsonNode* root_ = nullptr;
    int32_t counter_ = 0;
    IdResolver* resolver_ = nullptr;
    // Containers begun while no container was current (after a report): kept here until reset.
    std::vector<std::unique_ptr<JsonNode>> detached_;
};

// The values of an eased curve as the curve classes hold them: four Bezier control values, the start and end
// values, and the curve's kind (-1 until classified; 1 constant, 2 linear, 3 eased).
struct EasingCurveValues {
    float x1 = 1.0f / 3.0f;
    float y1 = 1.0f / 3.0f;
    float x2 = 2.0f / 3.0f;
    float y2 = 2.0f / 3.0f;
    float start = 0.0f;
    float end = 0.0f;
    int32_t kind = -1;
};

// The same for a curve of 3-vectors (form as the kind above).
struct VectorCurveValues {
    float controls[4] = {1.0f / 3.0f, 1.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f};
    float start[3] = {0.0f, 0.0f, 0.0f};
    float end[3] = {0.0f, 0.0f, 0.0f};
    int32_t form = -1;
};

// The JSON form of a curve under the name, for the curve classes' toJson. An unclassified curve is
// classified first (in place): controls at 1/3, 1/3, 2/3, 2/3 (within 1e-6) make it constant when start
// and end agree (within 1e-6; for vectors a squared distance below 1e-12), else linear; any other curve is
// eased. Constant: the start value as a float member (left out when 0; a number member already there is set
// in place); for vectors [x, y, z] of the start (left out when its squared length is at most 1e-12).
// Linear: [start, end] ([[start], [end]] for vectors). Eased: [x1, y1, x2, y2, start, end]
// ([c0, c1, c2, c3, [start], [end]]). Any other kind is reported through reportError.
void writeEasingCurveJson(EasingCurveValues& curve, JsonObject& object, const char* name);
void writeVectorCurveJson(VectorCurveValues& curve, JsonObject& object, const char* name);

} // namespace ql
