#pragma once

#include <memory>
#include <vector>

#include "battle_view/state/ClientBattleState.h"

namespace ql::test {

// Players 0 and 1 on team 0 (the local team, player 0 local), players 2 and 3 on team 1, with these scores.
inline void hudPlayers(ClientBattleState& state, const std::vector<int32_t>& scores = {0, 0, 0, 0}) {
    state.resetPlayers(4);
    for (int32_t i = 0; i < 4; ++i) {
        auto entry = std::make_unique<BattlePlayerEntry>();
        entry->index = i;
        entry->team = i < 2 ? 0 : 1;
        entry->name = String::valueOf(100 + i);
        entry->score = i < static_cast<int32_t>(scores.size()) ? scores[static_cast<size_t>(i)] : 0;
        state.appendPlayer(std::move(entry));
    }
    state.localPlayerIndex = 0;
    state.localTeam = 0;
}

} // namespace ql::test
