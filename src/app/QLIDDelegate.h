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
struct QLIDConnectedGame;

// The SDK's account record.
struct IdAccount {
    String quillonId;
    std::optional<String> email;
    String appAccount;
    String qlidToken;
    bool rememberMe = true;
    String error;
};

struct IdIngameFriend {
    String appAccount;
    std::optional<String> quillonId;
    String username;
    std::optional<String> realName;
    std::optional<String> imageUrl;
    bool isFacebookFriend = false;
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
    String gameSeasonName;
    String gameSeasonStart;
    String gameSeasonEnd;
    bool gameSeasonPassActive = false;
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
    // The application the SDK's links come from (the bundle's identifier).
    static constexpr const char* kSourceApplication = "ql.client";

    QLIDDelegate() = default;
    ~QLIDDelegate();
    QLIDDelegate(const QLIDDelegate&) = delete;
    QLIDDelegate& operator=(const QLIDDelegate&) = delete;
    // Keeps the connection and listens for the application going to the background.
    void setNativeManager(NQLIDManager* manager);
    NQLIDManager* nativeManager() const { return nativeManager_; }
    static std::optional<String> asNilIfEmptyString(const String& text);

    // The delegate side.
    IdConfiguration getConfig();
    void windowDidDismiss();
    void bindAccountWithToken(const String& token, const String& qlidToken, const String& email, bool remember);
    void loadAccountWithEmail(const String& email, const String& qlidToken, bool remember);
    void logOut();
    bool isIngameFriendsEnabled();
    std::vector<IdIngameFriend> getIngameFriends();
    void acquireGuestAccountResult(const String& error);
    void profileInfoFailed();
    void connectedGames(const std::vector<QLIDConnectedGame>& games);
    void connectedGamesFailed();
    void claimShopItemResult(const String& productId, const String& claimToken, const String& error);
    void completeClaimShopItemResult(const String& claimToken, const String& error);
    // A link the SDK hands the game: it goes through the game's link router as a link the system opened
    // for this application. True when a handler took it.
    bool consumeLink(const String& link);
    void invitedToPlay(const std::vector<String>& qlids);
    void inviteToPlayFailedFor(const std::vector<String>& qlids);
    void inviteToPlayRejectedBy(const String& qlid);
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
    std::optional<IdLoginDetails> getPendingLogin();
    void setPendingLogin(const String& email, bool rememberMe);
    void clearPendingLogin();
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
