/*
 * Loads and decodes sounds, plays them on a fixed set of voices and mixes those to float stereo.
 * playSound fills a voice slot, the AudioChannel of the same index steers it, and update asks the
 * clock how many frames are due, mixes them in blocks and passes them to the sink. One mutex in
 * the system guards voices, groups and the sound list, so control calls and mixing may come from
 * different threads. Playing and updating need init first, while sounds and groups can be made
 * before it. The system owns its sounds and groups until they are released or it is deleted.
 */
#include "port/audio/AudioSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace ql {

namespace {

// 256 MiB. Both ways of reading in loadFile are held to it and give kMemory beyond it.
constexpr size_t kAudioSystemMaxFileBytes = size_t(256) << 20;

// Volumes above 1 amplify, up to a factor of 16; positive infinity also ends up as 16.
float audioSystemClampVolume(float v) {
    if (!(v > 0.0f)) {
        return 0.0f; // NaN and negatives are silence
    }
    return v > 16.0f ? 16.0f : v;
}

} // namespace

// ---- AudioSound ----

AudioSound::AudioSound(AudioSystem* system, DecodedAudio audio, uint32_t mode)
    : system_(system), audio_(std::move(audio)), mode_(mode), stream_((mode & AudioMode::kCreateStream) != 0) {}

// Takes the system pointer first, since the member dies with the object. Under the lock the sound
// leaves its voices and the list, so the mixer can no longer reach its samples; only then is it
// deleted. The caller's pointer is dead afterwards.
int AudioSound::release() {
    AudioSystem* system = system_;
    {
        std::lock_guard<std::mutex> lock(system->mutex_);
        system->forgetSound(this);
    }
    delete this;
    return AudioResult::kOk;
}

int AudioSound::getLength(uint32_t* length, uint32_t timeUnit) const {
    if (length == nullptr || audio_.sampleRate == 0) {
        return AudioResult::kInvalidParam;
    }
    // Counts stereo or mono frames at the sound's own rate, not at the mix rate, and stops at the
    // largest 32-bit value.
    if (timeUnit == AudioTimeUnit::kPcm) {
        *length = static_cast<uint32_t>(std::min<size_t>(audio_.frames, 0xFFFFFFFFu));
        return AudioResult::kOk;
    }
    // The product is formed in 64 bits because 32 would wrap from 4294968 frames, about 97 seconds
    // at 44100 Hz. 66150 frames at 44100 Hz give 1500 ms.
    if (timeUnit == AudioTimeUnit::kMilliseconds) {
        *length = static_cast<uint32_t>(static_cast<uint64_t>(audio_.frames) * 1000 / audio_.sampleRate);
        return AudioResult::kOk;
    }
    return AudioResult::kInvalidParam;
}

// ---- AudioChannel ----

#define QL_AUDIO_CHANNEL_VOICE(voice)                                                                              \
    std::lock_guard<std::mutex> lock(system_->mutex_);                                                            \
    AudioSystem::Voice* voice = system_->liveVoice(index_);                                                       \
    if (voice == nullptr) {                                                                                        \
        return AudioResult::kInvalidHandle;                                                                        \
    }

// The macro declares its lock in the method's own scope, so the mutex stays held until the return
// and the voice cannot change in between. A channel stands for a slot, not for one playing: once
// the slot holds another sound, the same AudioChannel acts on that one. On an idle slot the
// methods using the macro return kInvalidHandle.
int AudioChannel::stop() {
    QL_AUDIO_CHANNEL_VOICE(voice)
    system_->stopVoice(*voice);
    return AudioResult::kOk;
}

// Does without the macro because an idle slot is a normal answer here: false with kOk, not
// kInvalidHandle. A paused voice still counts as playing.
int AudioChannel::isPlaying(bool* playing) const {
    if (playing == nullptr) {
        return AudioResult::kInvalidParam;
    }
    std::lock_guard<std::mutex> lock(system_->mutex_);
    *playing = system_->liveVoice(index_) != nullptr;
    return AudioResult::kOk;
}

