#pragma once

#include <cstdint>

// Where the home goes back to when the player returns from a row view: the popup to reopen (its type),
// the row it showed, the offer's index and one more value. The screens that open a row view from a popup
// set it; the home reads it as the player comes back. Main thread only.

namespace ql {

class GameData;

struct PopupReturnPoint {
    // Types the screens set: the character popup (with the selected skin), the character pages and the
    // offer pages (each with the character's default skin row).
    static constexpr int32_t kNone = -1;
    static constexpr int32_t kCharacterPopup = 2;
    static constexpr int32_t kCharacterPages = 9;
    static constexpr int32_t kOfferPages = 12;

    int32_t type = kNone;
    const GameData* row = nullptr; // not owned
    int32_t offerIndex = -1;
    int32_t extra = 0;

    // The process-wide record.
    static PopupReturnPoint& current();
    // Writes the four fields of the record.
    static void set(int32_t type, const GameData* row, int32_t offerIndex, int32_t extra);
    // Back to no return point.
    static void clear() { current() = PopupReturnPoint(); }
};

} // namespace ql
