#include "data/CsvSection.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <cstring>
#include <strings.h>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#define QL_CSV_LINES_AVX2 1
#else
#define QL_CSV_LINES_AVX2 0
#endif

#include "core/ListUtilities.h"
#include "core/Log.h"
#include "core/Utf8.h"
#include "data/CsvColumn.h"
#include "data/CsvReporting.h"
#include "data/CsvTable.h"
#include "data/CsvTexts.h"
#include "data/CsvWriter.h"
#include "data/SharedRun.h"

namespace ql {

namespace {

// One cell of a line: a byte range of the line.
struct CellSlice {
    int start = 0;
    int length = 0;
};

const char* findByte(const char* data, int from, int length, char c) {
    if (from >= length) {
        return nullptr;
    }
    return static_cast<const char*>(std::memchr(data + from, c, static_cast<size_t>(length - from)));
}

// Comma positions of 16 bytes as a bit mask (bit i: bytes[i] is a comma).
uint32_t commaMask16(const char* bytes) {
#if defined(__SSE2__)
    const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes));
    return static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, _mm_set1_epi8(','))));
#else
    uint32_t mask = 0;
    for (int i = 0; i < 16; ++i) {
        mask |= static_cast<uint32_t>(bytes[i] == ',') << i;
    }
    return mask;
#endif
}

// Where the last character of data[from, length) starts (from when the range is empty), walking whole
// characters from the character start `from` so that a multi-byte character is never cut.
int lastCharacterStart(const char* data, int length, int from) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(data);
    int last = from;
    for (int position = from; position < length;) {
        last = position;
        utf8::decodeNext(bytes, length, position);
    }
    return last;
}

// The quoted cell whose opening quote is at p: it runs to the next quote-comma pair
// (csv_texts::kQuoteTerminator) and the next cell starts after that pair; without one it runs to one
// character before the end of the line (the closing quote) and the line ends. Returns where the next cell
// starts (past the line end when none follows).
int quotedCell(const char* data, int length, int p, std::vector<CellSlice>& cells) {
    const int contentStart = p + 1;
    for (const char* quote = findByte(data, contentStart, length, '"'); quote != nullptr;
         quote = findByte(data, static_cast<int>(quote - data) + 1, length, '"')) {
        const int q = static_cast<int>(quote - data);
        if (q + 1 < length && data[q + 1] == csv_texts::kQuoteTerminator[1]) {
            cells.push_back(CellSlice{contentStart, q - contentStart});
            return q + 2;
        }
    }
    // The last character is taken to be the closing quote; a lone quote at the end of the line gives an
    // empty cell.
    cells.push_back(CellSlice{contentStart, lastCharacterStart(data, length, contentStart) - contentStart});
    return length + 1;
}

// The first double quote at or after `from`, or -1.
int firstQuote(const char* data, int length, int from) {
    const char* quote = from < length ? findByte(data, from, length, '"') : nullptr;
    return quote != nullptr ? static_cast<int>(quote - data) : -1;
}

// Splits a line into cells. The first double quote of the line opens a quoted cell when a cell starts at
// it (read by quotedCell), and after each quoted cell the next quote at or after the following cell's
// start takes its place; a quote elsewhere is a plain byte of its cell. Any other cell runs to the next
// comma. A comma that ends the line opens no further cell.
//
// Most cells are short (many are empty), so a library search per cell costs more in calls than in bytes:
// the commas of each 16-byte window are taken as a bit mask and every cell ending inside the window is cut
// from it. Reads stay inside [data, data + length).
void splitCells(const char* data, int length, std::vector<CellSlice>& cells) {
    cells.clear();
    int p = 0; // where the current cell starts
    int base = 0; // the window
    int q = firstQuote(data, length, 0); // the quote that opens a quoted cell when a cell starts there
    while (p < length) {
        if (p == q) {
            p = quotedCell(data, length, p, cells);
            base = p;
            q = firstQuote(data, length, p);
            continue;
        }
        if (base < p) {
            base = p;
        }
        uint32_t mask;
        int windowLength;
        if (length - base >= 16) {
            mask = commaMask16(data + base);
            windowLength = 16;
        } else {
            mask = 0;
            windowLength = length - base;
            for (int i = 0; i < windowLength; ++i) {
                mask |= static_cast<uint32_t>(data[base + i] == ',') << i;
            }
        }
        // Cells that end inside the window; a quoted cell start leaves the window to quotedCell.
        while (mask != 0) {
            const int comma = base + __builtin_ctz(mask);
            mask &= mask - 1;
            cells.push_back(CellSlice{p, comma - p});
            p = comma + 1;
            if (p == q) {
                break;
            }
        }
        if (p < length && p == q) {
            continue;
        }
        base += windowLength;
        if (base >= length && p < length) {
            cells.push_back(CellSlice{p, length - p});
            p = length;
        }
    }
}

// Comma positions of 64 bytes as a bit mask (bit i: bytes[i] is a comma).
inline uint64_t commaMask64(const char* bytes) {
    uint64_t mask = 0;
    for (int k = 0; k < 4; ++k) {
        mask |= static_cast<uint64_t>(commaMask16(bytes + 16 * k)) << (16 * k);
    }
    return mask;
}

// Splits a line into cells as splitCells does when no cell starts with a double quote, in one pass over
// 64-byte windows (then 16-byte ones; a line of 16 bytes or more ends with the window of its last 16 or 64
// bytes, the bytes seen before dropped from its mask). A quote elsewhere is a plain byte of its cell, so
// only the first byte of each cell is looked at. Hands the first `limit` cells, in order, to
// sink.put(start, length) (sink.room(n) first makes room for cell n and the 64 after it) and stops there.
// Returns the number of cells handed over, or -1 when one of them starts with a double quote (splitCells
// then handles the line). Reads stay inside [data, data + length).
template <typename Sink>
int scanCells(const char* data, int length, int limit, Sink& sink) {
    int n = 0;
    int p = 0; // where the current cell starts
    bool quoted = false;
    // Every cell ends before a comma inside the line, so its first byte can be read (an empty cell's is
    // that comma). True when the limit is reached.
    const auto cut = [&](uint64_t commas, int base) {
        while (commas != 0) {
            if (n == limit) {
                return true;
            }
            const int comma = base + __builtin_ctzll(commas);
            commas &= commas - 1;
            quoted |= data[p] == '"';
            sink.put(p, comma - p);
            ++n;
            p = comma + 1;
        }
        return false;
    };
    int base = 0;
    bool full = false;
    if (length >= 64) {
        for (; !full && length - base >= 64; base += 64) {
            sink.room(n);
            full = cut(commaMask64(data + base), base);
        }
        if (!full && base < length) {
            sink.room(n);
            full = cut(commaMask64(data + length - 64) >> (64 - (length - base)), base);
        }
    } else {
        sink.room(n);
        for (; !full && length - base >= 16; base += 16) {
            full = cut(commaMask16(data + base), base);
        }
        if (!full && base < length) {
            const int rest = length - base;
            uint32_t commas = 0;
            if (length >= 16) {
                commas = commaMask16(data + length - 16) >> (16 - rest);
            } else {
                for (int i = 0; i < rest; ++i) {
                    commas |= static_cast<uint32_t>(data[base + i] == ',') << i;
                }
            }
            full = cut(commas, base);
        }
    }
    if (!full && n < limit && p < length) {
        quoted |= data[p] == '"';
        sink.put(p, length - p);
        ++n;
    }
    return quoted ? -1 : n;
}

// A line's cells into a growing buffer.
struct CellBufferSink {
    std::vector<CellSlice>& out;
    CellSlice* cells;
    size_t room_;
    int n = 0;

    explicit CellBufferSink(std::vector<CellSlice>& buffer) : out(buffer) {
        if (out.size() < 80) {
            out.resize(80);
        }
        cells = out.data();
        room_ = out.size();
    }
    void room(int count) {
        if (static_cast<size_t>(count) + 65 > room_) {
            out.resize(room_ * 2);
            cells = out.data();
            room_ = out.size();
        }
    }
    void put(int start, int length) { cells[n++] = CellSlice{start, length}; }
};

// A line's first cells straight into a block's columns (one cell every `stride` places).
struct ColumnSink {
    CsvCellRef* out;
    size_t stride;

    void room(int) {}
    void put(int start, int length) {
        *out = CsvCellRef{start, length};
        out += stride;
    }
};

