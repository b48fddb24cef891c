#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "core/Array.h"
#include "core/LocalizedText.h"
#include "core/String.h"

// The global text table: every text the client shows is found here by key.
//
// The languages are the rows of data table 1 (language i is row i of its CsvTable). Every language may
// have a CSV file of its own texts (its TextFile, loaded when the language is chosen), and the common text
// file holds, for every language, a column named after the language. A lookup for a language searches the
// common texts first and the language's own texts second; a key found in neither shows as the key itself.
//
// Text files: column 0 holds the key. In a language file the text is the row's last column; in the
// common file it is the language's column. Of two rows with the same key the later one wins (each
// duplicate is written to the debug log once, when the file is installed).
//
// The table implements core's ITextTable and installs itself with setTextTable when it becomes the global
// table, so that getLocalizedText and localize read it. It keeps the files it reads alive (it holds a
// reference to their payloads) and never changes them except for unescaping a cell on first use.
//
// A lookup that the files cannot answer consistently is reported each time: a language that has no column
// in the common file (its common keys then show as keys) and a text that is its own key column (read all
// the same). A text column holding no texts gives the empty text. A language index outside the languages
// is reported once. A key without a text shows the key, unreported.
//
// Lookups are two hash lookups; nothing is allocated on a hit. Main thread only.

namespace ql {

class CsvColumn;
class CsvRow;
class CsvTable;
class JsonObject;
class ResourcePayload;

// The rows of one text file by key: open addressing on the key's hash, at most three quarters of the
// slots used. A slot keeps the key's bytes (in the file's key column), its line and its row index, so
// that a lookup compares keys without visiting the row.
class RowIndex {
public:
    struct Slot {
        const char* key = nullptr; // null: empty slot
        uint32_t hash = 0;
        int32_t length = 0;
        int32_t line = 0;
        int32_t row = -1;
    };

    void clear();
    // Room for n keys.
    void reserve(int n);
    // Adds a key (whose bytes stay where they are while the index is used); false (nothing added) when it
    // is present already.
    bool insert(const String& key, size_t hash, int line, int row);
    bool insert(std::string_view key, size_t hash, int line, int row);
    const Slot* find(std::string_view key, size_t hash) const;
    int size() const { return count_; }
    size_t memoryBytes() const { return slots_.capacity() * sizeof(Slot); }

    static size_t hashOf(std::string_view key) { return std::hash<std::string_view>{}(key); }

private:
    void rehash(size_t capacity);

    std::vector<Slot> slots_;
    size_t mask_ = 0;
    int count_ = 0;
};

// The texts of one file: its table (not owned: it belongs to the file's payload, which this keeps alive)
// and the index from key to row. Installing a table changes none of its cells: a text cell's escapes are
// undone by the first lookup that reads it (TextTable::getUnescapedString), which stores the result back.
class LanguageTexts {
public:
    // Installs the file's table (null removes it) and rebuilds the index.
    void setTable(CsvTable* table, std::shared_ptr<ResourcePayload> source = {});
    CsvTable* getTable() const { return table_; }
    // The row of the key; null when absent or without a table.
    CsvRow* find(const String& key) const;
    // The same for a key given as bytes with its RowIndex::hashOf.
    CsvRow* find(std::string_view key, size_t hash) const;
    // The line of the key's row; -1 when absent or without a table.
    int findLine(std::string_view key, size_t hash) const;
    // The last column (a language file's text column); -1 without a table.
    int getLastColumnIndex() const { return lastColumnIndex_; }
    // No table, empty index.
    void reset();
    int keyCount() const { return index_.size(); }
    size_t memoryBytes() const { return sizeof(*this) + index_.memoryBytes(); }

private:
    CsvTable* table_ = nullptr;
    std::shared_ptr<ResourcePayload> source_;
    RowIndex index_;
    int lastColumnIndex_ = -1;
};

// Optional key sets for TextTable::addMissingTextsForLanguage: one common set and one per language.
struct LanguageKeySets {
    std::unique_ptr<std::unordered_set<String>> common;
    std::vector<std::unique_ptr<std::unordered_set<String>>> perLanguage;
};

class TextTable : public ITextTable {
public:
    // Replaces the global table by a new one built on the language table and installs it in core.
    static TextTable* create(CsvTable* languages, std::shared_ptr<ResourcePayload> source = {});
    // The global table, or null.
    static TextTable* getGlobal();
    // Destroys the global table and removes it from core.
    static void destroyGlobal();

    TextTable();
    ~TextTable() override;
    TextTable(const TextTable&) = delete;
    TextTable& operator=(const TextTable&) = delete;

    // (Re)builds the table on a language table: every language starts without texts, no common file.
    void build(CsvTable* languages, std::shared_ptr<ResourcePayload> source = {});
    // No languages, no texts, column caches -1.
    void reset();

