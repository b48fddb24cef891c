/*
 * Wraps a network message or a home command as something a popup button can send once. The wrapper
 * owns its payload until send moves it out, clears the pointer and reports the outcome to
 * afterSend. A second send finds null and does nothing, not even the report.
 */
#include "app/CardRequests.h"

#include <utility>

#include "app/CostTargetActions.h"
#include "app/HomeMode.h"
#include "data/GameData.h"
#include "home/Command.h"
#include "net/CatalogueMessage.h"

namespace ql {

PopupMessage::PopupMessage(std::unique_ptr<CatalogueMessage, MessageDeleter> message,
                           std::function<void(bool sent)> afterSend)
    : message_(std::move(message)), afterSend_(std::move(afterSend)) {}

PopupMessage::~PopupMessage() = default; // an unsent message is cleared and deleted

PopupCommand::PopupCommand(std::unique_ptr<Command> command, HomeMode* home, std::function<void(bool queued)> afterSend)
    : command_(std::move(command)), home_(home), afterSend_(std::move(afterSend)) {
    if (home_ != nullptr) {
        // The weak lifetime token lets send tell whether home_ still exists; the raw pointer alone
        // could not.
        homeAlive_ = home_->lifetime();
    }
}

PopupCommand::~PopupCommand() = default; // an unsent command is deleted

void PopupCommand::send() {
    if (command_ == nullptr) {
        return;
    }
    // A home that has gone is passed on as null, not as a dangling pointer.
    HomeMode* home = home_ != nullptr && !homeAlive_.expired() ? home_ : nullptr;
    const bool queued = queueHomeCommand(std::move(command_), home);
    command_.reset();
    if (afterSend_) {
        afterSend_(queued);
    }
}

void PopupMessage::send() {
    if (message_ == nullptr) {
        return;
    }
    const bool sent = sendToServer(std::move(message_));
    message_.reset();
    if (afterSend_) {
        afterSend_(sent);
    }
}

Button* bindCardRowButton(Popup& popup, const char* buttonName, const GameData* row,
                          std::function<void(bool sent)> afterSend) {
    auto message = makeCatalogueMessage(card_requests::kCardRowType);
    // Without a message nothing is bound, and afterSend is dropped without being called.
    if (message == nullptr) {
        return nullptr;
    }
    // A row travels as its global id; no row as the data-row encoding's none.
    if (row != nullptr) {
        message->fields().setNumber("row", row->getGlobalId());
    }
    return popup.addButtonWithMessage(buttonName, std::make_unique<PopupMessage>(std::move(message), std::move(afterSend)));
}

} // namespace ql
