/*
 * Sends small account requests and keeps the little state that ties them to their answers. The
 * share code links two paths: pressShareButton asks for it while none is stored, handleMessage
 * stores the answer, and later presses copy the stored text without a new request. The player list
 * and the page request each have a flag that blocks a repeat; reset clears both, and
 * resetPageButtons clears the page's alone.
 */
#include "app/AccountRequests.h"

#include <utility>

#include "app/FriendList.h"
#include "app/ServerFloatingTexts.h"
#include "ui/Popup.h"
#include "app/NativeUi.h"

#include "core/LocalizedText.h"
#include "net/CatalogueMessage.h"
#include "net/MessageManager.h"
#include "ui/PopupManager.h"

namespace ql {

using namespace account_requests;

namespace {

// A request without fields; false without a message manager or when it could not be queued.
bool sendEmptyRequest(int32_t type) {
    return sendCatalogueMessage(type);
}

} // namespace

AccountRequests& AccountRequests::instance() {
    static AccountRequests requests;
    return requests;
}

int AccountRequests::handleMessage(MessagePtr& message) {
    // The type is tested before the cast, so a null message, another type or another class all end
    // as a null answer and return 0.
    auto* answer = message != nullptr && message->messageType() == kShareCodeAnswerType
                       ? dynamic_cast<CatalogueMessage*>(message.get())
                       : nullptr;
    if (answer == nullptr) {
        return 0;
    }
    // The code shows on the account page's first item until it runs out, goes to the pasteboard at once
    // and a floating text says so.
    const String& code = answer->fields().at("text").text;
    // Stored before the popup manager is looked up, so the share button can copy the code later
    // even when no manager exists now.
    onShareCode(code);
    if (PopupManager* popups = PopupManager::findInstance()) {
        if (Popup* page = popups->findPopupByType(server_popups::kAccountCode)) {
            page->takeServerMessage(*answer);
        }
        pasteboard_ = code;
        copyToPasteboard(code);
        popups->showFloatingTextCentred(localized(String(kCodeCopiedKey)));
    }
    return 1;
}

AccountRequests::AccountRequests() = default;
AccountRequests::~AccountRequests() = default;

void AccountRequests::reset() {
    playerListRequested_ = false;
    playerList_.reset();
    pageButtonsEnabled_ = true;
    shareCode_ = String();
    pasteboard_ = String();
    shareRequestsSent_ = 0;
}

void AccountRequests::setPlayerList(std::vector<std::unique_ptr<FriendEntry>> entries) {
    playerList_ = std::make_unique<std::vector<std::unique_ptr<FriendEntry>>>(std::move(entries));
}

void AccountRequests::clearPlayerList() { playerList_.reset(); }

bool AccountRequests::requestPlayerList() {
    // The flag is tested first, so nothing is sent once it is set; a failed send leaves it clear
    // and a later call tries again.
    if (playerListRequested_ || !sendEmptyRequest(kPlayerListType)) {
        return false;
    }
    playerListRequested_ = true;
    return true;
}

bool AccountRequests::pressPageRequest(const std::function<bool()>& allowed) {
    // An empty function counts as a refusal. A refusal returns before the flag changes, so the
    // buttons stay enabled.
    if (!pageButtonsEnabled_ || !allowed || !allowed()) {
        return false;
    }
    const bool sent = sendEmptyRequest(kPageRequestType);
    pageButtonsEnabled_ = false;
    return sent;
}

bool AccountRequests::pressShareButton() {
    if (shareCode_.isEmpty()) {
        if (!sendEmptyRequest(kShareCodeType)) {
            return false;
        }
        ++shareRequestsSent_;
        // True here means that the request was queued; the code itself arrives later through
        // handleMessage.
        return true;
    }
    pasteboard_ = shareCode_;
    copyToPasteboard(shareCode_);
    if (PopupManager* popups = PopupManager::findInstance()) {
        popups->showFloatingTextCentred(localized(String(kCodeCopiedKey)));
    }
    return true;
}

} // namespace ql
