#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Decides whether a map text is a playable arena for a tile set and game mode, answering with one result
// code, and repairs the faults that can be repaired (wrong characters, tiles in forbidden places,
// misplaced corner tiles).
//
// A map text is lines ended by '\n': the header number (must be 0), the width, the height, then one line
// of `width` characters per row, top row first; lines after the rows (numbered tiles, options) are not
// checked. Texts come from other players: sizes are capped (kMaxMapSide, kMaxMapCells) and nothing is
// allocated before the sizes are known to fit.

namespace ql {

class TileKindSet;
class Table47Data;

enum MapCheckResult : int32_t {
    kMapValid = 0,
    kMapNoText = 1,
    kMapBadHeader = 2,
    kMapWrongSize = 3,
    kMapBadRowLength = 4,
    kMapCharNotAllowed = 5,
    kMapEmpty = 6,
    kMapWrongTeamCount = 7,
    kMapTileForbiddenHere = 8,
    kMapBadShape = 9,
    kMapNoOpenCell = 10,
    kMapUnreachableCell = 11,
    kMapBadEightTiles = 12,
    kMapModeNotCheckable = 13,
    kMapBadPairCount = 14,
    kMapBadCornerTile = 15,
    kMapBadNumberedCount = 16,
    kMapEightTooClose = 17,
};

// Longest map text accepted (every larger text is refused before it is looked at).
constexpr size_t kMaxMapTextLength = 64 * 1024;

// The result code for the text (null: no text) against the required width and height.
int32_t checkMapText(const std::string_view* text, int32_t requiredWidth, int32_t requiredHeight, int32_t mode,
                     bool requireNonEmpty, const TileKindSet& kinds);
// The same with the size of a tile-set row (a null row requires the size 0 x 0, which no text has).
int32_t checkMapText(const std::string_view* text, const Table47Data* tileSet, int32_t mode, bool requireNonEmpty,
                     const TileKindSet& kinds);

// The text with the fault of result code `code` repaired (codes 5, 8 and 15), or nothing when the code
// cannot be repaired or the text is not a grid. Lines after the rows are kept as they are.
std::optional<std::string> normalizeMapText(std::string_view text, int32_t code, int32_t mode,
                                            const TileKindSet& kinds);

// Checks and repairs the text as the editor does before using or sending it: up to four repairs.
// Returns the final code; `repaired` holds the text the code belongs to.
int32_t checkAndRepairMapText(std::string_view text, int32_t requiredWidth, int32_t requiredHeight, int32_t mode,
                              bool requireNonEmpty, const TileKindSet& kinds, std::string& repaired,
                              int32_t* repairs = nullptr);

// Decimal int of the whole field (optional '-'); false for anything else or a value beyond int range.
bool parseMapNumber(std::string_view field, int32_t& value);

} // namespace ql
