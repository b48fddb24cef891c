// The round markers of the round modes: which rounds were won, lost or drawn (game mode 20), how many
// rounds each side has lost (game mode 24), and which players of each side are still in the round.
#include "battle_view/hud/BattleHud.h"

#include "battle_view/state/ClientBattleState.h"

namespace ql {

// Every call starts from nothing shown and turns on only what the mode needs, so an early return
// during the intro or in another mode leaves all panels hidden.
void BattleHud::updateRoundMarkers(const ClientBattleState& state, const BattleHudFrame& frame) {
    const int32_t mode = state.gameMode;
    roundMarkersShown = false;
    for (RoundSidePanel& panel : roundSides) {
        panel.shown = false;
    }
    if (!frame.introDone || (mode != 20 && mode != 24)) {
        return;
    }
    const std::vector<int32_t>& results = state.roundResults;
    // A negative local team counts as side 0, so side 0 is then the panel marked local.
    const int32_t local = state.getLocalTeam() >= 0 ? state.getLocalTeam() : 0;
    const bool resultShown = state.roundResultShown();
    if (mode == 24) {
        int32_t c0 = 0;
        int32_t c1 = 0;
        for (const int32_t r : results) {
            // A draw (100) counts for both sides: results {0, 100} give c0 = 2 and c1 = 1.
            c1 += r == 1 || r == 100 ? 1 : 0;
            c0 += r == 0 || r == 100 ? 1 : 0;
        }
        for (int32_t side = 0; side < 2; ++side) {
            RoundSidePanel& panel = roundSides[side];
            panel.shown = true;
            panel.local = side == local;
            // With those results side 0 has count 1 (marker 0 lost, marker 1 "next", marker 2
            // "open") and side 1 has count 2 (marker 2 "next").
            const int32_t count = side == 0 ? c1 : c0; // the other side's wins and the draws
            for (int32_t i = 0; i < 3; ++i) {
                RoundMarker& marker = panel.markers[i];
                marker.playsOnce = false;
                if (i < count) {
                    // Outside the result display a lost round's marker keeps the label it already
                    // has; only its playsOnce is cleared.
                    if (resultShown) {
                        marker.label = String("taken");
                        marker.playsOnce = true;
                    }
                } else {
                    marker.label = String(i == count ? "next" : "open");
                }
            }
        }
        return;
    }
    roundMarkersShown = true;
    const bool over = state.isBattleOver();
    for (int32_t i = 0; i < 3; ++i) {
        // Rounds without a result yet read as -1, which also keeps the index inside the list.
        const int32_t r = i < static_cast<int32_t>(results.size()) ? results[static_cast<size_t>(i)] : -1;
        RoundMarker& marker = roundMarkers[i];
        if (r == 100) {
            marker.label = String("draw");
        } else if (r == -1) {
            marker.label = String(i == state.currentRoundIndex() && !over ? "current" : "pending");
        } else {
            marker.label = String(r == local ? "won" : "lost");
        }
    }
    for (int32_t side = 0; side < 2; ++side) {
        RoundSidePanel& panel = roundSides[side];
        panel.shown = true;
        panel.local = side == local;
        // Counts filled markers, not players, so missing entries and the other side's players
        // leave no gap; a fourth player of a side gets no marker.
        int32_t i = 0;
        for (size_t index = 0; index < state.players.size() && i < 3; ++index) {
            const BattlePlayerEntry* entry = state.players[index].get();
            if (entry == nullptr || entry->team != side) {
                continue;
            }
            RoundMarker& marker = panel.markers[i++];
            if (resultShown) {
                marker.label = String(entry->alive ? "alive" : "out");
                marker.playsOnce = !entry->alive;
            }
        }
    }
}

} // namespace ql
