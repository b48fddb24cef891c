// Feeds the input to the connection's frame reader in pieces whose sizes come from the input itself, then
// decodes every whole frame's body as the message its type names (as the connection does after opening a
// body). Checks: the reader never hands out a body past what was fed, refuses what it must refuse, and no
// decoder reads outside its body.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"
#include "net/FrameCodec.h"
#include "net/MessageFactory.h"

namespace {

using ql::fuzz::check;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ql::fuzz::silenceStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ql;
    if (size < 1) {
        return 0;
    }
    const size_t piece = static_cast<size_t>(data[0] % 97) + 1;
    FrameReader reader(1 << 16);
    const MessageFactory factory(0);
    size_t fed = 0;
    size_t consumed = 0;
    for (size_t at = 1; at < size; at += piece) {
        const size_t n = std::min(piece, size - at);
        reader.feed(data + at, n);
        fed += n;
        FrameHeader header;
        uint8_t* body = nullptr;
        while (reader.next(header, body)) {
            check(header.length >= 0 && header.length <= (1 << 16));
            consumed += static_cast<size_t>(kFrameHeaderBytes + header.length);
            check(consumed <= fed);
            MessagePtr message = factory.createMessage(header.type);
            if (message != nullptr) {
                message->setBody(reinterpret_cast<const char*>(body), header.length);
                message->decode();
                message->stream().reset();
                message->encode(); // what was decoded can be written again
            }
        }
        if (reader.hasFailed()) {
            check(!reader.failureReason().isEmpty());
            break;
        }
    }
    return 0;
}