int AudioChannel::setPaused(bool paused) {
    QL_AUDIO_CHANNEL_VOICE(voice)
    voice->paused = paused;
    return AudioResult::kOk;
}

int AudioChannel::getPaused(bool* paused) const {
    QL_AUDIO_CHANNEL_VOICE(voice)
    if (paused != nullptr) {
        *paused = voice->paused;
    }
    return AudioResult::kOk;
}

int AudioChannel::setVolume(float volume) {
    QL_AUDIO_CHANNEL_VOICE(voice)
    voice->volume = audioSystemClampVolume(volume);
    return AudioResult::kOk;
}

int AudioChannel::getVolume(float* volume) const {
    QL_AUDIO_CHANNEL_VOICE(voice)
    if (volume != nullptr) {
        *volume = voice->volume;
    }
    return AudioResult::kOk;
}

// The negated comparison also refuses NaN. Zero is allowed and holds the voice at its position;
// the upper limit is 3072000 Hz, which bounds how far the mixer steps per output frame.
int AudioChannel::setFrequency(float frequency) {
    QL_AUDIO_CHANNEL_VOICE(voice)
    if (!(frequency >= 0.0f) || frequency > 8.0f * 384000.0f) {
        return AudioResult::kInvalidParam;
    }
    voice->frequency = frequency;
    return AudioResult::kOk;
}

int AudioChannel::getFrequency(float* frequency) const {
    QL_AUDIO_CHANNEL_VOICE(voice)
    if (frequency != nullptr) {
        *frequency = voice->frequency;
    }
    return AudioResult::kOk;
}

// Counts repeats after the first pass: 0 plays once, 2 plays three times, and -1 loops without
// end. Anything below -1 is stored as -1.
int AudioChannel::setLoopCount(int count) {
    QL_AUDIO_CHANNEL_VOICE(voice)
    voice->loopCount = count < -1 ? -1 : count;
    return AudioResult::kOk;
}

// A higher number makes the voice easier to replace when playSound finds no free slot. This
// changes the current voice only, not the default priority of its sound.
int AudioChannel::setPriority(int priority) {
    QL_AUDIO_CHANNEL_VOICE(voice)
    if (priority < 0 || priority > 256) {
        return AudioResult::kInvalidParam;
    }
    voice->priority = priority;
    return AudioResult::kOk;
}

int AudioChannel::setPosition(uint32_t position, uint32_t timeUnit) {
    QL_AUDIO_CHANNEL_VOICE(voice)
    const DecodedAudio& audio = voice->sound->audio();
    double frame = 0.0;
    if (timeUnit == AudioTimeUnit::kPcm) {
        frame = position;
    } else if (timeUnit == AudioTimeUnit::kMilliseconds) {
        frame = static_cast<double>(position) * audio.sampleRate / 1000.0;
    } else {
        return AudioResult::kInvalidParam;
    }
    // Keeps the position below the length, which mixLocked relies on when it reads the first frame
    // without a check. In a sound of 44100 frames at 44100 Hz, 999 ms gives frame 44055.9 and is
    // accepted, while 1000 ms gives 44100 and is refused.
    if (frame >= static_cast<double>(audio.frames)) {
        return AudioResult::kInvalidParam;
    }
    voice->position = frame;
    return AudioResult::kOk;
}

int AudioChannel::getPosition(uint32_t* position, uint32_t timeUnit) const {
    QL_AUDIO_CHANNEL_VOICE(voice)
    if (position == nullptr) {
        return AudioResult::kInvalidParam;
    }
    // Converts with the sound's own rate, so a changed playback frequency does not alter the
    // answer for a given frame. The fraction of the position is cut off.
    const double rate = voice->sound->audio().sampleRate;
    *position = static_cast<uint32_t>(timeUnit == AudioTimeUnit::kMilliseconds ? voice->position * 1000.0 / rate
                                                                                 : voice->position);
    return AudioResult::kOk;
}

// Null puts the voice back in the master group. The voice holds a plain pointer, which forgetGroup
// redirects when the group is released.
int AudioChannel::setChannelGroup(AudioChannelGroup* group) {
    QL_AUDIO_CHANNEL_VOICE(voice)
    voice->group = group != nullptr ? group : system_->master_.get();
    return AudioResult::kOk;
}

