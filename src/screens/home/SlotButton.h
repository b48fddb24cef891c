#pragma once

// The home screen's slot buttons (one under each character place, its int tag the slot index): shown only
// for a character row with more than one usable variant, its marker moving to the forward or the back
// label, its state child showing the player's state flag for the row.

namespace ql {

class Button;
class GameData;

namespace slot_button {
inline constexpr const char kMarker[] = "slot_marker";
inline constexpr const char kState[] = "slot_state";
inline constexpr const char kForwardLabel[] = "forward";
inline constexpr const char kBackLabel[] = "back";
} // namespace slot_button

// How the marker moves: back (played backwards to the back label), forward (played to the forward label),
// or not at all.
enum class SlotMarkerMove { kBack = 0, kForward = 1, kStill = 2 };

// Without a row the button hides. With one it shows only while the row has more than one usable variant
// (table 52); then its marker plays towards the label of the move unless it already stands at or past it,
// and its state child shows PlayerState::hasStateFlag of the row (the running home's player). Nothing
// for a null button.
void refreshSlotButton(Button* button, const GameData* row, SlotMarkerMove move);

} // namespace ql
