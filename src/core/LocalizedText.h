#pragma once

#include <string_view>

namespace ql {

class String;

// What the localized-text lookup needs of the text table. The data layer's TextTable implements it and
// installs itself with setTextTable; core knows nothing else of it.
class ITextTable {
public:
    // Where find located a key: a row of the table (meaningful only to the table that handed it out) and
    // the index of the cell holding the text; {null, -1} when the key is not there.
    struct Lookup {
        void* row = nullptr;
        int column = -1;
    };

    virtual ~ITextTable() = default;

    // Number of languages whose texts are loaded; 0 means no texts yet.
    virtual int getLoadedCount() const = 0;

    // The last language (searching from the end) whose name equals name ignoring ASCII case; -1 when none.
    virtual int findLanguageIndex(const String& name) const = 0;

    // The row holding key for the language and the cell of its text in that row. The key is only read
    // during the call (lookups build no String for it).
    virtual Lookup find(std::string_view key, int languageIndex) = 0;

    // The text of a cell of a row from find, with the table's escape texts replaced; the replaced text is
    // kept in the cell, so each cell is converted once. The reference stays valid while the table lives.
    virtual const String& getUnescapedString(void* row, int column) = 0;
};

// The installed text table; null when none.
ITextTable* getTextTable();
// Installs the text table (not owned; null removes it). Main thread.
void setTextTable(ITextTable* table);

// The language column that lookups use; -1 until chosen. The first lookup that finds it -1 looks up the
// default language by name and keeps it; the text table's language selection sets it directly.
int getCurrentLanguageIndex();
void setCurrentLanguageIndex(int languageIndex);

// Name of the language chosen when none is set.
const char* defaultLanguageName();

// The text of key in the current language. Never null, never to be freed:
//  - a null key, no table, no texts loaded or no language column: a shared empty String (logged, and
//    lastLookupFailed() is true afterwards);
//  - a key the table does not hold: a shared String holding a copy of the key, overwritten by the next
//    missed lookup (copy it to keep it);
//  - else the table's cell.
// Main thread only.
const String* getLocalizedText(const char* key);

// The text of key in the current language, or key itself whenever no lookup could be made, the table
// does not hold the key, or the show-keys switch is set (the texts are loaded, but the screens show their
// keys). Never null: the answer is the table's cell (valid while the table lives) or `key` itself (valid
// while the caller's key lives). A temporary key would leave the answer pointing at a key already gone, so
// it is refused when compiled: localized() answers a copy for it.
const String* localize(const String& key);
const String* localize(const String&& key) = delete;
// What localize answers, as a String of the caller's own.
String localized(const String& key);

// The show-keys switch (off at start). Main thread only.
void setShowTextKeys(bool show);
bool showsTextKeys();

// Whether the last getLocalizedText ended without a table, texts, language column or key.
bool lastLookupFailed();

// The text of key in the current language; fallback when the loaded texts have no such text (no table,
// no key, or an empty cell).
String localizedTextOr(const char* key, const char* fallback);

} // namespace ql
