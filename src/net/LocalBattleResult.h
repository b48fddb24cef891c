#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "core/String.h"
#include "net/BattleResultMessage.h"

namespace ql {
struct SettingsSlotBlock;
}

// The battle result that the device builds for a battle it ran itself, so that the result screen reads one
// kind of message. The builder is chosen by the battle mode id (7 team, 8 and 29 fixed, 10 and 18 fixed,
// 9 ranked by player, 6, 14, 15 and 28 ranked by index, 24 detailed, any other standard); each fills the
// kind, the outcome, the gains, the participants (or built entries when no battle is given), the first row
// of data table 28, the local progress track, the first two rows of data table 39 and the triple
// (1, 15, 15).

namespace ql {

struct LocalResultParticipant {
    String name;
    int32_t characterRow = 0; // GlobalId of the character's row (table 16)
    int32_t team = 0;
};

struct LocalResultBattle {
    std::vector<LocalResultParticipant> participants; // in the battle's order
    int32_t playerIndex = 0;                          // the local player's participant
};

// The local progress track: nine reward steps and the player slot; a slot count above 9 adds a tenth step
// (its p, q, r 100, seed mod 5 and 5) and further steps up to kMaxLocalTrackSlots. The local results ask
// for nine.
inline constexpr int32_t kMaxLocalTrackSlots = 64;
void fillLocalProgressTrack(SettingsSlotBlock& track, int32_t slotCount, int32_t seed);

// outcomeArgument: the caller's first argument (the outcome unless the builder fixes it); lastArgument:
// value20. battle: the battle that ran, or null.
std::unique_ptr<BattleResultMessage, MessageDeleter> buildLocalBattleResult(int32_t outcomeArgument,
                                                                            int32_t modeId,
                                                                            int32_t lastArgument,
                                                                            const LocalResultBattle* battle);

} // namespace ql
