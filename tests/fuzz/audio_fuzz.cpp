// The sound and stream loaders over arbitrary bytes (Ogg Vorbis, WAV, FLAC, told by their first bytes): a
// file is decoded whole or refused with an error, never read past its end; what decodes is played as a
// sample and as a stream, pitched, and mixed for a moment, so the mixer runs over every decoded shape.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "port/audio/AudioDecoder.h"
#include "port/audio/AudioSystem.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ql::fuzz::quietLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ql::DecodedAudio audio;
    std::string error;
    int result = 0;
    const bool decoded = ql::decodeAudio(data, size, audio, error, &result);
    if (decoded && (audio.frames == 0 || audio.samples.size() != audio.frames * static_cast<size_t>(audio.channels))) {
        __builtin_trap(); // a decoded sound always holds its frames
    }
    if (!decoded && (error.empty() || !audio.samples.empty())) {
        __builtin_trap(); // a refusal always says why and keeps nothing
    }
    if (!decoded || audio.frames > 48000 * 4) {
        return 0;
    }
    ql::NullAudioSink sink;
    ql::ManualAudioClock clock;
    ql::AudioSystem* system = nullptr;
    ql::AudioSystem::create(&system, ql::kAudioEngineVersion, &sink, &clock);
    system->init(4, 0, nullptr);
    for (uint32_t mode : {ql::AudioMode::kCreateSample | ql::AudioMode::kLoopNormal, ql::AudioMode::kCreateStream}) {
        ql::AudioSound* sound = nullptr;
        if (system->createSoundFromMemory(data, size, mode, &sound) != 0) {
            __builtin_trap(); // what decodes once decodes again
        }
        ql::AudioChannel* channel = nullptr;
        system->playSound(sound, nullptr, false, &channel);
        if (channel != nullptr) {
            channel->setFrequency(static_cast<float>(audio.sampleRate) * (size % 7 + 1) * 0.5f);
            channel->setPosition(static_cast<uint32_t>(size % (audio.frames + 1)), ql::AudioTimeUnit::kPcm);
        }
    }
    clock.advance(0.05);
    system->update();
    system->release();
    return 0;
}
