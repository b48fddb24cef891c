#pragma once

#include <cstddef>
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
    // onFriends with at most `limit` of the friends from position `first` on (nothing without a log-in).
    void friends(size_t first, size_t limit);
    // onLogout(true) after a log-in, else onLogout(false).
    void logout();

    // The account the device's owner signed in with (never stored by the stand-in beyond this object).
    void signIn(const std::string& id, const std::string& name, const std::string& pictureKey,
                const std::string& token, std::vector<SocialFriendRecord> friends);
    int logins() const { return logins_; }
    // The SDK's own pause state, told when the game leaves for and comes back from the background: while
    // paused it holds its timers and sessions. The counts are of the calls that reached it.
    void pause() {
        paused_ = true;
        ++pauseCalls_;
    }
    void resume() {
        paused_ = false;
        ++resumeCalls_;
    }
    bool isPaused() const { return paused_; }
    int pauseCalls() const { return pauseCalls_; }
    int resumeCalls() const { return resumeCalls_; }

    // The SDK's own return addresses (the scheme its log-in pages send the player back on), e.g.
    // "kakaoql"; empty: none.
    void setUrlScheme(const std::string& scheme) { urlScheme_ = scheme; }
    // Whether the address is one of the SDK's own (its scheme, in any case, then "://").
    bool handlesUrl(const std::string& url) const;
    // Takes one of its own addresses back from the system (the end of a log-in in the platform's
    // browser); false for any other. The address is not kept: it may carry a one-time code.
    bool openUrl(const std::string& url, const std::string& sourceApplication);
    int urlsOpened() const { return urlsOpened_; }

private:
    std::string urlScheme_;
    int urlsOpened_ = 0;
    ISocialListener* listener_ = nullptr;
    bool started_ = false;
    bool signedIn_ = false;
    bool loggedIn_ = false;
    std::string id_, name_, pictureKey_, token_;
    std::vector<SocialFriendRecord> friends_;
    int logins_ = 0;
    bool paused_ = false;
    int pauseCalls_ = 0;
    int resumeCalls_ = 0;
};

} // namespace ql
