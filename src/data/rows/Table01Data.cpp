#include "data/rows/Table01Data.h"

#include "core/Log.h"
#include "core/TextUtilities.h"
#include "data/CsvRow.h"
#include "data/CsvTable.h"
#include "data/DataTable.h"
#include "data/DataTables.h"
#include "data/LanguageSettingsTexts.h"
#include "data/RowFactory.h"
#include "data/SelectedGameData.h"
#include "files/DownloadManager.h"
#include "port/http/HttpTransport.h"

namespace ql {

namespace {

namespace lt = language_texts;

// Shared by all rows and consulted on every paired read, so a change takes effect without
// reloading for the loader columns.
bool gUseAlternateColumns = false;
// Not owned. The row's destructor and reset() both clear it, which keeps it from pointing at a row
// that is gone or emptied.
Table01Data* gCurrentLanguage = nullptr;

struct LoaderColumnDef {
    const char* name;
    bool isBool;
};

// The order must match the LoaderColumn enum, because the enum value is the index into this array.
// An alternate must directly follow its primary: Flag4 is at 17 and Flag5 at 18, and the pair
// readers simply add 1.
constexpr LoaderColumnDef kLoaderColumns[Table01Data::kLoaderColumnCount] = {
    {"Text4", false},  {"Text5", false},  {"Text6", false},  {"Text7", false},  {"Text8", false},
    {"Text9", false},  {"Text10", false}, {"Text11", false}, {"Text12", false}, {"Text13", false},
    {"Text14", false}, {"Text15", false}, {"Text16", false}, {"Text17", false}, {"Text18", false},
    {"Text19", false}, {"Text20", false}, {"Flag4", true},   {"Flag5", true},   {"Text21", false},
    {"Text22", false}, {"Text23", false}, {"Text24", false}, {"Text25", false}, {"Text26", false},
    {"Text27", false}, {"Text28", false}, {"Text29", false}, {"Text30", false}, {"Text31", false},
    {"Text32", false}, {"Text33", false}, {"Text34", false}, {"Text35", false}, {"Text36", false},
    {"Text37", false}, {"Text38", false}, {"Text39", false}, {"Text40", false}, {"Text41", false},
    {"Text42", false}, {"Text43", false}, {"Text44", false}, {"Text45", false}, {"Text46", false},
    {"Flag6", true},   {"Flag7", true},   {"Text47", false},
};

constexpr const char kBadLoaderColumn[] = "Language table: column '%s' of %s is missing or not a %s column";

// -1 marks a column that has not been looked up or was not found. The list needs one -1 per loader
// column, since an omitted entry would become 0, a valid column index.
int gLoaderColumns[Table01Data::kLoaderColumnCount] = {
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
};

// A notice address the download layer may fetch: https with a host, no spaces or control characters.
String checkedNoticeAddress(const String& address, const char* column) {
    // An unused address is normal, so an empty cell passes through without a log line.
    if (address.isEmpty()) {
        return address;
    }
    bool clean = isHttpsUrl(address.view());
    for (const char c : address.view()) {
        // The cast matters where char is signed: a byte such as 0xC3 would be -61 there and count
        // as a control character, while as unsigned it is 195 and passes. The test covers the
        // space (0x20) and everything below it, and 0x7F is the delete character.
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) {
            clean = false;
        }
    }
    if (!clean) {
        debugLog(String("Language table: the notice address of ") + column + " is not a plain https address: " + address);
        return String();
    }
    return address;
}

// Gives the accessors that return a reference something to refer to that outlives the call when
// there is no cell to read.
const String& emptyText() {
    static const String empty;
    return empty;
}

} // namespace

bool useAlternateColumns() {
    return gUseAlternateColumns;
}

// Accessors of loader columns follow a change at once, but enabled and the link addresses were
// copied in createReferences and keep the form chosen then until it runs again.
void setUseAlternateColumns(bool use) {
    gUseAlternateColumns = use;
}

// ---- loader columns ----

const char* Table01Data::loaderColumnName(int column) {
    return column >= 0 && column < kLoaderColumnCount ? kLoaderColumns[column].name : "";
}

bool Table01Data::loaderColumnIsBool(int column) {
    return column >= 0 && column < kLoaderColumnCount && kLoaderColumns[column].isBool;
}

