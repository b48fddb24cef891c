/*
 * Plays the game's sound effects and music through whichever audio engine is running and holds the
 * player's audio switches. A sound request goes from a table row through the planner, which
 * refuses it, starts it at once or hands back a delay; started sounds become entries that update()
 * ages, fades and removes. Music goes from a row to a choice of track, a cached stream and a
 * volume made of the track's own level and a separate fade. Engine ids are valid only for the
 * engine that issued them, so sound and stream owners compare its serial before use.
 * createGameAudioEngine() must run before anything can sound, and update() once per frame drives
 * delays, fades and the engine itself.
 */
#include "app/SoundManager.h"

#include "app/AudioMixerSuspension.h"
#include "app/Mode.h"
#include "app/ModeManager.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

#include "assets/AudioFileCallbacks.h"
#include "core/Log.h"
#include "data/DataTables.h"
#include "data/KeychainFlags.h"
#include "data/ResourceFactory.h"
#include "data/ResourceRegistry.h"
#include "data/StartupPreloads.h"
#include "data/rows/Table04Data.h"
#include "data/rows/Table12Data.h"
#include "files/VirtualFileSystem.h"
#include "port/audio/AudioEngine.h"
#include "ui/PartsAnimator.h"
#include "ui/Button.h"
#include "ui/ClipSoundCues.h"
#include "ui/UiActions.h"
#include "ui/Panel.h"
#include "ui/PopupManager.h"

