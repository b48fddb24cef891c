#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "reflection/FieldVisitor.h"

// Described objects in one record of a CSV table. CsvObjectWriter (data/CsvObjectWriter.h) turns an object
// into the cells of a CsvRow, adding the columns it needs; CsvObjectReader (data/CsvObjectReader.h) fills
// an object from them. Both follow the same layout:
//
// - A scalar field is one column named by its path: the names of the enclosing objects and of the field
//   concatenated without separator (the root contributes nothing), on the record's first line or on the
//   line of the array element that holds it.
// - Element i of an array that is not inside another array lies on line i of the record; the fields of an
//   element object are named by the array's path followed by the field name.
// - An array inside an element of another array is told apart by appending the element index in decimal
//   to the column name, on the line of the enclosing element.
// - A value equal to its default leaves its cell empty (the column is still created with its type);
//   reading an empty or missing cell gives back the default. An absent string is kCsvObjectNullText; an
//   absent optional 64-bit value is an empty cell.
// - 64-bit values are stored in 32-bit cells: a value outside INT32_MIN .. INT32_MAX - 1 is reported and
//   clamped into it (INT32_MAX is the stored form of an empty Int cell, so a clamped value never reads
//   back as absent or as the default).
// - A string map is two arrays, its keys in ascending order and their values, named by the field name
//   through reflection_texts::kStringMapKeysFormat and kStringMapValuesFormat.
// - Asset references are stored as text: the name alone for a reference without an id (or when namesOnly
//   is set), else "name|id".
// - Bytes, JSON trees, long ids, fixed arrays, data rows, id references and polymorphic elements have no
//   CSV form: each such field is reported and left as it is.
//
// A visitor is made for one row and one object, walks it once and is finished (finish reports an
// unbalanced walk). Problems are reported and the walk goes on. One thread; nobody else may change the
// row's table during the walk.

namespace ql {

class CsvRow;

// One open object, array or element of the walk.
struct CsvObjectFrame {
    std::string path;      // column-name prefix of the fields visited in this frame
    std::string arrayPath; // array frames: the column name of the elements (equal to path)
    int32_t index = 0;     // array frames: the next element; copied into frames opened inside
    bool isObject = false; // object and element frames
    bool isArray = false;
    bool inArray = false;      // this frame or an enclosing one is an array
    bool indexedNames = false; // the elements of its array are told apart by index suffixes
    int32_t line = 0;          // line offset used with indexedNames or outside arrays

    // The record line (offset from the record's first line) of values visited in this frame.
    int32_t currentLine() const { return (!inArray || indexedNames) ? line : index; }
};

// What the writer and the reader share: the frame stack, the naming rules and the operations that read and
// write alike.
class CsvObjectVisitor : public FieldVisitor {
public:
    // The root frame is pushed; the row is not owned.
    explicit CsvObjectVisitor(CsvRow* row);
    ~CsvObjectVisitor() override;

    // Reports an error unless exactly the root frame is left.
    void finish();

    // Writer: store asset references by name alone whenever they have one.
    bool namesOnly = false;

    int frameCount() const { return static_cast<int>(frames_.size()); }

    // ---- the same in both directions ----
    bool beginObject(const char* name, const TypeDescriptor* type) override;
    // The presence flag is a Bool field under the name; the object is opened when it is set.
    bool beginOptionalObject(const char* name, bool present) override;
    void endObject() override;
    int64_t visitInt64(int64_t value, const char* name, int64_t defaultValue) override;
    // Absent is an empty cell, present a stored value (so present values, 0 included, are always stored).
    int64_t* visitOptionalInt64(int64_t* value, const char* name) override;
    void visitStringBuilder(StringBuilder& value, const char* name) override;
    void visitIntArray(Array<int32_t>& values, const char* name) override;
    void visitInt64Array(Array<int64_t>& values, const char* name) override;
    void visitIdArray(Array<int64_t>& ids, const char* name) override;
    // Keys and values as two arrays in ascending key order, then the map rebuilt from the pairs.
    void visitStringMap(StringMap& values, const char* name) override;
    void endArray() override;
    bool beginElementObject() override;
    // The presence flag is a Bool in the element's cell: the array's own column on the element's line, or,
    // for index-named elements, the array's column followed by the element index. Absent elements store
    // false rather than leaving the cell empty, so that a trailing absent element still counts.
    bool beginOptionalElementObject() override;
    bool beginAbsentElementObject() override;
    int64_t visitInt64Element(int64_t value) override;
    // Nothing is ever queued: the resolver is not called.
    void resolveRefs(IdResolver& resolver) override;

    // ---- no CSV form: reported, values left as they are ----
    void visitBytes(ByteArray& value, const char* name) override;
    JsonNode* visitJson(JsonNode* value, const char* name) override;
    void visitLongId(LongId& value, const char* name) override;
    void visitFixedBytes(uint8_t* values, int32_t count, const char* name, uint8_t fill) override;
    void visitFixedInts(int32_t* values, int32_t count, const char* name, int32_t fill) override;
    void visitFixedInt64s(int64_t* values, int32_t count, const char* name, int64_t fill) override;
    GameData* visitDataRow(GameData* row, const char* name, int32_t expectedKind) override;
    GameData* visitDataRowElement(GameData* row, int32_t expectedKind) override;
    void visitIdRefElement(IdRef& ref, int32_t kind) override;
    PolymorphicObject* visitPolymorphicElement(PolymorphicObject* value, int32_t typeId) override;
    void visitIdRef(IdRef& ref, const char* name, int32_t kind) override;
    void visitIdRefArray(Array<int64_t>& ids, Array<void*>& targets, const char* name, int32_t kind) override;

protected:
    // The top frame; null (reported with the operation's name) when there is none.
    CsvObjectFrame* top(const char* operation);
    // The top frame when it is an array frame; null (reported) otherwise.
    CsvObjectFrame* topArray(const char* operation);
    // The top frame's path followed by name (valid until the next join).
    const char* join(const char* name);
    // Column of the next element of the array frame: its path, followed by the element index when its
    // elements are index-named (valid until the next call).
    const char* elementColumn(const CsvObjectFrame& array);
    // Line of the next element of the array frame.
    static int32_t elementLine(const CsvObjectFrame& array) { return array.indexedNames ? array.line : array.index; }
    // Pushes an array frame for the field name (the join).
    void pushArrayFrame(const char* name);
    // Whether the frames of a new array frame opened now would use index-named elements, and its line.
    bool nextArrayIsIndexed();
    int32_t nextArrayLine();
    // Stores (writer) or reads (reader) the presence flag of the next element of the array frame.
    virtual bool transferElementFlag(const CsvObjectFrame& array, bool present) = 0;
    // Whether the visitor writes the row (else it reads it).
    virtual bool isWriting() const = 0;
    // endObject (object) or endArray: a top frame of the other kind is reported; the writer then keeps it
    // and refuses (reports) the root frame too, the reader removes the top frame but the root.
    void endFrame(const char* operation, bool object);
    // Reports an operation that has no CSV form.
    void reportUnsupported(const char* operation, const char* name);
    // Reports a 64-bit value outside the int32 range and returns it clamped.
    static int32_t clampToInt32(int64_t value, const char* name);

    CsvRow* row_;
    std::vector<CsvObjectFrame> frames_;

private:
    // Both optional-element operations: records `present` (writers) or reads the next element's presence.
    bool optionalElementObject(bool present);
    std::string joined_;
    std::string element_;
};

} // namespace ql
