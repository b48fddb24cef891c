#pragma once

// What the running home gives the screens' popups and flying items that reach it: the confirmation of
// kind 90 (the home screen leaves its room view, then the short entry popup opens), the command popups'
// queue (a ValueCommand of the popup's target and log value into the home mode) and home refresh, the
// text-entry popup's length (the home model's value 11), its message (17683 with the entered text) and
// what it waits for (that message gone out), and the flying items' sounds (rows of the sound table,
// through the sound manager). The holder installs them as the home is entered and removes them as it
// leaves. Main thread only.

namespace ql {

class HomeScreenHolder;
class HomeMode;

namespace home_popup_hooks {
inline constexpr int kTextLengthKey = 11;
inline constexpr int kTextMessageType = 17683;
} // namespace home_popup_hooks

void installHomePopupHooks(HomeScreenHolder& holder, HomeMode& home);
void removeHomePopupHooks();

} // namespace ql
