/*
 * Loads a generated 5000-byte file through four callbacks and compares the engine's call log with
 * the expected order. The callbacks share one heap-allocated FakeFile through the opaque handle:
 * open creates it, seek and read move its position, and close deletes it, so a successful open
 * needs exactly one close.
 */
#include "port/audio/AudioEngine.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace ql {
namespace {

// A 5000-byte file served by hand-written callbacks.
struct FakeFile {
    uint32_t position = 0;
};
constexpr uint32_t kFakeSize = 5000;

int fakeOpen(const char* name, uint32_t* size, void** handle) {
    if (std::strcmp(name, "sound.ogg") != 0) {
        return AudioResult::kFileNotFound;
    }
    *size = kFakeSize;
    *handle = new FakeFile();
    return AudioResult::kOk;
}
int fakeClose(void* handle) {
    delete static_cast<FakeFile*>(handle);
    return AudioResult::kOk;
}
int fakeRead(void* handle, void* buffer, uint32_t size, uint32_t* got) {
    auto* file = static_cast<FakeFile*>(handle);
    // The unsigned subtraction is valid only while position is at most kFakeSize. At position
    // 3048, a 2048-byte request gets 1952 bytes.
    uint32_t n = kFakeSize - file->position < size ? kFakeSize - file->position : size;
    for (uint32_t i = 0; i < n; ++i) {
        static_cast<uint8_t*>(buffer)[i] = static_cast<uint8_t>(file->position + i);
    }
    file->position += n;
    *got = n;
    // A short read still delivers its bytes; a read that ends exactly at the file's end returns
    // kOk.
    return n < size ? AudioResult::kFileEof : AudioResult::kOk;
}
int fakeSeek(void* handle, uint32_t position) {
    static_cast<FakeFile*>(handle)->position = position;
    return AudioResult::kOk;
}

TEST(RecordingAudioEngine, LoadsInAlignedBlocksAndRecordsTheCalls) {
    RecordingAudioEngine engine;
    EXPECT_FALSE(engine.setFileCallbacks(AudioFileCallbacks{}, 2048));
    ASSERT_TRUE(engine.setFileCallbacks({fakeOpen, fakeClose, fakeRead, fakeSeek}, 2048));
    bool ok = false;
    std::vector<uint8_t> bytes = engine.loadSound("sound.ogg", 1000, &ok);
    ASSERT_TRUE(ok);
    // From offset 1000, 4000 bytes remain: one full 2048-byte block and a second read that yields
    // 1952 and the end-of-file result.
    ASSERT_EQ(bytes.size(), 4000u);
    EXPECT_EQ(bytes[0], static_cast<uint8_t>(1000));
    const std::string order[] = {"open", "seek", "read", "read", "close"};
    ASSERT_EQ(engine.calls().size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(engine.calls()[i].what, order[i]);
    }
    EXPECT_EQ(engine.calls()[3].result, AudioResult::kFileEof);
    EXPECT_EQ(engine.calls()[3].value, 4000u - 2048u);

    engine.loadSound("missing.ogg", 0, &ok);
    EXPECT_FALSE(ok);
    EXPECT_EQ(engine.calls().back().result, AudioResult::kFileNotFound);
}

} // namespace
} // namespace ql
