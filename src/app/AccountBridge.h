#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/FriendList.h"
#include "core/String.h"
#include "port/social/SocialSdk.h"

// What the Kakao and LINE bridges share: the account the vendor SDK reports, its binding to the game
// account (a bind message to the server: flag, account id, access token), the friends the SDK lists and
// the account-choice popup when the SDK reports another account than the bound one. The SDK is the
// platform's (port/social: on Linux a stand-in without keys that knows only an account signed in on the
// device). The access token is a secret: it goes only into the bind message, never into a log. Every
// operation does nothing while the bridge is not active. Main thread only.

namespace ql {

// The player's own picture key, as the SDK reported it at the last log-in (the friend lists show it).
const String& ownPictureKey();
void setOwnPictureKey(const String& key);

class AccountBridge : public ISocialListener {
public:
    ~AccountBridge() override;

    virtual bool isActive() const = 0;
    // Sends the bind message (flag, account id, access token); only a debug line without a message manager.
    bool sendBind(bool flag);
    // Sends the ids of the SDK's friends once (10514 for Kakao, 10516 for LINE): only while active, not
    // sent before and with at least one friend id; each id is copied into the message. False when nothing
    // went out (a missing message manager leaves it for the next friend list).
    bool sendFriendIds();
    // The server refused the bind: the confirmed id becomes empty (whether or not the bridge is active),
    // and while active the account the SDK reported is forgotten until the SDK reports one again, so that
    // no later answer binds it.
    void dropPendingAccount();
    // Called with the confirmed id each time an account is confirmed (the server accepted the bind).
    using AccountListener = std::function<void(const String& confirmedId)>;
    void addAccountListener(AccountListener listener);
    // Deletes the list: friend records emptied, `changed` (and the bridge's flag after it) cleared.
    void clearList();
    // The server's records of the SDK's friends (nothing changes while the bridge is not active; the
    // records are consumed either way).
    void replaceAll(std::vector<std::unique_ptr<PlayerInfo>>& records);

    // ISocialListener
    void onLogin(const std::string& id, const std::string& name, const std::string& pictureKey,
                 const std::string& token) override;
    void onFriends(const std::vector<SocialFriendRecord>& friends) override;
    void onFriend(const SocialFriendRecord& record) override;
    void onLog(const std::string& text) override;
    void onError(bool, int, const std::string&) override {}
    void onLogout(bool) override {}

    bool loggedIn = false;
    bool changed = false;
    int32_t revision = -1;
    uint32_t accountValue = 0;
    String accountId;
    String boundId;
    String accountName;
    String accountText;
    std::vector<SocialFriendRecord> friendRecords;
    std::vector<std::unique_ptr<FriendEntry>> entries;
    int32_t bindsSent = 0;
    bool friendIdsSent = false;
    int32_t choicePopupsShown = 0;

protected:
    AccountBridge(int32_t bindType, int32_t friendIdsType, int choicePopupMode, int32_t listKind)
        : bindType_(bindType), friendIdsType_(friendIdsType), choicePopupMode_(choicePopupMode), listKind_(listKind) {}
    virtual void reset();
    // Clears the bridge's flag byte that goes with `changed` when the list is deleted (none by default).
    virtual void clearListFlags() {}
    // Asks the bridge's SDK for the account's friends (the answer comes back as onFriends).
    virtual void askSdkFriends() = 0;
    // The put-forward id becomes the confirmed one and the account listeners hear of it.
    void confirmAccount();
    const String& accessToken() const { return accessToken_; }

private:
    int32_t bindType_;
    int32_t friendIdsType_;
    int choicePopupMode_;
    int32_t listKind_;
    String accessToken_;
    std::vector<AccountListener> accountListeners_;
};

} // namespace ql
