#pragma once

#include "ui/Popup.h"

// A popup that takes a data row the player chose in another popup (the row picker hands its chosen rows to
// the open strip browser and the open indexed popup). A popup that takes rows answers the interface query
// for kPopupInterface with itself as an IChosenRowTaker. Main thread only.

namespace ql {

class GameData;

class IChosenRowTaker {
public:
    static constexpr PopupInterfaceTag kPopupInterface{"chosen_row_taker"};
    virtual ~IChosenRowTaker() = default;
    // The row the player chose (it outlives the call: rows belong to the data tables).
    virtual void takeChosenRow(const GameData& row) = 0;
};

} // namespace ql
