#pragma once

#include <cstddef>
#include <utility>

#include "app/AccountBridge.h"

// The LINE account bridge (one global instance, made by the game's start with its two configuration
// texts, which come from the game's settings: none is built in). Enabled by start when the device's
// language or the game's country is Japanese; log-in, binding (14203) and friends as the Kakao bridge,
// with account-choice popup mode 102. Main thread only.

namespace ql {

namespace line {
inline constexpr int32_t kBindType = 14203;
// The SDK friends' ids, sent once.
inline constexpr int32_t kFriendIdsType = 10516;
inline constexpr int32_t kBoundType = 24206;       // the server bound the account
inline constexpr int32_t kBindRefusedType = 24216; // the server did not bind the account
inline constexpr int kChoicePopupMode = 102;
// The most friends one request of the LINE service returns (asked from position 0).
inline constexpr size_t kFriendsPageSize = 500;
inline constexpr const char kEnabledCode[] = "ja";
// The scheme the LINE log-in returns to the game on.
inline constexpr const char kUrlScheme[] = "line3rdp.ql";
} // namespace line

class LineBridge final : public AccountBridge {
public:
    LineBridge(const String& configA, const String& configB);
    ~LineBridge() override;

    // Feature on (started for a Japanese device or country), the SDK connection made and the current
    // home's configuration value 15 not set (isHomeConfigValue15Set: the server turns the LINE lists off).
    bool isActive() const override;
    void start(const String& language, const String& country);
    void login();
    // The server bound the account (24206): while active, the service client is made once from the two
    // settings, the reported account becomes the confirmed one and its friends are asked for.
    void requestFriends();
    bool hasServiceClient() const { return hasServiceClient_; }
    const std::pair<String, String>& serviceClientConfig() const { return serviceClientConfig_; }

    String configA;
    String configB;

private:
    void reset() override;
    bool enabled_ = false;
    bool hasServiceClient_ = false;
    std::pair<String, String> serviceClientConfig_;
};

LineBridge* getLineBridge();
LineBridge& createLineBridge(const String& configA, const String& configB);
void destroyLineBridge();

} // namespace ql
