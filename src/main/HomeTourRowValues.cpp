/*
 * Sends the client session two value lists built here and compares what the values popup holds
 * after each. The first arrives while the popup is open, the second right after it was told to
 * close. Both lists go through encode and decode, so the session gets a message in the state a
 * received one has.
 */
#include "main/HomeTourRowValues.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "app/ClientSession.h"
#include "app/GameInstance.h"
#include "app/GroupEntryLists.h"
#include "main/HomeTourLine.h"
#include "net/CatalogueMessage.h"
#include "screens/cards/RowValuesPopup.h"
#include "ui/PopupManager.h"

namespace {

// A 22196 as the connection hands it over: encoded, then decoded from its bytes.
ql::MessagePtr receivedRowValues(std::initializer_list<std::pair<int32_t, int32_t>> keyed) {
    auto built = ql::makeCatalogueMessage(ql::group_entries::kRowValuesType);
    if (built == nullptr) {
        return nullptr;
    }
    // Set by hand, so the list counts as present even when no pairs are given.
    built->fields().at("entries").present = true;
    for (const auto& [key, value] : keyed) {
        ql::FieldRecord& entry = built->fields().append("entries");
        entry.setNumber("key", key);
        entry.setNumber("value", value);
    }
    built->encode();
    auto received = ql::makeCatalogueMessage(ql::group_entries::kRowValuesType);
    received->setBody(built->stream().getData(), built->stream().getLength());
    // Ownership passes to the MessagePtr only after a good decode; otherwise the message is freed
    // here and null comes back.
    return received->decode() ? ql::MessagePtr(received.release()) : nullptr;
}

std::string joined(const ql::RowValuesPopup& popup) {
    std::string text;
    for (const int32_t value : popup.values()) {
        text += (text.empty() ? "" : ", ") + std::to_string(value);
    }
    return text;
}

} // namespace

void runHomeTourRowValues(double seconds) {
    ql::PopupManager* popups = ql::getPopupManager();
    ql::GameInstance* game = ql::GameInstance::current();
    auto* session = game != nullptr ? dynamic_cast<ql::ClientSession*>(&game->session()) : nullptr;
    std::unique_ptr<ql::Popup> made = ql::PopupKindRegistry::instance().create(ql::RowValuesPopup::kKind);
    auto* popup = ql::queryPopupInterface<ql::RowValuesPopup>(made.get());
    // The order of the tests matters: showPopup takes the popup over, so it runs only when all
    // else is in place. The raw pointer obtained before the move is used from here on.
    if (popups == nullptr || session == nullptr || popup == nullptr || !popups->showPopup(std::move(made), true)) {
        printHomeTourLine(seconds, "row values: no popup 135");
        return;
    }
    // Key 2 twice (the first counts), a key no row has, and no entry for row 1's key.
    session->onMessage(receivedRowValues({{2, 70}, {2, 71}, {9, 5}}));
    const std::string shown = joined(*popup);
    popups->closePopupOfKind(ql::RowValuesPopup::kKind);
    session->onMessage(receivedRowValues({{1, 3}}));
    // The popup is read after its close, so it must still exist at this point. A closing popup
    // that took the second list would show a different text here.
    const bool unchanged = joined(*popup) == shown;
    printHomeTourLine(seconds, "row values: popup 135 shows the values %s. a list while it closes %s",
                      shown.empty() ? "nothing" : shown.c_str(), unchanged ? "leaves the lines" : "changes them");
}
