#pragma once

#include <memory>

#include "app/ClientSession.h"
#include "app/HomeMode.h"
#include "app/LoadingState.h"
#include "app/ModeManager.h"
#include "app/SystemAlerts.h"
#include "core/LongId.h"
#include "data/DataLoader.h"
#include "data/DataTables.h"
#include "files/VirtualFileSystem.h"
#include "home/HomeContext.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/PlayerState.h"
#include "net/HomeDataMessage.h"
#include "port/keychain/KeychainCache.h"
#include "TestSupport.h"

namespace ql::test {

// The sample content as the running game reads it: the file system's primary folder, and its data set,
// loaded unless table `present` already is (the tables stay until a test unloads them). False when the data
// set does not load.
inline bool useSampleContent(int present = 41) {
    VirtualFileSystem::instance()->setPrimary(sourcePath("content"));
    return DataTables::getTable(present) != nullptr || loadDataSet(String(sourcePath("content").c_str()), 0).ready;
}

// The server's home data over an empty context, of the player (who has played, past the first stages) and
// with the home value given.
inline auto makeEmptyHomeData(const LongId& player, int32_t homeValue = 0) {
    auto message = makeMessage<Message24101>();
    auto context = std::make_unique<HomeContext>();
    context->setSettings(std::make_unique<HomeSettings>());
    context->setModel(std::make_unique<HomeModel>());
    message->body().setContext(std::move(context));
    auto state = std::make_unique<PlayerState>();
    state->playerId = player;
    state->countersEtoJ[0] = 1; // the first battle played
    state->countersEtoJ[1] = 2; // past the first stages: the home's screens are reachable
    message->body().setPlayerState(std::move(state));
    message->body().setHomeValue(homeValue);
    return message;
}

// A ready home mode made current (runningHomeMode answers it) in the mode manager `modes`, which the call
// creates and installs, over empty home data of the player that the session takes. The caller puts the
// game's own mode manager back (setModeManager) and clears the home factory when done.
inline HomeMode& enterCurrentHome(ClientSession& session, std::unique_ptr<ModeManager>& modes, const LongId& player) {
    auto message = makeEmptyHomeData(player);
    // The player answered the link prompt before: the home does not stop for it (as ReadyHome).
    if (!keychainHasItem(std::string(kLinkPromptEntryName))) {
        keychainWriteString(kLinkPromptEntryName, "1");
    }
    ModeManager::setModeFactory(ModeKind::kHome, [&session](ModeManager&) { return std::make_unique<HomeMode>(&session); });
    modes = std::make_unique<ModeManager>();
    setModeManager(modes.get()); // it holds the home data
    session.loading().state = LoadingState::kLoggedIn;
    session.onMessage(std::move(message));
    modes->setPendingKind(ModeKind::kHome);
    modes->switchMode();
    auto* home = static_cast<HomeMode*>(modes->getCurrentMode());
    for (int i = 0; i < 10 && !home->isReady(); ++i) {
        home->loadStep(0.016f);
    }
    return *home;
}

} // namespace ql::test
