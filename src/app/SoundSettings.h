#pragma once

#include <cstdint>

// The player's sound settings as the keychain keeps them: the music and the sound volumes, 0 to 100 (100
// when no entry exists or the entry is not a number in range) and whether each entry exists. Read once by the game's start; the pause
// silences the game only while the sound volume is on. Main thread only.

namespace ql {

struct SoundSettings {
    static constexpr int32_t kFullVolume = 100;
    static constexpr const char* kMusicVolumeKey = "sound.music_volume";
    static constexpr const char* kSoundVolumeKey = "sound.sound_volume";

    int32_t musicVolume = kFullVolume;
    int32_t soundVolume = kFullVolume;
    // Whether the keychain holds an entry for the music and for the sound volume (the player set it).
    bool musicVolumeStored = false;
    bool soundVolumeStored = false;

    bool isSecondVolumeOn() const { return soundVolume != 0; }
};

SoundSettings* getSoundSettings();
// Reads the settings from the keychain (again when they exist).
SoundSettings& createSoundSettings();
void destroySoundSettings();

} // namespace ql
