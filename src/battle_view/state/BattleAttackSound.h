#pragma once

#include <optional>

#include <cstdint>

namespace ql {

class BattleMode;
class CharacterData;
class Table04Data;
class Table20Data;
class Table29Data;
struct Gadget;

// The voice a super is followed by: the character's sixth sound row for the shown skin, after a random
// wait that grows with the reach of the character's super.
struct AttackSoundCue {
    const Table04Data* row = nullptr;
    int32_t minMs = 0;
    int32_t maxMs = 0;
};

// The wait before the voice, milliseconds, for a super of range value r: (r + 150) .. (r + 300) up to
// r = 2500, 600 .. 650 beyond.
AttackSoundCue attackSoundDelayWindow(int32_t r);

// The cue of a character row with a skin (null: the row's own sounds). The wait is (r + 150) .. (r + 300)
// ms for a super of range value r up to 2500, else 600 .. 650 ms; no row gives an empty cue.
AttackSoundCue attackSoundCue(const CharacterData* character, const Table29Data* skin);

// The skin the local player shows: the one chosen in the battle's setup, else the character's default.
const Table29Data* localPlayerSkin(const BattleMode& mode, const CharacterData* character);

// Schedules the local character's attack sound while the battle is undecided; true when the sound
// manager took it (false: no own character, no sound row, the battle over or a sound already pending).
bool playAttackSound(const BattleMode& mode);

// The wait base (ms) of the voice after an own attack: the attack row's length (1 when it is 0 or there
// is no row); a running gadget of kind 23 whose mode value is 2 and whose own length is positive gives
// its length instead.
int32_t attackVoiceDelayBase(const Table20Data* attack, const Gadget* gadget);

// The voice after an own attack of a character row with a skin (null: the character's default voice)
// and the player's gadget (null: none): the row's attack voice after t + 150 .. t + 300 ms, t the delay
// base of its main attack. No character or no voice gives an empty cue.
AttackSoundCue attackVoiceCue(const CharacterData* character, const Table29Data* skin, const Gadget* gadget);

// The local player's gadget: in a battle on the device the battle's own; online one made from the gadget
// row of the local character with the running state the snapshots give (none without a gadget row).
std::optional<Gadget> localPlayerGadget(const BattleMode& mode);

} // namespace ql
