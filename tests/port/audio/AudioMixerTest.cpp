/*
 * Checks the audio engine by what it really mixes: a manual clock decides how much time passes,
 * the output goes to a WAV file, and the tests read that file back to measure level and pitch.
 * Sound is mixed only when a test advances the clock and then updates. The file keeps growing
 * through a test, so tests with several cases carry an offset to the start of the current one. The
 * later tests work without the fixture and cover set-up, the global engine and the error texts.
 */
#include "port/audio/AudioEngine.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "TestSupport.h"
#include "TinyWav.h"

namespace ql {
namespace {

// An engine over a manual clock writing into a WAV file of a scratch folder, with tone files beside it.
class AudioMixerFixture : public ::testing::Test {
protected:
    // The engine gets plain pointers to the sink and the clock, so the fixture keeps ownership and
    // both must exist before the engine is made.
    void SetUp() override {
        output_ = dir_.file("out.wav");
        sink_ = std::make_unique<WavFileAudioSink>(output_);
        ASSERT_TRUE(sink_->isOpen());
        AudioEngineOutput out;
        out.sink = sink_.get();
        out.clock = &clock_;
        engine_ = std::make_unique<AudioEngine>(2048, out);
    }

    // Returns the path even if writing failed; the failure is only recorded. The default rate
    // equals the mixer's 48000 Hz, so such a tone needs no resampling.
    std::string tone(const std::string& name, double hz, double seconds, uint32_t rate = 48000) {
        const std::string path = dir_.file(name);
        EXPECT_TRUE(test::writeFile(path, test::makeSineWav(hz, seconds, rate)));
        return path;
    }

    // The clock has to move first, because update mixes the time that has passed since the last
    // one: run(0.5) adds 24000 frames.
    void run(double seconds) {
        clock_.advance(seconds);
        engine_->update();
    }

    // The mixed output so far, left channel.
    std::vector<float> left() {
        // Without the flush the file could lack the newest frames. Each call decodes the whole
        // file again, so index 0 is always the start of the test.
        EXPECT_TRUE(sink_->flush());
        const std::string bytes = test::readFile(output_);
        DecodedAudio audio;
        std::string error;
        EXPECT_TRUE(decodeAudio(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), audio, error)) << error;
        std::vector<float> out;
        for (size_t i = 0; i < audio.frames; ++i) {
            // Relies on interleaved stereo output: frame i has its left sample at i * 2.
            out.push_back(audio.samples[i * 2]);
        }
        return out;
    }

    // Needs from < to <= s.size(); nothing here checks the range, and an empty one would divide by
    // zero. A steady sine gives its amplitude / sqrt(2), so 0.5 gives about 0.354.
    static double rms(const std::vector<float>& s, size_t from, size_t to) {
        double sum = 0.0;
        for (size_t i = from; i < to; ++i) {
            sum += static_cast<double>(s[i]) * s[i];
        }
        return std::sqrt(sum / static_cast<double>(to - from));
    }

    // Rising zero crossings per second.
    static double frequency(const std::vector<float>& s, size_t from, size_t to) {
        // One crossing more or less in a window of 48000 frames shifts the answer by 1 Hz, hence
        // the tolerance of 2 Hz where this is used.
        int crossings = 0;
        for (size_t i = from + 1; i < to; ++i) {
            crossings += (s[i - 1] < 0.0f && s[i] >= 0.0f) ? 1 : 0;
        }
        return crossings * 48000.0 / static_cast<double>(to - from);
    }

