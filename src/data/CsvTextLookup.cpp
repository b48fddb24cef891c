#include "data/CsvTextLookup.h"

#include "core/Log.h"
#include "data/CsvSection.h"
#include "data/CsvTable.h"
#include "data/CsvTexts.h"

namespace ql {

namespace {

ICsvFileSource* installedSource = nullptr;

const CsvTable* tableOf(const CsvSection* section) {
    return section != nullptr ? section->getTable() : nullptr;
}

} // namespace

void setCsvFileSource(ICsvFileSource* source) {
    installedSource = source;
}

ICsvFileSource* getCsvFileSource() {
    return installedSource;
}

String unescapeText(const String& text) {
    static const char* const kPairs[3][2] = {
        {csv_texts::kEscapedLineFeed, csv_texts::kLineFeed},
        {csv_texts::kEscapedQuote, csv_texts::kQuote},
        {csv_texts::kEscapedCarriageReturn, csv_texts::kNothing},
    };
    String result = text;
    for (const auto& pair : kPairs) {
        if (result.contains(pair[0])) {
            result = result.replace(String(pair[0]), String(pair[1]));
        }
    }
    return result;
}

bool lookupInTextFile(const String& key, const String& column, String& out) {
    out = String();
    ICsvFileSource* source = installedSource;
    if (source == nullptr) {
        return false;
    }
    const String path(csv_texts::kTextFile);
    const CsvSection* section;
    if (!source->isRegistered(path)) {
        debugLog(String::format(csv_texts::kTextFileNotLoaded, path.c_str()));
        section = source->loadCsvNow(path);
    } else {
        section = source->findLoadedCsv(path);
    }
    const CsvTable* table = tableOf(section);
    const CsvRow* row = table != nullptr ? table->findRowByName(key) : nullptr;
    const int index = row != nullptr ? row->getColumnIndex(column) : -1;
    if (index < 0) {
        return false;
    }
    out = unescapeText(row->getString(index));
    return true;
}

String lookupCsvText(const String& key, const String& column, const String& file, bool tryTextFileFirst, bool reportMissing) {
    if (tryTextFileFirst) {
        String text;
        if (lookupInTextFile(key, column, text)) {
            return text;
        }
    }
    const String path = file.isEmpty() ? String(csv_texts::kDefaultTextFile) : file;
    const CsvTable* table = installedSource != nullptr ? tableOf(installedSource->findLoadedCsv(path)) : nullptr;
    if (const CsvRow* row = table != nullptr ? table->findRowByName(key) : nullptr) {
        return unescapeText(row->getStringByName(column.c_str(), 0));
    }
    if (!file.isEmpty()) {
        debugLog(String::format(csv_texts::kKeyNotInFile, key.c_str(), file.c_str()));
        return lookupCsvText(key, String(csv_texts::kDefaultTextColumn), String(), tryTextFileFirst, reportMissing);
    }
    const String message = String::format(csv_texts::kKeyMissing, key.c_str());
    if (reportMissing) {
        reportError(message);
    } else {
        debugLog(message);
    }
    return key;
}

} // namespace ql
