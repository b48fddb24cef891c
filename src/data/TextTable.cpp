/*
 * Serves localized texts by key and language from one common CSV file and one file per language.
 * build sizes the per-language lists from the language table, setCommonTexts and
 * installLanguageTexts then attach files, and find asks the common file before the language's own.
 * RowIndex makes the key search fast by pointing at key bytes inside the CSV files, so each set of
 * texts also holds the payload that owns them. The loader at the end rebuilds the global table
 * when data loads and restores the language by name after a reload.
 */
#include "data/TextTable.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/HeldLog.h"
#include "core/Log.h"
#include "data/CsvColumn.h"
#include "data/CsvRow.h"
#include "data/CsvSection.h"
#include "data/CsvTable.h"
#include "data/CsvTexts.h"
#include "data/DataLoader.h"
#include "data/LanguageSelection.h"
#include "data/LanguageSettingsTexts.h"
#include "data/ResourceFactory.h"
#include "data/ResourceLoadBatch.h"
#include "data/ResourceRegistry.h"
#include "data/rows/Table01Data.h"
#include "json/JsonNode.h"

namespace ql {

namespace {

namespace lt = language_texts;

// Owned here: create allocates it and destroyGlobal deletes it. The pointer given to setTextTable
// is a second, non-owning view of it.
TextTable* gTextTable = nullptr;

const String& emptyText() {
    static const String empty;
    return empty;
}

std::string pathOf(const String& text) {
    return std::string(text.view());
}

} // namespace

// ---- RowIndex ----

void RowIndex::clear() {
    slots_.clear();
    slots_.shrink_to_fit();
    mask_ = 0;
    count_ = 0;
}

// The capacity must be a power of two, because mask_ = capacity - 1 replaces the modulo. Slots are
// placed again from the stored 32-bit hash, which agrees with insert as long as the mask fits 32
// bits.
void RowIndex::rehash(size_t capacity) {
    std::vector<Slot> old;
    old.swap(slots_);
    slots_.assign(capacity, Slot());
    mask_ = capacity - 1;
    for (const Slot& slot : old) {
        if (slot.key != nullptr) {
            size_t at = slot.hash & mask_;
            while (slots_[at].key != nullptr) {
                at = (at + 1) & mask_;
            }
            slots_[at] = slot;
        }
    }
}

// Keeps the slots at most three quarters full: 12 rows fit in 16 slots, 13 need 32. A smaller n
// leaves the size as it is.
void RowIndex::reserve(int n) {
    size_t capacity = 16;
    while (capacity * 3 < static_cast<size_t>(n) * 4) {
        capacity *= 2;
    }
    if (capacity > slots_.size()) {
        rehash(capacity);
    }
}

bool RowIndex::insert(const String& key, size_t hash, int line, int row) {
    return insert(key.view(), hash, line, row);
}

// The key is not copied; the slot keeps the pointer, so the bytes must outlive the index. A key
// already present keeps its first entry and gives false.
bool RowIndex::insert(std::string_view key, size_t hash, int line, int row) {
    // Grows before probing, which leaves at least one empty slot to end the loops here and in
    // find. An empty index gets 16 slots first; the 13th key asks for room for 32 and gets 64.
    if ((static_cast<size_t>(count_) + 1) * 4 > slots_.size() * 3) {
        reserve(count_ * 2 + 8);
    }
    const std::string_view view = key;
    const uint32_t shortHash = static_cast<uint32_t>(hash);
    size_t at = hash & mask_;
    while (slots_[at].key != nullptr) {
        const Slot& slot = slots_[at];
        if (slot.hash == shortHash && std::string_view(slot.key, static_cast<size_t>(slot.length)) == view) {
            return false;
        }
        at = (at + 1) & mask_;
    }
    // A null key marks an empty slot: an empty key points at a constant empty text instead.
    slots_[at] = Slot{view.data() != nullptr ? view.data() : "", shortHash, static_cast<int32_t>(view.size()), line, row};
    ++count_;
    return true;
}

const RowIndex::Slot* RowIndex::find(std::string_view key, size_t hash) const {
    // Also covers an index that was never filled, where there is no slot 0 to look at.
    if (count_ == 0) {
        return nullptr;
    }
    const uint32_t shortHash = static_cast<uint32_t>(hash);
    size_t at = hash & mask_;
    while (true) {
        const Slot& slot = slots_[at];
        if (slot.key == nullptr) {
            return nullptr;
        }
        // The short hash and the length filter cheaply; the bytes decide, since different keys can
        // share a hash.
        if (slot.hash == shortHash && static_cast<size_t>(slot.length) == key.size() &&
            std::memcmp(slot.key, key.data(), key.size()) == 0) {
            return &slot;
        }
        at = (at + 1) & mask_;
    }
}

// ---- LanguageTexts ----

void LanguageTexts::setTable(CsvTable* table, std::shared_ptr<ResourcePayload> source) {
    table_ = table;
    source_ = table != nullptr ? std::move(source) : nullptr;
    index_.clear();
    lastColumnIndex_ = -1;
    if (table == nullptr) {
        return;
    }
    const int rows = table->getRowCount();
    lastColumnIndex_ = table->getColumnCount() - 1;

    index_.reserve(rows);
    // From the last row to the first: the later of two rows with one key wins.
    for (int i = rows - 1; i >= 0; --i) {
        const CsvRow* row = table->getRow(i);
        // The key as bytes of the cell (the column's Strings are not made for it; the bytes stay while the
        // table does).
        const std::string_view key = row->getNameView();
        // With the same key in rows 2 and 7, row 7 is in the index first, so row 2 is refused
        // here, logged and not found by key.
        if (!index_.insert(key, RowIndex::hashOf(key), row->getFirstLine(), i)) {
            const String text = String::fromBytes(key.data() != nullptr ? key.data() : "", static_cast<int>(key.size()), -1);
            debugLog(String::format(lt::kDuplicateKeyMessage, table->getFileName().c_str(), text.c_str()));
        }
    }
}

CsvRow* LanguageTexts::find(const String& key) const {
    if (table_ == nullptr) {
        return nullptr;
    }
    const RowIndex::Slot* slot = index_.find(key.view(), RowIndex::hashOf(key.view()));
    return slot != nullptr ? table_->getRow(slot->row) : nullptr;
}

// Gives the first line of the row in the file, not the row number; -1 when there is no table or no
// such key.
int LanguageTexts::findLine(std::string_view key, size_t hash) const {
    if (table_ == nullptr) {
        return -1;
    }
    const RowIndex::Slot* slot = index_.find(key, hash);
    return slot != nullptr ? slot->line : -1;
}

CsvRow* LanguageTexts::find(std::string_view key, size_t hash) const {
    if (table_ == nullptr) {
        return nullptr;
    }
    const RowIndex::Slot* slot = index_.find(key, hash);
    return slot != nullptr ? table_->getRow(slot->row) : nullptr;
}

void LanguageTexts::reset() {
    setTable(nullptr);
}

// ---- TextTable: the global table ----

TextTable* TextTable::create(CsvTable* languages, std::shared_ptr<ResourcePayload> source) {
    // Pointers from an earlier getGlobal are dead after this. The new table is built before it is
    // published, so a lookup through either global pointer does not meet a half-built one.
    destroyGlobal();
    auto* table = new TextTable();
    table->build(languages, std::move(source));
    gTextTable = table;
    setTextTable(table);
    return table;
}

TextTable* TextTable::getGlobal() {
    return gTextTable;
}

void TextTable::destroyGlobal() {
    if (gTextTable == nullptr) {
        return;
    }
    // Unregisters the table if it is still the registered one; another table set in the meantime
    // stays.
    if (getTextTable() == gTextTable) {
        setTextTable(nullptr);
    }
    delete gTextTable;
    gTextTable = nullptr;
}

TextTable::TextTable() = default;

TextTable::~TextTable() {
    reset();
}

// Also re-arms the report about a language index out of range, which find gives once per build.
void TextTable::clearTexts() {
    languageTexts_.clear();
    commonTexts_.reset();
    commonColumns_.clear();
    loadedCount_ = 0;
    languageIndexReported_ = false;
}

void TextTable::reset() {
    clearTexts();
    languages_ = nullptr;
    languagesSource_.reset();
    columnText1_ = columnTextFile_ = columnEnabled_ = columnSkipPreload_ = columnReplaceMarkup_ = -1;
}

// Can be called on a live table: a reload keeps the object and its address but drops the texts of
// all languages and the common file. Row i of the language table is language i in both lists from
// here on.
void TextTable::build(CsvTable* languages, std::shared_ptr<ResourcePayload> source) {
    languages_ = languages;
    languagesSource_ = std::move(source);
    clearTexts();
    const int count = languages != nullptr ? languages->getRowCount() : 0;
    languageTexts_.reserve(static_cast<size_t>(count));
    commonColumns_.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        languageTexts_.push_back(std::make_unique<LanguageTexts>());
        // -1 means that the common file has no column for the language, which holds until
        // setCommonTexts runs.
        commonColumns_.push_back(-1);
    }
    if (languages != nullptr) {
        columnText1_ = languages->getColumnIndex(lt::kText1Column);
        columnTextFile_ = languages->getColumnIndex(lt::kTextFileColumn);
        columnEnabled_ = languages->getColumnIndex(useAlternateColumns() ? lt::kEnabledAltColumn : lt::kEnabledColumn);
        columnSkipPreload_ = languages->getColumnIndex(lt::kSkipPreloadColumn);
        columnReplaceMarkup_ = languages->getColumnIndex(lt::kReplaceMarkupColumn);
    } else {
        columnText1_ = columnTextFile_ = columnEnabled_ = columnSkipPreload_ = columnReplaceMarkup_ = -1;
    }
}

