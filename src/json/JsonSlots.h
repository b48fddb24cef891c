#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>

#include "core/Array.h"

namespace ql {

// The element storage of a JSON container: a buffer, a count and a capacity, like core Array, but the
// buffer may also be borrowed from the document's arena (json/JsonArena.h), in which case it is never freed
// here; growing moves the elements to a buffer of the general heap. Slots past the count hold no object.
// Indices are the caller's to check. Allocation failure is reported (reportArrayError), never thrown.
template <typename T>
class JsonSlots {
public:
    JsonSlots() noexcept : capacity_(0), borrowed_(0) {}
    ~JsonSlots() { release(); }
    JsonSlots(const JsonSlots&) = delete;
    JsonSlots& operator=(const JsonSlots&) = delete;

    int count() const { return count_; }
    int capacity() const { return static_cast<int>(capacity_); }
    bool isEmpty() const { return count_ == 0; }
    T* data() { return items_; }
    const T* data() const { return items_; }
    T* begin() { return items_; }
    T* end() { return items_ + count_; }
    const T* begin() const { return items_; }
    const T* end() const { return items_ + count_; }

    // Takes `capacity` slots of memory that outlives this object (an empty one without storage).
    void borrow(void* memory, int capacity) {
        items_ = static_cast<T*>(memory);
        capacity_ = static_cast<uint32_t>(capacity);
        borrowed_ = 1;
    }

    // Places a new element in the next slot, which must exist (count < capacity).
    template <typename... Args>
    void emplaceUnchecked(Args&&... args) {
        new (items_ + count_) T(std::forward<Args>(args)...);
        ++count_;
    }

    bool add(const T& value) {
        T copy(value);
        return add(std::move(copy));
    }
    bool add(T&& value) {
        if (count_ == capacity()) {
            T taken(std::move(value));
            if (!grow()) {
                return false;
            }
            emplaceUnchecked(std::move(taken));
            return true;
        }
        emplaceUnchecked(std::move(value));
        return true;
    }

    // Inserts at index (0 to count).
    bool insert(int index, T value) {
        if (count_ == capacity() && !grow()) {
            return false;
        }
        if (index == count_) {
            emplaceUnchecked(std::move(value));
            return true;
        }
        new (items_ + count_) T(std::move(items_[count_ - 1]));
        for (int i = count_ - 1; i > index; --i) {
            items_[i] = std::move(items_[i - 1]);
        }
        items_[index] = std::move(value);
        ++count_;
        return true;
    }

    // Takes element index (0 to count - 1) out; the later ones move down.
    T removeAt(int index) {
        T removed(std::move(items_[index]));
        for (int i = index; i + 1 < count_; ++i) {
            items_[i] = std::move(items_[i + 1]);
        }
        --count_;
        items_[count_].~T();
        return removed;
    }

    // Room for exactly n elements when the capacity is below n.
    bool reserve(int n) {
        if (n <= capacity()) {
            return true;
        }
        if (n > Array<T>::kMaxCount) {
            reportArrayError("reserve", n, count_);
            return false;
        }
        return reallocate(n);
    }

    // No elements, no storage.
    void clear() {
        release();
        items_ = nullptr;
        count_ = 0;
        capacity_ = 0;
        borrowed_ = 0;
    }

private:
    void release() {
        for (int i = 0; i < count_; ++i) {
            items_[i].~T();
        }
        if (!borrowed_) {
            ::operator delete(items_);
        }
    }

    bool grow() {
        const int count = count_;
        int target;
        if (capacity_ == 0) {
            target = 5;
        } else if (count <= Array<T>::kMaxCount / 2) {
            target = count * 2;
        } else if (count < Array<T>::kMaxCount) {
            target = Array<T>::kMaxCount;
        } else {
            reportArrayError("add", count, count);
            return false;
        }
        return reallocate(target);
    }

    bool reallocate(int n) {
        T* fresh = static_cast<T*>(::operator new(sizeof(T) * static_cast<size_t>(n), std::nothrow));
        if (fresh == nullptr) {
            reportArrayError("allocate", n, count_);
            return false;
        }
        for (int i = 0; i < count_; ++i) {
            new (fresh + i) T(std::move(items_[i]));
            items_[i].~T();
        }
        if (!borrowed_) {
            ::operator delete(items_);
        }
        items_ = fresh;
        capacity_ = static_cast<uint32_t>(n);
        borrowed_ = 0;
        return true;
    }

    T* items_ = nullptr;
    int count_ = 0;
    uint32_t capacity_ : 31;
    uint32_t borrowed_ : 1;
};

} // namespace ql