namespace ql {

namespace {

bool gIdleTimerDisabled = false;
AudioSink* gGameAudioSink = nullptr;
AudioClock* gGameAudioClock = nullptr;
IAudioSession* gGameAudioSession = nullptr;

// The engine's payload of a sound file: the sound id, released with the payload by the engine that made
// it (an engine made later has its own ids).
class SoundResourcePayload final : public ResourcePayload {
public:
    SoundResourcePayload(const AudioEngine& engine, int id) : engineSerial_(engine.serial()), id_(id) {}
    ~SoundResourcePayload() override {
        // The engine is read once: a payload may go on a loader thread while the main thread makes another.
        AudioEngine* engine = getAudioEngine();
        if (id_ != 0 && engine != nullptr && engine->serial() == engineSerial_) {
            engine->releaseSound(id_);
        }
    }
    static constexpr int kKind = ResourceLoaderKind::kSound; // its entry's kind
    int payloadKind() const override { return kKind; }
    int id() const { return id_; }
    // Whether the engine that made it is the one running now.
    bool isOfRunningEngine() const { return getAudioEngine() != nullptr && getAudioEngine()->serial() == engineSerial_; }

private:
    // Ids from two engines can be equal numbers, so the serial tells whether this id may be played
    // or released now.
    uint64_t engineSerial_;
    int id_;
};

// Loading has three outcomes: a missing file fails with a message, a file read without an engine
// becomes plain bytes, and otherwise the engine makes a sound whose id the payload owns.
class SoundResourceEntry final : public ResourceEntry {
public:
    using ResourceEntry::ResourceEntry;
    int resourceKind() const override { return ResourceLoaderKind::kSound; }

protected:
    std::shared_ptr<ResourcePayload> loadPayload(String& failure) override {
        if (!fileExists(path().c_str())) {
            debugLog(String::format("sound file missing: %s", path().c_str()));
            failure = String::format("the sound file %s does not exist", path().c_str());
            return nullptr;
        }
        AudioEngine* engine = getAudioEngine();
        if (engine == nullptr) {
            // No audio output: the file is kept as its bytes, as before an engine existed.
            MappedBuffer bytes;
            if (!readResourceFile(path(), bytes, failure, openMode())) {
                return nullptr;
            }
            return std::make_shared<BytesPayload>(std::move(bytes), ResourceLoaderKind::kSound);
        }
        const int id = engine->createSound(path().c_str());
        // A file the engine cannot play is not a load failure: the entry still counts as loaded
        // and carries id 0, which callers treat as silence.
        if (id == 0) {
            debugLog(String::format("sound file does not play: %s", path().c_str()));
        }
        return std::make_shared<SoundResourcePayload>(*engine, id); // id 0 plays nothing
    }
};

std::shared_ptr<ResourceEntry> makeSoundFileEntry(const ResourcePathRecord& record) {
    return std::make_shared<SoundResourceEntry>(record.path, record.flags);
}

constexpr const char* kSoundManagerTrackKey = "music_next_track_%d";
constexpr int kSoundManagerMaxFallbacks = 8;

// Moves value towards target by at most step and lands exactly on it: 0.9 towards 1.0 with step
// 0.25 gives 1.0, not 1.15. updateEntry() relies on this, because it compares volumes with != and
// == 0.0f.
float soundManagerToward(float value, float target, float step) {
    if (value < target) {
        return std::min(value + step, target);
    }
    return std::max(value - step, target);
}

// Loads a file now through the registry unless it is registered, then its sound id.
int soundManagerLoadedSoundId(const String& path) {
    const std::string file(path.view());
    if (!ResourceRegistry::instance().hasFile(file)) {
        loadResourceFileNow(file);
    }
    int id = soundIdForPath(file);
    if (id == 0) {
        // Loaded before this engine existed (as bytes, or by an earlier engine): load it again.
        std::shared_ptr<ResourceEntry> entry = ResourceRegistry::instance().find(file);
        const auto* payload = entry != nullptr && entry->isLoaded()
                                  ? dynamic_cast<const SoundResourcePayload*>(entry->payload().get())
                                  : nullptr;
        // Reloads only when a running engine can give a better result. A payload of the running
        // engine with id 0 is left alone, so a file that does not play is not loaded again at each
        // request.
        if (getAudioEngine() != nullptr && entry != nullptr && entry->isLoaded() &&
            (payload == nullptr || !payload->isOfRunningEngine()) && !entry->hasFailed()) {
            ResourceRegistry::instance().remove(file);
            loadResourceFileNow(file);
            id = soundIdForPath(file);
        }
    }
    return id;
}

} // namespace

void setIdleTimerDisabled(bool disabled) { gIdleTimerDisabled = disabled; }
bool isIdleTimerDisabled() { return gIdleTimerDisabled; }

// Maps the sound suffixes to the entry maker above. Each suffix is unregistered before it is
// registered, so a repeated call replaces the earlier rule.
void registerSoundFileKind() {
    ResourceFactory& factory = ResourceFactory::instance();
    for (const char* suffix : {".wav", ".ogg", ".flac"}) {
        factory.unregisterKind(suffix);
        factory.registerKind(suffix, &makeSoundFileEntry);
    }
    // The old name of Ogg audio files still loads, with a warning.
    ResourceKindRule outdated;
    outdated.creator = &makeSoundFileEntry;
    outdated.warning = kOutdatedSoundSuffixWarning;
    factory.unregisterKind(kOutdatedSoundSuffix);
    factory.registerKind(kOutdatedSoundSuffix, outdated);
}

// Returns 0 for a path that is unregistered, still loading, held as bytes, made by an earlier
// engine or not playable. Only the unregistered case is reported as an error. This call never
// starts a load; soundManagerLoadedSoundId() does that.
int soundIdForPath(const std::string& path) {
    std::shared_ptr<ResourceEntry> entry = ResourceRegistry::instance().find(path);
    if (entry == nullptr) {
        reportError(String::format("sound not registered: %s", path.c_str()));
        return 0;
    }
    if (!entry->isLoaded()) {
        debugLog(String::format("sound not loaded yet: %s", path.c_str()));
        return 0;
    }
    entry->waitUntilLoaded();
    const auto* payload = dynamic_cast<const SoundResourcePayload*>(entry->payload().get());
    if (payload == nullptr || !payload->isOfRunningEngine()) {
        return 0;
    }
    return payload->id();
}

StreamResource::StreamResource(const AudioEngine& engine, int id) : engineSerial_(engine.serial()), id_(id) {}

// The stream is released only while its own engine runs; after that engine has gone, the id means
// nothing or belongs to another stream.
StreamResource::~StreamResource() {
    if (id_ != 0 && isOfRunningEngine()) {
        getAudioEngine()->releaseStream(id_);
    }
}

bool StreamResource::isOfRunningEngine() const {
    return getAudioEngine() != nullptr && getAudioEngine()->serial() == engineSerial_;
}

// Unlike a sound file, a music file has no fallback to bytes: without an engine the result is
// null. A file that does not play still yields an object with id 0, which streamIdForPath() keeps
// so that the file is not tried again.
std::shared_ptr<StreamResource> loadMusicStream(const String& path, String& failure) {
    AudioEngine* engine = getAudioEngine();
    if (engine == nullptr) {
        failure = String::format("no audio engine for the music file %s", path.c_str());
        return nullptr;
    }
    const int id = engine->createStream(path.c_str());
    if (id == 0) {
        reportError(String::format("music file does not play: %s", path.c_str()));
    }
    return std::make_shared<StreamResource>(*engine, id); // id 0 plays nothing
}

// The pointers are kept, not owned. The engine receives them when createGameAudioEngine() makes
// it, so a later call here does not reach an engine that already runs.
void setGameAudioOutput(AudioSink* sink, AudioClock* clock) {
    gGameAudioSink = sink;
    gGameAudioClock = clock;
}

AudioSink* gameAudioSink() { return gGameAudioSink; }

void setGameAudioSession(IAudioSession* session) { gGameAudioSession = session; }

PlayerSettings& PlayerSettings::instance() {
    static PlayerSettings settings;
    return settings;
}

// Only a stored "0" turns a switch off; any other text, an empty one included, leaves it on.
void PlayerSettings::load() {
    soundEffects_ = !readKeychainEntry(String(kSoundEffectsEntry)).equals("0");
    music_ = !readKeychainEntry(String(kMusicEntry)).equals("0");
    hints_ = !readKeychainEntry(String(kHintsEntry)).equals("0");
}

void PlayerSettings::setHintsOn(bool on) {
    hints_ = on;
    writeKeychainEntry(String(kHintsEntry), String(on ? "1" : "0"));
}

// Reads the stored choice once and answers from memory afterwards. The whole text has to be a
// number: "12" gives 12, while "12x" and an empty text give 0.
int32_t PlayerSettings::entryChoice() {
    if (!entryChoiceRead_) {
        entryChoiceRead_ = true;
        const String stored = readKeychainEntry(String(kEntryChoiceEntry));
        char* end = nullptr;
        const long value = std::strtol(stored.c_str(), &end, 10);
        const bool whole = !stored.isEmpty() && end != nullptr && *end == '\0';
        entryChoice_ = whole && value >= INT32_MIN && value <= INT32_MAX ? static_cast<int32_t>(value) : 0;
    }
    return entryChoice_;
}

void PlayerSettings::setEntryChoice(int32_t id) {
    entryChoiceRead_ = true;
    // Skips the write when nothing changes. The check for an empty entry is still needed, since an
    // id equal to the value in memory may never have been stored.
    if (entryChoice_ == id && !readKeychainEntry(String(kEntryChoiceEntry)).isEmpty()) {
        return;
    }
    entryChoice_ = id;
    writeKeychainEntry(String(kEntryChoiceEntry), String::format("%d", id));
}

void PlayerSettings::setSoundEffectsOn(bool on) {
    soundEffects_ = on;
    writeKeychainEntry(String(kSoundEffectsEntry), String(on ? "1" : "0"));
}

void PlayerSettings::setMusicOn(bool on) {
    music_ = on;
    writeKeychainEntry(String(kMusicEntry), String(on ? "1" : "0"));
}

// Returns the running engine if there is one, so repeated calls are harmless and ignore newer
// outputs. Without a sink the engine writes to a null sink, and without a clock it follows
// frameClock(), which SoundManager::update() advances.
AudioEngine* createGameAudioEngine() {
    if (AudioEngine* engine = getAudioEngine()) {
        return engine;
    }
    // The sound manager follows the player's switches from the first frame on.
    PlayerSettings::instance().load();
    static NullAudioSink nullSink;
    AudioEngineOutput output;
    output.files = gameAudioFileCallbacks();
    output.blockAlign = kAudioFileBlockAlign;
    output.sink = gGameAudioSink != nullptr ? gGameAudioSink : &nullSink;
    output.clock = gGameAudioClock != nullptr ? gGameAudioClock : &SoundManager::instance().frameClock();
    // The session first, then the mixer that plays in it.
    gameAudioSuspension().setupAudioSession(gGameAudioSession);
    AudioEngine* engine = createAudioEngine(2048, output);
    // The mixer drops this flag while no engine exists, so a state learned during the session
    // setup has to be handed to the new engine here.
    engine->setOtherAudioPlaying(gameAudioSuspension().otherAudioPlaying());
    return engine;
}

namespace {

// The mixer that the suspension stops and starts: whichever engine runs.
class SoundManagerEngineMixer final : public IAudioMixer {
public:
    // The engine is looked up at each call because this mixer is static and outlives any single
    // engine. Without one, suspend and resume report false.
    bool mixerSuspend() override { return getAudioEngine() != nullptr && getAudioEngine()->suspend(); }
    bool mixerResume() override { return getAudioEngine() != nullptr && getAudioEngine()->resume(); }
    void setOtherAudioPlaying(bool playing) override {
        if (getAudioEngine() != nullptr) {
            getAudioEngine()->setOtherAudioPlaying(playing);
        }
    }
};

} // namespace

AudioMixerSuspension& gameAudioSuspension() {
    static SoundManagerEngineMixer mixer;
    static AudioMixerSuspension suspension(&mixer, nullptr);
    return suspension;
}

// The order matters. stopMusic() needs the stream id that reset() zeroes, and reset() drops the
// cached streams while the engine can still release them. The session ends after the engine that
// plays in it, and only if there was one.
void destroyGameAudioEngine() {
    SoundManager::instance().stopMusic();
    SoundManager::instance().reset();
    const bool hadEngine = getAudioEngine() != nullptr;
    destroyAudioEngine();
    if (hadEngine) {
        gameAudioSuspension().endAudioSession();
    }
}

// ---- SoundManager ----

class SoundManager::PlanSource final : public ISoundPlaySource {
public:
    explicit PlanSource(SoundManager& manager) : manager_(manager) {}
    // Random draws come from random_ when it is set, which lets a caller make the planner's
    // choices repeatable; otherwise from std::rand().
    int32_t nextRandom() override { return manager_.random_ ? manager_.random_() : std::rand(); }
    bool isFileAvailable(const String& file) override { return fileExists(file, true); }

private:
    SoundManager& manager_;
};

SoundManager& SoundManager::instance() {
    static SoundManager manager;
    return manager;
}

SoundManager::SoundManager() {
    // Comes first because reset() turns musicEnabled_ on, which is overridden below. It does not
    // touch musicFadeVolume_, so that is set here, and a later reset() keeps whatever fade level
    // was reached.
    reset();
    entries_.reserve(kMaxEntries);
    delayed_.reserve(kMaxEntries);
    musicFadeVolume_ = 1.0f;
    musicEnabled_ = false; // the first music update applies the switch
}

SoundManager::~SoundManager() {
    // The engine may be gone at process end: no engine calls here.
    deleteEntries();
    reset();
}

AudioClock& SoundManager::frameClock() {
    static ManualAudioClock clock;
    return clock;
}

// Frees the bookkeeping only. Channels keep sounding in the engine, so a caller that wants silence
// also calls stopAllSounds(). Every SoundEntry pointer handed out earlier is invalid afterwards.
void SoundManager::deleteEntries() {
    for (auto it = delayed_.rbegin(); it != delayed_.rend(); ++it) {
        delete *it;
    }
    delayed_.clear();
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        delete *it;
    }
    entries_.clear();
}