void TextTable::setCommonTexts(CsvTable* table, std::shared_ptr<ResourcePayload> source) {
    LanguageTexts texts;
    texts.setTable(table, std::move(source));
    setCommonTexts(std::move(texts));
}

// Needs build to have run, as it fills one entry per known language. A column belongs to the
// language whose name is its header: with the headers key, A, B, language B gets column 2.
void TextTable::setCommonTexts(LanguageTexts&& texts) {
    commonTexts_ = std::move(texts);
    CsvTable* table = commonTexts_.getTable();
    for (size_t i = 0; i < commonColumns_.size(); ++i) {
        const int column = table != nullptr ? table->getColumnIndex(getLanguageName(static_cast<int>(i))) : -1;
        commonColumns_[i] = column;
    }
}

// Brings the file into the resource registry and no further; installLoadedLanguageTexts must
// follow before lookups see the texts. An invalid language has an empty path and gives false.
bool TextTable::loadLanguageTexts(int i) {
    if (hasLanguageTexts(i)) {
        return true;
    }
    const String& path = getTextFilePath(i);
    if (path.isEmpty()) {
        return false;
    }
    ResourceRegistry& registry = ResourceRegistry::instance();
    // A file the registry has is not queued a second time.
    if (registry.hasFile(pathOf(path))) {
        return true;
    }
    ResourceLoadBatch batch;
    batch.addPath(path);
    return batch.startAndWait() && batch.countFailed() == 0;
}

