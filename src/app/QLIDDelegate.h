#pragma once

#include <cstdint>

#include <optional>
#include <vector>

#include "core/String.h"

// The object the account SDK calls: its delegate and its account storage. Each call turns the SDK's values
// into the game's and forwards to the account manager through the connection; without a connection every
// call does nothing and answers nothing. Optional texts are the SDK's nil.

namespace ql {

class NQLIDManager;
class QLIDManager;
struct QLIDFriend;
struct QLIDFriendPresence;
struct QLIDShopProduct;
struct QLIDShopDonation;
struct QLIDShopClaimInProgress;

// The SDK's account record.
struct IdAccount {
    String quillonId;
    std::optional<String> email;
    String appAccount;
    String qlidToken;
    bool rememberMe = true;
    String error;
};

struct IdPendingRegistration {
    std::optional<String> email;
    bool acceptMarketing = false;
};

struct IdLoginDetails {
    std::optional<String> email;
    bool rememberMe = false;
    bool loginRequestSent = false;
};

// What the SDK is configured with.
struct IdConfiguration {
    String environment;
    String playerRegion;
    String game;
    String gameHelpLink;
    String gameAccountToken;
    String gameAccountNickname;
    String language;
    bool sfxEnabled = false;
    String versionSuffix;
    bool isYoungPlayer = false;
    bool productionQlidEnabled = false;
};

class QLIDDelegate {
public:
    // Settings keys read for the configuration.
    static constexpr const char* kGameKey = "game";
    static constexpr const char* kHelpLinkKey = "helpLink";
    static constexpr const char* kLanguageKey = "language";
    static constexpr const char* kDefaultLanguage = "en";

    void setNativeManager(NQLIDManager* manager) { nativeManager_ = manager; }
    NQLIDManager* nativeManager() const { return nativeManager_; }
    static std::optional<String> asNilIfEmptyString(const String& text);

    // The delegate side.
    IdConfiguration getConfig();
    void windowDidDismiss();
    void bindAccountWithToken(const String& token, const String& qlidToken, const String& email, bool remember);
    void loadAccountWithEmail(const String& email, const String& qlidToken, bool remember);
    void logOut();
    bool isIngameFriendsEnabled();
    bool isSelfHelpPortalAvailable();
    void openSelfHelpPortal();
    bool isPersonalisedOffersEnabled();
    void setNotificationBadge(bool important, int count);
    void setChatBadge(int count, const String& channel);
    void setProfile(const String& name, const String& avatarImage, int supportTier);
    // The picture of an avatar text the game asked for (RGBA8, width x height x 4 bytes).
    void avatarImageData(const uint8_t* pixels, uint64_t byteCount, int width, int height, const String& avatar);
    void purchasesReceived(const std::vector<QLIDShopProduct>& products);
    void friends(const std::vector<QLIDFriend>& list);
    void friendsChanged(const std::vector<QLIDFriend>& list);
    void resetPresences(const std::vector<QLIDFriendPresence>& records);
    void updatePresences(const std::vector<QLIDFriendPresence>& records);
    void setShopItems(const std::vector<QLIDShopProduct>& inventory, const std::vector<QLIDShopDonation>& donations,
                      const std::vector<QLIDShopClaimInProgress>& claims);
    // The application went to the background: the service goes offline.
    void didEnterBackground();

    // The account storage side.
    std::optional<IdAccount> getCurrentAccount();
    std::vector<IdAccount> getAccounts();
    std::optional<IdPendingRegistration> getPendingRegistration();
    void setPendingRegistration(const String& email, bool acceptMarketing);
    void clearPendingRegistration();
    void forgetAccount(const String& quillonId, const String& email);
    bool isTutorialComplete();
    void setTutorialComplete();
    // Leaves the stored error as it is.
    void clearAccountErrorWithEmail(const String& /*email*/) {}

private:
    QLIDManager* manager() const;
    NQLIDManager* nativeManager_ = nullptr;
};

} // namespace ql
