#pragma once

#include <memory>

#include "ui/CheckButton.h"

// A row's view with a check button that shows whether the player has the row's state flag: it listens to
// the home's progress record and refreshes the check on every change, until it goes (or its home does).
// Main thread only.

namespace ql {

class GameData;
class HomeMode;
class HomeProgressRecord;

class RowCheckView {
public:
    RowCheckView(const GameData* row, HomeMode& home);
    ~RowCheckView();
    RowCheckView(const RowCheckView&) = delete;
    RowCheckView& operator=(const RowCheckView&) = delete;

    // The check shows PlayerState::hasStateFlag of the row (unchecked without a player).
    void refreshRowCheck();
    CheckButton& check() { return check_; }
    const GameData* row() const { return row_; }

private:
    const GameData* row_;
    HomeMode& home_;
    HomeProgressRecord* record_;
    std::weak_ptr<const void> recordHome_;
    CheckButton check_;
};

} // namespace ql
