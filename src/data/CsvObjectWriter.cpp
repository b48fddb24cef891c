#include "data/CsvObjectWriter.h"

#include "core/Log.h"
#include "data/CsvObjectCells.h"
#include "data/CsvObjectTexts.h"
#include "data/CsvRow.h"
#include "data/CsvTable.h"
#include "reflection/AssetIdRef.h"
#include "reflection/RecordCodec.h"

namespace ql {

namespace texts = csv_object_texts;
using csv_object_cells::Cell;

namespace {

// Makes sure the column exists with the type, without storing anything.
void ensureColumn(CsvRow* row, const char* name, CsvColumnType type) {
    if (row != nullptr && row->getTable() != nullptr) {
        row->getTable()->addColumn(String(name), type, true);
    }
}

} // namespace

template <typename T>
T CsvObjectWriter::writeField(const char* operation, const T& value, const char* name, const T& defaultValue) {
    const CsvObjectFrame* t = top(operation);
    if (t == nullptr || row_ == nullptr) {
        return value;
    }
    const int32_t line = t->currentLine();
    const char* column = join(name);
    if (value == defaultValue) {
        ensureColumn(row_, column, Cell<T>::kType);
    } else {
        Cell<T>::set(*row_, column, value, line);
    }
    return value;
}

template <typename T>
T CsvObjectWriter::writeElement(const char* operation, const T& value) {
    CsvObjectFrame* array = topArray(operation);
    if (array != nullptr && row_ != nullptr) {
        Cell<T>::set(*row_, elementColumn(*array), value, elementLine(*array));
        ++array->index;
    }
    return value;
}

int32_t CsvObjectWriter::visitInt(int32_t value, const char* name, int32_t defaultValue) {
    return writeField("visitInt", value, name, defaultValue);
}

bool CsvObjectWriter::visitBool(bool value, const char* name, bool defaultValue) {
    return writeField("visitBool", value, name, defaultValue);
}

float CsvObjectWriter::visitFloat(float value, const char* name, float defaultValue) {
    return writeField("visitFloat", value, name, defaultValue);
}

String CsvObjectWriter::visitString(const String& value, const char* name, const String& defaultValue) {
    return writeField("visitString", value, name, defaultValue);
}

String* CsvObjectWriter::visitOptionalString(String* value, const char* name) {
    static const String nullText(texts::kCsvObjectNullText);
    if (value != nullptr && *value == nullText) {
        reportError(String::format(texts::kNullTextValue, name != nullptr ? name : ""));
    }
    visitString(value != nullptr ? *value : nullText, name, String());
    return value;
}

String CsvObjectWriter::assetRefCellText(const AssetIdRef& ref) const {
    if (ref.isNull() || (namesOnly && !ref.name.empty())) {
        return String::fromBytes(ref.name.data(), static_cast<int>(ref.name.size()), -1);
    }
    return assetRefText(ref);
}

void CsvObjectWriter::visitAssetIdRef(AssetIdRef& ref, const char* name) {
    const CsvObjectFrame* t = top("visitAssetIdRef");
    if (t == nullptr || row_ == nullptr) {
        return;
    }
    const int32_t line = t->currentLine();
    row_->setStringByName(join(name), assetRefCellText(ref), line);
}

void CsvObjectWriter::visitAssetIdRefArray(AssetIdRefList& list, const char* name) {
    const int32_t n = beginArray(list.count(), name);
    if (n < 1) {
        return;
    }
    for (AssetIdRef& element : list.items) {
        element.owner = list.owner;
        element.tag = list.tag;
        visitAssetIdRefElement(element);
    }
    endArray();
}

void CsvObjectWriter::visitAssetIdRefElement(AssetIdRef& ref) {
    if (topArray("visitAssetIdRefElement") == nullptr) {
        return;
    }
    visitStringElement(assetRefCellText(ref));
}

int32_t CsvObjectWriter::beginArray(int32_t count, const char* name) {
    if (count <= 0 || top("beginArray") == nullptr) {
        return 0;
    }
    pushArrayFrame(name);
    return count;
}

bool CsvObjectWriter::transferElementFlag(const CsvObjectFrame& array, bool present) {
    if (row_ != nullptr) {
        row_->setBoolByName(elementColumn(array), present, elementLine(array));
    }
    return present;
}

int32_t CsvObjectWriter::visitIntElement(int32_t value) {
    return writeElement("visitIntElement", value);
}

bool CsvObjectWriter::visitBoolElement(bool value) {
    return writeElement("visitBoolElement", value);
}

float CsvObjectWriter::visitFloatElement(float value) {
    return writeElement("visitFloatElement", value);
}

String CsvObjectWriter::visitStringElement(const String& value) {
    return writeElement("visitStringElement", value);
}

} // namespace ql
