#pragma once

#include <cstdint>
#include <memory>

#include "core/Array.h"
#include "core/String.h"
#include "data/DataTable.h"
#include "data/rows/DataTable09Settings.h"

// Table 9: the game's settings, 149 named values with defaults and per-platform overrides
// (DataTable09Settings.h lists them). After its rows resolved their references the table copies the
// settings out of its rows into its own fields, once per table object: a reload keeps the values of the
// first load, while unloadRows (which puts every setting back to its initial value) lets the next
// resolution read them again. The rows are Table03Data rows.
//
// A setting is read from the row named <name><platform suffix> when there is one, else from the row
// named <name>. A required setting without a row is reported and keeps its initial value; an optional one
// gets its missing-row value (with a debug line).
//
// Before the registry holds table 9, settings are read from files directly: readStartupIntSetting and
// readStartupTextSetting from the start-up settings file, findRowInSettingsFile from table 9's data file,
// and getStartupIntSetting from whichever is available. Private DataTable09 objects (made over table 9's
// data file outside the registry) serve the start-up screens and the device check.
// Main thread only.

namespace ql {

class CsvRow;
class Table03Data;

class DataTable09 : public DataTable {
public:
    DataTable09(CsvTable* csvTable, int tableIndex, std::shared_ptr<ResourcePayload> source = {},
                const String& fileName = String());
    ~DataTable09() override;

    // For RowFactory::registerTableClass.
    static DataTable* createTable(CsvTable* csvTable, int tableIndex, std::shared_ptr<ResourcePayload> source,
                                  const String& fileName);
    // The table as a DataTable09 when it is one, else null.
    static DataTable09* cast(DataTable* table);
    // Table 9 of the registry when it is a DataTable09, else null.
    static DataTable09* getRegistered();

    void unloadRows() override;
    void createReferences() override;

    // The row of a setting (the platform row first); a miss is reported. Null also when the rows are not
    // settings rows.
    Table03Data* getSetting(const String& name);
    // The same lookup; a miss is written to the debug log when logMissing is set.
    Table03Data* findSetting(const String& name, bool logMissing);
    // The IntValue of findSetting (with logging), or defaultValue without a row.
    int32_t getIntSetting(const String& name, int32_t defaultValue);
    // Values of the row that getSetting finds (a miss is reported and gives false, 0 or an empty value).
    bool getSettingBool(const String& name);
    int32_t getSettingInt(const String& name);
    const String& getSettingText(const String& name);
    const Array<int32_t>& getSettingIntValues(const String& name);
    const StringArray& getSettingTextValues(const String& name);
    const StringArray& getSettingTextValues2(const String& name);

    bool areSettingsRead() const { return settingsRead_; }

    // ---- the settings, by id (the kind must match the setting's kind, else the empty value) ----
    int32_t getInt(Table09Setting id) const;
    bool getBool(Table09Setting id) const;
    const String& getText(Table09Setting id) const;
    // TextList, TextList2 and TextListRef settings; an empty list when none.
    const StringArray& getTextList(Table09Setting id) const;
    const Array<int32_t>& getIntList(Table09Setting id) const;
    // Whether value is in an IntList setting (false for a setting of another kind).
    bool intListContains(Table09Setting id, int32_t value) const { return getIntList(id).indexOf(value) >= 0; }
    // Whether a Bool setting is false (true also for a setting of another kind, which reads as false).
    bool isFlagClear(Table09Setting id) const { return !getBool(id); }

    // Settings that code reads by role.
    int32_t minimumMemoryMiB() const { return getInt(Table09Setting::MinimumMemoryMiB); }
    const StringArray& deviceModelPatterns() const { return getTextList(Table09Setting::DeviceModelPatterns); }
    const StringArray& rendererPatterns() const { return getTextList(Table09Setting::RendererPatterns); }
    bool webPageOption() const { return getBool(Table09Setting::WebPageOption); }
    bool languageFeature() const { return getBool(Table09Setting::LanguageFeature); }
    bool appFallbackFont() const { return getBool(Table09Setting::AppFallbackFont); }
    // Whether outlined text draws its outline in a pass of its own before the fill (1 without the row).
    bool separateOutlineText() const { return getInt(Table09Setting::SeparateOutlineText) != 0; }

private:
    struct Value {
        int32_t number = 0; // Int, and Bool as 0 / 1
        String text;
        StringArray texts;
        Array<int32_t> ints;
        const StringArray* textsRef = nullptr;
    };
    void resetSettings();
    void readSettings();
    const Value* valueOf(Table09Setting id, Table09SettingKind kind) const;
    Table03Data* lookUp(const String& name);

    Value values_[kTable09SettingCount];
    bool settingsRead_ = false;
};

// The tests that other code runs on table 9 of the registry. Without table 9 the list holds nothing and a
// flag is clear unless its initial value is true.
bool table9IntListContains(Table09Setting id, int32_t value);
bool isTable9FlagClear(Table09Setting id);
// An IntList setting of table 9 of the registry (an empty list without table 9 or for another kind).
const Array<int32_t>& table9IntList(Table09Setting id);

// Threshold texts. The ascending index is the first i with thresholds[i] >= value, the descending index the
// first i with value >= thresholds[i]; when none qualifies, the last index (count - 1, so -1 for an empty
// list). textForAscending / textForDescending read the lists of table 9's rows AscendingThresholds and
// DescendingThresholds (IntValues), format the index into kThresholdUpKey / kThresholdDownKey and localize
// the key.
inline constexpr const char kAscendingThresholdsRow[] = "AscendingThresholds";
inline constexpr const char kDescendingThresholdsRow[] = "DescendingThresholds";
inline constexpr const char kThresholdUpKey[] = "TID_THRESHOLD_UP_%d";
inline constexpr const char kThresholdDownKey[] = "TID_THRESHOLD_DOWN_%d";
int thresholdIndexAscending(const Array<int32_t>& thresholds, int32_t value);
int thresholdIndexDescending(const Array<int32_t>& thresholds, int32_t value);
String textForAscending(int32_t value);
String textForDescending(int32_t value);

// The IntValue of a setting: from table 9 when the tables are ready, else readStartupIntSetting.
int32_t getStartupIntSetting(const String& name, int32_t defaultValue);
// The IntValue / TextValue of the row `name` of the start-up settings file (loaded now when it exists);
// defaultValue / the empty text without the file or the row.
int32_t readStartupIntSetting(const String& name, int32_t defaultValue);
String readStartupTextSetting(const String& name);
// The row `name` of table 9's data file (loaded now when needed); null without the file or the row.
CsvRow* findRowInSettingsFile(const String& name);
// A private table over table 9's data file, outside the registry: the file is loaded now (one batch,
// destroyed at once), the table built over its section and its references created, so that every setting
// is read. Null when the file is not in the data set or gives no table (a load failure is reported by the
// registry).
std::unique_ptr<DataTable09> makePrivateSettingsTable();

} // namespace ql