// The non-empty cells of a block's typed columns, listed column by column: column c's k-th filled cell at
// c * stride + k, its line at the same place of `lineOf`, in line order; ends[c] is where the next one
// goes (c * stride while there is none). Wide tables are mostly empty columns and empty cells: neither
// costs a place, nor, when the block is stored, a look.
struct BlockColumns {
    CsvCellRef* cells;
    uint16_t* lineOf;
    size_t stride;
    size_t* ends;

    void put(int column, int line, CsvCellRef cell) {
        const size_t at = ends[column]++;
        cells[at] = cell;
        lineOf[at] = static_cast<uint16_t>(line);
    }
    // Takes back the cells stored for `line` (the last line put) in the first `columns` columns.
    void dropLine(int columns, int line) {
        for (int c = 0; c < columns; ++c) {
            const size_t base = static_cast<size_t>(c) * stride;
            while (ends[c] > base && lineOf[ends[c] - 1] == line) {
                --ends[c];
            }
        }
    }
};

// Stores the non-empty cells among the first `limit` cells of a line that holds no cell starting with a
// double quote: the cell of index k on the block's line `line` (BlockColumns::put), the empty ones not
// stored. Work goes by the line's 64-byte windows and its non-empty cells, not by
// its commas: the lines of wide tables are mostly commas. A run of bytes other than commas is exactly one
// non-empty cell; its index is the number of commas before it. Returns the index of the first non-empty
// cell stored, INT_MAX when there is none, or -1 when one of the cells it looked at starts with a double
// quote (some cells may be stored by then). Reads stay inside [data, data + length), or inside
// [data, data + 64) for a line shorter than that when `windowReadable` says those bytes may be read (the
// line lies in a larger buffer: the bytes past its end are masked off).
// (The body, inlined into a plain copy and into one built for the processor's bit count instruction,
// which scanFilledLines picks at run time: without it every count is a library call.)
// CommaMask gives the comma positions of 64 bytes (commaMask64, or its 32-byte-compare form).
struct PlainCommaMask {
    static uint64_t of(const char* bytes) { return commaMask64(bytes); }
};

template <typename CommaMask>
[[gnu::always_inline]] inline int scanFilledCellsBody(const char* data, int length, int limit, BlockColumns& out,
                                                      int line, bool windowReadable) {
    alignas(64) char shortLine[64];
    const char* bytes = data;
    if (length < 64 && !windowReadable) {
        // A short line is looked at in one window: a copy with zeros after it (zero is no comma).
        std::memset(shortLine, 0, sizeof(shortLine));
        std::memcpy(shortLine, data, static_cast<size_t>(std::max(length, 0)));
        bytes = shortLine;
    }
    int first = INT_MAX;
    int commasBefore = 0;  // commas before the window
    uint64_t afterFilled = 0; // 1 when the byte before the window is no comma (a cell runs on into it)
    // A cell that runs past its window ends at the first comma of a later window (or at the line's end).
    int pendingIndex = -1;
    int pendingStart = 0;
    const auto endPending = [&](int end) {
        out.put(pendingIndex, line, CsvCellRef{pendingStart, end - pendingStart});
        pendingIndex = -1;
    };
    // Before a return inside the line: a cell still open ends at the next comma (none is open there: a
    // window without a comma after the cell's start holds no later start, and its commas all lie before it).
    const auto endPendingAtNextComma = [&](int from) {
        if (pendingIndex >= 0) {
            const void* comma = from < length ? std::memchr(data + from, ',', static_cast<size_t>(length - from)) : nullptr;
            endPending(comma != nullptr ? static_cast<int>(static_cast<const char*>(comma) - data) : length);
        }
    };
    for (int base = 0; base < length;) {
        const int width = std::min(64, length - base);
        const uint64_t inside = width == 64 ? ~uint64_t{0} : (uint64_t{1} << width) - 1;
        uint64_t commas;
        if (length < 64) {
            commas = CommaMask::of(bytes) & inside; // the bytes past the line are none of its commas
        } else if (width == 64) {
            commas = CommaMask::of(data + base);
        } else {
            commas = CommaMask::of(data + length - 64) >> (64 - width);
        }
        if (pendingIndex >= 0 && commas != 0) {
            endPending(base + __builtin_ctzll(commas));
        }
        const uint64_t filled = ~commas & inside;
        uint64_t starts = filled & ~((filled << 1) | afterFilled);
        while (starts != 0) {
            const int bit = __builtin_ctzll(starts);
            starts &= starts - 1;
            const int index = commasBefore + __builtin_popcountll(commas & ((uint64_t{1} << bit) - 1));
            if (index >= limit) {
                endPendingAtNextComma(base);
                return first;
            }
            const int start = base + bit;
            if (data[start] == '"') {
                return -1;
            }
            if (first == INT_MAX) {
                first = index; // the cells come in index order
            }
            const uint64_t later = commas & (~uint64_t{0} << bit);
            if (later != 0) {
                out.put(index, line, CsvCellRef{start, base + __builtin_ctzll(later) - start});
            } else {
                pendingIndex = index;
                pendingStart = start;
            }
        }
        commasBefore += __builtin_popcountll(commas);
        if (commasBefore >= limit) {
            endPendingAtNextComma(base + width);
            return first;
        }
        afterFilled = (filled >> (width - 1)) & 1;
        base += width;
    }
    if (pendingIndex >= 0) {
        endPending(length);
    }
    return first;
}

// scanFilledCellsBody for a line of at most 64 bytes whose 64 bytes from its start may be read (the bytes
// past its end are masked off): one window, no cell running on past it.
template <typename CommaMask>
[[gnu::always_inline]] inline int scanFilledWindow(const char* data, int length, int limit, BlockColumns& out, int line) {
    const uint64_t inside = length == 64 ? ~uint64_t{0} : (uint64_t{1} << length) - 1;
    const uint64_t commas = CommaMask::of(data) & inside;
    const uint64_t filled = ~commas & inside;
    uint64_t starts = filled & ~(filled << 1);
    if (starts == 0) {
        return INT_MAX;
    }
    const int first = __builtin_popcountll(commas & ((starts & (~starts + 1)) - 1));
    if (first >= limit) {
        return INT_MAX;
    }
    // The lists' places held in registers for the line (put through `out` they are read again per cell).
    CsvCellRef* const cells = out.cells;
    uint16_t* const lineOf = out.lineOf;
    size_t* const ends = out.ends;
    const uint16_t lineTag = static_cast<uint16_t>(line);
    // A comma after the line's last byte ends its last cell (the bit past the line is outside `inside`).
    const uint64_t closed = commas | ~inside;
    do {
        const int bit = __builtin_ctzll(starts);
        starts &= starts - 1;
        const int index = __builtin_popcountll(commas & ((uint64_t{1} << bit) - 1));
        if (index >= limit) {
            break;
        }
        if (data[bit] == '"') {
            return -1;
        }
        const uint64_t later = closed & (~uint64_t{0} << bit);
        const int end = later != 0 ? __builtin_ctzll(later) : 64;
        const size_t at = ends[index]++;
        cells[at] = CsvCellRef{bit, end - bit};
        lineOf[at] = lineTag;
    } while (starts != 0);
    return first;
}

bool isEndMarker(const CsvLineSlice& line);

// What the scan of a block's lines keeps from line to line (the block's lines found so far, the first
// filled cell of the last of them, the bytes they lie in).
struct FilledLinesScan {
    BlockColumns columns;
    uint8_t* startsRow;
    int typed;
    uintptr_t sourceBegin;     // the parse's source bytes (0 without)
    uintptr_t lastWindowStart; // a line starting at most this far into them has 64 bytes from its start
    bool anyWindowReadable;    // the source holds 64 bytes
    int found;
    int lastFirstCell;
    const char* low;
    const char* high;
};

