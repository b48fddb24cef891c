// The datagram reader: the input as a message record (both factories), then as a sealed payload opened by
// a fixed datagram cipher, then as a sequenced channel payload (delivered to a channel without a listener).
// Nothing reads outside the input; a random payload never opens.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "FuzzSupport.h"
#include "net/MessageFactory.h"
#include "net/SequencedChannel.h"
#include "net/UdpSocket.h"
#include "net/WideSequencedChannel.h"

namespace {

using ql::fuzz::check;

struct NetDatagramFuzzSink final : ql::SequencedDatagramSink {
    bool sendPayload(const uint8_t*, int32_t length) override { return length <= ql::kSequencedPayloadBytes; }
    bool sendFixedSize() override { return true; }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ql::fuzz::silenceStandardOutput();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace ql;
    if (size > 4096) {
        return 0;
    }
    const auto length = static_cast<int32_t>(size);
    for (int mode = 0; mode < 2; ++mode) {
        const MessageFactory factory(mode);
        MessagePtr result;
        if (readDatagramMessage(result, data, length, factory)) {
            check(result != nullptr);
            result->stream().reset();
            result->encode();
        }
    }
    static const uint8_t kSettings[80] = {1, 2, 3};
    DatagramCipher cipher(kSettings, kSettings + 32);
    uint8_t out[4096];
    const int opened = cipher.decrypt(data, out, length);
    check(opened != 0 || (size >= 8 && size <= 8 + DatagramCipher::kMaxPlainBytes));

    const MessageFactory all;
    SequencedPayload payload;
    if (readSequencedPayload(data, length, all, payload)) {
        check(length <= kSequencedPayloadBytes);
        NetDatagramFuzzSink sink;
        SequencedChannel channel(sink, all, false);
        channel.process(std::move(payload), 0.0f, nullptr);
    }
    WidePayload wide;
    if (readWidePayload(data, length, all, wide)) {
        check(length <= kWidePayloadBytes);
        NetDatagramFuzzSink sink;
        WideSequencedChannel channel(sink, all, false);
        channel.process(std::move(wide), 0.0f, nullptr);
    }
    return 0;
}
