#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/String.h"
#include "data/ResourceEntry.h"
#include "data/SoundPlayPlanner.h"

// The game's sound player: turns data rows into sound through the audio engine (port/audio/AudioEngine.h).
//
// Screens, buttons, popups, clips and the battle view hand it a sound row (data table 4): it picks one of
// the row's file variants and randomises volume, pitch and delay within the row's ranges (the planner,
// data/SoundPlayPlanner.h), enforces the row's instance limit and block time, keeps at most kMaxEntries
// sounds running with priority eviction, and plays the result. Music rows (data table 12) play as streams:
// the track is picked (the next launch begins with the track after this one, kept in the keychain), a
// track is replayed its configured number of times, the end of a part fades out, a missing downloadable
// track falls back to a built-in one or to the row's fallback music row, and the whole music volume
// follows a fade that others start (ducking while a web page plays, for example).
//
// Every play request is also kept in a short list (`playing`, at most kMaxPlaying, cleared by stopAll)
// with its row and arguments, so that screens' tests and the developer reports can tell what was asked
// for; a request counts there whether or not an engine played it.
//
// One process-wide instance. Main thread only.

namespace ql {

class GameData;
class Table04Data;
class Table12Data;
class AudioEngine;
class AudioSink;
class AudioClock;

// Whether the device's idle timer (screen dimming) is held off: set while a battle is shown, allowed again
// when it leaves. The Linux shell has no idle timer; the flag is what a platform would be told.
void setIdleTimerDisabled(bool disabled);
bool isIdleTimerDisabled();

// Sound files (.wav, .ogg, .flac) load through the resource registry as sounds of the audio engine (a
// file missing from the file system fails the load); with no engine they load as their bytes. Registered
// at start-up (again: replaced).
void registerSoundFileKind();
// A sound file suffix that still loads but is written to the warning log each time.
inline constexpr const char kOutdatedSoundSuffix[] = ".oga";
inline constexpr const char kOutdatedSoundSuffixWarning[] = "Resources: '%s' uses the outdated suffix .oga; rename it .ogg";
// The audio engine's sound id of a loaded sound file; 0 when the path is not registered (reported), not
// loaded yet, or not a sound of the running engine.
int soundIdForPath(const std::string& path);

// A music file as a stream of the audio engine (payload of the sound entry's kind): the stream id, released
// with the resource by the engine that made it.
class StreamResource final : public ResourcePayload {
public:
    static constexpr int kKind = ResourceLoaderKind::kSound;
    StreamResource(const AudioEngine& engine, int id);
    ~StreamResource() override;
    int payloadKind() const override { return kKind; }
    int id() const { return id_; }
    bool isOfRunningEngine() const;

private:
    uint64_t engineSerial_;
    int id_;
};

// Loads a music file as a stream (no existence check): without an engine nothing (failure holds why);
// otherwise a StreamResource of createStream, also when that gives id 0 (reported with the path).
std::shared_ptr<StreamResource> loadMusicStream(const String& path, String& failure);

// Where the client's sound goes: the sink (null: the null sink) and the clock that paces the mix (null:
// the game's frame time, advanced by SoundManager::update). Neither is owned. Set before
// createGameAudioEngine.
void setGameAudioOutput(AudioSink* sink, AudioClock* clock);
// The sink set there (null: none set, the null sink plays).
AudioSink* gameAudioSink();
// The platform's audio session for that output (null: none; not owned). createGameAudioEngine sets it
// up before the mixer starts, destroyGameAudioEngine ends it after the engine is gone.
class IAudioSession;
void setGameAudioSession(IAudioSession* session);
// Creates the process's audio engine over the game's file callbacks and that output, unless one exists;
// and destroys it (the sound manager forgets its sounds first).
AudioEngine* createGameAudioEngine();
void destroyGameAudioEngine();
// Stops the engine's mixer while the application is inactive or its audio is interrupted, and starts it
// again (the shell's resign / become-active and interruption events go here).
class AudioMixerSuspension;
AudioMixerSuspension& gameAudioSuspension();

// The player's settings: the sound-effects switch, the music switch and the battle hints switch (all on
// until the player turns one off). They outlive the run in the keychain store (an entry per switch holding
// "0" or "1"; a missing or other value is on). The sound manager follows the first two at every frame; the
// battle screen reads the hints switch every frame.
class PlayerSettings {
public:
    static constexpr const char kSoundEffectsEntry[] = "settings_sound_effects";
    static constexpr const char kMusicEntry[] = "settings_music";
    // The battle hints switch (the per-mode opening hints of the battle HUD), stored the same way.
    static constexpr const char kHintsEntry[] = "settings_hints";
    // The home entry the player chose last (the one the home screen selects), stored the same way.
    static constexpr const char kEntryChoiceEntry[] = "settings_entry_choice";

