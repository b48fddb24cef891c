#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The audio engine as the program sees it: for now the part through which the engine reads its sound
// files (file callbacks that the program installs). Results are the engine's result codes.

namespace ql {

namespace AudioResult {
constexpr int kOk = 0;
constexpr int kFileEof = 16;
constexpr int kFileNotFound = 18;
constexpr int kInvalidParam = 31;
} // namespace AudioResult

// The engine's file callbacks. `handle` is whatever open stored; the engine passes it back.
struct AudioFileCallbacks {
    int (*open)(const char* name, uint32_t* fileSize, void** handle) = nullptr;
    int (*close)(void* handle) = nullptr;
    int (*read)(void* handle, void* buffer, uint32_t sizeBytes, uint32_t* bytesRead) = nullptr;
    int (*seek)(void* handle, uint32_t position) = nullptr;
};

class AudioEngine {
public:
    virtual ~AudioEngine() = default;
    // Installs the file callbacks with the engine's read block alignment. False when the engine refuses.
    virtual bool setFileCallbacks(const AudioFileCallbacks& callbacks, int blockAlign) = 0;
};

// Keeps the installed callbacks and plays the engine's part over them: opening a sound reads it in
// block-aligned pieces, as the engine does. Every callback call is recorded.
class RecordingAudioEngine final : public AudioEngine {
public:
    struct Call {
        std::string what; // "open", "read", "seek", "close"
        int result = 0;
        uint32_t value = 0; // open: file size; read: bytes read; seek: position
    };

    bool setFileCallbacks(const AudioFileCallbacks& callbacks, int blockAlign) override;

    // Opens `name` through the callbacks, reads it whole in blockAlign pieces (after seeking to
    // `startPosition`), closes it, and returns the bytes; `ok` false when open failed.
    std::vector<uint8_t> loadSound(const char* name, uint32_t startPosition, bool* ok);

    const AudioFileCallbacks& callbacks() const { return callbacks_; }
    int blockAlign() const { return blockAlign_; }
    const std::vector<Call>& calls() const { return calls_; }

private:
    AudioFileCallbacks callbacks_;
    int blockAlign_ = 0;
    std::vector<Call> calls_;
};

} // namespace ql
