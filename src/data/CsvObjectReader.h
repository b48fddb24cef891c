#pragma once

#include <string>

#include "data/CsvObjectVisitor.h"

namespace ql {

// Fills a described object from one record of a CSV table (layout: data/CsvObjectVisitor.h). A missing
// column or an empty cell leaves a field at its default; arrays whose columns are missing come back empty
// (and open no frame). Also known as the table row visitor.
class CsvObjectReader final : public CsvObjectVisitor {
public:
    // Largest element index read from an index-named column (larger ones are reported and ignored).
    static constexpr int32_t kMaxIndexedElement = 0xFFFF;

    explicit CsvObjectReader(const CsvRow* row) : CsvObjectVisitor(const_cast<CsvRow*>(row)) {}

    int32_t visitInt(int32_t value, const char* name, int32_t defaultValue) override;
    bool visitBool(bool value, const char* name, bool defaultValue) override;
    float visitFloat(float value, const char* name, float defaultValue) override;
    String visitString(const String& value, const char* name, const String& defaultValue) override;
    // kCsvObjectNullText reads as absent; anything else (an empty cell too) as a present string.
    String* visitOptionalString(String* value, const char* name) override;
    // The reference is cleared, then set from the cell's text (an id, "name|id", or a name looked up
    // through the asset path resolver); a Bool column holds the object form (name and id texts).
    void visitAssetIdRef(AssetIdRef& ref, const char* name) override;
    void visitAssetIdRefArray(AssetIdRefList& list, const char* name) override;
    // The element's cell read as an asset reference's text; the object form when its column is missing;
    // reported outside an array.
    void visitAssetIdRefElement(AssetIdRef& ref) override;

    // The number of elements stored for the field; an array frame is opened only when it is above 0.
    int32_t beginArray(int32_t count, const char* name) override;
    int32_t visitIntElement(int32_t value) override;
    bool visitBoolElement(bool value) override;
    float visitFloatElement(float value) override;
    String visitStringElement(const String& value) override;

    // Elements of the array whose column names start with path: with index-named elements, one more than
    // the largest index following path among the columns whose cell on the line is not empty (a column
    // without an index counts as 0); otherwise the largest array size of those columns in the record.
    int32_t countElements(const std::string& path, bool indexedNames, int32_t line) const;

protected:
    // An empty or missing flag cell reads as absent.
    bool transferElementFlag(const CsvObjectFrame& array, bool present) override;
    bool isWriting() const override { return false; }

private:
    // A named value: the default for an empty or missing cell.
    template <typename T>
    T readField(const char* operation, const char* name, const T& defaultValue);
    // The next element of the top array frame (an empty cell reads as its type's empty value).
    template <typename T>
    T readElement(const char* operation, const T& value);
    // Index of the column (-1 when missing) and whether its cell on the line is empty.
    int columnOf(const char* column) const;
    // The top frame's current line for a field; false (reported) without a frame.
    bool fieldLine(const char* operation, int32_t& line);
    // Reads one reference element at the top array frame and advances it.
    void readAssetRefElement(AssetIdRef& ref, const char* operation);
};

} // namespace ql
