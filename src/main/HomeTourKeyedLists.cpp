/*
 * Passes two key-list messages to the session's dispatcher, one while the strip popup is open and
 * one after it was told to close, and compares the strip's count of lists taken. A confirmation
 * popup holding its own request is open at the same time, to show that the lists leave that
 * request alone. Both popups belong to the manager once shown, and the step keeps plain pointers
 * to them.
 */
#include "main/HomeTourKeyedLists.h"

#include <memory>

#include "app/ClientSession.h"
#include "app/GameInstance.h"
#include "app/GroupState.h"
#include "app/PlayerRequests.h"
#include "core/LongId.h"
#include "core/String.h"
#include "main/HomeTourLine.h"
#include "net/CatalogueMessage.h"
#include "screens/cards/RowDetailsPopup.h"
#include "ui/PopupManager.h"

namespace {

// A 22173 as the connection hands it over: encoded, then decoded from its bytes.
ql::MessagePtr receivedKeyLists(int32_t firstKey) {
    // With firstKey 3 the message has entries for keys 3 and 4, whose first lists are {30, 31} and
    // {40, 41}.
    auto built = ql::makeCatalogueMessage(ql::group_requests::kTallyKeyListsType);
    if (built == nullptr) {
        return nullptr;
    }
    ql::FieldRecord& fields = built->fields();
    fields.at("entries").present = true;
    for (int32_t key = firstKey; key < firstKey + 2; ++key) {
        ql::FieldRecord& entry = fields.append("entries");
        entry.setNumber("key", key);
        entry.at("list1").present = true;
        entry.at("list1").ints = {key * 10, key * 10 + 1};
        // Marked present but given no numbers, so an empty list makes the trip through the bytes
        // too.
        entry.at("list2").present = true;
    }
    built->encode();
    auto received = ql::makeCatalogueMessage(ql::group_requests::kTallyKeyListsType);
    // The bytes belong to built, which lives until the function returns and so outlasts the
    // decode.
    received->setBody(built->stream().getData(), built->stream().getLength());
    if (!received->decode()) {
        return nullptr;
    }
    return ql::MessagePtr(received.release());
}

} // namespace

void runHomeTourKeyedLists(double seconds) {
    ql::PopupManager* popups = ql::getPopupManager();
    ql::GameInstance* game = ql::GameInstance::current();
    // The dispatcher used here is the client session's, so another kind of session ends the step
    // with a line saying so.
    auto* session = game != nullptr ? dynamic_cast<ql::ClientSession*>(&game->session()) : nullptr;
    if (popups == nullptr || session == nullptr) {
        printHomeTourLine(seconds, "keyed lists: no popup manager or session");
        return;
    }
    // The second player confirmation (dialog type 114 of the generic dialog) open beside the strip.
    auto request = ql::makeCatalogueMessage(ql::player_requests::kSecondConfirmType);
    // The request is optional: without it the popup is made with a null message.
    if (request != nullptr) {
        request->fields().setId("playerId", ql::LongId(5, 14));
    }
    auto confirmation = std::make_unique<ql::PlayerConfirmPopup>(ql::player_requests::kSecondConfirmDialogType,
                                                                 std::move(request), ql::String("Walker"));
    ql::PlayerConfirmPopup* confirm = confirmation.get();
    auto made = ql::ItemStripPopup::create({});
    ql::ItemStripPopup* strip = made.get();
    if (!popups->showPopup(std::move(confirmation), true) || !popups->showPopup(std::move(made), true)) {
        printHomeTourLine(seconds, "keyed lists: popup 114 not shown");
        return;
    }
    session->onMessage(receivedKeyLists(3));
    // Taken down before the close, as the base for the comparison after the second message.
    const int taken = strip->keyListsTaken();
    const bool stillAsks = confirm->holdsMessage();
    strip->close();
    // The closing popup is still on the stack until the manager's next update, but no longer takes lists.
    session->onMessage(receivedKeyLists(7));
    // Any change of the count means that the closing strip still took the second lists.
    const bool reopened = strip->keyListsTaken() != taken;
    confirm->close();
    printHomeTourLine(seconds, "keyed lists: popup 114 took %d message(s), the confirmation's request %s. "
                      "with the popup closed the next lists %s",
                      taken, stillAsks ? "still held" : "gone", reopened ? "reached the closing popup" : "were dropped");
}
