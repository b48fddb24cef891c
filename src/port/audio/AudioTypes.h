#pragma once

#include <cstdint>

// The audio engine's result codes, its error texts and its file callbacks: what the program and the mixer
// (AudioSystem.h) agree on.

namespace ql {

namespace AudioResult {
constexpr int kOk = 0;
constexpr int kChannelAlloc = 2;      // every channel plays something more important
constexpr int kFileBad = 13;          // the file is damaged or cut short
constexpr int kFileEof = 16;
constexpr int kFileNotFound = 18;
constexpr int kFormat = 19;           // not a sound file of a kind the engine decodes
constexpr int kInitialized = 29;      // the system was initialised already
constexpr int kInvalidHandle = 30;
constexpr int kInvalidParam = 31;
constexpr int kMemory = 38;
constexpr int kNotReady = 46;         // the system is not initialised (or is suspended)
constexpr int kOutputInit = 60;
constexpr int kVersion = 77;          // the caller was built for another engine version
constexpr int kLastCode = 81;
} // namespace AudioResult

// The engine version callers are built against (major.minor.patch as 0xMMMMmmpp).
constexpr uint32_t kAudioEngineVersion = 0x00020209;

// The text of a result code; codes without a text of their own get a general one.
const char* audioErrorString(int result);

// The engine's file callbacks. `handle` is whatever open stored; the engine passes it back.
struct AudioFileCallbacks {
    int (*open)(const char* name, uint32_t* fileSize, void** handle) = nullptr;
    int (*close)(void* handle) = nullptr;
    int (*read)(void* handle, void* buffer, uint32_t sizeBytes, uint32_t* bytesRead) = nullptr;
    int (*seek)(void* handle, uint32_t position) = nullptr;
};

// Whatever reads sound files through installed callbacks.
class AudioFileHost {
public:
    virtual ~AudioFileHost() = default;
    // Installs the file callbacks with the read block alignment. False when refused (a callback missing,
    // an alignment below 1).
    virtual bool setFileCallbacks(const AudioFileCallbacks& callbacks, int blockAlign) = 0;
};

} // namespace ql
