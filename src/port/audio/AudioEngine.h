#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "port/audio/AudioSink.h"
#include "port/audio/AudioSystem.h"
#include "port/audio/AudioTypes.h"

// The game's only door to sound output. The engine owns one mixer system (AudioSystem.h), loads sound
// files as samples and music files as streams, plays effects in the effects group and music in the
// music group, and gives the rest of the game small integer ids (sounds, streams; 0 = none, ids start at
// 1) and channel handles (channel index + 1; 0 = none) instead of mixer objects. A handle is looked up
// again on every use: when the mixer gives that channel to another sound, the handle addresses the new
// one.
//
// While suspended nothing new starts: play, playWithVolume, setChannelPitch, update and the releases do
// nothing, while stopping, volumes and queries still reach the mixer.
//
// Threads: the sound and stream tables have their own recursive mutexes (never held together); the id
// counters are atomic, so loaders on worker threads get distinct ids. Handle operations take no lock of
// the engine (the mixer has its own).

namespace ql {

// What the engine plays into and reads through. The sink and the clock are not owned (null sink: no
// driver, the mixer runs with no output).
struct AudioEngineOutput {
    AudioFileCallbacks files;
    int blockAlign = 2048;
    AudioSink* sink = nullptr;
    AudioClock* clock = nullptr;
};

struct LoadedStream {
    AudioChannel* channel = nullptr; // the channel it last played on
    AudioSound* sound = nullptr;
};

struct LoadedSound {
    AudioSound* sound = nullptr;
    float length = 0.0f; // seconds; 0 when the mixer gives none
};

struct AudioEngineState {
    AudioSystem* system = nullptr;
    std::map<int, LoadedStream> streams;
    std::recursive_mutex streamMutex;
    std::map<int, LoadedSound> sounds;
    std::recursive_mutex soundMutex;
    int currentMusicId = 0;
    AudioChannelGroup* musicGroup = nullptr;
    AudioChannelGroup* effectsGroup = nullptr;
    std::atomic<int> nextStreamId{1};
    std::atomic<int> nextSoundId{1};
};

class AudioEngine {
public:
    static constexpr int kChannels = 16;
    static constexpr uint32_t kSoundMode = AudioMode::kLowMemory | AudioMode::kCreateSample | AudioMode::kLoopNormal;
    static constexpr uint32_t kStreamMode = AudioMode::kLowMemory | AudioMode::kLoopNormal;

    // Full set-up: a new mixer system with the output's file callbacks, sink and clock; 16 channels, the
    // music and effects groups. Without a sink the mixer's output is "no sound".
    AudioEngine(uint32_t streamBufferSamples, const AudioEngineOutput& output);
    // Around a system the caller owns: file callbacks and format only, no init and no channel groups
    // (createChannelGroups makes them); the destructor leaves the system open.
    AudioEngine(AudioSystem* system, uint32_t streamBufferSamples, const AudioEngineOutput& output);
    ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    void update();
    bool suspend();
    bool resume();
    bool isSuspended() const { return suspended_; }

    int createSound(const char* path);
    int createStream(const char* path);
    void createChannelGroups();

    // Starts the stream in the music group; nothing for an unknown id or while suspended.
    void play(int streamId, bool stopPrevious, bool rewind, bool loop, bool stopGroup);
    // The handle of the new effect, 0 on failure or while suspended.
    int playWithVolume(int soundId, bool loop, float volume);
    bool isPlaying(int handle) const;
    void stopChannel(int handle);
    void setChannelVolume(int handle, float volume);
    // frequency = the channel's base frequency x factor: repeated calls scale the base, never the current
    // frequency (the base is kept in the channel's user data on the first call).
    void setChannelPitch(int handle, float factor);
    AudioChannel* getChannel(int handle) const;
    void stopAllSounds();
    void setMusicVolume(float volume);
    float musicVolume() const;
    // Every group at once: the pause of the game sets it.
    void setMasterVolume(float volume);
    float masterVolume() const;
    void stopStream(int streamId);
    bool isMusicPlaying();
    int playingMusicId();
    float getSoundLength(int soundId);
    void releaseSound(int soundId);
    void releaseStream(int streamId);

    // Distinct for every engine of the process (an engine made at a freed one's address included): what
    // holders of ids compare before using them.
    uint64_t serial() const { return serial_; }
    // The audio session's answer to whether other audio plays, at set-up and at every reactivation (kept
    // for the developer report; the engine plays the same either way).
    bool otherAudioPlaying() const { return otherAudioPlaying_; }
    void setOtherAudioPlaying(bool playing) { otherAudioPlaying_ = playing; }
    bool externalSystem() const { return externalSystem_; }
    AudioSystem* system() const { return state_ != nullptr ? state_->system : nullptr; }
    int soundCount();
    int streamCount();
    // The last lines the engine logged (load failures, suspension errors), for the developer report.
    const std::string& lastLogLine() const { return lastLog_; }

private:
    void setUp(AudioSystem* system, uint32_t streamBufferSamples, const AudioEngineOutput& output);
    void log(const std::string& line);

    AudioEngineState* state_ = nullptr;
    bool suspended_ = false;
    bool otherAudioPlaying_ = false;
    bool externalSystem_ = false;
    std::string lastLog_;
    uint64_t serial_ = 0;
};

// The process-wide engine.
AudioEngine* getAudioEngine();
AudioEngine* createAudioEngine(uint32_t streamBufferSamples, const AudioEngineOutput& output);
AudioEngine* createAudioEngineForSystem(AudioSystem* system, uint32_t streamBufferSamples,
                                        const AudioEngineOutput& output);
void destroyAudioEngine();
bool isMusicPlayingNow();

// Keeps the installed callbacks and plays the engine's part over them: opening a sound reads it in
// block-aligned pieces, as the engine does. Every callback call is recorded.
class RecordingAudioEngine final : public AudioFileHost {
public:
    struct Call {
        std::string what; // "open", "read", "seek", "close"
        int result = 0;
        uint32_t value = 0; // open: file size; read: bytes read; seek: position
    };

    bool setFileCallbacks(const AudioFileCallbacks& callbacks, int blockAlign) override;

    // Opens `name` through the callbacks, reads it whole in blockAlign pieces (after seeking to
    // `startPosition`), closes it, and returns the bytes; `ok` false when open failed.
    std::vector<uint8_t> loadSound(const char* name, uint32_t startPosition, bool* ok);

    const AudioFileCallbacks& callbacks() const { return callbacks_; }
    int blockAlign() const { return blockAlign_; }
    const std::vector<Call>& calls() const { return calls_; }

private:
    AudioFileCallbacks callbacks_;
    int blockAlign_ = 0;
    std::vector<Call> calls_;
};

} // namespace ql
