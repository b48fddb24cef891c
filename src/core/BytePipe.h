#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>

// A bounded ring of bytes from one writing thread to one reading thread (the background LZMA decoding job
// fills one while a loader drains it).
//
// Shutdown never hangs: the writer finishes the pipe when its data ends (or fails); the reader, or anyone
// stopping the work, closes it. Every wait happens in rounds of at most one second and ends as soon as
// the pipe is closed; the reader's wait for data is also bounded by its timeout.
//
// writeSpace/commit/finishWriting belong to the writer thread, read/readSpace/consume to the reader
// thread; close and the queries may be called from any thread.

namespace ql {

class BytePipe {
public:
    struct Space {
        uint8_t* bytes = nullptr;
        size_t size = 0;
    };

    static constexpr std::chrono::milliseconds kWaitRound{1000};
    static constexpr std::chrono::milliseconds kDefaultReadTimeout{30000};

    // A capacity of 0, or one that cannot be allocated, gives a pipe that never has space.
    explicit BytePipe(size_t capacity);
    ~BytePipe();
    BytePipe(const BytePipe&) = delete;
    BytePipe& operator=(const BytePipe&) = delete;

    // --- writer ---
    // Contiguous free bytes at the write index: min(capacity - write index, capacity - fill). While there
    // are none the writer waits, in rounds of at most a second, until the reader frees some; an empty
    // Space once the pipe is closed (or can never have space).
    Space writeSpace();
    // Publishes n bytes written at the start of the last Space (n above the free space is reported and
    // ignored) and wakes the reader.
    void commit(size_t n);
    // No more data will come: succeeded false marks the data as failed (decoding error). Wakes the reader.
    void finishWriting(bool succeeded);

    // --- reader ---
    // Contiguous readable bytes at the read index without waiting (size 0 when none).
    Space readSpace() const;
    // Frees n bytes of the last readSpace (n above the fill is reported and ignored) and wakes the writer.
    void consume(size_t n);
    // Copies up to n bytes into out, waiting for data while the writer has not finished and the pipe is
    // not closed, at most `timeout` without any new byte. Returns the bytes copied: fewer than n only at
    // the end of the data, on failure, on close or on timeout (see atEnd, writerFailed, timedOut).
    size_t read(void* out, size_t n, std::chrono::milliseconds timeout = kDefaultReadTimeout);

    // --- both ---
    // Stops the exchange: the writer's waits end and writeSpace gives nothing from now on; the reader
    // still gets the bytes already in the pipe. Idempotent.
    void close();
    bool isClosed() const { return closed_.load(std::memory_order_acquire); }
    bool writerFinished() const { return writerFinished_.load(std::memory_order_acquire); }
    bool writerFailed() const { return writerFailed_.load(std::memory_order_acquire); }
    // The writer finished successfully and every byte was read.
    bool atEnd() const { return writerFinished() && !writerFailed() && fill() == 0; }
    bool timedOut() const { return timedOut_.load(std::memory_order_acquire); }
    size_t fill() const { return fill_.load(std::memory_order_acquire); }
    size_t capacity() const { return capacity_; }

private:
    std::unique_ptr<uint8_t[]> data_;
    mutable std::mutex mutex_;
    std::condition_variable spaceFreed_; // the writer waits on it
    std::condition_variable dataAdded_;  // the reader waits on it
    std::atomic<size_t> fill_{0};
    size_t writeIndex_ = 0; // writer only
    size_t readIndex_ = 0;  // reader only
    size_t capacity_ = 0;
    std::atomic<bool> closed_{false};
    std::atomic<bool> writerFinished_{false};
    std::atomic<bool> writerFailed_{false};
    std::atomic<bool> timedOut_{false};
};

} // namespace ql
