// Mixing one second of 16 playing channels at 48 kHz (looping mono and stereo tones, pitched so that every
// channel is resampled) against a plain loop that only sums the same decoded samples, unpitched and at
// unit gain, in the same run. "x_realtime" is seconds of sound mixed per second of CPU. The mixer's loop
// must not allocate: every operator new during the timed mixing is counted ("allocations").
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "port/audio/AudioSystem.h"

namespace {

// Builds sixteen looping tones as WAV files in memory, plays them through an audio system with a
// null sink and a manual clock, and times the mixer against a bare summing loop. Both benchmarks
// build the same scene before timing starts and cover the same number of blocks per iteration. The
// global operator new at the end feeds this counter, and the mixer benchmark reads it before and
// after each mixed second, so allocations made while building the scene stay out of the result.
std::atomic<long> gAudioBenchAllocations{0};

// Returns a complete 16-bit PCM WAV file. Frames are truncated to a whole number: 1.5 s at 44100
// Hz gives 66150 frames, which in mono is 132300 data bytes.
std::string audioBenchWav(double hz, int channels, uint32_t rate, double seconds) {
    std::string out = "RIFF";
    // Appends the low bytes of v, least significant first, as RIFF requires.
    auto put = [&out](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
        }
    };
    const auto frames = static_cast<uint32_t>(seconds * rate);
    const uint32_t dataBytes = frames * static_cast<uint32_t>(channels) * 2;
    // The RIFF size leaves out its own 8-byte header: 4 bytes for WAVE, 24 for the format chunk
    // and 8 for the data header make the 36.
    put(36 + dataBytes, 4);
    out += "WAVEfmt ";
    put(16, 4);
    put(1, 2);
    put(static_cast<uint32_t>(channels), 2);
    put(rate, 4);
    put(rate * static_cast<uint32_t>(channels) * 2, 4);
    put(static_cast<uint32_t>(channels) * 2, 2);
    put(16, 2);
    out += "data";
    put(dataBytes, 4);
    for (uint32_t f = 0; f < frames; ++f) {
        for (int c = 0; c < channels; ++c) {
            // A second channel runs 1% higher, so left and right differ. The 0.05 amplitude peaks
            // near 1638 of 32767, and sixteen such tones at unit gain sum to at most about 0.8 of
            // full scale.
            const double v = 0.05 * std::sin(2.0 * M_PI * hz * (1.0 + 0.01 * c) * f / rate);
            put(static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 32767.0))), 2);
        }
    }
    return out;
}

struct AudioBenchScene {
    // The system receives pointers to the sink and the clock, so both must outlive it; the
    // destructor body releases the system before these members are destroyed.
    ql::NullAudioSink sink;
    ql::ManualAudioClock clock;
    ql::AudioSystem* system = nullptr;
    std::vector<ql::AudioSound*> sounds;

    AudioBenchScene() {
        ql::AudioSystem::create(&system, ql::kAudioEngineVersion, &sink, &clock);
        system->init(16, 0, nullptr);
        for (int i = 0; i < 16; ++i) {
            // Even indices are mono and odd ones stereo; every third sound is 44100 Hz, the rest
            // 48000 Hz.
            const std::string bytes = audioBenchWav(200.0 + 50.0 * i, 1 + i % 2, i % 3 == 0 ? 44100 : 48000, 1.5);
            ql::AudioSound* sound = nullptr;
            system->createSoundFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                          ql::AudioMode::kCreateSample | ql::AudioMode::kLoopNormal, &sound);
            sounds.push_back(sound);
            ql::AudioChannel* channel = nullptr;
            system->playSound(sound, nullptr, false, &channel);
            float frequency = 0.0f;
            channel->getFrequency(&frequency);
            // The factors run from 0.9 to 1.095 and step over 1.0 (0.991 at i = 7, 1.004 at i =
            // 8), so no 48000 Hz sound plays at its native rate.
            channel->setFrequency(frequency * (0.9f + 0.013f * static_cast<float>(i)));
            channel->setVolume(0.5f);
        }
    }
    ~AudioBenchScene() { system->release(); }
};

void BM_MixSixteenChannelsOneSecond(benchmark::State& state) {
    AudioBenchScene scene;
    std::vector<float> block(ql::AudioSystem::kMixBlockFrames * 2);
    long allocations = 0;
    for (auto _ : state) {
        const long before = gAudioBenchAllocations.load();
        // Whole blocks are mixed, so if the block size does not divide the rate, the last one runs
        // past the second.
        for (uint32_t done = 0; done < ql::AudioSystem::kMixRate; done += ql::AudioSystem::kMixBlockFrames) {
            scene.system->mix(block.data(), ql::AudioSystem::kMixBlockFrames);
            benchmark::DoNotOptimize(block.data());
        }
        allocations += gAudioBenchAllocations.load() - before;
    }
    int playing = 0;
    // Read after the timed loop, so a channel that stopped during mixing would show up as a lower
    // count.
    scene.system->getChannelsPlaying(&playing);
    state.counters["channels"] = playing;
    // This is the total over all iterations, not a mean, so even a single allocation remains
    // visible.
    state.counters["allocations"] = static_cast<double>(allocations);
    state.counters["x_realtime"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MixSixteenChannelsOneSecond)->Unit(benchmark::kMillisecond);

void BM_PlainSumSixteenChannelsOneSecond(benchmark::State& state) {
    AudioBenchScene scene;
    std::vector<float> block(ql::AudioSystem::kMixBlockFrames * 2);
    // One read position per sound, kept across blocks and iterations so that the tones continue
    // instead of restarting.
    std::vector<size_t> positions(scene.sounds.size(), 0);
    for (auto _ : state) {
        for (uint32_t done = 0; done < ql::AudioSystem::kMixRate; done += ql::AudioSystem::kMixBlockFrames) {
            std::fill(block.begin(), block.end(), 0.0f);
            for (size_t s = 0; s < scene.sounds.size(); ++s) {
                const ql::DecodedAudio& audio = scene.sounds[s]->audio();
                const float* data = audio.samples.data();
                size_t at = positions[s];
                for (size_t f = 0; f < ql::AudioSystem::kMixBlockFrames; ++f) {
                    if (audio.channels == 2) {
                        block[f * 2] += data[at * 2];
                        block[f * 2 + 1] += data[at * 2 + 1];
                    } else {
                        // A mono sample goes to both sides; stereo data is interleaved, hence the
                        // doubled index above.
                        block[f * 2] += data[at];
                        block[f * 2 + 1] += data[at];
                    }
                    // Wraps to the first frame after the last: with 66150 frames, 66149 is
                    // followed by 0.
                    at = at + 1 < audio.frames ? at + 1 : 0;
                }
                positions[s] = at;
            }
            benchmark::DoNotOptimize(block.data());
        }
    }
    state.counters["x_realtime"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PlainSumSixteenChannelsOneSecond)->Unit(benchmark::kMillisecond);

} // namespace

// Replaces the global allocator for the whole program, which is why it stands outside the
// namespace. The default array form forwards here and is counted too. Relaxed order is enough
// because only the count matters.
__attribute__((noinline)) void* operator new(std::size_t size) {
    gAudioBenchAllocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would be mistaken for exhausted memory, so an empty request
    // asks for one byte.
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
// Memory from the replaced operator new comes from malloc, so both delete forms must hand it back
// to free.
__attribute__((noinline)) void operator delete(void* p) noexcept { std::free(p); }
__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept { std::free(p); }
