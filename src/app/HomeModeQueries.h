#pragma once

#include <cstdint>
#include <optional>

#include "core/LongId.h"

// Small questions the team-room and social-list screens ask of the home mode: its player state, whether
// the player is new, whether the group feature may show, the player's own id. Main thread only.

namespace ql {

class PlayerState;

namespace home_mode_queries {
// Below this progress stage (the player state's level) a player is new.
inline constexpr int32_t kNewPlayerBelowStage = 2;
// While the home's step runs a step from 0 to this one, the group feature stays hidden.
inline constexpr int32_t kLastHidingStep = 7;
// The home configuration value that hides the group feature when it is 1 (default 0).
inline constexpr int32_t kGroupFeatureConfig = 15;
} // namespace home_mode_queries

// The home screen's running step (-1 while none runs): the home screen's hint step (screens/home/HomeHints.h,
// written by HomeLayoutScreen::computeHintStep).
int32_t& homeScreenStepValue();

// The player state of the current home mode's logic; null outside the home mode.
PlayerState* getHomePlayerState();
// The player state's one int member (PlayerState::baseInt), nonzero once the player has it.
int32_t getIntMember(const PlayerState& state);
// The player's level (the progress stage) is below 2.
bool isNewPlayer(const PlayerState& state);
// isNewPlayer of currentPlayerState; false without one.
bool isCurrentPlayerNew();
// False while the home screen's step is 0 to 7 and while the mode manager's player state lacks its int
// member (or there is none); then true unless the home's configuration value 15 is 1 or the player is new.
bool canShowGroupFeature();
// The id of the mode manager's player state; none without one.
std::optional<LongId> getOwnPlayerId();

} // namespace ql
