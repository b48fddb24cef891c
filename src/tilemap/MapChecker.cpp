/*
 * Validates a map given as text (three number lines, then one line per row) and repairs some of
 * its faults. checkMapText returns the code of the first rule that fails, so the order of its
 * tests decides what a caller sees. normalizeMapText takes that code and replaces the characters
 * that break the matching rule. checkAndRepairMapText alternates the two until the map passes or
 * no repair applies.
 */
#include "tilemap/MapChecker.h"

#include <vector>

#include "battle/TileKind.h"
#include "data/rows/Table47Data.h"
#include "tilemap/MapShapeRules.h"
#include "tilemap/TileRules.h"

namespace ql {

namespace {

using namespace tile_chars;

// Flags combined in one grid cell. A cell of value 0 is open ground that nothing has marked yet,
// which the last tests of checkMapText look for.
constexpr int32_t kWallBit = 1;
constexpr int32_t kWBit = 2;
constexpr int32_t kStartBit = 4;
constexpr int32_t kReachedBit = 8;

// The characters that anchor a 2x2 tile; the first twelve also keep '8' tiles at a distance in mode 17.
constexpr char kLargeAnchors[] = "GHKLOPUZcdefy";

// `count` picks a prefix of the list and must not exceed its 13 characters: 12 leaves out 'y', 13
// takes it in.
bool isLargeAnchor(int32_t c, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        if (kLargeAnchors[i] == c) {
            return true;
        }
    }
    return false;
}

bool isCheckableMode(int32_t mode) {
    switch (mode) {
    case 0:
    case 2:
    case 3:
    case 5:
    case 6:
    case 9:
    case 11:
    case 17:
    case 20: return true;
    default: return false;
    }
}

// The required number of each tile; checkMapText holds '7' tiles to the same number as `sixes`.
// Modes without a case of their own use these defaults.
struct ModeCounts {
    int32_t ones = 3;
    int32_t twos = 3;
    int32_t sixes = 0;
};

ModeCounts modeCounts(int32_t mode) {
    switch (mode) {
    case 5: return {3, 3, 3};
    case 6: return {10, 0, 0};
    case 9: return {0, 10, 0};
    default: return {};
    }
}

// Splits off at most `maxLines` lines; the rest of the text stays in `rest`.
void splitLines(std::string_view text, size_t maxLines, std::vector<std::string_view>& lines, std::string_view& rest) {
    // The pieces are views into `text`, which must outlive them. A newline at the very end starts
    // no extra line, and a carriage return stays part of its line, so it fails the number parsing
    // and counts towards a row's length.
    lines.clear();
    size_t start = 0;
    while (lines.size() < maxLines && start < text.size()) {
        const size_t end = text.find('\n', start);
        if (end == std::string_view::npos) {
            lines.push_back(text.substr(start));
            start = text.size();
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    rest = text.substr(start);
}

// The root rounded down, counted up from 0: 40 gives 6 and 49 gives 7.
int32_t isqrt(int32_t v) {
    int32_t r = 0;
    while ((r + 1) * (r + 1) <= v) {
        ++r;
    }
    return r;
}

// Wall and 'W' shape rules over the cells holding `bit`.
bool breaksShape(const std::vector<int32_t>& g, int32_t w, int32_t h, int32_t bit) {
    return forEachShapeBreak(
        w, h, [&](int32_t c, int32_t r) { return (g[static_cast<size_t>(c + r * w)] & bit) != 0; },
        [](int32_t, const int32_t*, const int32_t*) { return false; });
}

// Marks every cell reachable from a start cell without crossing a wall.
void floodMark(std::vector<int32_t>& g, int32_t w, int32_t h) {
    std::vector<int32_t> stack;
    for (int32_t i = 0; i < w * h; ++i) {
        if ((g[static_cast<size_t>(i)] & kStartBit) != 0) {
            stack.push_back(i);
        }
    }
    while (!stack.empty()) {
        const int32_t i = stack.back();
        stack.pop_back();
        int32_t& cell = g[static_cast<size_t>(i)];
        // A cell can be on the stack several times, since it is pushed by each neighbour; this
        // test drops the repeats and makes the loop end. A start cell that is also a wall spreads
        // nothing.
        if ((cell & (kWallBit | kReachedBit)) != 0) {
            continue;
        }
        cell |= kReachedBit;
        const int32_t c = i % w;
        const int32_t r = i / w;
        if (r > 0) stack.push_back(i - w);
        if (r + 1 < h) stack.push_back(i + w);
        // The column tests keep the walk from wrapping: in a map 5 wide, index 5 is column 0, and
        // index 4 is the far end of the row above.
        if (c > 0) stack.push_back(i - 1);
        if (c + 1 < w) stack.push_back(i + 1);
    }
}

} // namespace

// Takes digits with an optional leading minus; an empty field, a lone minus, a plus or a space
// fails, and `value` is then left untouched.
bool parseMapNumber(std::string_view field, int32_t& value) {
    size_t i = 0;
    bool negative = false;
    if (i < field.size() && field[i] == '-') {
        negative = true;
        ++i;
    }
    if (i == field.size()) {
        return false;
    }
    int64_t v = 0;
    for (; i < field.size(); ++i) {
        if (field[i] < '0' || field[i] > '9') {
            return false;
        }
        v = v * 10 + (field[i] - '0');
        // Tested after each digit, so the sum cannot overflow 64 bits however long the field is.
        // The limit applies before the sign, so -2147483648 is refused too.
        if (v > INT32_MAX) {
            return false;
        }
    }
    value = static_cast<int32_t>(negative ? -v : v);
    return true;
}

int32_t checkMapText(const std::string_view* text, int32_t requiredWidth, int32_t requiredHeight, int32_t mode,
                     bool requireNonEmpty, const TileKindSet& kinds) {
    if (text == nullptr) {
        return kMapNoText;
    }
    std::vector<std::string_view> lines;
    std::string_view rest;
    splitLines(*text, 3, lines, rest);
    int32_t header = -1;
    if (lines.empty() || !parseMapNumber(lines[0], header) || header != 0) {
        return kMapBadHeader;
    }
    if (!isCheckableMode(mode)) {
        return kMapModeNotCheckable;
    }
    int32_t w = -1;
    int32_t h = -1;
    // The order matters: the line count guards the indexing, and the side limits come before w *
    // h, so the product is only formed from bounded sides.
    if (lines.size() < 3 || !parseMapNumber(lines[1], w) || !parseMapNumber(lines[2], h) || w != requiredWidth ||
        h != requiredHeight || w < 1 || h < 1 || w > kMaxMapSide || h > kMaxMapSide || w * h > kMaxMapCells ||
        text->size() > kMaxMapTextLength) {
        return kMapWrongSize;
    }
    std::vector<std::string_view> rows;
    std::string_view after;
    splitLines(rest, static_cast<size_t>(h), rows, after);

    const size_t n = static_cast<size_t>(w * h);
    std::vector<int32_t> grid(n, 0);
    int32_t empties = 0, ones = 0, twos = 0, sixes = 0, sevens = 0, numbered = 0;
    int32_t paired[4] = {0, 0, 0, 0};
    int32_t eightsUpper = 0, eightsLower = 0, eights = 0;
    int32_t eightX[3] = {0, 0, 0}, eightY[3] = {0, 0, 0};
    for (int32_t r = 0; r < h; ++r) {
        // A missing row becomes an empty view and fails the length test, since w is at least 1.
        // Text after the last row is not looked at.
        const std::string_view row = r < static_cast<int32_t>(rows.size()) ? rows[static_cast<size_t>(r)] : std::string_view();
        if (static_cast<int32_t>(row.size()) != w) {
            return kMapBadRowLength;
        }
        for (int32_t c = 0; c < w; ++c) {
            // Through unsigned char, so bytes above 127 do not turn negative.
            const int32_t ch = static_cast<unsigned char>(row[static_cast<size_t>(c)]);
            if ((ch == kOne || ch == kTwo || ch == kEight || ch == kNumbered) &&
                isTileForbiddenAt(ch, c, r, w, h, mode)) {
                return kMapTileForbiddenHere;
            }
            switch (ch) {
            case kEmpty: ++empties; break;
            case kOne: ++ones; break;
            case kTwo: ++twos; break;
            case kSix: ++sixes; break;
            case kSeven: ++sevens; break;
            case kNumbered: ++numbered; break;
            case 'c':
            case 'd':
            case 'e':
            case 'f': ++paired[ch - 'c']; break;
            case kEight:
                // The upper part reaches two rows past the middle: with 33 rows, 0 to 17 are upper
                // and 18 to 32 lower.
                if (mode == 2 || mode == 11) {
                    (r < h / 2 + 2 ? eightsUpper : eightsLower) += 1;
                } else {
                    // Only three positions fit the arrays, but the count goes on, so a fourth tile
                    // is still refused further down.
                    if (mode == 17 && eights < 3) {
                        eightX[eights] = c;
                        eightY[eights] = r;
                    }
                    ++eights;
                }
                break;
            default: break;
            }
            // In mode 5 the corner areas must hold the corner tile and it may stand nowhere else;
            // in other modes it is refused everywhere.
            if (ch == kCorner || (mode == 5 && isCornerArea(c, r, w, h))) {
                if (mode != 5 || ch != kCorner || !isCornerArea(c, r, w, h)) {
                    return kMapBadCornerTile;
                }
            }
            if (!isTileAllowedInMode(ch, mode, &kinds)) {
                return kMapCharNotAllowed;
            }
            int32_t& cell = grid[static_cast<size_t>(c + r * w)];
            if (isWallKind(tileKindForChar(kinds, ch))) {
                cell |= kWallBit;
            }
            if (ch == kW) {
                cell |= kWBit;
            }
            // The anchor is the top left cell of its 2x2 tile, clipped at the map's edge. Some of
            // these cells have not been read yet, so flags are always added with |= and never
            // assigned.
            if (isLargeAnchor(ch, 13)) {
                for (int32_t dy = 0; dy < 2 && r + dy < h; ++dy) {
                    for (int32_t dx = 0; dx < 2 && c + dx < w; ++dx) {
                        grid[static_cast<size_t>(c + dx + (r + dy) * w)] |= kStartBit;
                    }
                }
            }
            if (ch == kOne || ch == kTwo) {
                cell |= kStartBit;
            }
        }
    }
    if (mode == 17) {
        // Counts what occupies each cell: first the 2x2 tiles, then the area around each '8'.
        std::vector<int32_t> spacing(n, 0);
        for (int32_t r = 0; r + 1 < h; ++r) {
            for (int32_t c = 0; c + 1 < w; ++c) {
                // Indexing the rows directly relies on the length test above having passed for
                // each of them.
                if (isLargeAnchor(static_cast<unsigned char>(rows[static_cast<size_t>(r)][static_cast<size_t>(c)]), 12)) {
                    for (int32_t dy = 0; dy < 2; ++dy) {
                        for (int32_t dx = 0; dx < 2; ++dx) {
                            spacing[static_cast<size_t>(c + dx + (r + dy) * w)] += 1;
                        }
                    }
                }
            }
        }
        for (int32_t k = 0; k < eights && k < 3; ++k) {
            for (int32_t dy = -4; dy <= 4; ++dy) {
                for (int32_t dx = -4; dx <= 4; ++dx) {
                    const int32_t x = eightX[k] + dx;
                    const int32_t y = eightY[k] + dy;
                    // Doubling the offsets before the rounded root keeps half steps: offset (3, 1)
                    // gives 40, root 6, and is kept, while (3, 2) gives 52, root 7, and is
                    // skipped. Cells on the map's border are ignored.
                    if (x <= 0 || x >= w - 1 || y <= 0 || y >= h - 1 || isqrt(4 * dy * dy + 4 * dx * dx) > 6) {
                        continue;
                    }
                    int32_t& s = spacing[static_cast<size_t>(x + y * w)];
                    if (s > 0) {
                        return kMapEightTooClose;
                    }
                    // Marks the area as taken, so a later '8' whose area shares a cell with this
                    // one fails as well.
                    ++s;
                }
            }
        }
    }
    // Has to come before the team counts, which an empty map could not meet.
    if (empties == w * h) {
        return requireNonEmpty ? kMapEmpty : kMapValid;
    }
    const ModeCounts want = modeCounts(mode);
    if (ones != want.ones || twos != want.twos || sixes != want.sixes || sevens != want.sixes) {
        return kMapWrongTeamCount;
    }
    if (mode == 2 || mode == 11) {
        if (eightsUpper != 1 || eightsLower != 1) {
            return kMapBadEightTiles;
        }
    } else if (mode == 17 && (eights < 1 || eights > 3)) {
        return kMapBadEightTiles;
    }
    // Each of 'c' to 'f' may be absent or appear exactly twice.
    for (int32_t count : paired) {
        if (count == 1 || count > 2) {
            return kMapBadPairCount;
        }
    }
    if (mode == 11 && (numbered < 5 || numbered > 10)) {
        return kMapBadNumberedCount;
    }
    // Every wall kind is tested under the one wall symbol, so all of them obey the same placement
    // rule. As this runs after the counts, a wrong count is reported first.
    for (int32_t r = 0; r < h; ++r) {
        for (int32_t c = 0; c < w; ++c) {
            if ((grid[static_cast<size_t>(c + r * w)] & kWallBit) != 0 &&
                isTileForbiddenAt(kWallSymbol, c, r, w, h, mode)) {
                return kMapTileForbiddenHere;
            }
        }
    }
    if (breaksShape(grid, w, h, kWallBit) || breaksShape(grid, w, h, kWBit)) {
        return kMapBadShape;
    }
    for (int32_t r = 1; r + 1 < h; ++r) {
        for (int32_t c = 1; c + 1 < w; ++c) {
            const auto isW = [&](int32_t x, int32_t y) { return (grid[static_cast<size_t>(x + y * w)] & kWBit) != 0; };
            // A 'W' inside the border needs another one directly beside, above or below it; a
            // diagonal neighbour is not enough.
            if (isW(c, r) && !isW(c - 1, r) && !isW(c + 1, r) && !isW(c, r - 1) && !isW(c, r + 1)) {
                return kMapBadShape;
            }
        }
    }
    bool anyPlain = false;
    // Must run before floodMark, which sets bits in the open cells it reaches.
    for (int32_t v : grid) {
        anyPlain = anyPlain || v == 0;
    }
    if (!anyPlain) {
        return kMapNoOpenCell;
    }
    floodMark(grid, w, h);
    for (int32_t v : grid) {
        // Walls alone stop the flood, so a cell still at 0 is open ground cut off from every start
        // cell. An unreached 'W' cell is not 0 and is not reported.
        if (v == 0) {
            return kMapUnreachableCell;
        }
    }
    return kMapValid;
}

int32_t checkMapText(const std::string_view* text, const Table47Data* tileSet, int32_t mode, bool requireNonEmpty,
                     const TileKindSet& kinds) {
    // Without a tile set the required size is 0 x 0, which no map meets, so the result is
    // kMapWrongSize once the header and mode pass.
    const int32_t w = tileSet != nullptr ? tileSet->getWidth() : 0;
    const int32_t h = tileSet != nullptr ? tileSet->getHeight() : 0;
    return checkMapText(text, w, h, mode, requireNonEmpty, kinds);
}

std::optional<std::string> normalizeMapText(std::string_view text, int32_t code, int32_t mode,
                                            const TileKindSet& kinds) {
    // Only these three codes can be cured by swapping single characters; counts, shapes and sizes
    // are left to the caller.
    if ((code != kMapCharNotAllowed && code != kMapTileForbiddenHere && code != kMapBadCornerTile) ||
        text.size() > kMaxMapTextLength) {
        return std::nullopt;
    }
    std::vector<std::string_view> lines;
    std::string_view rest;
    splitLines(text, 3, lines, rest);
    int32_t header = 0, w = 0, h = 0;
    if (lines.size() < 3 || !parseMapNumber(lines[0], header) || !parseMapNumber(lines[1], w) ||
        !parseMapNumber(lines[2], h) || w < 1 || h < 1 || w > kMaxMapSide || h > kMaxMapSide || w * h > kMaxMapCells) {
        return std::nullopt;
    }
    std::vector<std::string_view> rows;
    std::string_view after;
    splitLines(rest, static_cast<size_t>(h), rows, after);
    if (static_cast<int32_t>(rows.size()) != h) {
        return std::nullopt;
    }
    // The numbers are written back from their parsed values, so a width of "007" comes out as "7".
    std::string out = std::to_string(header) + "\n" + std::to_string(w) + "\n" + std::to_string(h) + "\n";
    out.reserve(out.size() + static_cast<size_t>((w + 1) * h) + after.size() + 1);
    for (int32_t r = 0; r < h; ++r) {
        const std::string_view row = rows[static_cast<size_t>(r)];
        if (static_cast<int32_t>(row.size()) != w) {
            return std::nullopt;
        }
        for (int32_t c = 0; c < w; ++c) {
            int32_t ch = static_cast<unsigned char>(row[static_cast<size_t>(c)]);
            // One pass applies one rule to the whole map. Characters are replaced one for one, so
            // the row lengths stay as they were.
            if (code == kMapCharNotAllowed) {
                if (!isTileAllowedInMode(ch, mode, &kinds)) {
                    ch = kEmpty;
                }
            } else if (code == kMapBadCornerTile) {
                if (mode == 5 && isCornerArea(c, r, w, h)) {
                    ch = kCorner;
                } else if (ch == kCorner) {
                    ch = kEmpty;
                }
            } else {
                const TileKind* kind = tileKindForChar(kinds, ch);
                // A character whose kind is the set's empty kind is judged by the placement rules
                // as the empty tile.
                const int32_t symbol = kind == kinds.empty() ? kEmpty : ch;
                if (isTileForbiddenAt(symbol, c, r, w, h, mode)) {
                    ch = kEmpty;
                }
            }
            out.push_back(static_cast<char>(ch));
        }
        out.push_back('\n');
    }
    // Text behind the rows is carried over unchanged, apart from a final newline when it lacks
    // one.
    out.append(after);
    if (!after.empty() && after.back() != '\n') {
        out.push_back('\n');
    }
    return out;
}

int32_t checkAndRepairMapText(std::string_view text, int32_t requiredWidth, int32_t requiredHeight, int32_t mode,
                              bool requireNonEmpty, const TileKindSet& kinds, std::string& repaired,
                              int32_t* repairs) {
    repaired.assign(text);
    int32_t done = 0;
    std::string_view view(repaired);
    int32_t code = checkMapText(&view, requiredWidth, requiredHeight, mode, requireNonEmpty, kinds);
    // Repeated because a check names only its first failure, and curing that one can bring up
    // another. Four repairs at most keep the loop finite.
    while (code != kMapValid && done < 4) {
        std::optional<std::string> next = normalizeMapText(repaired, code, mode, kinds);
        if (!next) {
            break;
        }
        repaired = std::move(*next);
        ++done;
        // The view still refers to the old buffer after the move, so it must be set again before
        // the next check.
        view = repaired;
        code = checkMapText(&view, requiredWidth, requiredHeight, mode, requireNonEmpty, kinds);
    }
    if (repairs != nullptr) {
        *repairs = done;
    }
    // Belongs to the text now in `repaired`, which keeps the repairs made so far even when the map
    // still fails.
    return code;
}

} // namespace ql
