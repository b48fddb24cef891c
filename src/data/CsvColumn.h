#pragma once

#include <atomic>
#include <cfloat>
#include <climits>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "core/Array.h"
#include "core/String.h"

namespace ql {

class CsvTable;
class CsvUnsplitLines;
struct CsvLineSlice;

// A cell of a parsed line, for the parse's appends of many lines at once: its bytes start at the line's
// data + start and are length long; start < 0 when the line holds no such cell. A length of 0 is an empty
// cell wherever it starts (the appends store the empty value for both).
struct CsvCellRef {
    int32_t start;
    int32_t length;
};

// While alive, cells appended on this thread (CsvColumn::appendTextBytes) that lie inside [data, data +
// length) are kept as places in those bytes, which `owner` keeps alive, instead of as copies. The loader
// sets one up around the parse of a file it read into memory; scopes nest.
class CsvSourceBytesScope {
public:
    CsvSourceBytesScope(std::shared_ptr<const void> owner, const char* data, size_t length);
    ~CsvSourceBytesScope();
    CsvSourceBytesScope(const CsvSourceBytesScope&) = delete;
    CsvSourceBytesScope& operator=(const CsvSourceBytesScope&) = delete;

    const std::shared_ptr<const void>& owner() const { return owner_; }
    const char* data() const { return data_; }
    size_t length() const { return length_; }
    // The innermost scope of this thread, or null.
    static const CsvSourceBytesScope* current();

private:
    std::shared_ptr<const void> owner_;
    const char* data_;
    size_t length_;
    const CsvSourceBytesScope* outer_;
};

// Type of a CSV column, from the file's type line. Invalid is a type-line cell that is no keyword; such a
// column is stored and read like Text.
enum class CsvColumnType : int {
    Text = 0,
    Int = 1,
    Bool = 2,
    Float = 3,
    Invalid = 255,
};

// The stored empty values: an empty cell keeps these, and the readers turn them into 0, false and 0.
constexpr int32_t kCsvEmptyInt = INT_MAX;
constexpr uint8_t kCsvEmptyBool = 2;
constexpr float kCsvEmptyFloat = FLT_MAX;

namespace csv_detail {
// A decimal number: optional sign, digits with at most one point (at least one digit), then an optional
// exponent with at least one digit, as the nearest float; false for any other text.
bool parseCsvFloat(const char* text, int length, float& out);
} // namespace csv_detail

// One column of a CsvTable: its values, one per line of the table, in a flat array of the column's type
// (Text and Invalid: String; Int: int32; Bool: a byte 0, 1 or 2 for empty; Float: float).
//
// Every line index is checked: a read outside the values is reported and gives the type's default (the
// shared empty String, 0, false, 0.0); a write outside them is reported and changes nothing. A column
// built with a type outside 0..3 and 255 is reported and has no value storage (its value count stays 0).
// Reading the value of another type than the column's (getInt on a Text column) silently gives that
// type's default. Not thread-safe; reading from several threads is fine once nothing writes.
class CsvColumn {
public:
    CsvColumn(CsvColumnType type, int capacity, uint8_t keywordFlag = 0);
    ~CsvColumn();
    CsvColumn(const CsvColumn&) = delete;
    CsvColumn& operator=(const CsvColumn&) = delete;

    CsvColumnType getType() const { return type_; }
    bool isTextType() const { return type_ == CsvColumnType::Text || type_ == CsvColumnType::Invalid; }
    bool hasStorage() const { return hasStorage_; }
    // 1 when the type line used the second accepted form of the keyword.
    uint8_t getKeywordFlag() const { return keywordFlag_; }
    int getValueCount() const { return count_; }
    // Room for n values in all (growth past it stays amortised linear).
    void reserve(int n);
    // Bumped by every change of a value or of the value count (lets tables keep indexes over a column).
    uint32_t getVersion() const { return version_; }
    // The table that holds the column (set by the table; null for a free column); messages name the
    // column and the file through it.
    void setOwner(const CsvTable* table) { owner_ = table; }
    const CsvTable* getOwner() const { return owner_; }

