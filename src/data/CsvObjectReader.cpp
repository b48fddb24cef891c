/*
 * Turns a field name and the current frame into a column and a line, then reads that cell from the
 * row. Named fields go through readField, which leaves the frame as it is. Array elements go
 * through readElement or readAssetRefElement, which move the array frame's index on by one, so
 * elements must be read in order. beginArray sizes an array with countElements before it opens the
 * frame.
 */
#include "data/CsvObjectReader.h"

#include <cstring>

#include "core/Log.h"
#include "data/CsvObjectCells.h"
#include "data/CsvObjectTexts.h"
#include "data/CsvRow.h"
#include "data/CsvTable.h"
#include "reflection/AssetIdRef.h"
#include "reflection/FieldWalker.h"
#include "reflection/RecordCodec.h"

namespace ql {

namespace texts = csv_object_texts;
using csv_object_cells::Cell;

int CsvObjectReader::columnOf(const char* column) const {
    return row_ != nullptr ? row_->getColumnIndex(column) : -1;
}

// The frame is looked up before the row is tested, so a missing frame is reported even when the
// row is null. On false, line keeps its old value.
bool CsvObjectReader::fieldLine(const char* operation, int32_t& line) {
    const CsvObjectFrame* t = top(operation);
    if (t == nullptr || row_ == nullptr) {
        return false;
    }
    line = t->currentLine();
    return true;
}

template <typename T>
T CsvObjectReader::readField(const char* operation, const char* name, const T& defaultValue) {
    int32_t line = 0;
    if (!fieldLine(operation, line)) {
        return defaultValue;
    }
    // A missing column arrives as -1 and is not checked here, so its default rests on isEmptyAt
    // answering true for -1.
    const int column = columnOf(join(name));
    return row_->isEmptyAt(column, line) ? defaultValue : Cell<T>::get(*row_, column, line);
}

template <typename T>
T CsvObjectReader::readElement(const char* operation, const T& value) {
    CsvObjectFrame* array = topArray(operation);
    if (array == nullptr || row_ == nullptr) {
        return value;
    }
    T read = Cell<T>::get(*row_, columnOf(elementColumn(*array)), elementLine(*array));
    // Moved on only after the read, because the column and the line are both worked out from the
    // frame. The early return above leaves the index alone and hands value back.
    ++array->index;
    return read;
}

// The value the object holds is ignored here and in the next three methods, so an empty cell
// resets the field to defaultValue.
int32_t CsvObjectReader::visitInt(int32_t, const char* name, int32_t defaultValue) {
    return readField("visitInt", name, defaultValue);
}

bool CsvObjectReader::visitBool(bool, const char* name, bool defaultValue) {
    return readField("visitBool", name, defaultValue);
}

float CsvObjectReader::visitFloat(float, const char* name, float defaultValue) {
    return readField("visitFloat", name, defaultValue);
}

String CsvObjectReader::visitString(const String&, const char* name, const String& defaultValue) {
    return readField("visitString", name, defaultValue);
}

// Takes ownership of value: the null text deletes it, any other text is moved into it, or into a
// new String when value is null. The caller must replace its pointer with the returned one.
String* CsvObjectReader::visitOptionalString(String* value, const char* name) {
    static const String nullText(texts::kCsvObjectNullText);
    String stored = visitString(String(), name, String());
    if (stored == nullText) {
        // In a cell, a present string equal to the null text looks the same as an absent one, so
        // this loss is reported.
        if (value != nullptr && *value == nullText) {
            reportError(String::format(texts::kNullTextValue, name != nullptr ? name : ""));
        }
        delete value;
        return nullptr;
    }
    if (value == nullptr) {
        return new String(std::move(stored));
    }
    *value = std::move(stored);
    return value;
}

void CsvObjectReader::visitAssetIdRef(AssetIdRef& ref, const char* name) {
    int32_t line = 0;
    if (!fieldLine("visitAssetIdRef", line)) {
        return;
    }
    // Cleared only once a frame and a row exist: without them ref stays as it was, while a missing
    // column leaves it cleared.
    ref.clear();
    const int column = columnOf(join(name));
    if (column < 0) {
        return;
    }
    // The column's type, not the cell's content, picks the form.
    if (row_->getTable()->getColumnType(column) == CsvColumnType::Bool) {
        if (beginOptionalObject(name, false)) {
            FieldVisitor::visitAssetIdRefElement(ref); // the object form: name and id texts
            endObject();
        }
        return;
    }
    setAssetRefFromText(ref, row_->getStringAt(column, line));
}

void CsvObjectReader::visitAssetIdRefElement(AssetIdRef& ref) {
    readAssetRefElement(ref, "visitAssetIdRefElement");
}

void CsvObjectReader::readAssetRefElement(AssetIdRef& ref, const char* operation) {
    CsvObjectFrame* array = topArray(operation);
    if (array == nullptr || row_ == nullptr) {
        return;
    }
    const int column = columnOf(elementColumn(*array));
    if (column < 0) {
        FieldVisitor::visitAssetIdRefElement(ref); // the object form: name and id texts in the array's columns
    } else {
        setAssetRefFromText(ref, row_->getStringAt(column, elementLine(*array)));
    }
    // The object form runs other visits after array was taken, so the top frame is looked up
    // again. Either form counts as one element.
    if (CsvObjectFrame* frame = top(operation)) {
        ++frame->index;
    }
}

void CsvObjectReader::visitAssetIdRefArray(AssetIdRefList& list, const char* name) {
    static const VectorOps<AssetIdRef> ops;
    visitContainerElements(*this, ops, &list.items, name, [&](int32_t i) {
        AssetIdRef& element = list.items[static_cast<size_t>(i)];
        element.clear();
        element.owner = list.owner;
        element.tag = list.tag;
        readAssetRefElement(element, "visitAssetIdRefArray");
    });
}

int32_t CsvObjectReader::countElements(const std::string& path, bool indexedNames, int32_t line) const {
    const CsvTable* table = row_ != nullptr ? row_->getTable() : nullptr;
    if (table == nullptr) {
        return 0;
    }
    int32_t count = 0;
    for (int c = 0; c < table->getColumnCount(); ++c) {
        const String& name = table->getColumnName(c);
        // The length test comes first so that memcmp does not read past the end of a shorter name.
        if (static_cast<size_t>(name.length()) < path.size() ||
            std::memcmp(name.c_str(), path.data(), path.size()) != 0) {
            continue;
        }
        if (!indexedNames) {
            count = std::max(count, row_->getArraySize(c));
            continue;
        }
        if (row_->isEmptyAt(c, line)) {
            continue;
        }
        // With path "tag", a filled column "tag12" gives 1, then 1 * 10 + 2 = 12, so the count
        // becomes at least 13, even if lower indexes have no column. Stopping above
        // kMaxIndexedElement keeps a long run of digits from overflowing.
        int64_t index = 0;
        for (const char* digit = name.c_str() + path.size(); *digit >= '0' && *digit <= '9'; ++digit) {
            index = index * 10 + (*digit - '0');
            if (index > kMaxIndexedElement) {
                break;
            }
        }
        if (index > kMaxIndexedElement) {
            reportError(String::format(texts::kSuffixOutOfRange, name.c_str(), kMaxIndexedElement));
            continue;
        }
        count = std::max(count, static_cast<int32_t>(index) + 1);
    }
    return count;
}

int32_t CsvObjectReader::beginArray(int32_t, const char* name) {
    if (top("beginArray") == nullptr) {
        return 0;
    }
    const std::string path = join(name);
    // Path, count and line are worked out while the enclosing frame is still on top. A null row
    // counts as 0 elements, so no frame is opened for it.
    const int32_t n = countElements(path, nextArrayIsIndexed(), nextArrayLine());
    if (n > 0) {
        pushArrayFrame(name);
    }
    return n;
}

// Unlike readElement, this only looks at the current element and does not advance the index.
bool CsvObjectReader::transferElementFlag(const CsvObjectFrame& array, bool) {
    if (row_ == nullptr) {
        return false;
    }
    const int column = columnOf(elementColumn(array));
    const int32_t line = elementLine(array);
    return !row_->isEmptyAt(column, line) && row_->getBoolAt(column, line);
}

int32_t CsvObjectReader::visitIntElement(int32_t value) {
    return readElement("visitIntElement", value);
}

bool CsvObjectReader::visitBoolElement(bool value) {
    return readElement("visitBoolElement", value);
}

float CsvObjectReader::visitFloatElement(float value) {
    return readElement("visitFloatElement", value);
}

String CsvObjectReader::visitStringElement(const String& value) {
    return readElement("visitStringElement", value);
}

} // namespace ql
