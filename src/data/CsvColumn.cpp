/*
 * Keeps one typed column of a CSV table: ints, bools and floats in plain arrays with a reserved
 * value for empty, texts as Strings or as places in kept bytes. Leading empty lines are at first
 * only counted (unstored_), and parsed texts stay spans or whole unsplit lines until a reader or
 * an edit needs Strings. Appends that store something first store the counted lines, then split
 * pending ones, so that storage order stays line order. Reading can change this hidden text state,
 * so const methods take a per-column guard or use the published places.
 */
#include "data/CsvColumn.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <system_error>
#include <memory>
#include <thread>
#include <type_traits>
#include <utility>
#include <string>
#include <vector>

#include "core/DecimalInt.h"
#include "core/Log.h"
#include "data/CsvSection.h"
#include "data/CsvTable.h"
#include "data/CsvTexts.h"

namespace ql {

namespace {

// A static object, so that a method returning a reference has something lasting to refer to for a
// line without text.
const String& columnSharedEmptyText() {
    static const String empty;
    return empty;
}

// The enum value may come from a cast number; one that matches no case leaves the switch and gives
// false.
bool isKnownType(CsvColumnType type) {
    switch (type) {
    case CsvColumnType::Text:
    case CsvColumnType::Int:
    case CsvColumnType::Bool:
    case CsvColumnType::Float:
    case CsvColumnType::Invalid:
        return true;
    }
    return false;
}

// An Invalid column keeps its values as texts, so the text paths accept both types.
bool isText(CsvColumnType type) {
    return type == CsvColumnType::Text || type == CsvColumnType::Invalid;
}

// Text and Invalid share texts_, so a value can pass between them without conversion; the other
// types match only themselves.
bool sameStorage(CsvColumnType a, CsvColumnType b) {
    return a == b || (isText(a) && isText(b));
}

// Float equality as floats compare (the empty value FLT_MAX equals itself).
bool floatEquals(float a, float b) {
    // NaN differs from itself, so two columns with NaN on the same line compare as different.
    return a == b;
}

template <typename T>
void insertValue(Array<T>& values, int line, const T& value) {
    values.insert(line, value);
}

} // namespace

CsvColumn::CsvColumn(CsvColumnType type, int capacity, uint8_t keywordFlag) : type_(type), keywordFlag_(keywordFlag) {
    if (!isKnownType(type)) {
        reportError(String::format(csv_texts::kBadColumnType, static_cast<int>(type)));
        // Without storage the column stays at zero lines: appends, sets, inserts and removals test
        // this flag and return without adding anything.
        hasStorage_ = false;
        return;
    }
    reserve(capacity);
}

// Texts appended but not made into Strings yet: the lines from texts_.count() to count_, their bytes one
// after another, and per line where its text starts and how long it is.
// A text inside the source bytes of the parse that made the column (CsvSourceBytesScope) is kept as its
// place there (length stored as ~length); any other is copied into `bytes`.
namespace {

// Grows a vector of plain values without setting the new ones: the caller writes every place it adds
// (a run of empty texts is cleared as one block of zero bytes).
template <class T>
struct UnsetGrowth : std::allocator<T> {
    // Before C++20 std::allocator has a rebind of its own; inherited, it would give the vector a
    // plain std::allocator and the construct below would never be used.
    template <class U>
    struct rebind {
        using other = UnsetGrowth<U>;
    };
    UnsetGrowth() = default;
    template <class U>
    UnsetGrowth(const UnsetGrowth<U>&) noexcept {}
    // Called for each place a resize adds. `new U` without parentheses leaves a plain value unset,
    // where std::allocator's way would zero it, so callers must write each new place before
    // reading it.
    template <class U>
    void construct(U* place) noexcept {
        static_assert(std::is_trivially_default_constructible_v<U>, "only plain values are left unset");
        ::new (static_cast<void*>(place)) U;
    }
    // Places added with a value, as push_back does, are constructed as usual.
    template <class U, class... Args>
    void construct(U* place, Args&&... args) {
        ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
    }
};

} // namespace

struct CsvColumn::DeferredTexts {
    using Span = KeptSpan; // length ~length for a place in the source bytes
    // Spans hold offsets into this buffer, not pointers, so it may move while it grows, as long as
    // no view or published place points into it.
    std::string bytes;
    std::vector<Span, UnsetGrowth<Span>> spans; // a resize leaves the new places for the caller to write
    int reservedLines = 0; // the room asked for: the String array gets it when it is made
    bool viewsTaken = false; // getTextView gave a view into these bytes
    // Part of this object, so the pointer in keptTexts_ is good only while this object lives and
    // has to be withdrawn before the spans or bytes change.
    KeptTexts published{}; // what keptTexts_ points at while it is published
    // Shares ownership of the source bytes, so that spans pointing into them outlast the scope
    // that offered them.
    std::shared_ptr<const void> sourceOwner;
    const char* source = nullptr;
    size_t sourceLength = 0;
    // Texts after the spans not split yet: cell `unsplitCell` of lines [unsplitFrom, + unsplitCount) of
    // `unsplit` (lines inside the source bytes).
    std::shared_ptr<const CsvUnsplitLines> unsplit;
    int unsplitFrom = 0;
    int unsplitCount = 0;
    int unsplitCell = 0;

    // Takes the source bytes of this thread's parse, once, when there are any.
    void takeSource() {
        const CsvSourceBytesScope* scope = CsvSourceBytesScope::current();
        // Span offsets have 32 bits. A longer source is not taken, and its texts are copied into
        // `bytes` instead.
        if (scope != nullptr && scope->length() <= UINT32_MAX) {
            sourceOwner = scope->owner();
            source = scope->data();
            sourceLength = scope->length();
        }
    }

