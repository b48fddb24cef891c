/*
 * Holds separate helpers for rendering: baking colour stops into a ramp, naming objects for debug
 * output, packing small byte runs into chunks and holding an image's pixels. They share no state
 * with each other. DebugNames is one instance guarded by a mutex, whereas BytePool takes no lock.
 */
#include "render/RenderRoutines.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>

namespace ql {

// Fills the whole ramp, which must have room for kColourRampTexels * 4 bytes. Texels before the
// first stop take its colour, and those from the last stop on take the last colour. Stops are
// expected in ascending position; with none, each byte becomes 255.
void bakeColourRamp(const std::vector<ColourStop>& stops, uint8_t* ramp) {
    if (stops.empty()) {
        std::memset(ramp, 255, kColourRampTexels * 4);
        return;
    }
    auto put = [&](int texel, uint32_t colour) {
        // Lets stops lie outside the ramp: their segments are still computed, but just the texels
        // inside are written.
        if (texel < 0 || texel >= kColourRampTexels) return;
        std::memcpy(ramp + texel * 4, &colour, 4);
    };
    for (int t = 0; t < std::min(stops.front().position, kColourRampTexels); ++t) put(t, stops.front().colour);
    for (size_t i = 0; i + 1 < stops.size(); ++i) {
        const int p = stops[i].position, q = stops[i + 1].position;
        // Two stops at one position make a hard edge, as the next segment starts from the later
        // one.
        if (q <= p) continue;
        for (int j = 0; j < q - p; ++j) {
            uint32_t colour = 0;
            for (int channel = 0; channel < 4; ++channel) {
                const float c = static_cast<float>((stops[i].colour >> (channel * 8)) & 0xFF) / 255.0f;
                const float d = static_cast<float>((stops[i + 1].colour >> (channel * 8)) & 0xFF) / 255.0f;
                // For a channel going from 0 to 255 between positions 0 and 4, texel 1 gets 0.25,
                // which is stored as 64.
                const float v = std::clamp(std::fma(d - c, static_cast<float>(j) / static_cast<float>(q - p), c), 0.0f, 1.0f);
                colour |= static_cast<uint32_t>(std::lround(v * 255.0f)) << (channel * 8);
            }
            put(p + j, colour);
        }
    }
    for (int t = std::max(stops.back().position, 0); t < kColourRampTexels; ++t) put(t, stops.back().colour);
}

DebugNames& DebugNames::instance() {
    static DebugNames names;
    return names;
}

// A null parent or name leaves the earlier entry in place.
void DebugNames::set(const void* object, const void* parent, const char* name) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (parent != nullptr) parents_[object] = parent;
    if (name != nullptr) names_[object] = name;
}

void DebugNames::setSecondaryName(const void* object, const char* name) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (name != nullptr) secondaryNames_[object] = name;
}

void DebugNames::setDescription(const void* object, std::string description) {
    std::lock_guard<std::mutex> lock(mutex_);
    descriptions_[object] = std::move(description);
}

// Needed before an object's address is reused, or the new object would inherit the old names.
// Children keep their link to the forgotten parent.
void DebugNames::forget(const void* object) {
    std::lock_guard<std::mutex> lock(mutex_);
    names_.erase(object);
    secondaryNames_.erase(object);
    parents_.erase(object);
    descriptions_.erase(object);
}

// The caller must hold the mutex. It is not locked here because path calls this repeatedly under
// one lock, and std::mutex cannot be locked twice by a thread.
std::string DebugNames::describeLocked(const void* object) const {
    char address[32];
    std::snprintf(address, sizeof address, "%p", object);
    std::string out;
    if (auto n = names_.find(object); n != names_.end()) {
        out = n->second + " (" + address + ")";
    } else if (auto s = secondaryNames_.find(object); s != secondaryNames_.end()) {
        out = s->second + " (" + address + ")";
    } else {
        out = std::string("object ") + address;
    }
    if (auto d = descriptions_.find(object); d != descriptions_.end()) out += " [" + d->second + "]";
    return out;
}

std::string DebugNames::describe(const void* object) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return describeLocked(object);
}

std::string DebugNames::path(const void* object) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string out = describeLocked(object);
    // Stops the walk if parents form a loop: with A under B and B under A, the path of A is "B /
    // A".
    std::set<const void*> seen{object};
    for (auto p = parents_.find(object); p != parents_.end() && seen.insert(p->second).second;
         p = parents_.find(p->second)) {
        out = describeLocked(p->second) + " / " + out;
    }
    return out;
}

// Fills each chunk from its end downwards: in an empty chunk of 100 bytes, a push of 30 lands at
// offset 70 and a following 20 at offset 50. If the next run does not fit, a new chunk is started
// and the rest of the old one stays unused. Returned pointers hold until the chunks are cleared,
// and a length above the chunk size gives null.
uint8_t* BytePool::push(size_t length, const void* bytes) {
    if (length > chunkBytes_) return nullptr;
    if (chunks_.empty() || chunks_.back().freeBytes < length) {
        Chunk chunk;
        chunk.bytes = std::make_unique<uint8_t[]>(chunkBytes_);
        chunk.freeBytes = chunkBytes_;
        chunks_.push_back(std::move(chunk));
    }
    Chunk& chunk = chunks_.back();
    chunk.freeBytes -= length;
    uint8_t* copy = chunk.bytes.get() + chunk.freeBytes;
    if (length > 0 && bytes != nullptr) std::memcpy(copy, bytes, length);
    ++chunk.items;
    return copy;
}

void BytePool::clear() { chunks_.clear(); }

ImageBuffer::ImageBuffer(int32_t width, int32_t height, int32_t format)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), format_(format) {
    // Widened before multiplying, so the product cannot overflow. An image of 16384 by 16384 needs
    // exactly the limit of 1 GiB and is still mapped; a larger or empty one keeps its dimensions
    // but gets no pixels.
    const uint64_t bytes = uint64_t(width_) * uint64_t(height_) * 4;
    if (bytes > 0 && bytes <= (uint64_t{1} << 30)) pixels_ = MappedBuffer::createAnonymous(static_cast<size_t>(bytes));
}

ImageBuffer::ImageBuffer(int32_t width, int32_t height, int32_t format, MappedBuffer view)
    : width_(width), height_(height), format_(format), pixels_(std::move(view)) {}

// Takes over the view and stores the dimensions unchecked, so the caller must make sure that they
// fit it.
std::unique_ptr<ImageBuffer> ImageBuffer::wrap(int32_t width, int32_t height, int32_t format, MappedBuffer view) {
    return std::unique_ptr<ImageBuffer>(new ImageBuffer(width, height, format, std::move(view)));
}

} // namespace ql
