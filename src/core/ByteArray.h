#pragma once

#include <cstdint>

namespace ql {

// An owned byte buffer with its length. Length -1 means nothing was ever assigned. Buffers handed over to
// be adopted must have been allocated with new[]; the ByteArray frees them with delete[].
class ByteArray {
public:
    ByteArray() = default;
    // Adopts the buffer when adoptBuffer is set, copies it otherwise.
    ByteArray(char* bytes, int n, bool adoptBuffer);
    // Copies the bytes when copy is set; otherwise adopts them (they must then be a new[] buffer that
    // nothing else frees).
    ByteArray(const char* bytes, int n, bool copy = true);
    ~ByteArray();
    ByteArray(const ByteArray& other);
    ByteArray& operator=(const ByteArray& other);
    ByteArray(ByteArray&& other) noexcept;
    ByteArray& operator=(ByteArray&& other) noexcept;

    // Copies when copy is set, otherwise frees the old buffer and adopts the new one.
    void set(char* bytes, int n, bool copy);
    // Frees the old buffer and takes the given one.
    void adopt(char* bytes, int n);
    // Copies n bytes into a new buffer (freeing the old one); null or n <= 0 leaves length 0 and no data.
    void copyFrom(const char* bytes, int n);

    int length() const { return length_; }
    // The number of characters when the bytes are a text whose count is known (-1: unknown); copied and
    // moved with the bytes (new bytes make it unknown again), and what String::fromByteArray takes as the
    // text's count.
    int characterCount() const { return characterCount_; }
    void setCharacterCount(int count) { characterCount_ = count; }
    char* data() { return data_; }
    const char* data() const { return data_; }

private:
    void release();

    int32_t length_ = -1;
    int32_t characterCount_ = -1;
    char* data_ = nullptr;
};

} // namespace ql
