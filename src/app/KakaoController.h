#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "core/String.h"
#include "port/kakao/KakaoGameSdk.h"

// The game's side of the Kakao game-platform SDK: KakaoController calls the SDK and turns its answers into
// calls on an IKakaoListener; the kakao* functions are how the portable bridge (KakaoBridge) reaches the
// SDK session. The SDK answers on the main thread; everything here runs there. The access token goes only
// to the listener, never into a log line.

namespace ql {

// The record the listener gets: player id, nickname, thumbnail image address (the last two empty unless
// the player's identity provider is the Kakao account, code 1).
struct KakaoProfile {
    String playerId;
    String nickname;
    String thumbnailUrl;
};

class IKakaoListener {
public:
    virtual ~IKakaoListener() = default;
    virtual void onLoggedIn(const KakaoProfile& profile, const String& accessToken) = 0;
    virtual void onFriends(int32_t count, const KakaoProfile* profiles) = 0;
    virtual void onMessageSent(bool success, int32_t resultCode, const String& friendId) = 0;
    virtual void onLoggedOut(bool success) = 0;
};

namespace kakao {
// The application delegate's class name the SDK is initialised with.
inline constexpr const char kAppDelegateClassName[] = "QLAppDelegate";
// The game message's two argument keys and its template.
inline constexpr const char kMessageArgumentKey1[] = "sender_name";
inline constexpr const char kMessageArgumentKey2[] = "invite_code";
inline constexpr const char kMessageTemplateId[] = "4102";
// Start and log-in answers with these codes end quietly (the player closed the SDK's screen, or it had
// nothing to restore); log-in also 2004.
inline constexpr int kQuietCodes[] = {1001, 2001};
inline constexpr int kQuietLoginCode = 2004;
} // namespace kakao

// An SDK value as a text: a text as it is, nothing as the empty text; any other kind writes a debug line
// and gives the empty text.
String stringFromObject(const KakaoSdkObject& object);

class KakaoController {
public:
    explicit KakaoController(std::unique_ptr<KakaoGameSdk> sdk);
    ~KakaoController();
    KakaoController(const KakaoController&) = delete;
    KakaoController& operator=(const KakaoController&) = delete;

    // The SDK's initialisation with the application delegate's class name; makes this the process's
    // session (kakaoSessionSetPaused, kakaoIsLoggedIn).
    void initialize();
    // Restores an earlier session: onLoggedIn when the SDK reports a logged-in session.
    void start();
    // The Kakao-account log-in with the SDK's own screens (authentication type 0).
    void login();
    // onLoggedOut(success) when the SDK answers.
    void logout();
    // Empties the friend profiles and asks for the friends who play: onFriends.
    void friends();

    IKakaoListener* m_pListener() const { return listener_; }
    void setM_pListener(IKakaoListener* listener) { listener_ = listener; }
    KakaoGameSdk& sdk() const { return *sdk_; }

private:
    friend void kakaoSendGameMessage(KakaoController& controller, const String& friendId, const String& argument1,
                                     const String& argument2, const String& templateId);
    void sessionAnswered(const KakaoSdkError* error, bool isLogin);

    std::unique_ptr<KakaoGameSdk> sdk_;
    IKakaoListener* listener_ = nullptr; // not owned
};

// The identity-provider profiles of the last friend list, by player id (one for the process: emptied by
// every friend request, filled by its answer, read to address game messages).
const std::map<String, KakaoIdpProfile>& kakaoFriendProfiles();
// A new controller over the SDK, initialised.
std::unique_ptr<KakaoController> createKakaoController(std::unique_ptr<KakaoGameSdk> sdk);
// The session's pause (true: only when the last stored state was not paused) and resume (always); the
// state is stored either way. Without a session, only the state is stored.
void kakaoSessionSetPaused(bool paused);
bool kakaoIsLoggedIn();
// Sends a game message to a friend of the last friend list (without the profile when the friend is not
// in it); onMessageSent when the SDK answers.
void kakaoSendGameMessage(KakaoController& controller, const String& friendId, const String& argument1,
                          const String& argument2, const String& templateId);

} // namespace ql