int AudioChannel::setUserData(void* data) {
    QL_AUDIO_CHANNEL_VOICE(voice)
    voice->userData = data;
    return AudioResult::kOk;
}

int AudioChannel::getUserData(void** data) const {
    QL_AUDIO_CHANNEL_VOICE(voice)
    if (data != nullptr) {
        *data = voice->userData;
    }
    return AudioResult::kOk;
}

#undef QL_AUDIO_CHANNEL_VOICE

// Needs neither the lock nor a live voice: the index is set in init and does not depend on what
// plays.
int AudioChannel::getIndex(int* index) const {
    if (index == nullptr) {
        return AudioResult::kInvalidParam;
    }
    *index = index_;
    return AudioResult::kOk;
}

// ---- AudioChannelGroup ----

int AudioChannelGroup::setVolume(float volume) {
    std::lock_guard<std::mutex> lock(system_->mutex_);
    volume_ = audioSystemClampVolume(volume);
    return AudioResult::kOk;
}

int AudioChannelGroup::getVolume(float* volume) const {
    if (volume == nullptr) {
        return AudioResult::kInvalidParam;
    }
    std::lock_guard<std::mutex> lock(system_->mutex_);
    *volume = volume_;
    return AudioResult::kOk;
}

int AudioChannelGroup::stop() {
    std::lock_guard<std::mutex> lock(system_->mutex_);
    // The master group stands for the whole system, so stopping it stops voices of other groups
    // too.
    const bool master = this == system_->master_.get();
    for (AudioSystem::Voice& voice : system_->voices_) {
        if (voice.sound != nullptr && (master || voice.group == this)) {
            system_->stopVoice(voice);
        }
    }
    return AudioResult::kOk;
}

// The lock is taken through a local pointer because the group is destroyed inside forgetGroup
// while the guard is still held; the mutex itself lives in the system. The master group cannot be
// released this way.
int AudioChannelGroup::release() {
    AudioSystem* system = system_;
    std::lock_guard<std::mutex> lock(system->mutex_);
    if (this == system->master_.get()) {
        return AudioResult::kInvalidHandle;
    }
    system->forgetGroup(this); // deletes this
    return AudioResult::kOk;
}

// ---- AudioSystem ----

AudioSystem::AudioSystem(AudioSink* sink, AudioClock* clock)
    : sink_(sink), clock_(clock), master_(new AudioChannelGroup(this, "master")) {}

// Deletes the sounds the caller did not release. A released one has already left the list, so it
// is not deleted twice.
AudioSystem::~AudioSystem() {
    for (AudioSound* sound : sounds_) {
        delete sound;
    }
}

// The sink and clock are kept as plain pointers and not deleted here, so both must outlive the
// system. Either may be null: without a sink the mix is dropped, without a clock update mixes
// nothing.
int AudioSystem::create(AudioSystem** system, uint32_t headerVersion, AudioSink* sink, AudioClock* clock) {
    if (system == nullptr) {
        return AudioResult::kInvalidParam;
    }
    *system = nullptr;
    // The lowest 8 bits are ignored: 0x00010205 matches 0x00010207 but not 0x00010305.
    if ((headerVersion >> 8) != (kAudioEngineVersion >> 8)) {
        return AudioResult::kVersion;
    }
    *system = new AudioSystem(sink, clock);
    return AudioResult::kOk;
}

int AudioSystem::release() {
    close();
    delete this;
    return AudioResult::kOk;
}

