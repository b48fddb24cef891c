#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "core/Array.h"
#include "core/String.h"
#include "data/CsvColumn.h"

namespace ql {

class CsvTable;

// While alive on a thread, the parses on that thread may hand parts of a large table's data lines (at least
// minLines of them, kMinLines unless given) to other threads through `post`, which must run the call it is given once on some
// other thread, soon, or drop it (return false when it cannot). The parse does its share itself and never
// waits for a call that has not started, so helpers that are busy or gone only cost speed. The result,
// rows, values and reports in their order, is the same as without helpers. Scopes nest; the innermost holds.
class CsvParseHelpers {
public:
    static constexpr int kMinLines = 2048;
    using Post = std::function<bool(std::function<void()>)>;

    CsvParseHelpers(Post post, int helperCount, int minLines = kMinLines);
    ~CsvParseHelpers();
    CsvParseHelpers(const CsvParseHelpers&) = delete;
    CsvParseHelpers& operator=(const CsvParseHelpers&) = delete;

    int helperCount() const { return helperCount_; }
    int minLines() const { return minLines_; }
    bool post(std::function<void()> call) const { return post_(std::move(call)); }
    const Post& postFunction() const { return post_; }
    // This thread's innermost scope with at least one helper, or null.
    static const CsvParseHelpers* current();

private:
    Post post_;
    int helperCount_;
    int minLines_;
    const CsvParseHelpers* outer_;
};

// Parse state of a section: header expected, type line expected, data lines, finished.
enum class CsvParseState : int {
    HeaderExpected = 0,
    TypeLineExpected = 1,
    DataLines = 2,
    Finished = -1,
};

// A slice of a text line: bytes without the line end (not owned).
struct CsvLineSlice {
    const char* data = nullptr;
    int length = 0;
};

// Data lines of a table whose cells from `firstCell` on are text cells not split yet: the parse finds only
// what it must (rows, the first cells) and the rest of each line is split when a column of these cells is
// first read (most texts of a large text file are never read: the languages nobody selects). The parse
// adds lines, then seals the set; after that every cell is split once, for all kept columns together, by
// the first reader (any thread), exactly as the parse would have split it.
class CsvUnsplitLines {
public:
    // Keeps cells firstCell .. firstCell + cellCount - 1 of each line.
    CsvUnsplitLines(int firstCell, int cellCount) : firstCell_(firstCell), cellCount_(cellCount) {}
    CsvUnsplitLines(const CsvUnsplitLines&) = delete;
    CsvUnsplitLines& operator=(const CsvUnsplitLines&) = delete;

    int firstCell() const { return firstCell_; }
    int cellCount() const { return cellCount_; }
    // Parse side (one thread, before sealing).
    void add(const CsvLineSlice& line) { lines_.push_back(line); }
    int count() const { return static_cast<int>(lines_.size()); }
    void seal() { sealed_ = true; }
    bool isSealed() const { return sealed_.load(); }

    const CsvLineSlice* lines() const { return lines_.data(); }
    // The cells `cell` (firstCell .. firstCell + cellCount - 1) of every line, in line order (start -1: the
    // line holds no such cell); the lines are split on the first call. Sealed sets only.
    const CsvCellRef* cellsOf(int cell) const;

private:
    void splitAll() const;

