#pragma once

// The battle view's popups in the popup kind registry: the character popup (27) and its stats (70), the
// battle result (28), the map information (41), the theme reward (61) and theme track (62), the event
// information (69) and a guided step's hint (180). Each is made by its opener from what it shows, so each
// holds its kind without a create function. The client registers them at its start, beside the game's own
// kinds (again: nothing).

namespace ql {

void registerBattleViewPopupKinds();

} // namespace ql
