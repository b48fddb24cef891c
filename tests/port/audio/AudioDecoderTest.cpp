/*
 * Feeds whole, cut and damaged sound files to decodeAudio from memory and checks what comes back.
 * Good input must give the exact rate, channel count and frame count; bad input must give an error
 * text, the right result code and an emptied output. Inputs are either generated WAV data or files
 * read from the source tree, and both tests go through one helper that casts the string's bytes.
 */
#include "port/audio/AudioDecoder.h"

#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "TinyWav.h"
#include "port/audio/AudioTypes.h"

namespace ql {
namespace {

bool audioDecoderTestDecode(const std::string& bytes, DecodedAudio& out, std::string& error, int* result) {
    return decodeAudio(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out, error, result);
}

TEST(AudioDecoder, DecodesEachKindWhole) {
    struct Case {
        std::string name;
        std::string bytes;
        AudioFileKind kind;
        uint32_t rate;
        int channels;
        size_t frames;
    };
    std::vector<float> stereo;
    // Interleaved frames, left 0.25 and right -0.25: 200 samples make 100 stereo frames. The
    // opposite signs reveal swapped channels.
    for (int i = 0; i < 100; ++i) {
        stereo.push_back(0.25f);
        stereo.push_back(-0.25f);
    }
    // Frames count per channel: 0.5 s at 22050 Hz is 11025, and 2400 at 48000 Hz is 0.05 s.
    const Case cases[] = {
        {"mono wav", test::makeSineWav(440, 0.5, 22050), AudioFileKind::kWav, 22050, 1, 11025},
        {"stereo wav", test::makeWav(stereo, 2, 48000), AudioFileKind::kWav, 48000, 2, 100},
        {"sample ogg", test::readFile(test::sourcePath("content/sounds/theme.ogg")), AudioFileKind::kOggVorbis, 48000,
         2, 96000},
        {"seed flac", test::readFile(test::sourcePath("tests/fuzz/corpus/audio/tone.flac")), AudioFileKind::kFlac,
         48000, 1, 2400},
        {"seed ogg", test::readFile(test::sourcePath("tests/fuzz/corpus/audio/tone.ogg")), AudioFileKind::kOggVorbis,
         48000, 1, 2400},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.bytes.empty()) << c.name;
        EXPECT_EQ(detectAudioFileKind(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size()), c.kind);
        DecodedAudio out;
        std::string error;
        int result = -1;
        ASSERT_TRUE(audioDecoderTestDecode(c.bytes, out, error, &result)) << c.name << ": " << error;
        EXPECT_EQ(result, AudioResult::kOk);
        EXPECT_EQ(out.sampleRate, c.rate) << c.name;
        EXPECT_EQ(out.channels, c.channels) << c.name;
        EXPECT_EQ(out.frames, c.frames) << c.name;
        EXPECT_EQ(out.samples.size(), c.frames * static_cast<size_t>(c.channels)) << c.name;
    }
    // This call passes a null result pointer, which the decoder has to accept.
    DecodedAudio out;
    std::string error;
    ASSERT_TRUE(audioDecoderTestDecode(test::makeWav(stereo, 2, 48000), out, error, nullptr));
    EXPECT_NEAR(out.samples[0], 0.25f, 1e-4f);
    EXPECT_NEAR(out.samples[1], -0.25f, 1e-4f);
}

TEST(AudioDecoder, RefusesCutShortCorruptAndForeignFiles) {
    const std::string wav = test::makeSineWav(440, 0.1);
    const std::string ogg = test::readFile(test::sourcePath("tests/fuzz/corpus/audio/tone.ogg"));
    const std::string flac = test::readFile(test::sourcePath("tests/fuzz/corpus/audio/tone.flac"));
    // The cuts below need this length: size() - 40 is unsigned and would wrap on a short file, and
    // the 64 overwritten bytes must fit after the middle.
    ASSERT_GT(ogg.size(), 200u);
    ASSERT_GT(flac.size(), 200u);
    std::string oggBody = ogg;
    oggBody[oggBody.size() - 40] = static_cast<char>(oggBody[oggBody.size() - 40] ^ 0x5A); // checksum now wrong
    std::string flacBody = flac;
    for (size_t i = flacBody.size() / 2; i < flacBody.size() / 2 + 64; ++i) {
        flacBody[i] = static_cast<char>(0xFF);
    }
    struct Case {
        std::string name;
        std::string bytes;
        int result;
    };
    // kFormat is for bytes with no known magic, kFileBad for a known kind that is broken. A plain
    // WAV has 12 bytes of RIFF header, 24 of format chunk and 8 of data chunk header, so 36 bytes
    // end before the data chunk and 44 before the first sample. The first Ogg Vorbis page takes 27
    // + 1 + 30 = 58 bytes.
    const Case cases[] = {
        {"empty", "", AudioResult::kFormat},
        {"text", "hello, this is not a sound", AudioResult::kFormat},
        {"wav header only", wav.substr(0, 44), AudioResult::kFileBad},
        {"wav cut in its data", wav.substr(0, wav.size() / 2), AudioResult::kFileBad},
        {"wav cut in its header", wav.substr(0, 20), AudioResult::kFileBad},
        {"wav without data chunk", wav.substr(0, 36), AudioResult::kFileBad},
        {"ogg cut in a page", ogg.substr(0, ogg.size() - 10), AudioResult::kFileBad},
        {"ogg cut between pages", ogg.substr(0, 58), AudioResult::kFileBad},
        {"ogg with a damaged page", oggBody, AudioResult::kFileBad},
        {"ogg magic only", "OggS", AudioResult::kFileBad},
        {"flac cut", flac.substr(0, flac.size() / 2), AudioResult::kFileBad},
        {"flac damaged", flacBody, AudioResult::kFileBad},
        {"flac magic only", "fLaC", AudioResult::kFileBad},
    };
    for (const Case& c : cases) {
        DecodedAudio out;
        // A stale value, so the check for 0 below proves that a failed decode clears the output.
        out.frames = 99;
        std::string error;
        int result = -1;
        EXPECT_FALSE(audioDecoderTestDecode(c.bytes, out, error, &result)) << c.name;
        EXPECT_EQ(result, c.result) << c.name << ": " << error;
        EXPECT_FALSE(error.empty()) << c.name;
        EXPECT_EQ(out.frames, 0u) << c.name;
        EXPECT_TRUE(out.samples.empty()) << c.name;
    }
}

} // namespace
} // namespace ql