    void add(const char* text, int length) {
        if (length > 0) {
            if (source == nullptr) {
                takeSource();
            }
            // Compared as addresses: the text may lie anywhere.
            const uintptr_t offset = reinterpret_cast<uintptr_t>(text) - reinterpret_cast<uintptr_t>(source);
            // The subtraction is unsigned, so a text lying before the source wraps to a huge
            // offset and fails the first test. For a source of 1000 bytes, a text at offset 990
            // with length 20 fails the second, since only 10 bytes are left, and is copied.
            if (source != nullptr && offset <= sourceLength && static_cast<size_t>(length) <= sourceLength - offset) {
                // The sign tells the two buffers apart: length 5 is stored as -6, and ~(-6) gives
                // 5 back. Empty texts never come here, so a negative length always means a
                // non-empty place in the source.
                spans.push_back(Span{static_cast<uint32_t>(offset), ~length});
                return;
            }
        }
        // The offset is taken before the append below, which puts the text exactly there. An empty
        // text gets length 0 and adds no bytes.
        spans.push_back(Span{static_cast<uint32_t>(bytes.size()), length});
        if (length > 0) {
            bytes.append(text, static_cast<size_t>(length));
        }
    }
    // For a copied text the pointer is good only until `bytes` grows past its capacity.
    const char* textOf(const Span& span) const {
        return span.length < 0 ? source + span.offset : bytes.data() + span.offset;
    }
    static int lengthOf(const Span& span) { return span.length < 0 ? ~span.length : span.length; }
};

namespace {
// The innermost scope of this thread; being thread_local, it keeps a parse on one thread from
// seeing the source bytes of another.
thread_local const CsvSourceBytesScope* tSourceScope = nullptr;
} // namespace

// Scopes nest: each remembers the one it covers and its destructor puts that one back. They must
// therefore end in reverse order, on the thread that made them.
CsvSourceBytesScope::CsvSourceBytesScope(std::shared_ptr<const void> owner, const char* data, size_t length)
    : owner_(std::move(owner)), data_(data), length_(length), outer_(tSourceScope) {
    tSourceScope = this;
}

CsvSourceBytesScope::~CsvSourceBytesScope() { tSourceScope = outer_; }

const CsvSourceBytesScope* CsvSourceBytesScope::current() {
    const CsvSourceBytesScope* scope = tSourceScope;
    // A scope without an owner or data counts as no scope at all. The search does not go on to the
    // outer one, so texts parsed under it are copied.
    return scope != nullptr && scope->owner_ != nullptr && scope->data_ != nullptr ? scope : nullptr;
}

// Defined here because the unique_ptr to DeferredTexts needs the complete type to delete it.
CsvColumn::~CsvColumn() = default;

// `n` is the wanted total number of lines, not the number to add. For texts this is also what
// switches an empty column over to kept bytes.
void CsvColumn::reserve(int n) {
    if (n <= 0 || !hasStorage_) {
        return;
    }
    switch (type_) {
    // The room is filled by appends: it is not cleared first.
    case CsvColumnType::Int:
        ints_.reserveUnset(n);
        break;
    case CsvColumnType::Bool:
        bools_.reserveUnset(n);
        break;
    case CsvColumnType::Float:
        floats_.reserveUnset(n);
        break;
    default:
        // A column being filled keeps its texts as bytes (see appendTextBytes) until they are read.
        if (deferred_ == nullptr && count_ == 0) {
            deferred_ = std::make_unique<DeferredTexts>();
        }
        if (deferred_ != nullptr) {
            // Growing the spans may move them, so readers must not be looking at the published
            // places.
            unpublishKeptTexts();
            // Lines already made into Strings need no span: a total of 1000 with 200 Strings made
            // asks for 800 spans.
            deferred_->spans.reserve(static_cast<size_t>(std::max(n - texts_.count(), 0)));
            // Remembered for makeDeferredTexts, which gives the String array this room at once. A
            // smaller later request does not lower it.
            deferred_->reservedLines = std::max(deferred_->reservedLines, n);
        } else {
            texts_.reserve(n);
        }
        break;
    }
}

// Finds the column's name by looking for its own address among the owner's columns. The result is
// always false, so that a failed check can be returned in one step.
bool CsvColumn::reportLineOutside(int line) const {
    if (owner_ != nullptr) {
        int index = -1;
        for (int i = 0; i < owner_->getTypedColumnCount(); ++i) {
            if (owner_->getColumn(i) == this) {
                index = i;
                break;
            }
        }
        // Typed columns and named columns are counted separately, so an index found among the
        // typed ones may have no name; the message then carries an empty one.
        const String& name = index >= 0 && index < owner_->getColumnCount() ? owner_->getColumnName(index) : columnSharedEmptyText();
        reportError(String::format(csv_texts::kLineOutOfRange, line, count_, name.c_str(), owner_->getFileName().c_str()));
    } else {
        reportError(String::format(csv_texts::kLineOutOfRange, line, count_, "", ""));
    }
    return false;
}

// Tells whether a value of `valueType` may go to `line`, reporting a wrong type. The place just
// past the last line is allowed, which is why appends pass count_ and the setters treat that line
// as an append.
bool CsvColumn::checkSetLine(int line, CsvColumnType valueType) {
    if (!hasStorage_) {
        return false;
    }
    if (!sameStorage(type_, valueType)) {
        static const char* const kNames[] = {"text", "int", "bool", "float"};
        const int index = static_cast<int>(valueType);
        // Invalid has no entry in kNames, so any type outside the four is reported as text.
        reportError(String::format(csv_texts::kWrongTypeWrite, index >= 0 && index < 4 ? kNames[index] : "text",
                                   static_cast<int>(type_)));
        return false;
    }
    if (line == count_) {
        return true;
    }
    return checkLine(line);
}

// ---- building ----

void CsvColumn::placeEmpty() {
    // Adds one empty value to the storage and leaves count_ and the version alone. The caller
    // moves them, or does not when the lines were counted before, as in storeUnstoredLines.
    switch (type_) {
    case CsvColumnType::Int:
        ints_.add(kCsvEmptyInt);
        break;
    case CsvColumnType::Bool:
        bools_.add(kCsvEmptyBool);
        break;
    case CsvColumnType::Float:
        floats_.add(kCsvEmptyFloat);
        break;
    default:
        if (deferred_ != nullptr) {
            deferText(nullptr, 0);
        } else {
            texts_.add(String());
        }
        break;
    }
}

void CsvColumn::appendEmptyValue() {
    if (!hasStorage_) {
        return;
    }
    // As long as no line has needed storage, an empty one is merely counted. This holds for a new
    // column too, where both numbers are 0.
    if (unstored_ == count_) {
        countUnstored(1);
        return;
    }
    placeEmpty();
    // Asked before changed(), because moving the version makes the old stamp stale. One more empty
    // line does not alter the answer, so the knowledge is stamped again with the new version
    // below.
    const bool onlyEmpty = knownOnlyEmpty();
    ++count_;
    changed();
    if (onlyEmpty) {
        onlyEmptyVersion_ = version_;
    }
}

namespace {
template <typename T>
bool appendEmptyValues(Array<T>& values, T empty, int count) {
    const int need = values.count() + count;
    // Grows by at least half so that many small runs do not each move the array: with count and
    // capacity 100, a run of 10 needs 110 but reserves 150. On failure the values stay as they
    // were.
    if (need > values.capacity() && !values.reserve(std::max(need, values.capacity() + values.capacity() / 2))) {
        return false;
    }
    return values.resize(need, empty);
}
} // namespace

// Adds a run of empty values without moving count_ or the version. False means nothing was added,
// also for a text column that holds Strings; callers then place the empties one at a time.
bool CsvColumn::appendEmptyPlaces(int count) {
    switch (type_) {
    case CsvColumnType::Int:
        return appendEmptyValues(ints_, kCsvEmptyInt, count);
    case CsvColumnType::Bool:
        return appendEmptyValues(bools_, kCsvEmptyBool, count);
    case CsvColumnType::Float:
        return appendEmptyValues(floats_, kCsvEmptyFloat, count);
    default:
        break;
    }
    if (deferred_ == nullptr) {
        return false;
    }
    unpublishKeptTexts();
    // The pending lines come before this run, so they must get their spans first.
    if (deferred_->unsplitCount > 0) {
        splitPendingTexts();
    }
    // Spans of {0, 0} are the empty text: the new places cleared as one block of zero bytes.
    std::vector<KeptSpan, UnsetGrowth<KeptSpan>>& spans = deferred_->spans;
    const size_t first = spans.size();
    spans.resize(first + static_cast<size_t>(count));
    std::memset(static_cast<void*>(spans.data() + first), 0, static_cast<size_t>(count) * sizeof(KeptSpan));
    hasDeferredTexts_.store(true, std::memory_order_relaxed);
    return true;
}

void CsvColumn::appendEmptyRun(int count) {
    if (count <= 0) {
        return;
    }
    // A run at the head of the column stays uncounted in storage: only the two line counts grow.
    if (hasStorage_ && unstored_ == count_) {
        countUnstored(count);
        return;
    }
    if (!hasStorage_ || !appendEmptyPlaces(count)) {
        for (int i = 0; i < count; ++i) {
            appendEmpty();
        }
        return;
    }
    const bool onlyEmpty = knownOnlyEmpty();
    count_ += count;
    versionMoved(static_cast<uint32_t>(count));
    if (onlyEmpty) {
        onlyEmptyVersion_ = version_;
    }
}

// Turns the lines that were only counted into real empty values, just before something else has to
// be stored behind them.
void CsvColumn::storeUnstoredLines() {
    // Nothing is stored while there are unstored lines: they become the first places.
    const int count = unstored_;
    // count_ is left alone, since these lines were counted when they came. With count_ and
    // unstored_ both 40, the column ends with 40 stored empties and count_ still 40.
    unstored_ = 0;
    if (appendEmptyPlaces(count)) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        placeEmpty();
    }
}

void CsvColumn::appendText(const String& text) {
    // Must come first: arrays are indexed by line, so the counted empties have to take their
    // places before this value takes the next.
    storeUnstored();
    if (!checkSetLine(count_, CsvColumnType::Text)) {
        // A value of the wrong type still takes up a line, as an empty value, so that the lines
        // after it keep their numbers.
        appendEmpty();
        return;
    }
    if (deferred_ != nullptr) {
        deferText(text.c_str(), text.length());
    } else {
        texts_.add(text);
    }
    ++count_;
    changed();
}

// The String is moved only when the column holds Strings. With kept bytes its text is copied and
// the argument keeps its contents.
void CsvColumn::appendText(String&& text) {
    storeUnstored();
    if (!checkSetLine(count_, CsvColumnType::Text)) {
        appendEmpty();
        return;
    }
    if (deferred_ != nullptr) {
        deferText(text.c_str(), text.length());
    } else {
        texts_.add(std::move(text));
    }
    ++count_;
    changed();
}

void CsvColumn::appendInt(int32_t value) {
    storeUnstored();
    if (!checkSetLine(count_, CsvColumnType::Int)) {
        appendEmpty();
        return;
    }
    // A value equal to kCsvEmptyInt cannot be told from an empty line once stored; the same goes
    // for the reserved float.
    ints_.add(value);
    ++count_;
    changed();
}

void CsvColumn::appendBool(bool value) {
    storeUnstored();
    if (!checkSetLine(count_, CsvColumnType::Bool)) {
        appendEmpty();
        return;
    }
    // Stored as a byte, since a third value, kCsvEmptyBool, stands for an empty line.
    bools_.add(value ? 1 : 0);
    ++count_;
    changed();
}

void CsvColumn::appendFloat(float value) {
    storeUnstored();
    if (!checkSetLine(count_, CsvColumnType::Float)) {
        appendEmpty();
        return;
    }
    floats_.add(value);
    ++count_;
    changed();
}

void CsvColumn::appendTextBytes(const char* bytes, int length) {
    storeUnstored();
    if (!checkSetLine(count_, CsvColumnType::Text)) {
        appendEmpty();
        return;
    }
    // A negative length or a null pointer is taken as the empty text.
    if (length < 0 || bytes == nullptr) {
        length = 0;
    }
    // A column without kept bytes goes on storing short texts as Strings. The first longer one
    // switches it over; the Strings made so far stay at the front, and from then on short texts
    // are kept as bytes too.
    if (deferred_ == nullptr) {
        if (length <= String::kInlineCapacity) {
            texts_.add(String::fromBytes(bytes, length, -1));
            ++count_;
            changed();
            return;
        }
        deferred_ = std::make_unique<DeferredTexts>();
    }
    deferText(bytes, length);
    ++count_;
    changed();
}

