#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "port/audio/AudioDecoder.h"
#include "port/audio/AudioSink.h"
#include "port/audio/AudioTypes.h"

// The mixer under the audio engine, with the surface of a small outside audio library: a system that
// makes sounds (decoded whole into memory) and streams (one channel at a time), plays them on a fixed set
// of channels in channel groups, and mixes what plays into float stereo at 48 kHz.
//
// Mixing: each playing channel is read at (its frequency / 48 kHz) source frames per output frame with
// linear interpolation between neighbouring source frames; a mono sound feeds both sides. Its gain is the
// channel's volume x its group's volume x the master group's volume. A loop count of -1 loops for ever,
// n > 0 plays n more times, 0 plays once. When every channel is busy a new sound takes the channel of the
// least important sound (the largest priority number; the oldest among equals) provided that number is
// not smaller than the new sound's; otherwise the play fails with kChannelAlloc.
//
// Output: `update` mixes what the clock says is due since the last update (at most kMaxUpdateSeconds; a
// longer gap is skipped, as a device would drop it) in blocks of kMixBlockFrames and hands each block to
// the sink. The mix buffer is made at init: the mix loop allocates nothing.
//
// Threads: every call may come from any thread; one mutex guards the channels, groups and the mix. Sounds
// are read and decoded outside it.

namespace ql {

namespace AudioMode {
constexpr uint32_t kLoopOff = 0x00000001;
constexpr uint32_t kLoopNormal = 0x00000002;
constexpr uint32_t kCreateStream = 0x00000080;
constexpr uint32_t kCreateSample = 0x00000100;
constexpr uint32_t kLowMemory = 0x08000000;
} // namespace AudioMode

namespace AudioTimeUnit {
constexpr uint32_t kMilliseconds = 1;
constexpr uint32_t kPcm = 2;
} // namespace AudioTimeUnit

namespace AudioOutput {
constexpr int kAutoDetect = 0;
constexpr int kNoSound = 2; // mixes, writes nowhere
} // namespace AudioOutput

namespace AudioSpeakerMode {
constexpr int kMono = 2;
constexpr int kStereo = 3;
} // namespace AudioSpeakerMode

class AudioSystem;
class AudioChannelGroup;

class AudioSound {
public:
    // Stops every channel playing it and frees it.
    int release();
    int getLength(uint32_t* length, uint32_t timeUnit) const;
    bool isStream() const { return stream_; }
    const DecodedAudio& audio() const { return audio_; }
    // The priority its channels start with (0 most important .. 256), 128 by default.
    int defaultPriority() const { return priority_; }
    void setDefaultPriority(int priority) { priority_ = priority < 0 ? 0 : (priority > 256 ? 256 : priority); }

private:
    friend class AudioSystem;
    AudioSound(AudioSystem* system, DecodedAudio audio, uint32_t mode);

    AudioSystem* system_;
    DecodedAudio audio_;
    uint32_t mode_;
    bool stream_;
    int priority_ = 128;
};

// A channel object is one of the system's fixed slots: it stays valid while the system lives, and
// addresses whatever sound plays in that slot now. Calls on a slot that plays nothing return
// kInvalidHandle (isPlaying: false).
class AudioChannel {
public:
    int stop();
    int isPlaying(bool* playing) const;
    int setPaused(bool paused);
    int getPaused(bool* paused) const;
    int setVolume(float volume);
    int getVolume(float* volume) const;
    int setFrequency(float frequency);
    int getFrequency(float* frequency) const;
    int setLoopCount(int count);
    int setPriority(int priority);
    int setPosition(uint32_t position, uint32_t timeUnit);
    int getPosition(uint32_t* position, uint32_t timeUnit) const;
    int setChannelGroup(AudioChannelGroup* group);
    int setUserData(void* data);
    int getUserData(void** data) const;
    int getIndex(int* index) const;

private:
    friend class AudioSystem;
    AudioSystem* system_ = nullptr;
    int index_ = 0;
};

class AudioChannelGroup {
public:
    int setVolume(float volume);
    int getVolume(float* volume) const;
    // Stops every channel of the group (the master group: every channel).
    int stop();
    // Its channels move to the master group; the master group itself is not released.
    int release();
    const std::string& name() const { return name_; }

private:
    friend class AudioSystem;
    AudioChannelGroup(AudioSystem* system, std::string name) : system_(system), name_(std::move(name)) {}
    AudioSystem* system_;
    std::string name_;
    float volume_ = 1.0f;
};

class AudioSystem final : public AudioFileHost {
public:
    static constexpr uint32_t kMixRate = 48000;
    static constexpr int kMaxChannels = 64;
    static constexpr size_t kMixBlockFrames = 512;
    static constexpr double kMaxUpdateSeconds = 1.0;

