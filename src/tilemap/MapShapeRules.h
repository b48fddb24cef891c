/*
 * Searches a grid for set cells that nearly join, or that stop one cell short of the border, and
 * passes the matches to a callback. Eight passes run in a fixed order, each with its own small
 * window, so one cell can turn up in several matches. Both callbacks come from the caller: isSet
 * is asked just for coordinates inside the grid, and found decides whether the walk goes on.
 */
#pragma once

#include <cstdint>

// The wall shape rules shared by the map checker and the editor's marking of bad cells: every match of a
// pattern over the cells for which `isSet` (column, row) holds is handed to `found` (cell count, columns,
// rows); `found` returns false to stop the walk. Returns whether anything matched.

namespace ql {

template <typename IsSet, typename Found>
bool forEachShapeBreak(int32_t w, int32_t h, IsSet isSet, Found found) {
    bool any = false;
    // Records the match before asking found, so a walk stopped at its first match still returns
    // true. The arrays are locals of the calling block: found has to copy what it wants to keep.
    const auto hit = [&](int32_t n, const int32_t* cs, const int32_t* rs) {
        any = true;
        return found(n, cs, rs);
    };
    // With a single column, w - 2 would be -1. For w = 10 the pairs are columns 0 and 1, then 9
    // and 8, the empty border cell first.
    if (w >= 2) {
        for (int32_t r = 0; r < h; ++r) {
            if (!isSet(0, r) && isSet(1, r)) {
                const int32_t cs[] = {0, 1}, rs[] = {r, r};
                if (!hit(2, cs, rs)) return true;
            }
            if (!isSet(w - 1, r) && isSet(w - 2, r)) {
                const int32_t cs[] = {w - 1, w - 2}, rs[] = {r, r};
                if (!hit(2, cs, rs)) return true;
            }
        }
    }
    if (h >= 2) {
        for (int32_t c = 0; c < w; ++c) {
            if (!isSet(c, 0) && isSet(c, 1)) {
                const int32_t cs[] = {c, c}, rs[] = {0, 1};
                if (!hit(2, cs, rs)) return true;
            }
            if (!isSet(c, h - 1) && isSet(c, h - 2)) {
                const int32_t cs[] = {c, c}, rs[] = {h - 1, h - 2};
                if (!hit(2, cs, rs)) return true;
            }
        }
    }
    for (int32_t r = 0; r + 1 < h; ++r) {
        for (int32_t c = 0; c + 1 < w; ++c) {
            const bool a = isSet(c, r), b = isSet(c + 1, r), d = isSet(c, r + 1), e = isSet(c + 1, r + 1);
            // Exactly one diagonal of the 2 x 2 block is set, so its two cells touch at a corner
            // only.
            if ((a && e && !b && !d) || (b && d && !a && !e)) {
                const int32_t cs[] = {c, c + 1, c, c + 1}, rs[] = {r, r, r + 1, r + 1};
                if (!hit(4, cs, rs)) return true;
            }
        }
    }
    for (int32_t r = 0; r < h; ++r) {
        for (int32_t c = 0; c + 2 < w; ++c) {
            if (isSet(c, r) && !isSet(c + 1, r) && isSet(c + 2, r)) {
                const int32_t cs[] = {c, c + 1, c + 2}, rs[] = {r, r, r};
                if (!hit(3, cs, rs)) return true;
            }
        }
    }
    for (int32_t r = 0; r + 1 < h; ++r) {
        for (int32_t c = 0; c + 2 < w; ++c) {
            if (isSet(c + 1, r) || isSet(c + 1, r + 1)) {
                continue;
            }
            if ((isSet(c, r) && isSet(c + 2, r + 1)) || (isSet(c + 2, r) && isSet(c, r + 1))) {
                // If both diagonals match, the one from the upper left wins and the window yields
                // one hit. The set cells come first, upper then lower, then the empty middle
                // column.
                const bool first = isSet(c, r) && isSet(c + 2, r + 1);
                const int32_t cs[] = {first ? c : c + 2, first ? c + 2 : c, c + 1, c + 1}, rs[] = {r, r + 1, r, r + 1};
                if (!hit(4, cs, rs)) return true;
            }
        }
    }
    for (int32_t r = 0; r + 2 < h; ++r) {
        for (int32_t c = 0; c + 2 < w; ++c) {
            // The centre and its four direct neighbours must be empty. With c = r = 0, set cells
            // (0,0) and (2,2) are listed first, then (1,1), (1,0), (0,1), (2,1) and (1,2).
            if (isSet(c + 1, r + 1) || isSet(c + 1, r) || isSet(c, r + 1) || isSet(c + 2, r + 1) || isSet(c + 1, r + 2)) {
                continue;
            }
            const bool first = isSet(c, r) && isSet(c + 2, r + 2);
            if (first || (isSet(c + 2, r) && isSet(c, r + 2))) {
                const int32_t cs[] = {first ? c : c + 2, first ? c + 2 : c, c + 1, c + 1, c, c + 2, c + 1};
                const int32_t rs[] = {r, r + 2, r + 1, r, r + 1, r + 1, r + 2};
                if (!hit(7, cs, rs)) return true;
            }
        }
    }
    for (int32_t c = 0; c < w; ++c) {
        for (int32_t r = 0; r + 2 < h; ++r) {
            if (isSet(c, r) && !isSet(c, r + 1) && isSet(c, r + 2)) {
                const int32_t cs[] = {c, c, c}, rs[] = {r, r + 1, r + 2};
                if (!hit(3, cs, rs)) return true;
            }
        }
    }
    for (int32_t r = 0; r + 2 < h; ++r) {
        for (int32_t c = 0; c + 1 < w; ++c) {
            // The upright counterpart of the 3 x 2 pass: an empty middle row separates set cells
            // one column and two rows apart.
            if (isSet(c, r + 1) || isSet(c + 1, r + 1)) {
                continue;
            }
            const bool first = isSet(c, r) && isSet(c + 1, r + 2);
            if (first || (isSet(c + 1, r) && isSet(c, r + 2))) {
                const int32_t cs[] = {first ? c : c + 1, first ? c + 1 : c, c, c + 1}, rs[] = {r, r + 2, r + 1, r + 1};
                if (!hit(4, cs, rs)) return true;
            }
        }
    }
    return any;
}

} // namespace ql