// The quick way in for parsed cells. Pending lines are split and the type is tested here, so a
// column with kept bytes gets its span directly; any other column goes through the checked
// appends.
void CsvColumn::appendParsedText(const char* bytes, int length) {
    // Leading empty cells are counted without storage, whatever the column's type.
    if ((length <= 0 || bytes == nullptr) && hasStorage_ && unstored_ == count_) {
        countUnstored(1);
        return;
    }
    storeUnstored();
    if (deferred_ != nullptr && deferred_->unsplitCount > 0) {
        splitPendingTexts();
    }
    if (deferred_ == nullptr || !hasStorage_ || !isText(type_)) {
        if (length > 0) {
            appendTextBytes(bytes, length);
        } else {
            appendEmpty();
        }
        return;
    }
    unpublishKeptTexts();
    DeferredTexts& deferred = *deferred_;
    if (length <= 0 || bytes == nullptr) {
        deferred.spans.push_back(DeferredTexts::Span{0, 0});
    } else {
        deferred.add(bytes, length);
    }
    hasDeferredTexts_.store(true, std::memory_order_relaxed);
    ++count_;
    changed();
}

// Takes a block of parsed cells, cells[l] being on lines[l] with its start counted from the line's
// data. `low` and `high` enclose the text of the whole block, or `low` is null when no such range
// is known and cells must be tested singly.
void CsvColumn::appendParsedTexts(const CsvLineSlice* lines, const CsvCellRef* cells, int count, const char* low, const char* high) {
    if (count <= 0) {
        return;
    }
    storeUnstored();
    if (deferred_ == nullptr || !hasStorage_ || !isText(type_)) {
        for (int l = 0; l < count; ++l) {
            // A negative start marks a cell the line does not have.
            if (cells[l].start >= 0) {
                appendParsedText(lines[l].data + cells[l].start, cells[l].length);
            } else {
                appendEmpty();
            }
        }
        return;
    }
    unpublishKeptTexts();
    DeferredTexts& deferred = *deferred_;
    if (deferred.unsplitCount > 0) {
        splitPendingTexts();
    }
    if (deferred.source == nullptr) {
        deferred.takeSource();
    }
    // The new places are unset, so both loops below have to write each one. They add to `bytes`
    // but not to the spans, so `out` stays valid.
    const size_t first = deferred.spans.size();
    deferred.spans.resize(first + static_cast<size_t>(count));
    DeferredTexts::Span* out = deferred.spans.data() + first;
    // Cells inside the source bytes become their places there; any other (lines given from elsewhere) is
    // copied. Without source bytes the range is empty and every text is copied.
    const uintptr_t source = reinterpret_cast<uintptr_t>(deferred.source);
    const size_t sourceLength = deferred.source != nullptr ? deferred.sourceLength : 0;
    // One test for the whole block: if low..high lies in the source, so does each cell, and the
    // quick loop can skip the test per cell. Without a source, both `source` and `sourceLength`
    // are 0, and a non-null `low` fails.
    if (low != nullptr && low <= high && reinterpret_cast<uintptr_t>(low) - source <= sourceLength &&
        static_cast<size_t>(high - low) <= sourceLength - (reinterpret_cast<uintptr_t>(low) - source)) {
        // Every line lies in the source bytes.
        for (int l = 0; l < count; ++l) {
            const CsvCellRef cell = cells[l];
            const uintptr_t offset = reinterpret_cast<uintptr_t>(lines[l].data) - source + static_cast<uintptr_t>(cell.start);
            // Only the length is looked at here, so a missing cell must have a length of 0 or
            // less. Its negative start gives a meaningless offset, which is then dropped.
            out[l] = cell.length > 0 ? DeferredTexts::Span{static_cast<uint32_t>(offset), ~cell.length} : DeferredTexts::Span{0, 0};
        }
        hasDeferredTexts_.store(true, std::memory_order_relaxed);
        count_ += count;
        versionMoved(static_cast<uint32_t>(count));
        return;
    }
    for (int l = 0; l < count; ++l) {
        const CsvCellRef cell = cells[l];
        if (cell.start < 0 || cell.length <= 0) {
            out[l] = DeferredTexts::Span{0, 0};
            continue;
        }
        const char* text = lines[l].data + cell.start;
        const uintptr_t offset = reinterpret_cast<uintptr_t>(text) - source;
        // Even when the block as a whole is not inside the source, single cells may be, and those
        // are still kept without copying.
        if (offset < sourceLength && static_cast<size_t>(cell.length) <= sourceLength - offset) {
            out[l] = DeferredTexts::Span{static_cast<uint32_t>(offset), ~cell.length};
        } else {
            out[l] = DeferredTexts::Span{static_cast<uint32_t>(deferred.bytes.size()), cell.length};
            deferred.bytes.append(text, static_cast<size_t>(cell.length));
        }
    }
    hasDeferredTexts_.store(true, std::memory_order_relaxed);
    count_ += count;
    versionMoved(static_cast<uint32_t>(count));
}

// Does the work of appendParsedTexts for sparse blocks: cells holds just the filled cells, and
// cell k belongs to line lineOf[k] of the block. The lines not listed become empty.
void CsvColumn::appendListedTexts(const CsvLineSlice* lines, const CsvCellRef* cells, const uint16_t* lineOf, int filled,
                                  int count, const char* low, const char* high) {
    if (count <= 0) {
        return;
    }
    // With nothing filled, the block is a plain run of empties, which can stay unstored at the
    // head of the column.
    if (filled <= 0) {
        appendEmptyRun(count);
        return;
    }
    storeUnstored();
    if (deferred_ == nullptr || !hasStorage_ || !isText(type_)) {
        int k = 0;
        for (int l = 0; l < count; ++l) {
            if (k < filled && lineOf[k] == l) {
                appendParsedText(lines[l].data + cells[k].start, cells[k].length);
                ++k;
            } else {
                appendEmpty();
            }
        }
        return;
    }
    unpublishKeptTexts();
    DeferredTexts& deferred = *deferred_;
    if (deferred.unsplitCount > 0) {
        splitPendingTexts();
    }
    if (deferred.source == nullptr) {
        deferred.takeSource();
    }
    const size_t first = deferred.spans.size();
    deferred.spans.resize(first + static_cast<size_t>(count));
    DeferredTexts::Span* out = deferred.spans.data() + first;
    // Spans of {0, 0} are the empty text: every place cleared as one block, then the filled ones set.
    std::memset(static_cast<void*>(out), 0, static_cast<size_t>(count) * sizeof(DeferredTexts::Span));
    const uintptr_t source = reinterpret_cast<uintptr_t>(deferred.source);
    const size_t sourceLength = deferred.source != nullptr ? deferred.sourceLength : 0;
    if (low != nullptr && low <= high && reinterpret_cast<uintptr_t>(low) - source <= sourceLength &&
        static_cast<size_t>(high - low) <= sourceLength - (reinterpret_cast<uintptr_t>(low) - source)) {
        // Every line lies in the source bytes.
        for (int k = 0; k < filled; ++k) {
            const CsvCellRef cell = cells[k];
            const int l = lineOf[k];
            const uintptr_t offset = reinterpret_cast<uintptr_t>(lines[l].data) - source + static_cast<uintptr_t>(cell.start);
            out[l] = cell.length > 0 ? DeferredTexts::Span{static_cast<uint32_t>(offset), ~cell.length} : DeferredTexts::Span{0, 0};
        }
    } else {
        for (int k = 0; k < filled; ++k) {
            const CsvCellRef cell = cells[k];
            const int l = lineOf[k];
            if (cell.start < 0 || cell.length <= 0) {
                // The place was already cleared to the empty text above.
                continue;
            }
            const char* text = lines[l].data + cell.start;
            const uintptr_t offset = reinterpret_cast<uintptr_t>(text) - source;
            if (offset < sourceLength && static_cast<size_t>(cell.length) <= sourceLength - offset) {
                out[l] = DeferredTexts::Span{static_cast<uint32_t>(offset), ~cell.length};
            } else {
                out[l] = DeferredTexts::Span{static_cast<uint32_t>(deferred.bytes.size()), cell.length};
                deferred.bytes.append(text, static_cast<size_t>(cell.length));
            }
        }
    }
    hasDeferredTexts_.store(true, std::memory_order_relaxed);
    count_ += count;
    versionMoved(static_cast<uint32_t>(count));
}

