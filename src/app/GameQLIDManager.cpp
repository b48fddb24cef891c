#include "app/GameQLIDManager.h"

#include "app/GameInstance.h"
#include "app/ModeManager.h"
#include "net/CatalogueMessage.h"
#include "net/MessageManager.h"

namespace ql {

namespace {

void gameQlidSetBytes(FieldValue& value, const String& text) {
    value.bytes.assign(text.view().begin(), text.view().end());
    value.present = true;
}

// Sends a catalogue message of the type whose byte fields take the texts; false when nothing was queued.
bool gameQlidSend(int type, std::initializer_list<std::pair<const char*, const String*>> fields) {
    MessageManager* messages = MessageManager::global();
    auto message = messages != nullptr ? makeCatalogueMessage(type) : nullptr;
    if (message == nullptr) {
        return false;
    }
    for (const auto& [name, text] : fields) {
        gameQlidSetBytes(message->fields().at(name), *text);
    }
    return messages->sendMessage(MessagePtr(message.release()));
}

} // namespace

GameQLIDManager::GameQLIDManager() {
    connection = std::make_unique<NQLIDManager>(this);
    connection->setup();
}

bool GameQLIDManager::isWindowAllowed() {
    GameInstance* game = GameInstance::current();
    ModeManager* modes = game != nullptr ? game->modeManager() : nullptr;
    return modes == nullptr || (!modes->isModeKind(ModeKind::kBattle) && !modes->isModeKind(ModeKind::kMapEdit));
}

void GameQLIDManager::bindStep(const String& token, const String& qlidToken, const String&, bool) {
    if (gameQlidSend(kAccountBindType, {{"data1", &token}, {"data2", &qlidToken}})) {
        ++messagesSent;
    }
    accountBound(qlidToken);
}

void GameQLIDManager::resetGameAccount() {
    friends.clear();
    friendsDirty = false;
    friendsResolved = false;
    gameAccountToken_ = String();
    appAccountText = String();
    friendsVersion = -1;
    for (int& count : ingameSourceCounts) {
        count = -1;
    }
    if (GameInstance* game = GameInstance::current()) {
        game->requestRestart();
    }
}

void GameQLIDManager::loadStep(const String&, const String&, bool) {
    bindInProgress = false;
    resetGameAccount();
}

void GameQLIDManager::logOut() {
    loggingOut = true;
    QLIDManager::logOut();
    resetGameAccount();
    loggingOut = false;
}

void GameQLIDManager::onFriends(const std::vector<QLIDFriend>& list) {
    friends.clear();
    if (!enabled || !socialEnabled) {
        return;
    }
    friends = list;
    friendsDirty = true;
    sendFriendIds();
}

void GameQLIDManager::sendFriendIds() {
    if (!enabled || !hasCurrentAccount() || !friendsDirty) {
        return;
    }
    friendsDirty = false;
    if (friends.empty()) {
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

void GameQLIDManager::sendCurrentTokenMessage() {
    friendsDirty = false;
    friendsResolved = false;
    const String token = currentQlidToken();
    if (gameQlidSend(kAccountTokenType, {{"data", &token}})) {
        ++messagesSent;
    }
}

} // namespace ql
