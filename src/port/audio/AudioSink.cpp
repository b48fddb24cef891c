/*
 * Turns float stereo blocks into a 16-bit WAV file, and reads the monotonic clock as seconds since
 * construction. The constructor puts down a header with zero sizes, write appends converted
 * samples behind it, and flush or close rewrites the header from the frame count. A null file
 * pointer marks the sink as closed, and a short data write sets a flag that makes later writes do
 * nothing.
 */
#include "port/audio/AudioSink.h"

#include <chrono>
#include <cmath>

namespace ql {

namespace {

// Writes v as little-endian bytes.
void wavSinkPut(uint8_t* at, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        at[i] = static_cast<uint8_t>(v >> (8 * i));
    }
}

constexpr size_t kWavSinkHeaderBytes = 44;
constexpr size_t kWavSinkChunkFrames = 1024;

} // namespace

WavFileAudioSink::WavFileAudioSink(const std::string& path, uint32_t sampleRate) : sampleRate_(sampleRate) {
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ != nullptr && !writeHeader()) {
        std::fclose(file_);
        file_ = nullptr;
    }
}

WavFileAudioSink::~WavFileAudioSink() { close(); }

bool WavFileAudioSink::writeHeader() {
    // Sizes above 4 GiB cannot be told in a RIFF header: they stay at the largest value.
    const uint64_t dataBytes64 = frames_ * 4;
    // The RIFF size counts 36 header bytes on top of the data, so the cap keeps that sum within 32
    // bits. 48000 frames give 192000 data bytes and a RIFF size of 192036.
    const uint32_t dataBytes = dataBytes64 > 0xFFFFFFFFull - 36 ? 0xFFFFFFFFu - 36 : static_cast<uint32_t>(dataBytes64);
    uint8_t header[kWavSinkHeaderBytes] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    wavSinkPut(header + 4, dataBytes + 36, 4);
    wavSinkPut(header + 16, 16, 4);             // fmt chunk size
    wavSinkPut(header + 20, 1, 2);              // PCM
    wavSinkPut(header + 22, 2, 2);              // channels
    wavSinkPut(header + 24, sampleRate_, 4);
    wavSinkPut(header + 28, sampleRate_ * 4, 4); // bytes per second
    wavSinkPut(header + 32, 4, 2);              // block align
    wavSinkPut(header + 34, 16, 2);             // bits
    header[36] = 'd';
    header[37] = 'a';
    header[38] = 't';
    header[39] = 'a';
    wavSinkPut(header + 40, dataBytes, 4);
    if (std::fseek(file_, 0, SEEK_SET) != 0 || std::fwrite(header, 1, sizeof header, file_) != sizeof header) {
        return false;
    }
    // Back to the end, so that the next write appends samples instead of overwriting them from
    // byte 44.
    return std::fseek(file_, 0, SEEK_END) == 0;
}

void WavFileAudioSink::write(const float* stereoFrames, size_t frames) {
    if (file_ == nullptr || failed_) {
        return;
    }
    uint8_t chunk[kWavSinkChunkFrames * 4];
    while (frames > 0) {
        const size_t n = frames < kWavSinkChunkFrames ? frames : kWavSinkChunkFrames;
        for (size_t i = 0; i < n * 2; ++i) {
            float s = stereoFrames[i];
            s = s > 1.0f ? 1.0f : (s < -1.0f ? -1.0f : s);
            // NaN fails both comparisons above and passes the clamp unchanged, so it is replaced
            // before lrint.
            if (std::isnan(s)) {
                s = 0.0f;
            }
            // 1.0 becomes 32767 and -1.0 becomes -32767, so a clamped sample fits in 16 bits.
            const auto v = static_cast<int16_t>(std::lrint(s * 32767.0f));
            wavSinkPut(chunk + i * 2, static_cast<uint16_t>(v), 2);
        }
        if (std::fwrite(chunk, 4, n, file_) != n) {
            failed_ = true;
            return;
        }
        frames_ += n;
        frames -= n;
        stereoFrames += n * 2;
    }
}

bool WavFileAudioSink::flush() {
    if (file_ == nullptr) {
        return false;
    }
    return writeHeader() && std::fflush(file_) == 0 && !failed_;
}

bool WavFileAudioSink::close() {
    if (file_ == nullptr) {
        return false;
    }
    // The header can only be rewritten while the file is open. fclose runs even if that fails, so
    // the handle is released either way.
    const bool ok = flush();
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    return ok && closed;
}

SteadyAudioClock::SteadyAudioClock()
    : startNanoseconds_(std::chrono::duration_cast<std::chrono::nanoseconds>(
                            std::chrono::steady_clock::now().time_since_epoch())
                            .count()) {}

double SteadyAudioClock::seconds() const {
    const int64_t now =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    return static_cast<double>(now - startNanoseconds_) * 1e-9;
}

} // namespace ql
