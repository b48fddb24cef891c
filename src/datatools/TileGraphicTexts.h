#pragma once

// The fixed texts of the arena tile graphics, kept in one place.
//
// A tile graphic is an export of tileClipFile named prefix + KindName + piece suffix + tileExportTail,
// for example "winter_Grass_8F_tile": the map's graphic prefix, the tile kind's KindName, "_" and the two
// hexadecimal digits of the piece, and the tail. The special kind (specialTileKindName) is drawn from one
// of its own exports, chosen by the start of its Text9.

namespace ql::tile_texts {

inline constexpr const char tileClipFile[] = "tiles.qc";
inline constexpr const char tileExportTail[] = "_tile";
// The piece suffix: this text followed by the piece's label (two upper-case hexadecimal digits).
inline constexpr const char kTilePieceSuffixStart[] = "_";

inline constexpr const char specialTileKindName[] = "Water";
inline constexpr const char specialTilePrefix1[] = "deep";
inline constexpr const char specialTilePrefix2[] = "shallow";
inline constexpr const char specialTilePrefix3[] = "river";
inline constexpr const char specialTileExport1[] = "water_deep";
inline constexpr const char specialTileExport1Alt[] = "water_deep_alt";
inline constexpr const char specialTileExport2[] = "water_shallow";
inline constexpr const char specialTileExport3[] = "water_river";

inline constexpr const char kCellOutsideGrid[] = "Tiles: cell (%d, %d) lies outside the %d x %d layout";

} // namespace ql::tile_texts
