#pragma once

#include <string>
#include <vector>

#include "battle/LocalBattle.h"

// `client --battle [--mode N] [--map NAME] [--seed S] [--bots K] [--ticks T]`: loads the data set in
// dataDir, runs one headless battle with bots to its end (or T ticks) and prints the outcome, the tick
// count, each player's final statistics and the snapshot-stream hash. Returns the exit status: 0, 1 when
// the data set does not load, 2 for an unknown mode or map or a bad bot count.
// With inApp (`client --scenario battle`) the battle is played through the battle mode as the game does:
// its snapshots go through the snapshot message path into the client battle state, frame by frame, and a
// line is printed per phase (started, playing, ended) with the outcome for the local player.
// How the scenario's battle is shown: `--guided` makes it a guided battle (the guide opens the attack and
// the super step by step), `--spectate` a watched one (the view follows one player after another),
// `--replay` a replay of it (recorded first, then watched from its start: the seek buttons jump through it),
// `--training` a training battle (the controls' layout can be edited on its screen).
struct BattleViewOptions {
    bool guided = false;
    bool spectate = false;
    bool replay = false;   // a replay of the battle, watched and sought through with the seek panel
    bool training = false; // a training battle: the control layout can be edited on its panel
    bool drawOnGl = false; // the battle view is drawn on the OpenGL ES device (without a window)
    bool noIntro = false; // battles open without their intro (the process-wide intro flag is cleared)
    bool overview = false; // the camera stays on the arena's centre (ClientBattleManager::overviewCamera)
    bool noHints = false; // the game modes' hint texts are off (the process-wide hints flag is cleared)
    bool alternativeIntro = false; // the settings' alternative intro (the long intro sequence) is switched on
    bool stayForResult = false; // after the outcome the view runs on until the result popup takes the screen
    // The steered player's choice for its character (with --play): emote rows and pin rows of table 53 by
    // name (`--emotes a,b`, `--pins c,d`) and its emotes muted (`--emotes-muted`).
    std::vector<std::string> emotes, pins;
    bool emotesMuted = false;
    // The skin the device's own player chose for its character (`--skin NAME`, a table-29 row; empty: none).
    std::string skin;
    // The arena's location drawn instead of the battle's own (`--location NAME`, a table-47 row; the
    // manager's debugLocationRow; empty: the battle's own).
    std::string location;
    // How the own player's aimed ground attacks are placed (`--placement-scheme N`,
    // BattlePlayerEntry::placementScheme; 0: by their flight).
    int32_t placementScheme = 0;
    // The battle's presentation options (`--battle-option N`, repeatable; ClientBattleState::battleOptions).
    std::vector<int32_t> battleOptions;
    // Where the view's last drawn frame goes as PNG (`--screenshot FILE` with `--device gl`; empty: nowhere).
    std::string screenshot;
    // The view's size in pixels on the OpenGL ES device (`--size WxH`).
    int width = 256;
    int height = 144;
};
int runBattle(const std::string& dataDir, const ql::LocalBattleOptions& options, bool inApp = false,
              const BattleViewOptions& view = BattleViewOptions());
