#pragma once

#include "core/String.h"

// The sound a row's grade plays (a character's item class: its base entry's rarity, 6 for a character of a
// release track): four sound rows of table 4 over the seven grades. Main thread only.

namespace ql {

class GameData;

namespace grade_sound {
inline constexpr const char* kNames[7] = {"grade_common", "grade_rare", "grade_rare", "grade_epic",
                                          "grade_epic",   "grade_legend", "grade_epic"};
} // namespace grade_sound

// The sound row name of a grade; null outside 0 to 6.
const char* gradeSoundName(int grade);
// Plays the sound of the row's grade at `volume` through the sound manager. False when the grade lies outside
// 0 to 6 (a row without a base entry) or the sound row is missing or has no files.
bool playGradeSound(const GameData* row, float volume);

} // namespace ql
