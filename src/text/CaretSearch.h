#pragma once

#include <cstdint>

// Finding a caret's x on a laid-out line from the line's caret positions.

namespace ql {

// One caret position of a line: a character index, its offset along the line and whether it is the
// character's leading edge.
struct CaretOffset {
    int32_t index = 0;
    float offset = 0;
    int32_t leadingEdge = 0;
};

struct CaretSearch {
    int32_t target = 0;
    float exactOffset = 0;
    float fallbackOffset = 0;
    bool found = false;
    bool atLineEnd = false; // the target is the line's end: a trailing edge there counts too
    int32_t largestTrailing = 0;
};

// Called once per caret position in the line's order: the target's leading edge (any edge at the line's
// end) gives the exact offset; the trailing edge of the furthest character seen is kept as the fallback.
inline void matchCaretOffset(const CaretOffset& caret, CaretSearch& search) {
    if (search.found) return;
    if (caret.index == search.target && (caret.leadingEdge != 0 || search.atLineEnd)) {
        search.exactOffset = caret.offset;
        search.found = true;
    }
    if (caret.index > search.largestTrailing && caret.leadingEdge == 0) {
        search.largestTrailing = caret.index;
        search.fallbackOffset = caret.offset;
    }
}

} // namespace ql