    static PlayerSettings& instance();
    // Reads both switches from the store (the audio engine's start-up does this).
    void load();
    bool soundEffectsOn() const { return soundEffects_; }
    bool musicOn() const { return music_; }
    bool hintsOn() const { return hints_; }
    // The entry choice: read from the store on first use (0 when none is stored), stored on change.
    int32_t entryChoice();
    void setEntryChoice(int32_t id);
    // The location row a beginner's solo panel shows, by its table-15 name (empty: the row of home entry 1).
    // Held for the run only.
    const String& configuredRowName() const { return configuredRowName_; }
    void setConfiguredRowName(const String& name) { configuredRowName_ = name; }
    // The second theme whose files the theme art looks in (after the theme entry's own file), by its file
    // name; empty: none. Held for the run only.
    const String& secondThemeName() const { return secondThemeName_; }
    void setSecondThemeName(const String& name) { secondThemeName_ = name; }
    // Changes a switch and stores it.
    void setSoundEffectsOn(bool on);
    void setMusicOn(bool on);
    void setHintsOn(bool on);

private:
    bool soundEffects_ = true;
    bool music_ = true;
    bool hints_ = true;
    int32_t entryChoice_ = 0;
    bool entryChoiceRead_ = false;
    String configuredRowName_;
    String secondThemeName_;
};

struct SoundBlock {
    int32_t soundId = 0;
    float seconds = 0.0f;
};

struct SoundEntry {
    int id = 0;
    int priority = 0; // a larger number is less important
    int32_t soundId = 0;
    float volume = 1.0f;
    float targetVolume = 1.0f;
    float rate = 1.0f; // volume and pitch units per second toward their targets
    float pitch = 1.0f;
    float targetPitch = 1.0f;
    float spare = 1.0f;
    float remaining = 0.0f;
    float total = 0.0f;
    int handle = 0;
    bool loop = false;
    bool stopWhenSilent = false;
};

struct DelayedSound {
    String path;
    float pitch = 1.0f;
    float volume = 1.0f;
    int priority = 0;
    int maxInstances = 0;
    int32_t soundId = 0;
    float delay = 0.0f;
    float blockSeconds = 0.0f;
    bool loop = false;
};

class SoundManager {
public:
    // One request as it was asked for.
    struct Playing {
        const GameData* row = nullptr;
        int32_t variant = -1;
        int32_t instanceLimit = -1;
        float volume = 1.0f;
        float delay = 0.0f;
        float pitch = 1.0f;
    };
    static constexpr size_t kMaxPlaying = 64;  // older requests leave the list beyond this
    static constexpr size_t kMaxEntries = 30;  // running sounds
    static constexpr float kMusicFadeSeconds = 0.5f;

