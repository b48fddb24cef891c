#include "port/audio/AudioEngine.h"

namespace ql {

bool RecordingAudioEngine::setFileCallbacks(const AudioFileCallbacks& callbacks, int blockAlign) {
    if (!callbacks.open || !callbacks.close || !callbacks.read || !callbacks.seek || blockAlign <= 0) {
        return false;
    }
    callbacks_ = callbacks;
    blockAlign_ = blockAlign;
    return true;
}

std::vector<uint8_t> RecordingAudioEngine::loadSound(const char* name, uint32_t startPosition, bool* ok) {
    std::vector<uint8_t> bytes;
    *ok = false;
    if (!callbacks_.open) {
        return bytes;
    }
    uint32_t size = 0;
    void* handle = nullptr;
    int result = callbacks_.open(name, &size, &handle);
    calls_.push_back({"open", result, size});
    if (result != AudioResult::kOk || !handle) {
        return bytes;
    }
    *ok = true;
    if (startPosition != 0) {
        calls_.push_back({"seek", callbacks_.seek(handle, startPosition), startPosition});
    }
    std::vector<uint8_t> block(static_cast<size_t>(blockAlign_));
    for (;;) {
        uint32_t got = 0;
        result = callbacks_.read(handle, block.data(), static_cast<uint32_t>(block.size()), &got);
        calls_.push_back({"read", result, got});
        bytes.insert(bytes.end(), block.begin(), block.begin() + (got < block.size() ? got : block.size()));
        if (result != AudioResult::kOk || got == 0) {
            break;
        }
    }
    calls_.push_back({"close", callbacks_.close(handle), 0});
    return bytes;
}

} // namespace ql