// Scans lines [from, to) of a table at the first cell (scanFilledCellsBody) into the block's lists, up to
// the first line the scan does not settle: an end marker, a line with a quoted cell (its cells stored so far
// taken back) or one without a filled typed cell. Returns that line's index, or `to`.
template <typename CommaMask>
[[gnu::always_inline]] inline int scanFilledLinesBody(const CsvLineSlice* lines, int from, int to, FilledLinesScan& scan) {
    BlockColumns columns = scan.columns;
    uint8_t* const startsRow = scan.startsRow;
    const int typed = scan.typed;
    const uintptr_t sourceBegin = scan.sourceBegin;
    const uintptr_t lastWindowStart = scan.lastWindowStart;
    const bool anyWindowReadable = scan.anyWindowReadable;
    int found = scan.found;
    int lastFirstCell = scan.lastFirstCell;
    const char* low = scan.low;
    const char* high = scan.high;
    // The bytes of the lines found here, as addresses (folded into low and high at the end).
    uintptr_t lowAt = UINTPTR_MAX;
    uintptr_t highAt = 0;
    int i = from;
    for (; i < to; ++i) {
        const CsvLineSlice& line = lines[i];
        if (isEndMarker(line)) {
            break;
        }
        // A short line inside the parse's source bytes is read as the 64 bytes from its start.
        const bool windowReadable = anyWindowReadable && reinterpret_cast<uintptr_t>(line.data) - sourceBegin <= lastWindowStart;
        const int firstFilled = line.length <= 64 && line.length > 0 && (windowReadable || line.length == 64)
                                    ? scanFilledWindow<CommaMask>(line.data, line.length, typed, columns, found)
                                    : scanFilledCellsBody<CommaMask>(line.data, line.length, typed, columns, found, windowReadable);
        if (firstFilled < 0 || firstFilled >= typed) {
            if (firstFilled < 0) {
                columns.dropLine(typed, found);
            }
            break;
        }
        lastFirstCell = firstFilled;
        startsRow[found] = firstFilled == 0 ? 1 : 0;
        lowAt = std::min(lowAt, reinterpret_cast<uintptr_t>(line.data));
        highAt = std::max(highAt, reinterpret_cast<uintptr_t>(line.data + line.length));
        ++found;
    }
    if (found > scan.found) {
        low = low == nullptr || lowAt < reinterpret_cast<uintptr_t>(low) ? reinterpret_cast<const char*>(lowAt) : low;
        high = high == nullptr || highAt > reinterpret_cast<uintptr_t>(high) ? reinterpret_cast<const char*>(highAt) : high;
    }
    scan.found = found;
    scan.lastFirstCell = lastFirstCell;
    scan.low = low;
    scan.high = high;
    return i;
}

#if QL_CSV_LINES_AVX2
[[gnu::noinline]] __attribute__((target("popcnt"))) int scanFilledLinesPopcnt(const CsvLineSlice* lines, int from, int to,
                                                                            FilledLinesScan& scan) {
    return scanFilledLinesBody<PlainCommaMask>(lines, from, to, scan);
}

// The comma positions of 64 bytes from two 32-byte compares (only called where the processor has them).
struct WideCommaMask {
    __attribute__((target("avx2"))) static inline uint64_t of(const char* bytes) {
        const __m256i comma = _mm256_set1_epi8(',');
        const __m256i low = _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes)), comma);
        const __m256i high = _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + 32)), comma);
        return static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(low))) |
               static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(high))) << 32;
    }
};

[[gnu::noinline]] __attribute__((target("avx2,popcnt,bmi,bmi2"))) int scanFilledLinesAvx2(const CsvLineSlice* lines, int from,
                                                                                         int to, FilledLinesScan& scan) {
    return scanFilledLinesBody<WideCommaMask>(lines, from, to, scan);
}
#endif

// scanFilledLinesBody in the form the processor runs best, chosen once.
int scanFilledLines(const CsvLineSlice* lines, int from, int to, FilledLinesScan& scan) {
#if QL_CSV_LINES_AVX2
    static const int kind = [] {
        __builtin_cpu_init();
        if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt") && __builtin_cpu_supports("bmi") &&
            __builtin_cpu_supports("bmi2")) {
            return 2;
        }
        return __builtin_cpu_supports("popcnt") ? 1 : 0;
    }();
    if (kind == 2) {
        return scanFilledLinesAvx2(lines, from, to, scan);
    }
    if (kind == 1) {
        return scanFilledLinesPopcnt(lines, from, to, scan);
    }
#endif
    return scanFilledLinesBody<PlainCommaMask>(lines, from, to, scan);
}

int splitPlainCells(const char* data, int length, std::vector<CellSlice>& out) {
    CellBufferSink sink(out);
    return scanCells(data, length, INT_MAX, sink);
}

// The cells of the line split last (a reused buffer).
class LineCells {
public:
    void split(const char* data, int length) {
        const int n = splitPlainCells(data, length, plain_);
        if (n >= 0) {
            cells_ = plain_.data();
            count_ = n;
            return;
        }
        splitCells(data, length, quoted_);
        cells_ = quoted_.data();
        count_ = static_cast<int>(quoted_.size());
    }
    int size() const { return count_; }
    const CellSlice* data() const { return cells_; }
    const CellSlice& operator[](int i) const { return cells_[i]; }

private:
    std::vector<CellSlice> plain_;
    std::vector<CellSlice> quoted_;
    const CellSlice* cells_ = nullptr;
    int count_ = 0;
};

bool isEndMarker(const CsvLineSlice& line) {
    static_assert(sizeof(csv_texts::kEndMarker1) > 1 && sizeof(csv_texts::kEndMarker2) > 1, "non-empty markers");
    if (line.length <= 0) {
        return false;
    }
    const char first = line.data[0];
    const auto matches = [&](const char* marker, size_t n) {
        return static_cast<size_t>(line.length) >= n && std::memcmp(line.data, marker, n) == 0;
    };
    return (first == csv_texts::kEndMarker1[0] && matches(csv_texts::kEndMarker1, sizeof(csv_texts::kEndMarker1) - 1)) ||
           (first == csv_texts::kEndMarker2[0] && matches(csv_texts::kEndMarker2, sizeof(csv_texts::kEndMarker2) - 1));
}

// The typed cells of a stretch of data lines, column by column (the cell of column c on line l at
// c * stride + l; in a listed block the k-th filled cell of column c), so that one column's cells are read
// in a row when the column is filled.
struct DataBlock {
    std::unique_ptr<CsvCellRef[]> cells;
    size_t cellRoom = 0;
    size_t stride = 0;
    int firstLine = 0;
    std::vector<uint8_t> startsRow; // per line: whether it starts a row
    std::vector<uint8_t> written;   // per typed column: whether its cells were written (BlockColumns)
    int lines = 0;                  // data lines found
    bool stopped = false;           // ended at a line that is no data line of the table
    bool skipped = false;           // not split (after a block that stopped)
    int lastFirstCell = -1;         // the first non-empty cell of the last line that has one
    const char* low = nullptr;      // the lines found lie inside [low, high)
    const char* high = nullptr;
    int split = 0;                  // columns split; the later ones' cells stay in unsplit lines
    // The typed columns hold lists of their filled cells (BlockColumns: `cells`, `lineOf`, `filled`)
    // instead of a place per line.
    bool listed = false;
    std::unique_ptr<uint16_t[]> lineOf;
    size_t lineOfRoom = 0;
    std::vector<int> filled;        // per typed column of a listed block: its filled cells
    std::vector<size_t> ends;       // the lists' ends while the block is split (BlockColumns)
    bool needsSplit = false;        // a line needs every column split: split the block whole
    int unsplitFrom = 0;            // the block's first line in the unsplit lines
};