    // Members are destroyed in reverse order: the engine goes before the sink and clock it points
    // to, and the folder goes last, after the file in it is closed.
    test::TempDir dir_;
    std::string output_;
    ManualAudioClock clock_;
    std::unique_ptr<WavFileAudioSink> sink_;
    std::unique_ptr<AudioEngine> engine_;
};

TEST_F(AudioMixerFixture, VolumesMultiplyChannelGroupAndMaster) {
    const int sound = engine_->createSound(tone("a.wav", 1000, 1.0).c_str());
    const int stream = engine_->createStream(tone("m.wav", 1000, 1.0).c_str());
    ASSERT_EQ(sound, 1);
    ASSERT_EQ(stream, 1) << "sound and stream ids count apart, from 1";
    struct Case {
        bool music;
        float channel, group, master;
    };
    // The group volume is set through setMusicVolume, so it differs from 1 only in music rows; the
    // channel volume differs from 1 only in effect rows, since play takes no volume.
    const Case cases[] = {{false, 1.0f, 1.0f, 1.0f}, {false, 0.5f, 1.0f, 1.0f}, {false, 1.0f, 1.0f, 0.5f},
                          {false, 0.5f, 1.0f, 0.5f}, {true, 1.0f, 0.5f, 1.0f},  {true, 1.0f, 0.25f, 0.5f},
                          {false, 1.0f, 1.0f, 0.0f}, {true, 1.0f, 1.0f, 0.0f}};
    const double full = 0.5 / std::sqrt(2.0); // a sine of amplitude 0.5
    size_t at = 0;
    for (const Case& c : cases) {
        engine_->setMasterVolume(c.master);
        engine_->setMusicVolume(c.group);
        int handle = 0;
        if (c.music) {
            engine_->play(stream, true, true, false, true);
        } else {
            handle = engine_->playWithVolume(sound, false, c.channel);
            ASSERT_NE(handle, 0);
        }
        run(0.5);
        const std::vector<float> out = left();
        // For music with group 0.25 and master 0.5 this is 0.354 * 0.25 * 0.5, about 0.044.
        const double expected = full * c.channel * c.group * c.master;
        EXPECT_NEAR(rms(out, at, at + 24000), expected, 0.01 * full + 1e-4)
            << "music " << c.music << " channel " << c.channel << " group " << c.group << " master " << c.master;
        if (c.master == 0.0f) {
            for (size_t i = at; i < at + 24000; ++i) {
                ASSERT_EQ(out[i], 0.0f) << "master 0 is silence";
            }
        }
        // Both are stopped so that nothing carries over into the next case's window.
        engine_->stopAllSounds();
        engine_->stopStream(stream);
        at += 24000;
    }
}

TEST_F(AudioMixerFixture, PitchScalesTheBaseFrequencyWithLinearResampling) {
    struct Case {
        uint32_t fileRate;
        std::vector<float> pitches; // applied one after another
        double hz;
    };
    // The row with 1.5 twice expects 1500 Hz, not 2250: each pitch applies to the base frequency,
    // not to the previous pitch. The 44100 and 22050 Hz files must keep their tone when mixed at
    // 48000 Hz.
    const Case cases[] = {{48000, {}, 1000.0},          {48000, {1.5f}, 1500.0},   {48000, {0.5f}, 500.0},
                          {48000, {1.5f, 1.5f}, 1500.0}, {44100, {}, 1000.0},       {22050, {1.5f}, 1500.0}};
    size_t at = 0;
    int n = 0;
    for (const Case& c : cases) {
        // The tone lasts 2 s, and one second at pitch 1.5 uses only 1.5 s of it, so the loop seam
        // never falls into the measured window.
        const int sound = engine_->createSound(tone("p" + std::to_string(n++) + ".wav", 1000, 2.0, c.fileRate).c_str());
        const int handle = engine_->playWithVolume(sound, true, 1.0f);
        ASSERT_NE(handle, 0);
        for (float p : c.pitches) {
            engine_->setChannelPitch(handle, p);
        }
        run(1.0);
        const std::vector<float> out = left();
        EXPECT_NEAR(frequency(out, at, at + 48000), c.hz, 2.0) << "rate " << c.fileRate << " hz " << c.hz;
        EXPECT_NEAR(rms(out, at, at + 48000), 0.5 / std::sqrt(2.0), 0.01) << "resampling keeps the level";
        engine_->stopChannel(handle);
        at += 48000;
    }
}

TEST_F(AudioMixerFixture, LoopsRepeatAndOneShotsEnd) {
    const int sound = engine_->createSound(tone("short.wav", 1000, 0.1).c_str());
    const int once = engine_->playWithVolume(sound, false, 1.0f);
    // Both channels start on the same frame and so run in phase: their levels add up to about
    // 0.707 for the first 4800 frames. The 0.1 s tone holds 100 whole periods, so the loop joins
    // without a jump.
    const int looped = engine_->playWithVolume(sound, true, 1.0f);
    ASSERT_NE(once, 0);
    ASSERT_NE(looped, 0);
    run(1.0);
    EXPECT_FALSE(engine_->isPlaying(once));
    EXPECT_TRUE(engine_->isPlaying(looped));
    std::vector<float> out = left();
    // 0..0.1 s both play; after that the loop alone, still at full level at the end of the second.
    EXPECT_NEAR(rms(out, 0, 4800), 2 * 0.5 / std::sqrt(2.0), 0.01);
    EXPECT_NEAR(rms(out, 43200, 48000), 0.5 / std::sqrt(2.0), 0.01);
    engine_->stopChannel(looped);
    EXPECT_FALSE(engine_->isPlaying(looped));
    // Mixes 9600 more frames after the stop, which must be exactly zero.
    run(0.2);
    out = left();
    EXPECT_EQ(rms(out, 48000, 48000 + 9600), 0.0);
    EXPECT_EQ(engine_->getSoundLength(sound), 0.1f);
}

TEST_F(AudioMixerFixture, LoopCountsPlayThatManyMoreTimes) {
    AudioSystem* system = engine_->system();
    const std::string bytes = test::makeSineWav(1000, 0.1);
    struct Case {
        int loopCount;
        double audibleSeconds;
    };
    // The count is of extra rounds: 3 means 1 + 3 plays of 0.1 s, 0.4 s in all.
    const Case cases[] = {{0, 0.1}, {1, 0.2}, {3, 0.4}};
    size_t at = 0;
    for (const Case& c : cases) {
        AudioSound* sound = nullptr;
        ASSERT_EQ(system->createSoundFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                                AudioMode::kCreateSample, &sound),
                  AudioResult::kOk);
        AudioChannel* channel = nullptr;
        // Started paused, so the loop count is in place before the first frame is mixed.
        ASSERT_EQ(system->playSound(sound, nullptr, true, &channel), AudioResult::kOk);
        channel->setLoopCount(c.loopCount);
        channel->setPaused(false);
        run(0.5);
        const std::vector<float> out = left();
        const auto audible = static_cast<size_t>(c.audibleSeconds * 48000);
        // The last 480 frames (10 ms) before the expected end must still sound. The silence check
        // starts one frame late, which leaves room for the cast above rounding down.
        EXPECT_GT(rms(out, at + audible - 480, at + audible), 0.3) << c.loopCount;
        EXPECT_EQ(rms(out, at + audible + 1, at + 24000), 0.0) << c.loopCount;
        sound->release();
        at += 24000;
    }
}

