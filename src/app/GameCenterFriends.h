#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "app/FriendList.h"
#include "core/String.h"
#include "port/social/GameCenter.h"

// The Game Center friends (list kind 2) and the local player's Game Center identity. The platform reports
// the identity (onIdentity); the server's log-in answer names the identity it knows (onServerId): when both
// agree the identity is committed and the friends are asked for; otherwise the identity waits to be sent to
// the server (14212). The platform's friend ids go to the server once (10512) after the log-in; the server
// answers with their player records (replaceAll), named by their aliases. Main thread only.

namespace ql {

class GameCenterFriends;
class MessageManager;

struct GameCenterHandle {
    GameCenterFriends* owner = nullptr;
};

struct IdentitySignature {
    std::vector<uint8_t> publicKeyUrl;
    std::vector<uint8_t> signature;
    std::vector<uint8_t> salt;
    uint64_t timestamp = 0;
};

class GameCenterFriends : public IGameCenterListener {
public:
    static constexpr int32_t kFriendIdsType = 10512;
    static constexpr int32_t kIdentityType = 14212;
    static constexpr int32_t kCommitType = 26085;

    // service: the platform's service (not owned; null: none on this device).
    explicit GameCenterFriends(LocalGameCenter* service = nullptr);
    ~GameCenterFriends() override;

    // IGameCenterListener
    void onIdentity(bool authenticated, const std::string& id, const std::string& alias,
                    const GameCenterSignature* signature) override;
    void onFriendIds(const std::vector<std::string>& ids) override;
    void onFriendAliases(const std::vector<std::pair<std::string, std::string>>& players) override;
    void onFriendPhoto(const std::string& id, std::vector<uint8_t> picture) override;
    void onIdle() override {}
    // With an error nothing is done; otherwise the players' ids become loadedPlayerIds (a new list) and
    // their aliases are taken.
    void onPlayersLoaded(const std::vector<std::pair<std::string, std::string>>& players, bool failed) override;

    // The server's friend records (list kind 2); consumed.
    void replaceAll(std::vector<std::unique_ptr<PlayerInfo>>& records);
    // Asks the platform's service to authenticate the local player (once it is not authenticated yet).
    // False without a service or when it already is.
    bool authenticate();
    // The log-in answer's Game Center id.
    void onServerId(const String& id);
    void commit();
    // The server confirmed the identity: committed, friends asked for again.
    void onCommitRequested();
    // Per frame: the friend ids once logged in (loggedIn: the loading state's logged-in state), then the
    // identity the server is waiting for (withPopups: the popup manager exists).
    void sendPending(MessageManager* messages, bool loggedIn, bool withPopups);
    // The identity message (14212); false when it could not be sent.
    bool sendIdentity(MessageManager* messages, bool flag);
    void reset();
    void clearEntries();

    // Bundle identifier sent with the identity.
    String bundleId = "ql.client";
    // Whether the settings' flag clears gateFlag when the server's id differs.
    bool clearsGateOnNewId = false;

    std::unique_ptr<GameCenterHandle> handle;
    String currentId;
    String currentAlias;
    String pendingId;
    String pendingAlias;
    uint64_t auxValue1 = 0;
    uint32_t auxValue2 = 0;
    bool confirmed = false;
    bool gateFlag = true;
    bool changed = false;
    bool namesUpdated = false;
    bool friendIdsSent = false;
    bool freshStart = false;
    // The platform's service (null: none on this device).
    LocalGameCenter* service() const { return service_; }
    bool awaitingServer = false;
    int32_t revision = -1;
    std::vector<std::unique_ptr<FriendEntry>> entries;
    std::vector<PlatformFriend> friends; // id and alias
    std::vector<String> loadedPlayerIds; // the players of the last lookup that loaded
    std::unique_ptr<IdentitySignature> signature;
    int32_t identitiesSent = 0;

private:
    void askForFriends();
    LocalGameCenter* service_ = nullptr;
};

GameCenterFriends* getGameCenterFriends();
GameCenterFriends& createGameCenterFriends(LocalGameCenter* service);
void destroyGameCenterFriends();

} // namespace ql
