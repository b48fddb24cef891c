/*
 * Turns a whole Ogg Vorbis, WAV or FLAC file held in memory into interleaved float samples of one
 * or two channels. decodeAudio() picks the kind from the leading bytes and hands over to
 * libvorbisfile or libsndfile, which read through callbacks over one AudioDecoderMemory cursor.
 * Ogg and WAV files are walked for truncation before decoding, while FLAC is checked afterwards by
 * its frame count. A failure clears the output and sets the error text and, when asked for, a
 * result code.
 */
#include "port/audio/AudioDecoder.h"

#include <cstring>

#include <sndfile.h>
#include <vorbis/vorbisfile.h>

#include "port/audio/AudioTypes.h"

namespace ql {

namespace {

// Bytes 24 08 00 00 (hex) give 0x0824 = 2,084.
uint32_t audioDecoderLe32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

// The bytes being decoded, read by the libraries through their callbacks.
struct AudioDecoderMemory {
    // Borrowed: the array and this struct must outlive the library handle that reads through them.
    const uint8_t* bytes;
    size_t size;
    // Stays within 0..size; otherwise size - position in audioDecoderRead() would wrap to a huge
    // count.
    size_t position = 0;
};

size_t audioDecoderRead(AudioDecoderMemory& m, void* to, size_t want) {
    const size_t left = m.size - m.position;
    // Near the end the copy is short, then 0: with 100 bytes and position 90, a request for 64
    // gives 10.
    const size_t n = want < left ? want : left;
    if (n > 0) {
        std::memcpy(to, m.bytes + m.position, n);
        m.position += n;
    }
    return n;
}

// Sets the position as fseek would; false (position kept) outside 0..size.
bool audioDecoderSeek(AudioDecoderMemory& m, int64_t offset, int whence) {
    int64_t base = 0;
    if (whence == SEEK_CUR) {
        base = static_cast<int64_t>(m.position);
    } else if (whence == SEEK_END) {
        base = static_cast<int64_t>(m.size);
    } else if (whence != SEEK_SET) {
        return false;
    }
    const int64_t at = base + offset;
    // A position equal to size is allowed, as it is the end itself. With 100 bytes, SEEK_END and
    // -10 give 90, while SEEK_END and 1 is refused.
    if (at < 0 || at > static_cast<int64_t>(m.size)) {
        return false;
    }
    m.position = static_cast<size_t>(at);
    return true;
}

// Drops the samples gathered so far, so a decode that breaks midway leaves no partial sound. It
// always returns false, which lets callers return its result directly.
bool audioDecoderFail(DecodedAudio& out, std::string& error, int* result, int code, const char* text) {
    out = DecodedAudio();
    error = text;
    if (result != nullptr) {
        *result = code;
    }
    return false;
}

// Keeps the first two of `fileChannels` channels of n frames.
void audioDecoderAppend(DecodedAudio& out, const float* frames, size_t n, int fileChannels) {
    // Equal only for mono and stereo, whose frames go over unchanged. With 6 channels, frame 2
    // starts at index 12, and samples 12 and 13 are kept.
    if (fileChannels == out.channels) {
        out.samples.insert(out.samples.end(), frames, frames + n * static_cast<size_t>(fileChannels));
    } else {
        for (size_t f = 0; f < n; ++f) {
            out.samples.push_back(frames[f * static_cast<size_t>(fileChannels)]);
            out.samples.push_back(frames[f * static_cast<size_t>(fileChannels) + 1]);
        }
    }
    out.frames += n;
}

// Walks the Ogg pages: each must be whole, and the last must carry the end-of-stream mark. A file cut
// anywhere fails this, where the Vorbis decoder would quietly give what came before the cut.
bool oggPagesAreWhole(const uint8_t* bytes, size_t size) {
    size_t at = 0;
    bool lastWasEnd = false;
    while (at < size) {
        // An Ogg page header has 27 fixed bytes: the mark, a version of 0 at offset 4, flags at 5
        // and the segment count at 26. Stray bytes after the last page fail here as well.
        if (size - at < 27 || std::memcmp(bytes + at, "OggS", 4) != 0 || bytes[at + 4] != 0) {
            return false;
        }
        const size_t segments = bytes[at + 26];
        if (size - at - 27 < segments) {
            return false;
        }
        // The segment table gives the body length: segments of 255 and 10 make 265, so the page
        // has 27 + 2 + 265 = 294 bytes.
        size_t body = 0;
        for (size_t i = 0; i < segments; ++i) {
            body += bytes[at + 27 + i];
        }
        const size_t pageBytes = 27 + segments + body;
        if (size - at < pageBytes) {
            return false;
        }
        // Overwritten by each page, so the last one decides. Empty input never sets it and fails.
        lastWasEnd = (bytes[at + 5] & 0x04) != 0;
        at += pageBytes;
    }
    return lastWasEnd;
}

size_t vorbisMemoryRead(void* to, size_t size, size_t count, void* source) {
    // Works as fread does: the result counts items, so the bytes are divided by size, which must
    // not be 0.
    if (size == 0) {
        return 0;
    }
    return audioDecoderRead(*static_cast<AudioDecoderMemory*>(source), to, size * count) / size;
}

int vorbisMemorySeek(void* source, ogg_int64_t offset, int whence) {
    return audioDecoderSeek(*static_cast<AudioDecoderMemory*>(source), offset, whence) ? 0 : -1;
}

long vorbisMemoryTell(void* source) { return static_cast<long>(static_cast<AudioDecoderMemory*>(source)->position); }

bool decodeOggVorbis(const uint8_t* bytes, size_t size, DecodedAudio& out, std::string& error, int* result) {
    if (!oggPagesAreWhole(bytes, size)) {
        return audioDecoderFail(out, error, result, AudioResult::kFileBad,
                                "Ogg file: a page is cut short or damaged, or the stream has no end");
    }
    AudioDecoderMemory memory{bytes, size};
    OggVorbis_File file;
    // There is no close callback, as the memory is not the library's to free. ov_clear() still has
    // to run on each exit after a successful open.
    const ov_callbacks callbacks{&vorbisMemoryRead, &vorbisMemorySeek, nullptr, &vorbisMemoryTell};
    if (ov_open_callbacks(&memory, &file, nullptr, 0, callbacks) != 0) {
        return audioDecoderFail(out, error, result, AudioResult::kFileBad, "Ogg file: not a readable Vorbis stream");
    }
    const vorbis_info* info = ov_info(&file, -1);
    if (info == nullptr || info->channels < 1 || info->rate < 1 || info->rate > 384000) {
        ov_clear(&file);
        return audioDecoderFail(out, error, result, AudioResult::kFileBad, "Ogg file: bad channel count or rate");
    }
    const int channels = info->channels;
    out.sampleRate = static_cast<uint32_t>(info->rate);
    out.channels = channels >= 2 ? 2 : 1;
    std::vector<float> frame(static_cast<size_t>(channels) * 4096);
    for (;;) {
        float** pcm = nullptr;
        int link = 0;
        const long got = ov_read_float(&file, &pcm, 4096, &link);
        if (got == 0) {
            break;
        }
        // libvorbisfile reports a gap in the data as a negative value and could read on; here the
        // file is refused.
        if (got < 0) {
            ov_clear(&file);
            return audioDecoderFail(out, error, result, AudioResult::kFileBad, "Ogg file: a damaged Vorbis packet");
        }
        // An Ogg file may chain several streams, and link tells which one these samples came from.
        // The output has one rate and the frame buffer one channel count, so each stream must
        // match the first.
        const vorbis_info* now = ov_info(&file, link);
        if (now == nullptr || now->channels != channels || now->rate != info->rate) {
            ov_clear(&file);
            return audioDecoderFail(out, error, result, AudioResult::kFileBad,
                                    "Ogg file: its streams change the channel count or rate");
        }
        const size_t n = static_cast<size_t>(got);
        // Checked before appending, in output samples: 1,000 frames held and 4,096 new ones in
        // stereo make 10,192.
        if ((out.frames + n) * static_cast<size_t>(out.channels) > kMaxDecodedSamples) {
            ov_clear(&file);
            return audioDecoderFail(out, error, result, AudioResult::kMemory, "Ogg file: the sound is too long");
        }
        for (size_t f = 0; f < n; ++f) {
            for (int c = 0; c < channels; ++c) {
                // libvorbisfile gives one array per channel, while audioDecoderAppend() expects
                // interleaved frames: in stereo, frame 3 of channel 1 lands at index 7.
                frame[f * static_cast<size_t>(channels) + static_cast<size_t>(c)] = pcm[c][f];
            }
        }
        audioDecoderAppend(out, frame.data(), n, channels);
    }
    ov_clear(&file);
    return true;
}

sf_count_t sndfileMemoryLength(void* source) { return static_cast<sf_count_t>(static_cast<AudioDecoderMemory*>(source)->size); }

// libsndfile expects the new position back, not the 0 that vorbisMemorySeek() returns.
sf_count_t sndfileMemorySeek(sf_count_t offset, int whence, void* source) {
    AudioDecoderMemory& m = *static_cast<AudioDecoderMemory*>(source);
    if (!audioDecoderSeek(m, offset, whence)) {
        return -1;
    }
    return static_cast<sf_count_t>(m.position);
}

sf_count_t sndfileMemoryRead(void* to, sf_count_t count, void* source) {
    // Tested before the cast to size_t, which would turn a negative count into a huge one.
    if (count <= 0) {
        return 0;
    }
    return static_cast<sf_count_t>(
        audioDecoderRead(*static_cast<AudioDecoderMemory*>(source), to, static_cast<size_t>(count)));
}

sf_count_t sndfileMemoryWrite(const void*, sf_count_t, void*) { return 0; }

sf_count_t sndfileMemoryTell(void* source) {
    return static_cast<sf_count_t>(static_cast<AudioDecoderMemory*>(source)->position);
}

// A RIFF WAVE file whose data chunk claims more bytes than the file holds is cut short (libsndfile
// would shorten it quietly). An unknown or streaming size (0 or 0xFFFFFFFF) is taken as "to the end".
bool wavDataIsWhole(const uint8_t* bytes, size_t size) {
    if (size < 12) {
        return false;
    }
    size_t at = 12;
    // Chunks follow the 12-byte RIFF header, each with a 4-byte name and a 4-byte size. at never
    // passes size, because each step is checked before it is taken.
    while (size - at >= 8) {
        const uint32_t chunkBytes = audioDecoderLe32(bytes + at + 4);
        if (std::memcmp(bytes + at, "data", 4) == 0) {
            // With the data chunk at offset 36 of a 1,044-byte file, 1,000 bytes remain after its
            // header: a claim of 1,000 passes and 1,001 fails.
            return chunkBytes == 0 || chunkBytes == 0xFFFFFFFFu || chunkBytes <= size - at - 8;
        }
        // Chunks are padded to an even length: one of 7 bytes takes 8, so at moves on by 16.
        const size_t next = static_cast<size_t>(chunkBytes) + (chunkBytes & 1u);
        if (next > size - at - 8) {
            return false;
        }
        at += 8 + next;
    }
    return false;
}

bool decodeWithSndfile(const uint8_t* bytes, size_t size, AudioFileKind kind, DecodedAudio& out, std::string& error,
                       int* result) {
    const char* what = kind == AudioFileKind::kWav ? "WAV file" : "FLAC file";
    if (kind == AudioFileKind::kWav && !wavDataIsWhole(bytes, size)) {
        return audioDecoderFail(out, error, result, AudioResult::kFileBad,
                                "WAV file: its data is cut short or it has no data chunk");
    }
    AudioDecoderMemory memory{bytes, size};
    SF_VIRTUAL_IO io{&sndfileMemoryLength, &sndfileMemorySeek, &sndfileMemoryRead, &sndfileMemoryWrite,
                     &sndfileMemoryTell};
    SF_INFO info{};
    SNDFILE* file = sf_open_virtual(&io, SFM_READ, &info, &memory);
    if (file == nullptr) {
        // A failed open leaves no handle to ask; sf_strerror(nullptr) gives the reason.
        error = std::string(what) + ": " + sf_strerror(nullptr);
        out = DecodedAudio();
        if (result != nullptr) {
            *result = AudioResult::kFileBad;
        }
        return false;
    }
    // The mask drops the sample encoding and leaves the container type. WAVEX is the extensible
    // WAV header, so it counts as WAV.
    const int format = info.format & SF_FORMAT_TYPEMASK;
    const bool kindMatches = kind == AudioFileKind::kWav ? (format == SF_FORMAT_WAV || format == SF_FORMAT_WAVEX)
                                                         : format == SF_FORMAT_FLAC;
    if (!kindMatches || info.channels < 1 || info.channels > 64 || info.samplerate < 1 || info.samplerate > 384000) {
        sf_close(file);
        return audioDecoderFail(out, error, result, AudioResult::kFileBad,
                                kind == AudioFileKind::kWav ? "WAV file: bad format, channel count or rate"
                                                            : "FLAC file: bad format, channel count or rate");
    }
    const int channels = info.channels;
    out.sampleRate = static_cast<uint32_t>(info.samplerate);
    out.channels = channels >= 2 ? 2 : 1;
    std::vector<float> chunk(static_cast<size_t>(channels) * 4096);
    for (;;) {
        const sf_count_t got = sf_readf_float(file, chunk.data(), 4096);
        // 0 may mean the end or an error; sf_error() tells them apart and must be asked before
        // sf_close() frees the handle.
        if (got <= 0) {
            break;
        }
        const size_t n = static_cast<size_t>(got);
        if ((out.frames + n) * static_cast<size_t>(out.channels) > kMaxDecodedSamples) {
            sf_close(file);
            return audioDecoderFail(out, error, result, AudioResult::kMemory,
                                    kind == AudioFileKind::kWav ? "WAV file: the sound is too long"
                                                                : "FLAC file: the sound is too long");
        }
        audioDecoderAppend(out, chunk.data(), n, channels);
    }
    const int failure = sf_error(file);
    sf_close(file);
    // FLAC headers tell the sample count (0: not told); fewer decoded samples mean a cut or damaged file.
    const bool shortFlac = kind == AudioFileKind::kFlac && info.frames > 0 &&
                           out.frames < static_cast<size_t>(info.frames);
    // A FLAC header of 48,000 frames with 47,000 decoded is refused.
    if (failure != SF_ERR_NO_ERROR || shortFlac) {
        return audioDecoderFail(out, error, result, AudioResult::kFileBad,
                                kind == AudioFileKind::kWav ? "WAV file: damaged sample data"
                                                            : "FLAC file: damaged or cut short");
    }
    return true;
}

} // namespace

AudioFileKind detectAudioFileKind(const uint8_t* bytes, size_t size) {
    // The size is tested first, so memcmp() never reads past a short input. The Ogg mark names
    // only the container; another codec inside is refused when decodeOggVorbis() opens it.
    if (size >= 4 && std::memcmp(bytes, "OggS", 4) == 0) {
        return AudioFileKind::kOggVorbis;
    }
    // RIFF also holds other formats, so the tag at offset 8 is needed too.
    if (size >= 12 && std::memcmp(bytes, "RIFF", 4) == 0 && std::memcmp(bytes + 8, "WAVE", 4) == 0) {
        return AudioFileKind::kWav;
    }
    if (size >= 4 && std::memcmp(bytes, "fLaC", 4) == 0) {
        return AudioFileKind::kFlac;
    }
    return AudioFileKind::kUnknown;
}

bool decodeAudio(const uint8_t* bytes, size_t size, DecodedAudio& out, std::string& error, int* result) {
    out = DecodedAudio();
    error.clear();
    if (result != nullptr) {
        *result = AudioResult::kOk;
    }
    // Null bytes with a size of 0 pass this check and end as an unknown format.
    if (bytes == nullptr && size != 0) {
        return audioDecoderFail(out, error, result, AudioResult::kInvalidParam, "no bytes");
    }
    bool ok = false;
    switch (detectAudioFileKind(bytes, size)) {
    case AudioFileKind::kOggVorbis: ok = decodeOggVorbis(bytes, size, out, error, result); break;
    case AudioFileKind::kWav: ok = decodeWithSndfile(bytes, size, AudioFileKind::kWav, out, error, result); break;
    case AudioFileKind::kFlac: ok = decodeWithSndfile(bytes, size, AudioFileKind::kFlac, out, error, result); break;
    case AudioFileKind::kUnknown:
        return audioDecoderFail(out, error, result, AudioResult::kFormat, "not an Ogg Vorbis, WAV or FLAC file");
    }
    // A well-formed file without a single frame is an error too.
    if (ok && out.frames == 0) {
        return audioDecoderFail(out, error, result, AudioResult::kFileBad, "the file holds no samples");
    }
    return ok;
}

} // namespace ql