    static SoundManager& instance();
    SoundManager();
    ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    // ---- effects ----
    // Plays a sound row (table 4): variant -1 = choose, instanceLimit -1 = the row's. The entry of the sound
    // started now; null when nothing starts now (a null row, a row of another table or without files, a
    // sound refused by a limit or waiting for its delay, sound off).
    SoundEntry* playSound(const GameData* row, int32_t variant, int32_t instanceLimit, float volume, float delay,
                          float pitch);
    // The sound row (table 4) of that name, played as playSound plays it with the row's own variant,
    // limit and pitch at full volume; false when no row has the name or the row has no files.
    bool playNamedSound(const String& name);
    // The same, giving the entry started now; null when nothing started now (refused, failed, delayed).
    SoundEntry* playSoundEntry(const Table04Data* row, int32_t variant, int32_t instanceLimit, float volume,
                               float delay, float pitch);
    SoundEntry* playSoundAtPitch(const Table04Data* row, float pitch);
    // Starts one sound now: null when sound is off, refused (limits, blocks, a full table of more
    // important sounds) or the file does not play.
    SoundEntry* startSound(const String& path, int priority, int maxInstances, int32_t soundId, bool loop,
                           float pitch, float volume, float extraSeconds, float blockSeconds);
    // A file without a row and without an entry (counts toward no limit).
    void playFileAtSpeed(const String& path, bool loop, float speed, float volume);
    void stopSound(int entryId);
    void removeEntry(SoundEntry* entry);
    // Forgets, without stopping, the entry holding the handle (its channel went to another sound).
    void forgetChannel(int handle);
    // Stops every effect and forgets every entry, delayed, queued and scheduled sound (and the request
    // list); the music and the blocks stay.
    void stopAll();
    void fadeOutAll(float ratePerSecond);
    // Every running sound's two per-sound values back to their resting ones: its fade rate to 0 (a fade
    // under way stops where it is) and its spare factor to 1.0. The home does this as it is left.
    void resetPlayingValues();
    // Whether any of the rows has a sound running, held back by its block time, waiting for its delay or
    // queued.
    bool isAnyPlaying(const std::vector<const Table04Data*>& rows) const;
    // When none of the rows is playing (isAnyPlaying), plays one of them, chosen by the C library's rand
    // modulo the count, at the volume and at once: the row-delay switch is off for the call and on after
    // it. False when there is no row or one of them is playing.
    bool playOneAtOnce(const std::vector<const Table04Data*>& rows, float volume);
    // One frame of an entry; true when it has finished.
    bool updateEntry(SoundEntry& entry, float dt);
    void updateQueuedSound(float dt);
    // Places a row in the queue: it plays once `delay` has run out, ending the previous queued sound.
    void queueSound(const Table04Data* row, int variant, float delay, bool unblock, bool alternate);
    // Keeps one pending sound: the row plays once minMs plus a random part below (maxMs - minMs)
    // milliseconds have run out, with variant `variant` (-1: choose) and, when `alternate` is set, at volume
    // 1.1 and pitch 0.5. A null row, or a sound already pending without `force`, is refused (false).
    bool scheduleSound(const Table04Data* row, int32_t minMs, int32_t maxMs, bool force, int variant, int alternate);
    bool hasPendingSound() const { return queuedRow_ != nullptr; }
    float pendingSoundDelay() const { return queuedRow_ != nullptr ? queueDelay_ : 0.0f; }

    // The battle's side of the sounds: set while the player plays on the second team of game mode 7.
    void setSecondSide(bool second) { secondSide_ = second; }
    bool secondSide() const { return secondSide_; }

    // ---- music ----
    // Selects and starts a track of a music row (table 12); a row already playing is not started again.
    // A null row stops the music (false).
    bool playMusic(const GameData* row);
    void stopMusic();
    void updateMusic(bool force, float dt);
    void startVolumeFade(float from, float to, float duration);
    void startVolumeFade(float to, float duration) { startVolumeFade(musicFadeVolume_, to, duration); }
    float musicElapsedSeconds() const;
    float musicPartLength() const { return partLengthSeconds_; }

    // ---- the player's switches (PlayerSettings: set there, stored, followed at the next update) ----
    void setMusicSwitch(bool on) { PlayerSettings::instance().setMusicOn(on); }
    void setSoundSwitch(bool on) { PlayerSettings::instance().setSoundEffectsOn(on); }
    bool musicSwitch() const { return PlayerSettings::instance().musicOn(); }
    bool soundSwitch() const { return PlayerSettings::instance().soundEffectsOn(); }

    // One frame: music volume, the queued sound, entries, blocks and escalation timers, delayed sounds,
    // the sound switch; then the engine mixes what is due (the game's clock moves on by dt).
    void update(float dt);
    // Clears music, fade, queue and tables (entries are deleted without engine calls).
    void reset();

    // The random source of variant and range draws (default: the C library's rand).
    void setRandom(std::function<int32_t()> random) { random_ = std::move(random); }

