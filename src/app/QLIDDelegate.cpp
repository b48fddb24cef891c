/*
 * Carries calls between the ID window's side and the game's QLIDManager: events and results go
 * into the manager, and questions are answered from its state. The manager is looked up afresh on
 * each call through the native manager given to setNativeManager, so until that is set the events
 * are dropped and the questions get an empty, false or nullopt answer. Account, friend and pending
 * records are copied into the window's own types on the way out, with chosen empty texts turned
 * into absent values. Entering the background also arrives here, through an observer tied to this
 * object's lifetime.
 */
#include "app/QLIDDelegate.h"

#include "app/LinkRouter.h"
#include "app/NQLIDManager.h"
#include "app/QLIDManager.h"
#include "port/device/AppNotifications.h"

namespace ql {

namespace {

// Only the email is turned into an absent value when empty; the other fields are assigned as they
// stand, so an empty error or token is not turned into nullopt here.
IdAccount qlidDelegateAccount(const QLIDAccountEntry& entry) {
    IdAccount account;
    account.quillonId = entry.qlid;
    account.email = QLIDDelegate::asNilIfEmptyString(entry.email);
    account.appAccount = entry.appAccount;
    account.qlidToken = entry.qlidToken;
    account.rememberMe = entry.rememberMe;
    account.error = entry.error;
    return account;
}

// The fallback covers a missing key only: a key stored with an empty text gives that empty text.
// The lookup uses find, so reading a setting never adds an entry to the map.
String qlidDelegateSetting(QLIDManager& manager, const char* key, const char* fallback) {
    const auto it = manager.settingStrings.find(key);
    return it != manager.settingStrings.end() ? it->second : String(fallback);
}

} // namespace

// The observer's callback captures this, so it must be removed before the object is gone;
// otherwise the next move to the background would call into freed memory.
QLIDDelegate::~QLIDDelegate() { removeAppObserver(this); }

// The pointer is not owned and must stay valid while it is set, since manager() goes through it on
// every call. The callback looks the manager up when it runs, so it follows a later change of the
// pointer, null included.
void QLIDDelegate::setNativeManager(NQLIDManager* manager) {
    nativeManager_ = manager;
    addAppObserver(this, app_notifications::kDidEnterBackground, [this] { didEnterBackground(); });
}

std::optional<String> QLIDDelegate::asNilIfEmptyString(const String& text) {
    return text.isEmpty() ? std::nullopt : std::optional<String>(text);
}

// Null when either step is missing. A non-null result proves that nativeManager_ is set too, which
// windowDidDismiss and getPendingLogin rely on when they use it without a check of their own.
QLIDManager* QLIDDelegate::manager() const { return nativeManager_ != nullptr ? nativeManager_->getManager() : nullptr; }

IdConfiguration QLIDDelegate::getConfig() {
    IdConfiguration config;
    QLIDManager* m = manager();
    if (m == nullptr) {
        return config;
    }
    config.environment = m->environment;
    config.playerRegion = m->playerRegion;
    config.game = m->requiredSetting(kGameKey);
    config.gameHelpLink = qlidDelegateSetting(*m, kHelpLinkKey, "");
    config.gameAccountToken = m->gameAccountToken();
    config.gameAccountNickname = m->gameAccountNickname();
    // Taken once, so the name, both bounds and the pass flag come from the same answer.
    const QLIDSeasonInfo season = m->seasonInfo();
    config.gameSeasonName = season.name;
    // The bounds travel as decimal text: a start of 1500 becomes "1500". The cast makes the
    // argument match %lld whatever integer type the field has; a mismatch in a variadic call is
    // undefined behaviour.
    config.gameSeasonStart = String::format("%lld", static_cast<long long>(season.start));
    config.gameSeasonEnd = String::format("%lld", static_cast<long long>(season.end));
    config.gameSeasonPassActive = season.passActive;
    config.language = qlidDelegateSetting(*m, kLanguageKey, kDefaultLanguage);
    config.sfxEnabled = m->isSfxEnabled();
    config.versionSuffix = m->requiredSetting(NQLIDManager::kVersionSuffixKey);
    config.isYoungPlayer = m->isYoungPlayer();
    config.productionQlidEnabled = m->productionEnabled;
    return config;
}

// A dismissal that arrives while the native manager does not count the window as open is ignored,
// and neither manager is told.
void QLIDDelegate::windowDidDismiss() {
    QLIDManager* m = manager();
    if (m == nullptr || !nativeManager_->isWindowOpen()) {
        return;
    }
    // The native manager handles the dismissal first, so the game's manager reacts after the
    // window's side has been dealt with.
    nativeManager_->onWindowDismissed();
    m->onWindowDismissed();
}

// The email is the last of three String arguments here but the first in loadAccountWithEmail;
// swapped arguments would still compile.
void QLIDDelegate::bindAccountWithToken(const String& token, const String& qlidToken, const String& email, bool remember) {
    if (QLIDManager* m = manager()) {
        m->bindAccount(token, qlidToken, email, remember);
    }
}

void QLIDDelegate::loadAccountWithEmail(const String& email, const String& qlidToken, bool remember) {
    if (QLIDManager* m = manager()) {
        m->loadAccount(email, qlidToken, remember);
    }
}

void QLIDDelegate::logOut() {
    if (QLIDManager* m = manager()) {
        m->logOut();
    }
}

bool QLIDDelegate::isIngameFriendsEnabled() {
    QLIDManager* m = manager();
    return m != nullptr && m->ingameFriendsEnabled;
}

std::vector<IdIngameFriend> QLIDDelegate::getIngameFriends() {
    std::vector<IdIngameFriend> out;
    if (QLIDManager* m = manager()) {
        for (const QLIDIngameFriend& each : m->ingameFriends()) {
            // The record is filled by position, so this order must follow the fields of
            // IdIngameFriend. An empty id, real name or picture becomes absent; the account and
            // the username are passed on even when empty.
            out.push_back({each.appAccount, asNilIfEmptyString(each.qlid), each.username, asNilIfEmptyString(each.realName),
                           asNilIfEmptyString(each.imageUrl), each.isFacebookFriend});
        }
    }
    return out;
}

void QLIDDelegate::acquireGuestAccountResult(const String& error) {
    if (QLIDManager* m = manager()) {
        m->onAcquireGuestAccountResult(error);
    }
}

void QLIDDelegate::profileInfoFailed() {
    if (QLIDManager* m = manager()) {
        m->onProfileInfoFailed();
        m->onProfileInfoFailedDone();
    }
}

void QLIDDelegate::connectedGames(const std::vector<QLIDConnectedGame>& games) {
    if (QLIDManager* m = manager()) {
        m->onConnectedGames(games);
    }
}

void QLIDDelegate::connectedGamesFailed() {
    if (QLIDManager* m = manager()) {
        m->onConnectedGamesFailed();
    }
}

void QLIDDelegate::claimShopItemResult(const String& productId, const String& claimToken, const String& error) {
    if (QLIDManager* m = manager()) {
        m->onClaimShopItemResult(productId, claimToken, error);
    }
}

void QLIDDelegate::completeClaimShopItemResult(const String& claimToken, const String& error) {
    if (QLIDManager* m = manager()) {
        m->onCompleteClaimShopItemResult(claimToken, error);
    }
}

// The manager is only checked for presence; the link itself goes to the router. False therefore
// means either no manager or the router's own refusal.
bool QLIDDelegate::consumeLink(const String& link) {
    if (manager() == nullptr) {
        return false;
    }
    return routeUrl(link, String(kSourceApplication), false);
}

void QLIDDelegate::invitedToPlay(const std::vector<String>& qlids) {
    if (QLIDManager* m = manager()) {
        m->onInvitedToPlay(qlids);
    }
}

void QLIDDelegate::inviteToPlayFailedFor(const std::vector<String>& qlids) {
    if (QLIDManager* m = manager()) {
        m->onInviteToPlayFailed(qlids);
    }
}

void QLIDDelegate::inviteToPlayRejectedBy(const String& qlid) {
    if (QLIDManager* m = manager()) {
        m->onInviteToPlayRejected(qlid);
    }
}

bool QLIDDelegate::isSelfHelpPortalAvailable() {
    QLIDManager* m = manager();
    return m != nullptr && m->isSelfHelpPortalAvailable();
}

void QLIDDelegate::openSelfHelpPortal() {
    if (QLIDManager* m = manager()) {
        m->openSelfHelpPortal();
    }
}

bool QLIDDelegate::isPersonalisedOffersEnabled() {
    QLIDManager* m = manager();
    return m != nullptr && m->isPersonalisedOffersEnabled();
}

void QLIDDelegate::setNotificationBadge(bool important, int count) {
    if (QLIDManager* m = manager()) {
        m->setNotificationBadge(important, count);
    }
}

void QLIDDelegate::setChatBadge(int count, const String& channel) {
    if (QLIDManager* m = manager()) {
        m->setChatBadge(count, channel);
    }
}

void QLIDDelegate::setProfile(const String& name, const String& avatarImage, int supportTier) {
    if (QLIDManager* m = manager()) {
        // The three fields are stored before the avatar request, so code reached from that request
        // already sees the new profile.
        m->profileName = name;
        m->profileAvatar = avatarImage;
        m->supportTier = supportTier;
        m->requestAvatar(avatarImage); // the player's own picture is fetched at once
    }
}

// The pixels are handed on as a bare pointer without a copy, so the buffer must stay valid for the
// whole call.
void QLIDDelegate::avatarImageData(const uint8_t* pixels, uint64_t byteCount, int width, int height,
                                   const String& avatar) {
    if (QLIDManager* m = manager()) {
        m->onImageLoaded(pixels, byteCount, width, height, avatar);
    }
}

void QLIDDelegate::purchasesReceived(const std::vector<QLIDShopProduct>& products) {
    if (QLIDManager* m = manager()) {
        m->onPurchasesReceived(products);
    }
}

void QLIDDelegate::friends(const std::vector<QLIDFriend>& list) {
    if (QLIDManager* m = manager()) {
        m->onFriends(list);
    }
}

void QLIDDelegate::friendsChanged(const std::vector<QLIDFriend>& list) {
    if (QLIDManager* m = manager()) {
        m->onFriendsChanged(list);
    }
}

void QLIDDelegate::resetPresences(const std::vector<QLIDFriendPresence>& records) {
    if (QLIDManager* m = manager()) {
        m->resetPresences(records);
    }
}

// Goes to mergePresences, unlike resetPresences above; the two paths must stay apart, or an update
// would be handled as a reset.
void QLIDDelegate::updatePresences(const std::vector<QLIDFriendPresence>& records) {
    if (QLIDManager* m = manager()) {
        m->mergePresences(records);
    }
}

void QLIDDelegate::setShopItems(const std::vector<QLIDShopProduct>& inventory, const std::vector<QLIDShopDonation>& donations,
                                const std::vector<QLIDShopClaimInProgress>& claims) {
    if (QLIDManager* m = manager()) {
        m->setShopItems(inventory, donations, claims);
    }
}

void QLIDDelegate::didEnterBackground() {
    if (QLIDManager* m = manager()) {
        m->setOnline(false);
    }
}

// The entry is copied before returning, so the caller holds no pointer into the manager's
// accounts. A current account without an email is still returned, with the email absent.
std::optional<IdAccount> QLIDDelegate::getCurrentAccount() {
    QLIDManager* m = manager();
    const QLIDAccountEntry* entry = m != nullptr ? m->findCurrentAccount() : nullptr;
    return entry != nullptr ? std::optional<IdAccount>(qlidDelegateAccount(*entry)) : std::nullopt;
}

std::vector<IdAccount> QLIDDelegate::getAccounts() {
    std::vector<IdAccount> out;
    if (QLIDManager* m = manager()) {
        for (const QLIDAccountEntry& entry : m->accounts) {
            // Entries without an email are left out: three entries, one of them with an empty
            // email, give two accounts. The current account can thus be missing from this list.
            if (!entry.email.isEmpty()) {
                out.push_back(qlidDelegateAccount(entry));
            }
        }
    }
    return out;
}

std::optional<IdPendingRegistration> QLIDDelegate::getPendingRegistration() {
    String email;
    bool marketing = false;
    // The null check must come first, as the second call dereferences the manager. The email and
    // the marketing choice are filled through references and used only when the call returns true.
    if (manager() == nullptr || !manager()->getPendingRegistration(email, marketing)) {
        return std::nullopt;
    }
    IdPendingRegistration registration;
    // A registration found with an empty email is returned with the email absent, which differs
    // from nullopt: that means nothing is pending.
    registration.email = asNilIfEmptyString(email);
    registration.acceptMarketing = marketing;
    return registration;
}

void QLIDDelegate::setPendingRegistration(const String& email, bool acceptMarketing) {
    if (QLIDManager* m = manager()) {
        m->setPendingRegistration(email, acceptMarketing);
    }
}

void QLIDDelegate::clearPendingRegistration() {
    if (QLIDManager* m = manager()) {
        m->clearPendingRegistration();
    }
}

std::optional<IdLoginDetails> QLIDDelegate::getPendingLogin() {
    QLIDManager* m = manager();
    String email;
    bool remember = false;
    if (m == nullptr || !m->getPendingLogin(nativeManager_, email, remember)) {
        return std::nullopt;
    }
    IdLoginDetails details;
    details.email = asNilIfEmptyString(email);
    details.rememberMe = remember;
    // Set here, not read from the manager: a result is built only when a pending login was found.
    details.loginRequestSent = true;
    return details;
}

void QLIDDelegate::setPendingLogin(const String& email, bool rememberMe) {
    if (QLIDManager* m = manager()) {
        m->setPendingLogin(nativeManager_, email, rememberMe);
    }
}

void QLIDDelegate::clearPendingLogin() {
    if (QLIDManager* m = manager()) {
        m->clearPendingLogin();
    }
}

void QLIDDelegate::forgetAccount(const String& quillonId, const String& email) {
    if (QLIDManager* m = manager()) {
        m->forgetAccount(quillonId, email);
    }
}

bool QLIDDelegate::isTutorialComplete() {
    QLIDManager* m = manager();
    return m != nullptr && m->isTutorialComplete();
}

// Nothing is remembered in this object: without a manager the call has no effect, and
// isTutorialComplete answers false for as long as there is none.
void QLIDDelegate::setTutorialComplete() {
    if (QLIDManager* m = manager()) {
        m->setTutorialComplete();
    }
}

} // namespace ql
