/*
 * Packs float samples into a 44-byte header plus little-endian 16-bit data, and can generate a
 * mono sine as the input.
 */
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

// Builds small 16-bit PCM WAV files in memory for audio tests.

namespace ql::test {

inline void wavPut(std::string& out, uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    }
}

// samples: frames x channels interleaved, -1..1.
inline std::string makeWav(const std::vector<float>& samples, int channels, uint32_t rate) {
    std::string out = "RIFF";
    const auto dataBytes = static_cast<uint32_t>(samples.size() * 2);
    // The RIFF size leaves out its own first 8 bytes: 4 for WAVE, 24 for the format chunk and 8
    // for the data chunk's header make 36.
    wavPut(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    wavPut(out, 16, 4);
    wavPut(out, 1, 2);
    wavPut(out, static_cast<uint32_t>(channels), 2);
    wavPut(out, rate, 4);
    // Bytes per second, then bytes per frame: 48000 Hz mono gives 96000 and 2.
    wavPut(out, rate * static_cast<uint32_t>(channels) * 2, 4);
    wavPut(out, static_cast<uint32_t>(channels) * 2, 2);
    wavPut(out, 16, 2);
    out += "data";
    wavPut(out, dataBytes, 4);
    for (float s : samples) {
        // Clamping comes before scaling so that loud samples saturate instead of wrapping; 0.5
        // becomes 16384 and -1 becomes -32767.
        const long v = std::lround((s > 1.0f ? 1.0f : (s < -1.0f ? -1.0f : s)) * 32767.0f);
        wavPut(out, static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(v))), 2);
    }
    return out;
}

// A mono sine of `hz` at `amplitude` for `seconds`.
inline std::vector<float> sineSamples(double hz, double seconds, uint32_t rate, float amplitude) {
    // A fractional frame count is cut off, so the tone may end slightly short of the requested
    // time.
    std::vector<float> out(static_cast<size_t>(seconds * rate));
    for (size_t i = 0; i < out.size(); ++i) {
        out[i] = amplitude * static_cast<float>(std::sin(2.0 * M_PI * hz * static_cast<double>(i) / rate));
    }
    return out;
}

inline std::string makeSineWav(double hz, double seconds, uint32_t rate = 48000, float amplitude = 0.5f) {
    return makeWav(sineSamples(hz, seconds, rate, amplitude), 1, rate);
}

} // namespace ql::test