    // ---- building ----
    void appendEmpty() {
        // A column that stores nothing yet only counts its empty lines (see unstored_).
        if (unstored_ == count_ && hasStorage_) {
            countUnstored(1);
            return;
        }
        // Int columns take most empty cells of a file; they skip the call.
        if (type_ == CsvColumnType::Int && hasStorage_ && ints_.count() < ints_.capacity()) {
            ints_.add(kCsvEmptyInt);
            ++count_;
            changed();
            return;
        }
        appendEmptyValue();
    }
    // `count` empty values in one step, as `count` calls of appendEmpty append them (a block of lines that
    // holds no cell of the column).
    void appendEmptyRun(int count);
    // Appends a value of the column's type; a value of another type is reported and an empty value is
    // appended instead, so that the column keeps one value per line.
    void appendText(const String& text);
    void appendText(String&& text);
    // Appends a text given as bytes (a cell of a file being read). A column being filled (from reserve, or
    // from its first long text on) keeps its texts in one byte buffer; they become Strings when the
    // column's texts are first read or changed: a file's cells cost no heap block each, and columns nobody
    // reads (most languages of a text file) never make their Strings. Reading stays safe from several
    // threads.
    void appendTextBytes(const char* bytes, int length);
    // The same for a cell of a file being parsed, in one step on the common path (a text column being
    // filled); an empty cell appends the empty value. Any other column takes appendTextBytes' way.
    void appendParsedText(const char* bytes, int length);
    // The cells of `count` parsed lines (cell l lies on lines[l]) appended in line order, as appendParsedText
    // (a cell the line does not hold: appendEmpty) one by one would append them, for any column. Every
    // line lies inside [low, high) (null when not known), so that one check tells whether all of them lie
    // in the parse's source bytes.
    void appendParsedTexts(const CsvLineSlice* lines, const CsvCellRef* cells, int count, const char* low = nullptr,
                           const char* high = nullptr);
    // The same for an Int column whose cells are all empty or decimal int32 texts (parseDecimalInt32), and
    // for a Bool column whose cells are all empty or one of the two keywords in any case: the cells that
    // CsvTable::appendCell would store without a word. Any other column or cell: nothing changes, false.
    // Whether the column can keep texts of lines inside [low, high) unsplit (appendUnsplitTexts): a text
    // column being filled whose parse keeps its source bytes, and the range lies in them.
    bool canKeepUnsplitTexts(const char* low, const char* high);
    // Appends the cells `cell` of lines [from, from + count) of `lines` (which lie inside the range
    // canKeepUnsplitTexts said yes to), split when first read; false (nothing appended) when the column
    // cannot keep them.
    bool appendUnsplitTexts(const std::shared_ptr<const CsvUnsplitLines>& lines, int from, int count, int cell);
    // The cells of `count` parsed lines (cell l lies on lines[l]; start < 0 when the line holds none)
    // appended to a column of their type when every one is empty or a value the cell-by-cell append
    // (CsvTable::appendCell) stores without a report; any other column or cell: nothing changes, false.
    bool appendParsedInts(const CsvLineSlice* lines, const CsvCellRef* cells, int count);
    bool appendParsedBools(const CsvLineSlice* lines, const CsvCellRef* cells, int count);
    bool appendParsedFloats(const CsvLineSlice* lines, const CsvCellRef* cells, int count);
    // The same appends of `count` parsed lines given only their non-empty cells: `filled` of them, cell k
    // (length > 0) on line lineOf[k] (ascending, below count), every other line's cell empty.
    void appendListedTexts(const CsvLineSlice* lines, const CsvCellRef* cells, const uint16_t* lineOf, int filled, int count,
                           const char* low = nullptr, const char* high = nullptr);
    bool appendListedInts(const CsvLineSlice* lines, const CsvCellRef* cells, const uint16_t* lineOf, int filled, int count);
    bool appendListedBools(const CsvLineSlice* lines, const CsvCellRef* cells, const uint16_t* lineOf, int filled, int count);
    bool appendListedFloats(const CsvLineSlice* lines, const CsvCellRef* cells, const uint16_t* lineOf, int filled, int count);
    void appendInt(int32_t value);
    void appendBool(bool value);
    void appendFloat(float value);

