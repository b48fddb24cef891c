#pragma once

#include "app/AccountBridge.h"

// The Kakao account bridge (one global instance, made by the game's start): enabled by start when the
// device's language or the game's country is Korean (or forceEnable), it drives the Kakao SDK (here the
// port/social stand-in): log-in, binding (14202), friends (asked by the server's 24203), log-out (14213 on
// success), and the SDK's errors as floating texts with an analytics event. Main thread only.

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
// The scheme the Kakao log-in returns to the game on.
inline constexpr const char kUrlScheme[] = "kakaoql";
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
    void detachListener();
    void setInvitationMark(const String& friendId, bool marked);
    // The game leaving for (true) or coming back from (false) the background, while the bridge is active:
    // the SDK is paused only when it is not paused already; a resume always reaches it.
    void setPaused(bool paused);
    void onError(bool isFinal, int code, const std::string& friendId) override;
    void onLogout(bool succeeded) override;

    bool forceEnable = false;
    bool loginAgainFlag = false;
    // Whether the game's settings allow the bridge: start takes it from the settings table's KakaoEnabled
    // row when the table has one.
    bool allowedBySettings = true;
    int32_t errorsShown = 0;
    int32_t logoutsSent = 0;

private:
    void reset() override;
};

KakaoBridge* getKakaoBridge();
KakaoBridge& createKakaoBridge();
void destroyKakaoBridge();

} // namespace ql
