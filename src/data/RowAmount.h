#pragma once

#include <cstdint>

// An amount of something named by a data row: a resource and how much of it. Lists of these are built by
// the rows of tables 21 and 22 from their texts and kept by the player state; the network side reads and
// writes them too.

namespace ql {

class GameData;

struct RowAmount {
    RowAmount() = default;
    RowAmount(GameData* row, int32_t amount) : amount(amount), row(row) {}

    // Back to (0, none, -1).
    void reset() {
        amount = 0;
        row = nullptr;
        index = -1;
    }

    int32_t amount = 0;
    GameData* row = nullptr; // not owned; null when the name was not found
    int32_t index = -1;
};

} // namespace ql