namespace {

// Room for `more` values after the count, growing the capacity by at least half (blocks of lines append
// many times).
template <typename T>
bool makeRoom(Array<T>& values, int more) {
    const int need = values.count() + more;
    if (need > values.capacity() && !values.reserve(std::max(need, values.capacity() + values.capacity() / 2))) {
        return false;
    }
    return true;
}

// A whole text as an int32, as parseDecimalInt32 reads it; up to nine digits after an optional minus
// sign inline (they cannot leave the range).
inline bool readCellInt(const char* text, int length, int32_t& out) {
    // Most cells hold one or two digits.
    const uint32_t lead = static_cast<uint32_t>(static_cast<unsigned char>(text[0])) - '0';
    // The subtraction of '0' wraps for bytes below it, so one comparison covers both sides. "42"
    // gives 4 * 10 + 2; "-7" has a huge `lead` and goes on to the signed path, and "4x" is refused
    // there.
    if (length <= 2 && lead <= 9) {
        if (length == 1) {
            out = static_cast<int32_t>(lead);
            return true;
        }
        const uint32_t next = static_cast<uint32_t>(static_cast<unsigned char>(text[1])) - '0';
        if (next <= 9) {
            out = static_cast<int32_t>(lead * 10 + next);
            return true;
        }
    }
    const bool negative = text[0] == '-';
    const int first = negative ? 1 : 0;
    // Nine digits reach at most 999999999, below the int32 limit of 2147483647, so the loop needs
    // no overflow test. Longer texts and a lone minus sign are left to parseDecimalInt32.
    if (length - first <= 9 && length > first) {
        uint32_t value = 0;
        for (int i = first; i < length; ++i) {
            const uint32_t digit = static_cast<uint32_t>(static_cast<unsigned char>(text[i])) - '0';
            if (digit > 9) {
                return false;
            }
            value = value * 10 + digit;
        }
        out = negative ? -static_cast<int32_t>(value) : static_cast<int32_t>(value);
        return true;
    }
    return parseDecimalInt32(text, length, out);
}

// Four or five bytes folded to lower case (letters only keep their meaning: the keywords are letters).
inline uint32_t foldedWord4(const char* text) {
    uint32_t word;
    // Copied because the text may start at any address, while a direct 32-bit read would need an
    // aligned one.
    std::memcpy(&word, text, 4);
    // Setting bit 0x20 turns 'T' (0x54) into 't' (0x74) and leaves 't' as it is. No other byte
    // becomes 0x74, so a match with a folded letter means that letter in one of its two cases.
    return word | 0x20202020u;
}

// Puts the first letter in the lowest byte, which is how foldedWord4 gets it from memory on a
// little-endian machine. The two must agree for a keyword to be recognised.
constexpr uint32_t wordOf(const char* w) {
    return static_cast<uint32_t>(static_cast<unsigned char>(w[0]) | 0x20) |
           static_cast<uint32_t>(static_cast<unsigned char>(w[1]) | 0x20) << 8 |
           static_cast<uint32_t>(static_cast<unsigned char>(w[2]) | 0x20) << 16 |
           static_cast<uint32_t>(static_cast<unsigned char>(w[3]) | 0x20) << 24;
}

// 1 for the true keyword, 0 for the false one (in any case), -1 for any other text.
inline int readCellBool(const char* text, int length) {
    // The sizes include the closing zero byte. The comparisons below read fixed numbers of
    // letters, so a keyword of another length has to stop the build.
    static_assert(sizeof(csv_texts::kTrueWord) == 5 && sizeof(csv_texts::kFalseWord) == 6, "four- and five-letter keywords");
    if (length == 4) {
        return foldedWord4(text) == wordOf(csv_texts::kTrueWord) ? 1 : -1;
    }
    if (length == 5) {
        return foldedWord4(text) == wordOf(csv_texts::kFalseWord) &&
                       (static_cast<unsigned char>(text[4]) | 0x20) == (static_cast<unsigned char>(csv_texts::kFalseWord[4]) | 0x20)
                   ? 0
                   : -1;
    }
    return -1;
}

} // namespace

// Converted as a double and narrowed.
bool csv_detail::parseCsvFloat(const char* text, int length, float& out) {
    // The first part walks the text to check its form: optional sign, digits with an optional
    // point, optional exponent, nothing else. Conversion starts only after that, so words or
    // trailing characters never become numbers.
    int i = 0;
    if (i < length && (text[i] == '+' || text[i] == '-')) {
        ++i;
    }
    int digits = 0;
    int fractionDigits = 0;
    uint64_t mantissa = 0;
    // The digits before the point, then those after it.
    for (; i < length; ++i) {
        const unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(text[i])) - '0';
        if (digit > 9) {
            break;
        }
        ++digits;
        // Wraps once there are too many digits for 64 bits. That does no harm, because the
        // mantissa is used only for texts of at most 15 digits.
        mantissa = mantissa * 10 + digit;
    }
    if (i < length && text[i] == '.') {
        for (++i; i < length; ++i) {
            const unsigned digit = static_cast<unsigned>(static_cast<unsigned char>(text[i])) - '0';
            if (digit > 9) {
                break;
            }
            ++digits;
            ++fractionDigits;
            mantissa = mantissa * 10 + digit;
        }
    }
    // Refuses "", "-" and ".", while ".5" and "5." each have a digit and pass.
    if (digits == 0) {
        return false;
    }
    if (i == length && digits <= 15) {
        // At most 15 digits and no exponent: the mantissa and the power of ten are exact doubles, so one
        // division gives the correctly rounded double, as the general conversion below does.
        static constexpr double kPowersOfTen[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7,
                                                  1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
        // For "-12.50" the mantissa is 1250 with two fraction digits, so 1250 / 100 gives 12.5.
        const double magnitude = static_cast<double>(mantissa) / kPowersOfTen[fractionDigits];
        // The sign is applied to the double, so "-0" comes out as negative zero.
        out = static_cast<float>(text[0] == '-' ? -magnitude : magnitude);
        return true;
    }
    if (i < length && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < length && (text[i] == '+' || text[i] == '-')) {
            ++i;
        }
        int exponentDigits = 0;
        while (i < length && text[i] >= '0' && text[i] <= '9') {
            ++i;
            ++exponentDigits;
        }
        // An exponent letter needs at least one digit after it: "1e" and "1e+" are refused.
        if (exponentDigits == 0) {
            return false;
        }
    }
    if (i != length) {
        return false;
    }
    double value = 0.0;
    // from_chars takes a leading minus sign but not a plus sign, so the plus is stepped over.
    const char* begin = text + (text[0] == '+' ? 1 : 0);
    const std::from_chars_result result = std::from_chars(begin, text + length, value);
    if (result.ptr != text + length && result.ec != std::errc::result_out_of_range) {
        return false;
    }
    if (result.ec == std::errc::result_out_of_range) {
        // Too large or too small for a double: keep the sign, as a narrowing conversion would.
        const bool negative = text[0] == '-';
        bool tiny = false;
        for (int k = 0; k < length; ++k) {
            if (text[k] == 'e' || text[k] == 'E') {
                tiny = k + 1 < length && text[k + 1] == '-';
                break;
            }
        }
        value = tiny ? 0.0 : 1e300 * 1e300;
        if (negative) {
            value = -value;
        }
    }
    out = static_cast<float>(value);
    return true;
}

namespace {

// Appends a block's cells to `values` as `read` converts them (missing and empty cells: the empty value);
// false, with nothing appended, at the first cell it refuses.
template <typename T, typename Read>
bool appendConvertedCells(Array<T>& values, T empty, const CsvLineSlice* lines, const CsvCellRef* cells, int count, Read read) {
    // Room is made before anything is added, so a failure here leaves the array untouched.
    if (count < 0 || !makeRoom(values, count)) {
        return false;
    }
    const int first = values.count();
    // Every place starts as the empty value (one pass the compiler widens); only filled cells are read.
    values.resize(first + count, empty);
    // Taken after the resize, since making room may have moved the array.
    T* out = values.data() + first;
    for (int l = 0; l < count; ++l) {
        const CsvCellRef cell = cells[l];
        if (cell.start >= 0 && cell.length > 0 && !read(lines[l].data + cell.start, cell.length, out[l])) {
            // Cutting back to the old count drops the whole block, including what `read` may have
            // written for the refused cell. The caller can then append the block again in another
            // way.
            values.resize(first);
            return false;
        }
    }
    return true;
}

// The same for a block given as its filled cells (cell k on line lineOf[k]).
template <typename T, typename Read>
bool appendConvertedList(Array<T>& values, T empty, const CsvLineSlice* lines, const CsvCellRef* cells, const uint16_t* lineOf,
                         int filled, int count, Read read) {
    // Each cell is written straight to its line, so lineOf needs no order here, unlike in the
    // one-by-one path of appendListedTexts. Its entries must be below `count`, as they are not
    // tested.
    if (count < 0 || filled < 0 || !makeRoom(values, count)) {
        return false;
    }
    const int first = values.count();
    values.resize(first + count, empty);
    T* out = values.data() + first;
    for (int k = 0; k < filled; ++k) {
        const CsvCellRef cell = cells[k];
        const int l = lineOf[k];
        if (cell.start >= 0 && cell.length > 0 && !read(lines[l].data + cell.start, cell.length, out[l])) {
            values.resize(first);
            return false;
        }
    }
    return true;
}

inline bool readBoolCell(const char* text, int length, uint8_t& out) {
    const int value = readCellBool(text, length);
    // For a text that is no keyword, -1 is written as 255; the block append cuts that place off
    // again when it sees false.
    out = static_cast<uint8_t>(value);
    return value >= 0;
}

// A value that reads as the empty value is reported by the cell-by-cell append: refused here.
inline bool readFloatCell(const char* text, int length, float& out) {
    // `out` is set before the second test, so a refusal can leave the reserved value behind; the
    // block append drops it with the rest.
    return csv_detail::parseCsvFloat(text, length, out) && out != kCsvEmptyFloat;
}

} // namespace

