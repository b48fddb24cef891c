#pragma once

#include <cstdint>

// Small support operations of the home screen and the names of the children they address.

namespace ql {

class DisplayObject;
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

} // namespace ql