    // A new system for a caller built against `headerVersion` (kVersion when the major and minor parts
    // differ from kAudioEngineVersion). `sink` and `clock` may be null: no driver then, and nothing is
    // mixed by update. Neither is owned; both must outlive the system.
    static int create(AudioSystem** system, uint32_t headerVersion, AudioSink* sink = nullptr,
                      AudioClock* clock = nullptr);
    // Frees the system (closing it first when needed); every sound and group goes with it.
    int release();

    bool setFileCallbacks(const AudioFileCallbacks& callbacks, int blockAlign) override;
    int setFileSystem(const AudioFileCallbacks& callbacks, int blockAlign) {
        return setFileCallbacks(callbacks, blockAlign) ? AudioResult::kOk : AudioResult::kInvalidParam;
    }
    int getNumDrivers(int* count) const;
    int getDriverInfo(int driver, int* systemRate) const;
    int setOutput(int output);
    int getOutput(int* output) const;
    int setStreamBufferSize(uint32_t size, uint32_t timeUnit);
    int getSoftwareFormat(int* sampleRate, int* speakerMode, int* rawSpeakers) const;
    // Only 48 kHz stereo (or mono, mixed as stereo) is taken; before init only.
    int setSoftwareFormat(int sampleRate, int speakerMode, int rawSpeakers);
    int init(int maxChannels, uint32_t flags, void* extraDriverData);
    int close();
    int getVersion(uint32_t* version) const;

    // Reads the file through the installed callbacks (or, with none installed, from disk) and decodes it.
    int createSound(const char* name, uint32_t mode, void* extraInfo, AudioSound** sound);
    int createStream(const char* name, uint32_t mode, void* extraInfo, AudioSound** sound);
    // A sound from bytes already in memory.
    int createSoundFromMemory(const uint8_t* bytes, size_t size, uint32_t mode, AudioSound** sound);
    int createChannelGroup(const char* name, AudioChannelGroup** group);
    int getMasterChannelGroup(AudioChannelGroup** group);
    // Starts the sound on a free (or stolen) channel of the group (null: the master group).
    int playSound(AudioSound* sound, AudioChannelGroup* group, bool paused, AudioChannel** channel);
    int getChannel(int index, AudioChannel** channel);
    int getChannelsPlaying(int* playing) const;

    int update();
    int mixerSuspend();
    int mixerResume();
    bool isSuspended() const;

    // Mixes the next `frames` frames into out (2 x frames floats), advancing every channel, without the
    // sink. For measurements; update uses the same loop.
    void mix(float* out, size_t frames);
    uint64_t framesMixed() const;

private:
    friend class AudioSound;
    friend class AudioChannel;
    friend class AudioChannelGroup;

    struct Voice {
        AudioSound* sound = nullptr;
        AudioChannelGroup* group = nullptr;
        double position = 0.0;
        float frequency = 0.0f;
        float volume = 1.0f;
        int loopCount = 0;
        int priority = 128;
        bool paused = false;
        void* userData = nullptr;
        uint64_t order = 0;
    };

    AudioSystem(AudioSink* sink, AudioClock* clock);
    ~AudioSystem();

    int loadFile(const char* name, std::vector<uint8_t>& bytes);
    int makeSound(const uint8_t* bytes, size_t size, uint32_t mode, bool stream, AudioSound** sound);
    void mixLocked(float* out, size_t frames);
    void stopVoice(Voice& voice) { voice = Voice(); }
    Voice* liveVoice(int index); // null when the slot plays nothing (call locked)
    void forgetSound(AudioSound* sound);
    void forgetGroup(AudioChannelGroup* group);

    mutable std::mutex mutex_;
    AudioSink* sink_;
    AudioClock* clock_;
    AudioFileCallbacks callbacks_;
    int blockAlign_ = 2048;
    int output_ = AudioOutput::kAutoDetect;
    uint32_t streamBufferSamples_ = 16384;
    int speakerMode_ = AudioSpeakerMode::kStereo;
    bool initialized_ = false;
    bool suspended_ = false;
    std::vector<Voice> voices_;
    std::vector<AudioChannel> channels_;
    std::vector<float> mixBuffer_;
    std::unique_ptr<AudioChannelGroup> master_;
    std::vector<std::unique_ptr<AudioChannelGroup>> groups_;
    std::vector<AudioSound*> sounds_;
    uint64_t nextOrder_ = 1;
    uint64_t framesMixed_ = 0;
    int64_t clockFramesSeen_ = 0;
};

} // namespace ql