// Moves the line count and version after the values are in place, and passes the result on. A
// refused block changes neither.
bool CsvColumn::countAppended(bool appended, int count) {
    if (!appended) {
        return false;
    }
    count_ += count;
    versionMoved(static_cast<uint32_t>(count));
    return true;
}

bool CsvColumn::appendListedInts(const CsvLineSlice* lines, const CsvCellRef* cells, const uint16_t* lineOf, int filled, int count) {
    // The order of the tests matters: the counted empties are stored only once type and storage
    // fit, and before the block, so that its first value lands at index count_. A refused block
    // leaves those empties stored, with the line count as it was.
    return type_ == CsvColumnType::Int && hasStorage_ && storeUnstored() &&
           countAppended(appendConvertedList(ints_, kCsvEmptyInt, lines, cells, lineOf, filled, count, readCellInt), count);
}

bool CsvColumn::appendListedBools(const CsvLineSlice* lines, const CsvCellRef* cells, const uint16_t* lineOf, int filled, int count) {
    return type_ == CsvColumnType::Bool && hasStorage_ && storeUnstored() &&
           countAppended(appendConvertedList(bools_, kCsvEmptyBool, lines, cells, lineOf, filled, count, readBoolCell), count);
}

bool CsvColumn::appendListedFloats(const CsvLineSlice* lines, const CsvCellRef* cells, const uint16_t* lineOf, int filled, int count) {
    // One cell that cannot be read as a float, or reads as the reserved empty value, makes the
    // whole block come back as false with no line added.
    return type_ == CsvColumnType::Float && hasStorage_ && storeUnstored() &&
           countAppended(appendConvertedList(floats_, kCsvEmptyFloat, lines, cells, lineOf, filled, count, readFloatCell),
                         count);
}

bool CsvColumn::appendParsedInts(const CsvLineSlice* lines, const CsvCellRef* cells, int count) {
    // Here cells[l] belongs to lines[l], so both arrays must hold `count` entries. Missing and
    // empty cells become the reserved value.
    return type_ == CsvColumnType::Int && hasStorage_ && storeUnstored() &&
           countAppended(appendConvertedCells(ints_, kCsvEmptyInt, lines, cells, count, readCellInt), count);
}

bool CsvColumn::appendParsedBools(const CsvLineSlice* lines, const CsvCellRef* cells, int count) {
    return type_ == CsvColumnType::Bool && hasStorage_ && storeUnstored() &&
           countAppended(appendConvertedCells(bools_, kCsvEmptyBool, lines, cells, count, readBoolCell), count);
}

bool CsvColumn::appendParsedFloats(const CsvLineSlice* lines, const CsvCellRef* cells, int count) {
    return type_ == CsvColumnType::Float && hasStorage_ && storeUnstored() &&
           countAppended(appendConvertedCells(floats_, kCsvEmptyFloat, lines, cells, count, readFloatCell), count);
}

// Asks whether all text between `low` and `high` lies in the source bytes. It also takes the
// source when the column has none yet, and appendUnsplitTexts refuses a column without one.
bool CsvColumn::canKeepUnsplitTexts(const char* low, const char* high) {
    if (deferred_ == nullptr || !hasStorage_ || !isText(type_) || low == nullptr || high < low) {
        return false;
    }
    DeferredTexts& deferred = *deferred_;
    if (deferred.source == nullptr) {
        deferred.takeSource();
    }
    const uintptr_t offset = reinterpret_cast<uintptr_t>(low) - reinterpret_cast<uintptr_t>(deferred.source);
    return deferred.source != nullptr && offset <= deferred.sourceLength &&
           static_cast<size_t>(high - low) <= deferred.sourceLength - offset;
}

// Adds lines without looking at their cells: only the shared line block, the first line and the
// cell number are noted, and splitPendingTexts makes the spans later. False means nothing was
// changed.
bool CsvColumn::appendUnsplitTexts(const std::shared_ptr<const CsvUnsplitLines>& lines, int from, int count, int cell) {
    if (count <= 0) {
        return true;
    }
    if (deferred_ == nullptr || !hasStorage_ || !isText(type_) || lines == nullptr || deferred_->source == nullptr ||
        from < 0 || count > lines->count() - from || cell < lines->firstCell() || cell >= lines->firstCell() + lines->cellCount()) {
        return false;
    }
    // Earlier empties that were only counted must come before these lines.
    storeUnstored();
    // The first reader splits these lines, growing the spans: no reader may hold them then.
    unpublishKeptTexts();
    DeferredTexts& deferred = *deferred_;
    if (deferred.unsplitCount > 0 &&
        (deferred.unsplit != lines || deferred.unsplitCell != cell || deferred.unsplitFrom + deferred.unsplitCount != from)) {
        splitPendingTexts();
    }
    if (deferred.unsplitCount == 0) {
        deferred.unsplit = lines;
        deferred.unsplitFrom = from;
        deferred.unsplitCell = cell;
    }
    deferred.unsplitCount += count;
    hasDeferredTexts_.store(true, std::memory_order_relaxed);
    count_ += count;
    versionMoved(static_cast<uint32_t>(count));
    return true;
}

// Never runs while the kept texts are published (appendUnsplitTexts withdraws them).
void CsvColumn::splitPendingTexts() const {
    DeferredTexts& deferred = *deferred_;
    if (deferred.unsplitCount <= 0) {
        return;
    }
    // The line range and cell number were tested when the lines were appended, so they are used
    // here without another test.
    const CsvCellRef* cells = deferred.unsplit->cellsOf(deferred.unsplitCell) + deferred.unsplitFrom;
    const CsvLineSlice* lines = deferred.unsplit->lines() + deferred.unsplitFrom;
    const size_t first = deferred.spans.size();
    deferred.spans.resize(first + static_cast<size_t>(deferred.unsplitCount));
    DeferredTexts::Span* out = deferred.spans.data() + first;
    const uintptr_t source = reinterpret_cast<uintptr_t>(deferred.source);
    for (int l = 0; l < deferred.unsplitCount; ++l) {
        const CsvCellRef cell = cells[l];
        // The offset is not tested against the source length. The lines must lie inside the source
        // bytes, which canKeepUnsplitTexts tells the caller beforehand.
        const uintptr_t offset = reinterpret_cast<uintptr_t>(lines[l].data) - source + static_cast<uintptr_t>(cell.start);
        out[l] = cell.start >= 0 && cell.length > 0 ? DeferredTexts::Span{static_cast<uint32_t>(offset), ~cell.length}
                                                     : DeferredTexts::Span{0, 0};
    }
    // Gives up this column's share of the line block, which can then go once no one else holds it.
    deferred.unsplit.reset();
    deferred.unsplitCount = 0;
}

// Adds one text behind the kept ones; deferred_ must exist. Published places are withdrawn first,
// because both the spans and the bytes may move when they grow.
void CsvColumn::deferText(const char* bytes, int length) {
    unpublishKeptTexts();
    if (deferred_->unsplitCount > 0) {
        splitPendingTexts();
    }
    deferred_->add(bytes, length);
    // Set by the thread that fills the column; readers come after it has handed the table over.
    hasDeferredTexts_.store(true, std::memory_order_relaxed);
}

namespace {
// Guards a column's deferred texts: their making (once per column) against the readers that look into the
// kept bytes. A flag per column, not a shared mutex: the readers take it once per cell.
class DeferredTextsGuard {
public:
    // The exchange takes the flag, and its acquire shows this thread what the last holder wrote.
    // Waiting threads only read in the inner loop, which spares the shared cache line. The guard
    // cannot be taken twice by one thread, so code holding it must not call anything that takes it
    // again.
    explicit DeferredTextsGuard(std::atomic<bool>& busy) : busy_(busy) {
        while (busy_.exchange(true, std::memory_order_acquire)) {
            while (busy_.load(std::memory_order_relaxed)) {
                std::this_thread::yield();
            }
        }
    }
    ~DeferredTextsGuard() { busy_.store(false, std::memory_order_release); }
    DeferredTextsGuard(const DeferredTextsGuard&) = delete;
    DeferredTextsGuard& operator=(const DeferredTextsGuard&) = delete;

private:
    std::atomic<bool>& busy_;
};
} // namespace