int Table01Data::loaderColumnIndex(int column) {
    return column >= 0 && column < kLoaderColumnCount ? gLoaderColumns[column] : -1;
}

// A bad column is reported and the loop goes on, so one load reports every bad column. The index
// is stored before the type check, so a mistyped column keeps its real index, and a second load
// overwrites all entries.
void Table01Data::loadColumns(const CsvTable& table) {
    for (int i = 0; i < kLoaderColumnCount; ++i) {
        const LoaderColumnDef& def = kLoaderColumns[i];
        const int index = table.getColumnIndex(def.name);
        gLoaderColumns[i] = index;
        const CsvColumnType wanted = def.isBool ? CsvColumnType::Bool : CsvColumnType::Text;
        // The index test comes first so that the type is never asked for a column that was not
        // found.
        if (index < 0 || table.getColumnType(index) != wanted) {
            reportError(String::format(kBadLoaderColumn, def.name, table.getFileName().c_str(),
                                       def.isBool ? "Bool" : "Text"));
        }
    }
}

void Table01Data::resetLoaderColumns() {
    for (int& index : gLoaderColumns) {
        index = -1;
    }
}

// ---- the row ----

Table01Data::Table01Data(DataTable* table) : GameData(table) {
    resetMembers();
}

// Markup replacement goes back to true, the same state setCurrentLanguage(nullptr) sets, so the
// mode of a destroyed language does not linger.
Table01Data::~Table01Data() {
    if (gCurrentLanguage == this) {
        gCurrentLanguage = nullptr;
        setReplaceTextMarkup(true);
    }
}

void Table01Data::reset() {
    if (gCurrentLanguage == this) {
        gCurrentLanguage = nullptr;
        setReplaceTextMarkup(true);
    }
    GameData::reset();
    resetMembers();
}

// These values repeat the member initialisers in the class, so change both together. Note that
// replaceMarkup and shrinkToFit start as true, unlike the other switches.
void Table01Data::resetMembers() {
    textFile.clearToEmpty();
    text1.clearToEmpty();
    enabled = false;
    flag1 = false;
    replaceMarkup = true;
    shrinkToFit = true;
    flag2 = false;
    swapSides = false;
    groupDigits = false;
    skipPreload = false;
    fontName.clearToEmpty();
    fileFontName.clearToEmpty();
    text2.clearToEmpty();
    text3.clearToEmpty();
    int1 = 0;
    linkedLanguages.clear();
    flag3 = false;
    linkUrl1.clearToEmpty();
    linkUrl2.clearToEmpty();
    linkUrl3.clearToEmpty();
    linkUrl4.clearToEmpty();
    linkUrl5.clearToEmpty();
    linkUrl6.clearToEmpty();
}

// Without a CSV row the members keep the values they had. The switch is read once at the start, so
// enabled and all six links of a row come from the same form.
void Table01Data::createReferences() {
    GameData::createReferences();
    CsvRow* row = getCsvRow();
    if (row == nullptr) {
        return;
    }
    const bool alternate = useAlternateColumns();
    textFile = getStringByColumnName(String(lt::kTextFileColumn));
    text1 = getStringByColumnName(String(lt::kText1Column));
    enabled = getBoolByColumnName(String(alternate ? lt::kEnabledAltColumn : lt::kEnabledColumn));

    flag1 = row->getBoolByName(lt::kFlag1Column);
    flag2 = row->getBoolByName(lt::kFlag2Column);
    swapSides = row->getBoolByName(lt::kSwapSidesColumn);
    groupDigits = row->getBoolByName(lt::kGroupDigitsColumn);
    replaceMarkup = row->getBoolByName(lt::kReplaceMarkupColumn);
    shrinkToFit = row->getBoolByName(lt::kShrinkToFitColumn);

    fontName = row->getStringAtClamped(lt::kFontNameColumn, 0);
    fileFontName = row->getStringAtClamped(lt::kFileFontNameColumn, 0);
    text2 = row->getStringByName(lt::kText2Column);
    text3 = row->getStringByName(lt::kText3Column);
    int1 = row->getIntByName(lt::kInt1Column);
    skipPreload = row->getBoolByName(lt::kSkipPreloadColumn);

    // The first five links build the alternate column name from the primary name plus a suffix;
    // the sixth has two separately stored names and is therefore read outside the loop.
    String* links[5] = {&linkUrl1, &linkUrl2, &linkUrl3, &linkUrl4, &linkUrl5};
    for (int i = 0; i < 5; ++i) {
        if (alternate) {
            const String column = String(lt::kLinkUrlColumns[i]) + lt::kAltColumnSuffix;
            *links[i] = row->getStringAtClamped(column.c_str(), 0);
        } else {
            *links[i] = row->getStringAtClamped(lt::kLinkUrlColumns[i], 0);
        }
    }
    linkUrl6 = row->getStringAtClamped(alternate ? lt::kLinkUrl6AltColumn : lt::kLinkUrl6Column, 0);

    // Cleared first so that a repeated call does not add the same links twice. Names that match no
    // language are skipped, so a row of four lines with one unknown name gives three entries, and
    // an entry's position need not equal its line number.
    linkedLanguages.clear();
    const int lines = row->getLineCount();
    linkedLanguages.reserve(lines);
    for (int i = 0; i < lines; ++i) {
        if (Table01Data* linked = findLanguage(row->getStringByName(lt::kLinkedLanguagesColumn, i))) {
            linkedLanguages.add(linked);
        }
    }
    flag3 = row->getBoolByName(lt::kFlag3Column);

    if (row->getFirstLine() == 0) {
        if (CsvTable* table = getCsvTable()) {
            loadColumns(*table);
        }
    }
}