void TextTable::installLanguageTexts(int i, CsvTable* table, std::shared_ptr<ResourcePayload> source) {
    if (!validLanguage(i)) {
        return;
    }
    languageTexts_[static_cast<size_t>(i)]->setTable(table, std::move(source));
    // hasTextTable relies on this count, so it must follow each change of a language's table,
    // including a null one.
    recountLoaded();
}

bool TextTable::installLoadedLanguageTexts(int i) {
    if (!validLanguage(i)) {
        return false;
    }
    const String& path = getTextFilePath(i);
    std::shared_ptr<CsvPayload> payload =
        path.isEmpty() ? nullptr : ResourceRegistry::instance().getCsvPayload(pathOf(path));
    CsvTable* table = payload ? payload->section()->getTable() : nullptr;
    if (table == nullptr) {
        reportError(String::format(lt::kTextFileNotLoaded, path.c_str(), getLanguageName(i).c_str()));
        // Drops the texts the language had before, so a failed install does not leave old ones in
        // use.
        installLanguageTexts(i, nullptr);
        return false;
    }
    // The payload goes along as the source, which keeps the table alive for as long as the texts
    // use it.
    installLanguageTexts(i, table, payload);
    return true;
}

void TextTable::recountLoaded() {
    int count = 0;
    for (const auto& texts : languageTexts_) {
        count += texts->getTable() != nullptr ? 1 : 0;
    }
    loadedCount_ = count;
}

bool TextTable::hasLanguageTexts(int i) const {
    return validLanguage(i) && languageTexts_[static_cast<size_t>(i)]->getTable() != nullptr;
}

