#pragma once

// A ready home mode over home data made by the test: the settings (configuration values, bundles) and the
// model (events) are filled by the caller before the mode takes them.

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "app/ClientSession.h"
#include "app/HomeMode.h"
#include "app/LoadingState.h"
#include "app/ModeManager.h"
#include "app/SystemAlerts.h"
#include "home/FieldCommand.h"
#include "home/HomeContext.h"
#include "home/HomeModel.h"
#include "home/HomeSettings.h"
#include "home/PlayerState.h"
#include "net/HomeDataMessage.h"
#include "port/keychain/KeychainCache.h"

namespace ql::test {

struct ReadyHome {
    using Fill = std::function<void(HomeSettings&, HomeModel&)>;

    using ContextFill = std::function<void(HomeContext&)>;
    using PlayerFill = std::function<void(PlayerState&)>;

    // Logs the session in and hands it the server's home data (player 1:100000 at the progress stage
    // `stage`) that a home mode takes; the mode manager installed then holds it.
    static void deliverHomeData(ClientSession& session, const Fill& fill = nullptr, const ContextFill& contextFill = nullptr,
                                int32_t stage = 2, const PlayerFill& playerFill = nullptr) {
        auto message = makeMessage<Message24101>();
        auto context = std::make_unique<HomeContext>();
        auto settings = std::make_unique<HomeSettings>();
        auto model = std::make_unique<HomeModel>();
        if (fill) {
            fill(*settings, *model);
        }
        context->setSettings(std::move(settings));
        context->setModel(std::move(model));
        if (contextFill) {
            contextFill(*context);
        }
        message->body().setContext(std::move(context));
        auto player = std::make_unique<PlayerState>();
        player->playerId = LongId(1, 100000);
        player->countersEtoJ[0] = 1;     // the first battle played
        player->countersEtoJ[1] = stage; // 2: past the first stages, the home's screens are reachable
        if (playerFill) {
            playerFill(*player);
        }
        message->body().setPlayerState(std::move(player));
        session.loading().state = LoadingState::kLoggedIn;
        session.onMessage(std::move(message));
    }

    // The home the mode manager `modes` runs over the session's home data: the home factory set, `modes`
    // installed, the home switched to and loaded. Null when no home mode runs. The caller puts the game's
    // own mode manager back and clears the factory when done.
    static HomeMode* runHome(ClientSession& session, ModeManager& modes) {
        ModeManager::setModeFactory(ModeKind::kHome, [&session](ModeManager&) { return std::make_unique<HomeMode>(&session); });
        setModeManager(&modes);
        modes.setPendingKind(ModeKind::kHome);
        modes.switchMode();
        auto* home = static_cast<HomeMode*>(modes.currentHomeMode());
        for (int i = 0; home != nullptr && i < 10 && !home->isReady(); ++i) {
            home->loadStep(0.016f);
        }
        return home;
    }

    // contextFill: the home context's own records (cost list, ladder, ...), filled after the settings and
    // model are in place.
    explicit ReadyHome(const Fill& fill, const ContextFill& contextFill = nullptr, int32_t stage = 2,
                       const PlayerFill& playerFill = nullptr)
        : ownModes(getModeManager() == nullptr ? std::make_unique<ModeManager>() : nullptr),
          session(ConnectionSettings{}, ClientVersion{}) {
        if (ownModes != nullptr) {
            setModeManager(ownModes.get()); // it holds the home data; uninstalled as it goes
        }
        if (linkPromptAnswered && !keychainHasItem(std::string(kLinkPromptEntryName))) {
            keychainWriteString(kLinkPromptEntryName, "1");
        }
        deliverHomeData(session, fill, contextFill, stage, playerFill);
        mode = std::make_unique<HomeMode>(&session);
        mode->enter();
        for (int i = 0; i < 10 && !mode->isReady(); ++i) {
            mode->loadStep(0.016f);
        }
    }
    // Configuration values 15 (asks for the age) and 25 (the age), 0 meaning absent.
    ReadyHome(int32_t askAgain, int32_t number)
        : ReadyHome([askAgain, number](HomeSettings& settings, HomeModel&) {
              if (askAgain != 0) {
                  settings.addConfigValue(15, askAgain);
              }
              if (number != 0) {
                  settings.addConfigValue(25, number);
              }
          }) {}
    ~ReadyHome() {
        if (mode != nullptr) {
            mode->leave();
            mode.reset();
        }
    }
    int32_t config(int32_t id) const { return mode->context()->getConfigValue(id, 0); }
    // Runs the home logic for the given number of 50 ms ticks.
    void runTicks(int ticks) {
        for (int i = 0; i < ticks; ++i) {
            mode->updateLogicOnly(0.05f);
        }
    }

    // The player answered the link prompt before (its keychain item is written unless it exists): the home
    // does not stop for it. Tests of the prompt clear it.
    static inline bool linkPromptAnswered = true;

    // The mode manager that holds the home data when the test has none installed (it outlives the mode,
    // which borrows its player state).
    std::unique_ptr<ModeManager> ownModes;
    ClientSession session;
    std::unique_ptr<HomeMode> mode;
};

// The (first, second) int fields of the commands of a type pending on the home's logic, in order.
inline std::vector<std::pair<int32_t, int32_t>> pendingCommandInts(const HomeMode& mode, int32_t type) {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (const std::unique_ptr<Command>& command : mode.logic().getCommandManager().getPending()) {
        const auto* fields = dynamic_cast<const FieldCommand*>(command.get());
        if (fields != nullptr && command->getType() == type) {
            out.emplace_back(fields->getInt(0), fields->getInt(1));
        }
    }
    return out;
}

} // namespace ql::test
