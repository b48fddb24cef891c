#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// The visual rows of table 52 a card or a battle object is shown with, and the card's visual record.
//
// A visual row's roles here: its kind is its category (Keyword2), its owner the owner row of the table's
// lookups (`table52OwnerRow`: the item it belongs to; none for a row any card may show) and its flag Flag1
// (the row is the kind's default).

namespace ql {

class GameButton;
class GameData;
class MovieClip;
class PartsAnimator;

// What the search reads of one visual row.
struct VisualRowFacts {
    int32_t kind = 0;
    const GameData* owner = nullptr;
    bool flag = false;
};

// The search over rows in table order; the index of the row found, -1 for none:
// - with ownFirst and kind 1, the first row of kind 0 whose owner is `owner` is taken at once (for a null
//   owner that row also needs its flag);
// - otherwise the last row of `kind` with the flag and no owner; until one is seen the first row without
//   an owner stands in; -1 when every row has an owner.
int32_t findVisualRowIndex(const std::vector<VisualRowFacts>& rows, int32_t kind, const GameData* owner,
                           bool ownFirst);

// The same over the rows of table 52 (null for none, or without the table).
const GameData* findVisualRow(int32_t kind, const GameData* row, bool ownFirst);

// The visual row of `row` for `kind` among the table-52 rows the player owns (the home model's list): the
// first of them of that kind whose owner is `row`; null when none is.
const GameData* findOwnedVisualRow(const std::vector<const GameData*>& owned, const GameData* row, int32_t kind);

// The visual row a card of `row` shows (kind 1): the first owned row of the card's row, else
// findVisualRow (4, row, true); null when neither finds one.
const GameData* cardVisualRow(const GameData* row, const std::vector<const GameData*>& owned);

// Replaces the card's visual record: the old one goes, the visual row of the card's data row and kind 1
// is looked up (first among the owned rows, else findVisualRow (4, row, true)) and a new record is built
// on the card's clip, playing its show animation. The new record, or null when the card has no clip or
// no visual row is found (the old one is gone all the same).
PartsAnimator* showCardVisual(GameButton& card, const GameData* row, const std::vector<const GameData*>& owned);

// The clip of a row's linked table-52 row: the first row of table 52 (table order) that names `row` as its
// character or its item and whose second flag is clear, made from its clip file and export. Null when no
// row links to it or its clip cannot be made. Callers show it at its last frame.
std::unique_ptr<MovieClip> createClipForLinkedTable52Row(const GameData* row);
// The clip a table-52 row names (null for none, a row of another table or a clip that cannot be made).
std::unique_ptr<MovieClip> createTable52Clip(const GameData* row);

} // namespace ql
