#pragma once

#include <cstdint>

// The home's hint step: which button the home screen points the learning player at (-1 none; 0 to 19 the
// hints), one value for the process, written by the home screen and read by the badge rules, the
// characters button and the play start. The hints switch is set by the home screen from the home model.

namespace ql {

class GameData;

inline constexpr int kNoHintStep = -1;
int getHintStep();
void setHintStep(int step);
// Badges show for steps 3, 5 and 6 and above 7, and without a hint (-1 read unsigned is above 7).
bool hintStepAllowsBadges();
// The hints switch (home-model value 46 is 0).
bool homeHintsSwitch();
void setHomeHintsSwitch(bool on);
// The character the current hint is about (null: none).
const GameData* hintCharacter();
void setHintCharacter(const GameData* row);
// The stored text key of hint step n ("" outside 0 to 19).
const char* hintTextKey(int step);

} // namespace ql