TEST_F(AudioMixerFixture, AFullMixerStealsTheLeastImportantChannelAndKeepsTheMusic) {
    const int stream = engine_->createStream(tone("m.wav", 500, 2.0).c_str());
    const int sound = engine_->createSound(tone("e.wav", 1000, 2.0).c_str());
    engine_->play(stream, true, true, true, true);
    std::vector<int> handles;
    // With the music there are kChannels + 5 starts for kChannels places, so five effects have to
    // give way.
    for (int i = 0; i < AudioEngine::kChannels + 4; ++i) {
        handles.push_back(engine_->playWithVolume(sound, true, 0.01f));
        ASSERT_NE(handles.back(), 0) << "equal priorities: the oldest effect gives way";
    }
    EXPECT_TRUE(engine_->isMusicPlaying()) << "the music's priority 0 is never stolen by effects";
    int playing = 0;
    engine_->system()->getChannelsPlaying(&playing);
    EXPECT_EQ(playing, AudioEngine::kChannels);

    // By priority number: the largest is taken; none at or above the new sound's: the play fails.
    AudioSystem* system = engine_->system();
    struct Case {
        std::vector<int> priorities; // of the 16 busy channels, in start order
        int newPriority;
        int stolenIndex; // -1: refused
    };
    // A larger number means less important. In the second row indices 3 and 13 tie at 250, and the
    // one started first goes. In the last row equal priority is enough to steal, while 128 against
    // 100 is refused.
    const Case cases[] = {
        {std::vector<int>(16, 200), 128, 0},
        {{10, 10, 10, 250, 10, 10, 10, 10, 10, 10, 10, 10, 10, 250, 10, 10}, 128, 3},
        {std::vector<int>(16, 100), 128, -1},
        {std::vector<int>(16, 100), 100, 0},
    };
    const std::string bytes = test::makeSineWav(1000, 1.0);
    AudioSound* sample = nullptr;
    ASSERT_EQ(system->createSoundFromMemory(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(),
                                            AudioMode::kCreateSample, &sample),
              AudioResult::kOk);
    for (const Case& c : cases) {
        AudioChannelGroup* master = nullptr;
        system->getMasterChannelGroup(&master);
        // Empties every channel, the engine's own included, so the 16 starts below take free
        // channels and steal nothing.
        master->stop();
        for (int p : c.priorities) {
            AudioChannel* channel = nullptr;
            ASSERT_EQ(system->playSound(sample, nullptr, false, &channel), AudioResult::kOk);
            channel->setPriority(p);
        }
        sample->setDefaultPriority(c.newPriority);
        AudioChannel* channel = nullptr;
        const int result = system->playSound(sample, nullptr, false, &channel);
        if (c.stolenIndex < 0) {
            EXPECT_EQ(result, AudioResult::kChannelAlloc);
            EXPECT_EQ(channel, nullptr);
        } else {
            ASSERT_EQ(result, AudioResult::kOk);
            int index = -1;
            channel->getIndex(&index);
            EXPECT_EQ(index, c.stolenIndex);
        }
        // The sample is shared by all cases, so its default priority must not leak into the next
        // one.
        sample->setDefaultPriority(128);
    }
}

