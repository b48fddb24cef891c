#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <variant>
#include <vector>

// The Kakao game-platform SDK as the game calls it, and the local stand-in for platforms without it. The
// SDK's records are loosely typed (an absent value, a text or a number), as its own objects are; the game
// turns them into texts itself. Every operation answers through a completion, on the thread that called
// it (the main thread: the game calls the SDK from nowhere else). The stand-in holds no application keys,
// contacts nothing and keeps no token beyond the account object the device's owner signed in with.

namespace ql {

// A value of an SDK record: absent, a text or a number.
using KakaoSdkObject = std::variant<std::monostate, std::string, int64_t>;

// The SDK's failure: its result code (200 is success) and its message.
struct KakaoSdkError {
    int code = 0;
    std::string message;
};

// A player's identity-provider profile; provider code 1 is the Kakao account.
struct KakaoIdpProfile {
    int providerCode = 0;
    KakaoSdkObject nickname;
    KakaoSdkObject thumbnailImageUrl;
};

struct KakaoPlayer {
    KakaoSdkObject playerId;
    KakaoIdpProfile idpProfile;
};

// Null error: the operation succeeded.
using KakaoCompletion = std::function<void(const KakaoSdkError* error)>;
using KakaoFriendsCompletion = std::function<void(const KakaoSdkError* error, const std::vector<KakaoPlayer>& friends)>;

class KakaoGameSdk {
public:
    static constexpr int kOk = 200;
    virtual ~KakaoGameSdk() = default;

    virtual void initialize(const std::string& appDelegateClassName) = 0;
    // Restores an earlier session when there is one.
    virtual void startSession(const KakaoCompletion& done) = 0;
    // The Kakao-account log-in with the SDK's own screens.
    virtual void login(int authType, const KakaoCompletion& done) = 0;
    virtual void logout(const KakaoCompletion& done) = 0;
    // Ends the link between the Kakao account and this game for good (and logs out).
    virtual void unlink(const KakaoCompletion& done) = 0;
    virtual bool isLoggedIn() const = 0;
    // The session's access token; empty without a log-in. A secret: never logged.
    virtual std::string accessToken() const = 0;
    virtual KakaoPlayer currentPlayer() const = 0;
    // The friends who play this game.
    virtual void friendPlayers(const KakaoFriendsCompletion& done) = 0;
    // profile: the receiver as the last friend list gave it; null when the game has none.
    virtual void sendGameMessage(const KakaoIdpProfile* profile, const std::string& templateId,
                                 const std::map<std::string, std::string>& arguments, const KakaoCompletion& done) = 0;
    virtual void pauseSession() = 0;
    virtual void resumeSession(const KakaoCompletion& done) = 0;
    // Whether the address is one of the SDK's log-in return addresses.
    virtual bool isLoginUrl(const std::string& url) const = 0;
    // Takes such an address back from the system; false for any other.
    virtual bool handleOpenUrl(const std::string& url) = 0;
};

// A friend of the locally signed-in account.
struct LocalKakaoFriend {
    std::string id;
    std::string nickname;
    std::string thumbnailUrl;
    int providerCode = 1;
};

// The stand-in: answers at once from the account the device's owner signed in with (signIn; the
// platform's account store would do that). A log-in without one fails with kNoAccount. failNext makes
// the next answer of an operation carry a result code, as the service would send it. Every call is
// recorded (tokens never: the record says only that one was read).
class LocalKakaoSdk final : public KakaoGameSdk {
public:
    static constexpr int kNoAccount = 7001;
    // The scheme the SDK's log-in pages send the player back on; the address then carries "://".
    static constexpr const char kLoginScheme[] = "kakaoql";

    void initialize(const std::string& appDelegateClassName) override;
    void startSession(const KakaoCompletion& done) override;
    void login(int authType, const KakaoCompletion& done) override;
    void logout(const KakaoCompletion& done) override;
    void unlink(const KakaoCompletion& done) override;
    bool isLoggedIn() const override { return loggedIn_; }
    std::string accessToken() const override;
    KakaoPlayer currentPlayer() const override;
    void friendPlayers(const KakaoFriendsCompletion& done) override;
    void sendGameMessage(const KakaoIdpProfile* profile, const std::string& templateId,
                         const std::map<std::string, std::string>& arguments, const KakaoCompletion& done) override;
    void pauseSession() override;
    void resumeSession(const KakaoCompletion& done) override;
    bool isLoginUrl(const std::string& url) const override;
    bool handleOpenUrl(const std::string& url) override;

    // The device's Kakao account; an empty id signs out. providerCode 1: a Kakao account.
    void signIn(const std::string& id, const std::string& nickname, const std::string& thumbnailUrl,
                const std::string& token, std::vector<LocalKakaoFriend> friends, int providerCode = 1);
    // The previous session the SDK restores at start.
    void setRemembered(bool remembered) { remembered_ = remembered; }
    // The next completion of the operation ("start", "login", "logout", "unlink", "friends", "message",
    // "resume") carries this result code (200: success with an error object).
    void failNext(const std::string& operation, int code);

    const std::vector<std::string>& calls() const { return calls_; }
    int pauseCalls() const { return pauseCalls_; }
    int resumeCalls() const { return resumeCalls_; }
    bool isPaused() const { return paused_; }
    // The last message sent: whether it carried a profile, its template and arguments.
    bool lastMessageHadProfile() const { return lastMessageHadProfile_; }
    const std::map<std::string, std::string>& lastMessageArguments() const { return lastArguments_; }

private:
    // The error for the operation's answer (consumed), or null.
    const KakaoSdkError* takeFailure(const std::string& operation);

    std::map<std::string, int> failures_;
    KakaoSdkError error_;
    std::vector<std::string> calls_;
    bool signedIn_ = false;
    bool loggedIn_ = false;
    bool remembered_ = false;
    bool paused_ = false;
    int pauseCalls_ = 0;
    int resumeCalls_ = 0;
    std::string id_, nickname_, thumbnailUrl_, token_;
    int providerCode_ = 1;
    std::vector<LocalKakaoFriend> friends_;
    bool lastMessageHadProfile_ = false;
    std::map<std::string, std::string> lastArguments_;
};

} // namespace ql
