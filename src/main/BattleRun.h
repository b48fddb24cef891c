#pragma once

#include <string>

#include "battle/LocalBattle.h"

// `client --battle [--mode N] [--map NAME] [--seed S] [--bots K] [--ticks T]`: loads the data set in
// dataDir, runs one headless battle with bots to its end (or T ticks) and prints the outcome, the tick
// count, each player's final statistics and the snapshot-stream hash. Returns the exit status: 0, 1 when
// the data set does not load, 2 for an unknown mode or map or a bad bot count.
int runBattle(const std::string& dataDir, const ql::LocalBattleOptions& options);