// Takes the four callbacks together or not at all, since loadFile tests only open before using the
// others. blockAlign becomes the size of each read request.
bool AudioSystem::setFileCallbacks(const AudioFileCallbacks& callbacks, int blockAlign) {
    if (!callbacks.open || !callbacks.close || !callbacks.read || !callbacks.seek || blockAlign <= 0) {
        return false;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    callbacks_ = callbacks;
    blockAlign_ = blockAlign;
    return true;
}

int AudioSystem::getNumDrivers(int* count) const {
    if (count == nullptr) {
        return AudioResult::kInvalidParam;
    }
    *count = sink_ != nullptr ? 1 : 0;
    return AudioResult::kOk;
}

int AudioSystem::getDriverInfo(int driver, int* systemRate) const {
    if (driver < 0 || driver >= (sink_ != nullptr ? 1 : 0)) {
        return AudioResult::kInvalidParam;
    }
    if (systemRate != nullptr) {
        *systemRate = static_cast<int>(kMixRate);
    }
    return AudioResult::kOk;
}

// With kNoSound, update still mixes but leaves the sink alone, so voices advance and end as usual.
int AudioSystem::setOutput(int output) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (initialized_) {
        return AudioResult::kInitialized;
    }
    if (output != AudioOutput::kAutoDetect && output != AudioOutput::kNoSound) {
        return AudioResult::kInvalidParam;
    }
    output_ = output;
    return AudioResult::kOk;
}

int AudioSystem::getOutput(int* output) const {
    if (output == nullptr) {
        return AudioResult::kInvalidParam;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    *output = output_;
    return AudioResult::kOk;
}

int AudioSystem::setStreamBufferSize(uint32_t size, uint32_t timeUnit) {
    if (size == 0 || (timeUnit != AudioTimeUnit::kPcm && timeUnit != AudioTimeUnit::kMilliseconds)) {
        return AudioResult::kInvalidParam;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    // Milliseconds become frames at the mix rate: at 48000 Hz, 400 ms is 19200.
    streamBufferSamples_ = timeUnit == AudioTimeUnit::kPcm ? size : size * (kMixRate / 1000);
    return AudioResult::kOk;
}

int AudioSystem::getSoftwareFormat(int* sampleRate, int* speakerMode, int* rawSpeakers) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (sampleRate != nullptr) {
        *sampleRate = static_cast<int>(kMixRate);
    }
    if (speakerMode != nullptr) {
        *speakerMode = speakerMode_;
    }
    if (rawSpeakers != nullptr) {
        *rawSpeakers = 0;
    }
    return AudioResult::kOk;
}

int AudioSystem::setSoftwareFormat(int sampleRate, int speakerMode, int rawSpeakers) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (initialized_) {
        return AudioResult::kInitialized;
    }
    if (sampleRate != static_cast<int>(kMixRate) || rawSpeakers != 0 ||
        (speakerMode != AudioSpeakerMode::kStereo && speakerMode != AudioSpeakerMode::kMono)) {
        return AudioResult::kFormat;
    }
    speakerMode_ = speakerMode;
    return AudioResult::kOk;
}

int AudioSystem::init(int maxChannels, uint32_t /*flags*/, void* /*extraDriverData*/) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (initialized_) {
        return AudioResult::kInitialized;
    }
    if (maxChannels < 1 || maxChannels > kMaxChannels) {
        return AudioResult::kInvalidParam;
    }
    // Voices and channels have equal sizes and share their index, which liveVoice and playSound
    // depend on. Channel pointers handed out point into this vector, so they are tied to the
    // current init.
    voices_.assign(static_cast<size_t>(maxChannels), Voice());
    channels_.assign(static_cast<size_t>(maxChannels), AudioChannel());
    for (int i = 0; i < maxChannels; ++i) {
        channels_[static_cast<size_t>(i)].system_ = this;
        channels_[static_cast<size_t>(i)].index_ = i;
    }
    // Two floats per frame, for the largest block that update mixes at once.
    mixBuffer_.assign(kMixBlockFrames * 2, 0.0f);
    // Starts counting at the clock's present time, so that seconds passed before init are not due
    // as sound.
    clockFramesSeen_ = clock_ != nullptr ? std::llround(clock_->seconds() * kMixRate) : 0;
    initialized_ = true;
    return AudioResult::kOk;
}

// Stops the voices but keeps sounds and groups, which can be used again after another init.
int AudioSystem::close() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (Voice& voice : voices_) {
        stopVoice(voice);
    }
    initialized_ = false;
    suspended_ = false;
    return AudioResult::kOk;
}

