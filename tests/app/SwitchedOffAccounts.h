#pragma once

// A game driven without the account service: its manager is there, switched off (with the sample
// settings the service would otherwise open the account prompt before anything else).

#include <memory>

#include "app/GameInstance.h"
#include "app/GameQLIDManager.h"

namespace ql::test {

inline void giveSwitchedOffAccountService(GameInstance& game) {
    auto accounts = std::make_unique<GameQLIDManager>();
    accounts->applySwitchedOffSettings();
    game.setAccountService(std::move(accounts));
}

} // namespace ql::test
