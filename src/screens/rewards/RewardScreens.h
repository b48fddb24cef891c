#pragma once

// The reward screens in the game: the maker the application's popups ask for reward views and reward
// popups (app/RewardViewMaker.h) and the reward popups' kinds in the popup kind registry. The client calls
// it once at start-up; again, it changes nothing. Main thread only.

namespace ql {

void installRewardViews();

} // namespace ql
