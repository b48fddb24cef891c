#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Decodes a whole sound file held in memory into float samples: Ogg Vorbis (libvorbisfile), WAV and FLAC
// (libsndfile). The kind is told by the file's first bytes, not by its name.
//
// The bytes come from outside (bundled, packed or downloaded files), so every decoder stops with an error
// rather than reading past the data: a file cut short (a WAV data chunk longer than the file, a FLAC
// stream with fewer samples than its header says, an Ogg stream whose last page is incomplete or lacks
// its end mark), a corrupt one (bad Ogg pages, a damaged Vorbis packet), and a sound longer than
// kMaxDecodedSamples are refused. Files with more than two channels keep their first two.

namespace ql {

struct DecodedAudio {
    uint32_t sampleRate = 0;
    int channels = 0;          // 1 or 2
    size_t frames = 0;
    std::vector<float> samples; // frames x channels, interleaved
};

enum class AudioFileKind { kUnknown, kOggVorbis, kWav, kFlac };

// The kind the first bytes announce.
AudioFileKind detectAudioFileKind(const uint8_t* bytes, size_t size);

// About 23 minutes of 48 kHz stereo.
constexpr size_t kMaxDecodedSamples = size_t(1) << 27;

// True and `out` filled, or false with `error` saying why (and `out` empty). `result` (when not null)
// gets the engine result code: kFormat for an unknown kind, kFileBad for damaged or cut-short data,
// kMemory for a sound too long.
bool decodeAudio(const uint8_t* bytes, size_t size, DecodedAudio& out, std::string& error, int* result = nullptr);

} // namespace ql
