/*
 * Turns a row's item class into a sound row name and plays that row from table 4, giving false as
 * soon as one lookup finds nothing.
 */
#include "app/GradeSound.h"

#include "app/SoundManager.h"
#include "data/DataTables.h"
#include "home/CharacterOrder.h"

namespace ql {

const char* gradeSoundName(int grade) { return grade >= 0 && grade < 7 ? grade_sound::kNames[grade] : nullptr; }

bool playGradeSound(const GameData* row, float volume) {
    // A null row counts as grade -1, which has no name, so table 4 is not even fetched.
    const char* name = gradeSoundName(row != nullptr ? getItemClass(row) : -1);
    DataTable* sounds = name != nullptr ? DataTables::getTable(4) : nullptr;
    if (sounds == nullptr) {
        return false;
    }
    return SoundManager::instance().playSound(sounds->findByNameSilent(String(name)), -1, -1, volume, 0.0f, 1.0f);
}

} // namespace ql
