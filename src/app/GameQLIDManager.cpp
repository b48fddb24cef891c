/*
 * Carries out the game's half of the account service: it turns SDK and server events into changes
 * of the game's account state, messages to the game server and claims of bought products. Events
 * arrive through the overrides, most of which run the base or change flags first, then touch the
 * credential slot in LoadingState and, where the account changes, ask the game to reload. Friends
 * travel in a round trip: the SDK's list is sent out as ids and comes back as players, matched
 * against the same list. Purchases advance from a per-frame call, with PendingClaim holding the
 * claim in hand between the steps.
 */
#include "app/GameQLIDManager.h"

#include "app/GameInstance.h"
#include "app/ClientSession.h"
#include "app/HomeMode.h"
#include "app/HomeScreenHolder.h"
#include "app/CodedBreadcrumbs.h"
#include "app/SoundManager.h"
#include "app/SoundSettings.h"
#include "data/ResourceRegistry.h"
#include "home/HomeContext.h"
#include "home/PlayerState.h"
#include "core/Time.h"
#include "app/LoadingState.h"
#include "app/ModeManager.h"
#include "app/DebugOptions.h"
#include "app/FriendList.h"
#include "app/PendingClaim.h"
#include "app/PlatformFriendList.h"
#include "app/PlayerEntryLists.h"
#include "home/PlayerInfo.h"
#include "core/Log.h"
#include "json/JsonNode.h"
#include "data/DataTables.h"
#include "net/CatalogueMessage.h"
#include "net/MessageManager.h"

