#pragma once

namespace ql {
class HomeMode;
}

// One step of the home popup walk (--home-popups): the home logic's events that reach the home's popups
// by kind, fired through the home logic's current listener (the home screen holder). The indexed list
// popup is reopened at its index and scroll position, rebuilt and handed a value, and follows a new index;
// a popup that no longer matches an updated list closes; the value, count and delivery popups open; the
// timer and track popups hear their updates; a row's message floats; the message manager's time stamps
// move. Prints what it saw, stamped `seconds`, and closes what it opened.
void runHomeTourHolderReactions(ql::HomeMode& home, double seconds);