int AudioSystem::getVersion(uint32_t* version) const {
    if (version == nullptr) {
        return AudioResult::kInvalidParam;
    }
    *version = kAudioEngineVersion;
    return AudioResult::kOk;
}

// Appends the whole file to bytes, through the standard library or through the callbacks if they
// are set. On an error bytes may hold part of the file, so the result must be checked first.
int AudioSystem::loadFile(const char* name, std::vector<uint8_t>& bytes) {
    AudioFileCallbacks callbacks;
    size_t block = 2048;
    {
        // The callbacks are copied under the lock and run without it, so slow file access does not
        // hold up the mixer and a callback may call the system without deadlock.
        std::lock_guard<std::mutex> lock(mutex_);
        callbacks = callbacks_;
        block = static_cast<size_t>(blockAlign_);
    }
    if (callbacks.open == nullptr) {
        std::FILE* file = std::fopen(name, "rb");
        if (file == nullptr) {
            return AudioResult::kFileNotFound;
        }
        uint8_t chunk[8192];
        size_t got = 0;
        while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
            // Checked before the insert, so the vector does not grow past the limit.
            if (bytes.size() + got > kAudioSystemMaxFileBytes) {
                std::fclose(file);
                return AudioResult::kMemory;
            }
            bytes.insert(bytes.end(), chunk, chunk + got);
        }
        std::fclose(file);
        return AudioResult::kOk;
    }
    uint32_t size = 0;
    void* handle = nullptr;
    const int opened = callbacks.open(name, &size, &handle);
    // An error from open is passed on as it is; success with a null handle counts as file not
    // found.
    if (opened != AudioResult::kOk || handle == nullptr) {
        return opened != AudioResult::kOk ? opened : AudioResult::kFileNotFound;
    }
    if (size > kAudioSystemMaxFileBytes) {
        callbacks.close(handle);
        return AudioResult::kMemory;
    }
    // The announced size only reserves memory. The loop below goes by what read delivers, so a
    // wrong size costs no data.
    bytes.reserve(size);
    std::vector<uint8_t> chunk(block);
    int result = AudioResult::kOk;
    for (;;) {
        uint32_t got = 0;
        result = callbacks.read(handle, chunk.data(), static_cast<uint32_t>(chunk.size()), &got);
        // Bounds the reported count by the buffer, so that a callback claiming more does not lead
        // to a read past its end.
        const size_t n = std::min<size_t>(got, chunk.size());
        if (bytes.size() + n > kAudioSystemMaxFileBytes) {
            result = AudioResult::kMemory;
            break;
        }
        // Appended before the result is looked at, because the last read may deliver bytes
        // together with kFileEof. With 2048-byte blocks, a 5000-byte file arrives as 2048, 2048
        // and 904.
        bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + static_cast<std::ptrdiff_t>(n));
        // A read that succeeds with no bytes also ends the loop, which would otherwise never stop.
        if (result != AudioResult::kOk || n == 0) {
            break;
        }
    }
    callbacks.close(handle);
    // Reaching the end is the normal way to finish, so it is turned into success.
    return result == AudioResult::kFileEof ? AudioResult::kOk : result;
}

// Decodes the whole input before taking the lock, so that a long file does not stall mixing; the
// lock covers only the entry in the list. This holds for streams too, which differ in playSound by
// being limited to one voice.
int AudioSystem::makeSound(const uint8_t* bytes, size_t size, uint32_t mode, bool stream, AudioSound** sound) {
    DecodedAudio audio;
    std::string error;
    int result = AudioResult::kOk;
    if (!decodeAudio(bytes, size, audio, error, &result)) {
        return result;
    }
    auto* made = new AudioSound(this, std::move(audio), stream ? (mode | AudioMode::kCreateStream) : mode);
    std::lock_guard<std::mutex> lock(mutex_);
    sounds_.push_back(made);
    *sound = made;
    return AudioResult::kOk;
}

