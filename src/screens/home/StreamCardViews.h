#pragma once

// The stream cards' pages and popups made by the screens: a player's profile page (the installed player
// page maker's) and the character popup of a character row (RowConfirmPopup). The item popup of a reward
// message has no screen yet and stays unset. The client calls this once at start.

namespace ql {

void installStreamCardViews();

} // namespace ql
