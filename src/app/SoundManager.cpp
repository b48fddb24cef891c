#include "app/SoundManager.h"

#include <memory>

#include "data/ResourceFactory.h"
#include "ui/ClipSoundCues.h"

namespace ql {

namespace {
bool gIdleTimerDisabled = false;
} // namespace

void setIdleTimerDisabled(bool disabled) { gIdleTimerDisabled = disabled; }
bool isIdleTimerDisabled() { return gIdleTimerDisabled; }

SoundManager& SoundManager::instance() {
    static SoundManager manager;
    return manager;
}

bool SoundManager::playSound(const GameData* row, int32_t variant, int32_t instanceLimit, float volume, float delay,
                             float pitch) {
    if (row == nullptr) {
        return false;
    }
    if (playing_.size() >= kMaxPlaying) {
        playing_.erase(playing_.begin());
    }
    playing_.push_back(Playing{row, variant, instanceLimit, volume, delay, pitch});
    ++plays_;
    return true;
}

namespace {

std::shared_ptr<ResourceEntry> makeSoundFileEntry(const ResourcePathRecord& record) {
    return std::make_shared<BytesResourceEntry>(record.path, record.flags);
}

} // namespace

void registerSoundFileKind() {
    ResourceFactory& factory = ResourceFactory::instance();
    factory.unregisterKind(".wav");
    factory.registerKind(".wav", &makeSoundFileEntry);
}

bool SoundManager::playMusic(const GameData* row) {
    if (row == nullptr) {
        music_ = nullptr;
        return false;
    }
    if (row == music_) {
        return true;
    }
    music_ = row;
    ++musicStarts_;
    return true;
}

void installClipCueSounds() {
    setClipCuePlayer({[](const GameData* row) { SoundManager::instance().playSound(row, -1, -1, 1.0f, 0.0f, 1.0f); },
                      [](const GameData* row) { SoundManager::instance().playMusic(row); }});
}

} // namespace ql
