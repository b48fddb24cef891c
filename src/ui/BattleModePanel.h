#pragma once

#include <memory>
#include <vector>

#include "core/String.h"
#include "ui/ClipWidget.h"

// The battle-mode panel of the battle view: the mode's name, description and visual, and one row per
// player (its name and value, its character, and a frame telling the local player, a teammate and an
// opponent apart). Rows are named children "row_<n>" (1 upwards) of the group the mode's kind uses:
// the list (with its indicators) for kinds 8, 29 and the team kinds, the list with the mode's text for
// the ranked kinds, the mode's text alone for kinds 12 and 13, the two team columns with their titles for
// kind 24, five groups of two rows for kind 9, and the two team columns under the language group for
// every other kind.

namespace ql {

class ClipController;
class MovieClip;
class TextField;

struct ModePlayer {
    String name;
    int team = 0;
    bool local = false;
    int value = 0;
    String characterFile;
    String characterExport;
};

struct BattleModeInfo {
    int kind = 0;
    int type = 0;
    String name;
    String replacementName; // the battle's own name for the mode, when it has one
    String descriptions[2];
    int localTeam = 0;
    bool flagChild = false; // a byte of the battle data: the flag child's visibility
    String visualFile;
    String visualExport;
    std::vector<ModePlayer> players;
};

class Table48Data;

// The mode's texts from its table-48 row: the name and the two descriptions (nothing without a row).
void setModeTexts(BattleModeInfo& info, const Table48Data* row);

// What a title line is made of.
struct ModeTitleData {
    int type = 0;
    int kind = -1;
    int count = 0;
    bool allows = false;
    int level = -1; // -1: none
};

class BattleModePanel : public ScalableWidget {
public:
    static constexpr const char kClipFile[] = "builtin/battle_mode_panel.qc";
    static constexpr const char kExport[] = "battle_mode_panel";
    static constexpr const char kRowExport[] = "player_row";
    static constexpr const char kRowFormat[] = "row_%d";
    static constexpr const char kTeamRowFormats[2][16] = {"team_a_%d", "team_b_%d"};
    static constexpr const char kGroups[5][20] = {"group_list", "group_indicators", "group_teams", "group_text", "group_language"};
    // Kind 9: five team groups ("duo_<n>") of two rows ("row_1", "row_2") in a group of their own.
    static constexpr const char kDuoGroup[] = "group_duo";
    static constexpr const char kDuoFormat[] = "duo_%d";
    static constexpr int kDuoTeams = 5;
    static constexpr const char kIndicators[3][8] = {"ind_1", "ind_2", "ind_3"};
    static constexpr const char kRowLabels[3][8] = {"local", "mate", "enemy"};
    static constexpr const char kCharacterChild[] = "character";
    static constexpr const char kControllerChild[] = "controller";
    static constexpr const char kNameField[] = "name";
    static constexpr const char kValueField[] = "value";
    static constexpr const char kTitleField[] = "title";
    static constexpr const char kModeIcon[] = "mode_icon";
    static constexpr const char kModeName[] = "mode_name";
    static constexpr const char kModeDescription[] = "mode_description";
    static constexpr const char kModeText[] = "mode_text";
    static constexpr const char kModeVisual[] = "mode_visual";
    static constexpr const char kFlagChild[] = "flag_child";
    static constexpr const char kCentre[] = "centre";
    static constexpr int kMaxRows = 10;
    static constexpr int kExcludedIconKind = 99;

    BattleModePanel();
    ~BattleModePanel() override;

    // The kinds played in teams of three (the first mode-kind test): 0 to 7 and 18.
    static bool isTeamKind(int kind);
    // The kinds ranked player by player (the second mode-kind test): 14, 15, 24 and 28. Kind 24 shows its
    // two teams side by side; the others list their players with the mode's text.
    static bool isRankedKind(int kind);

    // Fills the panel for the mode (see the class comment); the rows made.
    int build(const BattleModeInfo& info);
    // A row of the player: a missing row clip is reported (the player's values are still counted). The row
    // shows, stops at the local, teammate or opponent label, shows the character and keeps a controller
    // of its second child.
    void buildPlayerRow(const ModePlayer& player, MovieClip* row, int localTeam);
    // The title text of a row (see ModeTitleData), set on the row's title field and returned.
    String setTitle(MovieClip* row, const ModeTitleData& data, bool flag, bool withLevel);

    int rowsFilled() const { return rowsFilled_; }
    int controllers() const { return static_cast<int>(controllers_.size()); }

private:
    std::vector<std::unique_ptr<ClipController>> controllers_;
    int rowsFilled_ = 0;
};

// Registers the built-in clip file of the panel (again: the same file).
void registerBattleModePanelParts();

} // namespace ql
