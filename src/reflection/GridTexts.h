#pragma once

// The fixed texts of the value grid and the integer grid, kept in one place.

namespace ql::grid_texts {

// Out-of-range access in edge mode 0 (reportError): the x or the y coordinate, then both.
inline constexpr const char kReadOutsideX[] = "Grid read outside the columns: x %d (y %d)";
inline constexpr const char kReadOutsideY[] = "Grid read outside the rows: y %d (x %d)";
inline constexpr const char kWriteOutsideX[] = "Grid write outside the columns: x %d (y %d)";
inline constexpr const char kWriteOutsideY[] = "Grid write outside the rows: y %d (x %d)";

// Sizes (reportError).
inline constexpr const char kBadSize[] = "Grid size %lld x %lld refused (at most %d cells, no negative side)";
inline constexpr const char kCellCountMismatch[] = "Grid of %d x %d given %d cells: padded with 0 or cut to fit";
inline constexpr const char kBadMargins[] = "Grid margins %d, %d, %d, %d refused (no negative margin)";

// Blits (reportError).
inline constexpr const char kBlitNoSource[] = "Grid blit without a source grid";
inline constexpr const char kBlitNoTarget[] = "Grid blit without a target grid";

// Text form: one cell, and the end of a row.
inline constexpr const char kCellFormat[] = "%lld ";
inline constexpr const char kRowEnd[] = "\n";

// JSON keys of the value grid.
inline constexpr const char kJsonWidth[] = "width";
inline constexpr const char kJsonHeight[] = "height";
inline constexpr const char kJsonData[] = "data";
inline constexpr const char kJsonLeft[] = "left";
inline constexpr const char kJsonRight[] = "right";
inline constexpr const char kJsonTop[] = "top";
inline constexpr const char kJsonBottom[] = "bottom";

// Field names of the visited form (both grids).
inline constexpr const char kFieldWidth[] = "width";
inline constexpr const char kFieldHeight[] = "height";
inline constexpr const char kFieldEdgeMode[] = "edgeMode";
inline constexpr const char kFieldCells[] = "cells";

} // namespace ql::grid_texts
