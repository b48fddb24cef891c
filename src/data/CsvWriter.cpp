#include "data/CsvWriter.h"

#include <algorithm>

#include "core/FloatText.h"
#include "core/CrashScope.h"
#include "core/Log.h"
#include "core/StringBuilder.h"
#include "data/CsvSection.h"
#include "data/CsvTable.h"
#include "data/CsvTexts.h"
#include "files/FileOperations.h"

namespace ql {

namespace {

String escapeText(const String& text) {
    String result = text;
    if (result.contains(csv_texts::kWriterLineFeed)) {
        result = result.replace(String(csv_texts::kWriterLineFeed), String(csv_texts::kWriterLineFeedEscape));
    }
    if (result.contains(csv_texts::kQuoteMark)) {
        result = result.replace(String(csv_texts::kQuoteMark), String(csv_texts::kWriterQuoteEscape));
    }
    return result;
}

// A section or column name: written as it is (the reader undoes no escapes in names), except that a line
// feed, which would end the line, is written as its escape.
String nameCell(const String& name) {
    if (!name.contains(csv_texts::kWriterLineFeed)) {
        return name;
    }
    return name.replace(String(csv_texts::kWriterLineFeed), String(csv_texts::kWriterLineFeedEscape));
}

// Whether element `line` of a column counts for the record's line count: non-empty and non-zero (true).
bool countsAsValue(const CsvColumn& column, int line) {
    if (column.isEmptyAt(line)) {
        return false;
    }
    switch (column.getType()) {
    case CsvColumnType::Int:
        return column.getInt(line) != 0;
    case CsvColumnType::Bool:
        return column.getBool(line);
    case CsvColumnType::Float:
        return column.getFloat(line) != 0.0f;
    default:
        return true;
    }
}

} // namespace

CsvWriter::CsvWriter() : separator_(csv_texts::kSeparator) {}

int CsvWriter::measure(const CsvSection& section, int depth) const {
    int widest = -1;
    if (const CsvTable* table = section.getTable()) {
        widest = std::max(widest, depth + std::max(table->getColumnCount(), table->getTypedColumnCount()) - 1);
    }
    for (int i = 0; i < section.getChildCount(); ++i) {
        widest = std::max(widest, depth);
        widest = std::max(widest, measure(*section.getChild(i), depth + 1));
    }
    return widest;
}

void CsvWriter::appendQuoted(StringBuilder& line, const String& cell) const {
    if (cell.isEmpty()) {
        return;
    }
    // A quote mark (only names keep one) is quoted too: unquoted, one at the cell's start would open a
    // quoted cell, and one inside would take the place of the line's first quote, so that a later quoted
    // cell were read as plain cells.
    if (padAndQuote_ || cell.contains(separator_) || cell.contains(csv_texts::kQuoteMark)) {
        line.append(csv_texts::kQuoteMark);
        line.append(cell);
        line.append(csv_texts::kQuoteMark);
    } else {
        line.append(cell);
    }
}

void CsvWriter::startLine(StringBuilder& line, int depth) const {
    line.clear();
    for (int d = 0; d < depth; ++d) {
        line.append(separator_);
    }
}

void CsvWriter::finishLine(StringBuilder& line, int cells, StringArray& out) const {
    if (padAndQuote_) {
        for (int i = cells; i < width_; ++i) {
            line.append(separator_);
        }
    }
    out.add(line.toString());
}

void CsvWriter::writeSection(const CsvSection& section, int depth, StringArray& out) {
    for (int i = 0; i < section.getChildCount(); ++i) {
        const CsvSection& child = *section.getChild(i);
        StringBuilder line;
        startLine(line, depth);
        appendQuoted(line, nameCell(child.getName()));
        finishLine(line, depth + 1, out);
        writeSection(child, depth + 1, out);
    }
    if (const CsvTable* table = section.getTable()) {
        writeTable(*table, depth, out);
    }
}

void CsvWriter::writeTable(const CsvTable& table, int depth, StringArray& out) {
    const int names = table.getColumnCount();
    const int typed = table.getTypedColumnCount();

    StringBuilder header;
    startLine(header, depth);
    for (int c = 0; c < names; ++c) {
        if (c > 0) {
            header.append(separator_);
        }
        appendQuoted(header, nameCell(table.getColumnName(c)));
    }
    finishLine(header, depth + names, out);

    StringBuilder& types = header;
    startLine(types, depth);
    for (int c = 0; c < typed; ++c) {
        if (c > 0) {
            types.append(separator_);
        }
        int type = static_cast<int>(table.getColumnType(c));
        if (type < 0 || type > 3) {
            type = static_cast<int>(CsvColumnType::Text);
        }
        appendQuoted(types, String(csv_texts::kWriterTypeWords[type]));
    }
    finishLine(types, depth + typed, out);

    for (int r = 0; r < table.getRowCount(); ++r) {
        writeRow(table, *table.getRow(r), depth, out);
    }
}

void CsvWriter::writeRow(const CsvTable& table, const CsvRow& row, int depth, StringArray& out) {
    const int typed = table.getTypedColumnCount();
    const int first = row.getFirstLine();
    const int span = table.getRowLineCount(&row);
    int lines = 1;
    sizes_.clear();
    for (int c = 0; c < typed; ++c) {
        sizes_.push_back(row.getArraySize(c));
    }
    for (int c = 0; c < typed; ++c) {
        const CsvColumn& column = *table.getColumn(c);
        for (int i = span - 1; i >= lines; --i) {
            if (countsAsValue(column, first + i)) {
                lines = i + 1;
                break;
            }
        }
    }
    char number[kFloatTextCapacity + 1];
    StringBuilder line;
    for (int i = 0; i < lines; ++i) {
        startLine(line, depth);
        for (int c = 0; c < typed; ++c) {
            if (c > 0) {
                line.append(separator_);
            }
            const CsvColumn& column = *table.getColumn(c);
            const bool keyCell = c == 0 && i == 0;
            const bool present = i < span && i < sizes_[static_cast<size_t>(c)];
            const int at = first + i;
            switch (column.getType()) {
            case CsvColumnType::Int: {
                const int32_t value = present ? column.getInt(at) : 0;
                if (value != 0 || keyCell) {
                    line.append(static_cast<int>(value));
                }
                break;
            }
            case CsvColumnType::Float: {
                const float value = present ? column.getFloat(at) : 0.0f;
                if (value != 0.0f || keyCell) {
                    line.append(number, writeFloatShortest(value, number));
                }
                break;
            }
            case CsvColumnType::Bool: {
                const bool value = present && column.getBool(at);
                if (value) {
                    appendQuoted(line, String(csv_texts::kWriterTrueWord));
                } else if (keyCell) {
                    appendQuoted(line, String(csv_texts::kWriterFalseWord));
                }
                break;
            }
            default:
                if (present) {
                    appendQuoted(line, escapeText(column.getText(at)));
                }
                break;
            }
        }
        finishLine(line, depth + typed, out);
    }
}

StringArray CsvWriter::toLines(const CsvSection& section, bool padAndQuote) {
    padAndQuote_ = padAndQuote;
    width_ = measure(section, 0) + 1;
    StringArray out;
    writeSection(section, 0, out);
    return out;
}

String CsvWriter::toText(const CsvSection& section, bool padAndQuote) {
    const StringArray lines = toLines(section, padAndQuote);
    int64_t total = 0;
    for (const String& line : lines) {
        total += line.length() + 1;
    }
    StringBuilder builder(static_cast<int>(std::min<int64_t>(total, INT32_MAX - 16)));
    for (const String& line : lines) {
        builder.append(line);
        builder.append(csv_texts::kLineEnd);
    }
    return builder.toString();
}

bool CsvWriter::save(const CsvSection& section, const String& path) {
    const String text = toText(section, true);
    if (!writeFileAtomically(path, text.c_str(), static_cast<size_t>(text.length()))) {
        reportFileError(path, __LINE__); // before the report, while errno still tells why
        reportError(String::format(csv_texts::kSaveFailed, path.c_str()));
        return false;
    }
    return true;
}

} // namespace ql