// Turns the kept texts into Strings behind those already made. It is const because a mere read may
// need it, so several readers can arrive here at once.
void CsvColumn::makeDeferredTexts() const {
    DeferredTextsGuard guard(deferredBusy_);
    // Tested again under the guard: another thread may have made the Strings while this one
    // waited.
    if (!hasDeferredTexts_.load(std::memory_order_relaxed) || deferred_ == nullptr) {
        return;
    }
    splitPendingTexts();
    const DeferredTexts& deferred = *deferred_;
    texts_.reserve(std::max(texts_.count() + static_cast<int>(deferred.spans.size()), deferred.reservedLines));
    for (const DeferredTexts::Span& span : deferred.spans) {
        const int length = DeferredTexts::lengthOf(span);
        // Each String gets its own copy of the bytes, which is what allows the kept ones to be
        // released below.
        texts_.add(length > 0 ? String::fromBytes(deferred.textOf(span), length, -1) : String());
    }
    // Views handed out into these bytes (getTextView) may still be held: then keep the bytes, and the
    // places too while they are published (a reader may be looking into them now); otherwise let the
    // bytes (and the source they point into) go.
    const bool published = keptTexts_.load(std::memory_order_relaxed) != nullptr;
    // This clears the published pointer, so whether it was set had to be read before.
    unpublishKeptTexts();
    if (!deferred_->viewsTaken) {
        deferred_.reset();
    } else {
        if (!published) {
            // Swapping with a new vector frees the memory at once, whereas clear() would keep its
            // capacity.
            decltype(deferred_->spans)().swap(deferred_->spans);
        }
        // Moves the pointer and not the object, so the bytes stay at their address and views into
        // them remain good.
        settledBytes_.push_back(std::move(deferred_));
    }
    // Cleared last, with release: a reader that loads false with acquire then finds the Strings
    // finished. A reader that still saw true waits at the guard and finds deferred_ gone.
    hasDeferredTexts_.store(false, std::memory_order_release);
}

// ---- reading ----

bool CsvColumn::keptTextLocked(int line, std::string_view& out, bool viewHandedOut) const {
    // The caller must hold the guard. False means that the line is a String and has to be read
    // from texts_.
    DeferredTexts* deferred = deferred_.get();
    if (deferred == nullptr || line < texts_.count()) {
        return false; // made meanwhile, or made before the column kept bytes
    }
    if (deferred->unsplitCount > 0) {
        splitPendingTexts();
    }
    out = {};
    const size_t index = static_cast<size_t>(line - texts_.count());
    if (index < deferred->spans.size()) {
        const DeferredTexts::Span span = deferred->spans[index];
        const int length = DeferredTexts::lengthOf(span);
        if (length > 0) {
            out = std::string_view(deferred->textOf(span), static_cast<size_t>(length));
        }
    }
    // A view handed out, even an empty one, keeps the bytes past the making of the Strings, so that the
    // kept texts can be published below: a column read for views only (most of its cells empty, as
    // optional names are) then answers every later read without the guard.
    deferred->viewsTaken = deferred->viewsTaken || viewHandedOut;
    // Published only once a view was handed out. Otherwise makeDeferredTexts would free the bytes
    // while a reader without the guard might be looking at them.
    if (deferred->viewsTaken && keptTexts_.load(std::memory_order_relaxed) == nullptr) {
        publishKeptTexts();
    }
    return true;
}

void CsvColumn::publishKeptTexts() const {
    // All lines split, views handed out (the bytes already outlive the making of the Strings): from now
    // on nothing the readers find here changes until an append withdraws it.
    DeferredTexts& deferred = *deferred_;
    deferred.published = KeptTexts{deferred.spans.data(), deferred.source, deferred.bytes.data(), texts_.count(),
                                   static_cast<uint32_t>(deferred.spans.size())};
    // The release makes the fields written above visible to any reader that loads this pointer
    // with acquire.
    keptTexts_.store(&deferred.published, std::memory_order_release);
}

// Gives one text as a String of its own, without making the Strings of the whole column. Passing
// false for the view lets the kept bytes go later, since nothing points into them after the copy.
String CsvColumn::copyText(int line) const {
    if (!checkLine(line) || !isText(type_) || isLineUnstored(line)) {
        return String();
    }
    if (!hasDeferredTexts_.load(std::memory_order_acquire)) {
        return texts_.data()[line];
    }
    const std::string_view text = keptTextView(line, false);
    return text.empty() ? String() : String::fromBytes(text.data(), static_cast<int>(text.size()), -1);
}

// The column must belong to a table: owner_ is used without a test.
void CsvColumn::noteOwnerValuesChanged() const {
    owner_->noteValuesChanged();
}

// Looks straight into the kept bytes if there are any, so a search makes no Strings and does not
// hold the bytes in memory longer.
bool CsvColumn::textHasByte(int line, char c) const {
    if (!checkLine(line) || !isText(type_) || isLineUnstored(line)) {
        return false;
    }
    const std::string_view text =
        hasDeferredTexts_.load(std::memory_order_acquire) ? keptTextView(line, false) : texts_.data()[line].view();
    return text.find(c) != std::string_view::npos;
}

namespace {
// Whether texts of one buffer hold a byte, asked text by text: the buffer is searched from a text on for
// the next byte, and later texts up to that byte need no search of their own. A text before the last one
// asked is searched by itself.
class ByteCursor {
public:
    // Works on addresses instead of pointers so that they can be compared freely. The same byte
    // must be asked for each time, as the remembered hit does not record which byte it was.
    ByteCursor(const char* begin, size_t length) : end_(reinterpret_cast<uintptr_t>(begin) + length) {}
    // text..text + length lies inside the buffer.
    bool holds(const char* text, size_t length, char c) {
        const uintptr_t at = reinterpret_cast<uintptr_t>(text);
        if (at < from_) {
            return std::memchr(text, c, length) != nullptr;
        }
        // Only a hit lying before this text calls for a new search. With the byte at 50, a text at
        // 0 of length 10 searches and finds 50, too far away; a text at 45 of length 10 needs no
        // search and holds it, since 50 - 45 < 10.
        if (hit_ < at) {
            const void* found = std::memchr(text, c, static_cast<size_t>(end_ - at));
            // When the byte does not occur again, end_ stands in for the hit. No text inside the
            // buffer reaches it, so later texts answer false without searching.
            hit_ = found != nullptr ? reinterpret_cast<uintptr_t>(found) : end_;
        }
        from_ = at;
        return hit_ - at < length;
    }

private:
    uintptr_t end_;
    uintptr_t from_ = 0;
    uintptr_t hit_ = 0; // the first byte searched for at or after from_ (end_ for none), once searched
};
} // namespace

// Fills `lines` with the matching line numbers in ascending order, dropping what it held before.
// Lines that are only counted have no text and are not listed.
void CsvColumn::findLinesWithByte(char c, std::vector<int>& lines) const {
    lines.clear();
    if (!isText(type_) || !hasStorage_) {
        return;
    }
    const auto look = [&](int line, const char* text, size_t length) {
        if (length > 0 && std::memchr(text, c, length) != nullptr) {
            lines.push_back(line);
        }
    };
    if (!hasDeferredTexts_.load(std::memory_order_acquire)) {
        for (int line = 0; line < texts_.count(); ++line) {
            const String& text = texts_.data()[line];
            look(line, text.c_str(), static_cast<size_t>(text.length()));
        }
        return;
    }
    // Held for the whole search, so that the Strings cannot be made, and the bytes freed, halfway
    // through.
    DeferredTextsGuard guard(deferredBusy_);
    // Lines made into Strings (meanwhile, or before the column kept bytes) first, then the kept ones.
    const int made = texts_.count();
    for (int line = 0; line < made; ++line) {
        const String& text = texts_.data()[line];
        look(line, text.c_str(), static_cast<size_t>(text.length()));
    }
    const DeferredTexts* deferred = deferred_.get();
    if (deferred == nullptr) {
        return;
    }
    if (deferred->unsplitCount > 0) {
        splitPendingTexts();
    }
    // The kept texts lie in two buffers (the source bytes and the column's own), mostly in line order:
    // each buffer is searched once from text to text for its next byte c, instead of once per text.
    ByteCursor inSource(deferred->source, deferred->sourceLength);
    ByteCursor inBytes(deferred->bytes.data(), deferred->bytes.size());
    const size_t kept = deferred->spans.size();
    for (size_t k = 0; k < kept; ++k) {
        const DeferredTexts::Span span = deferred->spans[k];
        const int length = DeferredTexts::lengthOf(span);
        // The sign of the stored length picks the buffer. Each buffer needs its own cursor,
        // because the two hold unrelated addresses.
        if (length > 0 && (span.length < 0 ? inSource : inBytes).holds(deferred->textOf(span), static_cast<size_t>(length), c)) {
            lines.push_back(made + static_cast<int>(k));
        }
    }
}

