#pragma once

#include "core/String.h"
#include "ui/Popup.h"

// Popups that follow the head of the home's row queue (the first selected entry of the home context's
// selections): a popup showing the head's row steps on to the next head, a queue panel opens the head's
// popup when it closes, and a popup kept alive only while it shows the head. Each takes the home (null:
// the running home). Main thread only.

namespace ql {

class Button;
class GameData;
class HomeMode;
class Panel;
struct SelectionChoice;

// The queue's first entry and the one after it (null when absent, or without a home or queue).
SelectionChoice* rowQueueHead(HomeMode* home);
SelectionChoice* rowQueueNext(HomeMode* home);

// When `row` is the row of the queue's head: closes the popup and opens the row popup of the next entry
// (when there is one). True when it closed the popup.
bool closeIfQueueHead(Panel& popup, const GameData* row, HomeMode* home = nullptr);

// Closes the panel, then opens the row popup of the queue's head unless the queue is finished (no head).
// True when a popup opened.
bool closeAndAdvanceQueue(Panel& panel, HomeMode* home = nullptr);

// The head's entry when it shows `row`; otherwise the popup is closed and null returned.
SelectionChoice* keepIfQueueHead(Panel& popup, const GameData* row, HomeMode* home = nullptr);

// The queue panel: a popup over the row queue whose close button closes it and opens the popup of the
// queue's head (closeAndAdvanceQueue); its other buttons are the popup's own. The home is the one it was
// opened over (null: the running home).
class RowQueuePanel : public Popup {
public:
    RowQueuePanel(int kind, const String& exportName, HomeMode* home) : Popup(kind, exportName), home_(home) {}
    void onButtonPressed(Button& button) override;
    // Whether the close button's press opened the head's popup.
    bool openedHead() const { return openedHead_; }

private:
    HomeMode* home_;
    bool openedHead_ = false;
};

} // namespace ql