// Splits lines [from, to) of a table's data into the block, up to the first line that is no data line of
// the table (an end marker, or a line whose first non-empty cell lies before firstCol). Cells past
// lastCol are ignored; the typed columns the line holds no cell for get start -1.
//
// With split < typed (a table at the first cell whose columns are all texts, see unsplitColumnsFrom), only
// the first `split` cells of each line are split; a line whose first cell is empty or quoted sets
// needsSplit and ends the block (the caller splits it again whole).
void splitDataBlock(const CsvLineSlice* lines, int from, int to, int firstCol, int lastCol, int typed, int split,
                    DataBlock& block, LineCells& scratch) {
    block.stride = static_cast<size_t>(to - from);
    block.firstLine = from;
    block.split = split;
    block.needsSplit = false;
    const size_t room = block.stride * static_cast<size_t>(std::max(split, 1));
    if (block.cellRoom < room) {
        block.cells.reset(new CsvCellRef[room]);
        block.cellRoom = room;
    }
    block.startsRow.resize(block.stride);
    block.stopped = false;
    // Lines of a table at the first cell whose columns are all split list only their non-empty cells
    // (scanFilledLines), in the columns that hold one; any other block writes every column of every line.
    const bool sparse = firstCol == 0 && typed > 0 && split == typed && block.stride <= 65536;
    block.listed = sparse;
    if (sparse && block.lineOfRoom < room) {
        block.lineOf.reset(new uint16_t[room]);
        block.lineOfRoom = room;
    }
    // The block's state is kept in locals while the lines are split (the cells written through `out`
    // could alias the block's fields) and stored once at the end.
    const size_t stride = block.stride;
    CsvCellRef* const blockCells = block.cells.get();
    const CsvSourceBytesScope* source = CsvSourceBytesScope::current();
    // The source's bytes as addresses (0 to 0 without a source: no line lies in them).
    const uintptr_t sourceBegin = source != nullptr ? reinterpret_cast<uintptr_t>(source->data()) : 0;
    // A line starting at most this far into the source has 64 source bytes from its start (none without
    // 64 bytes of source: the unsigned distance of any line is larger).
    const bool anyWindowReadable = source != nullptr && source->length() >= 64;
    const uintptr_t lastWindowStart = anyWindowReadable ? source->length() - 64 : 0;
    block.written.assign(static_cast<size_t>(std::max(typed, 0)), sparse ? 0 : 1);
    block.filled.assign(static_cast<size_t>(std::max(typed, 0)), 0);
    block.ends.resize(static_cast<size_t>(std::max(typed, 0)));
    for (size_t c = 0; c < block.ends.size(); ++c) {
        block.ends[c] = c * stride;
    }
    BlockColumns columns{blockCells, sparse ? block.lineOf.get() : nullptr, stride, block.ends.data()};
    uint8_t* const startsRow = block.startsRow.data();
    int found = 0;
    int lastFirstCell = -1;
    const char* low = nullptr;
    const char* high = nullptr;
    bool stopped = false;
    bool needsSplit = false;
    const auto noteLine = [&](const CsvLineSlice& line) {
        if (low == nullptr || line.data < low) {
            low = line.data;
        }
        if (high == nullptr || line.data + line.length > high) {
            high = line.data + line.length;
        }
        ++found;
    };
    FilledLinesScan scan{columns, startsRow, typed, sourceBegin, lastWindowStart, anyWindowReadable, 0, -1, nullptr, nullptr};
    for (int i = from; i < to; ++i) {
        if (sparse) {
            // The lines the scan settles; the one it stops at (if any) takes the way below.
            scan.found = found;
            scan.lastFirstCell = lastFirstCell;
            scan.low = low;
            scan.high = high;
            i = scanFilledLines(lines, i, to, scan);
            found = scan.found;
            lastFirstCell = scan.lastFirstCell;
            low = scan.low;
            high = scan.high;
            if (i >= to) {
                break;
            }
        }
        const CsvLineSlice& line = lines[i];
        if (isEndMarker(line)) {
            stopped = true;
            break;
        }
        const int l = found;
        CsvCellRef* out = blockCells + l;
        if (firstCol == 0 && typed > 0 && split < typed) {
            // A table that starts at the first cell whose later columns stay unsplit: the line's first
            // `split` cells go straight into the block. A line whose cells there are all empty takes the
            // full split (its first non-empty cell may lie further on).
            ColumnSink sink{out, stride};
            const int present = scanCells(line.data, line.length, split, sink);
            if (present < 1 || out->length == 0) {
                needsSplit = true;
                break;
            }
            for (CsvCellRef* missing = sink.out; missing < out + static_cast<size_t>(split) * stride; missing += stride) {
                *missing = CsvCellRef{-1, 0};
            }
            lastFirstCell = 0;
            startsRow[l] = 1;
            noteLine(line);
            continue;
        }
        scratch.split(line.data, line.length);
        const int cellCount = scratch.size();
        const CellSlice* cells = scratch.data();
        int firstNonEmpty = 0;
        while (firstNonEmpty < cellCount && cells[firstNonEmpty].length == 0) {
            ++firstNonEmpty;
        }
        if (firstNonEmpty < cellCount) {
            if (firstNonEmpty < firstCol) {
                stopped = true;
                break;
            }
            lastFirstCell = firstNonEmpty;
        }
        startsRow[l] = firstCol < cellCount && cells[firstCol].length != 0 ? 1 : 0;
        const int present = std::clamp(std::min(lastCol, cellCount - 1) - firstCol + 1, 0, typed);
        if (sparse) {
            // The non-empty cells go to their columns' lists.
            for (int c = 0; c < present; ++c) {
                const CellSlice& cell = cells[firstCol + c];
                if (cell.length > 0) {
                    columns.put(c, l, CsvCellRef{cell.start, cell.length});
                }
            }
            noteLine(line);
            continue;
        }
        int c = 0;
        for (; c < present; ++c, out += stride) {
            const CellSlice& cell = cells[firstCol + c];
            *out = CsvCellRef{cell.start, cell.length};
        }
        for (; c < typed; ++c, out += stride) {
            *out = CsvCellRef{-1, 0};
        }
        noteLine(line);
    }
    if (sparse) {
        for (size_t c = 0; c < static_cast<size_t>(typed); ++c) {
            block.filled[c] = static_cast<int>(block.ends[c] - c * stride);
            block.written[c] = block.filled[c] != 0 ? 1 : 0;
        }
    }
    block.lines = found;
    block.stopped = stopped;
    block.needsSplit = needsSplit;
    block.lastFirstCell = lastFirstCell;
    block.low = low;
    block.high = high;
}

// Appends the block's texts of column c (a text column): kept unsplit from column block.split on.
void fillTextColumn(CsvColumn& column, const CsvLineSlice* lines, const DataBlock& block, int c, int firstCol,
                    const std::shared_ptr<const CsvUnsplitLines>& unsplit) {
    if (c >= block.split) {
        if (column.appendUnsplitTexts(unsplit, block.unsplitFrom, block.lines, firstCol + c)) {
            return;
        }
        // Not kept (the caller asked the columns first, so this is not expected): split now.
        LineCells cells;
        for (int l = 0; l < block.lines; ++l) {
            const CsvLineSlice& line = lines[block.firstLine + l];
            cells.split(line.data, line.length);
            const int cell = firstCol + c;
            if (cell < cells.size()) {
                column.appendParsedText(line.data + cells[cell].start, cells[cell].length);
            } else {
                column.appendEmpty();
            }
        }
        return;
    }
    if (block.written[static_cast<size_t>(c)] == 0) {
        column.appendEmptyRun(block.lines);
        return;
    }
    const size_t at = static_cast<size_t>(c) * block.stride;
    if (block.listed) {
        column.appendListedTexts(lines + block.firstLine, block.cells.get() + at, block.lineOf.get() + at,
                                 block.filled[static_cast<size_t>(c)], block.lines, block.low, block.high);
        return;
    }
    column.appendParsedTexts(lines + block.firstLine, block.cells.get() + at, block.lines, block.low, block.high);
}

// Stores a split block's lines in the table: the rows, then each column (skipping those with skip[c]
// set). Text columns, and Int, Bool and Float columns whose cells need no report, are filled column by
// column; the others line by line in line order, so that their reports come in the order of a
// line-by-line parse.
void fillDataBlock(CsvTable& table, const CsvLineSlice* lines, const DataBlock& block, const std::vector<uint8_t>* skip,
                   std::vector<int>& lineByLine, int firstCol, const std::shared_ptr<const CsvUnsplitLines>& unsplit) {
    const int count = block.lines;
    if (count <= 0) {
        return;
    }
    table.addRows(block.startsRow.data(), count);
    const int typed = table.getTypedColumnCount();
    CsvColumn* const* columns = table.typedColumns();
    const CsvLineSlice* blockLines = lines + block.firstLine;
    lineByLine.clear();
    for (int c = 0; c < typed; ++c) {
        if (skip != nullptr && (*skip)[static_cast<size_t>(c)] != 0) {
            continue;
        }
        CsvColumn& column = *columns[c];
        if (column.isTextType()) {
            fillTextColumn(column, lines, block, c, firstCol, unsplit);
            continue;
        }
        if (block.written[static_cast<size_t>(c)] == 0) {
            column.appendEmptyRun(count);
            continue;
        }
        const size_t at = static_cast<size_t>(c) * block.stride;
        const CsvCellRef* cells = block.cells.get() + at;
        if (block.listed) {
            const uint16_t* lineOf = block.lineOf.get() + at;
            const int filled = block.filled[static_cast<size_t>(c)];
            if (!column.appendListedInts(blockLines, cells, lineOf, filled, count) &&
                !column.appendListedBools(blockLines, cells, lineOf, filled, count) &&
                !column.appendListedFloats(blockLines, cells, lineOf, filled, count)) {
                lineByLine.push_back(c);
            }
            continue;
        }
        if (!column.appendParsedInts(blockLines, cells, count) && !column.appendParsedBools(blockLines, cells, count) &&
            !column.appendParsedFloats(blockLines, cells, count)) {
            lineByLine.push_back(c);
        }
    }
    if (lineByLine.empty()) {
        return;
    }
    // A listed block's columns taken line by line get a place per line first.
    std::vector<CsvCellRef> places;
    if (block.listed) {
        places.assign(lineByLine.size() * static_cast<size_t>(count), CsvCellRef{-1, 0});
        for (size_t j = 0; j < lineByLine.size(); ++j) {
            const size_t at = static_cast<size_t>(lineByLine[j]) * block.stride;
            const int filled = block.filled[static_cast<size_t>(lineByLine[j])];
            for (int k = 0; k < filled; ++k) {
                places[j * static_cast<size_t>(count) + block.lineOf[at + static_cast<size_t>(k)]] = block.cells[at + static_cast<size_t>(k)];
            }
        }
    }
    for (int l = 0; l < count; ++l) {
        for (size_t j = 0; j < lineByLine.size(); ++j) {
            const int c = lineByLine[j];
            const CsvCellRef cell = block.listed ? places[j * static_cast<size_t>(count) + static_cast<size_t>(l)]
                                                 : block.cells[static_cast<size_t>(c) * block.stride + static_cast<size_t>(l)];
            if (cell.start >= 0 && cell.length > 0) {
                table.appendCell(blockLines[l].data + cell.start, cell.length, c);
            } else {
                columns[c]->appendEmpty();
            }
        }
    }
}

