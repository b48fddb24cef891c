#pragma once

#include <cstdint>
#include <memory>

// Small support operations of the home screen and the names of the children they address.

namespace ql {

class DataClipSlot;
class DisplayObject;
class GameData;
class HomeLogic;
class MovieClip;

// The level button's parts: its value text, its highlight clip and the highlight's text.
inline constexpr const char kLevelTextName[] = "level_text";
inline constexpr const char kLevelHighlightName[] = "level_highlight";
inline constexpr const char kLevelHighlightText[] = "highlight_text";
// The event timer inside the level clip: a holder clip and its text.
inline constexpr const char kEventTimerName[] = "event_timer";
inline constexpr const char kEventTimerText[] = "event_timer_text";
// Where the pending flights start: a button's icon child, and the entry panel's reward spot (two levels in).
inline constexpr const char kFlightIconName[] = "icon";
inline constexpr const char kEntryFlightHolder[] = "entry_reward";
inline constexpr const char kEntryFlightSource[] = "reward_spot";

// The context entries the player has yet to claim (none while configuration value 6 is 1). Every entry
// type the home knows weighs 0, so each unclaimed entry counts; the weighing filter of the entry list is
// never asked.
int32_t countClaimableContextEntries(const HomeLogic& logic);

// The owner's named text field shows the number (grouped in thousands when asked); a missing field is
// reported in a debug line with its name (false).
bool setNumberOfNamedField(MovieClip* owner, const char* name, int64_t number, bool grouped);
// A point of `from`'s space in `to`'s: through the stage (false when `to` cannot map it back).
bool convertPoint(const DisplayObject& from, const DisplayObject& to, float& x, float& y);
// A toggle child takes touches while active and is dimmed (alpha 0.7) while not; it stays visible.
void setToggleActive(DisplayObject* toggle, bool on);
// A button whose use waits on a timer: active (setToggleActive) while more than kTimedButtonSeconds are
// left, else dimmed and untouchable.
inline constexpr float kTimedButtonSeconds = 5.0f;
void setTimedButtonEnabled(DisplayObject* button, float secondsLeft);

// A character row's portrait clip: the row's clip file with the export kCharacterClipPrefix + the row's
// export name from its 10th character on + kCharacterClipSuffix, in a data clip slot placed at the
// parent's placeholder kCharacterClipPlace stretched to its box (fit mode 3); the placeholder's sample
// child kCharacterClipSample is hidden. The slot is a display child of the parent, owned by the caller;
// null without a row, a parent or the placeholder.
inline constexpr const char kCharacterClipPrefix[] = "portrait_";
inline constexpr const char kCharacterClipSuffix[] = "_small";
inline constexpr int kCharacterClipNameStart = 9;
inline constexpr const char kCharacterClipPlace[] = "character_place";
inline constexpr const char kCharacterClipSample[] = "sample";
std::unique_ptr<DataClipSlot> placeCharacterClip(const GameData* row, MovieClip* parent);

// The hint of step 7 is done: unless bit 7 of configuration value 28 is set, home command 567 is queued
// with that value | 0x80. False when nothing was queued.
inline constexpr int32_t kHintDoneConfigId = 28;
inline constexpr int32_t kHint7DoneBit = 0x80;
bool markHint7Done();

} // namespace ql
