// Feeds the input to the live-tuning client's frame reader in pieces whose sizes come from the input
// itself, then reads every whole frame as the client does: an update (id, separator, value) written into
// a value of each kind, or an inbox text. Checks: no frame is longer than the cap, the reader never hands
// out more bytes than were fed, and once it refuses a frame it stays refused.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "data/TweakClient.h"

namespace {

void tweakFuzzCheck(bool condition) {
    if (!condition) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ql::fuzz::quietLogging();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ql;
    if (size < 1) {
        return 0;
    }
    const size_t piece = static_cast<size_t>(data[0] % 61) + 1;
    TweakFrameReader reader;
    std::vector<std::string> frames;
    size_t fed = 0;
    size_t handedOut = 0;
    bool refused = false;
    for (size_t at = 1; at < size; at += piece) {
        const size_t n = std::min(piece, size - at);
        const bool fine = reader.feed(data + at, n, frames);
        fed += n;
        tweakFuzzCheck(!(refused && fine));
        refused = refused || !fine;
    }
    int32_t number = 0;
    float decimal = 0.0f;
    bool flag = false;
    String text;
    void* addresses[] = {&number, &decimal, &flag, &text, &number, &flag};
    for (const std::string& frame : frames) {
        tweakFuzzCheck(frame.size() <= TweakFrameReader::kMaxFrameBytes);
        handedOut += frame.size() + 4;
        int32_t id = 0;
        std::string value;
        if (!parseTweakUpdate(frame, id, value)) {
            continue;
        }
        TweakValue target;
        target.kind = static_cast<TweakValueKind>(static_cast<uint32_t>(id) % 6);
        target.address = addresses[static_cast<uint32_t>(id) % 6];
        target.apply(value);
        (void)target.currentText();
    }
    tweakFuzzCheck(handedOut + reader.pendingBytes() <= fed);
    return 0;
}
