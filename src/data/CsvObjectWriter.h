#pragma once

#include "data/CsvObjectVisitor.h"

namespace ql {

// Writes a described object into one record of a CSV table (layout: data/CsvObjectVisitor.h). Columns
// are added as fields are met, so writing the first object of an empty table defines the table's columns
// in field order; the record grows by lines as array elements need them.
class CsvObjectWriter final : public CsvObjectVisitor {
public:
    explicit CsvObjectWriter(CsvRow* row) : CsvObjectVisitor(row) {}

    int32_t visitInt(int32_t value, const char* name, int32_t defaultValue) override;
    bool visitBool(bool value, const char* name, bool defaultValue) override;
    float visitFloat(float value, const char* name, float defaultValue) override;
    String visitString(const String& value, const char* name, const String& defaultValue) override;
    // Present: the text (a text equal to kCsvObjectNullText is reported); absent: kCsvObjectNullText.
    String* visitOptionalString(String* value, const char* name) override;
    void visitAssetIdRef(AssetIdRef& ref, const char* name) override;
    void visitAssetIdRefArray(AssetIdRefList& list, const char* name) override;
    // The text form in the element's cell; reported outside an array.
    void visitAssetIdRefElement(AssetIdRef& ref) override;

    // count <= 0 opens nothing and returns 0; otherwise an array frame is opened and count returned.
    int32_t beginArray(int32_t count, const char* name) override;
    int32_t visitIntElement(int32_t value) override;
    bool visitBoolElement(bool value) override;
    float visitFloatElement(float value) override;
    String visitStringElement(const String& value) override;

protected:
    bool transferElementFlag(const CsvObjectFrame& array, bool present) override;
    bool isWriting() const override { return true; }

private:
    // A named value: only the column (of the value's type) when it equals the default, else the cell.
    template <typename T>
    T writeField(const char* operation, const T& value, const char* name, const T& defaultValue);
    // The next element of the top array frame (always stored).
    template <typename T>
    T writeElement(const char* operation, const T& value);
    // The stored text of a reference.
    String assetRefCellText(const AssetIdRef& ref) const;
};

} // namespace ql