// Puts the state back without stopping any channel or music, so those have to be stopped
// beforehand. Clearing streams_ drops the manager's hold on the streams, which release themselves
// if their engine still runs.
void SoundManager::reset() {
    currentMusicPath_ = String();
    musicStreamId_ = 0;
    musicPlayCount_ = 0;
    partVolume_ = partBaseVolume_ = partFadeOutSeconds_ = partLengthSeconds_ = 0.0f;
    musicStartSeconds_ = 0.0;
    fadeFrom_ = fadeTo_ = fadeDuration_ = fadeElapsed_ = 0.0f;
    nextEntryId_ = 0;
    deleteEntries();
    blocks_.clear();
    planner_.clear();
    soundEnabled_ = true;
    musicEnabled_ = true;
    queuedRow_ = nullptr;
    queuedVariant_ = -1;
    queuedEntryId_ = -1;
    queueCooldown_ = queueDelay_ = 0.0f;
    queueUnblock_ = false;
    applyBlockTimes_ = true;
    queueAlternate_ = false;
    music_ = nullptr;
    streams_.clear();
}

void SoundManager::record(const GameData* row, int32_t variant, int32_t instanceLimit, float volume, float delay,
                          float pitch) {
    // Keeps the latest kMaxPlaying requests by dropping the oldest, while plays_ goes on counting
    // all of them.
    if (playing_.size() >= kMaxPlaying) {
        playing_.erase(playing_.begin());
    }
    playing_.push_back(Playing{row, variant, instanceLimit, volume, delay, pitch});
    ++plays_;
}

