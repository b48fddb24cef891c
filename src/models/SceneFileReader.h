#pragma once

#include <cstdint>
#include <string>

#include "core/Matrix4.h"
#include "core/String.h"

// The older chunked model file, the scene file: the signature "QL3D", then chunks of {U32 payload length,
// U32 tag, payload, U32 trailer}, all numbers big-endian. Its materials, meshes, cameras and parts are read
// into a ModelResource. Every read is bounded by the current chunk, and every chunk by the file: a chunk
// that claims more bytes than the file holds, a record that runs past its chunk, or a count that the
// chunk's bytes cannot hold stops the reading with an error naming the file; what was read before stays in
// the resource, and the record being read is dropped.

namespace ql {

class ModelResource;

class SceneFileReader {
public:
    static constexpr uint32_t kSignature = 0x514C3344; // "QL3D"

    SceneFileReader(const String& fileName, const uint8_t* data, size_t size);

    const String& fileName() const { return fileName_; }
    // The file version of the header chunk (0 before one is read).
    int32_t version() const { return version_; }
    void setVersion(int32_t value) { version_ = value; }

    // Primitive readers: each takes its bytes from the current chunk. Past the chunk or the file they give
    // 0 (or empty) and mark the reader failed.
    uint8_t readU8();
    uint16_t readU16();
    int16_t readS16();
    uint32_t readU32();
    float readF32();
    String readString();
    // 16 values stored row by row, into the column-major matrix.
    Matrix4 readMatrix();

    // Whether `count` records of at least `bytesEach` bytes fit in what is left of the chunk; marks the
    // reader failed when not (checked before anything is allocated for them).
    bool fits(uint64_t count, uint64_t bytesEach);
    // Passes over `count` records of `bytesEach` bytes (false, and failed, when they do not fit).
    bool skip(uint64_t count, uint64_t bytesEach);

    bool failed() const { return !problem_.empty(); }
    const std::string& problem() const { return problem_; }
    void fail(const std::string& problem);

    // Chunk walking (used by readSceneFile).
    int64_t chunkLeft() const { return chunkLeft_; }
    bool atEnd() const { return position_ >= size_; }
    size_t remainingInFile() const { return size_ - position_; }
    // Starts a chunk of `length` payload bytes; false (failed) when the file does not hold them.
    bool beginChunk(uint32_t length);
    // Skips the unread payload of the chunk.
    void endChunk();
    // Reads a U32 outside any chunk (signature, chunk header, trailer).
    bool readHeaderWord(uint32_t& out);

private:
    const uint8_t* take(size_t n);

    String fileName_;
    const uint8_t* data_;
    size_t size_;
    size_t position_ = 0;
    int64_t chunkLeft_ = 0;
    int32_t version_ = 0;
    std::string problem_;
};

// Whether the bytes start with the scene file's signature.
bool isSceneFile(const uint8_t* bytes, uint64_t size);

// Fills an empty resource from a scene file. False (nothing read into the resource) when the file does
// not start with "QL3D"; true otherwise, even when the reading stopped early (the reader's problem() then
// says why; the error is also reported).
bool readSceneFile(ModelResource& resource, SceneFileReader& reader);

} // namespace ql
