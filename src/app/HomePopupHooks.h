#pragma once

// What the running home gives the screens' popups and flying items that reach it: the confirmation of
// kind 90 (the home screen leaves its room view, then the map-name popup (kind 82) opens), the command popups'
// queue (a ValueCommand of the popup's target and log value into the home mode) and home refresh, the
// text-entry popup's length (the home model's value 11), its message (17683 with the entered text) and
// what it waits for (that message gone out), and the flying items' sounds (rows of the sound table,
// through the sound manager). The holder installs them as the home is entered and removes them as it
// leaves, or as it goes when it never left (the hooks hold the holder and the home). Removing is the
// installer's: a holder that did not install the hooks in place leaves them alone. Main thread only.

namespace ql {

class HomeScreenHolder;
class HomeMode;

namespace home_popup_hooks {
inline constexpr int kTextLengthKey = 11;
inline constexpr int kTextMessageType = 17683;
} // namespace home_popup_hooks

void installHomePopupHooks(HomeScreenHolder& holder, HomeMode& home);
// Removes the hooks when holder installed the ones in place; true when they were removed.
bool removeHomePopupHooks(const HomeScreenHolder& holder);
// The holder whose hooks are installed (null when none are).
const HomeScreenHolder* homePopupHooksOwner();

} // namespace ql
