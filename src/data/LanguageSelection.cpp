#include "data/LanguageSelection.h"

#include <string>

#include "core/LocalizedText.h"
#include "core/Log.h"
#include "data/CsvRow.h"
#include "data/CsvSection.h"
#include "data/CsvTable.h"
#include "data/DataTable.h"
#include "data/rows/DataTable09.h"
#include "data/DataTables.h"
#include "data/DataTablesTexts.h"
#include "data/KeychainFlags.h"
#include "data/LanguageSettingsTexts.h"
#include "data/ResourceRegistry.h"
#include "data/StartupFonts.h"
#include "data/rows/Table01Data.h"
#include "data/TextTable.h"
#include "files/StandardDirectories.h"
#include "port/device/DeviceInfo.h"

namespace ql {

namespace {

namespace lt = language_texts;

IStartupFonts* gStartupFonts = nullptr;
bool gLanguageChosen = false;
bool gKeepPreviousTexts = false;
bool gCurrentLanguageIsMarked = false;
bool gSeparateOutlineText = true; // outlined text: outlines in a pass of their own before the fills
bool gAppFontAdded = false;
LanguageCodeReceiver gCodeReceiver = nullptr;
String gPassedLanguageCode; // the code initLanguage passed on last; empty before

std::string pathOf(const String& text) {
    return std::string(text.view());
}

// The table of the start-up language file, loaded now when needed; null when it cannot be read.
CsvTable* startupLanguageTable() {
    loadResourceFileNow(lt::kStartupLanguageFile);
    CsvSection* section = ResourceRegistry::instance().getSection(lt::kStartupLanguageFile);
    return section != nullptr ? section->getTable() : nullptr;
}

const CsvRow* startupLanguageRow(const String& name) {
    const CsvTable* table = startupLanguageTable();
    return table != nullptr ? table->findRowByName(name) : nullptr;
}

// The TextValue (first element) of a row of the font-list file; empty without the file or the row.
String fontListEntry(const CsvTable* table, const char* rowName) {
    const CsvRow* row = table != nullptr ? table->findRowByName(rowName) : nullptr;
    return row != nullptr ? row->getStringAtClamped(lt::kTextValueColumn, 0) : String();
}

} // namespace

void setStartupFonts(IStartupFonts* fonts) {
    gStartupFonts = fonts;
}

IStartupFonts* getStartupFonts() {
    return gStartupFonts;
}

// ---- choosing the language ----

void selectLanguage(int i, bool store) {
    const int previous = getCurrentLanguageIndex();
    setCurrentLanguageIndex(i);
    if (TextTable* table = TextTable::getGlobal()) {
        if (previous != -1 && previous != i && !gKeepPreviousTexts) {
            const String previousFile = table->getTextFilePath(previous);
            table->installLanguageTexts(previous, nullptr);
            if (!previousFile.isEmpty()) {
                unloadResource(pathOf(previousFile));
            }
        }
        if (i != -1 && !table->getTextFilePath(i).isEmpty() && !table->hasLanguageTexts(i)) {
            table->loadLanguageTexts(i);
            table->installLoadedLanguageTexts(i);
        }
        // The current language row stays what initLanguage made it; the text system learns whether the
        // selected language wraps Hangul words whole.
        if (IStartupFonts* fonts = getStartupFonts()) {
            const Table01Data* row = i != -1 ? findLanguage(table->getLanguageName(i)) : nullptr;
            fonts->setHangulWordWrap(row != nullptr && row->getLanguageCode().equals(lt::kHangulLanguageCode));
        }
    }
    if (store) {
        storeLanguageSetting(getCurrentLanguageName());
    }
    gLanguageChosen = true;
}

void chooseStartupLanguage() {
    TextTable* table = TextTable::getGlobal();
    if (table == nullptr) {
        return;
    }
    const String name = useAlternateColumns() ? getBuildDefaultLanguageName() : readLanguageSetting();
    int i = name.isEmpty() ? -1 : table->findLanguageIndex(name);
    if (gLanguageChosen) {
        selectLanguage(i, false);
        return;
    }
    gLanguageChosen = true;
    if (i != -1) {
        selectLanguage(i, false);
        return;
    }
    const String device = normalizeLanguageCode(String(getDeviceInfo().preferredLanguage().c_str()));
    i = device.isEmpty() ? -1 : table->findLanguageIndex(device);
    if (i != -1) {
        selectLanguage(i, true);
        return;
    }
    i = getDefaultLanguageIndex();
    if (i != -1) {
        selectLanguage(i, true);
    }
}

void retakeCurrentLanguageRow() {
    Table01Data* row = getStartupLanguageRow();
    if (row == nullptr || !row->isEnabled()) {
        row = findLanguage(getBuildDefaultLanguageName());
    }
    setCurrentLanguage(row);
}

void initLanguage() {
    retakeCurrentLanguageRow();
    Table01Data* row = getCurrentLanguage();
    chooseStartupLanguage();

    String code;
    if (row != nullptr) {
        code = row->getLanguageCode();
    } else {
        code = lt::kBuildDefaultLanguage;
        reportError(String::format(lt::kNoLanguageRow, code.c_str()));
    }
    gPassedLanguageCode = code;
    if (gCodeReceiver != nullptr) {
        gCodeReceiver(code);
    }
    if (DataTable09* settings = DataTable09::getRegistered()) {
        if (settings->appFallbackFont()) {
            addAppFallbackFont();
        }
        gSeparateOutlineText = settings->separateOutlineText();
    }
    gCurrentLanguageIsMarked = code.equals(lt::kMarkedLanguageCode);
}

bool selectLanguageRow() {
    if (DataTables::getTable(1) == nullptr) {
        return false;
    }
    if (!hasTextTable()) {
        initLanguage();
    }
    return hasTextTable();
}

Table01Data* getStartupLanguageRow() {
    if (DataTables::getTable(1) == nullptr) {
        return nullptr;
    }
    String name;
    if (useAlternateColumns()) {
        name = getBuildDefaultLanguageName();
    } else {
        name = getStoredOrDeviceLanguageName();
        if (findLanguage(name) == nullptr) {
            name = getBuildDefaultLanguageName();
        }
    }
    storeLanguageSetting(name);
    return findLanguage(name);
}

String getStoredOrDeviceLanguageName() {
    if (!useAlternateColumns()) {
        String stored = readLanguageSetting();
        if (!stored.isEmpty()) {
            return stored;
        }
    }
    return getDeviceLanguageName();
}

String getDeviceLanguageName() {
    if (useAlternateColumns()) {
        return getBuildDefaultLanguageName();
    }
    const std::string code = getDeviceInfo().preferredLanguage();
    return code.empty() ? String() : normalizeLanguageCode(String(code.c_str()));
}

String getBuildDefaultLanguageName() {
    return String(useAlternateColumns() ? lt::kBuildDefaultLanguageAlt : lt::kBuildDefaultLanguage);
}

String normalizeLanguageCode(const String& code) {
    String upper;
    upper.copyConvertedCase(code, 1);
    const String full = upper.replace(String(lt::kDeviceCodeSeparator), String(lt::kLanguageCodeSeparator));
    const int cut = full.indexOf(lt::kLanguageCodeSeparator);
    const String shortCode = cut >= 0 ? full.substring(0, cut) : full;
    for (const lt::LanguageCodeMapping& mapping : lt::kLanguageCodeMappings) {
        if (shortCode.equalsIgnoreCase(mapping.code1) ||
            (mapping.code2 != nullptr && shortCode.equalsIgnoreCase(mapping.code2))) {
            return String(mapping.language);
        }
    }
    if (shortCode.equalsIgnoreCase(lt::kChineseCode)) {
        if (full.equalsIgnoreCase(lt::kTraditionalFullCode1) || full.equalsIgnoreCase(lt::kTraditionalFullCode2) ||
            full.startsWith(lt::kTraditionalPrefix)) {
            return String(lt::kTraditionalLanguage);
        }
        return String(lt::kBuildDefaultLanguageAlt);
    }
    return shortCode;
}

void storeLanguageSetting(const String& name) {
    writeKeychainEntry(String(lt::kLanguageSettingKey), name);
}

String readLanguageSetting() {
    return readKeychainEntry(String(lt::kLanguageSettingKey));
}

void preloadAllLanguageTexts() {
    TextTable* texts = TextTable::getGlobal();
    DataTable* languages = DataTables::getTable(1);
    if (texts == nullptr || languages == nullptr || languages->getRowClassId() != rowClassId<Table01Data>()) {
        return;
    }
    const Table01Data* current = getCurrentLanguage();
    const int count = languages->rowCount();
    for (int i = 0; i < count && i < texts->getLanguageCount(); ++i) {
        auto* row = static_cast<Table01Data*>(languages->rowAt(i));
        if (row == nullptr || row->skipPreload || (current != nullptr && current->hasLinkedLanguage(row))) {
            continue;
        }
        if (texts->hasLanguageTexts(i) || texts->getTextFilePath(i).isEmpty()) {
            continue;
        }
        texts->loadLanguageTexts(i);
        texts->installLoadedLanguageTexts(i);
    }
}

// ---- fonts ----

void setupStartupFonts(int screenWidth, int screenHeight) {
    IStartupFonts* fonts = gStartupFonts;
    if (fonts != nullptr && !fonts->isRendererReady()) {
        const bool sizeUnknown = screenWidth == 0 || screenHeight == 0;
        fonts->initRenderer(sizeUnknown ? lt::kStartupAtlasSmall : lt::kStartupAtlasLarge, lt::kStartupAtlasLarge);
    }

    String fontName;
    bool ownFont = false;
    const String name = getStoredOrDeviceLanguageName();
    if (!name.isEmpty()) {
        const CsvTable* table = startupLanguageTable();
        const CsvRow* row = table != nullptr ? table->findRowByName(name) : nullptr;
        if (row == nullptr && table != nullptr) {
            row = table->findRowByName(getBuildDefaultLanguageName());
        }
        if (row != nullptr) {
            const String fileFontName = row->getStringAtClamped(lt::kFileFontNameColumn, 0);
            const String fontFile = row->getStringAtClamped(lt::kFontFileColumn, 0);
            fontName = row->getStringAtClamped(lt::kFontNameColumn, 0);
            if (!fileFontName.isEmpty() && !fontFile.isEmpty() && fonts != nullptr) {
                fonts->setFileFontName(fileFontName);
                fonts->loadFontFile(fontFile);
                ownFont = true;
            }
        }
    }

    if (getFallbackFontCount() == 0) {
        const char* fontListFile = data_texts::kDataFileNames[9];
        CsvSection* section = ResourceRegistry::instance().getSection(fontListFile);
        const CsvTable* list = section != nullptr ? section->getTable() : nullptr;
        auto resolved = [](const String& path) { return path.isEmpty() ? path : resolveDocumentsPath(path); };
        const String a = resolved(fontListEntry(list, lt::kFallbackFontRowA));
        const String b = resolved(fontListEntry(list, lt::kFallbackFontRowB));
        const String c = resolved(fontListEntry(list, lt::kFallbackFontRowC));
        bool anyBefore = false;
        if (!b.isEmpty()) {
            addFallbackFontFiles(&b, 1, true);
            anyBefore = true;
        }
        if (!fontName.isEmpty()) {
            addFallbackFontNames(&fontName, 1, !anyBefore);
            anyBefore = true;
        }
        if (!a.isEmpty()) {
            addFallbackFontFiles(&a, 1, !anyBefore);
            anyBefore = true;
        }
        if (!c.isEmpty()) {
            addFallbackFontFiles(&c, 1, !anyBefore);
            anyBefore = true;
        }
        if (!anyBefore) {
            clearFallbackFonts();
        }
    }

    if (fonts != nullptr) {
        if (!ownFont) {
            fonts->loadFontFile(String(lt::kDefaultFontFile1));
            fonts->loadFontFile(String(lt::kDefaultFontFile2));
        }
        fonts->replaceLanguageFonts(fontName);
    }
}

void addFallbackFontFiles(const String* paths, int n, bool clearFirst) {
    IStartupFonts* fonts = gStartupFonts;
    if (fonts == nullptr) {
        return;
    }
    if (clearFirst) {
        fonts->clearFallbackFonts();
    }
    for (int i = 0; paths != nullptr && i < n; ++i) {
        if (pathIsFileOrDirectory(paths[i])) {
            fonts->addFallbackFontFile(paths[i], lt::kFallbackFontSize);
        }
    }
}

void addFallbackFontNames(const String* names, int n, bool clearFirst) {
    IStartupFonts* fonts = gStartupFonts;
    if (fonts == nullptr) {
        return;
    }
    if (clearFirst) {
        fonts->clearFallbackFonts();
    }
    for (int i = 0; names != nullptr && i < n; ++i) {
        fonts->addFallbackFontName(names[i], lt::kFallbackFontSize);
    }
}

int getFallbackFontCount() {
    return gStartupFonts != nullptr ? gStartupFonts->getFallbackFontCount() : 0;
}

void clearFallbackFonts() {
    if (gStartupFonts != nullptr) {
        gStartupFonts->clearFallbackFonts();
    }
}

void addAppFallbackFont() {
    if (gAppFontAdded) {
        return;
    }
    gAppFontAdded = true;
    const String path = resolveDocumentsPath(String(lt::kAppFontFile));
    addFallbackFontFiles(&path, 1, false);
}

// ---- the start-up language file ----

String getStartupLanguageText(const String& name, const char* column, int i) {
    const CsvRow* row = startupLanguageRow(name);
    return row != nullptr ? row->getStringAtClamped(column, i) : String(lt::kStartupLookupFallback);
}

String getStartupLanguageTextFile(const String& name) {
    return getStartupLanguageText(name, lt::kTextFileColumn, 0);
}

String getStartupLanguageFontName(const String& name) {
    return getStartupLanguageText(name, lt::kFontNameColumn, 0);
}

bool isStartupLanguageEnabled(const String& name) {
    const CsvRow* row = startupLanguageRow(name);
    if (row == nullptr) {
        return false;
    }
    const char* columnName = useAlternateColumns() ? lt::kEnabledAltColumn : lt::kEnabledColumn;
    const CsvTable* table = row->getTable();
    const int column = table->getColumnIndex(columnName);
    if (column < 0 || table->getColumnType(column) != CsvColumnType::Bool) {
        reportError(String::format(data_texts::kMissingColumn, columnName, table->getFileName().c_str()));
        return false;
    }
    return row->getBool(column);
}

// ---- state ----

bool isLanguageChosen() {
    return gLanguageChosen;
}

void setKeepPreviousTexts(bool keep) {
    gKeepPreviousTexts = keep;
}

bool getKeepPreviousTexts() {
    return gKeepPreviousTexts;
}

bool isCurrentLanguageMarked() {
    return gCurrentLanguageIsMarked;
}

bool separateOutlineText() {
    return gSeparateOutlineText;
}

void setSeparateOutlineText(bool on) {
    gSeparateOutlineText = on;
}

void setLanguageCodeReceiver(LanguageCodeReceiver receiver) {
    gCodeReceiver = receiver;
    // The account service is made after the tables: it gets the code the start-up step passed on already.
    if (receiver != nullptr && !gPassedLanguageCode.isEmpty()) {
        receiver(gPassedLanguageCode);
    }
}

const String& currentLanguageCode() {
    return gPassedLanguageCode;
}

void resetLanguageSelection() {
    gLanguageChosen = false;
    gKeepPreviousTexts = false;
    gCurrentLanguageIsMarked = false;
    gSeparateOutlineText = true;
    gAppFontAdded = false;
    gCodeReceiver = nullptr;
    gPassedLanguageCode = String();
    clearFallbackFonts();
    setCurrentLanguage(nullptr);
    setCurrentLanguageIndex(-1);
}

} // namespace ql
