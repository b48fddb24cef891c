#pragma once

// The row classes of the purchase offers (table 2), the clip rows (52, 53, 68), the reward rows (39), the
// rows with single references (12, 36, 41, 43, 59, 65, 76), with lists (22, 49, 51, 54, 56, 62, 66, 69,
// 70), with value members (14, 25, 46, 58, 64, 71, 75) and the cell-only rows (8, 11, 26, 30, 40, 57, 60,
// 61, 63, 67, 72, 74). Tables 13, 19 and 55 keep plain GameData rows.

namespace ql {

// Registers those classes with the RowFactory (once, at start-up, before the tables load).
void registerListRowClasses();

} // namespace ql
