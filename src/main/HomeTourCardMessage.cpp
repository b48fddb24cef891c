/*
 * Opens the same kind of popup twice and binds a button of each to the first row of one table. The
 * first is activated through its button action, the second is closed without a press, and the
 * outcome of both goes into one line.
 */
#include "main/HomeTourCardMessage.h"

#include <memory>

#include "app/CardRequests.h"
#include "data/DataTables.h"
#include "data/GameData.h"
#include "main/HomeTourLine.h"
#include "main/HomeTourPopup.h"
#include "ui/Button.h"
#include "ui/Popup.h"
#include "ui/PopupParts.h"

namespace {

// The card: the first row of the items table.
constexpr int kCardTable = 29;
constexpr const char kBoundButton[] = "ok_btn";

// Matches by button address. The result still belongs to the popup, so it must not be used after
// the popup is gone.
const ql::PopupButtonAction* actionOf(const ql::Popup& popup, const ql::Button* button) {
    for (const auto& action : popup.buttonActions()) {
        if (action->button == button) {
            return action.get();
        }
    }
    return nullptr;
}

} // namespace

void runHomeTourCardMessage(double seconds) {
    const ql::GameData* row = ql::DataTables::getRow(kCardTable, 0);
    ql::Popup* pressed = openHomeTourPopup(
        std::make_unique<ql::Popup>(ql::popup_parts::kQuestionKind, ql::String(ql::popup_parts::kQuestionExport)));
    auto sent = std::make_shared<bool>(false); // the popup may outlive this step
    ql::Button* button =
        pressed != nullptr ? ql::bindCardRowButton(*pressed, kBoundButton, row, [sent](bool done) { *sent = done; })
                           : nullptr;
    const ql::PopupButtonAction* action = pressed != nullptr ? actionOf(*pressed, button) : nullptr;
    // A popup that failed to open leaves the action null, so past this point the row, the popup
    // and the action are all set.
    if (row == nullptr || action == nullptr) {
        printHomeTourLine(seconds, "card message: no card popup");
        return;
    }
    // The press: the action closes the popup and sends the message it owns.
    const_cast<ql::PopupButtonAction*>(action)->invoke();
    // No update runs between the press and this check, so a popup still on its way out counts as
    // closing too.
    const bool closing = pressed->isClosing() || pressed->isClosed();

    ql::Popup* unpressed = openHomeTourPopup(
        std::make_unique<ql::Popup>(ql::popup_parts::kQuestionKind, ql::String(ql::popup_parts::kQuestionExport)));
    // Bound without a callback, so the sent flag speaks for the first popup alone.
    const bool bound = unpressed != nullptr && ql::bindCardRowButton(*unpressed, kBoundButton, row) != nullptr;
    if (unpressed != nullptr) {
        unpressed->close();
    }
    printHomeTourLine(seconds, "card message: row %d %s, popup %s. the second popup %s", row->getGlobalId(),
                      *sent ? "sent" : "not sent", closing ? "closing" : "open",
                      bound ? "closed unpressed" : "not bound");
}
