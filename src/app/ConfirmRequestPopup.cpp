/*
 * Prepares the question text and the request up front, and holds the request in the popup until a
 * button decides. openConfirmRequestForListEntry fills the message, moves it into the popup and
 * moves the popup to the manager, so the message has one owner at a time. Confirming sends it;
 * cancelling or destroying the popup drops it.
 */
#include "app/ConfirmRequestPopup.h"

#include <string>
#include <utility>

#include "core/LocalizedText.h"
#include "home/PayloadRecords.h"
#include "net/CatalogueMessage.h"
#include "ui/PopupManager.h"
#include "ui/PopupParts.h"

namespace ql {

namespace {

String questionExport() {
    registerPopupParts(); // the parts are registered before the popup's clip is made from them
    return String(popup_parts::kQuestionExport);
}

String bodyFor(const String& name) {
    std::string body = localizedTextOr(confirm_request::kBodyKey, "Send the request to <NAME>?").c_str();
    const std::string placeholder = confirm_request::kNamePlaceholder;
    // Only the first placeholder is replaced; a text without one is shown unchanged.
    if (const size_t at = body.find(placeholder); at != std::string::npos) {
        body.replace(at, placeholder.size(), name.c_str());
    }
    return String(body.c_str());
}

} // namespace

ConfirmRequestPopup::ConfirmRequestPopup(const String& name, std::unique_ptr<CatalogueMessage, MessageDeleter> message)
    : Popup(confirm_request::kKind, questionExport()), message_(std::move(message)), body_(bodyFor(name)) {
    if (getClip() == nullptr) {
        return;
    }
    centrePopupOfParts(*this);
    setPopupTexts(*this, localizedTextOr(confirm_request::kTitleKey, "Confirm"), body_);
    addButtonWithId("ok_btn", confirm_request::kConfirmId);
    addButtonWithId("cancel_btn", confirm_request::kCancelId);
}

ConfirmRequestPopup::~ConfirmRequestPopup() = default; // an unsent message is cleared and deleted

void ConfirmRequestPopup::onActionButton(Button*, int id) {
    // A press that arrives while the popup is closing does nothing, so a late confirm cannot send.
    if (isClosing() || isClosed()) {
        return;
    }
    if (id == confirm_request::kConfirmId && message_ != nullptr) {
        sendToServer(std::move(message_));
        // Leaves the member null whatever the call did with its argument, so holdsMessage turns
        // false.
        message_.reset();
    }
    close();
}

ConfirmRequestPopup* openConfirmRequestForListEntry(const ProfileSummary& entry) {
    PopupManager* popups = getPopupManager();
    auto message = makeCatalogueMessage(confirm_request::kRequestType);
    if (popups == nullptr || message == nullptr) {
        return nullptr;
    }
    message->fields().setId("playerId", entry.id);
    message->fields().setId("otherId", entry.secondId);
    auto popup = std::make_unique<ConfirmRequestPopup>(entry.name != nullptr ? *entry.name : String(), std::move(message));
    // Taken before the move empties the owning pointer; it is returned only if the manager accepts
    // the popup.
    ConfirmRequestPopup* shown = popup.get();
    if (!popups->showPopup(std::move(popup), true)) {
        return nullptr; // a refused popup is deleted, and its message with it
    }
    return shown;
}

} // namespace ql
