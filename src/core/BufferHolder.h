#pragma once

#include <cstdint>

#include "core/Log.h"

// An owned array (freed with delete[]) with a count, as the process-wide holders of collected objects
// keep it. The holder hands its array out only while it counts items.

namespace ql {

template <typename T>
class BufferHolder {
public:
    BufferHolder() = default;
    BufferHolder(const BufferHolder&) = delete;
    BufferHolder& operator=(const BufferHolder&) = delete;
    // Frees the array and zeroes the holder.
    ~BufferHolder() {
        delete[] data_;
        data_ = nullptr;
        count_ = 0;
    }

    // Takes the array (freeing the one held before) with count 0.
    void init(T* data) {
        if (data_ != data) delete[] data_;
        data_ = data;
        count_ = 0;
    }
    void setCount(int32_t count) { count_ = count; }
    int32_t count() const { return count_; }
    // Null when the count is 0; the array when there is one; otherwise (a count without an array) an error
    // is reported and null given.
    T* dataOf() const {
        if (count_ == 0) return nullptr;
        if (data_ != nullptr) return data_;
        reportError("a buffer holder counts items but holds no array", false);
        return nullptr;
    }
    // When the holder holds exactly p: the array is freed, the holder emptied, true. Otherwise false.
    bool releaseIfOwned(const T* p) {
        if (p == nullptr || p != data_) return false;
        delete[] data_;
        data_ = nullptr;
        count_ = 0;
        return true;
    }

private:
    T* data_ = nullptr;
    int32_t count_ = 0;
};

} // namespace ql