    // ---- reading ----
    // The readers below are inline for a line inside the values of a column of their type whose texts are
    // Strings already; anything else (a report, a default, texts kept as bytes) takes the call.
    const String& getText(int line) const {
        if (isLineStored(line) && isTextType() && !hasDeferredTexts_.load(std::memory_order_acquire)) {
            return texts_.data()[line];
        }
        return getTextSlow(line);
    }
    // The bytes of the text on the line, without making the column's Strings (a line outside the values is
    // reported as getText reports it and, like a column of another type, gives an empty view). The view
    // stays valid while the column lives and nothing changes it.
    std::string_view getTextView(int line) const {
        if (isLineStored(line) && isTextType()) {
            if (!hasDeferredTexts_.load(std::memory_order_acquire)) {
                return texts_.data()[line].view();
            }
            return keptTextView(line, true);
        }
        return getTextViewSlow(line);
    }
    // A copy of the text on the line, without making the column's Strings or handing out a view into its
    // bytes (a line outside the values is reported as getText reports it, and gives the empty text).
    String copyText(int line) const;
    // Whether the text on the line holds the byte, without making the column's Strings (a line outside
    // the values is reported as getText reports it, and gives false).
    bool textHasByte(int line, char c) const;
    // The lines whose text holds the byte, in line order, into `lines` (emptied first; none for a column of
    // another type), found in one pass without making the column's Strings.
    void findLinesWithByte(char c, std::vector<int>& lines) const;
    // Whether every value of the column is empty (true for a column without values), found in one pass
    // without making the column's Strings. False for a column that keeps no values.
    bool holdsOnlyEmptyValues() const;
    int32_t getInt(int line) const { // the empty value reads 0
        const int32_t value = getStoredInt(line);
        return value == kCsvEmptyInt ? 0 : value;
    }
    bool getBool(int line) const { return getStoredBool(line) == 1; } // true only for the stored value 1
    float getFloat(int line) const { // the empty value reads 0
        const float value = getStoredFloat(line);
        return value == kCsvEmptyFloat ? 0.0f : value;
    }
    // The stored values, empty values included (kCsvEmptyInt, kCsvEmptyBool, kCsvEmptyFloat).
    int32_t getStoredInt(int line) const {
        return isLineStored(line) && type_ == CsvColumnType::Int ? ints_.data()[line] : storedIntOutside(line);
    }
    uint8_t getStoredBool(int line) const {
        return isLineStored(line) && type_ == CsvColumnType::Bool ? bools_.data()[line] : storedBoolOutside(line);
    }
    float getStoredFloat(int line) const {
        return isLineStored(line) && type_ == CsvColumnType::Float ? floats_.data()[line] : storedFloatOutside(line);
    }
    // Whether the text on a line of a text column is empty, as getTextView(line).empty() tells, for a line
    // inside the values; the place of line `ahead` (inside the values too) is fetched as prefetchLine does.
    // Answered from the published kept texts without making a view where it can be.
    bool isTextEmptyAt(int line, int ahead) const {
        if (hasDeferredTexts_.load(std::memory_order_acquire)) {
            const KeptTexts* kept = keptTexts_.load(std::memory_order_acquire);
            if (kept != nullptr && static_cast<uint32_t>(line - kept->firstLine) < kept->count &&
                static_cast<uint32_t>(ahead - kept->firstLine) < kept->count) {
                __builtin_prefetch(kept->spans + (ahead - kept->firstLine));
                const int32_t length = kept->spans[line - kept->firstLine].length;
                return length == 0 || length == ~0; // ~length bytes of the source for a negative length
            }
        }
        prefetchLine(ahead);
        return getTextView(line).empty();
    }
    // The stored values of a column of that type, getValueCount() of them (empty values included), or null
    // for a column of another type or one that stores none of its values yet (every value empty: see
    // getStoredInt). Valid while the column's version stays the same: every change of a value or of the
    // value count moves it on.
    const int32_t* storedInts() const { return type_ == CsvColumnType::Int && unstored_ == 0 ? ints_.data() : nullptr; }
    const uint8_t* storedBools() const { return type_ == CsvColumnType::Bool && unstored_ == 0 ? bools_.data() : nullptr; }
    const float* storedFloats() const { return type_ == CsvColumnType::Float && unstored_ == 0 ? floats_.data() : nullptr; }
    bool isEmptyAt(int line) const; // a line outside the values counts as empty (not reported)
    // Asks the processor to fetch the stored value of a line before it is read: a reader that goes down
    // many columns at once, a line at a time (the row classes reading their rows), has more streams than
    // the processor follows by itself. Reads and changes nothing; any line may be given.
    void prefetchLine(int line) const {
        if (!isLineStored(line)) {
            return;
        }
        switch (type_) {
        case CsvColumnType::Int:
            __builtin_prefetch(ints_.data() + line);
            break;
        case CsvColumnType::Bool:
            __builtin_prefetch(bools_.data() + line);
            break;
        case CsvColumnType::Float:
            __builtin_prefetch(floats_.data() + line);
            break;
        default:
            if (const KeptTexts* kept = publishedKeptTexts(line)) {
                __builtin_prefetch(kept->spans + (line - kept->firstLine));
            } else if (!hasDeferredTexts_.load(std::memory_order_relaxed)) {
                __builtin_prefetch(texts_.data() + line);
            }
            break;
        }
    }
    // Number of values in [first, end) after dropping trailing empty ones (the range is clipped to the values).
    int countValues(int first, int end) const;
    // Same type, same value count, every stored value equal.
    bool equals(const CsvColumn& other) const;