bool sectionEqualsIgnoreCaseBytes(const char* bytes, int length, const char* word) {
    const size_t n = std::strlen(word);
    return static_cast<size_t>(length) == n && strncasecmp(bytes, word, n) == 0;
}

thread_local const CsvParseHelpers* tParseHelpers = nullptr;

// The shared run of a parse: the helpers' shares run inside the source bytes' scope of the calling thread.
void runShared(const CsvParseHelpers& pool, int count, const std::function<void(int)>& body,
               const std::function<void()>& first) {
    std::function<void(const std::function<void()>&)> onHelper;
    if (const CsvSourceBytesScope* scope = CsvSourceBytesScope::current()) {
        onHelper = [owner = scope->owner(), data = scope->data(), length = scope->length()](
                       const std::function<void()>& work) {
            CsvSourceBytesScope source(owner, data, length);
            work();
        };
    }
    ql::runShared(pool.postFunction(), pool.helperCount(), count, body, first, onHelper);
}

} // namespace

CsvParseHelpers::CsvParseHelpers(Post post, int helperCount, int minLines)
    : post_(std::move(post)), helperCount_(std::max(helperCount, 0)), minLines_(std::max(minLines, 1)), outer_(tParseHelpers) {
    tParseHelpers = this;
}

CsvParseHelpers::~CsvParseHelpers() { tParseHelpers = outer_; }

const CsvParseHelpers* CsvParseHelpers::current() {
    const CsvParseHelpers* helpers = tParseHelpers;
    return helpers != nullptr && helpers->helperCount_ > 0 && helpers->post_ ? helpers : nullptr;
}

// The walk over the lines of one file (root-only parse state lives here).
class CsvSectionParser {
public:
    CsvSectionParser(CsvSection* root, const CsvLineSlice* lines, int lineCount, int64_t byteCount)
        : root_(root), lines_(lines), lineCount_(lineCount),
          valueBudget_(byteCount * CsvSection::kMaxValuesPerByte + CsvSection::kMinValueBudget) {}

    void run() {
        parseLines(root_, 0, 0, 0);
        if (failed_) {
            reportError(String::format(csv_texts::kTooLarge, root_->getFileName().c_str()));
            root_->table_.reset();
            deleteAllElements(root_->children_);
            root_->children_.clear();
            root_->failed_ = true;
            root_->state_ = CsvParseState::Finished;
        }
    }

private:
    int parseLines(CsvSection* section, int start, int minColumn, int depth);
    // The line's first non-empty cell when the line does not belong to the section's table; empty
    // when it does (or holds nothing).
    String parseLine(CsvSection* section, const CsvLineSlice& line, int& firstCol, int& lastCol, int remaining);
    void parseTypeLine(CsvTable& table, const CsvLineSlice& line, int firstCol, int lastCol);
    void parseDataLine(CsvTable& table, const CsvLineSlice& line, int firstCol, int lastCol);
    // Parses the data lines of the table from line `start` on with helper threads, exactly as parseLine
    // would one by one, up to the first line that is not one (an end marker, a line outside the table) or
    // that would break the value budget; returns that line's index.
    int parseDataRun(const CsvParseHelpers& pool, CsvSection* section, int start, int firstCol, int lastCol);
    // The same on this thread, a block of lines at a time; returns the index of the first line it leaves
    // to parseLine (start when that is the first).
    int parseDataLines(CsvSection* section, int start, int firstCol, int lastCol);
    // The lines from start on that the value budget still allows (parseDataLine fails on the first one past it).
    int budgetEnd(int start, int typed) const {
        if (typed <= 0) {
            return lineCount_;
        }
        const int64_t fit = (valueBudget_ - valuesUsed_) / typed;
        return static_cast<int>(std::min<int64_t>(lineCount_, start + std::max<int64_t>(fit, 0)));
    }
    String cellText(const CsvLineSlice& line, int cell) const {
        const CellSlice& slice = cells_[cell];
        return String::fromBytes(line.data + slice.start, slice.length, -1);
    }
    bool cellEmpty(int cell) const { return cells_[cell].length == 0; }

    CsvSection* root_;
    const CsvLineSlice* lines_;
    int lineCount_;
    int64_t valueBudget_;
    int64_t valuesUsed_ = 0;
    bool failed_ = false;
    bool endReached_ = false;
    // Lines before this one were split for a shared run already: no new run starts before it, so that each
    // line is split ahead at most once (a file that keeps breaking runs stays linear).
    int sharedUntil_ = 0;

    // Parse scratch of the root: a name handed up to an enclosing section, the first non-empty cell of
    // the line parsed last, whether that line looked like a header, where its table starts.
    String pending_;
    bool hasPending_ = false;
    int lastFirstCell_ = -1;
    bool headerLikeLine_ = false;
    int headerColumn_ = -1;
    LineCells cells_;
    // Scratch of the data lines parsed on this thread (parseDataLines).
    DataBlock block_;
    std::vector<int> lineByLine_;
    // The lines of the current run kept unsplit (null when none yet); sealed when the run ends or a block
    // is split whole.
    std::shared_ptr<CsvUnsplitLines> unsplit_;

    // Whether every later column can keep the block's lines unsplit; if so, adds them to the unsplit
    // lines and notes where they start. Owner thread.
    bool keepUnsplit(CsvTable& table, DataBlock& block, int firstCol) {
        const int typed = table.getTypedColumnCount();
        for (int c = block.split; c < typed; ++c) {
            if (!table.typedColumns()[c]->canKeepUnsplitTexts(block.low, block.high)) {
                return false;
            }
        }
        if (unsplit_ == nullptr || unsplit_->isSealed()) {
            unsplit_ = std::make_shared<CsvUnsplitLines>(firstCol + block.split, typed - block.split);
        }
        block.unsplitFrom = unsplit_->count();
        for (int l = 0; l < block.lines; ++l) {
            unsplit_->add(lines_[block.firstLine + l]);
        }
        return true;
    }
    void sealUnsplit() {
        if (unsplit_ != nullptr) {
            unsplit_->seal();
            unsplit_.reset();
        }
    }
};

namespace {

// The number of a table's typed columns that its data lines split as they are parsed: all of them, but for
// a table at the first cell whose columns all hold texts (a text file) only the first, the rest of each
// line kept unsplit until read (CsvUnsplitLines). Unsplit texts need the lines kept: a parse with source
// bytes (CsvSourceBytesScope).
int columnsSplitAtParse(const CsvTable& table, int firstCol, int lastCol) {
    const int typed = table.getTypedColumnCount();
    if (firstCol != 0 || typed < 2 || lastCol - firstCol < typed - 1 || CsvSourceBytesScope::current() == nullptr) {
        return typed;
    }
    for (int c = 0; c < typed; ++c) {
        if (!table.getColumn(c)->isTextType()) {
            return typed;
        }
    }
    return 1;
}

} // namespace

