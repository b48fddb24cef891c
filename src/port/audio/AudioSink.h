#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// Where the mixer's output goes, and the clock that says how much of it is due.
//
// The mixer produces float stereo frames (left, right interleaved) at 48 kHz and hands each mixed block to
// its sink. A sink of a real device (a window's audio device) implements AudioSink; the null sink drops
// the frames, the WAV sink writes them to a file. The clock tells the mixer how many seconds of sound
// are due since it started: the steady clock follows wall time, a manual clock moves only when told (the
// game's frame time, or a test's steps).

namespace ql {

class AudioSink {
public:
    virtual ~AudioSink() = default;
    // `frames` stereo frames (2 x frames floats, nominally -1..1). Called on the thread that runs the
    // mixer's update, with the mixer's lock held: a sink must not call back into the mixer.
    virtual void write(const float* stereoFrames, size_t frames) = 0;
};

class NullAudioSink final : public AudioSink {
public:
    void write(const float* /*stereoFrames*/, size_t frames) override { frames_ += frames; }
    uint64_t framesWritten() const { return frames_; }

private:
    uint64_t frames_ = 0;
};

// A 16-bit PCM stereo WAV file. The header's sizes are brought up to date by flush and close (and the
// destructor), so the file is valid after each of them. Samples beyond -1..1 are clipped.
class WavFileAudioSink final : public AudioSink {
public:
    explicit WavFileAudioSink(const std::string& path, uint32_t sampleRate = 48000);
    ~WavFileAudioSink() override;
    WavFileAudioSink(const WavFileAudioSink&) = delete;
    WavFileAudioSink& operator=(const WavFileAudioSink&) = delete;

    bool isOpen() const { return file_ != nullptr; }
    void write(const float* stereoFrames, size_t frames) override;
    // Writes the header's sizes; false when the file is not open or a write failed.
    bool flush();
    bool close();
    uint64_t framesWritten() const { return frames_; }
    // Whether a write failed (disk full): the file then holds what was written before.
    bool hasFailed() const { return failed_; }

private:
    bool writeHeader();

    std::FILE* file_ = nullptr;
    uint32_t sampleRate_;
    uint64_t frames_ = 0;
    bool failed_ = false;
};

class AudioClock {
public:
    virtual ~AudioClock() = default;
    // Seconds since the clock's start; never decreases.
    virtual double seconds() const = 0;
};

class ManualAudioClock final : public AudioClock {
public:
    double seconds() const override { return seconds_; }
    // Moves the clock on; a negative step does nothing.
    void advance(double seconds) {
        if (seconds > 0.0) {
            seconds_ += seconds;
        }
    }

private:
    double seconds_ = 0.0;
};

class SteadyAudioClock final : public AudioClock {
public:
    SteadyAudioClock();
    double seconds() const override;

private:
    int64_t startNanoseconds_;
};

} // namespace ql
