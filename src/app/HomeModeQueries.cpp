/*
 * Answers lookups from live state and stores only the step value, which callers can write through
 * the returned reference. The player state comes either from the running home logic or from the
 * mode manager. Missing objects are checked for, giving null, false or an empty optional.
 */
#include "app/HomeModeQueries.h"

#include "app/HomeMode.h"
#include "app/HomeScreenActions.h"
#include "app/HomeShortcuts.h"
#include "app/ModeManager.h"
#include "home/HomeContext.h"
#include "home/HomeLogic.h"
#include "home/PlayerState.h"

namespace ql {

namespace hq = home_mode_queries;

int32_t& homeScreenStepValue() {
    static int32_t step = -1;
    return step;
}

PlayerState* getHomePlayerState() {
    const HomeLogic* logic = runningHomeLogic();
    return logic != nullptr ? logic->getPlayerState() : nullptr;
}

int32_t getIntMember(const PlayerState& state) { return state.baseInt; }

bool isNewPlayer(const PlayerState& state) { return state.progressStageValue() < hq::kNewPlayerBelowStage; }

bool isCurrentPlayerNew() {
    const PlayerState* state = currentPlayerState();
    return state != nullptr && isNewPlayer(*state);
}

bool canShowGroupFeature() {
    const int32_t step = homeScreenStepValue();
    // Both bounds count: 0 and 7 hide the feature, while -1 and 8 go on to the later checks.
    if (step >= 0 && step <= hq::kLastHidingStep) {
        return false;
    }
    const ModeManager* modes = getModeManager();
    const PlayerState* state = modes != nullptr ? modes->getPlayerState() : nullptr;
    if (state == nullptr || getIntMember(*state) == 0) {
        return false;
    }
    const HomeMode* home = runningHomeMode();
    const HomeContext* context = home != nullptr ? home->context() : nullptr;
    // Without a running home this falls back to 0, which does not hide the feature; neither would
    // 2.
    const int32_t hidden = context != nullptr ? context->getConfigValue(hq::kGroupFeatureConfig, 0) : 0;
    return hidden != 1 && !isNewPlayer(*state);
}

std::optional<LongId> getOwnPlayerId() {
    const ModeManager* modes = getModeManager();
    const PlayerState* state = modes != nullptr ? modes->getPlayerState() : nullptr;
    if (state == nullptr) {
        return std::nullopt;
    }
    // Copied into the optional, so the result stays valid after the player state is gone.
    return state->playerId;
}

} // namespace ql