// Records the request before anything can refuse it, so the list shows what was asked for, not
// what was heard. playSoundAtPitch() and the queued sound go straight to playSoundEntry() and
// leave no record.
SoundEntry* SoundManager::playSound(const GameData* row, int32_t variant, int32_t instanceLimit, float volume,
                                    float delay, float pitch) {
    if (row == nullptr) {
        return nullptr;
    }
    record(row, variant, instanceLimit, volume, delay, pitch);
    const auto* sound = dynamic_cast<const Table04Data*>(row);
    if (sound == nullptr) {
        return nullptr; // a row of another table: kept in the list, nothing to play
    }
    return playSoundEntry(sound, variant, instanceLimit, volume, delay, pitch);
}

// True means that the row exists and has files. The sound itself may still be refused or delayed.
bool SoundManager::playNamedSound(const String& name) {
    const auto* row = dynamic_cast<const Table04Data*>(DataTables::findInTable4(name));
    if (row == nullptr || row->getFileCount() <= 0) {
        return false;
    }
    playSound(row, -1, -1, 1.0f, 0.0f, 1.0f);
    return true;
}

SoundEntry* SoundManager::playSoundAtPitch(const Table04Data* row, float pitch) {
    return playSoundEntry(row, -1, -1, 1.0f, 0.0f, pitch);
}

// Null means refused, failed or merely delayed, so a caller cannot tell these apart from the
// result. A returned entry stays owned by the manager and may be deleted at any later update, so
// keep its id rather than the pointer.
SoundEntry* SoundManager::playSoundEntry(const Table04Data* row, int32_t variant, int32_t instanceLimit, float volume,
                                         float delay, float pitch) {
    if (row == nullptr || row->getFileCount() <= 0) {
        return nullptr;
    }
    planner_.setBlockingEnabled(applyBlockTimes_);
    PlanSource source(*this);
    SoundPlayRequest plan;
    if (!planner_.plan(*row, variant, instanceLimit, volume, delay, pitch, source, plan)) {
        return nullptr;
    }
    const String path = *plan.file;
    if (!plan.startNow) {
        // Loaded at the request, not when the delay runs out, so a queued sound starts on time.
        soundManagerLoadedSoundId(path);
    }
    if (plan.startNow) {
        return startSound(path, plan.priority, plan.instanceLimit, plan.soundId, plan.loop, plan.pitch, plan.volume,
                          plan.extraTimeSeconds, plan.blockTimeSeconds);
    }
    // The path and values are copied because the plan ends with this call. A plan of 250 ms is
    // stored as 0.25 s and counted down by update(), which then calls startSound(), where the
    // limits and the sound switch are checked at that moment.
    auto* later = new DelayedSound{path,          plan.pitch,   plan.volume,
                                   plan.priority, plan.instanceLimit, plan.soundId,
                                   plan.delayMilliseconds / 1000.0f, plan.blockTimeSeconds, plan.loop};
    delayed_.push_back(later);
    return nullptr;
}

// Checks repeats, blocks and the instance limit before it makes room, so a refused sound never
// pushes out another one. An entry is added only once the engine has given a channel.
SoundEntry* SoundManager::startSound(const String& path, int priority, int maxInstances, int32_t soundId, bool loop,
                                     float pitch, float volume, float extraSeconds, float blockSeconds) {
    if (!soundEnabled_) {
        return nullptr;
    }
    bool refused = false;
    int count = 0;
    SoundEntry* candidate = nullptr;
    int largest = 0;
    for (SoundEntry* entry : entries_) {
        if (entry->soundId == soundId) {
            ++count;
            // For a total of 2.0 s, a remaining time of 1.995 s refuses the new start and 1.98 s
            // allows it. Loops are exempt because their remaining time never falls, so one would
            // refuse its sound for as long as it plays.
            if (entry->remaining > entry->total - 0.01f && !entry->loop) {
                refused = true; // the same sound started less than 0.01 s ago
            }
        }
        // A larger number means less important. The first entry with the largest number is the one
        // to give up its place; if none is above 0, there is no candidate.
        if (entry->priority > largest) {
            largest = entry->priority;
            candidate = entry;
        }
    }
    for (const SoundBlock& block : blocks_) {
        if (block.soundId == soundId && block.seconds > 0.0f) {
            refused = true;
        }
    }
    if (refused || count >= maxInstances) {
        return nullptr;
    }
    if (entries_.size() >= kMaxEntries) {
        // With a full list the new sound must be strictly more important: priority 3 replaces a 5,
        // but 5 does not replace a 5.
        if (candidate == nullptr || priority >= largest) {
            return nullptr;
        }
        AudioEngine* engine = getAudioEngine();
        entries_.erase(std::find(entries_.begin(), entries_.end(), candidate));
        if (engine != nullptr && engine->isPlaying(candidate->handle)) {
            engine->stopChannel(candidate->handle);
        }
        delete candidate;
    }
    AudioEngine* engine = getAudioEngine();
    if (engine == nullptr) {
        return nullptr;
    }
    const int id = soundManagerLoadedSoundId(path);
    if (id == 0) {
        return nullptr;
    }
    const int handle = engine->playWithVolume(id, loop, volume);
    if (handle == 0) {
        return nullptr;
    }
    // The engine may hand out a handle that an older entry still holds. That entry has to go
    // before the new one is added, or its fade or its end would act on the new sound.
    forgetChannel(handle);
    engine->setChannelPitch(handle, pitch);
    auto* entry = new SoundEntry();
    entry->id = ++nextEntryId_;
    entry->priority = priority;
    entry->soundId = soundId;
    entry->volume = entry->targetVolume = volume;
    entry->rate = 1.0f;
    entry->pitch = entry->targetPitch = pitch;
    // The entry lives by this time, not by asking the engine whether the channel still plays.
    // Extra seconds keep it counted against the instance limit after the sound itself has ended.
    entry->remaining = entry->total = engine->getSoundLength(id) + extraSeconds;
    entry->handle = handle;
    entry->loop = loop;
    if (blockSeconds > 0.01f) {
        blocks_.push_back(SoundBlock{soundId, blockSeconds});
    }
    entries_.push_back(entry);
    return entry;
}

