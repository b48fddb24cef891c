/*
 * Moves popups along the home's row queue. The queue is looked up afresh on each call through
 * home, context and selections, and a missing link anywhere reads as an empty queue. The functions
 * differ in when they read it: before or after the popup closes.
 */
#include "screens/RowQueuePopups.h"

#include "app/HomeMode.h"
#include "app/HomeScreenActions.h"
#include "app/HomeShortcuts.h"
#include "home/HomeContext.h"
#include "ui/Panel.h"

namespace ql {

namespace {

const HomeSelections::Entries* rowQueueEntries(HomeMode* home) {
    if (home == nullptr) {
        home = runningHomeMode();
    }
    const HomeContext* context = home != nullptr ? home->context() : nullptr;
    const HomeSelections* queue = context != nullptr ? context->getRowQueue() : nullptr;
    return queue != nullptr ? queue->choicesA.get() : nullptr;
}

SelectionChoice* rowQueueAt(HomeMode* home, size_t index) {
    const HomeSelections::Entries* entries = rowQueueEntries(home);
    return entries != nullptr && index < entries->size() ? (*entries)[index].get() : nullptr;
}

} // namespace

SelectionChoice* rowQueueHead(HomeMode* home) { return rowQueueAt(home, 0); }

SelectionChoice* rowQueueNext(HomeMode* home) { return rowQueueAt(home, 1); }

bool closeIfQueueHead(Panel& popup, const GameData* row, HomeMode* home) {
    const SelectionChoice* head = rowQueueHead(home);
    if (head == nullptr || row == nullptr || head->row != row) {
        return false;
    }
    // Fetched before the close, while the matched head is still at index 0 and its successor at
    // index 1.
    const SelectionChoice* next = rowQueueNext(home);
    popup.close();
    if (next != nullptr && next->row != nullptr) {
        showRowPopup(next->row);
    }
    return true;
}

bool closeAndAdvanceQueue(Panel& panel, HomeMode* home) {
    panel.close();
    // Read after the close, so the popup opened belongs to whichever entry heads the queue by
    // then.
    const SelectionChoice* head = rowQueueHead(home);
    return head != nullptr && head->row != nullptr && showRowPopup(head->row);
}

SelectionChoice* keepIfQueueHead(Panel& popup, const GameData* row, HomeMode* home) {
    SelectionChoice* head = rowQueueHead(home);
    if (head != nullptr && row != nullptr && head->row == row) {
        return head;
    }
    popup.close();
    return nullptr;
}

void RowQueuePanel::onButtonPressed(Button& button) {
    // Once the panel is closing, another press on the close button goes to the base class, so the
    // queue's popup is not opened twice.
    if (&button == closeButton() && !isClosing() && !isClosed()) {
        openedHead_ = closeAndAdvanceQueue(*this, home_);
        return;
    }
    Popup::onButtonPressed(button);
}

} // namespace ql