int AudioSystem::createSound(const char* name, uint32_t mode, void* /*extraInfo*/, AudioSound** sound) {
    if (sound == nullptr || name == nullptr) {
        return AudioResult::kInvalidParam;
    }
    *sound = nullptr;
    // The encoded bytes live only for this call. They are needed until makeSound has decoded them.
    std::vector<uint8_t> bytes;
    const int read = loadFile(name, bytes);
    if (read != AudioResult::kOk) {
        return read;
    }
    return makeSound(bytes.data(), bytes.size(), mode, (mode & AudioMode::kCreateStream) != 0, sound);
}

int AudioSystem::createStream(const char* name, uint32_t mode, void* extraInfo, AudioSound** sound) {
    return createSound(name, mode | AudioMode::kCreateStream, extraInfo, sound);
}

int AudioSystem::createSoundFromMemory(const uint8_t* bytes, size_t size, uint32_t mode, AudioSound** sound) {
    if (sound == nullptr || (bytes == nullptr && size != 0)) {
        return AudioResult::kInvalidParam;
    }
    *sound = nullptr;
    return makeSound(bytes, size, mode, (mode & AudioMode::kCreateStream) != 0, sound);
}

int AudioSystem::createChannelGroup(const char* name, AudioChannelGroup** group) {
    if (group == nullptr) {
        return AudioResult::kInvalidParam;
    }
    // The system owns the group, and the caller gets a plain pointer that is valid until the
    // group's release or the system's end.
    std::lock_guard<std::mutex> lock(mutex_);
    groups_.push_back(std::unique_ptr<AudioChannelGroup>(new AudioChannelGroup(this, name != nullptr ? name : "")));
    *group = groups_.back().get();
    return AudioResult::kOk;
}

int AudioSystem::getMasterChannelGroup(AudioChannelGroup** group) {
    if (group == nullptr) {
        return AudioResult::kInvalidParam;
    }
    *group = master_.get();
    return AudioResult::kOk;
}

