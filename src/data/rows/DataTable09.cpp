/*
 * Copies settings out of table rows into values held per id, and answers typed reads of them. The
 * constructor puts the initial values in place, createReferences fills them once, and unloadRows
 * resets them so that the next createReferences reads again. Reads by id use these values, while
 * reads by name search the rows at each call. The free functions work on the registered table or
 * directly on rows of the CSV files, and the threshold texts take their limits from the registered
 * table. A set of live objects, kept up by constructor and destructor, backs the checked downcast.
 */
#include "data/rows/DataTable09.h"

#include <string>
#include <unordered_set>

#include "core/LocalizedText.h"
#include "core/Log.h"
#include "data/CsvRow.h"
#include "data/CsvSection.h"
#include "data/CsvTable.h"
#include "data/DataTables.h"
#include "data/DataTablesTexts.h"
#include "data/KeychainFlags.h"
#include "data/LanguageSettingsTexts.h"
#include "data/ResourceFactory.h"
#include "data/ResourceLoadBatch.h"
#include "data/ResourceRegistry.h"
#include "data/RowFactory.h"
#include "data/rows/Table03Data.h"
#include "files/VirtualFileSystem.h"

namespace ql {

namespace {

namespace lt = language_texts;

std::unordered_set<const DataTable*>& liveTables() {
    static std::unordered_set<const DataTable*> tables;
    return tables;
}

// The getters return references, so a miss needs an object that outlives the call. This one and
// the two below are shared by all misses and stay empty.
const String& emptyText() {
    static const String empty;
    return empty;
}

const StringArray& emptyTexts() {
    static const StringArray empty;
    return empty;
}

const Array<int32_t>& emptyInts() {
    static const Array<int32_t> empty;
    return empty;
}

// The table of a CSV file of the resource registry; null when it is not loaded or holds none.
CsvTable* registeredTable(const char* path) {
    CsvSection* section = ResourceRegistry::instance().getSection(path);
    return section != nullptr ? section->getTable() : nullptr;
}

// The row `name` of the start-up settings file, loading the file now when it exists.
CsvRow* findStartupSettingsRow(const String& name) {
    // Checked first so that an absent file is an ordinary miss and no load is attempted.
    if (!fileExistsAtPath(lt::kStartupSettingsFile)) {
        return nullptr;
    }
    loadResourceFileNow(lt::kStartupSettingsFile);
    CsvTable* table = registeredTable(lt::kStartupSettingsFile);
    if (table == nullptr || table->getRowCount() == 0) {
        return nullptr;
    }
    return table->findRowByName(name);
}

} // namespace

DataTable09::DataTable09(CsvTable* csvTable, int tableIndex, std::shared_ptr<ResourcePayload> source,
                         const String& fileName)
    : DataTable(csvTable, tableIndex, std::move(source), fileName) {
    resetSettings();
    liveTables().insert(this);
}

DataTable09::~DataTable09() {
    liveTables().erase(this);
}

DataTable* DataTable09::createTable(CsvTable* csvTable, int tableIndex, std::shared_ptr<ResourcePayload> source,
                                    const String& fileName) {
    return new DataTable09(csvTable, tableIndex, std::move(source), fileName);
}

DataTable09* DataTable09::cast(DataTable* table) {
    // The pointer is looked up, not dereferenced, before the cast. A private table passes too,
    // since its constructor enters it in the same set.
    return table != nullptr && liveTables().count(table) != 0 ? static_cast<DataTable09*>(table) : nullptr;
}

DataTable09* DataTable09::getRegistered() {
    return cast(DataTables::getTable(9));
}

void DataTable09::resetSettings() {
    for (int i = 0; i < kTable09SettingCount; ++i) {
        Value& value = values_[i];
        // A required setting without a row keeps this value, because readSettings leaves its entry
        // alone.
        value.number = kTable09SettingDefs[i].initialValue;
        value.text.clearToEmpty();
        value.texts.clear();
        value.ints.clear();
        value.textsRef = nullptr;
    }
    settingsRead_ = false;
}

void DataTable09::unloadRows() {
    DataTable::unloadRows();
    // Besides restoring the initial values, this drops each textsRef, which points into a row and
    // must not be used once the row is gone.
    resetSettings();
}

void DataTable09::createReferences() {
    DataTable::createReferences();
    if (settingsRead_) {
        return;
    }
    // Set before the class check, so a table with the wrong rows reports the error once and not at
    // every resolution. unloadRows clears it again.
    settingsRead_ = true;
    if (getRowClassId() != rowClassId<Table03Data>()) {
        reportError(String::format(lt::kSettingsRowsNotSettings, getTableIndex()));
        return;
    }
    readSettings();
}

void DataTable09::readSettings() {
    for (int i = 0; i < kTable09SettingCount; ++i) {
        const Table09SettingDef& def = kTable09SettingDefs[i];
        Value& value = values_[i];
        // Makes the order of kTable09SettingDefs matter: a setting with this mark depends on the
        // entry just before it. If entry 4 has read as 0, a marked entry 5 becomes 0 with no
        // lookup and no missing-row message. A marked entry 6 would then be skipped as well, since
        // entry 5 is now 0.
        if (def.readAfterPrevious && i > 0 && values_[i - 1].number == 0) {
            value.number = 0;
            continue;
        }
        const String name(def.name);
        Table03Data* row = def.required ? getSetting(name) : findSetting(name, true);
        if (row == nullptr) {
            // Both kinds of miss have already been reported or logged by the lookup. Only an
            // optional setting is overwritten here, because its missing-row value may differ from
            // its initial value.
            if (!def.required) {
                value.number = def.missingValue;
                value.text.clearToEmpty();
                value.texts.clear();
                value.ints.clear();
                value.textsRef = nullptr;
            }
            continue;
        }
        switch (def.kind) {
        case Table09SettingKind::Int:
            value.number = row->intValue;
            break;
        case Table09SettingKind::Bool:
            value.number = row->boolValue ? 1 : 0;
            break;
        case Table09SettingKind::Text:
            value.text = row->textValue;
            break;
        case Table09SettingKind::TextList:
            value.texts = row->textValues;
            break;
        case Table09SettingKind::TextList2:
            value.texts = row->textValues2;
            break;
        case Table09SettingKind::IntList:
            value.ints = row->intValues;
            break;
        case Table09SettingKind::TextListRef:
            // Points at the row's own list instead of copying it, so the pointer is good only
            // while that row lives.
            value.textsRef = &row->textValues;
            break;
        }
    }
    // The two lists belong together by position. A difference in length is only logged, and both
    // lists stay as read, so code that walks them in parallel must bound the index by the shorter
    // one.
    const StringArray& first = getTextList(Table09Setting::PairedTexts);
    const StringArray& second = getTextList(Table09Setting::PairedTextsSecond);
    if (first.count() != second.count()) {
        const char* name = kTable09SettingDefs[static_cast<int>(Table09Setting::PairedTexts)].name;
        debugLog(String::format(lt::kPairedListsDiffer, name, first.count(), second.count()));
    }
}

Table03Data* DataTable09::lookUp(const String& name) {
    // Guards the cast at the end, and makes every read by name a miss when the table holds rows of
    // another class.
    if (getRowClassId() != rowClassId<Table03Data>()) {
        return nullptr;
    }
    // The platform row wins outright: the plain row is tried only when there is no suffixed one,
    // and the two are never merged.
    GameData* row = findByName(name + lt::kPlatformSuffix, nullptr);
    if (row == nullptr) {
        row = findByName(name, nullptr);
    }
    return static_cast<Table03Data*>(row);
}

Table03Data* DataTable09::getSetting(const String& name) {
    Table03Data* row = lookUp(name);
    if (row == nullptr) {
        reportError(String::format(lt::kMissingSetting, name.c_str()));
    }
    return row;
}

Table03Data* DataTable09::findSetting(const String& name, bool logMissing) {
    Table03Data* row = lookUp(name);
    if (row == nullptr && logMissing) {
        debugLog(String::format(lt::kMissingOptionalSetting, name.c_str()));
    }
    return row;
}

int32_t DataTable09::getIntSetting(const String& name, int32_t defaultValue) {
    const Table03Data* row = findSetting(name, true);
    return row != nullptr ? row->intValue : defaultValue;
}

bool DataTable09::getSettingBool(const String& name) {
    const Table03Data* row = getSetting(name);
    return row != nullptr && row->boolValue;
}

int32_t DataTable09::getSettingInt(const String& name) {
    const Table03Data* row = getSetting(name);
    return row != nullptr ? row->intValue : 0;
}

const String& DataTable09::getSettingText(const String& name) {
    const Table03Data* row = getSetting(name);
    return row != nullptr ? row->textValue : emptyText();
}

const Array<int32_t>& DataTable09::getSettingIntValues(const String& name) {
    const Table03Data* row = getSetting(name);
    return row != nullptr ? row->intValues : emptyInts();
}

const StringArray& DataTable09::getSettingTextValues(const String& name) {
    const Table03Data* row = getSetting(name);
    return row != nullptr ? row->textValues : emptyTexts();
}

const StringArray& DataTable09::getSettingTextValues2(const String& name) {
    const Table03Data* row = getSetting(name);
    return row != nullptr ? row->textValues2 : emptyTexts();
}

const DataTable09::Value* DataTable09::valueOf(Table09Setting id, Table09SettingKind kind) const {
    // Checks the range before indexing the definitions. A kind mismatch gives null, so getInt on a
    // Bool setting returns 0 even when the flag is set.
    const int i = static_cast<int>(id);
    if (i < 0 || i >= kTable09SettingCount || kTable09SettingDefs[i].kind != kind) {
        return nullptr;
    }
    return &values_[i];
}

int32_t DataTable09::getInt(Table09Setting id) const {
    const Value* value = valueOf(id, Table09SettingKind::Int);
    return value != nullptr ? value->number : 0;
}

bool DataTable09::getBool(Table09Setting id) const {
    const Value* value = valueOf(id, Table09SettingKind::Bool);
    return value != nullptr && value->number != 0;
}

const String& DataTable09::getText(Table09Setting id) const {
    const Value* value = valueOf(id, Table09SettingKind::Text);
    return value != nullptr ? value->text : emptyText();
}

const StringArray& DataTable09::getTextList(Table09Setting id) const {
    // Does its own range check instead of calling valueOf, because three kinds are accepted here
    // and valueOf matches just one.
    const int i = static_cast<int>(id);
    if (i < 0 || i >= kTable09SettingCount) {
        return emptyTexts();
    }
    switch (kTable09SettingDefs[i].kind) {
    case Table09SettingKind::TextList:
    case Table09SettingKind::TextList2:
        return values_[i].texts;
    case Table09SettingKind::TextListRef:
        return values_[i].textsRef != nullptr ? *values_[i].textsRef : emptyTexts();
    default:
        return emptyTexts();
    }
}

const Array<int32_t>& DataTable09::getIntList(Table09Setting id) const {
    const Value* value = valueOf(id, Table09SettingKind::IntList);
    return value != nullptr ? value->ints : emptyInts();
}

// ---- tests on table 9 of the registry ----

bool table9IntListContains(Table09Setting id, int32_t value) {
    const DataTable09* table = DataTable09::getRegistered();
    return table != nullptr && table->intListContains(id, value);
}

const Array<int32_t>& table9IntList(Table09Setting id) {
    static const Array<int32_t> none;
    const DataTable09* table = DataTable09::getRegistered();
    return table != nullptr ? table->getIntList(id) : none;
}

bool isTable9FlagClear(Table09Setting id) {
    if (const DataTable09* table = DataTable09::getRegistered()) {
        return table->isFlagClear(id);
    }
    // Mirrors what a table holding only initial values would answer: an id out of range or of
    // another kind counts as clear, and a Bool is clear when it starts as 0.
    const int i = static_cast<int>(id);
    return i < 0 || i >= kTable09SettingCount || kTable09SettingDefs[i].kind != Table09SettingKind::Bool ||
           kTable09SettingDefs[i].initialValue == 0;
}

// ---- threshold texts ----

int thresholdIndexAscending(const Array<int32_t>& thresholds, int32_t value) {
    // Expects limits in rising order. With 10, 20, 30 the value 15 gives 1, 20 also gives 1, and
    // 35 is past the end and gives the last index, 2.
    for (int i = 0; i < thresholds.count(); ++i) {
        if (thresholds[i] >= value) {
            return i;
        }
    }
    return thresholds.count() - 1;
}

int thresholdIndexDescending(const Array<int32_t>& thresholds, int32_t value) {
    // Expects limits in falling order. With 30, 20, 10 the value 25 gives 1, 30 gives 0, and 5 is
    // below them all and gives the last index, 2.
    for (int i = 0; i < thresholds.count(); ++i) {
        if (value >= thresholds[i]) {
            return i;
        }
    }
    return thresholds.count() - 1;
}

namespace {

String thresholdText(const char* row, const char* keyFormat, bool ascending, int32_t value) {
    DataTable09* table = DataTable09::getRegistered();
    const Array<int32_t>& list = table != nullptr ? table->getSettingIntValues(String(row)) : emptyInts();
    const int index = ascending ? thresholdIndexAscending(list, value) : thresholdIndexDescending(list, value);
    // Without table 9, or with an empty list, the index is -1 and the key ends in "-1".
    const String key = String::format(keyFormat, index);
    const String* text = localize(key);
    // A key without a localized text is returned itself, so the caller gets something to show.
    return text != nullptr ? *text : key;
}

} // namespace

String textForAscending(int32_t value) {
    return thresholdText(kAscendingThresholdsRow, kThresholdUpKey, true, value);
}

String textForDescending(int32_t value) {
    return thresholdText(kDescendingThresholdsRow, kThresholdDownKey, false, value);
}

// ---- settings before the registry ----

int32_t getStartupIntSetting(const String& name, int32_t defaultValue) {
    // Once the tables are ready the start-up file is no longer consulted, so a missing table 9
    // gives defaultValue even if that file has the row.
    if (DataTables::isReady()) {
        DataTable09* table = DataTable09::getRegistered();
        return table != nullptr ? table->getIntSetting(name, defaultValue) : defaultValue;
    }
    return readStartupIntSetting(name, defaultValue);
}

int32_t readStartupIntSetting(const String& name, int32_t defaultValue) {
    // The name is searched exactly as given: the platform suffix that lookUp tries first plays no
    // part in the start-up file.
    const CsvRow* row = findStartupSettingsRow(name);
    return row != nullptr ? row->getIntByName(lt::kIntValueColumn) : defaultValue;
}

String readStartupTextSetting(const String& name) {
    const CsvRow* row = findStartupSettingsRow(name);
    return row != nullptr ? row->getStringByName(lt::kTextValueColumn) : String();
}

CsvRow* findRowInSettingsFile(const String& name) {
    const char* path = data_texts::kDataFileNames[9];
    // Loads only when the registry does not have the file yet, so repeated calls do not load it
    // again. As above, no platform suffix is tried.
    if (!ResourceRegistry::instance().hasFile(path)) {
        loadResourceFileNow(path);
    }
    CsvTable* table = registeredTable(path);
    return table != nullptr ? table->findRowByName(name) : nullptr;
}

std::unique_ptr<DataTable09> makePrivateSettingsTable() {
    const char* path = data_texts::kDataFileNames[9];
    {
        // A missing file is queued as well: the registry reports the file it could not load.
        ResourceLoadBatch batch;
        batch.addPath(String(path));
        batch.loadNowAll();
    }
    std::shared_ptr<CsvPayload> payload = ResourceRegistry::instance().getCsvPayload(path);
    // The payload itself may be null after a failed load, so it is tested before its section is
    // reached.
    CsvTable* csvTable = payload ? payload->section()->getTable() : nullptr;
    if (csvTable == nullptr) {
        return nullptr;
    }
    auto settings = std::make_unique<DataTable09>(csvTable, 9, payload, String(path));
    // The constructor only sets initial values; the rows are read in this call, so it must come
    // before the table is handed out.
    settings->createReferences();
    return settings;
}

} // namespace ql