// A row without a text file of its own reports the default code even though it has a name, so the
// result does not always identify this row.
String Table01Data::getLanguageCode() const {
    return textFile.isEmpty() ? String(lt::kDefaultLanguageCode) : getName();
}

bool Table01Data::hasLinkedLanguage(const Table01Data* row) const {
    for (int i = linkedLanguages.count() - 1; i >= 0; --i) {
        if (linkedLanguages.data()[i] == row) {
            return true;
        }
    }
    return false;
}

const String& Table01Data::readText(int column) const {
    const CsvRow* row = getCsvRow();
    return row != nullptr ? row->getString(loaderColumnIndex(column)) : emptyText();
}

bool Table01Data::readBool(int column) const {
    const CsvRow* row = getCsvRow();
    return row != nullptr && row->getBool(loaderColumnIndex(column));
}

// Adds 1 to reach the alternate, so it suits only columns that have one right behind them: kText4
// (0) becomes kText5 (1). An empty alternate is returned as it is, with no fallback to the
// primary.
const String& Table01Data::readPair(int primaryColumn) const {
    return readText(useAlternateColumns() ? primaryColumn + 1 : primaryColumn);
}

// For columns without an alternate. The add-one rule would be wrong here: one past kText29 is
// kText30, which is a separate text.
const String& Table01Data::readUnlessSwitched(int column) const {
    return useAlternateColumns() ? emptyText() : readText(column);
}

bool Table01Data::getFlag4() const {
    return readBool(useAlternateColumns() ? kFlag5 : kFlag4);
}

bool Table01Data::getFlag6() const {
    return readBool(useAlternateColumns() ? kFlag7 : kFlag6);
}

// Unlike readPair, falls back to the primary when the alternate is empty. With the switch set,
// kText37 (35) tries kText38 (36) first.
const String& Table01Data::getTextPreferAlt(int primaryColumn) const {
    if (useAlternateColumns()) {
        const String& alternate = readText(primaryColumn + 1);
        if (!alternate.isEmpty()) {
            return alternate;
        }
    }
    return readText(primaryColumn);
}

// ---- table 1 ----

Table01Data* findLanguage(const String& name) {
    DataTable* table = DataTables::getTable(1);
    // The class check must precede the cast below, because the table hands out its rows as a
    // general type.
    if (table == nullptr || table->getRowClassId() != rowClassId<Table01Data>()) {
        return nullptr;
    }
    return static_cast<Table01Data*>(table->findByName(name, nullptr));
}

Table01Data* getCurrentLanguage() {
    return gCurrentLanguage;
}

bool languageGroupsDigits() {
    return gCurrentLanguage == nullptr || gCurrentLanguage->groupDigits;
}

