/*
 * Manages one heap buffer per object, replacing it either by taking over a caller's array (adopt)
 * or by duplicating bytes (copyFrom). Both forget the character count, so copying an object
 * restores that count afterwards.
 */
#include "core/ByteArray.h"

#include <cstring>

namespace ql {

ByteArray::ByteArray(char* bytes, int n, bool adoptBuffer) {
    if (adoptBuffer) {
        adopt(bytes, n);
    } else {
        copyFrom(bytes, n);
    }
}

ByteArray::ByteArray(const char* bytes, int n, bool copy) {
    if (copy) {
        copyFrom(bytes, n);
    } else {
        adopt(const_cast<char*>(bytes), n);
    }
}

ByteArray::~ByteArray() {
    release();
}

ByteArray::ByteArray(const ByteArray& other) {
    if (other.length_ >= 0) {
        copyFrom(other.data_, other.length_);
    }
    // Must follow copyFrom, which sets the count to -1.
    characterCount_ = other.characterCount_;
}

ByteArray& ByteArray::operator=(const ByteArray& other) {
    if (this != &other) {
        if (other.length_ >= 0) {
            copyFrom(other.data_, other.length_);
        } else {
            release();
            // release leaves length_ alone, so the never-assigned state has to be restored by
            // hand.
            length_ = -1;
        }
        characterCount_ = other.characterCount_;
    }
    return *this;
}

ByteArray::ByteArray(ByteArray&& other) noexcept
    : length_(other.length_), characterCount_(other.characterCount_), data_(other.data_) {
    // The source gives up its pointer; otherwise both destructors would free the same array.
    other.length_ = -1;
    other.characterCount_ = -1;
    other.data_ = nullptr;
}

ByteArray& ByteArray::operator=(ByteArray&& other) noexcept {
    if (this != &other) {
        release();
        length_ = other.length_;
        characterCount_ = other.characterCount_;
        data_ = other.data_;
        other.length_ = -1;
        other.characterCount_ = -1;
        other.data_ = nullptr;
    }
    return *this;
}

void ByteArray::release() {
    delete[] data_;
    data_ = nullptr;
}

void ByteArray::set(char* bytes, int n, bool copy) {
    if (copy) {
        copyFrom(bytes, n);
    } else {
        adopt(bytes, n);
    }
}

void ByteArray::adopt(char* bytes, int n) {
    characterCount_ = -1; // new bytes: their character count is not known
    // Taking the buffer already held changes only the length; releasing it first would leave data_
    // pointing at freed memory.
    if (bytes == data_) {
        length_ = bytes != nullptr && n > 0 ? n : 0;
        return;
    }
    release();
    data_ = bytes;
    length_ = bytes != nullptr && n > 0 ? n : 0;
}

void ByteArray::copyFrom(const char* bytes, int n) {
    characterCount_ = -1; // new bytes: their character count is not known
    char* copy = nullptr;
    if (bytes != nullptr && n > 0) {
        copy = new char[static_cast<size_t>(n)];
        std::memcpy(copy, bytes, static_cast<size_t>(n));
    }
    // The old buffer goes only after the copy is made, so bytes may point into this object's own
    // data.
    release();
    data_ = copy;
    length_ = copy != nullptr ? n : 0;
}

} // namespace ql
