#pragma once

#include <cstdint>
#include <vector>

// What the home screens show that only combines model questions: which release text a character card
// shows, the numbers of a tier progress text and which of its wordings applies, whether the cost target
// selection should open, the progress notice, the level a number of points gives, and the cell layout of
// a reward grid. Each answer is plain data (a choice and its numbers); the screens turn it into texts and
// display objects with their own localization keys. Reads the logic, changes nothing. Main thread only.

namespace ql {

class GameData;
class HomeLogic;
class IndexedValueTable;
class PlayerState;
class Table15Data;
class String;
struct HomeSelections;

// The release text of a character card.
struct ReleaseText {
    enum Kind : int {
        kNone = 0,        // no text (the card is released, has no class, or is not too early)
        kAnnounced = 1,   // announced: shown with a model entry inside its window
        kNextRelease = 2, // the next release: `premium` / `reached` choose the wording, `tierIndex` is named
        kReleaseTrack = 3 // released with a later track: `releaseTrack` is named
    };
    Kind kind = kNone;
    bool premium = false;   // kNextRelease: the newest progress track is premium
    bool reached = false;   // kNextRelease: the newest track's points reach the character's tier
    int32_t tierIndex = -1; // kNextRelease: the tier (from 0) at which the newest track rewards it; -1 none
    int32_t releaseTrack = 0;

    bool isShown() const { return kind != kNone; }
};
ReleaseText releaseTextFor(const HomeLogic& logic, const GameData* character);

// The tier progress text of a track (kind, 0) at a number of points.
struct TierText {
    enum Wording : int {
        kNext = 0,          // the next tier: amount of its type-17 second reward is 0
        kNextWithBonus = 1, // the next tier with a type-17 second reward above 0
        kLast = 2           // every tier reached: values[0] is the last tier's threshold
    };
    Wording wording = kNext;
    // kNext / kNextWithBonus: {type-17 amount of the second reward (0 without), the first reward's amount,
    // the tier's threshold, its index + 2, the points still missing}. kLast: {the last threshold}.
    std::vector<int32_t> values;
    // kLast on track kind 1: the level caps (configuration values 10008 and 10009) follow the text.
    bool withLevelCaps = false;
    int32_t levelCapA = 0;
    int32_t levelCapB = 0;
};
// Without a tier of the track the wording is kLast with no values.
TierText tierTextFor(const HomeLogic& logic, int32_t kind, int32_t points);

// The popup kinds over which the cost target selection never opens.
bool isTargetSelectionBlockedBy(int32_t topPopupKind);
// Whether the selection popup of the cost list should open now: a list that needs a selection, and no
// popup of a blocking kind on top (-1: none).
bool checkTargetPopupState(int32_t topPopupKind, const HomeSelections* list);

// The progress flag 6 notice: shown (as floating text) while the progress's configuration value 6 is 1.
bool showNoticeIfConfig6Set(const HomeLogic& logic);

// The home screen's location filter: in table order, every table-15 row whose sixth-column flag
// (Table15Data::getFlag2) is false and whose ninth-column flag (Table15Data::getFlag3) is true.
std::vector<const Table15Data*> collectHomeLocationRows();

// Sets the player's count (list 0) of the table-5 row that a record's text column names (rowName) to
// amount, with reason for the player's listener; nothing without a player or when no such row exists.
void setRowCount(PlayerState* player, const String& rowName, int32_t amount, int reason);

// The level a number of points gives on the level track (7, 0), counted from 1 (0 below the first tier).
int32_t tierLevelFor(const IndexedValueTable& tiers, int32_t points);

// One cell of a reward grid: its centre, and in the wide mode a touch rectangle of one cell around it.
struct RewardGridCell {
    float x = 0;
    float y = 0;
    float touchLeft = 0, touchTop = 0, touchWidth = 0, touchHeight = 0; // all 0 without a rectangle
};
// Mode 1 lays the items out in 6 columns centred on the view, each cell enlarged by 10 on each side
// (cellWidth / cellHeight are the measured clip's); any other mode in one column at x 0. A count below 0
// or above 10,000 gives no cells.
std::vector<RewardGridCell> layoutRewardGrid(int mode, int count, float cellWidth, float cellHeight, float viewWidth);

} // namespace ql
