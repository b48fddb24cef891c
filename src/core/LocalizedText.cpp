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
constexpr const char* kNotLocalizedSuffix = " (not localized: no texts loaded)";

ITextTable* textTable = nullptr;
int languageIndex = -1;
bool lookupFailed = false;
bool showTextKeys = false;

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

// Makes the shared miss result a copy of the key, reusing its buffer (concatBytes copies a key that
// points into the String itself first).
const String* rememberMiss(std::string_view key) {
    String& missed = lastMissedKey();
    missed.concatBytes(key.data(), static_cast<int>(key.size()), nullptr, 0, false);
    return &missed;
}

// keyString, when given, is key as a String already (its length is known).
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

    const std::string_view keyView = keyString != nullptr ? keyString->view() : std::string_view(key);
    ITextTable::Lookup hit = table->find(keyView, languageIndex);
    if (hit.row != nullptr && hit.column >= 0) {
        if (hit.column == 0) {
            reportError(String()); // the key cell: reported without a message, read all the same
        }
        return &table->getUnescapedString(hit.row, hit.column);
    }
    if (hit.row != nullptr || hit.column != -1) {
        reportError(String()); // a row without a column or the other way round: reported without a message
    }
    return rememberMiss(keyView);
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
        if (showTextKeys) {
            return &key;
        }
        const String* text = lookUp(key.c_str(), &key);
        // A failed lookup, or a key the table does not hold (the shared miss copy, which the next miss
        // overwrites): the caller's own key.
        return lookupFailed || text == &lastMissedKey() ? &key : text;
    }
    debugLog(key + kNotLocalizedSuffix);
    return &key;
}

String localized(const String& key) {
    return *localize(key);
}

void setShowTextKeys(bool show) {
    showTextKeys = show;
}

bool showsTextKeys() {
    return showTextKeys;
}

bool lastLookupFailed() {
    return lookupFailed;
}

String localizedTextOr(const char* key, const char* fallback) {
    const String* text = getLocalizedText(key);
    const bool found = text != nullptr && !lastLookupFailed() && !text->isEmpty() && !(*text == String(key));
    return found ? *text : String(fallback);
}

} // namespace ql
