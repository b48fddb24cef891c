#include "datatools/DataReports.h"

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "core/Array.h"
#include "core/Log.h"
#include "data/CsvColumn.h"
#include "data/CsvRow.h"
#include "data/CsvSection.h"
#include "data/CsvTable.h"
#include "data/DataLoader.h"
#include "data/DataPatch.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "data/LanguageSelection.h"
#include "data/ResourceRegistry.h"
#include "data/RowFactory.h"
#include "data/rows/Table01Data.h"
#include "data/rows/Table68Data.h"
#include "data/TextTable.h"
#include "datatools/DataReportsTexts.h"
#include "files/FileOperations.h"
#include "files/StandardDirectories.h"
#include "json/JsonNode.h"
#include "ui/ClipFile.h"
#include "ui/MovieClip.h"

namespace ql {

namespace rt = report_texts;

namespace {

// Loads the data and the texts of every language and makes the report language current; false when
// there is nothing to report on.
bool prepareReport() {
    if (DataLoader* loader = DataLoader::getGlobal()) {
        loader->loadNow();
    }
    if (!DataTables::isReady()) {
        reportError(rt::kNoLoader);
        return false;
    }
    // Without the report language no language is current, so that every language's texts are loaded.
    Table01Data* language = findLanguage(String(rt::reportLanguageName));
    if (language == nullptr) {
        debugLog(String::format(rt::kNoReportLanguage, rt::reportLanguageName));
    }
    setCurrentLanguage(language);
    preloadAllLanguageTexts();
    return true;
}

// The preparation, then the table-29 row of that name (reported when missing).
GameData* prepareRowReport(const String& rowName) {
    if (!prepareReport()) {
        return nullptr;
    }
    DataTable* table = DataTables::getTable(29);
    if (table == nullptr) {
        reportError(rt::kNoTable29);
        return nullptr;
    }
    GameData* row = table->findByNameSilent(rowName);
    if (row == nullptr || row->getCsvRow() == nullptr) {
        reportError(String::format(rt::kRowNotFound, rowName.c_str()));
        return nullptr;
    }
    return row;
}

bool isKeyColumn(const String& columnName) {
    return columnName.endsWith(rt::textKeyColumnSuffix);
}

// The text-key rule for one non-empty value of a Text column: reported when broken; true for a key.
bool checkTextKeyValue(const String& columnName, const String& value) {
    const bool isKey = value.startsWith(rt::textKeyMarker);
    if (isKeyColumn(columnName) != isKey) {
        reportError(String::format(rt::kKeyRuleBroken, columnName.c_str(), value.c_str()));
    }
    return isKey;
}

bool writeReport(const String& fileName, const std::string& text) {
    const String path = exportPath(fileName);
    if (!writeFileAtomically(path, text.data(), text.size())) {
        reportError(String::format(rt::kWriteFailed, path.c_str()));
        return false;
    }
    debugLog(String::format(rt::kWritten, path.c_str()));
    return true;
}

void appendText(std::string& out, const String& text) {
    out.append(text.c_str(), static_cast<size_t>(text.length()));
}

// Depth first: the children of a section in order, then its own table.
void checkSectionTree(const CsvSection& section) {
    for (int i = 0; i < section.getChildCount(); ++i) {
        if (const CsvSection* child = section.getChild(i)) {
            checkSectionTree(*child);
        }
    }
    if (const CsvTable* table = section.getTable()) {
        checkTableFileReferences(*table);
    }
}

struct GlobalIdTable {
    int id;
    const char* label;
    bool marked;
};

// The tables of exportTextsByGlobalId, in report order.
constexpr GlobalIdTable kGlobalIdTables[] = {
    {2, "purchase offers", false}, {5, "counted entries", false}, {15, "entries with clips", false},
    {16, "characters", false},     {23, "character entries", false}, {25, "table 25", false},
    {28, "ordered characters", true}, {29, "items", false},       {40, "table 40", false},
    {48, "indexed entries", false}, {52, "character clips", true},  {53, "item clips", false},
    {54, "modes", false},          {58, "table 58", false},        {62, "table 62", false},
    {64, "table 64", false},       {68, "clip rows", true},
};

} // namespace

// ---- paths ----

String& exportDirectory() {
    static String directory;
    return directory;
}

String exportPath(const String& fileName) {
    return joinPath(exportDirectory(), fileName, rt::kPathSeparator[0]);
}

String reportFileNameOf(const String& rowName) {
    const String replaced = rowName.replace(String(rt::kRowNameFrom), String(rt::kRowNameTo));
    std::string name(replaced.view());
    for (char& c : name) {
        const bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                          c == '_' || c == '.';
        if (!safe) {
            c = '_';
        }
    }
    for (size_t at = name.find(".."); at != std::string::npos; at = name.find("..", at)) {
        name[at] = '_';
    }
    if (name.empty()) {
        name.push_back('_');
    }
    return String(name.c_str(), static_cast<int>(name.size()));
}

// ---- text reports ----

bool runTextUsageCommand(const String& text) {
    const StringArray parts = splitString(text, String(rt::kCommandSeparator), false);
    if (parts.count() < 2 || !parts[0].equalsIgnoreCase(rt::kCommandWord)) {
        reportError(String::format(rt::kBadCommand, text.c_str()));
        return false;
    }
    return reportTextUsage(parts[1]);
}

void collectTextKeys(const TableExtract& extract, std::vector<String>& out) {
    const CsvTable* table = extract.getTable();
    if (table == nullptr) {
        reportError(rt::kNoExtractTable);
        return;
    }
    const int lines = table->getLineCount();
    for (int c = 0; c < table->getColumnCount(); ++c) {
        if (table->getColumnType(c) != CsvColumnType::Text) {
            continue;
        }
        const String& columnName = table->getColumnName(c);
        for (int line = 0; line < lines; ++line) {
            const String& value = table->getString(c, line);
            if (!value.isEmpty() && checkTextKeyValue(columnName, value)) {
                out.push_back(value);
            }
        }
    }
}

bool reportTextUsage(const String& rowName) {
    GameData* row = prepareRowReport(rowName);
    if (row == nullptr) {
        return false;
    }
    TextTable* texts = TextTable::getGlobal();
    if (texts == nullptr) {
        reportError(rt::kNoTextTable);
        return false;
    }

    TableExtract extract;
    Array<int> lines;
    lines.add(row->getCsvRow()->getFirstLine());
    extract.build(29, *row->getCsvTable(), lines);
    std::vector<String> found;
    collectTextKeys(extract, found);

    std::vector<String> keys;
    std::unordered_set<String> seen;
    for (String& key : found) {
        if (seen.insert(key).second) {
            keys.push_back(std::move(key));
        }
    }

    const int languageCount = texts->getLanguageCount();
    std::vector<int> counts(static_cast<size_t>(languageCount), 0);
    std::vector<std::string> lacking(static_cast<size_t>(languageCount));
    auto* translationsByKey = new JsonObject();
    for (const String& key : keys) {
        JsonObject* translations = texts->getTranslations(key);
        bool any = false;
        for (int i = 0; i < languageCount; ++i) {
            if (translations->has(texts->getLanguageName(i))) {
                ++counts[static_cast<size_t>(i)];
                any = true;
            } else {
                lacking[static_cast<size_t>(i)] += std::string(" ") + key.c_str();
            }
        }
        if (!any) {
            debugLog(String::format(rt::kKeyWithoutTranslation, key.c_str()));
        }
        translationsByKey->add(key, translations);
    }

    debugLog(String::format(rt::kKeyCount, rowName.c_str(), static_cast<int>(keys.size())));
    std::string without;
    for (int i = 0; i < languageCount; ++i) {
        const String& name = texts->getLanguageName(i);
        debugLog(String::format(rt::kLanguageCount, name.c_str(), counts[static_cast<size_t>(i)]));
        if (counts[static_cast<size_t>(i)] == 0) {
            without += std::string(" ") + name.c_str();
        }
    }
    debugLog(String::format(rt::kLanguagesWithout, without.c_str()));
    for (int i = 0; i < languageCount; ++i) {
        if (counts[static_cast<size_t>(i)] > 0 && !lacking[static_cast<size_t>(i)].empty()) {
            debugLog(String::format(rt::kLanguageLacks, texts->getLanguageName(i).c_str(),
                                    lacking[static_cast<size_t>(i)].c_str()));
        }
    }

    std::unique_ptr<JsonObject> document(new JsonObject());
    document->add(rt::kUsageExtractKey, extract.toJson());
    document->add(rt::kUsageTextsKey, translationsByKey);
    const String text = JsonNode::toText(document.get());
    const String fileName = String(rt::kTextUsagePrefix) + reportFileNameOf(rowName) + rt::kTextUsageSuffix;
    return writeReport(fileName, std::string(text.view()));
}

bool exportRowAsCsv(const String& rowName) {
    GameData* row = prepareRowReport(rowName);
    if (row == nullptr) {
        return false;
    }
    const CsvTable& source = *row->getCsvTable();
    const int line = row->getCsvRow()->getFirstLine();
    const String fileName = String(rt::kRowCsvPrefix) + reportFileNameOf(rowName) + rt::kRowCsvSuffix;

    CsvSection root(fileName);
    auto* table = new CsvTable(&root, 1);
    root.setTable(table);
    table->addColumn(String(rt::kSourceColumn), CsvColumnType::Text, false);
    for (int c = 0; c < source.getColumnCount(); ++c) {
        table->addColumn(source.getColumnName(c), source.getColumnType(c), false);
    }
    table->addRow();
    table->setString(String(rt::kSourcePrefix) + rowName, 0, 0);
    for (int c = 0; c < source.getColumnCount(); ++c) {
        const int target = c + 1;
        if (source.isEmptyAt(c, line)) {
            continue;
        }
        switch (source.getColumnType(c)) {
        case CsvColumnType::Bool:
            table->setBool(source.getBool(c, line), target, 0);
            break;
        case CsvColumnType::Int:
            table->setInt(source.getInt(c, line), target, 0);
            break;
        case CsvColumnType::Text: {
            const String& value = source.getString(c, line);
            checkTextKeyValue(source.getColumnName(c), value);
            table->setString(value, target, 0);
            break;
        }
        default:
            reportError(String::format(rt::kUnsupportedType, source.getColumnName(c).c_str()));
            break;
        }
    }
    table->padColumns(1);
    return root.save(exportPath(fileName));
}

bool exportTextsByGlobalId(const String& argument) {
    if (!argument.equalsIgnoreCase(rt::kAllWord)) {
        debugLog(String::format(rt::kNotAllWord, argument.c_str(), rt::kAllWord));
    }
    if (!prepareReport()) {
        return false;
    }
    TextTable* texts = TextTable::getGlobal();
    if (texts == nullptr) {
        reportError(rt::kNoTextTable);
        return false;
    }
    const int language = texts->findLanguageIndexExact(String(rt::kGlobalIdLanguage));
    const String fixedKey(rt::kTable48FixedKey);

    std::string out = rt::kGlobalIdHeader;
    for (const GlobalIdTable& entry : kGlobalIdTables) {
        out += rt::kSectionSeparator;
        out += String::format(rt::kSectionHeader, entry.label, entry.marked ? rt::kMarkedTable : "").c_str();
        DataTable* table = DataTables::getTable(entry.id);
        if (table == nullptr) {
            continue;
        }
        const CsvTable* csv = table->getCsvTable();
        // Tables without the two skip columns are normal: they are looked for without a report.
        const auto boolColumn = [csv](const char* name) {
            const int index = csv != nullptr ? csv->getColumnIndex(name) : -1;
            return index >= 0 && csv->getColumnType(index) == CsvColumnType::Bool ? index : -1;
        };
        const int skip1 = boolColumn(rt::kSkipColumn1);
        const int skip2 = boolColumn(rt::kSkipColumn2);
        for (int i = 0; i < table->rowCount(); ++i) {
            GameData* row = table->rowAt(i);
            if (row == nullptr || row->getCsvRow() == nullptr) {
                continue;
            }
            const String& key = row->getTextKey();
            if (skip1 >= 0 && (entry.id != 15 || !key.startsWith(rt::textKeyMarker))) {
                const bool first = row->getCsvRow()->getBool(skip1);
                const bool skipped = skip2 >= 0 ? ((first || entry.id == 2) && row->getCsvRow()->getBool(skip2)) : first;
                if (skipped) {
                    continue;
                }
            }
            const String& usedKey =
                entry.id == 48 && key.isEmpty() && row->getName().equals(rt::kTable48FixedRow) ? fixedKey : key;
            const String text = usedKey.isEmpty() || language < 0 ? String() : texts->getText(usedKey, language);
            String shown;
            if (!text.isEmpty() && !text.startsWith(rt::textKeyMarker)) {
                shown = text;
            } else if (entry.marked) {
                const bool rowOf68 = entry.id == 68 && table->getRowClassId() == rowClassId<Table68Data>();
                shown = rowOf68 ? static_cast<Table68Data*>(row)->getText1() : row->getExportName();
            } else {
                continue;
            }
            out += String::format(rt::kGlobalIdLine, row->getGlobalId(), shown.c_str(), row->getName().c_str()).c_str();
            out += rt::kLineEnd;
        }
    }
    return writeReport(String(rt::kGlobalIdReportFile), out);
}

bool exportTextsTable(const String& keysText) {
    std::vector<String> keys;
    const StringArray parts = splitString(keysText, String(rt::kCellSeparator), false);
    for (int i = 0; i < parts.count(); ++i) {
        if (!parts[i].isEmpty()) {
            keys.push_back(parts[i]);
        }
    }
    if (keys.empty()) {
        reportError(String::format(rt::kNoKeys, keysText.c_str()));
        return false;
    }
    if (!prepareReport()) {
        return false;
    }
    TextTable* texts = TextTable::getGlobal();
    if (texts == nullptr) {
        reportError(rt::kNoTextTable);
        return false;
    }

    std::vector<std::pair<String, int>> languages;
    for (int i = 0; i < texts->getLanguageCount(); ++i) {
        if (texts->isLanguageEnabled(i)) {
            languages.emplace_back(texts->getLanguageName(i), i);
        }
    }
    if (languages.size() > 1) {
        std::sort(languages.begin() + 1, languages.end(),
                  [](const auto& a, const auto& b) { return a.first.view() < b.first.view(); });
    }

    std::string out = rt::kKeysHeader;
    for (const auto& [name, index] : languages) {
        out += rt::kCellSeparator;
        out += rt::kQuote;
        appendText(out, name);
        out += rt::kQuote;
    }
    out += rt::kLineEnd;
    for (const String& key : keys) {
        if (!key.startsWith(rt::textKeyMarker)) {
            debugLog(String::format(rt::kNotAKey, key.c_str()));
        }
        out += rt::kQuote;
        appendText(out, key);
        out += rt::kQuote;
        for (const auto& [name, index] : languages) {
            out += rt::kCellSeparator;
            // The cell as the file stores it: an escaped line break stays escaped, so one key stays one line.
            const String* stored = texts->findStoredText(key, index);
            if (stored == nullptr) {
                reportError(String::format(rt::kKeyNotFound, key.c_str(), name.c_str()));
                continue;
            }
            const String& text = *stored;
            if (text.isEmpty()) {
                debugLog(String::format(rt::kEmptyText, key.c_str(), name.c_str()));
            }
            out += rt::kQuote;
            appendText(out, text);
            out += rt::kQuote;
        }
        out += rt::kLineEnd;
    }
    return writeReport(String(rt::kTextsTableFile), out);
}

// ---- file and asset references ----

void checkLoadedFileReferences() {
    for (const std::shared_ptr<ClipFile>& file : getAllClipFiles()) {
        for (int32_t i = 0; i < file->getExportCount(); ++i) {
            const char* exportName = file->getExportName(i);
            std::unique_ptr<MovieClip> clip = file->instantiateExport(exportName);
            if (clip != nullptr) {
                const String label =
                    String(exportName) + rt::kClipLabelMiddle + file->getPath() + rt::kClipLabelEnd;
                checkDisplayObjectAssets(*clip, label);
            }
        }
    }

    // Every CSV file the registry holds, in path order, each waited for.
    ResourceRegistry& registry = ResourceRegistry::instance();
    auto held = registry.lock();
    for (const std::string& path : registry.getCsvPaths()) {
        if (const CsvSection* section = registry.getSection(path)) {
            checkSectionTree(*section);
        }
    }
}

} // namespace ql
