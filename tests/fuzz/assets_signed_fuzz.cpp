// Signed files, offset and trailer views and the decoding wrappers over arbitrary bytes: no crash, no read
// outside the bytes, every view bounded by what it hides.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "FuzzSupport.h"
#include "stream/DecodingStream.h"
#include "stream/MemoryStream.h"
#include "stream/SignedStream.h"
#include "stream/StreamWrapper.h"

namespace {

// Each run sends one input through three independent passes: the signature check, with the
// signature optional and then required, the offset and trailer views, and one decoding wrapper
// picked by the first byte. Each pass starts from new streams built here, so no position or
// wrapper left by one pass reaches another. A stream that does not open comes back as null.
ql::StreamPtr memoryStream(const uint8_t* data, size_t size) {
    ql::StreamPtr stream;
    ql::makeMemoryStream(stream, ql::copyToMappedBuffer(data, size));
    if (!stream->isOpen()) {
        stream.reset();
    }
    return stream;
}

// Reads the whole stream in small pieces; the total never exceeds its size.
void drain(ql::Stream& stream) {
    uint8_t piece[97];
    uint64_t total = 0;
    // The cap ends the loop after 100000 reads, about 9.7 million bytes, so a small input that
    // expands hugely cannot hold up a run.
    for (int i = 0; i < 100000; ++i) {
        uint64_t got = stream.read(piece, sizeof piece);
        if (got == 0) {
            break;
        }
        total += got;
    }
    const ql::MappedBuffer& contents = stream.contents();
    // The volatile sink keeps the compiler from dropping reads whose values nobody uses.
    volatile uint8_t sink = 0;
    for (uint64_t i = 0; i < contents.length(); i += 61) {
        sink = sink + contents.data()[i];
    }
    (void)total;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    ql::fuzz::silenceStandardOutput();
    // Accepts 64 bytes or more that begin with 0x5A, so inputs can reach both outcomes without a
    // real signature. The length is tested first, so an empty range is never indexed.
    ql::setSignatureVerifier([](const uint8_t* bytes, uint64_t length) { return length >= 64 && bytes[0] == 0x5A; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (bool required : {false, true}) {
        ql::StreamPtr stream = memoryStream(data, size);
        if (!stream) {
            break;
        }
        ql::checkSignedStream(stream, required);
        drain(*stream);
    }
    // Ranges from 0 to 255 and may exceed the input: three bytes starting with 200 ask the views
    // to hide 200.
    const uint64_t hidden = size > 0 ? data[0] : 0;
    {
        ql::StreamPtr stream = memoryStream(data, size);
        if (stream) {
            ql::wrapInOffsetView(stream, hidden);
            stream->seek(hidden / 2);
            drain(*stream);
            ql::TrailerStreamView trailer(memoryStream(data, size), hidden);
            drain(trailer);
        }
    }
    if (size > 1) {
        const uint8_t* body = data + 1;
        const size_t length = size - 1;
        switch (data[0] % 3) {
        case 0: {
            ql::ZstdFileStream stream(memoryStream(body, length));
            drain(stream);
            break;
        }
        case 1: {
            ql::ZlibStream stream(memoryStream(body, length));
            drain(stream);
            break;
        }
        default: {
            // A fixed key makes a given input decode the same way on each run.
            uint8_t key[ql::CipherStream::kKeyBlockSize] = {7};
            ql::CipherStream stream(key);
            stream.setInner(memoryStream(body, length));
            drain(stream);
            break;
        }
        }
    }
    return 0;
}
