/*
 * Feeds a forward-only stream from a bounded pipe filled in the background, either by a producer
 * on its own thread or by an LZMA job on the worker pool. read() drains the pipe and advances the
 * position, and seek() is built on read(). The destructor signals a stop before it waits, because
 * the background work may still be using the pipe and the inner stream.
 */
#include "assets/PipeStream.h"

#include <utility>

namespace ql {

namespace {

constexpr uint64_t kSeekChunk = 1024;

} // namespace

PipeStream::PipeStream(StreamPtr inner, uint64_t size, size_t capacity, Producer producer)
    : StreamWrapper(std::move(inner)), size_(size), pipe_(std::make_shared<BytePipe>(capacity)) {
    if (!producer || capacity == 0 || !inner_) {
        pipe_->close();
        return;
    }
    open_ = true;
    std::shared_ptr<BytePipe> pipe = pipe_;
    Stream* source = inner_.get();
    // The task holds a bare pointer to the inner stream and reaches stop_ through this, so the
    // destructor has to wait for it before either goes away.
    done_ = std::async(std::launch::async, [producer = std::move(producer), pipe, source, this] {
        producer(source, *pipe, stop_);
    });
}

PipeStream::PipeStream(StreamPtr inner, uint64_t size, std::shared_ptr<BytePipe> pipe,
                       std::shared_ptr<LzmaDecodeJob> job)
    : StreamWrapper(std::move(inner)), size_(size), pipe_(std::move(pipe)), job_(std::move(job)) {
    open_ = true;
    std::shared_ptr<LzmaDecodeJob> running = job_;
    decodeTask_ = WorkerPool::getInstance()->post([running] { running->run(); });
}

std::unique_ptr<PipeStream> PipeStream::openCompressed(StreamPtr inner, size_t capacity) {
    if (!Stream::isOpen(inner) || capacity == 0) {
        return nullptr;
    }
    auto pipe = std::make_shared<BytePipe>(capacity);
    auto job = std::make_shared<LzmaDecodeJob>(pipe);
    if (!job->open(inner->contents())) {
        return nullptr;
    }
    // Taken before the call below, which moves job in an argument list whose evaluation order is
    // not fixed.
    const uint64_t size = job->expectedBytes();
    return std::unique_ptr<PipeStream>(new PipeStream(std::move(inner), size, std::move(pipe), std::move(job)));
}

PipeStream::~PipeStream() {
    stop_.store(true, std::memory_order_release);
    if (job_) {
        job_->cancel();
    }
    // Closing comes before the waits so that a producer blocked on a full pipe can wake and
    // finish.
    pipe_->close();
    if (done_.valid()) {
        done_.wait();
    }
    if (decodeTask_) {
        decodeTask_->cancel(); // not started yet: it never runs
        decodeTask_->wait();
    }
}

uint64_t PipeStream::read(void* destination, uint64_t length) {
    uint64_t delivered = 0;
    auto* out = static_cast<uint8_t*>(destination);
    while (delivered < length && position_ < size_) {
        // With 1000 bytes left, a 256-byte pipe and a request for 3000, filled reads take 256,
        // 256, 256 and 232, and 1000 is returned.
        uint64_t want = length - delivered;
        if (want > size_ - position_) {
            want = size_ - position_;
        }
        if (want > pipe_->capacity()) {
            want = pipe_->capacity();
        }
        size_t got = pipe_->read(out + delivered, static_cast<size_t>(want), readTimeout_);
        if (got == 0) {
            break; // the producer failed, stopped or timed out
        }
        delivered += got;
        position_ += got;
    }
    return delivered;
}

uint64_t PipeStream::seek(uint64_t target) {
    // From position 100 to 2500 the distance is 2400, dropped as 1024, 1024 and 352. If the pipe
    // ends early the returned position falls short of the target, so callers should compare the
    // two.
    uint64_t distance = target >= position_ ? target - position_ : UINT64_MAX;
    uint8_t scratch[kSeekChunk];
    while (distance > 0 && position_ < size_) {
        uint64_t got = read(scratch, distance < kSeekChunk ? distance : kSeekChunk);
        if (got == 0) {
            break;
        }
        distance -= got;
    }
    return position_;
}

PipeStream::Producer PipeStream::copyInner() {
    return [](Stream* inner, BytePipe& pipe, const std::atomic<bool>& stop) {
        bool ok = true;
        while (!stop.load(std::memory_order_acquire)) {
            BytePipe::Space space = pipe.writeSpace();
            if (space.size == 0) {
                ok = false;
                break;
            }
            uint64_t got = inner->read(space.bytes, space.size);
            // Zero bytes means the inner stream has ended, which still finishes the pipe as a
            // success; a lack of space or a stop does not.
            if (got == 0) {
                break;
            }
            pipe.commit(static_cast<size_t>(got));
        }
        pipe.finishWriting(ok && !stop.load(std::memory_order_acquire));
    };
}

void wrapInPipeStream(StreamPtr& handle, size_t capacity) {
    if (!handle) {
        return;
    }
    // Measured before the handle is moved. A stream of 1000 bytes at position 200 becomes one of
    // 800 bytes starting at position 0.
    const uint64_t remaining = handle->size() > handle->position() ? handle->size() - handle->position() : 0;
    handle = std::make_unique<PipeStream>(std::move(handle), remaining, capacity, PipeStream::copyInner());
}

} // namespace ql
