#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The game's sound player as the screens see it: play a sound row (data table 4) with a variant, an
// instance limit, a volume, a delay and a pitch factor; stop everything. The Linux client has no audio
// output, so a play is kept in the list of playing sounds (and counted) until stopAll; the list is what a
// mixer would be asked to play. One process-wide instance. Main thread only.

namespace ql {

class GameData;

// Whether the device's idle timer (screen dimming) is held off: set while a battle is shown, allowed again
// when it leaves. The Linux shell has no idle timer; the flag is what a platform would be told.
void setIdleTimerDisabled(bool disabled);
bool isIdleTimerDisabled();

// Sound files (.wav) load through the resource registry as their bytes (what a mixer would decode), so
// that screens and battles can queue them with their other files. Registered at start-up (again: replaced).
void registerSoundFileKind();


class SoundManager {
public:
    struct Playing {
        const GameData* row = nullptr;
        int32_t variant = -1;
        int32_t instanceLimit = -1;
        float volume = 1.0f;
        float delay = 0.0f;
        float pitch = 1.0f;
    };
    static constexpr size_t kMaxPlaying = 64; // older plays are dropped beyond this

    static SoundManager& instance();

    // A null row plays nothing (false).
    bool playSound(const GameData* row, int32_t variant, int32_t instanceLimit, float volume, float delay,
                   float pitch);
    void stopAll() { playing_.clear(); }
    // The background music: a music row (data table 12) replacing the current one (null: none); a row
    // already playing is not started again.
    bool playMusic(const GameData* row);
    void stopMusic() { music_ = nullptr; }
    const GameData* currentMusic() const { return music_; }
    int64_t musicStarts() const { return musicStarts_; }
    const std::vector<Playing>& playing() const { return playing_; }
    int64_t playCount() const { return plays_; }

private:
    std::vector<Playing> playing_;
    int64_t plays_ = 0;
    const GameData* music_ = nullptr;
    int64_t musicStarts_ = 0;
};

// The sounds and music that clips' frame labels name (ui/ClipSoundCues.h) play through the sound manager:
// a sound at volume 1, a music row as the background music. Installed at start-up (again: the same).
void installClipCueSounds();

} // namespace ql
