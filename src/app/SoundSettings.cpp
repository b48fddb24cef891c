/*
 * Holds the process's one settings object and fills it from the keychain. createSoundSettings
 * allocates it on the first call and later reads again into the same object, so a pointer from
 * getSoundSettings stays valid until destroySoundSettings. Before creation and after destruction
 * that pointer is null.
 */
#include "app/SoundSettings.h"

#include <memory>

#include "core/String.h"
#include "data/KeychainFlags.h"

namespace ql {

namespace {

std::unique_ptr<SoundSettings>& soundSettingsHolder() {
    static std::unique_ptr<SoundSettings> holder;
    return holder;
}

// A stored volume: its decimal value when it is one within 0..100, else the full volume.
int32_t soundSettingsVolume(const char* key) {
    const String name(key);
    if (!keychainEntryExists(name)) {
        return SoundSettings::kFullVolume;
    }
    const String text = readKeychainEntry(name);
    int32_t value = 0;
    int digits = 0;
    for (const char c : text.view()) {
        // The digit count is checked before the multiply, so value stays at 999 or below: "1000"
        // stops at its fourth digit and gives 100, while "007" gives 7.
        if (c < '0' || c > '9' || ++digits > 3) {
            return SoundSettings::kFullVolume;
        }
        value = value * 10 + (c - '0');
    }
    return digits > 0 && value <= SoundSettings::kFullVolume ? value : SoundSettings::kFullVolume;
}

} // namespace

SoundSettings* getSoundSettings() { return soundSettingsHolder().get(); }

SoundSettings& createSoundSettings() {
    std::unique_ptr<SoundSettings>& holder = soundSettingsHolder();
    if (!holder) {
        holder = std::make_unique<SoundSettings>();
    }
    holder->musicVolume = soundSettingsVolume(SoundSettings::kMusicVolumeKey);
    holder->soundVolume = soundSettingsVolume(SoundSettings::kSoundVolumeKey);
    // Asked separately, because a stored 100, an unusable entry and no entry all read as volume
    // 100.
    holder->musicVolumeStored = keychainEntryExists(String(SoundSettings::kMusicVolumeKey));
    holder->soundVolumeStored = keychainEntryExists(String(SoundSettings::kSoundVolumeKey));
    return *holder;
}

void destroySoundSettings() { soundSettingsHolder().reset(); }

} // namespace ql