    // ---- editing ----
    // Store at line: append when line equals the value count, overwrite below it; a line past the count
    // is reported and nothing changes. Setters of another type than the column's report and do nothing.
    void setText(int line, const String& text);
    // setText of a text given as bytes. A column that keeps its texts as bytes keeps the new one so, copied
    // beside them, instead of making its Strings first (unless views were handed out into bytes that would
    // then move: those stay valid, and the Strings are made).
    void setTextBytes(int line, std::string_view text);
    void setInt(int line, int32_t value);
    void setBool(int line, bool value);
    void setFloat(int line, float value);
    void setEmpty(int line);
    // Insert at line (0 to value count), the later values moving down one line.
    void insertText(int line, const String& text);
    void insertInt(int line, int32_t value);
    void insertBool(int line, bool value);
    void insertFloat(int line, float value);
    void insertEmpty(int line);
    // Removes the value of a line (the later ones move up).
    void removeAt(int line);
    // Removes `count` values from line `first` on (clipped to the values).
    void removeRange(int first, int count);
    // Moves the values of lines first + 1 .. first + count up by one line and stores the empty value on
    // line first + count; the value count does not change (the range is clipped to the values).
    void shiftUp(int first, int count);
    // Stores (set semantics) at `line` the stored value of fromColumn at fromLine, empty values included.
    // Different types are reported; the value is then converted by the target's type as far as it can be
    // (Text and Invalid share their storage; any other pair stores the target's empty value).
    void copyValue(int line, const CsvColumn& fromColumn, int fromLine);
    // A new column with the same type, flag and values.
    CsvColumn* clone() const;

private:
    // Counts `count` cells a typed append has added (false, nothing counted, when it refused them).
    bool countAppended(bool appended, int count);
    bool isLineInside(int line) const { return static_cast<unsigned>(line) < static_cast<unsigned>(count_); }
    // Whether the line's value lies in the storage: a line inside the values of a column with unstored
    // lines is empty without a place of its own.
    bool isLineStored(int line) const { return static_cast<unsigned>(line) < static_cast<unsigned>(count_ - unstored_); }
    // Whether the line is inside the values but not stored (its value is the empty value).
    bool isLineUnstored(int line) const { return unstored_ != 0 && isLineInside(line); }
    // Counts `count` more empty lines of a column that stores none of its lines yet.
    void countUnstored(int count) {
        const bool onlyEmpty = knownOnlyEmpty();
        unstored_ += count;
        count_ += count;
        versionMoved(static_cast<uint32_t>(count));
        if (onlyEmpty) {
            onlyEmptyVersion_ = version_;
        }
    }
    // Gives the unstored lines their places before anything is stored; true (for use inside conditions).
    bool storeUnstored() {
        if (unstored_ != 0) {
            storeUnstoredLines();
        }
        return true;
    }
    void storeUnstoredLines();
    // Appends `count` empty places in one step where the storage allows it (the numbers, the texts kept as
    // bytes); false when they must be appended one by one.
    bool appendEmptyPlaces(int count);
    // Appends one empty place to the storage, without counting it.
    void placeEmpty();
    // Reports a line outside the values (the check itself is inline: every cell read makes it).
    bool checkLine(int line) const { return isLineInside(line) || reportLineOutside(line); }
    // The readers' ways for everything but a line of their type inside the values: the report of a line
    // outside them, the default of another type, texts kept as bytes.
    const String& getTextSlow(int line) const;
    std::string_view getTextViewSlow(int line) const;
    // The text of a line inside the values of a text column while it keeps texts as bytes: from the
    // published kept texts when they hold the line, else under the guard (deferredTextView).
    // `viewHandedOut` as for keptTextLocked.
    std::string_view keptTextView(int line, bool viewHandedOut) const {
        if (const KeptTexts* kept = publishedKeptTexts(line)) {
            return kept->text(static_cast<uint32_t>(line - kept->firstLine));
        }
        return deferredTextView(line, viewHandedOut);
    }
    [[gnu::noinline]] std::string_view deferredTextView(int line, bool viewHandedOut) const;
    int32_t storedIntOutside(int line) const;
    uint8_t storedBoolOutside(int line) const;
    float storedFloatOutside(int line) const;
    bool reportLineOutside(int line) const; // reports; false
    bool checkSetLine(int line, CsvColumnType valueType);     // line <= count and the right type
    void changed() { versionMoved(1); }
    // The version moved on by `count`; the owning table hears of it (CsvTable::getValuesStamp).
    void versionMoved(uint32_t count) {
        version_ += count;
        if (owner_ != nullptr) {
            noteOwnerValuesChanged();
        }
    }
    void noteOwnerValuesChanged() const;
    bool knownOnlyEmpty() const { return onlyEmptyKnown_ && onlyEmptyVersion_ == version_; }
    void appendEmptyValue();
    // Turns the texts kept as bytes into Strings (before any use of texts_ but an append).
    void settleTexts() const {
        if (hasDeferredTexts_.load(std::memory_order_acquire)) {
            makeDeferredTexts();
        }
    }
    void makeDeferredTexts() const;
    // Splits the texts kept unsplit (deferred_ set): the first reader, or an append after them.
    void splitPendingTexts() const;
    // With the deferred texts' guard held: whether the line's text is still kept as bytes (not made into a
    // String); if so, its bytes (empty for an empty text). `viewHandedOut`: the caller hands the view out,
    // so the bytes must outlive the making of the Strings.
    bool keptTextLocked(int line, std::string_view& out, bool viewHandedOut) const;
    void deferText(const char* bytes, int length);
    // Withdraws the published kept texts (keptTexts_) before the kept places change: every append and
    // reserve of a column keeping bytes (they never run alongside readers).
    void unpublishKeptTexts() const { keptTexts_.store(nullptr, std::memory_order_relaxed); }