TEST_F(AudioMixerFixture, SuspendedEngineMixesNothingAndStartsNothing) {
    const int sound = engine_->createSound(tone("a.wav", 1000, 1.0).c_str());
    const int handle = engine_->playWithVolume(sound, true, 1.0f);
    run(0.1);
    ASSERT_TRUE(engine_->suspend());
    EXPECT_EQ(engine_->playWithVolume(sound, false, 1.0f), 0);
    engine_->releaseSound(sound);
    EXPECT_EQ(engine_->soundCount(), 1) << "releases wait for the resume";
    run(0.5);
    // Still the 4800 frames from before the suspension. After the resume only 0.1 s is added,
    // giving 9600; mixing the suspended half second too would give 33600.
    EXPECT_EQ(sink_->framesWritten(), 4800u);
    ASSERT_TRUE(engine_->resume());
    run(0.1);
    EXPECT_EQ(sink_->framesWritten(), 9600u) << "the suspended time is not mixed afterwards";
    EXPECT_TRUE(engine_->isPlaying(handle));
    // The handle still plays here, so the release asked for during the suspension has not taken
    // effect; this call brings the count to 0.
    engine_->releaseSound(sound);
    EXPECT_EQ(engine_->soundCount(), 0);
    EXPECT_FALSE(engine_->isPlaying(handle)) << "a released sound stops its channels";
}

// Ids and handles count from 1, which leaves 0 free to mean failure. Ids 7, 3 and 5 were never
// handed out.
TEST_F(AudioMixerFixture, UnknownIdsAndBadFilesGiveNothing) {
    EXPECT_EQ(engine_->playWithVolume(0, false, 1.0f), 0);
    EXPECT_EQ(engine_->playWithVolume(7, false, 1.0f), 0);
    EXPECT_FALSE(engine_->isPlaying(0));
    EXPECT_EQ(engine_->createSound(dir_.file("missing.wav").c_str()), 0);
    ASSERT_TRUE(test::writeFile(dir_.file("bad.wav"), "RIFF\x10\0\0\0WAVEjunkjunk"));
    EXPECT_EQ(engine_->createSound(dir_.file("bad.wav").c_str()), 0);
    // Read straight after the failed load, before another call can log its own line.
    EXPECT_NE(engine_->lastLogLine().find("bad.wav"), std::string::npos);
    EXPECT_EQ(engine_->createStream(dir_.file("missing.ogg").c_str()), 0);
    EXPECT_EQ(engine_->getSoundLength(3), 0.0f);
    engine_->play(5, true, true, true, true);
    EXPECT_FALSE(engine_->isMusicPlaying());
    EXPECT_EQ(engine_->playingMusicId(), 0);
}