// Looks for a slot in three steps: stop an earlier playing of the same stream, take the first free
// voice, else replace one. Passing null for channel is allowed and plays the sound without handing
// back a control.
int AudioSystem::playSound(AudioSound* sound, AudioChannelGroup* group, bool paused, AudioChannel** channel) {
    if (channel != nullptr) {
        *channel = nullptr;
    }
    if (sound == nullptr) {
        return AudioResult::kInvalidParam;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (!initialized_) {
        return AudioResult::kNotReady;
    }
    Voice* chosen = nullptr;
    // Runs before the search for a free slot, so the voice the stream gives up can be found there.
    for (Voice& voice : voices_) {
        // A stream plays on one channel at a time: playing it again moves it.
        if (sound->isStream() && voice.sound == sound) {
            stopVoice(voice);
        }
    }
    for (Voice& voice : voices_) {
        if (voice.sound == nullptr) {
            chosen = &voice;
            break;
        }
    }
    // With all slots busy, voices whose number is below the new sound's default priority are left
    // alone. Of the rest the highest number goes first, and among equals the one started earliest.
    // For a sound with priority 128 and voices at 100, 128 and 200, the last is replaced.
    if (chosen == nullptr) {
        for (Voice& voice : voices_) {
            if (voice.priority < sound->defaultPriority()) {
                continue;
            }
            if (chosen == nullptr || voice.priority > chosen->priority ||
                (voice.priority == chosen->priority && voice.order < chosen->order)) {
                chosen = &voice;
            }
        }
        if (chosen == nullptr) {
            return AudioResult::kChannelAlloc;
        }
    }
    // Built from scratch, so volume, position and user data of the slot's previous voice do not
    // carry over. Settings made on a channel must therefore follow playSound; starting paused
    // leaves time for them before the first frame is mixed.
    Voice fresh;
    fresh.sound = sound;
    fresh.group = group != nullptr ? group : master_.get();
    fresh.frequency = static_cast<float>(sound->audio().sampleRate);
    fresh.loopCount = (sound->mode_ & AudioMode::kLoopNormal) != 0 ? -1 : 0;
    fresh.priority = sound->defaultPriority();
    fresh.paused = paused;
    // Rises with each start, so a smaller value means an older voice when equal priorities are
    // compared.
    fresh.order = nextOrder_++;
    *chosen = fresh;
    if (channel != nullptr) {
        *channel = &channels_[static_cast<size_t>(chosen - voices_.data())];
    }
    return AudioResult::kOk;
}

// Returns idle channels as well; whether one plays is for isPlaying to tell. Before the first init
// there are no channels, so every index is refused.
int AudioSystem::getChannel(int index, AudioChannel** channel) {
    if (channel == nullptr) {
        return AudioResult::kInvalidParam;
    }
    *channel = nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    if (index < 0 || static_cast<size_t>(index) >= channels_.size()) {
        return AudioResult::kInvalidParam;
    }
    *channel = &channels_[static_cast<size_t>(index)];
    return AudioResult::kOk;
}

int AudioSystem::getChannelsPlaying(int* playing) const {
    if (playing == nullptr) {
        return AudioResult::kInvalidParam;
    }
    // Counts occupied slots, paused voices included.
    std::lock_guard<std::mutex> lock(mutex_);
    *playing = static_cast<int>(
        std::count_if(voices_.begin(), voices_.end(), [](const Voice& v) { return v.sound != nullptr; }));
    return AudioResult::kOk;
}

// The caller must hold the mutex, and the pointer is good only while it does: another thread could
// stop or replace the voice afterwards. A slot without a sound gives null, like an index out of
// range.
AudioSystem::Voice* AudioSystem::liveVoice(int index) {
    if (index < 0 || static_cast<size_t>(index) >= voices_.size()) {
        return nullptr;
    }
    Voice& voice = voices_[static_cast<size_t>(index)];
    return voice.sound != nullptr ? &voice : nullptr;
}

// Needs the mutex held. The voices are stopped first because each has a plain pointer to the
// sound. The sound itself is not deleted here.
void AudioSystem::forgetSound(AudioSound* sound) {
    for (Voice& voice : voices_) {
        if (voice.sound == sound) {
            stopVoice(voice);
        }
    }
    sounds_.erase(std::remove(sounds_.begin(), sounds_.end(), sound), sounds_.end());
}

// Needs the mutex held. Voices move to the master group before the erase, which destroys the
// group; otherwise the mixer would read the volume of a dead object. They go on playing.
void AudioSystem::forgetGroup(AudioChannelGroup* group) {
    for (Voice& voice : voices_) {
        if (voice.group == group) {
            voice.group = master_.get();
        }
    }
    groups_.erase(std::remove_if(groups_.begin(), groups_.end(),
                                 [group](const std::unique_ptr<AudioChannelGroup>& g) { return g.get() == group; }),
                  groups_.end());
}

// Needs the mutex held and room for 2 x frames floats in out. Voices are added onto silence one
// after another, and the sum is not clipped here, so it can exceed -1..1.
void AudioSystem::mixLocked(float* out, size_t frames) {
    std::fill(out, out + frames * 2, 0.0f);
    const float master = master_->volume_;
    for (Voice& voice : voices_) {
        if (voice.sound == nullptr || voice.paused) {
            continue;
        }
        const DecodedAudio& audio = voice.sound->audio();
        const float* data = audio.samples.data();
        const size_t length = audio.frames;
        const bool stereo = audio.channels == 2;
        const float gain = voice.volume * (voice.group != nullptr ? voice.group->volume_ : 1.0f) * master;
        // Source frames per output frame: a 24000 Hz voice in a 48000 Hz mix moves on by 0.5, so
        // each source frame covers two output frames.
        const double step = static_cast<double>(voice.frequency) / kMixRate;
        double position = voice.position;
        bool ended = false;
        for (size_t f = 0; f < frames; ++f) {
            // The whole part picks the frame and the fraction blends it with the next: position
            // 10.25 gives three quarters of frame 10 and one quarter of frame 11.
            const size_t i = static_cast<size_t>(position);
            const float t = static_cast<float>(position - static_cast<double>(i));
            // The frame after the last is the first again while looping, else the last itself.
            const size_t j = i + 1 < length ? i + 1 : (voice.loopCount != 0 ? 0 : i);
            float left = 0.0f;
            float right = 0.0f;
            if (stereo) {
                left = data[i * 2] + (data[j * 2] - data[i * 2]) * t;
                right = data[i * 2 + 1] + (data[j * 2 + 1] - data[i * 2 + 1]) * t;
            } else {
                // A mono sample goes to both sides at full level.
                left = right = data[i] + (data[j] - data[i]) * t;
            }
            out[f * 2] += left * gain;
            out[f * 2 + 1] += right * gain;
            position += step;
            if (position >= static_cast<double>(length)) {
                // Without repeats left the voice ends within the block; the rest of the block
                // keeps what the other voices add.
                if (voice.loopCount == 0) {
                    ended = true;
                    break;
                }
                // Only positive counts go down, so -1 loops on. When the count reaches 0, the pass
                // that starts now is the last, and its final frame blends with itself instead of
                // the first.
                if (voice.loopCount > 0) {
                    --voice.loopCount;
                }
                // Keeps the part beyond the end, so the loop stays in time: 10.5 in a sound of 10
                // frames continues at 0.5.
                position = std::fmod(position, static_cast<double>(length));
            }
        }
        if (ended) {
            stopVoice(voice);
        } else {
            // The fraction is stored too, so the next block continues exactly where this one
            // stopped.
            voice.position = position;
        }
    }
    // Counts output frames even when no voice sounds, so it measures mixed time rather than
    // audible sound.
    framesMixed_ += frames;
}

// Lets a caller pull frames directly, without clock or sink. Voices move on just as in update, and
// a suspended system is mixed as well. Before init the buffer is filled with silence and
// framesMixed stays as it is.
void AudioSystem::mix(float* out, size_t frames) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!initialized_) {
        std::fill(out, out + frames * 2, 0.0f);
        return;
    }
    mixLocked(out, frames);
}

