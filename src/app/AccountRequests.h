#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "core/String.h"
#include "net/Message.h"

// Small requests of the player's account that belong to one popup or page each rather than to a screen
// action: the player list (14114, asked once per run when a card-list popup needs it), the request page's
// request (16000, after its check; both of its buttons are then disabled) and the settings page's share
// code (16939 while the code is not known; once the server sent it (24758) the button copies it instead).
// The process's instance is instance(); main thread only.

namespace ql {

class FriendEntry;

namespace account_requests {
inline constexpr int32_t kPlayerListType = 14114;
inline constexpr int32_t kPageRequestType = 16000;
inline constexpr int32_t kShareCodeType = 16939;
inline constexpr int32_t kShareCodeAnswerType = 24758;
// The floating text that confirms a copied share code.
inline constexpr const char kCodeCopiedKey[] = "TID_SHARE_CODE_COPIED";
} // namespace account_requests

class AccountRequests {
public:
    static AccountRequests& instance();

    // The pre-handler: 1 for the share code's answer (kept; the caller deletes the message), 0 otherwise.
    int handleMessage(MessagePtr& message);

    // A card-list popup asks for the player list: 14114, the first time only (true when sent now).
    bool requestPlayerList();
    bool playerListRequested() const { return playerListRequested_; }
    // The player list the card-list popups show: none until one is given (an empty list is a list).
    void setPlayerList(std::vector<std::unique_ptr<FriendEntry>> entries);
    void clearPlayerList();
    const std::vector<std::unique_ptr<FriendEntry>>* playerList() const { return playerList_.get(); }
    // How many entries the list holds (0 without a list).
    int playerCount() const { return playerList_ != nullptr ? static_cast<int>(playerList_->size()) : 0; }

    // The request page's second button: when `allowed` (its request check) answers true, 16000 is sent and
    // both buttons are disabled. True when the request was sent.
    bool pressPageRequest(const std::function<bool()>& allowed);
    bool pageButtonsEnabled() const { return pageButtonsEnabled_; }
    // A new request page: its buttons are enabled again.
    void resetPageButtons() { pageButtonsEnabled_ = true; }

    // The settings page's share button: without a code, 16939 asks for it (true when sent); with one, the
    // code goes to the pasteboard and a floating text confirms it (true).
    bool pressShareButton();
    // The server's answer (24758) names the code.
    void onShareCode(const String& code) { shareCode_ = code; }
    const String& shareCode() const { return shareCode_; }
    // What the share button last put on the pasteboard (the platform layer reads it from here).
    const String& pasteboard() const { return pasteboard_; }
    int shareRequestsSent() const { return shareRequestsSent_; }

    // Back to the start of a run (a restart of the game).
    void reset();

    AccountRequests();
    ~AccountRequests();

private:
    bool playerListRequested_ = false;
    std::unique_ptr<std::vector<std::unique_ptr<FriendEntry>>> playerList_;
    bool pageButtonsEnabled_ = true;
    String shareCode_;
    String pasteboard_;
    int shareRequestsSent_ = 0;
};

} // namespace ql
