/*
 * Sends group results through the session's message handler and watches the group event popup and
 * the notice text change. The same code is sent twice to see whether a second popup opens, then
 * another code to see the notice and the closing. Popups and notice are shared with the running
 * game, so each reading is taken right after the message it belongs to.
 */
#include "main/HomeTourGroupEvents.h"

#include "app/ClientSession.h"
#include "app/GameInstance.h"
#include "app/GroupEntryLists.h"
#include "screens/messages/GroupEventPopup.h"
#include "main/HomeTourLine.h"
#include "net/CatalogueMessage.h"
#include "ui/PopupManager.h"

namespace {

// A 24333 as the connection hands it over: encoded, then decoded from its bytes.
ql::MessagePtr receivedResult(int32_t code) {
    // One message is written and encoded, then a second, empty one is filled from its bytes and
    // decoded. The handler so gets fields that went through the wire form, not the ones set here.
    auto built = ql::makeCatalogueMessage(ql::group_entries::kGroupResultType);
    if (built == nullptr) {
        return nullptr;
    }
    built->fields().setNumber("code", code);
    built->fields().setNumber("value", 2);
    built->encode();
    auto received = ql::makeCatalogueMessage(ql::group_entries::kGroupResultType);
    received->setBody(built->stream().getData(), built->stream().getLength());
    // release() hands the decoded message over to the MessagePtr. A failed decode gives a null
    // pointer and the unique_ptr frees the message.
    return received->decode() ? ql::MessagePtr(received.release()) : nullptr;
}

// Popups that are closing or closed may still be in the manager's list, so they are left out; one
// told to close counts as gone before it is removed.
int openEventPopups(const ql::PopupManager& popups) {
    int open = 0;
    for (int i = 0; i < popups.getPopupCount(); ++i) {
        const ql::Popup* popup = popups.getPopupAt(i);
        open += popup != nullptr && popup->getPopupKind() == ql::group_entries::kGroupEventPopupKind &&
                        !popup->isClosing() && !popup->isClosed()
                    ? 1
                    : 0;
    }
    return open;
}

} // namespace

void runHomeTourGroupEvents(double seconds) {
    ql::PopupManager* popups = ql::getPopupManager();
    ql::GameInstance* game = ql::GameInstance::current();
    // A null game gives a null session, and so does a session of another class, so the one check
    // below covers both.
    auto* session = game != nullptr ? dynamic_cast<ql::ClientSession*>(&game->session()) : nullptr;
    if (popups == nullptr || session == nullptr) {
        printHomeTourLine(seconds, "group events: no popup manager or session");
        return;
    }
    session->onMessage(receivedResult(ql::group_entries::kOpensRequestPopupCode));
    // Looked up before the second message, so the title printed is that of the popup the first one
    // opened.
    auto* opened = dynamic_cast<ql::GroupEventPopup*>(popups->findPopupByType(ql::group_entries::kGroupEventPopupKind));
    session->onMessage(receivedResult(ql::group_entries::kOpensRequestPopupCode));
    const int afterSecond = openEventPopups(*popups);
    // Read before the closing code is sent, since that one is expected to leave a notice and would
    // hide whether the opening codes had.
    const bool quiet = ql::GroupEntryLists::instance().lastResultNotice().isEmpty();
    session->onMessage(receivedResult(ql::group_entries::kClosesEventPopupCode));
    const bool noticed = !ql::GroupEntryLists::instance().lastResultNotice().isEmpty();
    printHomeTourLine(seconds, "group events: 114 opened %s, after a second 114 %d open (%s). 113 %s and left %d open",
                      opened != nullptr ? opened->title().c_str() : "nothing", afterSecond,
                      quiet ? "no notice" : "a notice", noticed ? "noticed" : "silent", openEventPopups(*popups));
}