int CsvSectionParser::parseLines(CsvSection* section, int start, int minColumn, int depth) {
    int firstCol = -1;
    int lastCol = INT_MAX;
    int i = start;
    while (i < lineCount_ && !endReached_ && !failed_) {
        String name;
        if (hasPending_) {
            name = std::move(pending_);
            pending_ = String();
            hasPending_ = false;
        } else {
            if (section->state_ == CsvParseState::DataLines && section->getTable() != nullptr) {
                const CsvParseHelpers* pool = CsvParseHelpers::current();
                if (pool != nullptr && i >= sharedUntil_ && lineCount_ - i >= pool->minLines()) {
                    const int stop = parseDataRun(*pool, section, i, firstCol, lastCol);
                    if (stop > i) {
                        i = stop;
                        continue;
                    }
                }
            }
            if (section->state_ == CsvParseState::DataLines && section->getTable() != nullptr) {
                const int stop = parseDataLines(section, i, firstCol, lastCol);
                if (stop > i) {
                    i = stop;
                    continue;
                }
            }
            const CsvLineSlice& line = lines_[i];
            if (isEndMarker(line)) {
                endReached_ = true;
                break;
            }
            const bool hadTable = section->getTable() != nullptr;
            name = parseLine(section, line, firstCol, lastCol, lineCount_ - i);
            if (!hadTable && section->getTable() != nullptr) {
                firstCol = headerColumn_;
                lastCol = firstCol + section->getTable()->getColumnCount() - 1;
            }
        }
        if (!name.isEmpty()) {
            const int h = lastFirstCell_;
            if (h < minColumn) {
                if (headerLikeLine_) {
                    headerLikeLine_ = false; // the enclosing section parses the line itself
                } else {
                    pending_ = std::move(name);
                    hasPending_ = true;
                }
                section->state_ = CsvParseState::Finished;
                return i;
            }
            if (section->getTable() == nullptr) {
                if (depth >= CsvSection::kMaxDepth) {
                    csv_detail::reportCsvError(
                        String::format(csv_texts::kTooDeep, CsvSection::kMaxDepth, root_->getFileName().c_str(), i));
                    ++i;
                    continue;
                }
                CsvSection* child = new CsvSection(name, section);
                const int next = parseLines(child, i + 1, h + 1, depth + 1);
                section->addChild(child);
                i = next;
                continue;
            }
            // A line of the section that is not part of its table: skipped.
        }
        ++i;
    }
    pending_ = String();
    hasPending_ = false;
    lastFirstCell_ = -1;
    section->state_ = CsvParseState::Finished;
    return i;
}

String CsvSectionParser::parseLine(CsvSection* section, const CsvLineSlice& line, int& firstCol, int& lastCol, int remaining) {
    cells_.split(line.data, line.length);
    headerLikeLine_ = false;
    const int cellCount = static_cast<int>(cells_.size());
    int firstNonEmpty = -1;
    for (int c = 0; c < cellCount; ++c) {
        if (!cellEmpty(c)) {
            firstNonEmpty = c;
            break;
        }
    }
    if (firstNonEmpty >= 0) {
        lastFirstCell_ = firstNonEmpty;
    }

    CsvTable* table = section->getTable();
    if (table == nullptr) {
        int headerStart = -1;
        for (int c = firstNonEmpty + 1; firstNonEmpty >= 0 && c < cellCount; ++c) {
            if (!cellEmpty(c) && !cellEmpty(c - 1)) {
                headerStart = c - 1;
                break;
            }
        }
        if (headerStart < 0) {
            return firstNonEmpty >= 0 ? cellText(line, firstNonEmpty) : String();
        }
        int names = 0;
        for (int c = headerStart; c < cellCount; ++c) {
            names += cellEmpty(c) ? 0 : 1;
        }
        // New columns reserve the remaining line count, as far as the value budget of the file allows.
        int64_t capacity = remaining > 2 ? remaining - 2 : 0;
        capacity = std::min<int64_t>(capacity, (valueBudget_ - valuesUsed_) / names);
        table = new CsvTable(section, static_cast<int>(std::max<int64_t>(capacity, 0)));
        section->setTable(table);
        for (int c = headerStart; c < cellCount; ++c) {
            if (!cellEmpty(c)) {
                table->addColumnName(cellText(line, c));
            }
        }
        headerColumn_ = headerStart;
        section->state_ = CsvParseState::TypeLineExpected;
        table->reserveColumns();
        return String();
    }

    const bool belongs = firstCol >= 0 && (firstNonEmpty < 0 || firstNonEmpty >= firstCol);
    if (!belongs) {
        for (int c = 1; c < cellCount; ++c) {
            if (!cellEmpty(c) && !cellEmpty(c - 1)) {
                headerLikeLine_ = true;
                break;
            }
        }
        return firstNonEmpty >= 0 ? cellText(line, firstNonEmpty) : String();
    }
    if (section->state_ == CsvParseState::TypeLineExpected) {
        parseTypeLine(*table, line, firstCol, lastCol);
        section->state_ = CsvParseState::DataLines;
        table->checkColumnCounts();
    } else if (section->state_ == CsvParseState::DataLines) {
        parseDataLine(*table, line, firstCol, lastCol);
    }
    return String();
}

void CsvSectionParser::parseTypeLine(CsvTable& table, const CsvLineSlice& line, int firstCol, int lastCol) {
    const int end = std::min(lastCol, static_cast<int>(cells_.size()) - 1);
    for (int c = firstCol; c <= end; ++c) {
        const CellSlice& slice = cells_[c];
        const char* text = line.data + slice.start;
        CsvColumnType type = CsvColumnType::Invalid;
        uint8_t flag = 0;
        for (int t = 0; t < 4 && type == CsvColumnType::Invalid; ++t) {
            for (int form = 0; form < 2; ++form) {
                if (sectionEqualsIgnoreCaseBytes(text, slice.length, csv_texts::kTypeWords[t][form])) {
                    type = static_cast<CsvColumnType>(t);
                    flag = static_cast<uint8_t>(form);
                    break;
                }
            }
        }
        if (type == CsvColumnType::Invalid) {
            const String& columnName = table.getColumnName(c - firstCol);
            if (slice.length == 0) {
                csv_detail::reportCsvError(String::format(csv_texts::kMissingType, columnName.c_str(), root_->getFileName().c_str()));
            } else {
                csv_detail::reportCsvError(String::format(csv_texts::kUnknownType, cellText(line, c).c_str(), columnName.c_str(),
                                                          root_->getFileName().c_str()));
            }
        }
        table.addTypedColumn(type, flag);
    }
}

void CsvSectionParser::parseDataLine(CsvTable& table, const CsvLineSlice& line, int firstCol, int lastCol) {
    const int typed = table.getTypedColumnCount();
    valuesUsed_ += typed;
    if (valuesUsed_ > valueBudget_) {
        failed_ = true;
        return;
    }
    const int cellCount = static_cast<int>(cells_.size());
    if (firstCol < cellCount && !cellEmpty(firstCol)) {
        table.addRow();
    }
    CsvColumn* const* columns = table.typedColumns();
    // Cells firstCol .. lastCol that the line holds; the columns after them get empty values.
    const int present = std::clamp(std::min(lastCol, cellCount - 1) - firstCol + 1, 0, typed);
    const CellSlice* slices = present > 0 ? cells_.data() + firstCol : nullptr;
    for (int c = 0; c < present; ++c) {
        CsvColumn& column = *columns[c];
        const CellSlice& slice = slices[c];
        if (column.isTextType()) {
            column.appendParsedText(line.data + slice.start, slice.length);
        } else if (slice.length == 0) {
            column.appendEmpty();
        } else {
            table.appendCell(line.data + slice.start, slice.length, c);
        }
    }
    for (int c = present; c < typed; ++c) {
        columns[c]->appendEmpty();
    }
}

