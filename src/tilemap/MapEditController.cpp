/*
 * Holds the map being edited and carries out loading, writing, placing, undo, counting and the
 * marking of bad cells. Each cell has a kind, a link and a part, the latter two in arrays indexed
 * row by row; a 2x2 tile lives in its top left cell, its anchor, and the cells it covers hold the
 * empty kind with part 1, 2 or 3. placeWithSymmetry calls placeTile, which tests, records and then
 * calls putTile, while undo and redo call putTile directly. Placing does not refresh the marks;
 * afterEdit does.
 */
#include "tilemap/MapEditController.h"

#include <algorithm>

#include "battle/TileKind.h"
#include "core/Log.h"
#include "core/String.h"
#include "json/JsonNode.h"
#include "json/JsonParser.h"
#include "tilemap/MapChecker.h"
#include "tilemap/MapShapeRules.h"
#include "tilemap/MapTextLayout.h"
#include "tilemap/TileRules.h"

namespace ql {

namespace {

using namespace tile_chars;

// Square root rounded down, found by counting up: 48 gives 6 and 49 gives 7. A negative value
// gives 0.
int32_t isqrt(int32_t v) {
    int32_t r = 0;
    while ((r + 1) * (r + 1) <= v) {
        ++r;
    }
    return r;
}

// Remainder from 0 to 7 for negative values too, where % alone gives a negative one: -3 becomes 5.
int32_t mod8(int32_t v) {
    return ((v % 8) + 8) % 8;
}

} // namespace

MapEditController::MapEditController(const TileKindSet& kinds) : kinds_(kinds) { holder_.resetBlank(kinds_, 0, 0); }

// Replaces the map with a blank one and fits the per-cell arrays to it. A size out of range is
// reported and leaves a 0 x 0 map, which loadMapText notices by comparing sizes. Options, header
// and undo steps are not touched, so a caller loading another map has to clear the steps.
bool MapEditController::resize(int32_t width, int32_t height) {
    if (width < 0 || height < 0 || width > MapLayout::kMaxSide || height > MapLayout::kMaxSide) {
        reportError(String::format("edited map of %d x %d cells too large", width, height));
        width = height = 0;
    }
    holder_.resetBlank(kinds_, width, height);
    const size_t n = static_cast<size_t>(width * height);
    links_.assign(n, -1);
    parts_.assign(n, -1);
    markCodes_.assign(n, 0);
    marks_.clear();
    related_.clear();
    markCode_ = -1;
    return width > 0 || (width == 0 && height == 0);
}

bool MapEditController::inGrid(int32_t column, int32_t row) const {
    return column >= 0 && row >= 0 && column < map().width() && row < map().height();
}

// Gives the empty kind outside the grid, so neighbour tests may step over the edge. Cells covered
// by a 2x2 tile hold the empty kind as well; only partAt tells them from free ones.
const TileKind* MapEditController::kindAt(int32_t column, int32_t row) const {
    const TileCell* cell = inGrid(column, row) ? map().getCell(column, row) : nullptr;
    return cell != nullptr && cell->tile != nullptr ? cell->tile : kinds_.empty();
}

int32_t MapEditController::symbolAt(int32_t column, int32_t row) const {
    return kindAt(column, row)->symbol;
}

int32_t MapEditController::linkAt(int32_t column, int32_t row) const {
    return inGrid(column, row) ? links_[static_cast<size_t>(index(column, row))] : -1;
}

int32_t MapEditController::partAt(int32_t column, int32_t row) const {
    return inGrid(column, row) ? parts_[static_cast<size_t>(index(column, row))] : -1;
}

bool MapEditController::isLarge(const TileKind* kind) const {
    return kind != nullptr && isLargeChar(kind->symbol);
}

// Writes kind, link and part together, so nothing of the old tile lingers in the cell. It does not
// look after 2x2 tiles: overwriting one of their cells leaves the other three as they were, which
// is why putTile calls clearCell first.
void MapEditController::setCell(int32_t column, int32_t row, const TileKind* kind, int32_t link, int32_t part) {
    if (!inGrid(column, row)) {
        return;
    }
    map().getCell(column, row)->setTile(kind != nullptr ? kind : kinds_.empty());
    links_[static_cast<size_t>(index(column, row))] = link;
    parts_[static_cast<size_t>(index(column, row))] = part;
}

// Moves a position on a covered cell to the anchor of its 2x2 tile and leaves others alone. With a
// tile at (4, 7), the cell (5, 8) has part 3 and leads back to (4, 7).
void MapEditController::anchorOf(int32_t& column, int32_t& row) const {
    switch (partAt(column, row)) {
    case 1: column -= 1; break;
    case 2: row -= 1; break;
    case 3:
        column -= 1;
        row -= 1;
        break;
    default: break;
    }
}

bool MapEditController::addOptionId(int32_t id) { return optionIds_.add(id); }

bool MapEditController::removeOptionId(int32_t id) { return optionIds_.remove(id); }

bool MapEditController::toggleOptionId(int32_t id) {
    // When remove reports success the add is skipped and the answer is false; otherwise the answer
    // is whether the id could be added.
    const bool nowHeld = !optionIds_.remove(id) && optionIds_.add(id);
    markDirty();
    return nowHeld;
}

// ---- map texts ----

int32_t MapEditController::loadMapText(std::string_view text, int32_t width, int32_t height) {
    // The old map and its options go before the text is looked at, so each early return below
    // leaves a blank map without options.
    resize(width, height);
    optionIds_.clear();
    if (map().width() != width || map().height() != height) {
        return kMapWrongSize; // a tile set larger than the map can hold
    }
    if (text.empty()) {
        return kMapValid;
    }
    std::string repaired;
    // An empty map may be opened (the `false`), while saveText demands a non-empty one.
    const int32_t code = checkAndRepairMapText(text, width, height, mode_, false, kinds_, repaired);
    if (code != kMapValid) {
        return code;
    }
    MapTextLayout layout;
    int32_t header = 0;
    const size_t firstEnd = repaired.find('\n');
    if (firstEnd == std::string::npos || !parseMapNumber(std::string_view(repaired).substr(0, firstEnd), header) ||
        !layout.parse(repaired, mode_) || layout.width() != width || layout.height() != height) {
        return kMapWrongSize;
    }
    // Taken over only now, so a refused text leaves the earlier header in place.
    header_ = header;
    for (int32_t r = 0; r < height; ++r) {
        for (int32_t c = 0; c < width; ++c) {
            const int32_t ch = layout.getChar(c, r);
            setCell(c, r, tileKindForChar(kinds_, ch), linkForLetter(ch), -1);
        }
    }
    // Has to wait until all cells are set: it turns neighbours into parts, and a later setCell in
    // the loop would reset them to -1.
    markAllLargeTiles();
    if (mode_ == 11) {
        // The numbers of numbered tiles are taken from the extras. An entry with a field of -1,
        // outside the grid or on a cell of another kind is ignored.
        for (const MapLayoutExtra& extra : layout.extras()) {
            if (extra.column != -1 && extra.row != -1 && extra.value1 != -1 && inGrid(extra.column, extra.row) &&
                symbolAt(extra.column, extra.row) == kNumbered) {
                links_[static_cast<size_t>(index(extra.column, extra.row))] = extra.value1;
            }
        }
        // In mode 11 these tiles belong to the text and not to the edited map: writeMapText puts
        // them in again.
        for (int32_t i = 0; i < width * height; ++i) {
            if (symbolAt(i % width, i / width) == kEight) {
                setCell(i % width, i / width, kinds_.empty(), -1, -1);
            }
        }
    }
    if (mode_ == 5) {
        // The corner area is filled whatever the text held there, and placeTile refuses to replace
        // a corner tile.
        const TileKind* corner = tileKindForChar(kinds_, kCorner);
        for (int32_t r = 0; r < height; ++r) {
            for (int32_t c = 0; c < width; ++c) {
                if (isCornerArea(c, r, width, height)) {
                    setCell(c, r, corner, -1, -1);
                }
            }
        }
    }
    for (int32_t id : layout.options()) {
        if (id > 0) {
            addOptionId(id);
        }
    }
    return kMapValid;
}

bool MapEditController::loadTemplateGrid(std::string_view grid, std::string_view extras) {
    // Read as a battle reads a layout row: rows of another length than the first shift the later ones.
    MapTextLayout layout;
    // The map must already have the layout's size. A grid that cannot be read or differs in size
    // changes nothing.
    if (!layout.readTableGrid(grid, extras) || layout.width() != map().width() ||
        layout.height() != map().height()) {
        return false;
    }
    const MapTextLayout& withExtras = layout;
    for (int32_t r = 0; r < layout.height(); ++r) {
        for (int32_t c = 0; c < layout.width(); ++c) {
            const int32_t ch = layout.getChar(c, r);
            const TileKind* kind = tileKindForChar(kinds_, ch);
            if (!isTileAllowedInMode(kind->symbol, mode_, &kinds_)) {
                kind = kinds_.empty();
            }
            // The letter's link stays even where the mode turns its kind into the empty one.
            int32_t link = linkForLetter(ch);
            // A numbered tile takes its number from the extras. Without an entry it gets -1, and
            // writeMapText then leaves it out of the extras line.
            if (kind->symbol == kNumbered) {
                const MapLayoutExtra* extra = withExtras.extraAt(c, r);
                link = extra != nullptr ? extra->value1 : -1;
            }
            setCell(c, r, kind, link, -1);
        }
    }
    markAllLargeTiles();
    return true;
}

bool MapEditController::loadViewGrid(std::string_view grid) {
    // The grid the map was loaded from, read as the map read it (rows of unequal length shift).
    MapLayout layout;
    String error;
    if (grid.empty() || !layout.parseShifted(grid, error)) {
        resize(0, 0);
        return false;
    }
    // Unlike the other two loaders, this one takes the size from the grid, and no kind is replaced
    // because of the mode.
    resize(layout.width(), layout.height());
    for (int32_t r = 0; r < layout.height(); ++r) {
        for (int32_t c = 0; c < layout.width(); ++c) {
            const int32_t ch = layout.symbolAt(c, r);
            setCell(c, r, tileKindForChar(kinds_, ch, true), linkForLetter(ch), -1);
        }
    }
    markAllLargeTiles();
    return true;
}

void MapEditController::markAllLargeTiles() {
    // Cells covered by a 2x2 tile become its parts, rows in order.
    for (int32_t r = 0; r < height(); ++r) {
        for (int32_t c = 0; c < width(); ++c) {
            // Covered cells were given a part earlier in this scan and are passed over. Four equal
            // 2x2 characters in a square thus become one tile and not four overlapping ones.
            if (partAt(c, r) == -1 && isLarge(kindAt(c, r))) {
                markLargeTileParts(c, r);
            }
        }
    }
}

std::string MapEditController::writeMapText() {
    const int32_t w = map().width();
    const int32_t h = map().height();
    std::string out = std::to_string(header_) + "\n" + std::to_string(w) + "\n" + std::to_string(h) + "\n";
    const TileKind* eight = tileKindForChar(kinds_, kEight);
    if (mode_ == 11) {
        // Two tiles at fixed cells that mode 11 carries in its text. setCell makes no undo entry
        // and ignores a cell outside the grid, so a map without row 35 gets only the first. They
        // are taken out below, once the rows are written.
        setCell(13, 3, eight, -1, -1);
        setCell(13, 35, eight, -1, -1);
    }
    out.reserve(out.size() + static_cast<size_t>((w + 1) * h) + 64);
    for (int32_t r = 0; r < h; ++r) {
        for (int32_t c = 0; c < w; ++c) {
            // The link is passed too, because a letter can carry one: linkForLetter reads it back
            // on loading.
            out.push_back(static_cast<char>(tileKindToChar(kindAt(c, r), linkAt(c, r))));
        }
        out.push_back('\n');
    }
    if (mode_ == 11) {
        std::string fragments;
        for (int32_t r = 0; r < h; ++r) {
            for (int32_t c = 0; c < w; ++c) {
                // One object for each numbered tile, with a comma before all but the first. A tile
                // at column 4, row 9 with link 2 adds the values 4, 9 and 2. Tiles with a negative
                // link are left out, and if none remain no extras line is written.
                if (symbolAt(c, r) == kNumbered && linkAt(c, r) >= 0) {
                    if (!fragments.empty()) {
                        fragments.push_back(',');
                    }
                    const String fragment = String::format("{\"%s\":%d,\"%s\":%d,\"%s\":%d}", map_text::kColumnKey,
                                                           c, map_text::kRowKey, r, map_text::kLinkKey, linkAt(c, r));
                    fragments.append(fragment.c_str());
                }
            }
        }
        if (!fragments.empty()) {
            out += std::string("{\"") + map_text::kExtrasKey + "\":[" + fragments + "]}\n";
        }
        for (int32_t i = 0; i < w * h; ++i) {
            if (symbolAt(i % w, i / w) == kEight) {
                setCell(i % w, i / w, kinds_.empty(), -1, -1);
            }
        }
    }
    if (!optionIds_.empty()) {
        out += map_text::kOptionWord;
        for (int32_t id : optionIds_.values()) {
            // The separator precedes each id, so it also parts the option word from the first one.
            out += map_text::kOptionSeparator + std::to_string(id);
        }
        out += "\n";
    }
    return out;
}

int32_t MapEditController::saveText(int32_t width, int32_t height, std::string& out) {
    const std::string text = writeMapText();
    // The code belongs to the text in `out`. A repair is made in that text only; the edited map
    // keeps its tiles.
    return checkAndRepairMapText(text, width, height, mode_, true, kinds_, out);
}

// ---- editing ----

void MapEditController::putTile(const TileKind* kind, int32_t column, int32_t row, int32_t link) {
    // Puts a tile without tests, counts or undo entry, so that undo and redo can use it as well.
    // Each target cell goes through clearCell first, so a 2x2 tile that is overlapped in just one
    // cell disappears whole instead of leaving stray parts.
    clearCell(column, row);
    if (kind == nullptr || kind == kinds_.empty()) {
        setCell(column, row, kinds_.empty(), -1, -1);
        return;
    }
    if (isLarge(kind)) {
        clearCell(column + 1, row);
        clearCell(column, row + 1);
        clearCell(column + 1, row + 1);
        setCell(column, row, kind, link, -1);
        markLargeTileParts(column, row);
    } else {
        setCell(column, row, kind, link, -1);
    }
}

// Tests one placement, records it and carries it out; false means nothing was placed. `force`
// skips the limit and the undo entry, but not the forbidden cells, the grid bounds or the corner
// tiles. The limit is tested against the last recountKinds, so a caller placing several tiles has
// to recount in between.
bool MapEditController::placeTile(const TileKind* kind, int32_t column, int32_t row, int32_t link, bool withFeedback,
                                  bool force) {
    feedback_ = MapEditFeedback{};
    dirty_ = true;
    if (kind == nullptr) {
        kind = kinds_.empty();
    }
    const bool large = isLarge(kind);
    const int32_t w = map().width();
    const int32_t h = map().height();
    // Emptying a cell is subject to neither the limit nor the forbidden cells.
    if (kind != kinds_.empty()) {
        if (!force && !canPlaceMore(kind)) {
            feedback_.refusal = MapEditFeedback::Refusal::Limit;
            feedback_.refusals = {feedback_.refusal};
            return false;
        }
        bool forbidden = isTileForbiddenAt(kind->symbol, column, row, w, h, mode_);
        // A 2x2 tile must be allowed on all four cells it would cover.
        if (large) {
            forbidden = forbidden || isTileForbiddenAt(kind->symbol, column + 1, row, w, h, mode_) ||
                        isTileForbiddenAt(kind->symbol, column, row + 1, w, h, mode_) ||
                        isTileForbiddenAt(kind->symbol, column + 1, row + 1, w, h, mode_);
        }
        if (forbidden) {
            feedback_.refusal = MapEditFeedback::Refusal::Forbidden;
            feedback_.refusals = {feedback_.refusal};
            return false;
        }
    }
    // A 2x2 tile cannot start in the last column or row: on a map 21 wide, column 19 is the last
    // that fits. This case sets no refusal in the feedback.
    if (!inGrid(column, row) || (large && (column >= w - 1 || row >= h - 1))) {
        return false;
    }
    const TileKind* old = kindAt(column, row);
    if (old->symbol == kCorner) {
        return false;
    }
    // Nothing changes where the cell holds the kind already; the empty kind counts only when it is the
    // selected one (a cell emptied by other means is emptied again).
    if (old == kind && linkAt(column, row) == -1 && partAt(column, row) == -1 &&
        (kind != kinds_.empty() || kind == selected_)) {
        // The link and part tests above let two cases through: a block with a link can be placed
        // on itself to take another link, and a covered cell, which holds the empty kind, can
        // still be emptied.
        return false;
    }
    // Other kinds are placed with link -1, which lets the test above recognise them when the same
    // tile is placed again.
    if (kind->symbol != kBlock && kind->symbol != kNumbered) {
        link = -1;
    }
    if (!force) {
        // Has to happen before `step` is taken, because beginUndoStep resizes the vector and could
        // leave the reference dangling.
        if (stepIndex_ < 0) {
            beginUndoStep();
        }
        std::vector<Placement>& step = steps_[static_cast<size_t>(stepIndex_)];
        // A cell placed twice within a step keeps its first record, the one that knows what stood
        // there before.
        const bool recorded = std::any_of(step.begin(), step.end(), [&](const Placement& p) {
            return p.column == column && p.row == row;
        });
        if (!recorded) {
            Placement record;
            const int32_t span = large ? 2 : 1;
            for (int32_t dy = 0; dy < span; ++dy) {
                for (int32_t dx = 0; dx < span; ++dx) {
                    int32_t c = column + dx;
                    int32_t r = row + dy;
                    // Replaced tiles are recorded by their anchor, so undo can put a 2x2 tile back
                    // whole. A 2x2 tile laid exactly over another finds the same anchor four times
                    // and records it once.
                    anchorOf(c, r);
                    const TileKind* there = kindAt(c, r);
                    if (large && there == kinds_.empty()) {
                        continue;
                    }
                    bool seen = false;
                    for (int32_t i = 0; i < record.replacedCount; ++i) {
                        seen = seen || (record.replaced[i].column == c && record.replaced[i].row == r);
                    }
                    if (!seen && record.replacedCount < 4) {
                        record.replaced[record.replacedCount++] = {c, r, there, linkAt(c, r)};
                    }
                }
            }
            // Happens for a 2x2 tile on free cells only. The entry for the empty kind gives the
            // record something to restore.
            if (record.replacedCount == 0) {
                record.replaced[record.replacedCount++] = {column, row, kinds_.empty(), -1};
            }
            record.column = column;
            record.row = row;
            record.kind = kind;
            record.link = link;
            step.push_back(record);
        }
    }
    int32_t ac = column;
    int32_t ar = row;
    // Looked up at the anchor, as a covered cell holds the empty kind, and before putTile removes
    // the tile.
    anchorOf(ac, ar);
    const TileKind* replaced = kindAt(ac, ar);
    putTile(kind, column, row, link);
    lastCell_ = index(column, row);
    if (kind == kinds_.empty()) {
        feedback_.removedSound = withFeedback;
        feedback_.removedSounds = withFeedback ? 1 : 0;
    } else if (withFeedback) {
        feedback_.placedSound = true;
        feedback_.placedSounds = 1;
        feedback_.highlightColumn = column;
        feedback_.highlightRow = row;
        feedback_.highlights = {{column, row}};
    }
    // Losing a numbered tile can leave a gap in the numbers; the flag stays set until
    // renumberTiles runs.
    if (replaced->symbol == kNumbered && !force) {
        numberedChanged_ = true;
    }
    changed_ = true;
    return true;
}

// Places the selected kind at the cell and at the mirrored positions that symmetricPosition
// allows, and returns how many copies were placed. One refused copy does not stop the others.
int32_t MapEditController::placeWithSymmetry(int32_t column, int32_t row) {
    feedback_ = MapEditFeedback{};
    if (selected_ == nullptr) {
        return 0;
    }
    int32_t links[4] = {-1, -1, -1, -1};
    if (selected_->symbol == kNumbered) {
        links[0] = nextNumberedIndex(selected_);
    } else if (selected_->symbol == kBlock && inGrid(column, row)) {
        const int32_t a = linkAt(column, row);
        if (a == -1) {
            links[0] = links[1] = 0;
            links[2] = links[3] = 4;
        } else {
            // Placing on a linked cell moves its link on by one. With n as the new link the copies
            // get n, -n, 4 - n and n + 4, modulo 8: a = 2 gives 3, 5, 1 and 7. From a = 7 the
            // result is 0, 0, 4 and 4, the same as for a cell without a link.
            links[0] = mod8(a + 1);
            links[1] = mod8(7 - a);
            links[2] = mod8(3 - a);
            links[3] = mod8(a - 3);
        }
    }
    const bool large = isLarge(selected_);
    int32_t placed = 0;
    MapEditFeedback whole;
    for (int32_t copy = 0; copy < 4; ++copy) {
        int32_t c = column;
        int32_t r = row;
        if (symmetricPosition(copy, c, r, large)) {
            const bool done = placeTile(selected_, c, r, links[copy], true, false);
            // The next copy's limit test reads these counts; without the recount a group of copies
            // could exceed the limit.
            recountKinds();
            whole.placedSounds += done && feedback_.placedSound ? 1 : 0;
            whole.removedSounds += done && feedback_.removedSound ? 1 : 0;
            whole.highlights.insert(whole.highlights.end(), feedback_.highlights.begin(), feedback_.highlights.end());
            whole.refusals.insert(whole.refusals.end(), feedback_.refusals.begin(), feedback_.refusals.end());
            // The single fields describe the first copy placed and the first refusal, while the
            // sums and lists cover all copies. They are gathered in `whole` because placeTile
            // resets feedback_ on each call.
            if (done && placed++ == 0) {
                whole.placedSound = feedback_.placedSound;
                whole.removedSound = feedback_.removedSound;
                whole.highlightColumn = feedback_.highlightColumn;
                whole.highlightRow = feedback_.highlightRow;
            } else if (!done && whole.refusal == MapEditFeedback::Refusal::None) {
                whole.refusal = feedback_.refusal;
            }
        }
    }
    feedback_ = whole;
    return placed;
}

// Turns the position into that of a copy: 0 the cell itself, 1 mirrored across the columns, 2
// across the rows, 3 across both. Symmetry 1, 2 or 3 adds the copy of that number, 4 adds all
// three and 0 none. False means the copy is not placed.
bool MapEditController::symmetricPosition(int32_t copy, int32_t& column, int32_t& row, bool large) const {
    const int32_t w = map().width();
    const int32_t h = map().height();
    const int32_t e = w - 1;
    const int32_t f = h - 1;
    const int32_t l = large ? 1 : 0;
    if (symmetry_ != 0) {
        // A 2x2 tile at the middle would overlap its mirror image, so it is moved aside, copy 0
        // included. On a map 21 wide, columns 9 and 10 both become 8: the tile covers 8 and 9, and
        // its image at 20 - 1 - 8 = 11 covers 11 and 12.
        if (large) {
            if (column == e / 2) {
                column -= 2;
            } else if (column == e / 2 - 1) {
                column -= 1;
            }
            if (row == f / 2) {
                row -= 2;
            } else if (row == f / 2 - 1) {
                row -= 1;
            }
        } else if (copy >= 1) {
            // A cell on the mirror axis is its own image and needs no copy, such as column 10 of
            // 21 with symmetry 1. Symmetry 4 skips the copies only at the centre of both axes.
            if ((symmetry_ == 1 && w == 2 * column + 1) || (symmetry_ == 2 && h == 2 * row + 1) ||
                (symmetry_ == 4 && w - 1 == 2 * column && h == 2 * row + 1)) {
                return false;
            }
        }
    }
    // Copies of a numbered tile would carry link -1, as only the first copy is given a number, so
    // just the original is placed.
    if (copy != 0 && selected_ != nullptr && selected_->symbol == kNumbered) {
        return false;
    }
    switch (copy) {
    case 0: return true;
    case 1:
        if (symmetry_ != 1 && symmetry_ != 4) return false;
        // `l` allows for the width of a 2x2 tile: its left column is mapped to the right column of
        // the image, while the position has to name the left one.
        column = e - l - column;
        return true;
    case 2:
        if (symmetry_ != 2 && symmetry_ != 4) return false;
        row = f - l - row;
        return true;
    case 3:
        if (symmetry_ != 3 && symmetry_ != 4) return false;
        column = e - column - l;
        row = f - row - l;
        return true;
    default: return false;
    }
}

void MapEditController::clearCell(int32_t column, int32_t row) {
    if (!inGrid(column, row)) {
        return;
    }
    anchorOf(column, row);
    // Read before the anchor is emptied; afterwards the tile could not be told to be large and its
    // covered cells would keep their parts.
    const bool large = isLarge(kindAt(column, row));
    setCell(column, row, kinds_.empty(), -1, -1);
    if (large) {
        setCell(column + 1, row, kinds_.empty(), -1, -1);
        setCell(column, row + 1, kinds_.empty(), -1, -1);
        setCell(column + 1, row + 1, kinds_.empty(), -1, -1);
    }
}

void MapEditController::markLargeTileParts(int32_t column, int32_t row) {
    // If the lower right cell is inside the grid, the other two are as well. The covered cells
    // take the empty kind, so a 2x2 tile counts once in the kind counts.
    if (!inGrid(column, row) || !inGrid(column + 1, row + 1)) {
        return;
    }
    setCell(column + 1, row, kinds_.empty(), -1, 1);
    setCell(column, row + 1, kinds_.empty(), -1, 2);
    setCell(column + 1, row + 1, kinds_.empty(), -1, 3);
}

// Counts the whole map anew into counts_, which kindCount and the limit test read, and then calls
// the listener. On a 0 x 0 map the loop does not run, so there is no division by a zero width.
void MapEditController::recountKinds() {
    counts_.clear();
    for (int32_t i = 0; i < map().cellCount(); ++i) {
        ++counts_[kindAt(i % map().width(), i / map().width())];
    }
    if (afterRecount) {
        afterRecount();
    }
}

// Counts on the map as it stands, while kindCount answers from the last recountKinds and can lag
// behind a placement.
int32_t MapEditController::countKind(const TileKind* kind) const {
    int32_t count = 0;
    for (int32_t i = 0; i < map().cellCount(); ++i) {
        count += kindAt(i % map().width(), i / map().width()) == kind ? 1 : 0;
    }
    return count;
}

int32_t MapEditController::kindCount(const TileKind* kind) const {
    const auto at = counts_.find(kind);
    return at == counts_.end() ? 0 : at->second;
}

bool MapEditController::canPlaceMore(const TileKind* kind) const {
    const int32_t limit = kindLimit(kind);
    // A limit of 0 means no limit, whether the kind has no entry or an entry with max 0. With a
    // limit of 50, the 50th tile is accepted and the 51st refused.
    return !(limit > 0 && kindCount(kind) >= limit);
}

int32_t MapEditController::kindLimit(const TileKind* kind) const {
    const auto at = limits_.find(kind);
    return at == limits_.end() ? 0 : at->second;
}

void MapEditController::setTileLimits(const TileKind* kind, int32_t min, int32_t max, bool paintable) {
    if (kind == nullptr) {
        return;
    }
    limits_[kind] = max;
    minimums_[kind] = min;
    paintable_[kind] = paintable;
}

int32_t MapEditController::kindMinimum(const TileKind* kind) const {
    const auto at = minimums_.find(kind);
    return at == minimums_.end() ? 0 : at->second;
}

bool MapEditController::isPaintable(const TileKind* kind) const {
    const auto at = paintable_.find(kind);
    // A kind without an entry counts as paintable.
    return at == paintable_.end() || at->second;
}

// Rebuilds the three tables from nothing, so no limit of an earlier mode remains. It reads mode_,
// so the mode has to be set first.
void MapEditController::applyModeTileLimits() {
    limits_.clear();
    minimums_.clear();
    paintable_.clear();
    const auto limit = [this](int32_t c, int32_t min, int32_t max, bool paintable) {
        // Only kinds of the data set get limits: the empty kind of an unknown character keeps none.
        const TileKind* kind = tileKindForChar(kinds_, c, true);
        if (kind != nullptr && kind->symbol == c) {
            setTileLimits(kind, min, max, paintable);
        }
    };
    // Modes 6 and 9 set their own numbers for both kinds in the switch below.
    if (mode_ != 6 && mode_ != 9) {
        limit(tile_chars::kOne, 3, 3, false);
        limit(tile_chars::kTwo, 3, 3, false);
    }
    switch (mode_) {
    case 6:
        limit(tile_chars::kOne, 10, 10, false);
        limit(tile_chars::kTwo, 0, 0, false);
        break;
    case 9:
        limit(tile_chars::kOne, 0, 0, false);
        limit(tile_chars::kTwo, 10, 10, false);
        break;
    case 2:
        limit(tile_chars::kEight, 2, 2, false);
        break;
    case 5:
        limit(tile_chars::kSix, 3, 3, false);
        limit(tile_chars::kSeven, 3, 3, false);
        break;
    case 11:
        limit(tile_chars::kNumbered, 5, 10, false);
        break;
    case 17:
        limit(tile_chars::kEight, 1, 3, false);
        break;
    default:
        break;
    }
    limit(tile_chars::kBlock, 0, 0, false);
    limit(tile_chars::kFour, 0, 50, true);
    for (const int32_t c : {'c', 'd', 'e', 'f'}) {
        limit(c, 2, 2, false);
    }
    limit(tile_chars::kY, 0, 20, false);
}

// The lowest number from 0 to 19 that no tile of the kind holds, or -1 when all are taken: with 0,
// 1 and 3 in use it gives 2. Links beyond that range are ignored, which keeps `used` within
// bounds.
int32_t MapEditController::nextNumberedIndex(const TileKind* kind) const {
    bool used[20] = {};
    for (int32_t i = 0; i < map().cellCount(); ++i) {
        const int32_t link = links_[static_cast<size_t>(i)];
        if (kindAt(i % map().width(), i / map().width()) == kind && link >= 0 && link < 20) {
            used[link] = true;
        }
    }
    for (int32_t i = 0; i < 20; ++i) {
        if (!used[i]) {
            return i;
        }
    }
    return -1;
}

// Closes the gaps between the numbers without changing their order, and returns how many tiles
// changed: 0, 2 and 5 become 0, 1 and 2, which is two changes. The changes join the current undo
// step, so one undo takes back a removal together with the renumbering after it.
int32_t MapEditController::renumberTiles() {
    numberedChanged_ = false;
    constexpr int32_t kNumbers = 20;
    int32_t first[kNumbers];
    for (int32_t n = 0; n < kNumbers; ++n) {
        first[n] = -1;
        // Stops at the first cell in row order; a further tile with the same number keeps it.
        for (int32_t i = 0; i < map().cellCount() && first[n] < 0; ++i) {
            const int32_t column = i % map().width();
            const int32_t row = i / map().width();
            if (symbolAt(column, row) == kNumbered && linkAt(column, row) == n) {
                first[n] = i;
            }
        }
    }
    // The numbers in use, in order, without gaps.
    int32_t packed = 0;
    for (int32_t n = 0; n < kNumbers; ++n) {
        if (first[n] >= 0) {
            // Packing in place works because `packed` never exceeds `n`, so no entry is
            // overwritten before it is read.
            first[packed++] = first[n];
        }
    }
    int32_t changed = 0;
    for (int32_t i = 0; i < packed; ++i) {
        const int32_t column = first[i] % map().width();
        const int32_t row = first[i] / map().width();
        const int32_t old = linkAt(column, row);
        if (symbolAt(column, row) != kNumbered || old == i) {
            continue;
        }
        if (stepIndex_ < 0) {
            beginUndoStep();
        }
        Placement record;
        // Kind and cell are the same before and after; only the link differs, so undo restores the
        // old number and redo the new one.
        record.replaced[0] = {column, row, kindAt(column, row), old};
        record.replacedCount = 1;
        record.column = column;
        record.row = row;
        record.kind = kindAt(column, row);
        record.link = i;
        steps_[static_cast<size_t>(stepIndex_)].push_back(record);
        links_[static_cast<size_t>(first[i])] = i;
        ++changed;
    }
    if (changed > 0) {
        changed_ = true;
    }
    return changed;
}

void MapEditController::beginUndoStep() {
    ++stepIndex_;
    // Steps after the current one are those that redo could replay, and the resize drops them. The
    // clear is for an undone step that still sits at the new index.
    steps_.resize(static_cast<size_t>(stepIndex_ + 1));
    steps_[static_cast<size_t>(stepIndex_)].clear();
}

void MapEditController::endUndoStep() {
    // An edit that placed nothing would otherwise leave a step whose undo changes nothing. A step
    // with records stays the current one, so without a new beginUndoStep later placements join it.
    if (stepIndex_ >= 0 && steps_[static_cast<size_t>(stepIndex_)].empty()) {
        steps_.resize(static_cast<size_t>(stepIndex_));
        --stepIndex_;
    }
}

void MapEditController::clearUndo() {
    steps_.clear();
    stepIndex_ = -1;
}

bool MapEditController::undo() {
    if (stepIndex_ < 0) {
        return false;
    }
    const std::vector<Placement>& step = steps_[static_cast<size_t>(stepIndex_)];
    // Taken back in reverse, since a later placement may have replaced an earlier one of the same
    // step. The new tile is cleared before the old ones return, or the clearing would hit the
    // restored tiles.
    for (auto p = step.rbegin(); p != step.rend(); ++p) {
        clearCell(p->column, p->row);
        if (isLarge(p->kind)) {
            clearCell(p->column + 1, p->row);
            clearCell(p->column, p->row + 1);
            clearCell(p->column + 1, p->row + 1);
        }
        for (int32_t i = p->replacedCount - 1; i >= 0; --i) {
            putTile(p->replaced[i].kind, p->replaced[i].column, p->replaced[i].row, p->replaced[i].link);
        }
    }
    // The step stays in steps_, so redo can replay it until beginUndoStep cuts it off.
    --stepIndex_;
    afterEdit();
    return true;
}

bool MapEditController::redo() {
    if (stepIndex_ + 1 >= static_cast<int32_t>(steps_.size())) {
        return false;
    }
    ++stepIndex_;
    for (const Placement& p : steps_[static_cast<size_t>(stepIndex_)]) {
        // Replayed in the original order without limit or position tests and without a new record.
        putTile(p.kind, p.column, p.row, p.link);
    }
    afterEdit();
    return true;
}

void MapEditController::afterEdit() {
    // Marks come before the recount, so the listener called by recountKinds already finds the new
    // marks.
    markInvalidCells();
    recountKinds();
    changed_ = true;
}

// ---- bad cells ----

void MapEditController::addMark(int32_t i, int32_t code) {
    if (i < 0 || i >= map().cellCount()) {
        return;
    }
    // A cell keeps the first code it is given, and markCode_ the first of the whole run, so the
    // order of the tests in markInvalidCells decides which fault is shown.
    if (markCodes_[static_cast<size_t>(i)] == 0) {
        markCodes_[static_cast<size_t>(i)] = code;
        marks_.push_back(i);
    }
    if (markCode_ == -1) {
        markCode_ = code;
    }
}

void MapEditController::addRelatedCell(int32_t i) {
    if (i >= 0 && i < map().cellCount() && std::find(related_.begin(), related_.end(), i) == related_.end()) {
        related_.push_back(i);
    }
}

int32_t MapEditController::markCodeAt(int32_t i) const {
    return i >= 0 && i < map().cellCount() ? markCodes_[static_cast<size_t>(i)] : 0;
}

bool MapEditController::markInvalidCells() {
    // Only cells listed in marks_ can hold a code, so resetting these is enough.
    for (int32_t i : marks_) {
        markCodes_[static_cast<size_t>(i)] = 0;
    }
    marks_.clear();
    related_.clear();
    markCode_ = -1;
    const int32_t w = map().width();
    const int32_t h = map().height();
    if (w <= 0 || h <= 0) {
        return true;
    }
    const auto markShape = [&](int32_t code) {
        return [this, code](int32_t n, const int32_t* cs, const int32_t* rs) {
            for (int32_t k = 0; k < n; ++k) {
                addMark(index(cs[k], rs[k]), code);
            }
            return true;
        };
    };
    forEachShapeBreak(w, h, [&](int32_t c, int32_t r) { return isWallKind(kindAt(c, r)); }, markShape(kMarkWallShape));
    bool anyW = false;
    for (int32_t i = 0; i < w * h && !anyW; ++i) {
        anyW = symbolAt(i % w, i / w) == kW;
    }
    if (anyW) {
        const auto isW = [&](int32_t c, int32_t r) { return inGrid(c, r) && symbolAt(c, r) == kW; };
        // The outermost rows and columns are left out, so a kW cell on the edge is not marked as
        // alone.
        for (int32_t r = 1; r + 1 < h; ++r) {
            for (int32_t c = 1; c + 1 < w; ++c) {
                if (isW(c, r) && !isW(c - 1, r) && !isW(c + 1, r) && !isW(c, r - 1) && !isW(c, r + 1)) {
                    addMark(index(c, r), kMarkLoneW);
                }
            }
        }
        forEachShapeBreak(w, h, isW, markShape(kMarkWallShape));
    }
    for (int32_t r = 0; r < h; ++r) {
        for (int32_t c = 0; c < w; ++c) {
            const TileKind* kind = kindAt(c, r);
            if (kind != kinds_.empty() && isTileForbiddenAt(kind->symbol, c, r, w, h, mode_)) {
                addMark(index(c, r), kMarkForbidden);
            }
        }
    }
    // Open cells that no start tile reaches.
    std::vector<uint8_t> work(static_cast<size_t>(w * h), 0);
    int32_t starts = 0;
    std::vector<int32_t> stack;
    for (int32_t i = 0; i < w * h; ++i) {
        const TileKind* kind = kindAt(i % w, i / w);
        // In `work`, 0 is an open cell not reached yet, 1 a wall and 2 a reached cell.
        work[static_cast<size_t>(i)] = isWallKind(kind) ? 1 : 0;
        const int32_t s = kind->symbol;
        if (s == kOne || s == kTwo) {
            ++starts;
        }
        // The fill also starts from blocks, paired tiles and covered cells, but only kOne and kTwo
        // count in `starts`.
        if (isBlockChar(s) || isPairedChar(s) || s == kOne || s == kTwo || parts_[static_cast<size_t>(i)] != -1) {
            stack.push_back(i);
        }
    }
    // A start cell that is a wall (the block's anchor) reaches nothing of its own, as in the save check.
    std::vector<int32_t> seeds = stack;
    stack.clear();
    for (int32_t seed : seeds) {
        stack.push_back(seed);
        while (!stack.empty()) {
            const int32_t i = stack.back();
            stack.pop_back();
            // Stops at walls and at cells reached before. A cell can be on the stack more than
            // once, so this test is also what makes the loop end.
            if (work[static_cast<size_t>(i)] != 0) {
                continue;
            }
            work[static_cast<size_t>(i)] = 2;
            const int32_t x = i % w;
            const int32_t y = i / w;
            if (x > 0) stack.push_back(i - 1);
            if (x + 1 < w) stack.push_back(i + 1);
            if (y > 0) stack.push_back(i - w);
            if (y + 1 < h) stack.push_back(i + w);
        }
    }
    const bool anyReached = std::find(work.begin(), work.end(), 2) != work.end();
    const bool anyOpen = std::find(work.begin(), work.end(), 0) != work.end();
    // On a blank map nothing is reached and there is no start tile; without these conditions all
    // of its cells would be marked.
    if (anyReached && anyOpen && starts > 0) {
        for (int32_t i = 0; i < w * h; ++i) {
            if (work[static_cast<size_t>(i)] == 0) {
                addMark(i, kMarkUnreachable);
            }
        }
    }
    if (mode_ == 17) {
        std::vector<uint8_t> counted(static_cast<size_t>(w * h), 0);
        for (int32_t i = 0; i < w * h; ++i) {
            if (symbolAt(i % w, i / w) != kEight) {
                continue;
            }
            for (int32_t dy = -4; dy <= 4; ++dy) {
                for (int32_t dx = -4; dx <= 4; ++dx) {
                    const int32_t x = i % w + dx;
                    const int32_t y = i / w + dy;
                    if (x <= 0 || y <= 0 || x >= w - 1 || y >= h - 1) {
                        continue;
                    }
                    const int32_t j = index(x, y);
                    // The area of a tile is the cells with dx * dx + dy * dy up to 12: 4 * 12 = 48
                    // has root 6, while 4 * 13 = 52 has root 7. A cell met a second time lies in
                    // two areas and is marked. Two tiles 6 apart in a row share the cells 3 from
                    // each; 7 apart they share none.
                    if (isqrt(4 * dy * dy + 4 * dx * dx) < 7) {
                        if (counted[static_cast<size_t>(j)] != 0) {
                            addMark(j, kMarkForbidden);
                        }
                        counted[static_cast<size_t>(j)] = 1;
                    }
                    const int32_t s = symbolAt(x, y);
                    // This range is not centred on the tile: with dy = 0, both dx = -4 and dx = 3
                    // give 49 + 1 = 50, root 7, and count, while dx = 4 gives 82, root 9, and does
                    // not.
                    if (isqrt((2 * dy + 1) * (2 * dy + 1) + (2 * dx + 1) * (2 * dx + 1)) <= 7 &&
                        (isBlockChar(s) || isPairedChar(s))) {
                        addMark(j, kMarkForbidden);
                    }
                }
            }
        }
    }
    if (mode_ == 2) {
        bool upperSeen = false;
        bool lowerSeen = false;
        for (int32_t c = 0; c < w; ++c) {
            for (int32_t r = 0; r < h; ++r) {
                if (symbolAt(c, r) != kEight) {
                    continue;
                }
                // The upper and lower part may hold one such tile each; with 33 rows the lower
                // part starts at row 18. The scan runs column by column, so the leftmost tile of a
                // part is the accepted one.
                bool& seen = r >= h / 2 + 2 ? lowerSeen : upperSeen;
                if (seen) {
                    addMark(index(c, r), kMarkSecondEight);
                    continue;
                }
                seen = true;
                // Going on to the next cell here means the four neighbours examined below are
                // inside the grid.
                if (c == 0 || r == 0 || c == w - 1 || r == h - 1) {
                    addMark(index(c, r), kMarkForbidden);
                    continue;
                }
                const int32_t around[4][2] = {{c - 1, r}, {c + 1, r}, {c, r - 1}, {c, r + 1}};
                for (const auto& n : around) {
                    if (isWallKind(kindAt(n[0], n[1]))) {
                        addMark(index(n[0], n[1]), kMarkWallShape);
                        addMark(index(c, r), kMarkWallShape);
                    }
                }
            }
        }
    }
    if (mode_ == 9) {
        for (int32_t r = 0; r < h; ++r) {
            for (int32_t c = 0; c < w; ++c) {
                if (symbolAt(c, r) != kTwo) {
                    continue;
                }
                if (c < w - 2 && kindAt(c + 1, r) == kinds_.empty() && symbolAt(c + 2, r) == kTwo) {
                    // A pair is two kTwo tiles with one empty cell between them. With the loop's
                    // own step this passes the whole pair: tiles in columns 4 and 6 continue at
                    // column 7, so a third one in column 8 is left unpaired.
                    c += 2;
                    continue;
                }
                addMark(index(c, r), kMarkUnpairedTwo);
                if (c < w - 2) {
                    // Related cells are the places two columns away where a partner would complete
                    // the pair. They are not marks and do not affect the result.
                    addRelatedCell(index(c + 2, r));
                }
                if (c > 2) {
                    addRelatedCell(index(c - 2, r));
                }
            }
        }
    }
    return marks_.empty();
}

} // namespace ql