// Starts a file without a table row and without an entry. It therefore has no instance limit,
// block time or fade, and stopSound() cannot reach it; only stopping all sounds in the engine
// does.
void SoundManager::playFileAtSpeed(const String& path, bool loop, float speed, float volume) {
    if (!soundEnabled_) {
        return;
    }
    if (speed < 0.01f) {
        debugLog(String::format("sound %s not played: speed %.3f", path.c_str(), static_cast<double>(speed)));
        return;
    }
    if (volume < 0.01f) {
        debugLog(String::format("sound %s not played: volume %.3f", path.c_str(), static_cast<double>(volume)));
        return;
    }
    AudioEngine* engine = getAudioEngine();
    if (engine == nullptr) {
        return;
    }
    const int handle = engine->playWithVolume(soundManagerLoadedSoundId(path), loop, volume);
    if (handle == 0) {
        return;
    }
    forgetChannel(handle);
    engine->setChannelPitch(handle, speed);
}

// Ignores a pointer that is not in the list, so the entry is compared but not read in that case.
// The channel is stopped only while it plays, and the entry is deleted last because its handle is
// needed for that.
void SoundManager::removeEntry(SoundEntry* entry) {
    auto it = std::find(entries_.begin(), entries_.end(), entry);
    if (it == entries_.end()) {
        return;
    }
    entries_.erase(it);
    AudioEngine* engine = getAudioEngine();
    if (engine != nullptr && engine->isPlaying(entry->handle)) {
        engine->stopChannel(entry->handle);
    }
    delete entry;
}

void SoundManager::stopSound(int entryId) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [entryId](const SoundEntry* e) { return e->id == entryId; });
    if (it != entries_.end()) {
        removeEntry(*it);
    }
}

// Removes the entry without stopping the channel, since the handle already carries the sound that
// was just started.
void SoundManager::forgetChannel(int handle) {
    auto it = std::find_if(entries_.begin(), entries_.end(), [handle](const SoundEntry* e) { return e->handle == handle; });
    if (it != entries_.end()) {
        SoundEntry* entry = *it;
        entries_.erase(it);
        delete entry;
    }
}

// Also drops delayed sounds through deleteEntries(). Block times are left running, so a blocked
// sound stays refused until its time is over.
void SoundManager::stopAll() {
    if (AudioEngine* engine = getAudioEngine()) {
        engine->stopAllSounds();
    }
    deleteEntries();
    playing_.clear();
    // A queued or scheduled sound belongs to what was playing (a voice after a super must not follow the
    // player out of the battle).
    queuedRow_ = nullptr;
    queuedVariant_ = -1;
}

// Only sets the targets; updateEntry() does the fading. An entry that reaches volume 0 is removed
// early only if stopWhenSilent is set, otherwise it stays until its time runs out. Delayed sounds
// are not affected.
void SoundManager::fadeOutAll(float ratePerSecond) {
    for (SoundEntry* entry : entries_) {
        entry->targetVolume = 0.0f;
        entry->rate = ratePerSecond;
    }
}

void SoundManager::resetPlayingValues() {
    for (SoundEntry* entry : entries_) {
        // With rate 0 the step in updateEntry() is 0, so a fade under way halts at the volume it
        // has reached.
        entry->rate = 0.0f;
        entry->spare = 1.0f;
    }
}

// "Playing" is meant broadly: a row also counts while its block time runs, while it waits out a
// delay or while it sits in the queue slot. Null rows are skipped.
bool SoundManager::isAnyPlaying(const std::vector<const Table04Data*>& rows) const {
    for (const Table04Data* row : rows) {
        if (row == nullptr) {
            continue;
        }
        const int32_t id = row->getGlobalId();
        for (const SoundEntry* entry : entries_) {
            if (entry->soundId == id && entry->remaining > 0.0f) {
                return true;
            }
        }
        for (const SoundBlock& block : blocks_) {
            if (block.soundId == id && block.seconds > 0.0f) {
                return true;
            }
        }
        for (const DelayedSound* later : delayed_) {
            if (later->soundId == id) {
                return true;
            }
        }
        if (queuedRow_ == row) {
            return true;
        }
    }
    return false;
}

bool SoundManager::playOneAtOnce(const std::vector<const Table04Data*>& rows, float volume) {
    if (rows.empty() || isAnyPlaying(rows)) {
        return false;
    }
    const Table04Data* row = rows[static_cast<size_t>(std::rand()) % rows.size()];
    // The switch is state of the manager, so it has to be turned on again right after the call, or
    // later sounds would skip their row delays too.
    setRowDelays(false);
    playSound(row, -1, -1, volume, 0.0f, 1.0f);
    setRowDelays(true);
    return true;
}

bool SoundManager::updateEntry(SoundEntry& entry, float dt) {
    bool finished = false;
    // A loop does not age, so it ends only when it is stopped, replaced or silenced with
    // stopWhenSilent set.
    if (!entry.loop) {
        entry.remaining -= dt;
        finished = entry.remaining < 0.0f;
    }
    // The same rate drives volume and pitch, in units per second: rate 2.0 over 0.1 s gives a step
    // of 0.2, so a volume of 1.0 fading to 0 becomes 0.8.
    const float step = entry.rate * dt;
    AudioEngine* engine = getAudioEngine();
    if (entry.volume != entry.targetVolume) {
        entry.volume = soundManagerToward(entry.volume, entry.targetVolume, step);
        if (engine != nullptr) {
            engine->setChannelVolume(entry.handle, entry.volume);
        }
    }
    if (entry.pitch != entry.targetPitch) {
        entry.pitch = soundManagerToward(entry.pitch, entry.targetPitch, step);
        if (engine != nullptr) {
            engine->setChannelPitch(entry.handle, entry.pitch);
        }
    }
    if (entry.stopWhenSilent && entry.volume == 0.0f) {
        finished = true;
    }
    return finished;
}

