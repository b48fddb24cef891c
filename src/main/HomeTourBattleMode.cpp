/*
 * Fills a battle mode panel for each of two table rows and prints the texts read back from the
 * panel's own fields, so the line shows what a player would see and not the row's raw contents.
 */
#include "main/HomeTourBattleMode.h"

#include <string>

#include "data/rows/Table48Data.h"
#include "main/HomeTourLine.h"
#include "ui/BattleModePanel.h"
#include "ui/MovieClip.h"
#include "ui/TextField.h"

namespace {

// Returns a copy of the text, which outlives the panel; a missing clip or field gives a visible
// placeholder.
std::string modeTourText(const ql::BattleModePanel& panel, const char* name) {
    ql::TextField* field = panel.getClip() != nullptr ? panel.getClip()->findTextField(name) : nullptr;
    return field != nullptr ? field->getText().c_str() : "(no field)";
}

// "<row>: "name", "description"" as the panel shows the mode of that kind to the local team.
std::string modeTourShown(const char* rowName, int kind, int localTeam) {
    const ql::Table48Data* row = ql::findInTable48(ql::String(rowName), nullptr);
    if (row == nullptr) {
        return std::string(rowName) + ": no table-48 row";
    }
    // The texts go into the info before build, which takes the finished info.
    ql::BattleModeInfo info;
    info.kind = kind;
    info.localTeam = localTeam;
    ql::setModeTexts(info, row);
    ql::BattleModePanel panel;
    panel.build(info);
    return std::string(rowName) + ": \"" + modeTourText(panel, ql::BattleModePanel::kModeName) + "\", \"" +
           modeTourText(panel, ql::BattleModePanel::kModeDescription) + "\"";
}

} // namespace

// Local teams count from 0, so the 1 passed for the team battle is the second team.
void runHomeTourBattleMode(double seconds) {
    printHomeTourLine(seconds, "battle mode panel from table 48: %s. seen by the second team, %s",
                      modeTourShown("duel", 8, 0).c_str(), modeTourShown("team_battle", 2, 1).c_str());
}