bool CsvColumn::holdsOnlyEmptyValues() const {
    if (!hasStorage_) {
        return false;
    }
    // Lines are unstored only as long as the whole column is, so a non-zero unstored_ already
    // proves that all lines are empty and saves the search.
    if (knownOnlyEmpty() || unstored_ != 0) {
        return true;
    }
    // Compares each stored value with the reserved one and stops at the first that differs. A
    // column without lines counts as holding only empties.
    const auto noneOtherThan = [this](const auto* values, auto empty) {
        for (int line = 0; line < count_; ++line) {
            if (values[line] != empty) {
                return false;
            }
        }
        return true;
    };
    switch (type_) {
    case CsvColumnType::Int:
        return noneOtherThan(ints_.data(), kCsvEmptyInt);
    case CsvColumnType::Bool:
        return noneOtherThan(bools_.data(), kCsvEmptyBool);
    case CsvColumnType::Float:
        return noneOtherThan(floats_.data(), kCsvEmptyFloat);
    default:
        break;
    }
    const auto allEmptyStrings = [this] {
        const int made = texts_.count();
        for (int line = 0; line < made; ++line) {
            if (!texts_.data()[line].isEmpty()) {
                return false;
            }
        }
        return true;
    };
    if (!hasDeferredTexts_.load(std::memory_order_acquire)) {
        return allEmptyStrings();
    }
    DeferredTextsGuard guard(deferredBusy_);
    // Lines made into Strings (meanwhile, or before the column kept bytes) first, then the kept ones.
    if (!allEmptyStrings()) {
        return false;
    }
    const DeferredTexts* deferred = deferred_.get();
    if (deferred == nullptr) {
        return true;
    }
    if (deferred->unsplitCount > 0) {
        splitPendingTexts();
    }
    for (const DeferredTexts::Span span : deferred->spans) {
        // The lengths alone decide, so no text bytes are read and no Strings are made.
        if (DeferredTexts::lengthOf(span) != 0) {
            return false;
        }
    }
    return true;
}

std::string_view CsvColumn::deferredTextView(int line, bool viewHandedOut) const {
    DeferredTextsGuard guard(deferredBusy_);
    std::string_view kept;
    // If another thread made the Strings before the guard was free, the text is read from texts_
    // instead.
    return keptTextLocked(line, kept, viewHandedOut) ? kept : texts_.data()[line].view();
}

std::string_view CsvColumn::getTextViewSlow(int line) const {
    if (!checkLine(line) || !isText(type_) || isLineUnstored(line)) {
        return {};
    }
    // True marks the view as handed out, which keeps the bytes past the making of the Strings and
    // lets the kept texts be published.
    return hasDeferredTexts_.load(std::memory_order_acquire) ? keptTextView(line, true) : texts_.data()[line].view();
}

const String& CsvColumn::getTextSlow(int line) const {
    // A reference needs a String to refer to, so all kept texts of the column are made into
    // Strings here. getTextView and copyText avoid this.
    settleTexts();
    if (!checkLine(line) || !isText(type_) || isLineUnstored(line)) {
        return columnSharedEmptyText();
    }
    return texts_.data()[line];
}

int32_t CsvColumn::storedIntOutside(int line) const {
    // Called for its report when the line is out of range. A line that is inside but only counted
    // passes quietly; the empty value is the answer in both cases.
    checkLine(line);
    return kCsvEmptyInt;
}

uint8_t CsvColumn::storedBoolOutside(int line) const {
    checkLine(line);
    return kCsvEmptyBool;
}

float CsvColumn::storedFloatOutside(int line) const {
    checkLine(line);
    return kCsvEmptyFloat;
}

bool CsvColumn::isEmptyAt(int line) const {
    // Covers lines that have no place in the arrays, so the indexing below stays within them.
    if (!isLineStored(line)) {
        return true;
    }
    if (isText(type_) && hasDeferredTexts_.load(std::memory_order_acquire)) {
        // Read from the kept bytes: asking whether cells are empty makes no Strings.
        return keptTextView(line, false).empty();
    }
    switch (type_) {
    case CsvColumnType::Int:
        return ints_.data()[line] == kCsvEmptyInt;
    case CsvColumnType::Bool:
        return bools_.data()[line] == kCsvEmptyBool;
    case CsvColumnType::Float:
        return floats_.data()[line] == kCsvEmptyFloat;
    default:
        return texts_.data()[line].isEmpty();
    }
}

int CsvColumn::countValues(int first, int end) const {
    if (first < 0) {
        first = 0;
    }
    if (end > count_) {
        end = count_;
    }
    while (end > first && isEmptyAt(end - 1)) {
        --end;
    }
    return end > first ? end - first : 0;
}

bool CsvColumn::equals(const CsvColumn& other) const {
    // Both sides get Strings first, so that texts can be compared by index whichever way each
    // column held them.
    settleTexts();
    other.settleTexts();
    // The types must be identical here: a Text column never equals an Invalid one, although they
    // share their storage.
    if (type_ != other.type_ || count_ != other.count_) {
        return false;
    }
    if (unstored_ != 0 || other.unstored_ != 0) {
        // Every line of the one with unstored lines is empty: so must the other's be.
        const CsvColumn& stored = unstored_ != 0 ? other : *this;
        for (int i = 0; i < count_; ++i) {
            if (!stored.isEmptyAt(i)) {
                return false;
            }
        }
        return true;
    }
    for (int i = 0; i < count_; ++i) {
        switch (type_) {
        case CsvColumnType::Int:
            if (ints_.data()[i] != other.ints_.data()[i]) {
                return false;
            }
            break;
        case CsvColumnType::Bool:
            if (bools_.data()[i] != other.bools_.data()[i]) {
                return false;
            }
            break;
        case CsvColumnType::Float:
            if (!floatEquals(floats_.data()[i], other.floats_.data()[i])) {
                return false;
            }
            break;
        default:
            if (!(texts_.data()[i] == other.texts_.data()[i])) {
                return false;
            }
            break;
        }
    }
    return true;
}

// ---- editing ----

void CsvColumn::setTextBytes(int line, std::string_view text) {
    // Replaces a text without making Strings, where possible: the new bytes go to the end of the
    // kept ones and the line's span is pointed at them. The old bytes stay behind unused.
    storeUnstored();
    if (isLineInside(line) && isText(type_) && hasStorage_ && hasDeferredTexts_.load(std::memory_order_acquire) &&
        text.size() <= static_cast<size_t>(INT32_MAX)) {
        DeferredTextsGuard guard(deferredBusy_);
        DeferredTexts* deferred = deferred_.get();
        if (deferred != nullptr && line >= texts_.count()) {
            if (deferred->unsplitCount > 0) {
                splitPendingTexts();
            }
            const size_t index = static_cast<size_t>(line - texts_.count());
            std::string& bytes = deferred->bytes;
            // The size after the append decides. With 900 bytes used and a capacity of 1024, 100
            // more fit in place; 200 more would move the buffer, so they are refused here once
            // views are out.
            const size_t size = bytes.size() + text.size();
            // Views handed out may point into the copied bytes: they must not move.
            if (index < deferred->spans.size() && size <= UINT32_MAX && (!deferred->viewsTaken || size <= bytes.capacity())) {
                // Withdrawn before the span is rewritten, since a reader may use the published
                // places without taking the guard.
                unpublishKeptTexts();
                deferred->spans[index] = DeferredTexts::Span{static_cast<uint32_t>(bytes.size()), static_cast<int32_t>(text.size())};
                bytes.append(text.data(), text.size());
                changed();
                return;
            }
        }
    }
    // Reached only after the guard's block has ended, because setText makes the Strings and takes
    // the same guard. A line equal to count_ also comes here and is appended.
    setText(line, text.empty() ? String() : String::fromBytes(text.data(), static_cast<int>(text.size()), -1));
}

void CsvColumn::setText(int line, const String& text) {
    storeUnstored();
    // The line can be found in texts_ by index only when every text before it is a String.
    settleTexts();
    if (!checkSetLine(line, CsvColumnType::Text)) {
        return;
    }
    // Setting the place just past the end adds a line, so the work goes to the append, which also
    // moves the count.
    if (line == count_) {
        appendText(text);
        return;
    }
    texts_.data()[line] = text;
    changed();
}

void CsvColumn::setInt(int line, int32_t value) {
    storeUnstored();
    if (!checkSetLine(line, CsvColumnType::Int)) {
        return;
    }
    // checkSetLine lets count_ through, but the array has no such place yet; the append creates
    // it.
    if (line == count_) {
        appendInt(value);
        return;
    }
    ints_.data()[line] = value;
    changed();
}

void CsvColumn::setBool(int line, bool value) {
    storeUnstored();
    if (!checkSetLine(line, CsvColumnType::Bool)) {
        return;
    }
    if (line == count_) {
        appendBool(value);
        return;
    }
    bools_.data()[line] = value ? 1 : 0;
    changed();
}

void CsvColumn::setFloat(int line, float value) {
    storeUnstored();
    if (!checkSetLine(line, CsvColumnType::Float)) {
        return;
    }
    if (line == count_) {
        appendFloat(value);
        return;
    }
    floats_.data()[line] = value;
    changed();
}

void CsvColumn::setEmpty(int line) {
    storeUnstored();
    settleTexts();
    if (!hasStorage_) {
        return;
    }
    if (line == count_) {
        appendEmpty();
        return;
    }
    // The empty value has no type to compare, so checkSetLine is not used; the storage, the append
    // place and the range are tested one by one.
    if (!checkLine(line)) {
        return;
    }
    switch (type_) {
    case CsvColumnType::Int:
        ints_.data()[line] = kCsvEmptyInt;
        break;
    case CsvColumnType::Bool:
        bools_.data()[line] = kCsvEmptyBool;
        break;
    case CsvColumnType::Float:
        floats_.data()[line] = kCsvEmptyFloat;
        break;
    default:
        texts_.data()[line] = String();
        break;
    }
    changed();
}

