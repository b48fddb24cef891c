#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <future>
#include <memory>

#include "stream/StreamWrapper.h"
#include "core/BytePipe.h"
#include "core/LzmaDecodeJob.h"
#include "core/Task.h"

// A stream whose bytes come out of a bounded pipe that a background producer fills (for example a
// decoder working through the inner stream). Reading waits until the producer has delivered; the stream
// cannot go back and has no contiguous contents. The producer is joined when the stream is destroyed.

namespace ql {

class PipeStream final : public StreamWrapper {
public:
    // The producer writes exactly `size` bytes into the pipe and finishes it (BytePipe::finishWriting),
    // stopping early when `stop` becomes true or the pipe is closed. It runs on its own thread and may use
    // the inner stream, which the PipeStream does not touch while the producer runs.
    using Producer = std::function<void(Stream* inner, BytePipe& pipe, const std::atomic<bool>& stop)>;

    PipeStream(StreamPtr inner, uint64_t size, size_t capacity, Producer producer);
    // A pipe stream fed by `job` (which writes into `pipe`), stopped through the job.
    PipeStream(StreamPtr inner, uint64_t size, std::shared_ptr<BytePipe> pipe, std::shared_ptr<LzmaDecodeJob> job);
    ~PipeStream() override;

    uint64_t position() const override { return position_; }
    uint64_t size() const override { return size_; }
    bool isOpen() const override { return open_ && StreamWrapper::isOpen(); }
    bool atEnd() const override { return position_ >= size_; }
    // Forward only: reads and drops up to the target (a target behind the position reads to the end).
    uint64_t seek(uint64_t target) override;
    uint64_t read(void* destination, uint64_t length) override;
    uint64_t write(const void*, uint64_t) override { return 0; }
    bool isWritable() const override { return false; }
    bool isInMemory() const override { return false; }
    const MappedBuffer& contents() override { return emptyMappedBuffer(); }
    const char* typeName() const override { return "PipeStream"; }

    // The bytes the pipe holds at most.
    size_t ringCapacity() const { return pipe_->capacity(); }
    // How long one wait for the producer may take before a read ends short (BytePipe's 30 s at first).
    void setReadTimeout(std::chrono::milliseconds timeout) { readTimeout_ = timeout; }

    // A producer that copies the inner stream from its current position through the pipe.
    static Producer copyInner();

    // A pipe stream over compressed content (the 9-byte header and an LZMA body): the inner stream's
    // contents are decoded by a job of the process's worker pool into a ring of `capacity` bytes (1 MiB
    // unless given). Null when the header is refused; a body that turns out corrupt ends reads early.
    static constexpr size_t kCompressedRingBytes = 1048576;
    static std::unique_ptr<PipeStream> openCompressed(StreamPtr inner, size_t capacity = kCompressedRingBytes);

private:
    uint64_t position_ = 0;
    uint64_t size_;
    bool open_ = false;
    std::atomic<bool> stop_{false};
    std::shared_ptr<BytePipe> pipe_;
    std::future<void> done_;
    std::shared_ptr<LzmaDecodeJob> job_;
    std::shared_ptr<Task> decodeTask_; // the job's run on the worker pool
    std::chrono::milliseconds readTimeout_ = BytePipe::kDefaultReadTimeout;
};

// Replaces the stream in `handle` with a PipeStream that copies it through a pipe of `capacity` bytes.
void wrapInPipeStream(StreamPtr& handle, size_t capacity);

} // namespace ql
