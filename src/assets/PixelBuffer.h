#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "core/MappedBuffer.h"

// Element-typed buffers over heap pixel arrays (8-, 16- and 32-bit elements). The array is freed with
// delete[] when the last view lets go, and so is a shared reference the caller hands in (for example a
// budget token that limits how many strips are held at once).

namespace ql {

template <class Element>
class ElementBuffer : public MappedBuffer {
public:
    ElementBuffer() = default;
    // Takes the array of `count` elements; `keepAlive` (may be null) is released with it.
    ElementBuffer(std::unique_ptr<Element[]> elements, uint64_t count, std::shared_ptr<void> keepAlive = nullptr)
        : MappedBuffer(nullptr, toBytes(std::move(elements), std::move(keepAlive)), count * sizeof(Element), false, false),
          count_(count) {}

    uint64_t count() const { return count_; }
    Element* elements() const { return reinterpret_cast<Element*>(data()); }

private:
    // The storage frees the array and drops the caller's reference together, when the last view (slices
    // included) lets go.
    static std::shared_ptr<uint8_t> toBytes(std::unique_ptr<Element[]> elements, std::shared_ptr<void> keepAlive) {
        Element* raw = elements.release();
        return std::shared_ptr<uint8_t>(reinterpret_cast<uint8_t*>(raw),
                                        [raw, keepAlive = std::move(keepAlive)](uint8_t*) mutable {
                                            delete[] raw;
                                            keepAlive.reset();
                                        });
    }

    uint64_t count_ = 0;
};

using PixelBuffer8 = ElementBuffer<uint8_t>;
using PixelBuffer16 = ElementBuffer<uint16_t>;
using PixelBuffer32 = ElementBuffer<uint32_t>;

} // namespace ql