// Null is accepted and means no language: digits are grouped again, markup is replaced, and the
// selected game-data row becomes null as well.
void setCurrentLanguage(Table01Data* row) {
    gCurrentLanguage = row;
    // The text-markup removal replaces the spacing mark or drops it as the language asks (replaced while no
    // language is current).
    setReplaceTextMarkup(row == nullptr || row->replaceMarkup);
    // The language row is the session's selected game-data row: its switched text columns and its name
    // are read through getSelectedGameData.
    setSelectedGameData(row);
}

// The texts are pairs, so with the alternate switch set type 1 gives Text9 in place of Text8.
const String& selectDownloadText(const Table01Data* row, int type) {
    static const String noDownloadText;
    if (row == nullptr) {
        debugLog("download set-up: no settings row, so no text");
        return noDownloadText;
    }
    switch (type) {
    case 0:
        return row->getText4();
    case 1:
        return row->getText8();
    case 2:
        return row->getText12();
    default:
        debugLog(String::format("download set-up: no text of type %d", type));
        return noDownloadText;
    }
}

namespace {

// The selected game-data row when it is a settings (language) row.
const Table01Data* selectedSettingsRow() {
    GameData* row = getSelectedGameData();
    DataTable* table = row != nullptr ? row->getTable() : nullptr;
    // The row's type is recognised by its table's class id, and a row without a table counts as no
    // settings row.
    return table != nullptr && table->getRowClassId() == rowClassId<Table01Data>() ? static_cast<Table01Data*>(row)
                                                                                 : nullptr;
}

} // namespace

const String& selectDownloadText(int type) {
    return selectDownloadText(selectedSettingsRow(), type);
}

const String& getSelectedGameDataText(int type) {
    static const String none;
    const Table01Data* row = selectedSettingsRow();
    if (row == nullptr) {
        debugLog("selected game data: none, so no text");
        return none;
    }
    // The type numbers differ from those of selectDownloadText: type 2 is Text16 here but Text12
    // there. Any unlisted type gives Text12 without a log line.
    return type == 2 ? row->getText16() : type == 1 ? row->getText45() : row->getText12();
}

bool getSelectedGameDataFlag() {
    const Table01Data* row = selectedSettingsRow();
    if (row == nullptr) {
        debugLog("selected game data: none, so no flag");
        return false;
    }
    return row->getFlag6();
}

void takeLanguageNoticeAddresses(const Table01Data* row, NoticeSources& sources) {
    // Emptied before the null check, so no address of a previously taken language survives,
    // whether the row is null or has its alternate source off.
    sources.baseUrls = {};
    sources.alternateBaseUrls = {};
    sources.altUrls = {};
    sources.alternateSource = false;
    sources.rowName = String();
    if (row == nullptr) {
        debugLog("notices: no current language, so no notice addresses");
        return;
    }
    sources.rowName = row->getName();
    // The base addresses are filled even when the alternate source is on. The column names passed
    // along serve only the log line and stay those of the primary columns, whichever form was
    // read.
    sources.baseUrls = {checkedNoticeAddress(selectDownloadText(row, 0), "Text4"),
                        checkedNoticeAddress(selectDownloadText(row, 1), "Text8"),
                        checkedNoticeAddress(selectDownloadText(row, 2), "Text12")};
    sources.alternateSource = row->getFlag4();
    if (sources.alternateSource) {
        // With the alternate-column switch set, Text29, Text30, Text33 and Text34 read as empty,
        // so only the first notice kind can get alternate addresses, from Text22 and Text24.
        sources.alternateBaseUrls = {checkedNoticeAddress(row->getText21(), "Text21"),
                                     checkedNoticeAddress(row->getText29(), "Text29"),
                                     checkedNoticeAddress(row->getText33(), "Text33")};
        sources.altUrls = {checkedNoticeAddress(row->getText23(), "Text23"),
                           checkedNoticeAddress(row->getText30(), "Text30"),
                           checkedNoticeAddress(row->getText34(), "Text34")};
    }
}

void refreshLanguageNoticeSources(DownloadManager& manager) {
    if (manager.sources().fixedAddresses) {
        return;
    }
    // Works on a copy so that the members not taken from the language row are carried over; the
    // manager gets the result only through setSources.
    NoticeSources sources = manager.sources();
    takeLanguageNoticeAddresses(getCurrentLanguage(), sources);
    manager.setSources(sources);
}

} // namespace ql
