/*
 * Reconciles two reports of one player id, the platform's and the server's, and keeps a friend
 * list built from both. A platform id is held as pending until it equals the current id or the
 * server names it; committing it then triggers a friend request. Returned friend ids start a
 * player lookup, whose aliases fill both the platform list and the server-built entries. Outgoing
 * messages are not sent from these callbacks: flags mark them as due, and sendPending, called
 * repeatedly, sends them once its conditions hold.
 */
#include "app/GameCenterFriends.h"

#include "core/Log.h"
#include "home/PlayerInfo.h"
#include "net/CatalogueMessage.h"
#include "net/MessageManager.h"

namespace ql {

namespace {

std::unique_ptr<GameCenterFriends>& gameCenterHolder() {
    static std::unique_ptr<GameCenterFriends> instance;
    return instance;
}

void setBytes(FieldValue& value, const std::vector<uint8_t>& bytes) {
    value.bytes.assign(bytes.begin(), bytes.end());
    value.present = true;
}

} // namespace

GameCenterFriends::GameCenterFriends(LocalGameCenter* service)
    : handle(std::make_unique<GameCenterHandle>()), service_(service) {
    // Must run before the owner is set, because reset() nulls handle->owner.
    reset();
    handle->owner = this;
    if (service_ != nullptr) {
        service_->setListener(this);
    }
}

GameCenterFriends::~GameCenterFriends() {
    // Unregistering comes first, so the service no longer holds this listener while its state is
    // torn down.
    if (service_ != nullptr) {
        service_->setListener(nullptr);
    }
    reset();
}

void GameCenterFriends::reset() {
    freshStart = true;
    awaitingServer = false;
    currentId = String();
    currentAlias = String();
    pendingId = String();
    pendingAlias = String();
    // Anyone still looking through the handle finds a null owner from here on; only the
    // constructor sets it again.
    if (handle != nullptr) {
        handle->owner = nullptr;
    }
    auxValue1 = 0;
    auxValue2 = 0;
    friendIdsSent = false;
    signature.reset();
    // replaceAll increments this, so the first list received after a reset has revision 0.
    revision = -1;
}

void GameCenterFriends::clearEntries() {
    entries.clear();
    friendIdsSent = false;
    changed = false;
}

void GameCenterFriends::askForFriends() {
    if (service_ != nullptr && service_->isAuthenticated()) {
        service_->requestGameCenterFriends();
    }
}

void GameCenterFriends::onIdentity(bool authenticated, const std::string& id, const std::string& alias,
                                   const GameCenterSignature* given) {
    awaitingServer = false;
    if (!authenticated) {
        pendingId = String();
        confirmed = false;
        return;
    }
    pendingId = String(id.c_str());
    pendingAlias = String(alias.c_str());
    // A signature belongs to one report: the old one is dropped even when the new report brings
    // none, so it can't go out with another id.
    signature.reset();
    if (given != nullptr) {
        signature = std::make_unique<IdentitySignature>();
        signature->publicKeyUrl = given->publicKeyUrl;
        signature->signature = given->signature;
        signature->salt = given->salt;
        signature->timestamp = given->timestamp;
    }
    // The empty check keeps two empty ids from counting as agreement. With current "A", a report
    // of "A" commits at once, while "B" leaves the current id alone and waits for sendPending.
    if (!currentId.isEmpty() && currentId == pendingId) {
        commit();
        namesUpdated = false;
        askForFriends();
    } else {
        awaitingServer = true;
    }
}

void GameCenterFriends::onServerId(const String& id) {
    if (!id.isEmpty() && id == pendingId) {
        commit();
        namesUpdated = false;
        askForFriends();
        return;
    }
    // An empty or different server id becomes the current one, unconfirmed and without an alias.
    // The pending id is kept, so a later answer naming it can still commit.
    auxValue1 = 0;
    currentAlias = String();
    auxValue2 = 0;
    currentId = id;
    confirmed = false;
    if (clearsGateOnNewId) {
        gateFlag = false;
    }
}

void GameCenterFriends::commit() {
    // pendingId is copied, not cleared, so later server answers are still compared with it.
    currentId = pendingId;
    currentAlias = pendingAlias;
    pendingAlias = String();
    signature.reset();
    confirmed = true;
}

void GameCenterFriends::onCommitRequested() {
    commit();
    namesUpdated = false;
    askForFriends();
}

void GameCenterFriends::onFriendIds(const std::vector<std::string>& ids) {
    // The list is rebuilt with empty names, which onFriendAliases fills in once the lookup
    // answers.
    friends.clear();
    std::vector<std::string> asked;
    asked.reserve(ids.size());
    for (const std::string& id : ids) {
        friends.push_back(PlatformFriend{String(id.c_str()), String(), String()});
        asked.push_back(id);
    }
    if (service_ != nullptr) {
        service_->requestGameCenterPlayers(asked, 0);
    }
    // A new list makes the ids due again, even if an earlier list was already sent.
    friendIdsSent = false;
}

void GameCenterFriends::onPlayersLoaded(const std::vector<std::pair<std::string, std::string>>& players,
                                        bool failed) {
    if (failed) {
        return;
    }
    std::vector<String> ids;
    ids.reserve(players.size());
    for (const auto& player : players) {
        ids.emplace_back(player.first.c_str());
    }
    loadedPlayerIds = std::move(ids);
    onFriendAliases(players);
}

void GameCenterFriends::onFriendAliases(const std::vector<std::pair<std::string, std::string>>& players) {
    for (const auto& [rawId, rawAlias] : players) {
        const String id(rawId.c_str());
        const String alias(rawAlias.c_str());
        // No break on a match: duplicates of an id all get the alias, and an id found in neither
        // list is skipped.
        for (PlatformFriend& each : friends) {
            if (each.id == id) {
                each.name = alias;
            }
        }
        for (const auto& entry : entries) {
            if (entry->gameCenterId == id) {
                entry->applyPlatformName(alias, true);
            }
        }
    }
    namesUpdated = true;
}

void GameCenterFriends::onFriendPhoto(const std::string&, std::vector<uint8_t>) {
    // Pictures of Game Center friends are not shown: dropped as they come.
}

void GameCenterFriends::replaceAll(std::vector<std::unique_ptr<PlayerInfo>>& records) {
    entries.clear();
    // Uses friends as it stands now; aliases arriving later reach these entries through
    // onFriendAliases.
    buildPlatformEntries(kFriendListGameCenter, records, friends, entries);
    changed = true;
    ++revision;
}

void GameCenterFriends::sendPending(MessageManager* messages, bool loggedIn, bool withPopups) {
    if (messages == nullptr) {
        return;
    }
    if (!friendIdsSent && !friends.empty() && loggedIn) {
        if (auto message = makeCatalogueMessage(kFriendIdsType)) {
            FieldValue& ids = message->fields().at("ids");
            ids.present = true;
            for (const PlatformFriend& each : friends) {
                message->fields().append("ids").setText("text", each.id);
            }
            // The flag is set only on success, so a failed send is tried again on the next call.
            if (messages->sendMessage(MessagePtr(message.release()))) {
                friendIdsSent = true;
            }
        }
    }
    // The send is attempted last in the condition, and a failure leaves awaitingServer set for
    // another try.
    if (awaitingServer && withPopups && sendIdentity(messages, false)) {
        awaitingServer = false;
    }
}

bool GameCenterFriends::sendIdentity(MessageManager* messages, bool flag) {
    auto message = messages != nullptr ? makeCatalogueMessage(kIdentityType) : nullptr;
    if (message == nullptr) {
        return false;
    }
    FieldRecord& fields = message->fields();
    fields.setNumber("flag", flag ? 1 : 0);
    fields.setText("playerId", pendingId);
    if (signature != nullptr) {
        // The length is passed explicitly because the byte vector has no terminating zero.
        fields.setText("publicKeyUrl", String(reinterpret_cast<const char*>(signature->publicKeyUrl.data()),
                                              static_cast<int>(signature->publicKeyUrl.size())));
        fields.setText("bundleId", bundleId);
        setBytes(fields.at("signature"), signature->signature);
        setBytes(fields.at("salt"), signature->salt);
        std::vector<uint8_t> stamp(8);
        for (int i = 0; i < 8; ++i) {
            // Most significant byte first: the shifts run from 56 down to 0, so 0x0102 becomes six
            // zero bytes, then 1 and 2.
            stamp[static_cast<size_t>(i)] = static_cast<uint8_t>(signature->timestamp >> (56 - 8 * i));
        }
        setBytes(fields.at("timestamp"), stamp);
    }
    if (!messages->sendMessage(MessagePtr(message.release()))) {
        return false;
    }
    ++identitiesSent;
    return true;
}

GameCenterFriends* getGameCenterFriends() { return gameCenterHolder().get(); }

// True means only that the request was made; the outcome arrives through onIdentity.
bool GameCenterFriends::authenticate() {
    if (service_ == nullptr || service_->isAuthenticated()) {
        return false;
    }
    service_->authenticateLocalPlayer();
    return true;
}

GameCenterFriends& createGameCenterFriends(LocalGameCenter* service) {
    // With an instance already present, the given service is ignored.
    if (!gameCenterHolder()) {
        gameCenterHolder() = std::make_unique<GameCenterFriends>(service);
    }
    return *gameCenterHolder();
}

void destroyGameCenterFriends() { gameCenterHolder().reset(); }

} // namespace ql