// There is a single slot: a new sound overwrites the one waiting. It starts in
// updateQueuedSound(), so even a delay of 0 waits for the next update.
void SoundManager::queueSound(const Table04Data* row, int variant, float delay, bool unblock, bool alternate) {
    queuedRow_ = row;
    queuedVariant_ = variant;
    queueDelay_ = delay;
    queueUnblock_ = unblock;
    queueAlternate_ = alternate;
}

bool SoundManager::scheduleSound(const Table04Data* row, int32_t minMs, int32_t maxMs, bool force, int variant,
                                 int alternate) {
    // Without force, the sound already waiting keeps its place and the new one is turned down.
    if (row == nullptr || (queuedRow_ != nullptr && !force)) {
        return false;
    }
    // A pending sound belongs to a battle still being fought or to the home; the running modes decide
    // (without a mode manager, as in tools, nothing stops it).
    if (const ModeManager* modes = getModeManager()) {
        const Mode* current = modes->getCurrentMode();
        const bool fighting = modes->isModeKind(ModeKind::kBattle) && current != nullptr && !current->battleOutcomeDecided();
        if (!fighting && !modes->isModeKind(ModeKind::kHome)) {
            return false;
        }
    }
    int64_t delayMs = std::max(minMs, 0);
    if (minMs < maxMs) {
        const int64_t span = int64_t{maxMs} - minMs;
        const int64_t draw = random_ ? random_() : std::rand();
        // The double modulo keeps the offset at 0 or above even for a negative draw, and 64 bits
        // keep the span from overflowing. With 500 to 1500 ms the span is 1000, so draws of 2750
        // and -250 both add 750, giving 1250 ms. The maximum itself is never reached.
        delayMs += ((draw % span) + span) % span;
    }
    queueSound(row, variant, static_cast<float>(delayMs) / 1000.0f, false, alternate != 0);
    return true;
}

void SoundManager::updateQueuedSound(float dt) {
    queueCooldown_ -= dt;
    if (queuedRow_ == nullptr) {
        return;
    }
    queueDelay_ -= dt;
    if (queueDelay_ > 0.0f) {
        return;
    }
    // Cuts off the previous queued sound if it still plays, so two never overlap. Entry ids start
    // at 1, so the initial -1 matches nothing.
    stopSound(queuedEntryId_);
    if (queueUnblock_) {
        const int32_t id = queuedRow_->getGlobalId();
        blocks_.erase(std::remove_if(blocks_.begin(), blocks_.end(), [id](const SoundBlock& b) { return b.soundId == id; }),
                      blocks_.end());
    }
    const float volume = queueAlternate_ ? 1.1f : 1.0f;
    const float pitch = queueAlternate_ ? 0.5f : 1.0f;
    if (SoundEntry* entry = playSoundEntry(queuedRow_, queuedVariant_, -1, volume, 0.0f, pitch)) {
        queuedEntryId_ = entry->id;
    }
    // The slot is emptied whether or not the sound started: a refused sound is not tried again.
    queuedRow_ = nullptr;
    queuedVariant_ = -1;
    queueCooldown_ = 2.0f;
}

// ---- music ----

int SoundManager::streamIdForPath(const String& path) {
    AudioEngine* engine = getAudioEngine();
    if (engine == nullptr || path.isEmpty()) {
        return 0;
    }
    const std::string key(path.view());
    auto it = streams_.find(key);
    // A stream of an earlier engine is not reused; it is loaded again and takes the old one's
    // place in the map. The map also keeps the playing stream alive.
    if (it != streams_.end() && it->second != nullptr && it->second->isOfRunningEngine()) {
        return it->second->id();
    }
    String failure;
    std::shared_ptr<StreamResource> stream = loadMusicStream(path, failure);
    const int id = stream != nullptr ? stream->id() : 0;
    streams_[key] = std::move(stream);
    return id;
}

bool SoundManager::playMusic(const GameData* row) {
    const auto* music = dynamic_cast<const Table12Data*>(row);
    if (row == nullptr) {
        stopMusic();
        return false;
    }
    // A row whose track has ended no longer counts as playing, so asking for it again starts its
    // next play. Without an engine the same row is treated as playing, which avoids choosing a
    // track on each call.
    if (row == music_ && (getAudioEngine() == nullptr || getAudioEngine()->isMusicPlaying())) {
        return true; // already playing: not started again
    }
    music_ = row;
    ++musicStarts_;
    if (music != nullptr) {
        playMusicRow(music, 0);
    }
    return true;
}

