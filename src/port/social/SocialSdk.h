#pragma once

#include <string>
#include <vector>

// The vendor log-in SDKs (the Kakao controller, the LINE game SDK) as the game sees them, and the stand-in
// for platforms that have neither. The stand-in holds no application keys or secrets and contacts nothing:
// a log-in succeeds only for an account the device's owner signed in with beforehand (signIn: the
// platform's own account store would do that; tests do it directly), otherwise it ends with a final
// error. Callbacks come on the caller's thread, synchronously. Knows nothing of the game.

namespace ql {

// A friend as the SDK reports it.
struct SocialFriendRecord {
    std::string id;
    std::string name;
    std::string imageUrl;
};

class ISocialListener {
public:
    virtual ~ISocialListener() = default;
    // The account: id, name, picture key; and its access token.
    virtual void onLogin(const std::string& id, const std::string& name, const std::string& pictureKey,
                         const std::string& token) = 0;
    virtual void onFriends(const std::vector<SocialFriendRecord>& friends) = 0;
    virtual void onFriend(const SocialFriendRecord& record) = 0;
    virtual void onLog(const std::string& text) = 0;
    virtual void onError(bool isFinal, int code, const std::string& friendId) = 0;
    virtual void onLogout(bool succeeded) = 0;
};

class LocalSocialSdk {
public:
    // The error code of a log-in without a signed-in account.
    static constexpr int kNoAccount = 7001;

    void setListener(ISocialListener* listener) { listener_ = listener; }
    ISocialListener* listener() const { return listener_; }
    void start() { started_ = true; }
    bool isStarted() const { return started_; }
    // onLogin with the signed-in account, or onError(final, kNoAccount).
    void login();
    // onFriends with the signed-in account's friends (nothing without a log-in).
    void friends();
    // onLogout(true) after a log-in, else onLogout(false).
    void logout();

    // The account the device's owner signed in with (never stored by the stand-in beyond this object).
    void signIn(const std::string& id, const std::string& name, const std::string& pictureKey,
                const std::string& token, std::vector<SocialFriendRecord> friends);
    int logins() const { return logins_; }

private:
    ISocialListener* listener_ = nullptr;
    bool started_ = false;
    bool signedIn_ = false;
    bool loggedIn_ = false;
    std::string id_, name_, pictureKey_, token_;
    std::vector<SocialFriendRecord> friends_;
    int logins_ = 0;
};

} // namespace ql
