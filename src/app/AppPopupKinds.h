#pragma once

namespace ql {

// Registers the application's popups that no other registration function holds: the matchmaking wait,
// the account-pages, indexed, row values, level-up,
// info pages, player and stored text popups, and by name the content and reward notice popups of shared
// kinds (part of registerHomePopupKinds; again: nothing).
void registerAppPopupKinds();

// Every popup kind of the game: the engine's (registerStandardPopupKinds), the application's and the
// screens' (through the installed ScreenPopupMaker), as the game instance registers them when it starts.
void registerGamePopupKinds();

} // namespace ql
