#pragma once

#include <cstdint>
#include <vector>

// What the home's battle start leaves for the battle that follows: the start kind, the entry and the mode
// it was made for, the format code and the random side of a battle played on the device, the bot tier,
// the two ints the caller kept, the characters the battle may take. The battle screens read it; each start
// resets it first. Also the mode tables the start reads. Main thread only.

namespace ql {

class GameData;
class ProfileEntry;

struct BattleStartState {
    static constexpr int32_t kNone = 0;
    static constexpr int32_t kLocalWithRecord = 2; // on the device, for a player in mode 1
    static constexpr int32_t kLocal = 3;

    int32_t startKind = kNone;
    int32_t entryId = -1;
    int32_t entryKind = -1;
    int32_t modeId = -1;
    bool modeNotListed = false; // the mode is not among the home context's modes
    int32_t formatCode = 0;
    int32_t sideBit = 0;
    int32_t botTier = 0;
    const GameData* localRow = nullptr;
    int32_t keptA = 0;
    int32_t keptB = 0;
    int32_t localFlag = 0;
    bool hintBattle = false; // the hint's battle (hint step 7)
    // The characters the battle registers: the first one, then the others (table 16).
    std::vector<const GameData*> characters;
    std::vector<const GameData*> homeRows;          // the home context's rows, kept for the battle
    // A battle on the device: the characters (table 16) it may offer, in table order, and for a player in
    // mode 1 the model's count keyed {8, the player's id} (0 otherwise).
    std::vector<const GameData*> allowedCharacters;
    int32_t playerRecord = 0;

    void reset() { *this = BattleStartState{}; }
};

// An entry's kind: its id, the key of the home model's entry list (-1 without an entry). Not its mode id
// (ProfileEntry::getKind, the game mode of its row). The start state and the start requests carry it.
int32_t entryKindOf(const ProfileEntry* entry);

// The process's state (main thread).
BattleStartState& battleStartState();

// The battle format a mode plays in: 6 for modes 6, 9, 14, 15 and 28; 7 for 8, 10, 18, 29 and 30; 8 for
// 13; 1 for the others.
int32_t battleFormatCode(int32_t mode);
// The modes whose side on the device is drawn at random: 0, 2, 3, 5, 7, 11, 16, 17 and 19 to 27.
bool isRandomSideMode(int32_t mode);
// The duo mode (9).
inline bool isDuoMode(int32_t mode) { return mode == 9; }
// The characters each player takes into a battle of the mode: 3 for mode 24, else 1.
inline int32_t kindMultiplier(int32_t mode) { return mode == 24 ? 3 : 1; }

} // namespace ql
