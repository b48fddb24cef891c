#pragma once

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>
#include <utility>

namespace ql {

class String;

// Reports a misuse of an Array (index out of range, impossible size) through reportError.
void reportArrayError(const char* operation, int index, int count);

// The engine's growable array: a buffer, a capacity and a count.
//
// Appending grows the buffer to twice the count (5 slots from empty); reserve, resize and addAll allocate
// exactly what they are asked for. Every slot of the buffer holds a value-initialised T (null pointers,
// zeros, empty Strings); slots beyond the count are reset to that value when elements leave. An array of
// pointers does not own what they point to. Indices given to at, operator[], insert and removeAt are
// checked: a bad one is reported and the operation does nothing (reads give a value-initialised T).
// Allocation failure is reported too, never thrown. Not thread-safe.
template <typename T>
class Array {
public:
    static constexpr int kMaxCount =
        static_cast<size_t>(INT_MAX) < static_cast<size_t>(PTRDIFF_MAX) / sizeof(T)
            ? INT_MAX
            : static_cast<int>(static_cast<size_t>(PTRDIFF_MAX) / sizeof(T));

    Array() noexcept = default;
    // Starts with room for `capacity` elements and count 0.
    explicit Array(int capacity) { reserve(capacity); }
    // A copy has exactly as many slots as the source has elements.
    Array(const Array& other) { copyFrom(other); }
    Array(Array&& other) noexcept
        : items_(std::exchange(other.items_, nullptr)), capacity_(std::exchange(other.capacity_, 0)),
          count_(std::exchange(other.count_, 0)) {}
    ~Array() { delete[] items_; }

    Array& operator=(const Array& other) {
        if (this != &other) {
            Array copy(other);
            swap(copy);
        }
        return *this;
    }
    Array& operator=(Array&& other) noexcept {
        if (this != &other) {
            clear();
            swap(other);
        }
        return *this;
    }

    void swap(Array& other) noexcept {
        std::swap(items_, other.items_);
        std::swap(capacity_, other.capacity_);
        std::swap(count_, other.count_);
    }

    int count() const { return count_; }
    int capacity() const { return capacity_; }
    bool isEmpty() const { return count_ == 0; }

    T& at(int index) { return index >= 0 && index < count_ ? items_[index] : outOfRange("at", index); }
    const T& at(int index) const { return index >= 0 && index < count_ ? items_[index] : outOfRange("at", index); }
    T& operator[](int index) { return at(index); }
    const T& operator[](int index) const { return at(index); }

    T* data() { return items_; }
    const T* data() const { return items_; }
    T* begin() { return items_; }
    T* end() { return items_ + count_; }
    const T* begin() const { return items_; }
    const T* end() const { return items_ + count_; }

    // Appends; the value is copied before the buffer grows, so an element of this array may be appended.
    bool add(const T& value) {
        if (count_ < capacity_) {
            items_[count_++] = value;
            return true;
        }
        T copy(value);
        return add(std::move(copy));
    }
    bool add(T&& value) {
        if (count_ == capacity_) {
            T taken(std::move(value));
            if (!grow()) {
                return false;
            }
            items_[count_++] = std::move(taken);
            return true;
        }
        items_[count_++] = std::move(value);
        return true;
    }

    // Inserts at index (0 to count); the elements from index on move up one slot.
    bool insert(int index, const T& value) {
        if (index < 0 || index > count_) {
            reportArrayError("insert", index, count_);
            return false;
        }
        T copy(value);
        if (count_ == capacity_ && !grow()) {
            return false;
        }
        for (int i = count_; i > index; --i) {
            items_[i] = std::move(items_[i - 1]);
        }
        items_[index] = std::move(copy);
        ++count_;
        return true;
    }

    // Takes element index out and returns it; the following elements move down one slot, keeping their order.
    T removeAt(int index) {
        if (index < 0 || index >= count_) {
            reportArrayError("removeAt", index, count_);
            return T();
        }
        T removed(std::move(items_[index]));
        for (int i = index; i + 1 < count_; ++i) {
            items_[i] = std::move(items_[i + 1]);
        }
        --count_;
        items_[count_] = T();
        return removed;
    }

    // Makes room for exactly n elements when the capacity is below n; otherwise changes nothing.
    bool reserve(int n) {
        if (n <= capacity_) {
            return true;
        }
        if (n > kMaxCount) {
            reportArrayError("reserve", n, count_);
            return false;
        }
        return reallocate(n);
    }

