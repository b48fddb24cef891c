#pragma once

#include <cstdint>
#include <vector>

// The visual variants of data table 52 as the screens and reward views look them up: the variant of a
// row, the variants of an owner, and the order in which variant lists are shown.
//
// Column roles of a table-52 row (the data set's layout): the owner row is its item (Item, table 29),
// the linked row its character (Character, table 16), the kind its category (Keyword2), the two ordering
// columns Int1 (also the group column that deliveries match) and the rarity code (Keyword1), the two
// flags Flag1 and Flag2, the usable flag Flag3, and the row list its Table53Rows.

namespace ql {

class GameData;

const GameData* table52OwnerRow(const GameData* variant);
const GameData* table52LinkedRow(const GameData* variant);
// The row is in the variant's row list (false for an empty list or a row of another table).
bool table52IsListed(const GameData* variant, const GameData* row);
// The first variant (table order) whose owner is row and whose second flag is set; else the first with
// the first flag set and no linked row; null when neither exists.
const GameData* findTable52VariantByOwner(const GameData* row);
// The same search by the linked row.
const GameData* findTable52VariantByLinkedRow(const GameData* row);
// The first variant that, for kind 4, has kind 0 and the owner, or whose kind is kind with the first flag
// set and no linked row; else the first variant without a linked row; null for an empty table.
const GameData* findTable52VariantOfKind(int32_t kind, const GameData* owner);
// Appends the variants of the owner in table order (only the usable ones; nothing for a null owner).
void collectTable52Variants(const GameData* owner, std::vector<const GameData*>& out);
void collectUsableTable52Variants(const GameData* owner, std::vector<const GameData*>& out);
// Whether a comes before b: variants with a linked row first, different linked rows by their rarity, then
// the first and second ordering columns and the row index ascending.
bool compareTable52Variants(const GameData* a, const GameData* b);
// The order of a screen's variant list with a preferred row p (null: none): a variant before an entry
// without one (null), then a variant linked to p before one that is not, then compareTable52Variants.
bool compareTable52VariantsPreferring(const GameData* a, const GameData* b, const GameData* preferred);
// Sorts the entries (null for an entry without a variant) in that order; entries the order does not tell
// apart keep their places.
void sortTable52Variants(std::vector<const GameData*>& variants, const GameData* preferred);

} // namespace ql