TEST(AudioEngineSetUp, NoDriverRunsSilentlyAndAnOutsideSystemIsLeftOpen) {
    test::TempDir dir;
    ASSERT_TRUE(test::writeFile(dir.file("a.wav"), test::makeSineWav(1000, 0.5)));
    {
        // With no sink the engine falls back to the silent output, yet sounds still load, get
        // handles and count as playing.
        AudioEngine engine(2048, AudioEngineOutput());
        int output = -1;
        engine.system()->getOutput(&output);
        EXPECT_EQ(output, AudioOutput::kNoSound);
        const int handle = engine.playWithVolume(engine.createSound(dir.file("a.wav").c_str()), false, 1.0f);
        EXPECT_EQ(handle, 1);
        EXPECT_TRUE(engine.isPlaying(handle));
    }
    NullAudioSink sink;
    ManualAudioClock clock;
    AudioSystem* system = nullptr;
    // A version other than kAudioEngineVersion is refused. The system must then be created and
    // initialised before an engine is built on it.
    ASSERT_EQ(AudioSystem::create(&system, 0x00010000, &sink, &clock), AudioResult::kVersion);
    ASSERT_EQ(AudioSystem::create(&system, kAudioEngineVersion, &sink, &clock), AudioResult::kOk);
    ASSERT_EQ(system->init(16, 0, nullptr), AudioResult::kOk);
    {
        // The scope ends the engine while system, sink and clock live on. No sink goes into out,
        // as the system already has one.
        AudioEngineOutput out;
        AudioEngine engine(system, 2048, out);
        EXPECT_TRUE(engine.externalSystem());
        engine.createChannelGroups();
        EXPECT_NE(engine.playWithVolume(engine.createSound(dir.file("a.wav").c_str()), true, 1.0f), 0);
        EXPECT_EQ(engine.soundCount(), 1);
    }
    // The engine released its sound; the system still works.
    int playing = -1;
    system->getChannelsPlaying(&playing);
    EXPECT_EQ(playing, 0);
    clock.advance(0.25);
    EXPECT_EQ(system->update(), AudioResult::kOk);
    // 0.25 s at 48000 Hz; the total also shows that nothing was written before this update.
    EXPECT_EQ(sink.framesWritten(), 12000u);
    // The test created this system, so it releases it, after the engine is gone.
    system->release();
}

TEST(AudioEngineGlobal, OneEngineAtATime) {
    // Holds only if no earlier test left a global engine behind.
    EXPECT_EQ(getAudioEngine(), nullptr);
    AudioEngine* first = createAudioEngine(2048, AudioEngineOutput());
    EXPECT_EQ(getAudioEngine(), first);
    EXPECT_FALSE(isMusicPlayingNow());
    destroyAudioEngine();
    EXPECT_EQ(getAudioEngine(), nullptr);
    // Destroying again with no engine left must do no harm.
    destroyAudioEngine();
}

TEST(AudioErrorStrings, EveryCodeHasAText) {
    EXPECT_STREQ(audioErrorString(AudioResult::kOk), "No errors.");
    EXPECT_STRNE(audioErrorString(AudioResult::kFileNotFound), audioErrorString(AudioResult::kFormat));
    // Compares the texts, not the pointers; 82 already lies past the table, while 5 has its own
    // entry.
    EXPECT_STREQ(audioErrorString(82), audioErrorString(1000)) << "codes above the table share one text";
    EXPECT_STRNE(audioErrorString(82), audioErrorString(5));
}

} // namespace
} // namespace ql