// Picks the track from two values: the stored index of the next track and musicPlayCount_, the
// plays of the current one. With 3 tracks and "2" stored, track 2 plays and "0" is stored. If
// track 2 has a play count of 2, the next call steps back from 0 to 2 and plays it again; the call
// after that finds 2 plays done and moves on to track 0.
void SoundManager::playMusicRow(const Table12Data* row, int depth) {
    if (row == nullptr) {
        return;
    }
    if (row->isDisabled()) {
        debugLog(String::format("music row %s is disabled", row->getName().c_str()));
        return;
    }
    const String key = String::format(kSoundManagerTrackKey, row->getRowIndex());
    int n = row->getTrackCount();
    const int nb = row->countRequiredTracks();
    const int c = musicPlayCount_;
    if (n <= 0) {
        return;
    }
    int t = 0;
    int b = 0;
    if (n >= 2) {
        const String stored = readKeychainEntry(key);
        if (!stored.isEmpty()) {
            const long k = std::strtol(stored.c_str(), nullptr, 10);
            // Brings any stored number into range, for instance when the row has fewer tracks than
            // at the time of storing: with n = 3, 7 becomes 1 and -1 becomes 2.
            t = static_cast<int>(((k % n) + n) % n);
            b = nb < 1 ? 0 : static_cast<int>(((k % nb) + nb) % nb);
        }
    }
    // The count is judged twice, for the track before t and for the required track before b. The
    // second result is kept apart in savedCount, because it is not yet known which of the two
    // lists will be used.
    int savedCount = c;
    if (c > 0) {
        const int p = (t - 1 + n) % n;
        const int q = nb > 0 ? (b - 1 + nb) % nb : 0;
        if (nb > 0 && c < row->getPlayCount(row->getRequiredTrackIndex(q))) {
            b = q;
        } else {
            savedCount = 0;
        }
        if (c < row->getPlayCount(p)) {
            t = p;
        } else {
            musicPlayCount_ = 0;
        }
    }
    String path = row->getTrackFile(t);
    if (row->isOptionalTrack(t) && !fileExists(path, true)) {
        if (nb < 1) {
            // The depth limit ends a chain of fallback rows that leads back to itself.
            if (depth < kSoundManagerMaxFallbacks) {
                playMusicRow(dynamic_cast<const Table12Data*>(row->fallbackMusic.row()), depth + 1);
            }
            return;
        }
        t = row->getRequiredTrackIndex(b);
        // The code above may have zeroed the count for the optional track, so the result for the
        // required track is put back here.
        musicPlayCount_ = savedCount;
        path = row->getTrackFile(t);
        n = nb;
    }
    const bool loop = row->isLoop(t);
    const float volume = static_cast<float>(row->getVolumePercent(t)) / 100.0f;
    const float fadeOut = static_cast<float>(row->getFadeSeconds(t));
    const int repeats = row->getPlayCount(t);
    const float length = static_cast<float>(row->getLengthSeconds(t));
    musicStreamId_ = streamIdForPath(path);
    if (musicStreamId_ == 0) {
        return;
    }
    // Applies the music switch before the stream starts, so with music off the volume is already 0
    // when play begins. The track's own volume follows in the second call below.
    updateMusic(true, 0.0f);
    if (AudioEngine* engine = getAudioEngine()) {
        engine->play(musicStreamId_, true, true, loop, true);
    }
    musicStartSeconds_ = clockSeconds_;
    ++musicPlayCount_;
    currentMusicPath_ = path;
    partVolume_ = partBaseVolume_ = volume;
    // Only the last repeat fades out; earlier ones run at full level to the end. The limit to the
    // track's length keeps the start of the fade from falling before the start of the track.
    partFadeOutSeconds_ = std::min(musicPlayCount_ >= repeats ? fadeOut : 0.0f, length);
    partLengthSeconds_ = length;
    // Written only on the first play of a track, so its repeats do not move the stored index
    // further.
    if (n >= 2 && musicPlayCount_ == 1) {
        writeKeychainEntry(key, String::format("%d", (t + 1) % n));
    }
    updateMusic(true, 0.0f);
}

void SoundManager::stopMusic() {
    if (musicStreamId_ != 0) {
        if (AudioEngine* engine = getAudioEngine()) {
            engine->stopStream(musicStreamId_);
        }
    }
    musicStreamId_ = 0;
    currentMusicPath_ = String();
    music_ = nullptr;
}

// The volume sent to the engine is the fade level times the part level, or 0 with music off. A
// running volume fade stands still while music is off and goes on once it is back. Force sends the
// volume even when nothing has changed.
void SoundManager::updateMusic(bool force, float dt) {
    dt = std::clamp(dt, 0.0f, 1.0f);
    bool changed = false;
    if (musicSwitch() != musicEnabled_) {
        musicEnabled_ = musicSwitch();
        changed = true;
    }
    AudioEngine* engine = getAudioEngine();
    if (musicEnabled_) {
        if (fadeElapsed_ < fadeDuration_) {
            fadeElapsed_ = std::min(fadeElapsed_ + dt, fadeDuration_);
            // A fade from 1.0 to 0.2 over 0.5 s has reached 1.0 + 0.5 * (0.2 - 1.0) = 0.6 after
            // 0.25 s.
            musicFadeVolume_ = fadeFrom_ + std::clamp(fadeElapsed_ / fadeDuration_, 0.0f, 1.0f) * (fadeTo_ - fadeFrom_);
            changed = true;
        }
        if (partFadeOutSeconds_ > 0.0f && engine != nullptr && engine->isMusicPlaying()) {
            const float elapsed = musicElapsedSeconds();
            const float fadeStart = partLengthSeconds_ - partFadeOutSeconds_;
            if (elapsed > fadeStart) {
                // For a 60 s track with a 5 s fade, the fade starts at 55 s. At 57 s the factor is
                // 1 - 2/5 = 0.6, which with a base volume of 0.8 gives 0.48.
                partVolume_ = std::clamp(1.0f - (elapsed - fadeStart) / partFadeOutSeconds_, 0.0f, 1.0f) * partBaseVolume_;
                engine->setMusicVolume(musicFadeVolume_ * partVolume_);
                return;
            }
        }
    }
    if ((changed || force) && engine != nullptr) {
        engine->setMusicVolume(musicEnabled_ ? musicFadeVolume_ * partVolume_ : 0.0f);
    }
}

void SoundManager::startVolumeFade(float from, float to, float duration) {
    fadeFrom_ = from;
    fadeTo_ = to;
    fadeDuration_ = duration;
    fadeElapsed_ = 0.0f;
    // Written as a negation so that NaN is caught along with zero and negative values. A duration
    // of exactly 0 would never satisfy elapsed < duration in updateMusic(), and the target would
    // not be applied.
    if (!(duration > 0.0f)) {
        // An instant fade: reached at the next update.
        fadeDuration_ = 1e-6f;
    }
}

float SoundManager::musicElapsedSeconds() const { return static_cast<float>(clockSeconds_ - musicStartSeconds_); }

