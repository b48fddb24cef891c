#pragma once

#include <cstdint>

#include "stream/Stream.h"

// Streams that own another stream (the inner stream) and present a transformed view of it. A wrapper is
// put into the same StreamPtr as the stream it wraps, so the rest of the code sees an ordinary stream.

namespace ql {

// Forwards every operation to the inner stream. A wrapper without an inner stream is closed.
class StreamWrapper : public Stream {
public:
    explicit StreamWrapper(StreamPtr inner);
    ~StreamWrapper() override = default;

    uint64_t position() const override { return inner_ ? inner_->position() : 0; }
    uint64_t size() const override { return inner_ ? inner_->size() : 0; }
    bool isOpen() const override { return inner_ && inner_->isOpen(); }
    bool atEnd() const override { return !inner_ || inner_->atEnd(); }
    const char* path() const override { return inner_ ? inner_->path() : Stream::path(); }
    uint64_t seek(uint64_t offset) override { return inner_ ? inner_->seek(offset) : 0; }
    uint64_t read(void* destination, uint64_t length) override { return inner_ ? inner_->read(destination, length) : 0; }
    bool isWritable() const override { return inner_ && inner_->isWritable(); }
    uint64_t write(const void* source, uint64_t length) override { return inner_ ? inner_->write(source, length) : 0; }
    int mode() const override { return inner_ ? inner_->mode() : Stream::mode(); }
    bool isInMemory() const override { return inner_ && inner_->isInMemory(); }
    const MappedBuffer& contents() override { return inner_ ? inner_->contents() : emptyMappedBuffer(); }

    // Takes a new inner stream; the previous one is deleted.
    virtual void setInner(StreamPtr inner);
    // A constant text naming the wrapper class.
    virtual const char* typeName() const = 0;

    Stream* inner() const { return inner_.get(); }

protected:
    StreamPtr inner_;
};

// Hides the first N bytes of the inner stream (a signature block, a version header). Positions, sizes and
// contents count from byte N. An inner stream shorter than N looks empty.
class OffsetStreamView final : public StreamWrapper {
public:
    OffsetStreamView(StreamPtr inner, uint64_t hidden);

    uint64_t position() const override;
    uint64_t size() const override;
    bool atEnd() const override { return position() >= size(); }
    // Seeks the inner stream to offset + N; the new position of the view.
    uint64_t seek(uint64_t offset) override;
    const MappedBuffer& contents() override;
    void setInner(StreamPtr inner) override;
    const char* typeName() const override { return "OffsetStreamView"; }

    uint64_t hidden() const { return hidden_; }

private:
    MappedBuffer contents_;
    uint64_t hidden_;
};

// Hides the last N bytes of the inner stream (a trailer). Reads stop before the trailer.
class TrailerStreamView final : public StreamWrapper {
public:
    TrailerStreamView(StreamPtr inner, uint64_t hidden);

    uint64_t size() const override;
    bool atEnd() const override { return position() >= size(); }
    uint64_t read(void* destination, uint64_t length) override;
    const MappedBuffer& contents() override;
    void setInner(StreamPtr inner) override;
    const char* typeName() const override { return "TrailerStreamView"; }

private:
    MappedBuffer contents_;
    uint64_t hidden_;
};

// Replaces the stream in `handle` with an OffsetStreamView of `hidden` bytes around it, positioned at 0
// (byte `hidden` of the inner stream). An empty handle stays empty.
void wrapInOffsetView(StreamPtr& handle, uint64_t hidden);

} // namespace ql
