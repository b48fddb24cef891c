#pragma once

// The screens library's popups in the game: their kinds in the popup kind registry (registered with the
// game's own when the game starts) and the makers the application asks for the popups it opens
// (app/ScreenPopupMaker.h). The client calls it once at start-up; again, it changes nothing. Main thread only.

namespace ql {

void installScreenPopups();
// The kinds alone, for a caller that registers the game's kinds itself (registerGamePopupKinds runs it once
// installed; again: nothing).
void registerScreensLibraryKinds();

} // namespace ql