const String& TextTable::getTextFilePath(int i) const {
    if (!validLanguage(i) || languages_ == nullptr) {
        return emptyText();
    }
    // Cells are addressed by file line, while i counts rows. A row can span several lines, so the
    // row's first line has to be looked up.
    return languages_->getString(columnTextFile_, languages_->getRow(i)->getFirstLine());
}

// ---- lookups ----

TextTable::Located TextTable::locate(const String& key, int i) const {
    Located found;
    if (!validLanguage(i)) {
        return found;
    }
    if (CsvRow* row = commonTexts_.find(key)) {
        // A common key answers even without a column for the language (column -1): the key is shown.
        found.row = row;
        found.column = commonColumns_[static_cast<size_t>(i)];
        found.fromCommon = true;
        return found;
    }
    if (CsvRow* row = languageTexts_[static_cast<size_t>(i)]->find(key)) {
        found.row = row;
        found.column = row->getColumnCount() - 1;
        found.fromCommon = false;
    }
    return found;
}

// An empty Lookup tells the caller to show the key. The common file decides once it holds the key,
// even if it has no column for the language.
ITextTable::Lookup TextTable::find(std::string_view key, int i) {
    if (!validLanguage(i)) {
        if (!languageIndexReported_) {
            languageIndexReported_ = true;
            reportError(String::format(lt::kLanguageOutOfRange, i, getLanguageCount()));
        }
        return Lookup();
    }
    const size_t language = static_cast<size_t>(i);
    // Hashed once for both searches; the indexes share one hash function.
    const size_t hash = RowIndex::hashOf(key);
    if (CsvRow* row = commonTexts_.find(key, hash)) {
        if (commonColumns_[language] >= 0) {
            return Lookup{row, commonColumns_[language]};
        }
        // The common file holds the key but has no column for this language: reported without a message,
        // and the key itself is shown, not what the language file may hold under the same key.
        reportError(String());
        return Lookup();
    }
    const LanguageTexts& own = *languageTexts_[language];
    if (CsvRow* row = own.find(key, hash)) {
        // The text is in the file's last column, whatever its type (a column that holds no texts gives the
        // empty text).
        return Lookup{row, own.getLastColumnIndex()};
    }
    return Lookup(); // a missing key shows the key, without a report
}

const String& TextTable::getUnescapedString(void* row, int column) {
    // The handle is the text row; its cell is converted on first use and the result stored back.
    return static_cast<CsvRow*>(row)->getUnescapedString(column);
}

const String& TextTable::getText(const String& key, int i) {
    const Lookup hit = find(key, i);
    if (hit.row != nullptr && hit.column >= 0) {
        if (hit.column == 0) {
            // The key column as the text column (a language named like it in the common file): reported
            // without a message, and read all the same.
            reportError(String());
        }
        return getUnescapedString(hit.row, hit.column);
    }
    // The miss is kept in a member so that a reference can be returned. The next miss overwrites
    // it, so a caller that needs two results at once must copy the first.
    missResult_ = key;
    return missResult_;
}

// A text that equals its own key counts as not translated. The check goes through getText, so it
// can report, convert the cell and overwrite the stored miss.
bool TextTable::hasTranslation(const String& key, int i) {
    return !(getText(key, i) == key);
}

// Runs from the last language to the first, so the later of two equal names wins.
int TextTable::findLanguageIndex(const String& name) const {
    for (int i = getLanguageCount() - 1; i >= 0; --i) {
        if (getLanguageName(i).equalsIgnoreCase(name)) {
            return i;
        }
    }
    return -1;
}

int TextTable::findLanguageIndexExact(const String& name) const {
    for (int i = getLanguageCount() - 1; i >= 0; --i) {
        if (getLanguageName(i) == name) {
            return i;
        }
    }
    return -1;
}

const String& TextTable::getLanguageName(int i) const {
    if (languages_ == nullptr || i < 0 || i >= languages_->getRowCount()) {
        return emptyText();
    }
    return languages_->getRow(i)->getName();
}

bool TextTable::isLanguageEnabled(int i) const {
    if (languages_ == nullptr || i < 0 || i >= languages_->getRowCount()) {
        return false;
    }
    return languages_->getBool(columnEnabled_, languages_->getRow(i)->getFirstLine());
}

int TextTable::getLanguageCount() const {
    return static_cast<int>(languageTexts_.size());
}

const LanguageTexts* TextTable::getLanguageTexts(int i) const {
    return validLanguage(i) ? languageTexts_[static_cast<size_t>(i)].get() : nullptr;
}

