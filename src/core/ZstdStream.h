#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/DecompressingReader.h"
#include "core/MappedBuffer.h"

struct ZSTD_DCtx_s;

// Reader of Zstandard-compressed content (one frame or several back to back), decoded into a 256 KiB
// window as it is read (allocated at the first read that needs it: bulk reads are decoded straight into
// the caller's buffer). A source that is one frame whose content is known to fit kWholeFrameMaxSize is
// decoded in one pass at the first read instead when that read has room for all of it (straight into the
// caller's buffer); otherwise its blocks are decoded one after another, as reads need them, into a buffer
// of that size (each next to the one before, so the decoder refers back into it as the one-pass decoder
// does), and reads are served from the piece just decoded while it is still in cache. Known to fit: the
// frame declares a size of at most kWholeFrameMaxSize (and within the window limit), or it declares none
// and its blocks can decode to at most kWholeFrameMaxSize bytes, with a window within the limit. The
// library's block decoding into one buffer is faster than its streaming decoder (which decodes into a
// buffer of its own and copies out of it), and for such frames the streaming decoder would hold a buffer
// of about the same size anyway. A frame read in pieces fails, at the latest, on the read of its last
// bytes: the piece that ends its content also takes its checksum.
//
// Every library result is checked: a truncated or corrupt frame fails the reader (see DecompressingReader
// for what reads give then). The content's size is taken from the frame header when the source is a
// single frame that declares it, otherwise it is unknown; either way it is capped at kMaxContentSize,
// which bounds the reads. The decoder refuses frames whose window would exceed 2^maxWindowLog bytes.
//
// Decompression contexts, and the buffers of frames decoded in one pass, come from small process-wide
// pools and go back to them (reset) when the stream is destroyed. Streams are not thread-safe; different
// streams may be used on different threads.

namespace ql {

class ZstdStream final : public DecompressingReader {
public:
    static constexpr int32_t kWindowSize = 262144;
    static constexpr uint64_t kMaxContentSize = 0x20000000u;
    static constexpr int kDefaultMaxWindowLog = 27;
    static constexpr uint64_t kWholeFrameMaxSize = 8u << 20;
    // The least a window of such a frame holds (but for its last one): one full block.
    static constexpr size_t kFramePieceSize = 128u << 10;

    // Shares the source's bytes and creates the decompression context. A source without bytes, or a
    // context that cannot be made, leaves the stream failed. With logFailures, failures write a debug line.
    explicit ZstdStream(const MappedBuffer& source, int maxWindowLog = kDefaultMaxWindowLog, bool logFailures = true);
    ~ZstdStream() override;

    // The content size that the first frame's header declares; -1 when it declares none or is not a frame.
    int64_t getUncompressedSize() const override;

    const MappedBuffer& source() const { return source_; }
    // Bytes decoded so far.
    uint64_t decodedBytes() const { return decoded_; }

protected:
    uint64_t undecodedBytes() const override { return decoded_ < contentLimit_ ? contentLimit_ - decoded_ : 0; }
    bool decodeNextWindow() override;
    bool decodesDirectly(uint64_t n) const override {
        return context_ != nullptr && (wholeFrameSize_ == 0 || (!wholeFrameRead_ && n >= wholeFrameSize_));
    }
    uint64_t decodeDirect(uint8_t* out, uint64_t n) override;

private:
    // One or more library calls until some output is produced into [out, out + capacity); 0 at the end of
    // the content or after a failure.
    size_t decodeInto(uint8_t* out, size_t capacity);
    // The single-pass decoding of the whole small frame into out, which holds wholeFrameSize_ bytes; the
    // decoded size is then decodedBytes(). On a failure out is cleared to zeros and the stream fails.
    bool decodeWholeFrame(uint8_t* out);
    // The next piece of the small frame, decoded block by block into the pooled buffer: the window path
    // of such a frame (reads that cannot take all of it at once).
    bool decodeFramePiece();

    MappedBuffer source_;
    ZSTD_DCtx_s* context_ = nullptr;
    std::unique_ptr<uint8_t[]> window_; // allocated at the first window the streaming decoder fills
    uint8_t* wholeFrame_ = nullptr; // from a process-wide pool of buffers, returned to it on destruction
    size_t wholeFrameCapacity_ = 0;
    // Non-zero: the source is one frame decoded in one pass into at most this many bytes, its declared
    // size (sizeDeclared_, which the decoding must then give exactly) or a bound from its blocks.
    uint64_t wholeFrameSize_ = 0;
    bool sizeDeclared_ = false;
    bool wholeFrameRead_ = false; // its decoding has begun (in one pass or piece by piece)
    size_t inputPosition_ = 0;
    uint64_t decoded_ = 0;
    uint64_t contentLimit_ = kMaxContentSize; // the declared size when known, capped
    bool frameOpen_ = false;                  // a frame has started and not been completed
};

} // namespace ql
