#pragma once

#include <cstdint>

// Placing the rows of tables 52 and 68 at positions of the progress's row set (the excluded-row set,
// HomeSettings::rowPairLists). A placed entry carries its position as the detail pair {kPositionKey,
// position}; an entry without that pair is in the set but not placed.
//
// Positions are counted per owner: the rows of one character share that character's positions 0 ..
// kFixedPositions - 1; the rows without a character share the fixed positions and one more per cached row
// the player holds (positions kFixedPositions .. kFixedPositions + cached count - 1).

namespace ql {

class GameData;
class HomeSettings;
class PlayerState;

namespace row_set {

constexpr int32_t kPositionKey = 0;
constexpr int32_t kFixedPositions = 6;
constexpr int32_t kNoPosition = -1;

// The character a table-52 or table-68 row belongs to (null for other rows and rows without one).
const GameData* ownerRowOf(const GameData* row);
// The group column of a table-52 or table-68 row (Int1); -1 for other rows. A row of group -1 is free:
// every player may place it without holding it in the set.
int32_t indexColumnOf(const GameData* row);
// A row of table 52 or 68 whose index column is -1.
bool isFreeRow(const GameData* row);
// One past the last position allowed for the row (0 for a null row or one outside tables 52 and 68).
int32_t positionLimit(const PlayerState* player, const GameData* row);
bool isPositionAllowed(const PlayerState* player, const GameData* row, int32_t position);

} // namespace row_set

// Places rows at positions of one progress's row set.
class RowSetPlacement {
public:
    explicit RowSetPlacement(HomeSettings& progress) : progress_(progress) {}

    // The position of the row, kNoPosition when it is not placed or not in the set.
    static int32_t positionOf(const HomeSettings& progress, const GameData* row);
    // The row placed at position among the rows of owner (null owner: the rows without a character).
    static const GameData* rowAt(const HomeSettings& progress, const GameData* owner, int32_t position);

    // Places row at position (kNoPosition takes it off its position). The row of the same owner that held
    // the position takes the row's old position (none when the row had none). A row not yet in the set
    // joins it. Nothing for a null row.
    void place(const GameData* row, int32_t position);

private:
    HomeSettings& progress_;
};

} // namespace ql