uint64_t AudioSystem::framesMixed() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return framesMixed_;
}

// Must be called regularly, since sound reaches the sink only from here. The lock is held
// throughout, including the sink's write, so a slow sink delays the control calls.
int AudioSystem::update() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!initialized_) {
        return AudioResult::kNotReady;
    }
    // While suspended the frames seen are left as they are; mixerResume brings them up to date.
    if (suspended_ || clock_ == nullptr) {
        return AudioResult::kOk;
    }
    // Rounds the total time rather than the time since the last call, so rounding errors do not
    // add up over many updates.
    const int64_t now = std::llround(clock_->seconds() * kMixRate);
    int64_t due = now - clockFramesSeen_;
    const auto most = static_cast<int64_t>(kMaxUpdateSeconds * kMixRate);
    if (due > most) {
        due = most; // the rest of a long stall is dropped
    }
    // Set to the full present time even after the cut above, so the dropped part does not come due
    // in the next call.
    clockFramesSeen_ = now;
    AudioSink* sink = output_ == AudioOutput::kNoSound ? nullptr : sink_;
    // Splits the frames to fit the mix buffer: with blocks of 1024, 2500 frames go out as 1024,
    // 1024 and 452. If the clock did not move, nothing is mixed.
    while (due > 0) {
        const size_t n = static_cast<size_t>(std::min<int64_t>(due, static_cast<int64_t>(kMixBlockFrames)));
        mixLocked(mixBuffer_.data(), n);
        if (sink != nullptr) {
            sink->write(mixBuffer_.data(), n);
        }
        due -= static_cast<int64_t>(n);
    }
    return AudioResult::kOk;
}

// Voices keep their positions while suspended, because update returns before mixing. Suspending
// twice has no further effect.
int AudioSystem::mixerSuspend() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!initialized_) {
        return AudioResult::kNotReady;
    }
    suspended_ = true;
    return AudioResult::kOk;
}

int AudioSystem::mixerResume() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!initialized_) {
        return AudioResult::kNotReady;
    }
    // Only a suspended system skips ahead; otherwise a stray resume would drop frames that are due
    // for the next update.
    if (suspended_ && clock_ != nullptr) {
        clockFramesSeen_ = std::llround(clock_->seconds() * kMixRate); // the suspended time is not mixed
    }
    suspended_ = false;
    return AudioResult::kOk;
}

bool AudioSystem::isSuspended() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return suspended_;
}

} // namespace ql