int TextTable::getCommonColumn(int i) const {
    return validLanguage(i) ? commonColumns_[static_cast<size_t>(i)] : -1;
}

// Null means that neither file holds the key. A common row without a column for the language still
// gives a non-null pointer, read with column -1.
const String* TextTable::findStoredText(const String& key, int i) const {
    const Located found = locate(key, i);
    return found.row != nullptr ? &found.row->getStringAt(found.column, 0) : nullptr;
}

// The object is allocated here and belongs to the caller. Languages without the key are left out,
// so the result can be empty.
JsonObject* TextTable::getTranslations(const String& key) {
    auto* object = new JsonObject();
    for (int i = 0; i < getLanguageCount(); ++i) {
        const Located found = locate(key, i);
        if (found.row == nullptr) {
            continue;
        }
        if (found.column < 1) {
            // No column for the language in the common file (the empty text), or a language file with only
            // its key column (the key): reported, and the cell is listed all the same.
            reportError(String::format(lt::kNoTranslationColumn, key.c_str(), getLanguageName(i).c_str(), found.column));
        }
        // The stored text: escapes stay unless a lookup converted the cell already.
        const String& text = found.row->getStringAt(found.column, 0);
        // A cell with the skip marker leaves its language out of the object, as if the key were
        // missing there.
        if (!text.equals(csv_texts::kSkipTextMarker)) {
            object->add(getLanguageName(i), new JsonString(text));
        }
    }
    return object;
}

int TextTable::addMissingTexts(std::unordered_map<String, String>& map, const std::unordered_set<String>* keySet,
                               const StringArray& filters, int i) {
    TextTable* table = getGlobal();
    if (keySet == nullptr || table == nullptr) {
        return 0;
    }
    std::vector<const String*> keys;
    keys.reserve(keySet->size());
    for (const String& key : *keySet) {
        keys.push_back(&key);
    }
    // A hash set has no fixed order. Sorting makes the lookups, and any reports they give, come in
    // the same order each time.
    std::sort(keys.begin(), keys.end(), [](const String* a, const String* b) { return *a < *b; });
    int added = 0;
    for (const String* key : keys) {
        if (map.count(*key) != 0) {
            continue;
        }
        // No filters means that every key is wanted; otherwise one matching filter is enough.
        bool wanted = filters.isEmpty();
        for (const String& filter : filters) {
            if (key->contains(filter)) {
                wanted = true;
                break;
            }
        }
        if (wanted) {
            // A key without a text is stored with itself as the value and counted as added.
            map[*key] = table->getText(*key, i);
            ++added;
        }
    }
    return added;
}

int TextTable::addMissingTextsForLanguage(const LanguageKeySets* keySets, std::unordered_map<String, String>& map,
                                          const StringArray& filters, int i) {
    if (keySets == nullptr) {
        return 0;
    }
    // The common keys go first. A key in both sets is then already in the map when the language's
    // own set is read, so it is counted once.
    int added = addMissingTexts(map, keySets->common.get(), filters, i);
    if (i >= 0 && static_cast<size_t>(i) < keySets->perLanguage.size()) {
        added += addMissingTexts(map, keySets->perLanguage[static_cast<size_t>(i)].get(), filters, i);
    }
    return added;
}

void TextTable::logDuplicateKeys() const {
    for (int language = getLanguageCount() - 1; language >= 0; --language) {
        const CsvTable* table = languageTexts_[static_cast<size_t>(language)]->getTable();
        if (table == nullptr) {
            continue;
        }
        // Rows by key, in file order; each row is paired with every later row of its key.
        std::unordered_map<std::string_view, std::vector<int>> rowsByKey;
        const int rows = table->getRowCount();
        for (int i = 0; i < rows; ++i) {
            rowsByKey[table->getRow(i)->getName().view()].push_back(i);
        }
        std::unordered_map<std::string_view, size_t> seen;
        for (int i = 0; i < rows; ++i) {
            const String& name = table->getRow(i)->getName();
            const std::vector<int>& same = rowsByKey[name.view()];
            const size_t position = seen[name.view()]++;
            // Logs one line per pair, not per row: three rows with one key give 2 + 1 + 0 = 3
            // lines.
            for (size_t later = position + 1; later < same.size(); ++later) {
                debugLog(String::format(lt::kDuplicateKeyLine, name.c_str(), table->getFileName().c_str()));
            }
        }
    }
}