    // reserve, for an array of plain values, without setting the new room: the places past the count are
    // never read before they are written, and a room about to be filled by appends is not cleared first.
    bool reserveUnset(int n) {
        static_assert(std::is_trivially_default_constructible_v<T> && std::is_trivially_copyable_v<T>,
                      "only plain values are left unset");
        if (n <= capacity_) {
            return true;
        }
        if (n > kMaxCount) {
            reportArrayError("reserve", n, count_);
            return false;
        }
        T* fresh = new (std::nothrow) T[static_cast<size_t>(n)];
        if (fresh == nullptr) {
            reportArrayError("allocate", n, count_);
            return false;
        }
        if (count_ > 0) {
            std::memcpy(static_cast<void*>(fresh), static_cast<const void*>(items_), sizeof(T) * static_cast<size_t>(count_));
        }
        delete[] items_;
        items_ = fresh;
        capacity_ = n;
        return true;
    }

    // To n elements: new ones are copies of fill (room for exactly n is made); fewer only lowers the count.
    bool resize(int n, const T& fill = T()) {
        if (n < 0) {
            reportArrayError("resize", n, count_);
            return false;
        }
        if (n <= count_ || n == 0) { // n == 0 spelled out: resize(0) then never reaches the allocation
            for (int i = n; i < count_; ++i) {
                items_[i] = T();
            }
            count_ = n;
            return true;
        }
        T copy(fill);
        if (!reserve(n)) {
            return false;
        }
        for (int i = count_; i < n; ++i) {
            items_[i] = copy;
        }
        count_ = n;
        return true;
    }

    // Appends copies of every element of other (which may be this array); room for both is made exactly.
    bool addAll(const Array& other) {
        const int n = other.count_;
        if (n == 0) {
            return true;
        }
        if (count_ > kMaxCount - n) {
            reportArrayError("addAll", n, count_);
            return false;
        }
        if (!reserve(count_ + n)) {
            return false;
        }
        for (int i = 0; i < n; ++i) {
            items_[count_ + i] = other.items_[i];
        }
        count_ += n;
        return true;
    }

    // Frees the buffer: no elements, no capacity.
    void clear() {
        delete[] items_;
        items_ = nullptr;
        capacity_ = 0;
        count_ = 0;
    }

    // The first element for which predicate(element) is true; a value-initialised T (null) when none.
    template <typename Predicate>
    T findIf(Predicate&& predicate) const {
        for (int i = 0; i < count_; ++i) {
            if (predicate(items_[i])) {
                return items_[i];
            }
        }
        return T();
    }

    // Index of the first element equal to value; -1 when none.
    int indexOf(const T& value) const {
        for (int i = 0; i < count_; ++i) {
            if (items_[i] == value) {
                return i;
            }
        }
        return -1;
    }

private:
    bool grow() {
        int target;
        if (capacity_ == 0) {
            target = 5;
        } else if (count_ <= kMaxCount / 2) {
            target = count_ * 2;
        } else if (count_ < kMaxCount) {
            target = kMaxCount;
        } else {
            reportArrayError("add", count_, count_);
            return false;
        }
        return reallocate(target);
    }

    bool reallocate(int n) {
        T* fresh = new (std::nothrow) T[static_cast<size_t>(n)]();
        if (fresh == nullptr) {
            reportArrayError("allocate", n, count_);
            return false;
        }
        for (int i = 0; i < count_; ++i) {
            fresh[i] = std::move(items_[i]);
        }
        delete[] items_;
        items_ = fresh;
        capacity_ = n;
        return true;
    }

    void copyFrom(const Array& other) {
        if (other.count_ == 0 || !reallocate(other.count_)) {
            return;
        }
        for (int i = 0; i < other.count_; ++i) {
            items_[i] = other.items_[i];
        }
        count_ = other.count_;
    }

    T& outOfRange(const char* operation, int index) const {
        reportArrayError(operation, index, count_);
        static thread_local T fallback{};
        fallback = T();
        return fallback;
    }

    T* items_ = nullptr;
    int capacity_ = 0;
    int count_ = 0;
};

using StringArray = Array<String>;

// Splits text at every occurrence of separator (compared byte for byte, occurrences never overlap).
// Empty pieces at the start and in the middle are kept, empty pieces at the end are dropped: "a,b,,c"
// gives a, b, "", c; "a,b,," gives a, b; "," gives nothing; an empty text gives one empty piece.
// With trim each piece is trimmed (String::trim). An empty separator is reported and gives no pieces.
StringArray splitString(const String& text, const String& separator, bool trim);

// A list of {key, value} pairs searched in order.
struct IntPair {
    int key = 0;
    int value = 0;
    bool operator==(const IntPair& other) const { return key == other.key && value == other.value; }
};

class IntPairList {
public:
    bool add(int key, int value) { return entries_.add(IntPair{key, value}); }
    // The value of the first entry with this key; 0 when there is none.
    int find(int key) const;
    Array<IntPair>& entries() { return entries_; }
    const Array<IntPair>& entries() const { return entries_; }

private:
    Array<IntPair> entries_;
};

} // namespace ql
