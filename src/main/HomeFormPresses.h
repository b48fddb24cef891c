#pragma once

#include <string>

namespace ql {
class HomeMode;
}

// After the settings form over the running home: the small press actions of the home's popups are
// pressed once each (unlock and close, the grade switch, the two-button check, the reward notice's
// button, the row reward and the list rewards), so their commands go to the server and their rewards fly
// to the home screen. The line that says what each press did.
std::string pressHomeFormActions(ql::HomeMode& home);
