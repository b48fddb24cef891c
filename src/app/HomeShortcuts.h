#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/Popup.h"

// What screens ask of the running home: its mode, its list of entries, whether an id is the player's,
// whether the player is still at the start, and the few screen operations built only on those. They
// answer "no" (null, false) outside the home mode. Main thread only.

namespace ql {

class GameCenterFriends;
class GameData;
class HomeEntry;
class HomeLogic;
class HomeMode;
class LongId;

// The mode manager's current mode while it is the home mode; null otherwise or without a manager.
HomeMode* runningHomeMode();
// The running home mode's logic; null outside the home mode.
const HomeLogic* runningHomeLogic();
// The home context's entries (its first item list); null outside the home mode.
const std::vector<std::unique_ptr<HomeEntry>>* currentHomeItemList();
// The id is the player id of the home's player state.
bool isCurrentPlayerId(const LongId& id);
// The player's progress stage (the home screen's) is below 2; false outside the home mode.
bool isPlayerProgressBelowTwo();

// The running home screen's two-step highlight animation is started when none is running; false outside
// the home mode, without a home screen or while one runs.
bool startHomeHighlightIfIdle();

// In the home mode with a home context: a set flag is cleared and true answered; false otherwise (the flag
// is then left as it is).
bool consumePendingFlag(bool& pending);
// In the home mode with a player state: the value is below 0.
bool isNegativeWhileHome(int32_t value);

// Something on a screen that follows one entry of the home's list (by its number). When the list cannot
// answer, the view's own answer stands (none by default).
class HomeEntryView {
public:
    virtual ~HomeEntryView() = default;
    int32_t entryNumber = -1;
    virtual const HomeEntry* ownOtherEntry() const { return nullptr; }
    virtual const HomeEntry* ownSameEntry() const { return nullptr; }
};
// The list's first entry when its number differs from (equals) the view's; else the view's own answer.
const HomeEntry* firstOtherListItem(const HomeEntryView& view);
const HomeEntry* firstSameListItem(const HomeEntryView& view);

// The two settings of table 9 that turn achievements on: reporting at all (BoolSetting32) and reporting
// progress (BoolSetting32Detail, read only when the first is set). Both off without table 9.
struct AchievementSettings {
    bool enabled = false;
    bool reportProgress = false;
    static AchievementSettings fromTable9();
};
// Reports the row's achievement (its name, 0 percent complete) to the platform's game-player service when
// the settings turn achievements on, the service's player is the one the server confirmed (its current and
// pending ids equal and not empty), and the home runs with a player state. True when it was handed to the
// service.
bool reportAchievementProgress(const GameCenterFriends& player, const GameData* row,
                               const AchievementSettings& settings = AchievementSettings::fromTable9());

// The list-update prompt (kind 47), on the shared question export: its ok button starts the list-update
// watch in mode 0 and has the home open the watch's waiting panel (HomeScreenHolder::openKind46Popup).
class ListUpdatePromptPopup final : public Popup {
public:
    static constexpr int kKind = 47;
    static constexpr const char kTitleKey[] = "TID_LIST_PROMPT_TITLE";
    static constexpr const char kTextKey[] = "TID_LIST_PROMPT_TEXT"; // "%s" stands for the player's name
    ListUpdatePromptPopup();
    Button* actionButton() const { return action_; }
    // What the action button does; false when no home screen is running.
    static bool runAction();

private:
    Button* action_ = nullptr;
};
// Registers kind 47 (again: nothing).
void registerListUpdatePromptKind();

} // namespace ql
