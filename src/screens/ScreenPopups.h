#pragma once

// The screens library's popups in the game: their kinds in the popup kind registry (registered with the
// game's own when the game starts) and the makers the application asks for the popups it opens
// (app/ScreenPopupMaker.h). The client calls it once at start-up; again, it changes nothing. Main thread only.

namespace ql {

void installScreenPopups();
// The kinds alone, for a caller that registers the game's kinds itself (registerGamePopupKinds runs it once
// installed; again: nothing).
void registerScreensLibraryKinds();
// The loadout popup's views (installScreenPopups runs it): an item icon view of the character on the clip's
// child kLoadoutIconChild and one of each gear on kLoadoutCardChildren, where the clip has them.
inline constexpr const char kLoadoutIconChild[] = "loadout_icon";
inline constexpr const char kLoadoutCardChildren[2][16] = {"gear_1_card", "gear_2_card"};
void installLoadoutViews();

} // namespace ql
