#pragma once

#include <cstdint>
#include <memory>

#include "core/String.h"

// Typed readers of one cell of a data row's first line, by column name, for the screens: a column the
// row's table lacks (or a detached row) reads as false, 0, 0.0 or the shared empty String, quietly. And the
// few row operations the screens share: the percentage column as a fraction, the row's description, and
// the threshold card of a row.

namespace ql {

class Button;
class GameData;
class MovieClip;
class Table73Data;

bool rowBool(const GameData* row, const char* column);
int32_t rowInt(const GameData* row, const char* column);
// The integer cell times 0.01.
float rowPercent(const GameData* row, const char* column);
const String& rowText(const GameData* row, const char* column);
// Element `index` of an array column (CsvRow::getIntAt / getStringAt: a read past the column's values is
// reported and gives the default); 0 or the empty String for a missing column or row.
int32_t rowIntAt(const GameData* row, const char* column, int index);
const String& rowTextAt(const GameData* row, const char* column, int index);

// A percentage column as a fraction with its step (0.01).
struct RowPercent {
    float fraction = 0.0f;
    float step = 0.01f;
};
RowPercent getRowPercentValue(const GameData* row, const char* column);

// What a screen keeps for a row while it shows it (a card, a view); not owned. Kept by the row's GlobalId,
// so a reload of the tables finds the object under the same row; null until set (and for a null row).
class RowScreenObject {
public:
    virtual ~RowScreenObject() = default;
};
RowScreenObject* getRowObject(const GameData* row);
// A null object forgets the row's entry.
void setRowObject(const GameData* row, RowScreenObject* object);

// "name (id N, export E)" for logs, E the row's clip export; "(no row)" for null.
String describeRow(const GameData* row);

// A row card: the card clip scaled by the table-73 row's first int as a percentage (100 when it has
// none), its name field showing the row's name (mode 1: the fixed locked text), and `button` (made once)
// on the card. The button.
inline constexpr const char kRowCardNameField[] = "name";
inline constexpr const char kRowCardLockedKey[] = "card.locked";
Button* fillRowCard(MovieClip& card, const Table73Data& level, const GameData& row, std::unique_ptr<Button>& button,
                    int mode);
// The named instance of `clip` as the card of the table-73 row at or below `value`: hidden (null) when
// there is none or its threshold is at most 1; else shown and filled (mode 1 when `locked`).
Button* fillThresholdCard(bool locked, MovieClip& clip, const char* instance, const GameData& row, int32_t value,
                          std::unique_ptr<Button>& button);

} // namespace ql