    // Installs the common text file (null removes it) and finds every language's column in it.
    void setCommonTexts(CsvTable* table, std::shared_ptr<ResourcePayload> source = {});
    // The same with the file's texts already set up (LanguageTexts::setTable, which may run on another
    // thread before: it reads and changes only the file's own table).
    void setCommonTexts(LanguageTexts&& texts);
    // Makes sure language i's text file is registered with the resource registry, loading it now when it
    // is not; false when the language has no file or it could not be loaded.
    bool loadLanguageTexts(int i);
    // Gives language i its texts (null removes them).
    void installLanguageTexts(int i, CsvTable* table, std::shared_ptr<ResourcePayload> source = {});
    // Installs the table of language i's loaded text file from the resource registry; false (reported)
    // when the file is not loaded.
    bool installLoadedLanguageTexts(int i);
    bool hasLanguageTexts(int i) const;
    // The TextFile cell of language i (empty outside the languages).
    const String& getTextFilePath(int i) const;

    // ITextTable: where the key's text for language i is (the handle is the text file's CsvRow) and the
    // column of its text; {null, -1} when the key has no text (logged once per key) or the language
    // cannot show it (reported once).
    // The key is read during the call only; nothing is allocated unless the miss is logged.
    Lookup find(std::string_view key, int i) override;
    Lookup find(const String& key, int i) { return find(key.view(), i); }
    // The text of the key in language i, unescaped; the key itself (in a shared String overwritten by the
    // next miss) when there is none.
    const String& getText(const String& key, int i);
    // Whether the text of the key in language i differs from the key.
    bool hasTranslation(const String& key, int i);
    int findLanguageIndex(const String& name) const override;
    int findLanguageIndexExact(const String& name) const;
    const String& getLanguageName(int i) const;
    bool isLanguageEnabled(int i) const;
    int getLanguageCount() const;
    // ITextTable: the number of languages whose own text file is installed (the common file does not
    // count); 0 means no texts yet.
    int getLoadedCount() const override { return loadedCount_; }
    // The number of languages whose own text file is installed.
    int getLoadedLanguageCount() const { return loadedCount_; }
    const String& getUnescapedString(void* row, int column) override;

    // A new JSON object: language name -> stored text (escapes are undone only in cells a lookup has read),
    // for every language that has the key; texts equal to the skip marker are left out. A key found
    // without a text column for a language is reported and listed with the cell there is (the empty text
    // for no column, the key for the key column). The caller owns it.
    JsonObject* getTranslations(const String& key);
    // The stored text of the key in language i (first line, escapes kept unless a lookup converted the
    // cell): null when neither the common file nor the language's own file holds the key; the empty text
    // when the common file holds it without a column for the language. Reports nothing.
    const String* findStoredText(const String& key, int i) const;
    // For every key of keySet (sorted) missing from map and containing one of the filters (any key when
    // there are none): map[key] = the key's text in language i. The number added; 0 without a key set.
    static int addMissingTexts(std::unordered_map<String, String>& map, const std::unordered_set<String>* keySet,
                               const StringArray& filters, int i);
    static int addMissingTextsForLanguage(const LanguageKeySets* keySets, std::unordered_map<String, String>& map,
                                          const StringArray& filters, int i);
    // One debug line for every pair of rows with the same key in a loaded language file.
    void logDuplicateKeys() const;

    // ---- figures ----
    CsvTable* getLanguages() const { return languages_; }
    const LanguageTexts& getCommonTexts() const { return commonTexts_; }
    const LanguageTexts* getLanguageTexts(int i) const;
    int getCommonColumn(int i) const;
    // Bytes of the table's own structures (indexes, arrays), not of the files it reads.
    size_t getMemoryUsage() const;

private:
    struct Located {
        CsvRow* row = nullptr;
        int column = -1;
        bool fromCommon = false;
    };
    bool validLanguage(int i) const { return i >= 0 && i < static_cast<int>(languageTexts_.size()); }
    // find without reporting anything.
    Located locate(const String& key, int i) const;
    void clearTexts();
    void recountLoaded();

    CsvTable* languages_ = nullptr;
    std::shared_ptr<ResourcePayload> languagesSource_;
    std::vector<std::unique_ptr<LanguageTexts>> languageTexts_;
    LanguageTexts commonTexts_;
    std::vector<int32_t> commonColumns_;
    int loadedCount_ = 0;
    int columnText1_ = -1;
    int columnTextFile_ = -1;
    int columnEnabled_ = -1;
    int columnSkipPreload_ = -1;
    int columnReplaceMarkup_ = -1;

    // Whether a language index outside the languages was reported already.
    bool languageIndexReported_ = false;
    String missResult_;
};

// The global table exists and has texts (getLoadedCount above 0).
bool hasTextTable();
// The name of the current language when hasTextTable, else the empty text.
String getCurrentLanguageName();
// The language named like core's default language (ignoring case); -1 when none or no table.
int getDefaultLanguageIndex();

// Installs the text table as the data loader's ITextTableLoader: table 1 builds the global text table,
// the common text file is installed in it, an unload destroys it and a reload selects the language that
// was current before it again (by name; the stored choice when that language is gone), without storing.
void installTextTableLoader();

} // namespace ql
