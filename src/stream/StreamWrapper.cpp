/*
 * Gives another stream a later start or an earlier end. The wrapper owns the inner stream; one
 * view shifts positions past a hidden prefix, the other shortens the size and stops reads before a
 * hidden suffix. Both keep a slice of the inner contents once it is made, and drop it when the
 * inner stream is replaced.
 */
#include "stream/StreamWrapper.h"

#include <utility>

namespace ql {

// The base is built before inner_ takes the pointer, so path and mode can still be read from the
// argument.
StreamWrapper::StreamWrapper(StreamPtr inner) : Stream(inner ? inner->path() : "", inner ? static_cast<unsigned>(inner->mode()) : 0u), inner_(std::move(inner)) {}

void StreamWrapper::setInner(StreamPtr inner) { inner_.swap(inner); }

OffsetStreamView::OffsetStreamView(StreamPtr inner, uint64_t hidden) : StreamWrapper(std::move(inner)), hidden_(hidden) {
    seek(0);
}

uint64_t OffsetStreamView::position() const {
    uint64_t here = StreamWrapper::position();
    return here > hidden_ ? here - hidden_ : 0;
}

uint64_t OffsetStreamView::size() const {
    uint64_t whole = StreamWrapper::size();
    return whole > hidden_ ? whole - hidden_ : 0;
}

uint64_t OffsetStreamView::seek(uint64_t offset) {
    if (!inner_) {
        return 0;
    }
    // The sum saturates instead of wrapping round to a small offset. With 16 hidden bytes, offset
    // 100 becomes 116.
    inner_->seek(offset > UINT64_MAX - hidden_ ? UINT64_MAX : offset + hidden_);
    return position();
}

const MappedBuffer& OffsetStreamView::contents() {
    if (hidden_ == 0 || !inner_) {
        return StreamWrapper::contents();
    }
    if (contents_.data() == nullptr) {
        const MappedBuffer& whole = inner_->contents();
        if (whole.length() > hidden_) {
            contents_ = whole.sliceAt(hidden_, whole.length() - hidden_);
        }
    }
    return contents_;
}

void OffsetStreamView::setInner(StreamPtr inner) {
    StreamWrapper::setInner(std::move(inner));
    contents_.clear();
    seek(0);
}

TrailerStreamView::TrailerStreamView(StreamPtr inner, uint64_t hidden) : StreamWrapper(std::move(inner)), hidden_(hidden) {}

uint64_t TrailerStreamView::size() const {
    uint64_t whole = StreamWrapper::size();
    return whole > hidden_ ? whole - hidden_ : 0;
}

uint64_t TrailerStreamView::read(void* destination, uint64_t length) {
    uint64_t here = position();
    uint64_t end = size();
    if (here >= end) {
        return 0;
    }
    // Cuts the request at the trailer: 100 inner bytes with 20 hidden end at 80, so 50 bytes asked
    // for at 70 become 10.
    return StreamWrapper::read(destination, length < end - here ? length : end - here);
}

const MappedBuffer& TrailerStreamView::contents() {
    if (hidden_ == 0 || !inner_) {
        return StreamWrapper::contents();
    }
    if (contents_.data() == nullptr) {
        const MappedBuffer& whole = inner_->contents();
        if (whole.length() > hidden_) {
            contents_ = whole.sliceAt(0, whole.length() - hidden_);
        }
    }
    return contents_;
}

void TrailerStreamView::setInner(StreamPtr inner) {
    StreamWrapper::setInner(std::move(inner));
    contents_.clear();
    seek(0);
}

void wrapInOffsetView(StreamPtr& handle, uint64_t hidden) {
    if (!handle) {
        return;
    }
    // The old stream moves into the view before the handle is assigned, so the assignment does not
    // delete it.
    handle = std::make_unique<OffsetStreamView>(std::move(handle), hidden);
}

} // namespace ql