int CsvSectionParser::parseDataLines(CsvSection* section, int start, int firstCol, int lastCol) {
    if (firstCol < 0) {
        return start;
    }
    CsvTable& table = *section->getTable();
    const int typed = table.getTypedColumnCount();
    const int end = budgetEnd(start, typed);
    // Blocks grow from a few lines (a table of two lines splits no more than it needs) to kMaxLines, and
    // hold at most kMaxCells cells (a table of very many columns takes few lines at a time).
    constexpr int kFirstLines = 16;
    constexpr int kMaxCells = 1 << 16;
    const int kMaxLines = std::clamp(kMaxCells / std::max(typed, 1), 1, 256);
    int blockLines = std::min(kFirstLines, kMaxLines);
    const int split = columnsSplitAtParse(table, firstCol, lastCol);
    int i = start;
    while (i < end) {
        const int to = std::min(end, i + blockLines);
        blockLines = std::min(blockLines * 2, kMaxLines);
        splitDataBlock(lines_, i, to, firstCol, lastCol, typed, split, block_, cells_);
        if (block_.needsSplit || (block_.split < typed && block_.lines > 0 && !keepUnsplit(table, block_, firstCol))) {
            sealUnsplit();
            splitDataBlock(lines_, i, to, firstCol, lastCol, typed, typed, block_, cells_);
        }
        if (block_.lines > 0) {
            fillDataBlock(table, lines_, block_, nullptr, lineByLine_, firstCol, unsplit_);
            valuesUsed_ += static_cast<int64_t>(block_.lines) * typed;
            headerLikeLine_ = false;
            if (block_.lastFirstCell >= 0) {
                lastFirstCell_ = block_.lastFirstCell;
            }
            i += block_.lines;
        }
        if (block_.stopped) {
            break;
        }
    }
    sealUnsplit();
    return i;
}

int CsvSectionParser::parseDataRun(const CsvParseHelpers& pool, CsvSection* section, int start, int firstCol, int lastCol) {
    CsvTable& table = *section->getTable();
    const int typed = table.getTypedColumnCount();
    if (firstCol < 0) {
        return start;
    }
    const int end = budgetEnd(start, typed);
    const int total = end - start;
    if (total < pool.minLines()) {
        return start;
    }

    // 1. Cells of every line, split in blocks of lines; a block stops at the first line that is no data
    //    line of the table. Blocks after the first that stopped are not split.
    const int kBlockLines = std::clamp(pool.minLines() / 8, 1, 256);
    const int blockCount = (total + kBlockLines - 1) / kBlockLines;
    std::vector<DataBlock> blocks(static_cast<size_t>(blockCount));
    const int splitColumns = columnsSplitAtParse(table, firstCol, lastCol);
    std::atomic<int> firstStop{INT_MAX};
    const std::function<void(int)> split = [&](int b) {
        DataBlock& block = blocks[static_cast<size_t>(b)];
        if (b > firstStop.load(std::memory_order_relaxed)) {
            block.skipped = true;
            return;
        }
        const int from = start + b * kBlockLines;
        const int to = std::min(end, from + kBlockLines);
        LineCells cells;
        splitDataBlock(lines_, from, to, firstCol, lastCol, typed, splitColumns, block, cells);
        if (block.needsSplit) {
            splitDataBlock(lines_, from, to, firstCol, lastCol, typed, typed, block, cells);
        }
        if (block.stopped) {
            int seen = firstStop.load(std::memory_order_relaxed);
            while (b < seen && !firstStop.compare_exchange_weak(seen, b, std::memory_order_relaxed)) {
            }
        }
    };
    runShared(pool, blockCount, split, nullptr);
    for (int b = 0; b < blockCount; ++b) {
        if (!blocks[static_cast<size_t>(b)].skipped) {
            sharedUntil_ = std::max(sharedUntil_, std::min(end, start + (b + 1) * kBlockLines));
        }
    }

    // The run ends in the first block that stopped.
    int used = 0;
    int runLines = 0;
    int lastFirstCell = -1;
    while (used < blockCount) {
        const DataBlock& block = blocks[static_cast<size_t>(used)];
        runLines += block.lines;
        if (block.lastFirstCell >= 0) {
            lastFirstCell = block.lastFirstCell;
        }
        ++used;
        if (block.stopped) {
            break;
        }
    }
    if (runLines == 0) {
        return start;
    }
    // The lines kept unsplit, in order (a block whose columns cannot keep them is split whole here).
    for (int b = 0; b < used; ++b) {
        DataBlock& block = blocks[static_cast<size_t>(b)];
        if (block.split < typed && block.lines > 0 && !keepUnsplit(table, block, firstCol)) {
            sealUnsplit();
            LineCells cells;
            const bool stopped = block.stopped;
            splitDataBlock(lines_, block.firstLine, block.firstLine + block.lines, firstCol, lastCol, typed, typed, block, cells);
            block.stopped = stopped;
        }
    }
    const std::shared_ptr<const CsvUnsplitLines> unsplit = unsplit_;
    sealUnsplit();

    // 2. The values. Rows and every column but the text columns after column 0 are filled here, block by
    //    block (reports keep their order); those text columns, one job each, on the helpers.
    std::vector<int> textColumns;
    for (int c = 1; c < typed; ++c) {
        if (table.getColumn(c)->isTextType()) {
            textColumns.push_back(c);
        }
    }
    std::vector<uint8_t> isShared(static_cast<size_t>(typed), 0);
    for (int c : textColumns) {
        isShared[static_cast<size_t>(c)] = 1;
    }
    CsvColumn* const* columns = table.typedColumns();
    const std::function<void(int)> fillText = [&](int job) {
        const int c = textColumns[static_cast<size_t>(job)];
        CsvColumn& column = *columns[c];
        for (int b = 0; b < used; ++b) {
            fillTextColumn(column, lines_, blocks[static_cast<size_t>(b)], c, firstCol, unsplit);
        }
    };
    const std::function<void()> fillOwn = [&] {
        std::vector<int> lineByLine;
        for (int b = 0; b < used; ++b) {
            fillDataBlock(table, lines_, blocks[static_cast<size_t>(b)], &isShared, lineByLine, firstCol, unsplit);
        }
    };
    runShared(pool, static_cast<int>(textColumns.size()), fillText, fillOwn);

    valuesUsed_ += static_cast<int64_t>(runLines) * typed;
    headerLikeLine_ = false;
    if (lastFirstCell >= 0) {
        lastFirstCell_ = lastFirstCell;
    }
    return start + runLines;
}

// ---------------------------------------------------------------------------------------------------------
// CsvUnsplitLines

void CsvUnsplitLines::splitAll() const {
    const size_t count = lines_.size();
    cells_.assign(count * static_cast<size_t>(std::max(cellCount_, 0)), CsvCellRef{-1, 0});
    LineCells cells;
    for (size_t l = 0; l < count; ++l) {
        cells.split(lines_[l].data, lines_[l].length);
        const int have = std::min(cells.size() - firstCell_, cellCount_);
        for (int c = 0; c < have; ++c) {
            const CellSlice& cell = cells[firstCell_ + c];
            cells_[static_cast<size_t>(c) * count + l] = CsvCellRef{cell.start, cell.length};
        }
    }
}

const CsvCellRef* CsvUnsplitLines::cellsOf(int cell) const {
    std::call_once(split_, [this] {
        sealed_ = true;
        splitAll();
    });
    return cells_.data() + static_cast<size_t>(cell - firstCell_) * lines_.size();
}

// ---------------------------------------------------------------------------------------------------------
// CsvSection

namespace {

// Files at least this large have their lines found in chunks on the parse helpers.
constexpr int kMinSharedSplitBytes = 256 * 1024;
constexpr int kSplitChunkBytes = 128 * 1024;

// Line-feed positions of 64 bytes as a bit mask (bit i: bytes[i]).
inline uint64_t lineFeedMask64(const char* bytes) {
    uint64_t mask = 0;
#if defined(__SSE2__)
    const __m128i feed = _mm_set1_epi8('\n');
    for (int k = 0; k < 4; ++k) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * k));
        mask |= static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(block, feed)))) << (16 * k);
    }
#else
    for (int i = 0; i < 64; ++i) {
        mask |= static_cast<uint64_t>(bytes[i] == '\n') << i;
    }
#endif
    return mask;
}

// Whether 64 bytes hold a line feed.
inline bool hasLineFeed64(const char* bytes) {
#if defined(__SSE2__)
    const __m128i feed = _mm_set1_epi8('\n');
    __m128i any = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes)), feed);
    for (int k = 1; k < 4; ++k) {
        any = _mm_or_si128(any, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * k)), feed));
    }
    return _mm_movemask_epi8(any) != 0;
#else
    return std::memchr(bytes, '\n', 64) != nullptr;
#endif
}

#if QL_CSV_LINES_AVX2
bool hasAvx2() {
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return has;
}

