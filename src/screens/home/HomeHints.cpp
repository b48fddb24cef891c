/*
 * Keeps the hint switch and the hint's character as plain process-wide values with no locking,
 * while the step itself lives behind homeScreenStepValue(), so the home-mode queries see a new
 * step as soon as it is set.
 */
#include "screens/home/HomeHints.h"

#include "app/HomeModeQueries.h"

namespace ql {

namespace {

bool gHintsSwitch = false;
const GameData* gHintCharacter = nullptr;

constexpr const char* kHintTextKeys[20] = {
    "home.hint_0",  "home.hint_1",  "home.hint_2",  "home.hint_3",  "home.hint_4",  "home.hint_5",  "home.hint_6",
    "home.hint_7",  "home.hint_8",  "home.hint_9",  "home.hint_10", "home.hint_11", "home.hint_12", "home.hint_13",
    "home.hint_14", "home.hint_15", "home.hint_16", "home.hint_17", "home.hint_18", "home.hint_19"};

} // namespace

// The step is the home screen's step value the home-mode queries read.
int getHintStep() { return homeScreenStepValue(); }
void setHintStep(int step) { homeScreenStepValue() = step; }

bool hintStepAllowsBadges() {
    // Steps 0, 1, 2, 4 and 7 give false; a negative step wraps to a huge unsigned value and passes
    // the last test.
    const unsigned step = static_cast<unsigned>(getHintStep());
    return step == 3 || step == 5 || step == 6 || step > 7;
}

bool homeHintsSwitch() { return gHintsSwitch; }
void setHomeHintsSwitch(bool on) { gHintsSwitch = on; }
const GameData* hintCharacter() { return gHintCharacter; }
void setHintCharacter(const GameData* row) { gHintCharacter = row; }

// The lower bound keeps kNoHintStep (-1) from indexing before the table; 19 is the last index with
// a key.
const char* hintTextKey(int step) { return step >= 0 && step < 20 ? kHintTextKeys[step] : ""; }

} // namespace ql
