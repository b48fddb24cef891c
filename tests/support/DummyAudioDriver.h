// Points SDL at its dummy audio driver for a scope: a device that takes frames at its own pace without sound
// hardware. The environment's own choice comes back when the scope ends.
#pragma once

#include <cstdlib>
#include <string>

namespace ql::test {

class DummyAudioDriver {
public:
    DummyAudioDriver() {
        const char* saved = std::getenv("SDL_AUDIODRIVER");
        hadDriver_ = saved != nullptr;
        savedDriver_ = saved != nullptr ? saved : "";
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    ~DummyAudioDriver() {
        if (hadDriver_) {
            ::setenv("SDL_AUDIODRIVER", savedDriver_.c_str(), 1);
        } else {
            ::unsetenv("SDL_AUDIODRIVER");
        }
    }
    DummyAudioDriver(const DummyAudioDriver&) = delete;
    DummyAudioDriver& operator=(const DummyAudioDriver&) = delete;

private:
    bool hadDriver_ = false;
    std::string savedDriver_;
};

} // namespace ql::test