// Adds up this object, its lists and what each set of texts reports; the language table itself is
// not counted.
size_t TextTable::getMemoryUsage() const {
    size_t bytes = sizeof(*this) + commonTexts_.memoryBytes() + commonColumns_.capacity() * sizeof(int32_t) +
                   languageTexts_.capacity() * sizeof(languageTexts_[0]);
    for (const auto& texts : languageTexts_) {
        bytes += texts->memoryBytes();
    }
    return bytes;
}

// ---- free functions ----

bool hasTextTable() {
    // Needs at least one language with its own file installed; a table with just common texts does
    // not count.
    return gTextTable != nullptr && gTextTable->getLoadedCount() > 0;
}

String getCurrentLanguageName() {
    if (!hasTextTable()) {
        return String();
    }
    return gTextTable->getLanguageName(getCurrentLanguageIndex());
}

// -1 stands both for no global table and for a default language that the table does not list.
int getDefaultLanguageIndex() {
    return gTextTable != nullptr ? gTextTable->findLanguageIndex(String(defaultLanguageName())) : -1;
}

namespace {

// Feeds the data loader's language table and common text file into the global text table.
class TextTableLoader : public ITextTableLoader {
public:
    void onLanguageTable(CsvTable* table, const std::shared_ptr<ResourcePayload>& source) override {
        if (TextTable* existing = TextTable::getGlobal()) {
            // Rows of the new table may be in another order: the language is found again by its name.
            previousLanguage_ = existing->getLanguageName(getCurrentLanguageIndex());
            // Rebuilt in place, so pointers to the global table stay valid across a reload.
            existing->build(table, source);
        } else {
            previousLanguage_.clearToEmpty();
            TextTable::create(table, source);
        }
    }
    void prepareTextFile(CsvTable* table, const std::shared_ptr<ResourcePayload>& source) override {
        if (prepared_ != nullptr && prepared_->getTable() == table) {
            return; // set up already (the texts keep the table's file alive: its address is not reused)
        }
        prepared_ = std::make_unique<LanguageTexts>();
        preparedLines_ = HeldLogLines();
        // Messages given while the texts are set up, such as duplicate keys, are held in
        // preparedLines_ until onTextFile uses the result.
        LogHold hold(preparedLines_);
        prepared_->setTable(table, source);
    }
    void onTextFile(CsvTable* table, const std::shared_ptr<ResourcePayload>& source) override {
        // Taken out whether it fits or not, so a set prepared for one file cannot be picked up by
        // a later call.
        std::unique_ptr<LanguageTexts> prepared = std::move(prepared_);
        HeldLogLines lines = std::move(preparedLines_);
        preparedLines_ = HeldLogLines();
        if (TextTable* existing = TextTable::getGlobal()) {
            // The prepared set is used for exactly the table it was built from. Otherwise the
            // texts are set up again and log for themselves, and the held lines are not passed on,
            // which avoids logging them twice.
            if (prepared != nullptr && table != nullptr && prepared->getTable() == table) {
                lines.passOn();
                existing->setCommonTexts(std::move(*prepared));
            } else {
                existing->setCommonTexts(table, source);
            }
        }
    }
    void onUnloadAll() override { TextTable::destroyGlobal(); }
    void onReloaded() override {
        TextTable* table = TextTable::getGlobal();
        // The exact search is used because the name came from the table itself. An empty name, as
        // after a first load, skips the search.
        const int i = table != nullptr && !previousLanguage_.isEmpty()
                          ? table->findLanguageIndexExact(previousLanguage_)
                          : -1;
        // Without an earlier language, or when the new table no longer lists it, the start-up
        // choice is made again.
        if (i == -1) {
            chooseStartupLanguage();
            return;
        }
        // The texts of every language were dropped by the rebuild: nothing of the old index to remove.
        setCurrentLanguageIndex(-1);
        selectLanguage(i, false);
    }

private:
    // The common text file set up ahead on a worker (prepareTextFile), with the log lines it gave.
    std::unique_ptr<LanguageTexts> prepared_;
    HeldLogLines preparedLines_;
    String previousLanguage_;
};

} // namespace

void installTextTableLoader() {
    // Static, so the address handed to DataLoader stays valid after this function returns; calling
    // it again installs the same loader.
    static TextTableLoader loader;
    DataLoader::setTextTableLoader(&loader);
}

} // namespace ql