    // Where the text of a line kept as bytes lies: `offset` bytes into the column's copied bytes, or, for
    // a negative length (~length), into the source bytes of the parse.
    struct KeptSpan {
        uint32_t offset;
        int32_t length;
    };
    // The kept texts of lines [firstLine, firstLine + count), published for readers once they are all
    // split and views of them were handed out: nothing they point at changes or goes away while the
    // column lives, but for appends (which withdraw them first). Readers answer from them without the
    // guard.
    struct KeptTexts {
        const KeptSpan* spans;
        const char* source;
        const char* bytes;
        int firstLine;
        uint32_t count;

        std::string_view text(uint32_t index) const {
            const int32_t length = spans[index].length;
            const char* base = length < 0 ? source : bytes;
            return std::string_view(base + spans[index].offset, static_cast<size_t>(length < 0 ? ~length : length));
        }
    };
    void publishKeptTexts() const; // with the guard held
    // The published kept texts when they hold the line (a line inside the values), else null.
    const KeptTexts* publishedKeptTexts(int line) const {
        const KeptTexts* kept = keptTexts_.load(std::memory_order_acquire);
        return kept != nullptr && static_cast<uint32_t>(line - kept->firstLine) < kept->count ? kept : nullptr;
    }
    struct DeferredTexts;

    CsvColumnType type_;
    bool hasStorage_ = true;
    uint8_t keywordFlag_ = 0;
    // Whether the column held only empty values at version onlyEmptyVersion_: kept by the appends of empty
    // values, so that holdsOnlyEmptyValues need not look at the lines of a column never given a value (any
    // other write moves the version on).
    bool onlyEmptyKnown_ = true;
    uint32_t version_ = 0;
    uint32_t onlyEmptyVersion_ = 0;
    int count_ = 0;
    // Lines counted in count_ that have no place in the storage. Only a column that has stored nothing
    // has them: the empty lines of a column are counted, not stored, until its first other value (then
    // they get their places), so the wide tables' columns without a single value take no memory. While
    // it is not zero, every line of the column is unstored and reads as the empty value.
    int unstored_ = 0;
    const CsvTable* owner_ = nullptr;
    mutable Array<String> texts_; // lines [0, texts_.count()); the later ones are in deferred_
    mutable std::unique_ptr<DeferredTexts> deferred_;
    // The bytes of deferred texts already made into Strings: views handed out before stay valid.
    mutable std::vector<std::unique_ptr<DeferredTexts>> settledBytes_;
    mutable std::atomic<bool> hasDeferredTexts_{false};
    // Held while the deferred texts are made, split or read before they are published (keptTexts_).
    mutable std::atomic<bool> deferredBusy_{false};
    // The kept texts of deferred_ as readers may read them without the guard, or null (see KeptTexts).
    mutable std::atomic<const KeptTexts*> keptTexts_{nullptr};
    Array<int32_t> ints_;
    Array<uint8_t> bools_;
    Array<float> floats_;
};

} // namespace ql