    int firstCell_;
    int cellCount_;
    mutable std::atomic<bool> sealed_{false};
    std::vector<CsvLineSlice> lines_;
    mutable std::once_flag split_;
    mutable std::vector<CsvCellRef> cells_; // cell c of line l at (c - firstCell) * count + l
};

// One section of a CSV file: the root section stands for the whole file, and a line holding a single
// name above a header opens a named child section. Each section may hold one CsvTable.
//
// The file format: lines end at a line feed (a carriage return right before it is dropped); empty lines
// are skipped. Cells are separated by commas; a cell that starts at the line's first double quote runs to
// the next quote-comma pair (commas inside it belong to it) or, without one, to the line's last character
// but one (the closing quote), and after it the next quote at or after the following cell takes that
// role; a quote anywhere else is a plain byte of its cell. A table starts at the first line holding two adjacent non-empty cells (the
// header: column names), followed by a type line (one type keyword per column) and the data lines. A data
// line whose first table cell is non-empty starts a new record; one whose first cell is empty adds array
// elements to the record above. A line starting with an end marker ends the data.
//
// Bytes from outside are trusted for nothing: the parse reads only inside the given bytes, takes linear
// time, nests sections at most kMaxDepth deep and stops a file whose table would hold more values than
// kMaxValuesPerByte per byte of the file (plus kMinValueBudget): such a file is reported, its sections
// and tables are dropped and hasFailed() is true. Problems in cells (bad keywords, bad numbers) are
// reported and parsing goes on; after kMaxReportsPerFile reports of one file the rest are only counted
// and summed up in one report at the end.
//
// The tree owns its child sections and tables. Not thread-safe; the parse runs on the loading thread.
class CsvSection {
public:
    static constexpr int kMaxDepth = 32;
    static constexpr int kMaxValuesPerByte = 16;
    // Every file may hold this many values whatever its size: a wide table whose lines leave out their
    // trailing cells holds many more values than bytes, and only a file far beyond any real table's size
    // reaches it.
    static constexpr int kMinValueBudget = 1 << 24;
    static constexpr int kMaxReportsPerFile = 64;

    // Splits the bytes into lines and parses them; the bytes are not kept.
    CsvSection(const char* bytes, int length, const String& fileName);
    // Parses prepared line slices (line ends removed); the bytes are not kept.
    CsvSection(const Array<CsvLineSlice>& lines, const String& fileName);
    // An empty root section.
    explicit CsvSection(const String& fileName);
    ~CsvSection();
    CsvSection(const CsvSection&) = delete;
    CsvSection& operator=(const CsvSection&) = delete;

    CsvTable* getTable() const { return table_.get(); }
    // Takes ownership. A section that already has a table reports an error naming the file and the
    // section, then destroys the old table.
    void setTable(CsvTable* table);
    // Hands the table to the caller (the section keeps none).
    CsvTable* releaseTable();

    const String& getName() const { return name_; }
    void setName(const String& name) { name_ = name; }
    // The root's file name (every section answers with it).
    const String& getFileName() const { return root_->fileName_; }
    CsvSection* getRoot() const { return root_; }
    CsvSection* getParent() const { return parent_; }
    int getChildCount() const { return children_.count(); }
    CsvSection* getChild(int i) const; // null for a bad index (reported)
    // The first child of that name; null when none.
    CsvSection* findChild(const String& name) const;
    // Takes ownership; sets the child's root (for its whole subtree) and parent.
    void addChild(CsvSection* child);

    CsvParseState getState() const { return state_; }
    bool isCopied() const { return copied_; }
    // True when the bytes broke a size limit; the tree is then empty.
    bool hasFailed() const { return failed_; }

    // Deep copy (sections, tables, rows); every section of the copy is marked copied.
    CsvSection* clone() const;
    // Writes the tree as CSV text (CsvWriter, padded and quoted) to path, atomically: a temporary file
    // in the same folder is written, flushed and renamed over the target. False (reported) when anything
    // fails; the previous file then stays as it was.
    bool save(const String& path) const;

private:
    friend class CsvSectionParser;

    CsvSection(const String& name, CsvSection* parent);
    void setRootRecursive(CsvSection* root);

    std::unique_ptr<CsvTable> table_;
    Array<CsvSection*> children_;
    CsvSection* root_;
    CsvSection* parent_ = nullptr;
    String name_;
    String fileName_;
    CsvParseState state_ = CsvParseState::HeaderExpected;
    bool copied_ = false;
    bool failed_ = false;
};

} // namespace ql
