#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "core/BytePipe.h"
#include "core/LzmaDecoder.h"
#include "core/MappedBuffer.h"

// Decodes a whole LZMA-form compressed file (core/CompressedContentHeader.h) on a background thread into
// a BytePipe that a reader on another thread drains:
//
//     auto pipe = std::make_shared<BytePipe>(1 << 20);
//     auto job = std::make_shared<LzmaDecodeJob>(pipe);
//     if (job->open(file)) worker.post([job] { job->run(); });
//     ... pipe->read(...) until pipe->atEnd(); pipe->writerFailed() tells a corrupt file ...
//     pipe->close(); // or job->cancel() to stop early; run() then returns within its wait round
//
// run() always finishes the pipe (successfully only when every declared byte was produced), so the
// reader never waits for data that will not come. open() and run() belong to one thread at a time;
// cancel() may be called from any thread.

namespace ql {

class LzmaDecodeJob {
public:
    explicit LzmaDecodeJob(std::shared_ptr<BytePipe> pipe);
    ~LzmaDecodeJob();
    LzmaDecodeJob(const LzmaDecodeJob&) = delete;
    LzmaDecodeJob& operator=(const LzmaDecodeJob&) = delete;

    // Takes the source's bytes: at least the 9-byte header, properties byte 0x5D or 0x5E, zero bytes at
    // offsets 1 and 2. The declared size becomes the expected total, which must stay below the
    // header's limit; then a fresh decoder and this source replace any earlier ones. False when any of this fails
    // (nothing is kept then).
    bool open(const MappedBuffer& source);
    // Decodes into the pipe until the expected bytes are produced, the job is cancelled, the pipe is
    // closed or the data turns out truncated or corrupt; frees the decoder and finishes the pipe. True
    // when every expected byte was delivered.
    bool run();
    // Stops run() at its next step and closes the pipe, so that a writer waiting for space wakes up.
    void cancel();
    bool isCancelled() const { return cancelled_.load(std::memory_order_acquire); }

    // Declared bytes not yet delivered to the pipe.
    uint64_t expectedBytes() const { return expected_; }

private:
    std::shared_ptr<BytePipe> pipe_;
    MappedBuffer source_;
    LzmaDecoder decoder_;
    const uint8_t* input_ = nullptr;
    size_t inputLeft_ = 0;
    uint64_t expected_ = 0;
    std::atomic<bool> cancelled_{false};
};

} // namespace ql
