#pragma once

#include <functional>
#include <memory>

#include "net/Message.h"
#include "ui/Popup.h"

// The card popups' requests: one of a card popup's buttons bound to the message holding the card's row
// (12998). Pressing the button closes the popup and sends the message; a binding that goes unsent clears
// and deletes it. Main thread only.

namespace ql {

class Button;
class CatalogueMessage;
class Command;
class HomeMode;
class GameData;

namespace card_requests {
inline constexpr int32_t kCardRowType = 12998;
} // namespace card_requests

// A message a popup's button sends when pressed (the button's action owns it and lets it go once sent).
// `afterSend` hears whether the message went out.
class PopupMessage final : public PopupSendable {
public:
    explicit PopupMessage(std::unique_ptr<CatalogueMessage, MessageDeleter> message,
                          std::function<void(bool sent)> afterSend = nullptr);
    ~PopupMessage() override;
    // Hands the message to the game's message manager (once).
    void send() override;

private:
    std::unique_ptr<CatalogueMessage, MessageDeleter> message_;
    std::function<void(bool sent)> afterSend_;
};

// A home command a popup's button hands to the home mode when pressed (the button's action owns it until
// then): to `home`, or to the running home mode when that is null or has gone since (the popup may outlive
// it). `afterSend` hears whether the home took it.
class PopupCommand final : public PopupSendable {
public:
    explicit PopupCommand(std::unique_ptr<Command> command, HomeMode* home = nullptr,
                          std::function<void(bool queued)> afterSend = nullptr);
    ~PopupCommand() override;
    // Hands the command to the home mode's queue (once).
    void send() override;

private:
    std::unique_ptr<Command> command_;
    HomeMode* home_ = nullptr;
    std::weak_ptr<const void> homeAlive_; // home_'s lifetime
    std::function<void(bool queued)> afterSend_;
};

// Binds the named button of the popup's clip to 12998 with the card's row (null: no row); `afterSend` as
// for PopupMessage. The button, or null (reported) when the clip has no such child.
Button* bindCardRowButton(Popup& popup, const char* buttonName, const GameData* row,
                          std::function<void(bool sent)> afterSend = nullptr);

} // namespace ql