void SoundManager::update(float dt) {
    if (dt < 0.0f) {
        dt = 0.0f;
    }
    // Advanced before updateMusic(), which measures the track's elapsed time against this clock.
    clockSeconds_ += dt;
    updateMusic(false, dt);
    updateQueuedSound(dt);
    // The index moves on only when nothing was erased, since the next entry slides into the freed
    // place.
    for (size_t i = 0; i < entries_.size();) {
        if (updateEntry(*entries_[i], dt)) {
            SoundEntry* done = entries_[i];
            entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
            delete done; // its sound ended by itself
        } else {
            ++i;
        }
    }
    for (SoundBlock& block : blocks_) {
        block.seconds -= dt;
    }
    blocks_.erase(std::remove_if(blocks_.begin(), blocks_.end(), [](const SoundBlock& b) { return b.seconds <= 0.0f; }),
                  blocks_.end());
    planner_.advance(dt);
    // Runs after the entries and blocks have been aged, so a sound that starts here does not lose
    // this frame's time at once.
    for (size_t i = 0; i < delayed_.size();) {
        DelayedSound* later = delayed_[i];
        later->delay -= dt;
        if (later->delay > 0.0f) {
            ++i;
            continue;
        }
        delayed_.erase(delayed_.begin() + static_cast<std::ptrdiff_t>(i));
        startSound(later->path, later->priority, later->maxInstances, later->soundId, later->loop, later->pitch,
                   later->volume, 0.0f, later->blockSeconds);
        // Deleted only after startSound(), which takes the path by reference from this object.
        delete later;
    }
    // startSound() tests the stored soundEnabled_, so a changed switch takes effect here. Turning
    // it off also discards delayed sounds, which therefore do not appear when it is turned on
    // again.
    if (soundSwitch() != soundEnabled_) {
        soundEnabled_ = soundSwitch();
        if (!soundEnabled_) {
            if (AudioEngine* engine = getAudioEngine()) {
                engine->stopAllSounds();
            }
            deleteEntries();
        }
    }
    // The cast holds because frameClock() returns its own static ManualAudioClock. It moves before
    // the engine's update, so an engine on this clock sees the time of the current frame.
    static_cast<ManualAudioClock&>(frameClock()).advance(dt);
    if (AudioEngine* engine = getAudioEngine()) {
        engine->update();
    }
}

// The caller owns the counter, which lets ducks nest: after two begins the first end leaves 1 and
// the music stays down, and the second reaches 0 and fades it back in.
void musicDuckBegin(int& counter) {
    ++counter;
    SoundManager::instance().startVolumeFade(0.0f, SoundManager::kMusicFadeSeconds);
}

void musicDuckEnd(int& counter) {
    if (counter > 0) {
        --counter;
    }
    if (counter == 0) {
        SoundManager::instance().startVolumeFade(1.0f, SoundManager::kMusicFadeSeconds);
    }
}

// Drops all nested ducks at once and fades the music in, whatever the count was.
void musicDuckReset(int& counter) {
    if (counter > 0) {
        counter = 0;
    }
    SoundManager::instance().startVolumeFade(1.0f, SoundManager::kMusicFadeSeconds);
}

void musicFadeIn() { SoundManager::instance().startVolumeFade(1.0f, SoundManager::kMusicFadeSeconds); }

void installClipCueSounds() {
    setClipCuePlayer({[](const GameData* row) { SoundManager::instance().playSound(row, -1, -1, 1.0f, 0.0f, 1.0f); },
                      [](const GameData* row) { SoundManager::instance().playMusic(row); }});
    // The timed UI actions' sounds; a sound that skips its row's delay turns the switch off for that call.
    setActionSoundPlayer([](const GameData* row, bool rowDelay) {
        SoundManager& sounds = SoundManager::instance();
        if (rowDelay) {
            sounds.playSound(row, -1, -1, 1.0f, 0.0f, 1.0f);
            return;
        }
        sounds.setRowDelays(false);
        sounds.playSound(row, -1, -1, 1.0f, 0.0f, 1.0f);
        sounds.setRowDelays(true);
    });
    // A parts group's sound starts as soon as nothing else is pending, or instead of what is.
    setPartsSoundQueue([](const GameData* row, int32_t value) {
        // The forced request replaces a waiting sound, and the last argument selects the alternate
        // playback of updateQueuedSound(), at volume 1.1 and pitch 0.5. A row of another table
        // casts to null and is turned down.
        SoundManager::instance().scheduleSound(dynamic_cast<const Table04Data*>(row), 0, 0, true, value, 1);
    });
}

// Returns how many of the three rows were found: with one missing the result is 2. A row that is
// not found is still set, as null.
int selectButtonSoundRows() {
    const auto rowNamed = [](const char* name) {
        return dynamic_cast<const Table04Data*>(findSoundRowByName(String(name)));
    };
    const Table04Data* rows[3] = {rowNamed(kGameButtonSoundRow), rowNamed(Panel::kPopupButtonSoundRow),
                                  rowNamed(Panel::kButtonSoundRow)};
    setDefaultButtonSoundRow(rows[0]);
    setPopupButtonSoundRow(rows[1]);
    setButtonSoundRow(rows[2]);
    return static_cast<int>(3 - std::count(std::begin(rows), std::end(rows), nullptr));
}

void installGameButtonFeedback() {
    // Every game button made from here on (and the popup shade's tap) plays the default button sound row
    // of table 4 unless it is given another sound.
    if (getGameButtonSound().isEmpty()) {
        const Table04Data* row = getDefaultButtonSoundRow();
        setGameButtonSound(row != nullptr ? row->getName() : String(kGameButtonSoundRow));
    }
    // A panel's close sound is a row of its own.
    Panel::setSoundHook([](const GameData* row) { SoundManager::instance().playSound(row, -1, -1, 1.0f, 0.0f, 1.0f); });
    GameButton::setSoundHook([](const String& name) {
        if (const GameData* row = findSoundRowByName(name)) {
            SoundManager::instance().playSound(row, -1, -1, 1.0f, 0.0f, 1.0f);
        }
    });
    GameButton::setMessageHook([](const String& text) {
        if (PopupManager* popups = PopupManager::findInstance()) {
            popups->showFloatingText(text);
        }
    });
}

} // namespace ql
