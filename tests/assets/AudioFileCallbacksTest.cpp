/*
 * Drives the audio engine's file callbacks, first through a recording engine and then by direct
 * calls. The engine loads a sound by opening it, reading blocks until one comes up short and
 * closing it, and its list of calls shows each step. The second test covers null names, null
 * handles and reads at the end of a file.
 */
#include "assets/AudioFileCallbacks.h"

#include <gtest/gtest.h>

#include <string>

#include "TestSupport.h"
#include "stream/OpenStream.h"

namespace ql {
namespace {

using test::TempDir;

// Neighbouring bytes differ (7, 38, 69 and so on, wrapping at 256), so a read that starts a few
// bytes off does not compare equal.
std::string fileBytes(size_t length) {
    std::string out(length, '\0');
    for (size_t i = 0; i < length; ++i) {
        out[i] = static_cast<char>(i * 31 + 7);
    }
    return out;
}

TEST(AudioFileCallbacks, TheEngineReadsSoundsThroughStreams) {
    TempDir dir;
    const std::string sound = fileBytes(5000);
    ASSERT_TRUE(test::writeFile(dir.file("a.ogg"), sound));
    RecordingAudioEngine engine;
    ASSERT_TRUE(installAudioFileCallbacks(engine));
    EXPECT_EQ(engine.blockAlign(), 2048);

    bool ok = false;
    std::vector<uint8_t> got = engine.loadSound(dir.file("a.ogg").c_str(), 0, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(std::string(got.begin(), got.end()), sound);
    EXPECT_EQ(engine.calls().front().value, 5000u); // the size open reported
    // 2048 + 2048 + 904: the last read is short and ends the file.
    EXPECT_EQ(engine.calls()[3].value, 904u);
    // Index 3 is the third read, since the open is call 0. The end is reported together with the
    // 904 bytes, not by an extra empty read.
    EXPECT_EQ(engine.calls()[3].result, AudioResult::kFileEof);
    EXPECT_EQ(engine.calls().back().result, AudioResult::kOk);

    engine.loadSound(dir.file("none.ogg").c_str(), 0, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(engine.calls().back().result, AudioResult::kFileNotFound);
}

TEST(AudioFileCallbacks, EdgeResults) {
    TempDir dir;
    ASSERT_TRUE(test::writeFile(dir.file("b.ogg"), fileBytes(3000)));
    void* handle = nullptr;
    uint32_t size = 0;
    // A null name is no error: the call succeeds and leaves the handle null.
    EXPECT_EQ(audioFileOpen(nullptr, &size, &handle), AudioResult::kOk);
    EXPECT_EQ(handle, nullptr);
    ASSERT_EQ(audioFileOpen(dir.file("b.ogg").c_str(), &size, &handle), AudioResult::kOk);
    EXPECT_EQ(size, 3000u);
    // 2048 asked at 100 before the end: 100 stored, end of file.
    EXPECT_EQ(audioFileSeek(handle, 2900), AudioResult::kOk);
    std::vector<uint8_t> buffer(2048);
    uint32_t got = 0;
    EXPECT_EQ(audioFileRead(handle, buffer.data(), 2048, &got), AudioResult::kFileEof);
    EXPECT_EQ(got, 100u);
    // The position is now at the end. Without a place to store the count, the read gives kOk and
    // not kFileEof.
    EXPECT_EQ(audioFileRead(handle, buffer.data(), 2048, nullptr), AudioResult::kOk);
    EXPECT_EQ(audioFileClose(handle), AudioResult::kOk);

    EXPECT_EQ(audioFileRead(nullptr, buffer.data(), 1, &got), AudioResult::kInvalidParam);
    EXPECT_EQ(audioFileSeek(nullptr, 0), AudioResult::kInvalidParam);
    EXPECT_EQ(audioFileClose(nullptr), AudioResult::kInvalidParam);
}

} // namespace
} // namespace ql
