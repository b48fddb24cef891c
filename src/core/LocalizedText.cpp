#include "core/LocalizedText.h"

#include "core/Log.h"
#include "core/String.h"

namespace ql {

namespace {

// The texts of the lookup's log lines and its default language, kept together.
constexpr const char* kDefaultLanguageName = "EN";
constexpr const char* kNullKeyMessage = "getLocalizedText: null key";
constexpr const char* kNoTextsFormat = "getLocalizedText: no texts loaded, key '%s'";
constexpr const char* kNoLanguageFormat = "getLocalizedText: no column for the default language, key '%s'";
constexpr const char* kKeyColumnFormat = "getLocalizedText: the text of key '%s' is in the key column";
constexpr const char* kInconsistentFormat = "getLocalizedText: the text table has no cell for key '%s'";
constexpr const char* kNotLocalizedSuffix = " (not localized: no texts loaded)";

ITextTable* textTable = nullptr;
int languageIndex = -1;
bool lookupFailed = false;

const String& emptyText() {
    static const String empty;
    return empty;
}

String& lastMissedKey() {
    static String missed;
    return missed;
}

const String* failWith(const String& message) {
    debugLog(message);
    lookupFailed = true;
    return &emptyText();
}

// keyString, when given, is key as a String already (saves building another one).
const String* lookUp(const char* key, const String* keyString) {
    lookupFailed = false;
    if (key == nullptr) {
        return failWith(String(kNullKeyMessage));
    }
    ITextTable* table = textTable;
    if (table == nullptr || table->getLoadedCount() == 0) {
        return failWith(String::format(kNoTextsFormat, key));
    }
    if (languageIndex == -1) {
        int found = table->findLanguageIndex(String(kDefaultLanguageName));
        if (found < 0) {
            return failWith(String::format(kNoLanguageFormat, key));
        }
        languageIndex = found;
    }

    String built;
    if (keyString == nullptr) {
        built = key;
        keyString = &built;
    }
    ITextTable::Lookup hit = table->find(*keyString, languageIndex);
    if (hit.row != nullptr && hit.column >= 0) {
        if (hit.column == 0) {
            reportError(String::format(kKeyColumnFormat, key));
        }
        return &table->getUnescapedString(hit.row, hit.column);
    }
    if (hit.row != nullptr || hit.column != -1) {
        reportError(String::format(kInconsistentFormat, key));
    }
    String& missed = lastMissedKey();
    missed = *keyString;
    return &missed;
}

} // namespace

ITextTable* getTextTable() {
    return textTable;
}

void setTextTable(ITextTable* table) {
    textTable = table;
}

int getCurrentLanguageIndex() {
    return languageIndex;
}

void setCurrentLanguageIndex(int index) {
    languageIndex = index;
}

const char* defaultLanguageName() {
    return kDefaultLanguageName;
}

const String* getLocalizedText(const char* key) {
    return lookUp(key, nullptr);
}

const String* localize(const String& key) {
    ITextTable* table = textTable;
    if (table != nullptr && table->getLoadedCount() != 0) {
        const String* text = lookUp(key.c_str(), &key);
        return lookupFailed ? &key : text;
    }
    debugLog(key + kNotLocalizedSuffix);
    return &key;
}

bool lastLookupFailed() {
    return lookupFailed;
}

} // namespace ql