    // ---- state ----
    const std::vector<Playing>& playing() const { return playing_; }
    int64_t playCount() const { return plays_; }
    const GameData* currentMusic() const { return music_; }
    int64_t musicStarts() const { return musicStarts_; }
    const String& currentMusicPath() const { return currentMusicPath_; }
    int musicStreamId() const { return musicStreamId_; }
    int musicPlayCount() const { return musicPlayCount_; }
    float musicFadeVolume() const { return musicFadeVolume_; }
    // What the music plays at now: the fade volume times the part's level.
    float currentMusicVolume() const { return musicFadeVolume_ * partVolume_; }
    float partVolume() const { return partVolume_; }
    bool soundEnabled() const { return soundEnabled_; }
    const std::vector<SoundEntry*>& entries() const { return entries_; }
    const std::vector<DelayedSound*>& delayed() const { return delayed_; }
    const std::vector<SoundBlock>& blocks() const { return blocks_; }
    void setApplyBlockTimes(bool on) { applyBlockTimes_ = on; }
    // The row-delay switch: while off, a sound row plays without waiting its own delay range.
    void setRowDelays(bool on) { planner_.setRowDelaysEnabled(on); }
    bool rowDelays() const { return planner_.areRowDelaysEnabled(); }
    // The stream id of a music file, created on first use; 0 when it does not load.
    int streamIdForPath(const String& path);
    // The frame clock that paces the mix when no other clock is set.
    AudioClock& frameClock();

private:
    class PlanSource;
    void deleteEntries();
    void playMusicRow(const Table12Data* row, int depth);
    void record(const GameData* row, int32_t variant, int32_t instanceLimit, float volume, float delay, float pitch);

    // music
    String currentMusicPath_;
    int musicStreamId_ = 0;
    int musicPlayCount_ = 0;
    float partVolume_ = 0.0f;
    float partBaseVolume_ = 0.0f;
    float partFadeOutSeconds_ = 0.0f;
    float partLengthSeconds_ = 0.0f;
    double musicStartSeconds_ = 0.0;
    float musicFadeVolume_ = 1.0f;
    bool musicEnabled_ = false;
    float fadeFrom_ = 0.0f;
    float fadeTo_ = 0.0f;
    float fadeDuration_ = 0.0f;
    float fadeElapsed_ = 0.0f;
    const GameData* music_ = nullptr;
    int64_t musicStarts_ = 0;
    // The music streams by path, made on first use (loadMusicStream) and released when dropped.
    std::map<std::string, std::shared_ptr<StreamResource>> streams_;

    // effects
    std::vector<SoundBlock> blocks_;
    std::vector<SoundEntry*> entries_;
    std::vector<DelayedSound*> delayed_;
    SoundPlayPlanner planner_; // the sequence and escalation (VariantStep) tables
    bool soundEnabled_ = true;
    int nextEntryId_ = 0;
    float queueCooldown_ = 0.0f;
    float queueDelay_ = 0.0f;
    bool queueUnblock_ = false;
    const Table04Data* queuedRow_ = nullptr;
    int queuedVariant_ = -1;
    int queuedEntryId_ = -1;
    bool applyBlockTimes_ = true;
    bool queueAlternate_ = false;
    bool secondSide_ = false;

    double clockSeconds_ = 0.0;
    std::function<int32_t()> random_;
    std::vector<Playing> playing_;
    int64_t plays_ = 0;
};

// Music ducking over a counter the caller owns: begin adds one and fades the music to 0 in 0.5 s; end
// takes one off (not below 0) and, at 0, fades back to 1; reset sets a positive counter to 0 and fades
// back; fade-in fades back to 1.
void musicDuckBegin(int& counter);
void musicDuckEnd(int& counter);
void musicDuckReset(int& counter);
void musicFadeIn();

// The sounds and music that clips' frame labels name (ui/ClipSoundCues.h) play through the sound manager:
// a sound at volume 1, a music row as the background music. Installed at start-up (again: the same).
void installClipCueSounds();

// The sound row every game button starts with (table 4's button click).
inline constexpr const char kGameButtonSoundRow[] = "click";

// The three global button sounds of the game (data/StartupPreloads.h), set once the data tables are
// loaded from the table-4 rows of their names: the default button sound (kGameButtonSoundRow), the
// popup-button sound of panels' close and home buttons (Panel::kPopupButtonSoundRow) and the ordinary
// button sound of their back buttons (Panel::kButtonSoundRow). A name table 4 lacks leaves its setting
// cleared (the players then fall back to the name). The number of rows found.
int selectButtonSoundRows();

// Game buttons play their press sound (the sound row of that name, at volume 1) through the sound manager
// and show a locked button's message as floating text of the popup manager; it gives the game buttons
// their starting sound when none was set: the default button sound row's, else kGameButtonSoundRow.
void installGameButtonFeedback();

} // namespace ql
