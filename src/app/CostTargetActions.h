#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "app/HomeShortcuts.h"

// What the home screens do with the cost entry list (the characters the player works towards): the
// target popup and its details and progress popups, the group an entry belongs to, and the milestone
// notice. Every operation reads the running home mode's logic (or the home given) and changes the model
// only by queuing commands with it. Without a cost list, or without a selected entry where one is needed,
// an operation does nothing but a debug line. Main thread only.

namespace ql {

class Command;
class GameData;
class HomeMode;
class Popup;
class TargetPopup;
struct HomeSelections;
struct SelectionChoice;

namespace cost_target {
// The percents of a target's progress at which the home announces a milestone when table 9 does not give
// them.
constexpr int32_t kMilestones[] = {25, 50, 75};
// The table-9 setting holding how many collectable characters the player owns before milestones show
// (IntValue) and the milestone percents (IntValues).
constexpr const char kMilestoneOwnedSetting[] = "TargetMilestoneOwnedCount";
} // namespace cost_target

// The home given, else the running one.
HomeMode* resolveHome(HomeMode* home);
const HomeMode* resolveHome(const HomeMode* home);
// The home's cost entry list (null without a home or list).
const HomeSelections* currentCostList(const HomeMode* home = nullptr);
// Queues the command with the home (the running one for null); false without a home or when refused.
bool queueHomeCommand(std::unique_ptr<Command> command, HomeMode* home = nullptr);

// Opens the target popup over the list's current target group (rebuilt from the list). False without a
// list, or when a target popup is open already.
bool openTargetPopup(HomeMode* home = nullptr);
// The details of the selected entry (it needs a row). False without one.
bool openTargetDetailsPopup(HomeMode* home = nullptr);
// The progress popup of the selected entry in the mode (made by the screens' maker; false without it).
bool openTargetProgressPopup(int mode, HomeMode* home = nullptr, bool force = false);
// Empties out, then appends the list's entries of the group (nothing without a list).
void collectCurrentGroup(int32_t group, std::vector<SelectionChoice*>& out, const HomeMode* home = nullptr);
// With the row's cost entry: the target popup shows the entries of its group, the row's entry current
// (opened when it is not open). False without a list or an entry for the row.
bool showTargetGroup(const GameData* row, HomeMode* home = nullptr);
// Brings the view's list up to date with the group of its current entry: when the current entry has no
// row or its row is not selected, and the counts, rows and classes all still match, the view refreshes in
// place (true); otherwise it is rebuilt (false).
bool refreshTargetList(TargetPopup& view, const HomeMode* home = nullptr);
// The milestone check of the target the view shows (see the definition); the popup that announces a
// milestone passed since the view last showed the target (the top popup, or the details popup opened
// for it), else null after the view shows the target's row and percent.
Popup* checkMilestone(TargetPopup& view, HomeMode* home = nullptr);
// The percent of the entry's progress towards its adjusted price (0 for a price of 0).
int32_t targetPercent(const SelectionChoice& entry, const HomeSelections& list);
// The selection popup opens when the list needs a selection and no blocking popup is on top; whether it
// opened.
bool runTargetPopupCheck(HomeMode* home = nullptr);
// Kind 154 in the popup kind registry (the details, 160, and the progress popup, 161, are the screens').
void registerCostTargetPopupKinds();

} // namespace ql