namespace ql {

namespace {

// Copies exactly the characters of the view, with no terminator added. Setting present is a
// separate step, so an empty text still gives a field that is there but holds no bytes.
void gameQlidSetBytes(FieldValue& value, const String& text) {
    value.bytes.assign(text.view().begin(), text.view().end());
    value.present = true;
}

// Sends a catalogue message of the type whose byte fields take the texts; false when nothing was queued.
bool gameQlidSend(int type, std::initializer_list<std::pair<const char*, const String*>> fields) {
    MessageManager* messages = MessageManager::global();
    // Without a message manager no message is built, so one null check covers both a missing
    // manager and a type that gives no message.
    auto message = messages != nullptr ? makeCatalogueMessage(type) : nullptr;
    if (message == nullptr) {
        return false;
    }
    for (const auto& [name, text] : fields) {
        gameQlidSetBytes(message->fields().at(name), *text);
    }
    // release() hands ownership over to the MessagePtr, so the unique_ptr must not be used after
    // this. The result of sendMessage() becomes the caller's sign of whether to count the message.
    return messages->sendMessage(MessagePtr(message.release()));
}

} // namespace

GameQLIDManager::GameQLIDManager() {
    connection = std::make_unique<NQLIDManager>(this);
    // setup() runs only after the member is assigned, so code it calls back into already finds
    // connection set.
    connection->setup();
}

// Absence counts as permission: with no game, or a game without a mode manager, modes is null and
// the answer is true. Only the block flag or one of the two mode kinds refuses.
bool GameQLIDManager::isWindowAllowed() {
    GameInstance* game = GameInstance::current();
    if (game != nullptr && game->accountWindowsBlocked) {
        return false;
    }
    ModeManager* modes = game != nullptr ? game->modeManager() : nullptr;
    return modes == nullptr ||
           (!modes->isModeKind(ModeKind::kLoading) && !modes->isModeKind(ModeKind::kTransitionOverlay));
}

namespace {
// Gives the current home or null when any link of the chain is missing. The cast is unchecked and
// relies on currentHomeMode() returning nothing but a HomeMode or null.
const HomeMode* gameQlidHome() {
    GameInstance* game = GameInstance::current();
    ModeManager* modes = game != nullptr ? game->modeManager() : nullptr;
    return modes != nullptr ? static_cast<const HomeMode*>(modes->currentHomeMode()) : nullptr;
}
} // namespace

String GameQLIDManager::gameAccountNickname() {
    const HomeMode* home = gameQlidHome();
    const PlayerState* player = home != nullptr ? home->player() : nullptr;
    return player != nullptr ? player->getName() : String();
}

// Missing sound settings count as sound on.
bool GameQLIDManager::isSfxEnabled() {
    const SoundSettings* sound = getSoundSettings();
    return sound == nullptr || sound->isSecondVolumeOn();
}

bool GameQLIDManager::isYoungPlayer() {
    const HomeMode* home = gameQlidHome();
    return home != nullptr && home->context() != nullptr && home->context()->getConfigValue(15, 0) == 3;
}

void GameQLIDManager::playSound(const String& name) {
    if (!name.equalsIgnoreCase(kWindowSound)) {
        return;
    }
    const std::string file(kWindowSoundFile);
    // The file is loaded only when the registry does not have it yet. If that load fails too,
    // nothing plays and soundsPlayed keeps its value, so the counter tells of sounds handed to the
    // sound manager and not of requests.
    if (ResourceRegistry::instance().hasFile(file) || loadResourceFileNow(file)) {
        SoundManager::instance().playFileAtSpeed(String(kWindowSoundFile), false, 1.0f, 1.0f);
        ++soundsPlayed;
    }
}

void GameQLIDManager::resetBindState() {
    bindFollowUp = false;
    if (LoadingState* loading = accountLoading()) {
        const int slot = loading->slotIndex();
        loading->selectSlot(slot);
        // Held by value on purpose of lifetime: storeCredential() below writes to the same slot,
        // and the token passed to it must not depend on what that write does to the slot.
        const CredentialSlot entry = loading->getCredential(slot);
        if (entry.valid) {
            loading->storeCredential(slot, entry.token, entry.idHigh, entry.idLow);
        }
    }
}

void GameQLIDManager::accountBound(const String& qlidToken) {
    QLIDManager::accountBound(qlidToken);
    if (LoadingState* loading = accountLoading()) {
        loading->clearCredential(loading->slotIndex());
    }
}

// Setting bindInProgress makes needsAccountRestore() answer true before it looks at markers or
// accounts, as long as the service is enabled and debug options are off. bindFollowUp stays set
// until resetBindState() or clearGameAccount() clears it. The reload is requested last, when
// tokens, flags and slot are already in their new state.
void GameQLIDManager::onServerAccountError(const String& code) {
    QLIDManager::onServerAccountError(code);
    gameAccountToken_ = String();
    appAccountText = String();
    bindInProgress = true;
    bindFollowUp = true;
    if (LoadingState* loading = accountLoading()) {
        if (loading->isStoredAccountCurrent()) {
            loading->clearCredential(loading->slotIndex());
        } else {
            loading->forgetAccount(loading->slotIndex());
        }
    }
    if (GameInstance* game = GameInstance::current()) {
        game->requestReload();
    }
}

void GameQLIDManager::clearStoredData(const String& environmentName) {
    QLIDManager::clearStoredData(environmentName);
    // With the flag down, needsAccountRestore() goes back to deciding by the bound marker and the
    // stored account.
    bindInProgress = false;
}

void GameQLIDManager::onWindowOpened() {
    GameInstance* game = GameInstance::current();
    if (pauseGameWhileOpen && game != nullptr) {
        game->serviceWindowOpen = true;
        game->serviceWindowCounter = 0;
        game->applyPause(true, false, true);
    }
    addAppCodedBreadcrumb(1);
    addBreadcrumb(String("account window opened"), String(kWindowBreadcrumbCategory), 2);
    // The first opening takes the count from 0 to 1; a second one without a dismissal finds the
    // name on top and leaves it at 1, so a single dismissal empties the stack again. A full stack
    // of 3 takes no further name, which keeps the index inside the array.
    if (windowNameCount < kWindowStackSize &&
        (windowNameCount == 0 || windowNames[windowNameCount - 1] != kWindowName)) {
        windowNames[windowNameCount++] = String(kWindowName);
    }
}

void GameQLIDManager::onWindowDismissed() {
    GameInstance* game = GameInstance::current();
    if (pauseGameWhileOpen && game != nullptr) {
        game->serviceWindowOpen = false;
        game->serviceWindowCounter = 0;
        game->serviceResumeTicks = getTimeTicks();
        game->applyPause(false, false, true);
    }
    ModeManager* modes = game != nullptr ? game->modeManager() : nullptr;
    auto* home = modes != nullptr ? static_cast<HomeMode*>(modes->currentHomeMode()) : nullptr;
    if (HomeScreenHolder* view = home != nullptr ? home->controller() : nullptr) {
        // Only state 1 is resolved here, to 2 when the service is available with a current account
        // and to 0 otherwise; other states pass through unchanged.
        if (view->accountViewState == 1) {
            view->accountViewState = isServiceFeatureAvailable() && hasCurrentAccount() ? 2 : 0;
        }
        // game needs no null check at this point, because view can only be found through it. The
        // refresh is skipped when a reload is already requested or when the window closes in the
        // middle of logOut().
        if (!game->isReloadRequested() && !loggingOut) {
            view->accountRefresh = true;
        }
    }
    if (modes != nullptr && modes->isModeKind(ModeKind::kBattle)) {
        const Mode* battle = modes->getCurrentMode();
        // In a battle the breadcrumb is 3 once the battle state is 5 (finished) and 4 before that
        // or when no current mode is found. Outside a battle no coded breadcrumb is added.
        addAppCodedBreadcrumb(battle != nullptr && battle->activityBattleState() == kFinishedBattleState ? 3 : 4);
    }
    addBreadcrumb(String("account window closed"), String(kWindowBreadcrumbCategory), 2);
    // The check keeps a dismissal without a matching opening from driving the index below 0.
    if (windowNameCount > 0) {
        windowNames[--windowNameCount] = String();
    }
}

void GameQLIDManager::bindStep(const String& token, const String& qlidToken, const String&, bool) {
    // The list holds only the addresses of the two strings; gameQlidSend() copies their bytes
    // before it returns, so the message keeps no tie to the parameters.
    if (gameQlidSend(kAccountBindType, {{"data1", &token}, {"data2", &qlidToken}})) {
        ++messagesSent;
    }
    accountBound(qlidToken);
}

// Leaves bindInProgress and bindFollowUp alone; loadStep() clears the first of them itself. Since
// friendsVersion drops to -1, the next resolved friend list brings it to 0.
void GameQLIDManager::resetGameAccount() {
    if (PlatformFriendList* platform = getPlatformFriendList()) {
        std::vector<std::unique_ptr<PlayerInfo>> none;
        platform->replaceAll(none);
    }
    friends.clear();
    ingameFriendList.clear();
    friendsDirty = false;
    friendsResolved = false;
    gameAccountToken_ = String();
    appAccountText = String();
    friendsVersion = -1;
    for (int& count : ingameSourceCounts) {
        count = -1;
    }
    if (LoadingState* loading = accountLoading()) {
        loading->forgetAccount(loading->slotIndex());
    }
}

bool GameQLIDManager::canSendAccountLoadMessage() {
    GameInstance* game = GameInstance::current();
    ModeManager* modes = game != nullptr ? game->modeManager() : nullptr;
    HomeMode* home = modes != nullptr ? static_cast<HomeMode*>(modes->currentHomeMode()) : nullptr;
    // Casting the address yields null for a session of another kind, where casting a reference
    // would throw; such a session then simply refuses the message.
    ClientSession* session = game != nullptr ? dynamic_cast<ClientSession*>(&game->session()) : nullptr;
    if (modes == nullptr || session == nullptr) {
        return false;
    }
    const LoadingState& loading = session->loading();
    if (!loading.isStoredAccountCurrent() || loading.state != LoadingState::kLoggedIn) {
        return false;
    }
    // A battle is judged by its state alone, and the home conditions below are not asked. Outside
    // a battle, even one waiting home command holds the message back.
    if (modes->isModeKind(ModeKind::kBattle)) {
        const Mode* battle = modes->getCurrentMode();
        return battle != nullptr && battle->activityBattleState() == kFinishedBattleState;
    }
    return home != nullptr && home->isReady() && home->player() != nullptr && home->pendingCount() == 0;
}

bool GameQLIDManager::sendAccountLoadMessage(const String& accountToken) {
    if (!canSendAccountLoadMessage()) {
        return false;
    }
    // Used without null checks because canSendAccountLoadMessage() has just found both the game
    // and a session of this type. Keep that check first.
    auto* session = dynamic_cast<ClientSession*>(&GameInstance::current()->session());
    LoadingState& loading = session->loading();
    const bool sent = sendCatalogueMessage(kAccountLoadType, [&](FieldRecord& fields) {
        fields.setId("id", LongId());
        fields.setNumber("flag1", 1);
        fields.setNumber("flag2", 0);
        fields.setText("text", accountToken);
    });
    // The credential goes only after a successful send, so a message that was not sent does not
    // cost the slot its credential.
    if (sent) {
        ++messagesSent;
        loading.clearCredential(loading.slotIndex());
    }
    return sent;
}

void GameQLIDManager::loadStep(const String&, const String& qlidToken, bool) {
    GameInstance* game = GameInstance::current();
    ModeManager* modes = game != nullptr ? game->modeManager() : nullptr;
    auto* home = modes != nullptr ? static_cast<HomeMode*>(modes->currentHomeMode()) : nullptr;
    if (HomeScreenHolder* view = home != nullptr ? home->controller() : nullptr) {
        view->accountPending = false;
    }
    // Has to come before resetGameAccount(): the send is allowed only while the stored account is
    // current, and the reset makes the loading state forget the slot's account. The result is not
    // consulted, so reset and reload follow either way.
    sendAccountLoadMessage(qlidToken);
    bindInProgress = false;
    resetGameAccount();
    if (game != nullptr) {
        game->requestReload();
    }
}

// The override is a borrowed pointer that takes precedence over the session and must outlive its
// use here. Null is a normal answer, which callers have to check.
LoadingState* GameQLIDManager::accountLoading() {
    if (loadingOverride != nullptr) {
        return loadingOverride;
    }
    GameInstance* game = GameInstance::current();
    ClientSession* session = game != nullptr ? dynamic_cast<ClientSession*>(&game->session()) : nullptr;
    return session != nullptr ? &session->loading() : nullptr;
}

void GameQLIDManager::onHomeData(const String& gameToken, const String& credentialsToken, int32_t idHigh,
                                 int32_t idLow, const String& playerIdText, bool serviceFlag) {
    gameAccountToken_ = gameToken;
    // Starts from a refusal, so a cleared serviceFlag leaves isReady() false, and with it
    // arePurchasesAllowed().
    serviceAllowed = false;
    if (serviceFlag) {
        if (hasBoundMarker()) {
            serviceAllowed = true;
        } else {
            const JsonArray* list = settings() != nullptr ? settings()->getArray(kServicePlayersKey) : nullptr;
            serviceAllowed = list == nullptr;
            // Stops at the first match. With entries "A" and "B" and the player id "b", i = 0
            // leaves the flag false and i = 1 sets it. Null or non-text entries count as no match,
            // and a list that is present but empty allows nobody.
            for (int i = 0; list != nullptr && i < list->size() && !serviceAllowed; ++i) {
                const JsonNode* node = list->get(i);
                const JsonString* entry = node != nullptr ? node->asString() : nullptr;
                serviceAllowed = entry != nullptr && (entry->text().equalsIgnoreCase(playerIdText) ||
                                                      entry->text().equalsIgnoreCase(kAllowAll));
            }
        }
    }
    // Does not depend on serviceAllowed: the credentials are stored even for a player who may not
    // use the service.
    if (!hasCurrentAccount() && !credentialsToken.isEmpty()) {
        if (LoadingState* loading = accountLoading()) {
            loading->storeCredential(loading->slotIndex(), credentialsToken, idHigh, idLow);
        }
    }
    if (serviceAllowed) {
        appAccountText = playerIdText;
        if (enabled && isSocialEnabled()) {
            requestProfileInfoIfReady();
        }
    }
}

void GameQLIDManager::onAccountRecord(int record) {
    QLIDManager::onAccountRecord(record);
    if (enabled) {
        // Any record other than the first is reported as the account being gone.
        onServerAccountError(String(record == kAccountRecordFirst ? kTokenExpiredCode : kAccountGoneCode));
    }
}

// Milder than onServerAccountError(): it ends a running bind instead of starting one, leaves a
// slot that is not current untouched, and requests no reload.
void GameQLIDManager::clearGameAccount() {
    gameAccountToken_ = String();
    appAccountText = String();
    if (LoadingState* loading = accountLoading(); loading != nullptr && loading->isStoredAccountCurrent()) {
        loading->clearCredential(loading->slotIndex());
    }
    bindInProgress = false;
    bindFollowUp = false;
}

// The order of the checks matters: a bind in progress demands a restore even without a bound
// marker. After that, a restore needs the marker and no current account, and a current stored
// account leaves the decision to isMarkerAbsent().
bool GameQLIDManager::needsAccountRestore() {
    const DebugOptions* options = getDebugOptions();
    if (!enabled || (options != nullptr && options->enabled())) {
        return false;
    }
    if (bindInProgress) {
        return true;
    }
    if (!hasBoundMarker() || hasCurrentAccount()) {
        return false;
    }
    LoadingState* loading = accountLoading();
    if (loading != nullptr && loading->isStoredAccountCurrent()) {
        return loading->isMarkerAbsent();
    }
    return true;
}

void GameQLIDManager::logOut() {
    // Stays set through the whole log-out, so a window dismissed meanwhile does not ask the home
    // view for an account refresh.
    loggingOut = true;
    QLIDManager::logOut();
    // The game account of the slot goes with the service's account: the next start logs in anew.
    resetGameAccount();
    if (DebugOptions* options = getDebugOptions(); options != nullptr && isAccountServiceFeatureOn()) {
        options->resetAccountState();
    }
    if (GameInstance* game = GameInstance::current()) {
        game->requestReload();
    }
    loggingOut = false;
}

void GameQLIDManager::onFriends(const std::vector<QLIDFriend>& list) {
    // Cleared before the switches are checked, so a list arriving while the service or its social
    // side is off leaves no old friends behind.
    friends.clear();
    if (!enabled || !isSocialEnabled()) {
        return;
    }
    friends = list;
    friendsDirty = true;
    sendFriendIds();
}

void GameQLIDManager::sendFriendIds() {
    // Without a current account the dirty flag survives this return, so a later call can still
    // send the list.
    if (!enabled || !hasCurrentAccount() || !friendsDirty) {
        return;
    }
    friendsDirty = false;
    if (friends.empty()) {
        // No friends: the entries of an earlier list go too, and there is nothing to ask the server.
        clearFriendEntries();
        // Must follow clearFriendEntries(), which sets friendsResolved to false.
        friendsResolved = true;
        ++friendsVersion;
        return;
    }
    MessageManager* messages = MessageManager::global();
    auto message = messages != nullptr ? makeCatalogueMessage(kFriendIdsType) : nullptr;
    if (message == nullptr) {
        return;
    }
    message->fields().at("ids").present = true;
    for (const QLIDFriend& each : friends) {
        message->fields().append("ids").setText("text", each.qlid);
    }
    if (messages->sendMessage(MessagePtr(message.release()))) {
        ++messagesSent;
    }
}

// Consumes the passed list: kept players are moved out and the rest are destroyed by clear(). If
// the friends are A and B and the server names B and C, only B remains. The platform list is
// emptied before the switches are checked, so it ends up empty when the service is off.
void GameQLIDManager::onServerFriendEntries(std::vector<std::unique_ptr<PlayerInfo>>& players) {
    PlatformFriendList* platform = getPlatformFriendList();
    if (platform != nullptr) {
        std::vector<std::unique_ptr<PlayerInfo>> none;
        platform->replaceAll(none);
    }
    if (!enabled || !isSocialEnabled()) {
        players.clear();
        return;
    }
    std::vector<std::unique_ptr<PlayerInfo>> kept;
    std::vector<SocialFriendRecord> named;
    for (std::unique_ptr<PlayerInfo>& player : players) {
        if (player == nullptr) {
            debugLog("account friends: a missing player in the server's list");
            continue;
        }
        const String* qlid = player->texts[PlatformFriendList::kPlatformIdText].get();
        if (qlid == nullptr || qlid->isEmpty()) {
            debugLog("account friends: a player of the server's list without qlid");
            continue;
        }
        for (const QLIDFriend& each : friends) {
            if (each.qlid == *qlid) {
                // named and kept grow together, so equal indexes describe the same player.
                named.push_back({std::string(qlid->view()), std::string(each.name.view()), std::string(each.avatarImage.view())});
                kept.push_back(std::move(player));
                // Needed for more than speed: player is null after the move, and a second friend
                // with the same qlid would otherwise push that null into kept.
                break;
            }
        }
    }
    players.clear();
    if (platform != nullptr) {
        platform->onFriends(named);
        platform->replaceAll(kept);
    }
    friendsResolved = true;
    ++friendsVersion;
}

std::vector<QLIDIngameFriend> GameQLIDManager::ingameFriends() {
    rebuildIngameFriends(collectAllPlayerEntries());
    return ingameFriendList;
}

// The old records go first, so a switched-off service gives an empty list and not a stale one.
void GameQLIDManager::rebuildIngameFriends(const std::vector<const FriendEntry*>& players) {
    ingameFriendList.clear();
    if (!enabled || !isSocialEnabled()) {
        return;
    }
    for (const FriendEntry* player : players) {
        if (player == nullptr) {
            continue;
        }
        QLIDIngameFriend record;
        record.qlid = player->platformId;
        record.username = player->displayName;
        record.realName = player->platformName;
        record.imageUrl = player->imageUrl;
        record.appAccount = formatLongId(player->playerId);
        ingameFriendList.push_back(std::move(record));
    }
}

bool purchasesAllowed() {
    QLIDManager* manager = getQLIDManager();
    return manager != nullptr && manager->arePurchasesAllowed();
}

bool GameQLIDManager::isClaimHandlerBusy() { return arePurchasesAllowed() && PendingClaim::current() != nullptr; }

bool GameQLIDManager::isHomeInteractive() {
    GameInstance* game = GameInstance::current();
    ModeManager* modes = game != nullptr ? game->modeManager() : nullptr;
    const Mode* home = modes != nullptr ? modes->currentHomeMode() : nullptr;
    return home != nullptr && home->isReady();
}

void GameQLIDManager::processPurchasesQueue() {
    update();
    // The ql:: qualifier is required, since the plain name would find the bool member
    // purchasesAllowed. The function asks the registered manager, whose answer covers that switch
    // and its readiness together.
    if (!isHomeInteractive() || !PendingClaim::hasHandler() || !ql::purchasesAllowed()) {
        return;
    }
    // A resumed claim uses up this frame, and the queue waits for a later one.
    if (!isClaimHandlerBusy() && resumeClaimInProgress()) {
        return;
    }
    while (!purchasesQueue.empty() && !isClaimHandlerBusy()) {
        QLIDShopProduct& product = purchasesQueue.front();
        const GameData* offer = DataTables::findInTable(product.productId, 2, nullptr);
        if (offer != nullptr && offer->getClassFlag() != 0) {
            purchasesQueue.pop_front(); // the offer row says the product is not claimed here
            continue;
        }
        // Copied because product refers to the queue's front, which the pop below may destroy
        // before startClaim() uses the id.
        const String productId = product.productId;
        // A quantity of 3 is claimed over three passes: 3 becomes 2, 2 becomes 1, and the last
        // pass removes the product. Quantities of 0 or less are treated like 1.
        if (product.quantity < 2) {
            purchasesQueue.pop_front();
        } else {
            --product.quantity;
        }
        startClaim(productId);
        // One claim a frame: a claim that failed at once leaves the next unit to a later frame.
        break;
    }
}

void GameQLIDManager::startClaim(const String& productId) {
    if (PendingClaim::current() != nullptr) {
        reportError("account service: a claim starts while another one is in hand", true);
    }
    // The claim has to exist before any result arrives, because both the known token below and the
    // failure path of claimPurchasedProduct() deliver theirs before this method returns.
    PendingClaim::start(productId);
    ++claimsStarted;
    for (const QLIDShopClaimInProgress& claim : shopClaims) {
        if (claim.productId == productId) {
            PendingClaim::onClaimResult(productId, claim.claimToken, String());
            return;
        }
    }
    claimPurchasedProduct(productId);
}

bool GameQLIDManager::resumeClaimInProgress() {
    if (shopClaims.empty()) {
        return false;
    }
    // A copy, so the id stays valid during startClaim() even if shopClaims changes meanwhile.
    const String productId = shopClaims.front().productId;
    startClaim(productId);
    return true;
}

void GameQLIDManager::claimPurchasedProduct(const String& productId) {
    if (enabled && isReady() && connection != nullptr) {
        connection->claimShopItem(productId);
    } else {
        onClaimShopItemResult(productId, String(), String(kClaimUnavailableError));
    }
}

void GameQLIDManager::onClaimShopItemResult(const String& productId, const String& claimToken, const String& error) {
    // A result that arrives with no claim in hand is dropped silently.
    if (PendingClaim::current() != nullptr) {
        PendingClaim::onClaimResult(productId, claimToken, error);
    }
}

void GameQLIDManager::onCompleteClaimShopItemResult(const String& claimToken, const String& error) {
    PendingClaim* claim = PendingClaim::current();
    if (claim == nullptr || claim->claimToken != claimToken) {
        reportError("account service: a completed claim that is not in hand", true);
        return;
    }
    // A failed completion is only logged. The claim is dropped in both cases, which frees the
    // handler for the next product.
    if (!error.isEmpty()) {
        debugLog(String::format("account service: the claim's completion failed: %s", error.c_str()).c_str());
    }
    PendingClaim::drop();
}

// Keeps the SDK's list in friends and the friendsVersion count; only the matched entries and the
// two flags are reset.
void GameQLIDManager::clearFriendEntries() {
    if (PlatformFriendList* platform = getPlatformFriendList()) {
        std::vector<std::unique_ptr<PlayerInfo>> none;
        platform->replaceAll(none);
    }
    friendsDirty = false;
    friendsResolved = false;
}

void GameQLIDManager::sendCurrentTokenMessage() {
    // With the dirty flag cleared here, sendFriendIds() stays quiet until onFriends() delivers a
    // list again.
    clearFriendEntries();
    const String token = currentQlidToken();
    if (gameQlidSend(kAccountTokenType, {{"data", &token}})) {
        ++messagesSent;
    }
}

} // namespace ql