void CsvColumn::insertText(int line, const String& text) {
    storeUnstored();
    settleTexts();
    if (!checkSetLine(line, CsvColumnType::Text)) {
        return;
    }
    // The line may equal count_, in which case the value goes in at the end.
    insertValue(texts_, line, text);
    ++count_;
    changed();
}

void CsvColumn::insertInt(int line, int32_t value) {
    storeUnstored();
    if (!checkSetLine(line, CsvColumnType::Int)) {
        return;
    }
    insertValue(ints_, line, value);
    ++count_;
    changed();
}

void CsvColumn::insertBool(int line, bool value) {
    storeUnstored();
    if (!checkSetLine(line, CsvColumnType::Bool)) {
        return;
    }
    // The cast is needed for the template: its value type has to be the array's uint8_t, and the
    // conditional alone is an int.
    insertValue(bools_, line, static_cast<uint8_t>(value ? 1 : 0));
    ++count_;
    changed();
}

void CsvColumn::insertFloat(int line, float value) {
    storeUnstored();
    if (!checkSetLine(line, CsvColumnType::Float)) {
        return;
    }
    insertValue(floats_, line, value);
    ++count_;
    changed();
}

void CsvColumn::insertEmpty(int line) {
    storeUnstored();
    settleTexts();
    if (!hasStorage_) {
        return;
    }
    // The same range as checkSetLine allows, tested by hand because an empty value fits any type.
    if (line != count_ && !checkLine(line)) {
        return;
    }
    switch (type_) {
    case CsvColumnType::Int:
        insertValue(ints_, line, kCsvEmptyInt);
        break;
    case CsvColumnType::Bool:
        insertValue(bools_, line, kCsvEmptyBool);
        break;
    case CsvColumnType::Float:
        insertValue(floats_, line, kCsvEmptyFloat);
        break;
    default:
        insertValue(texts_, line, String());
        break;
    }
    ++count_;
    changed();
}

void CsvColumn::removeAt(int line) {
    storeUnstored();
    settleTexts();
    // Unlike removeRange, which silently clips what lies outside, this checks the single line
    // first and stops if it is not in the column.
    if (!hasStorage_ || !checkLine(line)) {
        return;
    }
    removeRange(line, 1);
}

void CsvColumn::removeRange(int first, int count) {
    storeUnstored();
    settleTexts();
    if (!hasStorage_) {
        return;
    }
    if (first < 0) {
        count += first;
        first = 0;
    }
    // Clips at the end: with 10 lines, first 8 and count 5 become a count of 2. A `first` past the
    // end makes the count negative, and nothing is removed.
    if (count > count_ - first) {
        count = count_ - first;
    }
    if (count <= 0) {
        return;
    }
    const int end = first + count;
    switch (type_) {
    case CsvColumnType::Int:
        // Source and target overlap when more lines follow than are removed, which memmove allows
        // and memcpy does not.
        std::memmove(ints_.data() + first, ints_.data() + end, sizeof(int32_t) * static_cast<size_t>(count_ - end));
        ints_.resize(count_ - count);
        break;
    case CsvColumnType::Bool:
        std::memmove(bools_.data() + first, bools_.data() + end, static_cast<size_t>(count_ - end));
        bools_.resize(count_ - count);
        break;
    case CsvColumnType::Float:
        std::memmove(floats_.data() + first, floats_.data() + end, sizeof(float) * static_cast<size_t>(count_ - end));
        floats_.resize(count_ - count);
        break;
    default: {
        String* texts = texts_.data();
        // Strings are objects and must be moved one by one. Going upward reads each one before its
        // place is overwritten.
        for (int i = first; i + count < count_; ++i) {
            texts[i] = std::move(texts[i + count]);
        }
        texts_.resize(count_ - count);
        break;
    }
    }
    count_ -= count;
    changed();
}

// Removes the value at `first`, moves the next `count` values up by one and empties the place left
// over; the number of lines stays the same. For a b c d e, first 1 and count 2 give a c d, an
// empty line, and e.
void CsvColumn::shiftUp(int first, int count) {
    storeUnstored();
    settleTexts();
    if (!hasStorage_ || first < 0 || first >= count_) {
        return;
    }
    // The last line that can move is the last of the column: with 5 lines and first 1, at most 3
    // values follow.
    if (count > count_ - 1 - first) {
        count = count_ - 1 - first;
    }
    // A negative count moves nothing, so only the line `first` is emptied.
    if (count < 0) {
        count = 0;
    }
    switch (type_) {
    case CsvColumnType::Int:
        std::memmove(ints_.data() + first, ints_.data() + first + 1, sizeof(int32_t) * static_cast<size_t>(count));
        ints_.data()[first + count] = kCsvEmptyInt;
        break;
    case CsvColumnType::Bool:
        std::memmove(bools_.data() + first, bools_.data() + first + 1, static_cast<size_t>(count));
        bools_.data()[first + count] = kCsvEmptyBool;
        break;
    case CsvColumnType::Float:
        std::memmove(floats_.data() + first, floats_.data() + first + 1, sizeof(float) * static_cast<size_t>(count));
        floats_.data()[first + count] = kCsvEmptyFloat;
        break;
    default: {
        String* texts = texts_.data();
        for (int i = first; i < first + count; ++i) {
            texts[i] = std::move(texts[i + 1]);
        }
        texts[first + count] = String();
        break;
    }
    }
    changed();
}

void CsvColumn::copyValue(int line, const CsvColumn& fromColumn, int fromLine) {
    storeUnstored();
    settleTexts();
    // The source column is const, yet its texts may have to become Strings first, as the copy
    // below reads them by index.
    fromColumn.settleTexts();
    if (!hasStorage_) {
        reportError(String::format(csv_texts::kCopyBadType, static_cast<int>(type_)));
        return;
    }
    if (!fromColumn.hasStorage_) {
        reportError(String::format(csv_texts::kCopyBadType, static_cast<int>(fromColumn.type_)));
        // An unusable source still sets the target line to empty, or adds an empty line when
        // `line` is count_, so old contents do not stay behind.
        setEmpty(line);
        return;
    }
    if (fromColumn.type_ != type_) {
        reportError(String::format(csv_texts::kCopyTypeMismatch, static_cast<int>(fromColumn.type_), static_cast<int>(type_)));
        // Text and Invalid differ in type but not in storage: the mismatch is reported and the
        // copy still goes ahead. Other pairs end with an empty line.
        if (!sameStorage(fromColumn.type_, type_)) {
            setEmpty(line);
            return;
        }
    }
    // A counted but unstored source line has no place in the arrays, so it is copied as an empty
    // value.
    if (!fromColumn.checkLine(fromLine) || fromColumn.isLineUnstored(fromLine)) {
        setEmpty(line);
        return;
    }
    if (line != count_ && !checkLine(line)) {
        return;
    }
    switch (type_) {
    case CsvColumnType::Int:
        // Each type either adds a place and moves count_, or overwrites in place; both then meet
        // at the one changed() below.
        if (line == count_) {
            ints_.add(fromColumn.ints_.data()[fromLine]);
            ++count_;
        } else {
            ints_.data()[line] = fromColumn.ints_.data()[fromLine];
        }
        break;
    case CsvColumnType::Bool:
        if (line == count_) {
            bools_.add(fromColumn.bools_.data()[fromLine]);
            ++count_;
        } else {
            bools_.data()[line] = fromColumn.bools_.data()[fromLine];
        }
        break;
    case CsvColumnType::Float:
        if (line == count_) {
            floats_.add(fromColumn.floats_.data()[fromLine]);
            ++count_;
        } else {
            floats_.data()[line] = fromColumn.floats_.data()[fromLine];
        }
        break;
    default:
        if (line == count_) {
            texts_.add(fromColumn.texts_.data()[fromLine]);
            ++count_;
        } else {
            texts_.data()[line] = fromColumn.texts_.data()[fromLine];
        }
        break;
    }
    changed();
}

// Gives a separate copy that the caller has to delete. The owner is not copied.
CsvColumn* CsvColumn::clone() const {
    // With the texts made into Strings, texts_ holds them all, and no kept bytes or source have to
    // be shared with the copy.
    settleTexts();
    // Capacity 0 makes reserve return at once, so the copy starts without kept bytes and simply
    // takes over the arrays.
    CsvColumn* copy = new CsvColumn(type_, 0, keywordFlag_);
    copy->hasStorage_ = hasStorage_;
    copy->texts_ = texts_;
    copy->ints_ = ints_;
    copy->bools_ = bools_;
    copy->floats_ = floats_;
    copy->count_ = count_;
    copy->unstored_ = unstored_;
    copy->onlyEmptyKnown_ = knownOnlyEmpty();
    // The copy has a version of its own, so the knowledge is stamped with that one; this column's
    // stamp would not match it.
    copy->onlyEmptyVersion_ = copy->version_;
    return copy;
}

} // namespace ql
