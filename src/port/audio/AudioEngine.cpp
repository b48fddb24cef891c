/*
 * Keeps the mixer's objects behind integer ids and handles. A load puts a mixer sound into one of
 * two tables under a fresh id; playing looks that id up, starts a paused channel in the music or
 * effects group, sets it up and only then unpauses it. Effects are steered afterwards by a handle
 * that getChannel turns back into a channel, while music is followed through its table entry and
 * currentMusicId. The process-wide functions at the end swap one engine for another through an
 * atomic pointer. RecordingAudioEngine has no mixer: it drives the file callbacks itself and notes
 * what they return.
 */
#include "port/audio/AudioEngine.h"

#include <cstdio>
#include <cstring>
#include <memory>

#include "core/Log.h"

namespace ql {

namespace {

// Read from any thread (a sound released on a loader thread asks for the running engine); made and
// destroyed on the main thread.
std::atomic<AudioEngine*> gAudioEngine{nullptr};
// Counts up over the life of the process and is not reset when an engine is destroyed, so a new
// engine's serial differs from those of earlier ones.
std::atomic<uint64_t> gAudioEngineSerials{0};

constexpr const char* kAudioEngineMusicGroup = "music";
constexpr const char* kAudioEngineEffectsGroup = "effects";

} // namespace

// Keeps one line only, the newest. After a failed createSound, which logs twice, lastLog_ holds
// the line with the path, not the one with the error code.
void AudioEngine::log(const std::string& line) {
    lastLog_ = line;
    debugLog(line.c_str());
}

// Shared by both constructors. state_ is made before the null check, so the other methods may read
// state_->system without testing state_ itself. The owning constructor calls init after this, so
// file access, output and format are already chosen by then.
void AudioEngine::setUp(AudioSystem* system, uint32_t streamBufferSamples, const AudioEngineOutput& output) {
    // fetch_add returns the old count, so the first engine gets serial 1, and 0 can stand for no
    // engine.
    serial_ = gAudioEngineSerials.fetch_add(1) + 1;
    state_ = new AudioEngineState();
    state_->system = system;
    if (system == nullptr) {
        return;
    }
    system->setFileSystem(output.files, output.blockAlign);
    state_->currentMusicId = 0;
    // Starts at 0, so a query that fails without writing leads to the silent output below.
    int drivers = 0;
    system->getNumDrivers(&drivers);
    if (drivers > 0) {
        system->setStreamBufferSize(streamBufferSamples, AudioTimeUnit::kPcm);
    } else {
        system->setOutput(AudioOutput::kNoSound); // no device: everything runs silently
    }
    // The mixer's own rate is the fallback: it stays in force when driver 0 reports nothing.
    int rate = static_cast<int>(AudioSystem::kMixRate);
    system->getDriverInfo(0, &rate);
    int speakerMode = AudioSpeakerMode::kStereo;
    // The failed query may have left something in speakerMode, so stereo is set again before it is
    // passed on.
    if (system->getSoftwareFormat(nullptr, &speakerMode, nullptr) != AudioResult::kOk) {
        speakerMode = AudioSpeakerMode::kStereo;
    }
    system->setSoftwareFormat(rate, speakerMode, 0);
}

AudioEngine::AudioEngine(uint32_t streamBufferSamples, const AudioEngineOutput& output) {
    AudioSystem* system = nullptr;
    AudioSystem::create(&system, kAudioEngineVersion, output.sink, output.clock);
    setUp(system, streamBufferSamples, output);
    if (system == nullptr) {
        return;
    }
    system->init(kChannels, 0, nullptr);
    system->createChannelGroup(kAudioEngineMusicGroup, &state_->musicGroup);
    system->createChannelGroup(kAudioEngineEffectsGroup, &state_->effectsGroup);
    uint32_t version = 0;
    system->getVersion(&version);
    char line[96];
    // The version is packed in hex digits, two each for the lower parts: 0x00020105 prints as
    // 2.01.05.
    std::snprintf(line, sizeof line, "audio engine: mixer version %x.%02x.%02x", version >> 16, (version >> 8) & 0xFF,
                  version & 0xFF);
    log(line);
}

// The flag tells the destructor to leave the system and its groups alone. The sounds and streams
// loaded here are still released there, and a suspended mixer is resumed, so the caller's system
// must outlive the engine.
AudioEngine::AudioEngine(AudioSystem* system, uint32_t streamBufferSamples, const AudioEngineOutput& output) {
    setUp(system, streamBufferSamples, output);
    externalSystem_ = true;
}

// Sounds go before the groups and the system, since they belong to a mixer that must still be open
// when they are released. Each table is emptied in its own block, so the two mutexes are never
// held together.
AudioEngine::~AudioEngine() {
    AudioSystem* system = state_->system;
    if (suspended_ && system != nullptr) {
        system->mixerResume();
    }
    {
        std::lock_guard<std::recursive_mutex> lock(state_->streamMutex);
        for (auto& [id, stream] : state_->streams) {
            if (stream.sound != nullptr) {
                stream.sound->release();
            }
        }
        state_->streams.clear();
    }
    {
        std::lock_guard<std::recursive_mutex> lock(state_->soundMutex);
        for (auto& [id, sound] : state_->sounds) {
            if (sound.sound != nullptr) {
                sound.sound->release();
            }
        }
        state_->sounds.clear();
    }
    if (!externalSystem_ && system != nullptr) {
        if (state_->musicGroup != nullptr) {
            state_->musicGroup->release();
        }
        if (state_->effectsGroup != nullptr) {
            state_->effectsGroup->release();
        }
        system->close();
        system->release();
    }
    delete state_;
    state_ = nullptr;
    suspended_ = false;
    otherAudioPlaying_ = false;
    externalSystem_ = false;
}

void AudioEngine::update() {
    if (!suspended_ && state_->system != nullptr) {
        state_->system->update();
    }
}

// suspended_ changes only once the mixer has agreed. After a failure the engine still counts as
// running, and sounds can still be started.
bool AudioEngine::suspend() {
    if (state_->system == nullptr) {
        return false;
    }
    const int result = state_->system->mixerSuspend();
    if (result != AudioResult::kOk) {
        log(std::string("audio engine: the mixer does not suspend: ") + audioErrorString(result));
        return false;
    }
    suspended_ = true;
    return true;
}

// After a failure suspended_ stays as it was, so a suspended engine goes on refusing plays and
// releases until a later call succeeds.
bool AudioEngine::resume() {
    if (state_->system == nullptr) {
        return false;
    }
    const int result = state_->system->mixerResume();
    if (result != AudioResult::kOk) {
        log(std::string("audio engine: the mixer does not resume: ") + audioErrorString(result));
        return false;
    }
    suspended_ = false;
    return true;
}

int AudioEngine::createSound(const char* path) {
    if (state_->system == nullptr || path == nullptr) {
        return 0;
    }
    AudioSound* sound = nullptr;
    const int result = state_->system->createSound(path, kSoundMode, nullptr, &sound);
    if (result != AudioResult::kOk || sound == nullptr) {
        char line[160];
        std::snprintf(line, sizeof line, "audio engine: sound not created, error %d (%s)", result,
                      audioErrorString(result));
        log(line);
        log(std::string("audio engine: the sound was ") + path);
        return 0;
    }
    // The length is read once at load and kept in seconds: 1500 ms becomes 1.5. getSoundLength
    // then answers from the table without asking the mixer.
    uint32_t milliseconds = 0;
    const float length = sound->getLength(&milliseconds, AudioTimeUnit::kMilliseconds) == AudioResult::kOk
                             ? static_cast<float>(milliseconds) / 1000.0f
                             : 0.0f;
    // The id is taken only after the load has succeeded, so failures use none up. The file is
    // opened before the lock is taken, so a slow load does not hold up threads that use the table.
    const int id = state_->nextSoundId.fetch_add(1);
    std::lock_guard<std::recursive_mutex> lock(state_->soundMutex);
    state_->sounds.emplace(id, LoadedSound{sound, length});
    return id;
}

int AudioEngine::createStream(const char* path) {
    if (state_->system == nullptr || path == nullptr) {
        return 0;
    }
    AudioSound* sound = nullptr;
    if (state_->system->createStream(path, kStreamMode, nullptr, &sound) != AudioResult::kOk || sound == nullptr) {
        return 0;
    }
    const int id = state_->nextStreamId.fetch_add(1);
    std::lock_guard<std::recursive_mutex> lock(state_->streamMutex);
    state_->streams.emplace(id, LoadedStream{nullptr, sound});
    return id;
}

// Needed after the constructor that takes a caller's system. Until it runs both group pointers are
// null, and stopAllSounds and setMusicVolume do nothing.
void AudioEngine::createChannelGroups() {
    if (state_->system == nullptr) {
        return;
    }
    state_->system->createChannelGroup(kAudioEngineMusicGroup, &state_->musicGroup);
    state_->system->createChannelGroup(kAudioEngineEffectsGroup, &state_->effectsGroup);
}

void AudioEngine::play(int streamId, bool stopPrevious, bool rewind, bool loop, bool stopGroup) {
    if (suspended_ || state_->system == nullptr) {
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(state_->streamMutex);
    auto it = state_->streams.find(streamId);
    if (it == state_->streams.end()) {
        return;
    }
    LoadedStream& stream = it->second;
    // Stops only the channel this stream last played on; stopGroup below stops whatever plays in
    // the music group, other streams included.
    if (stopPrevious && stream.channel != nullptr) {
        stream.channel->stop();
    }
    state_->currentMusicId = streamId;
    if (stopGroup && state_->musicGroup != nullptr) {
        state_->musicGroup->stop();
    }
    AudioChannel* channel = nullptr;
    // Started paused, so that group, position and loop count are in place before the first sample
    // is heard.
    state_->system->playSound(stream.sound, state_->musicGroup, true, &channel);
    if (channel != nullptr) {
        channel->setChannelGroup(state_->musicGroup);
        channel->setPriority(0);
        if (rewind) {
            channel->setPosition(0, AudioTimeUnit::kMilliseconds);
        }
        // Streams are opened with a looping mode, so a single pass has to be asked for with 0; -1
        // repeats without end.
        channel->setLoopCount(loop ? -1 : 0);
        channel->setPaused(false);
    }
    // Stored even when null. A failed start thus leaves no old channel behind, and isMusicPlaying
    // answers false for this stream.
    stream.channel = channel;
}

int AudioEngine::playWithVolume(int soundId, bool loop, float volume) {
    if (suspended_ || state_->system == nullptr) {
        return 0;
    }
    std::lock_guard<std::recursive_mutex> lock(state_->soundMutex);
    auto it = state_->sounds.find(soundId);
    if (it == state_->sounds.end()) {
        return 0;
    }
    AudioChannel* channel = nullptr;
    state_->system->playSound(it->second.sound, state_->effectsGroup, true, &channel);
    if (channel == nullptr) {
        return 0;
    }
    channel->setLoopCount(loop ? -1 : 0);
    channel->setVolume(volume);
    channel->setPaused(false);
    // Channels are reused, and setChannelPitch keeps a base frequency in the user data. Without
    // this reset a new effect would be scaled from the base of the sound that had the channel
    // before.
    channel->setUserData(nullptr);
    int index = 0;
    // Shifted by one so that 0 can mean none: channel index 0 gives handle 1, and getChannel
    // subtracts the one again.
    return channel->getIndex(&index) == AudioResult::kOk ? index + 1 : 0;
}

AudioChannel* AudioEngine::getChannel(int handle) const {
    if (handle <= 0 || state_->system == nullptr) {
        return nullptr;
    }
    AudioChannel* channel = nullptr;
    state_->system->getChannel(handle - 1, &channel);
    return channel;
}

bool AudioEngine::isPlaying(int handle) const {
    AudioChannel* channel = getChannel(handle);
    bool playing = false;
    return channel != nullptr && channel->isPlaying(&playing) == AudioResult::kOk && playing;
}

void AudioEngine::stopChannel(int handle) {
    if (AudioChannel* channel = getChannel(handle)) {
        channel->stop();
    }
}

void AudioEngine::setChannelVolume(int handle, float volume) {
    if (AudioChannel* channel = getChannel(handle)) {
        channel->setVolume(volume);
    }
}

// The base frequency is kept as the bits of a float inside the user data pointer; it is never
// followed as an address. With a base of 44100, factor 1.5 sets 66150, and a later factor 2 sets
// 88200, not 132300.
void AudioEngine::setChannelPitch(int handle, float factor) {
    if (suspended_) {
        return;
    }
    AudioChannel* channel = getChannel(handle);
    if (channel == nullptr) {
        return;
    }
    void* data = nullptr;
    if (channel->getUserData(&data) != AudioResult::kOk) {
        return;
    }
    float base = 0.0f;
    // Null means no base has been kept yet, so the channel's current frequency is taken as the
    // base. This must happen before the first setFrequency, or an already scaled value would be
    // kept.
    if (data == nullptr) {
        channel->getFrequency(&base);
        uint32_t bits = 0;
        std::memcpy(&bits, &base, sizeof bits);
        channel->setUserData(reinterpret_cast<void*>(static_cast<uintptr_t>(bits)));
    } else {
        const auto bits = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(data));
        std::memcpy(&base, &bits, sizeof base);
    }
    channel->setFrequency(base * factor);
}

// Reaches the effects group only; music plays on.
void AudioEngine::stopAllSounds() {
    if (state_->effectsGroup != nullptr) {
        state_->effectsGroup->stop();
    }
}

void AudioEngine::setMusicVolume(float volume) {
    if (state_->musicGroup != nullptr) {
        state_->musicGroup->setVolume(volume);
    }
}

// Gives 0 when there is no music group, which looks the same as music turned fully down.
float AudioEngine::musicVolume() const {
    float volume = 0.0f;
    if (state_->musicGroup != nullptr) {
        state_->musicGroup->getVolume(&volume);
    }
    return volume;
}

void AudioEngine::setMasterVolume(float volume) {
    AudioChannelGroup* master = nullptr;
    if (state_->system != nullptr && state_->system->getMasterChannelGroup(&master) == AudioResult::kOk) {
        master->setVolume(volume);
    }
}

float AudioEngine::masterVolume() const {
    AudioChannelGroup* master = nullptr;
    float volume = 0.0f;
    if (state_->system != nullptr && state_->system->getMasterChannelGroup(&master) == AudioResult::kOk) {
        master->getVolume(&volume);
    }
    return volume;
}

void AudioEngine::stopStream(int streamId) {
    std::lock_guard<std::recursive_mutex> lock(state_->streamMutex);
    auto it = state_->streams.find(streamId);
    if (it != state_->streams.end() && it->second.channel != nullptr) {
        it->second.channel->stop();
    }
}

bool AudioEngine::isMusicPlaying() {
    std::lock_guard<std::recursive_mutex> lock(state_->streamMutex);
    // currentMusicId starts at 0, which no stream has, and keeps its value when its stream is
    // released. In both cases the lookup finds nothing and the answer is false.
    auto it = state_->streams.find(state_->currentMusicId);
    if (it == state_->streams.end() || it->second.channel == nullptr) {
        return false;
    }
    // The channel may have gone to another sound since the stream last played on it.
    bool playing = false;
    if (it->second.channel->isPlaying(&playing) != AudioResult::kOk || !playing) {
        return false;
    }
    return true;
}

// currentMusicId alone would not do, since it stays set after the music has ended or been stopped.
int AudioEngine::playingMusicId() { return isMusicPlaying() ? state_->currentMusicId : 0; }

float AudioEngine::getSoundLength(int soundId) {
    std::lock_guard<std::recursive_mutex> lock(state_->soundMutex);
    auto it = state_->sounds.find(soundId);
    return it != state_->sounds.end() ? it->second.length : 0.0f;
}

void AudioEngine::releaseSound(int soundId) {
    // A call made while suspended is dropped, not queued: the sound stays in the table under its
    // id until a release after resume, or until the engine is destroyed.
    if (soundId == 0 || suspended_) {
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(state_->soundMutex);
    auto it = state_->sounds.find(soundId);
    if (it != state_->sounds.end()) {
        if (it->second.sound != nullptr) {
            it->second.sound->release();
        }
        it->second = LoadedSound();
        state_->sounds.erase(it);
    }
}

// Follows the rules of releaseSound. Ids come from a rising counter, so a stale one finds no entry
// instead of a newer stream.
void AudioEngine::releaseStream(int streamId) {
    if (streamId == 0 || suspended_) {
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(state_->streamMutex);
    auto it = state_->streams.find(streamId);
    if (it != state_->streams.end()) {
        if (it->second.sound != nullptr) {
            it->second.sound->release();
        }
        it->second = LoadedStream();
        state_->streams.erase(it);
    }
}

int AudioEngine::soundCount() {
    std::lock_guard<std::recursive_mutex> lock(state_->soundMutex);
    return static_cast<int>(state_->sounds.size());
}

int AudioEngine::streamCount() {
    std::lock_guard<std::recursive_mutex> lock(state_->streamMutex);
    return static_cast<int>(state_->streams.size());
}

// The acquire pairs with the release store in the create functions: a thread that sees the pointer
// also sees the engine fully built.
AudioEngine* getAudioEngine() { return gAudioEngine.load(std::memory_order_acquire); }

AudioEngine* createAudioEngine(uint32_t streamBufferSamples, const AudioEngineOutput& output) {
    // The old engine is gone before the new one opens its mixer. In between, getAudioEngine
    // returns null, so callers must be ready for that.
    destroyAudioEngine();
    auto* engine = new AudioEngine(streamBufferSamples, output);
    gAudioEngine.store(engine, std::memory_order_release);
    return engine;
}

AudioEngine* createAudioEngineForSystem(AudioSystem* system, uint32_t streamBufferSamples,
                                        const AudioEngineOutput& output) {
    destroyAudioEngine();
    auto* engine = new AudioEngine(system, streamBufferSamples, output);
    gAudioEngine.store(engine, std::memory_order_release);
    return engine;
}

void destroyAudioEngine() {
    // The pointer is cleared before the delete, so later callers get null and a second call finds
    // nothing to delete. Pointers fetched earlier end here, so fetch the engine anew rather than
    // keeping it.
    if (AudioEngine* engine = gAudioEngine.exchange(nullptr, std::memory_order_acq_rel)) {
        delete engine;
    }
}

bool isMusicPlayingNow() {
    AudioEngine* engine = getAudioEngine();
    return engine != nullptr && engine->isMusicPlaying();
}

// ---- RecordingAudioEngine ----

bool RecordingAudioEngine::setFileCallbacks(const AudioFileCallbacks& callbacks, int blockAlign) {
    // Refused unless all four callbacks are set and the block size is positive, because loadSound
    // uses that size for its buffer. A refused call leaves the earlier callbacks in place.
    if (!callbacks.open || !callbacks.close || !callbacks.read || !callbacks.seek || blockAlign <= 0) {
        return false;
    }
    callbacks_ = callbacks;
    blockAlign_ = blockAlign;
    return true;
}

// `ok` tells only whether the open worked; how the reads went is found in calls(), which keeps
// growing from one load to the next.
std::vector<uint8_t> RecordingAudioEngine::loadSound(const char* name, uint32_t startPosition, bool* ok) {
    std::vector<uint8_t> bytes;
    *ok = false;
    if (!callbacks_.open) {
        return bytes;
    }
    uint32_t size = 0;
    void* handle = nullptr;
    int result = callbacks_.open(name, &size, &handle);
    calls_.push_back({"open", result, size});
    // A null handle counts as a failed open even when the result is fine, and nothing is closed
    // then.
    if (result != AudioResult::kOk || !handle) {
        return bytes;
    }
    *ok = true;
    if (startPosition != 0) {
        calls_.push_back({"seek", callbacks_.seek(handle, startPosition), startPosition});
    }
    std::vector<uint8_t> block(static_cast<size_t>(blockAlign_));
    for (;;) {
        uint32_t got = 0;
        result = callbacks_.read(handle, block.data(), static_cast<uint32_t>(block.size()), &got);
        calls_.push_back({"read", result, got});
        // Bytes are kept before the result is checked, so a last piece that comes with an error is
        // not lost. With blocks of 2048, a 5000-byte file gives 2048, 2048 and 904. The count is
        // capped at the block size so that a larger report cannot read beyond the buffer.
        bytes.insert(bytes.end(), block.begin(), block.begin() + (got < block.size() ? got : block.size()));
        if (result != AudioResult::kOk || got == 0) {
            break;
        }
    }
    calls_.push_back({"close", callbacks_.close(handle), 0});
    return bytes;
}

} // namespace ql