// The 64-byte windows of bytes[base, to) while 64 bytes are left, with 32-byte compares (the caller asked
// hasAvx2): hands each window's line-feed mask to feeds(mask, base) and returns where it stopped.
template <typename Feeds>
__attribute__((target("avx2"))) int lineFeedWindowsAvx2(const char* bytes, int base, int to, Feeds& feeds) {
    const __m256i feed = _mm256_set1_epi8('\n');
    for (; to - base >= 64; base += 64) {
        const __m256i low = _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + base)), feed);
        const __m256i high = _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(bytes + base + 32)), feed);
        const __m256i any = _mm256_or_si256(low, high);
        if (_mm256_testz_si256(any, any)) {
            continue;
        }
        feeds(static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(low))) |
                  static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(high))) << 32,
              base);
    }
    return base;
}
#endif

// Hands every non-empty line of bytes[from, to) to `add`, in order; `to` is the end of the bytes or just
// past a line feed. A carriage return right before a line feed is dropped. The line feeds are found 64
// bytes at a time (the last window of a range of 64 bytes or more ends at `to`, the bytes seen before
// dropped from its mask); reads stay inside [from, to).
template <typename Add>
void appendLines(const char* bytes, int from, int to, Add&& add) {
    int start = from;
    const auto feedAt = [&](int feed) {
        int end = feed;
        if (end > start && bytes[end - 1] == '\r') {
            --end;
        }
        if (end > start) {
            add(CsvLineSlice{bytes + start, end - start});
        }
        start = feed + 1;
    };
    const auto feeds = [&](uint64_t mask, int base) {
        while (mask != 0) {
            feedAt(base + __builtin_ctzll(mask));
            mask &= mask - 1;
        }
    };
    int base = from;
    if (to - from >= 64) {
#if QL_CSV_LINES_AVX2
        if (hasAvx2()) {
            base = lineFeedWindowsAvx2(bytes, base, to, feeds);
        }
#endif
        // Most windows of a file of long lines hold no line feed: one test tells.
        for (; to - base >= 64; base += 64) {
            if (hasLineFeed64(bytes + base)) {
                feeds(lineFeedMask64(bytes + base), base);
            }
        }
        if (base < to) {
            feeds(lineFeedMask64(bytes + to - 64) >> (64 - (to - base)), base);
        }
    } else {
        for (; base < to; ++base) {
            if (bytes[base] == '\n') {
                feedAt(base);
            }
        }
    }
    if (start < to) {
        add(CsvLineSlice{bytes + start, to - start});
    }
}

// The lines of a large file, found in chunks that end just past a line feed (or at the end), each chunk on
// the calling thread or a helper, joined in order: the same lines as one walk over the bytes finds.
Array<CsvLineSlice> splitLinesShared(const CsvParseHelpers& pool, const char* bytes, int length) {
    const int chunkCount = std::max(1, length / kSplitChunkBytes);
    std::vector<int> bounds(static_cast<size_t>(chunkCount) + 1, length);
    bounds[0] = 0;
    for (int k = 1; k < chunkCount; ++k) {
        const int from = std::max(bounds[static_cast<size_t>(k) - 1], static_cast<int>(static_cast<int64_t>(length) * k / chunkCount));
        const void* feed = from < length ? std::memchr(bytes + from, '\n', static_cast<size_t>(length - from)) : nullptr;
        bounds[static_cast<size_t>(k)] = feed != nullptr ? static_cast<int>(static_cast<const char*>(feed) - bytes) + 1 : length;
    }
    std::vector<std::vector<CsvLineSlice>> chunks(static_cast<size_t>(chunkCount));
    const std::function<void(int)> find = [&](int k) {
        std::vector<CsvLineSlice>& out = chunks[static_cast<size_t>(k)];
        const int from = bounds[static_cast<size_t>(k)];
        const int to = bounds[static_cast<size_t>(k) + 1];
        out.reserve(static_cast<size_t>(to - from) / 64 + 1);
        appendLines(bytes, from, to, [&out](const CsvLineSlice& line) { out.push_back(line); });
    };
    runShared(pool, chunkCount, find, nullptr);
    size_t total = 0;
    for (const std::vector<CsvLineSlice>& chunk : chunks) {
        total += chunk.size();
    }
    Array<CsvLineSlice> lines(static_cast<int>(total) + 1);
    for (const std::vector<CsvLineSlice>& chunk : chunks) {
        for (const CsvLineSlice& line : chunk) {
            lines.add(line);
        }
    }
    return lines;
}

void parseInto(CsvSection* root, const CsvLineSlice* lines, int count, int64_t byteCount) {
    csv_detail::CsvReportScope scope(root->getFileName(), CsvSection::kMaxReportsPerFile);
    CsvSectionParser parser(root, lines, count, byteCount);
    parser.run();
}

} // namespace

CsvSection::CsvSection(const char* bytes, int length, const String& fileName) : root_(this), fileName_(fileName) {
    if (bytes == nullptr || length <= 0) {
        state_ = CsvParseState::Finished;
        return;
    }
    const CsvParseHelpers* pool = CsvParseHelpers::current();
    if (pool != nullptr && length >= kMinSharedSplitBytes) {
        Array<CsvLineSlice> lines = splitLinesShared(*pool, bytes, length);
        parseInto(this, lines.data(), lines.count(), length);
        return;
    }
    std::vector<CsvLineSlice> lines;
    lines.reserve(static_cast<size_t>(length / 48) + 16);
    appendLines(bytes, 0, length, [&lines](const CsvLineSlice& line) { lines.push_back(line); });
    parseInto(this, lines.data(), static_cast<int>(lines.size()), length);
}

CsvSection::CsvSection(const Array<CsvLineSlice>& lines, const String& fileName) : root_(this), fileName_(fileName) {
    int64_t bytes = 0;
    for (const CsvLineSlice& line : lines) {
        bytes += line.length > 0 ? line.length + 1 : 1;
    }
    // Empty and null slices are dropped as empty lines are.
    Array<CsvLineSlice> kept(lines.count());
    for (const CsvLineSlice& line : lines) {
        if (line.data != nullptr && line.length > 0) {
            kept.add(line);
        }
    }
    parseInto(this, kept.data(), kept.count(), bytes);
}

CsvSection::CsvSection(const String& fileName) : root_(this), fileName_(fileName) {}

CsvSection::CsvSection(const String& name, CsvSection* parent) : root_(parent->root_), parent_(parent), name_(name) {}

CsvSection::~CsvSection() {
    deleteAllElements(children_);
}

void CsvSection::setTable(CsvTable* table) {
    if (table_ != nullptr && table_.get() != table) {
        reportError(String::format(csv_texts::kSecondTable, name_.c_str(), getFileName().c_str()));
    }
    if (table_.get() != table) {
        table_.reset(table);
    }
    if (table != nullptr) {
        table->setSection(this);
    }
}

CsvTable* CsvSection::releaseTable() {
    CsvTable* table = table_.release();
    if (table != nullptr) {
        table->setSection(nullptr);
    }
    return table;
}

CsvSection* CsvSection::getChild(int i) const {
    if (i >= 0 && i < children_.count()) {
        return children_.data()[i];
    }
    reportError(String::format(csv_texts::kBadRowIndex, i, children_.count(), getFileName().c_str()));
    return nullptr;
}

CsvSection* CsvSection::findChild(const String& name) const {
    for (CsvSection* child : children_) {
        if (child->name_ == name) {
            return child;
        }
    }
    return nullptr;
}

void CsvSection::setRootRecursive(CsvSection* root) {
    root_ = root;
    for (CsvSection* child : children_) {
        child->setRootRecursive(root);
    }
}

void CsvSection::addChild(CsvSection* child) {
    if (child == nullptr || child == this) {
        return;
    }
    child->parent_ = this;
    child->setRootRecursive(root_);
    children_.add(child);
}

CsvSection* CsvSection::clone() const {
    CsvSection* copy = new CsvSection(fileName_);
    copy->name_ = name_;
    copy->state_ = state_;
    copy->failed_ = failed_;
    copy->copied_ = true;
    if (table_ != nullptr) {
        copy->table_.reset(table_->clone(copy));
    }
    for (const CsvSection* child : children_) {
        CsvSection* childCopy = child->clone();
        childCopy->fileName_ = String();
        copy->addChild(childCopy);
    }
    return copy;
}

bool CsvSection::save(const String& path) const {
    CsvWriter writer;
    return writer.save(*this, path);
}

} // namespace ql
