#pragma once

#include <memory>

#include "app/AccountBridge.h"
#include "app/KakaoController.h"

// The Kakao account bridge (one global instance, made by the game's start): enabled by start when the
// device's language or the game's country is Korean (or forceEnable), it makes its KakaoController once
// (over the SDK; here the port/kakao stand-in) and is the controller's listener: log-in, binding (14202),
// friends (asked by the server's 24203), game messages to friends, log-out (14213 on success), and the
// SDK's errors as floating texts with an analytics event. Main thread only.

namespace ql {

namespace kakao {
inline constexpr int32_t kBindType = 14202;
inline constexpr int32_t kLogoutType = 14213;
// The SDK friends' ids, sent once.
inline constexpr int32_t kFriendIdsType = 10514;
inline constexpr int32_t kFriendsRequestType = 24203;
inline constexpr int32_t kBindRefusedType = 24215; // the server did not bind the account
inline constexpr int kChoicePopupMode = 100;
inline constexpr int kInvitePopupKind = 32;
inline constexpr const char kEnabledCode[] = "ko";
// The settings-table row (BoolValue) that switches the bridge off for every device when FALSE.
inline constexpr const char kEnabledSetting[] = "KakaoEnabled";
inline constexpr const char* const kErrorKeys[5] = {"TID_KAKAO_ERROR_FINAL", "TID_KAKAO_ERROR_7001",
                                                    "TID_KAKAO_ERROR_7002", "TID_KAKAO_ERROR_7101",
                                                    "TID_KAKAO_ERROR"};
} // namespace kakao

// The language code of a device language tag: lower-cased, '_' → '-', cut at the first '-', then mapped
// by nine groups (Chinese chooses between "zh-Hant" and "zh-Hans" by the whole tag); others keep their cut
// first part.
String languageCode(const String& tag);
// Set only by KakaoBridge::start.
bool kakaoEnabled();

class KakaoBridge final : public AccountBridge {
public:
    KakaoBridge();
    ~KakaoBridge() override;

    bool isActive() const override;
    // language: the device's first preferred language; country: the game's country text.
    void start(const String& language, const String& country);
    void login();
    void loginAgain();
    void requestFriends();
    void logout();
    // The friend-message feature: an analytics event, then the game message to the friend (only while
    // active). The answer comes back as onMessageSent; a failure is shown like the SDK's errors.
    void sendGameMessage(const String& friendId, const String& argument1, const String& argument2);
    void detachListener();
    void setInvitationMark(const String& friendId, bool marked);
    // The first friend of that Kakao user id gets the invited value (nonzero: invited).
    void markInvited(const String& userId, int32_t value);
    // The team room invitation to a friend through the controller (only while active): the game message
    // of the template, carrying the sender's name and the link.
    void sendInviteMessage(const String& userId, const String& senderName, const String& link,
                           const String& templateName);
    // The game leaving for (true) or coming back from (false) the background, while the bridge is active:
    // kakaoSessionSetPaused (the SDK is paused only when it is not paused already; a resume always
    // reaches it).
    void setPaused(bool paused);
    KakaoController* controller() const { return controller_.get(); }
    // The SDK stand-in under the controller (null before start made the controller).
    LocalKakaoSdk* sdk() const;
    void onError(bool isFinal, int code, const std::string& friendId) override;
    void onLogout(bool succeeded) override;

    bool forceEnable = false;
    bool loginAgainFlag = false;
    // Set by an accepted log-in whose Kakao text is not empty, cleared by one without it.
    bool serverFlag = false;
    // Whether the game's settings allow the bridge: start takes it from the settings table's KakaoEnabled
    // row (off without the table or the row).
    bool allowedBySettings = true;
    int32_t errorsShown = 0;
    int32_t logoutsSent = 0;
    int32_t messagesSent = 0;
    int32_t invitesSent = 0;

private:
    void askSdkFriends() override;
    // The controller's answers, handed to the account half of the bridge.
    class ControllerListener final : public IKakaoListener {
    public:
        explicit ControllerListener(KakaoBridge& bridge) : bridge_(bridge) {}
        void onLoggedIn(const KakaoProfile& profile, const String& accessToken) override;
        void onFriends(int32_t count, const KakaoProfile* profiles) override;
        void onMessageSent(bool success, int32_t resultCode, const String& friendId) override;
        void onLoggedOut(bool success) override;

    private:
        KakaoBridge& bridge_;
    };

    void reset() override;
    ControllerListener controllerListener_{*this};
    std::unique_ptr<KakaoController> controller_;
};

KakaoBridge* getKakaoBridge();
KakaoBridge& createKakaoBridge();
void destroyKakaoBridge();

} // namespace ql
