#pragma once

#include <memory>
#include <utility>

#include "core/ByteStream.h"

// A copy of a record made through its byte form: the source encodes itself into a fresh byte stream, the
// stream is rewound and the new record decodes itself from it. The copy is as faithful as the record's
// encode/decode pair, and it needs no copy constructor (records that own trees of objects have none).

namespace ql {

// `copy` is the empty record to fill (the caller chooses its class, for records of several kinds);
// `decode` (copy, stream) reads it back, for records whose reader is not called decode.
template <typename T, typename Decode>
std::unique_ptr<T> copyViaByteStream(const T& source, std::unique_ptr<T> copy, Decode&& decode) {
    ByteStream stream(0);
    source.encode(stream);
    stream.rewindForReading();
    std::forward<Decode>(decode)(*copy, stream);
    return copy;
}

template <typename T>
std::unique_ptr<T> copyViaByteStream(const T& source, std::unique_ptr<T> copy) {
    return copyViaByteStream(source, std::move(copy), [](T& made, ByteStream& stream) { made.decode(stream); });
}

template <typename T>
std::unique_ptr<T> copyViaByteStream(const T& source) {
    return copyViaByteStream(source, std::make_unique<T>());
}

} // namespace ql
