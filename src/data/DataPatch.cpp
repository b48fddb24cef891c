#include "data/DataPatch.h"

#include <climits>

#include "core/DecimalInt.h"
#include "core/Log.h"
#include "data/CsvTable.h"
#include "data/CsvTexts.h"
#include "json/JsonNode.h"

namespace ql {

namespace {
// The highest line a patch may name: the most rows a data table holds.
constexpr int kMaxPatchLine = 1000000;

// True for a non-empty text of decimal digits only (no sign, no spaces).
bool isAllDigits(const String& text) {
    const char* bytes = text.c_str();
    for (int i = 0; i < text.length(); ++i) {
        if (bytes[i] < '0' || bytes[i] > '9') {
            return false;
        }
    }
    return text.length() > 0;
}
} // namespace

int findLineOfKey(const String& key, const CsvTable& table) {
    if (key.isEmpty() || table.getTypedColumnCount() == 0) {
        return -1;
    }
    const CsvColumn* column = table.getColumn(0);
    if (!column->isTextType()) {
        reportError(String::format(csv_texts::kPatchKeyColumnNotText, key.c_str(), table.getColumnName(0).c_str()));
        return -1;
    }
    const int lines = column->getValueCount();
    for (int line = 0; line < lines; ++line) {
        if (column->getText(line) == key) {
            return line;
        }
    }
    return -1;
}

bool applyPatch(CsvTable& target, const CsvTable& patch) {
    const int columns = target.getTypedColumnCount();
    Array<int> map(columns);
    for (int j = 0; j < columns; ++j) {
        const String& name = target.getColumnName(j);
        const int k = patch.getColumnIndex(name);
        if (k < 0 || k >= patch.getTypedColumnCount()) {
            reportError(String::format(csv_texts::kPatchMissingColumn, name.c_str()));
            return false;
        }
        if (patch.getColumnType(k) != target.getColumnType(j)) {
            reportError(String::format(csv_texts::kPatchTypeMismatch, name.c_str(), static_cast<int>(target.getColumnType(j)),
                                       static_cast<int>(patch.getColumnType(k))));
            return false;
        }
        map.add(k);
    }
    int commandColumn = patch.getColumnIndex(csv_texts::kPatchCommandColumn);
    if (commandColumn < 0) {
        debugLog(csv_texts::kPatchNoCommandColumn);
        commandColumn = 0;
    }
    const CsvColumn* commands = commandColumn < patch.getTypedColumnCount() ? patch.getColumn(commandColumn) : nullptr;
    if (commands == nullptr || !commands->isTextType()) {
        reportError(csv_texts::kPatchCommandNotText, true);
        return false;
    }

    const String separator(csv_texts::kPatchSeparator);
    const int patchLines = patch.getLineCount();
    for (int i = 0; i < patchLines; ++i) {
        const String& command = commands->getText(i);
        const StringArray parts = splitString(command, separator, false);
        const int n = parts.count();
        if (n < 1 || n > 3) {
            reportError(String::format(csv_texts::kPatchBadPartCount, n, command.c_str()));
            continue;
        }
        const String& word = parts[0];
        const String key = n > 1 ? parts[1] : String();
        int line = -1;
        int operation = -1; // 0 replace, 1 line, 2 append, -1 an unknown word
        const int lineCount = target.getLineCount();
        if (word.equalsIgnoreCase(csv_texts::kPatchReplaceWord)) {
            operation = 0;
            line = findLineOfKey(key, target);
        } else if (word.equalsIgnoreCase(csv_texts::kPatchLineWord)) {
            operation = 1;
            if (!isAllDigits(key) || !parseDecimalInt32(key, line)) {
                line = -1;
            } else if (line >= kMaxPatchLine) {
                // A line past the end pads the table up to it; a number beyond any real table's size would
                // only grow it without bound.
                reportError(String::format(csv_texts::kPatchLinePastEnd, command.c_str(), line, lineCount));
                continue;
            }
        } else if (word.equalsIgnoreCase(csv_texts::kPatchAppendWord)) {
            operation = 2;
            line = lineCount;
        }
        int extra = 0;
        // The third part is checked but not used; digits past the int32 range are still digits.
        if (n == 3 && !isAllDigits(parts[2])) {
            extra = -1;
        } else if (n == 3 && !parseDecimalInt32(parts[2], extra)) {
            extra = INT_MAX;
        }
        if (operation < 0 || line < 0 || extra < 0) {
            reportError(String::format(csv_texts::kPatchBadCommand, command.c_str(), operation, line, extra));
            continue;
        }
        for (int j = 0; j < columns; ++j) {
            CsvColumn* column = target.getColumn(j);
            const CsvColumn* source = patch.getColumn(map[j]);
            if (line >= column->getValueCount()) {
                if (j == 0 && !source->isEmptyAt(i)) {
                    target.addRow();
                }
                while (column->getValueCount() < line + 1) {
                    column->appendEmpty();
                }
            }
            column->copyValue(line, *source, i);
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------------------
// TableExtract

TableExtract::~TableExtract() = default;

void TableExtract::clear() {
    table_.reset();
    rowIds_.clear();
}

void TableExtract::reset() {
    clear();
    tableId_ = -1;
}

void TableExtract::build(int32_t tableId, const CsvTable& source, const Array<int>& sourceLines) {
    clear();
    tableId_ = tableId;
    table_ = std::make_unique<CsvTable>(nullptr, sourceLines.count());
    const int columns = source.getTypedColumnCount();
    for (int j = 0; j < columns; ++j) {
        table_->addColumn(source.getColumnName(j), source.getColumnType(j), false);
    }
    const int lineCount = source.getLineCount();
    rowIds_.reserve(sourceLines.count());
    for (const int line : sourceLines) {
        if (line < 0 || line >= lineCount) {
            reportError(String::format(csv_texts::kExtractBadSourceLine, line, lineCount));
            continue;
        }
        const CsvRow* row = table_->addRow();
        const int at = row->getFirstLine();
        for (int j = 0; j < columns; ++j) {
            table_->getColumn(j)->copyValue(at, *source.getColumn(j), line);
        }
        rowIds_.add(ExtractRowId{0, line});
    }
}

JsonObject* TableExtract::toJson() const {
    JsonObject* document = new JsonObject();
    document->addInt(csv_texts::kExtractTableIdKey, tableId_);
    JsonArray* texts = new JsonArray();
    JsonArray* ints = new JsonArray();
    JsonArray* bools = new JsonArray();
    const int columns = table_ != nullptr ? table_->getTypedColumnCount() : 0;
    for (int j = 0; j < columns; ++j) {
        const String& name = table_->getColumnName(j);
        switch (table_->getColumnType(j)) {
        case CsvColumnType::Text:
            texts->addString(name);
            break;
        case CsvColumnType::Int:
            ints->addString(name);
            break;
        case CsvColumnType::Bool:
            bools->addString(name);
            break;
        default:
            reportError(String::format(csv_texts::kExtractBadColumnType, name.c_str(), static_cast<int>(table_->getColumnType(j))));
            break;
        }
    }
    JsonObject* schema = new JsonObject();
    for (auto [key, names] : {std::pair<const char*, JsonArray*>{csv_texts::kExtractTextColumnsKey, texts},
                              {csv_texts::kExtractIntColumnsKey, ints},
                              {csv_texts::kExtractBoolColumnsKey, bools}}) {
        if (names->isEmpty()) {
            delete names;
        } else {
            schema->add(key, names);
        }
    }
    document->add(csv_texts::kExtractSchemaKey, schema);

    const int lines = table_ != nullptr ? table_->getLineCount() : 0;
    if (rowIds_.count() != lines) {
        reportError(String::format(csv_texts::kExtractRowIdCount, rowIds_.count(), lines));
    }
    JsonArray* rows = new JsonArray(lines);
    for (int line = 0; line < lines; ++line) {
        JsonObject* row = rows->addNewObject();
        JsonObject* id = new JsonObject();
        const ExtractRowId rowId = line < rowIds_.count() ? rowIds_[line] : ExtractRowId{};
        id->addInt(csv_texts::kExtractTableIdKey, rowId.first);
        id->addInt(csv_texts::kExtractLineKey, rowId.line);
        row->add(csv_texts::kExtractRowIdKey, id);
        JsonObject* values = new JsonObject();
        for (int j = 0; j < columns; ++j) {
            const CsvColumn& column = *table_->getColumn(j);
            if (column.isEmptyAt(line)) {
                continue;
            }
            const String& name = table_->getColumnName(j);
            switch (column.getType()) {
            case CsvColumnType::Text:
                if (!column.getText(line).equals(csv_texts::kSkipTextMarker)) {
                    values->addString(name, column.getText(line));
                }
                break;
            case CsvColumnType::Int:
                values->addInt(name, column.getInt(line));
                break;
            case CsvColumnType::Bool:
                values->addBool(name, column.getBool(line));
                break;
            default:
                reportError(String::format(csv_texts::kExtractBadColumnType, name.c_str(), static_cast<int>(column.getType())));
                break;
            }
        }
        row->add(csv_texts::kExtractValuesKey, values);
    }
    document->add(csv_texts::kExtractRowsKey, rows);
    return document;
}

bool TableExtract::fromJson(const JsonNode& document) {
    clear();
    const JsonObject* root = document.asObject(true);
    if (root == nullptr) {
        return false;
    }
    tableId_ = root->getInt(csv_texts::kExtractTableIdKey, 0);
    const JsonObject* schema = root->getObject(csv_texts::kExtractSchemaKey, true);
    const JsonArray* rows = root->getArray(csv_texts::kExtractRowsKey, true);
    const int rowCount = rows != nullptr ? rows->size() : 0;
    table_ = std::make_unique<CsvTable>(nullptr, rowCount);
    if (schema != nullptr) {
        const std::pair<const char*, CsvColumnType> groups[] = {
            {csv_texts::kExtractTextColumnsKey, CsvColumnType::Text},
            {csv_texts::kExtractIntColumnsKey, CsvColumnType::Int},
            {csv_texts::kExtractBoolColumnsKey, CsvColumnType::Bool},
        };
        for (const auto& [key, type] : groups) {
            const JsonArray* names = schema->getArray(key, true);
            for (int i = 0; names != nullptr && i < names->size(); ++i) {
                const JsonString* name = names->getString(i, true);
                if (name != nullptr && name->getValue() != nullptr) {
                    table_->addColumn(*name->getValue(), type, false);
                }
            }
        }
    }
    const int columns = table_->getTypedColumnCount();
    rowIds_.reserve(rowCount);
    for (int r = 0; r < rowCount; ++r) {
        const JsonObject* row = rows->getObject(r, true);
        table_->addRow();
        const JsonObject* values = row != nullptr ? row->getObject(csv_texts::kExtractValuesKey, true) : nullptr;
        for (int j = 0; j < columns; ++j) {
            CsvColumn& column = *table_->getColumn(j);
            const JsonNode* value = values != nullptr ? values->find(table_->getColumnName(j)) : nullptr;
            if (value == nullptr) {
                column.appendEmpty();
                continue;
            }
            const CsvColumnType type = column.getType();
            if (type == CsvColumnType::Int && value->isNumber()) {
                column.appendInt(value->asNumber()->getInt());
            } else if (type == CsvColumnType::Bool && value->isBoolean()) {
                column.appendBool(value->asBoolean()->getValue());
            } else if (type == CsvColumnType::Text && value->isString() && value->asString()->getValue() != nullptr) {
                column.appendText(*value->asString()->getValue());
            } else {
                reportError(String::format(csv_texts::kExtractBadValueKind, static_cast<int>(type), value->getType()));
                column.appendEmpty();
            }
        }
        ExtractRowId id;
        const JsonObject* idObject = row != nullptr ? row->getObject(csv_texts::kExtractRowIdKey, true) : nullptr;
        if (idObject != nullptr) {
            id.first = idObject->getInt(csv_texts::kExtractTableIdKey, 0);
            id.line = idObject->getInt(csv_texts::kExtractLineKey, 0);
        }
        rowIds_.add(id);
    }
    return true;
}

} // namespace ql
