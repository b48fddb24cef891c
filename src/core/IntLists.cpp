/*
 * Appends, copies, merges and sorts lists of ints. The cell appends go through cellIndex first, so
 * a list is touched after the index is known to fit, and then through appendInts, which reserves
 * room for the whole entry before its first add. IntListNode spreads a value along parent links,
 * while IntSet keeps a separate vector ordered by calling sortInts after each change. No state is
 * shared between calls.
 */
#include "core/IntLists.h"

#include <algorithm>
#include <cstddef>
#include <limits>

#include "core/Log.h"

namespace ql {

namespace {
constexpr const char* kCellIndexOverflow = "cell index out of range";
} // namespace

bool appendInts(Array<int32_t>& list, int32_t a, int32_t b) {
    // Comparing with kMaxCount - 2 keeps count + 2 from passing the maximum. Reserving before the
    // first add keeps an entry from being half written.
    if (list.count() > Array<int32_t>::kMaxCount - 2 || !list.reserve(list.count() + 2)) {
        return false;
    }
    list.add(a);
    list.add(b);
    return true;
}

bool appendInts(Array<int32_t>& list, int32_t a, int32_t b, int32_t c) {
    if (list.count() > Array<int32_t>::kMaxCount - 3 || !list.reserve(list.count() + 3)) {
        return false;
    }
    list.add(a);
    list.add(b);
    list.add(c);
    return true;
}

bool cellIndex(int32_t x, int32_t y, int32_t width, int32_t& out) {
    // The sum is taken in 64 bits, where it cannot overflow: y = 50000 with width 50000 gives
    // 2500000000, which is then refused. x is not compared with width, so (12, 0) and (2, 1) both
    // give 12 in a grid 10 wide.
    const int64_t index = int64_t{x} + int64_t{y} * width;
    if (index < std::numeric_limits<int32_t>::min() || index > std::numeric_limits<int32_t>::max()) {
        reportError(kCellIndexOverflow, true);
        return false;
    }
    out = static_cast<int32_t>(index);
    return true;
}

bool appendCell(Array<int32_t>& list, int32_t x, int32_t y, int32_t width, int32_t value) {
    int32_t index = 0;
    return cellIndex(x, y, width, index) && appendInts(list, index, value);
}

bool appendCell(Array<int32_t>& list, int32_t x, int32_t y, int32_t width, int32_t value1, int32_t value2) {
    int32_t index = 0;
    return cellIndex(x, y, width, index) && appendInts(list, index, value1, value2);
}

bool copyIntList(Array<int32_t>& to, const Array<int32_t>& from) {
    // Without this test, resize(0) would empty the source before it is read.
    if (&to == &from) {
        return true;
    }
    to.resize(0);
    return to.addAll(from);
}

bool IntListRecord::takeOver(const IntListRecord& other) {
    // Appending the list to itself would double it.
    if (&other == this) {
        return true;
    }
    const bool grown = list.addAll(other.list);
    for (int i = 0; i < kValueCount; ++i) {
        values[i] = other.values[i];
    }
    return grown;
}

bool IntListNode::addUpward(int32_t value) {
    if (contains(value)) {
        return false;
    }
    // In a cycle A, B, A, adding 7 to A fills A, then B, and ends on finding 7 in A again.
    for (IntListNode* node = this; node != nullptr && !node->contains(value); node = node->parent_) {
        node->values_.add(value);
    }
    return true;
}

void listFromInts(const int32_t* list, int count, Array<int32_t>& out) {
    if (list == nullptr) {
        return;
    }
    for (int i = 0; i < count; ++i) {
        out.add(list[i]);
    }
}

// ---- IntSet ----

bool IntSet::add(int32_t value) {
    if (contains(value)) {
        return false;
    }
    // The new value goes last and the sort moves it into place: adding 4 to 2, 5, 9 gives 2, 4, 5,
    // 9.
    values_.push_back(value);
    sortInts(values_);
    return true;
}

bool IntSet::remove(int32_t value) {
    for (size_t i = 0; i < values_.size(); ++i) {
        if (values_[i] == value) {
            values_.erase(values_.begin() + static_cast<std::ptrdiff_t>(i)); // the later values close the gap
            sortInts(values_);
            return true;
        }
    }
    return false;
}

bool IntSet::contains(int32_t value) const {
    for (int32_t v : values_) {
        if (v == value) {
            return true;
        }
    }
    return false;
}

void IntSet::sortInts(std::vector<int32_t>& values) {
    const size_t n = values.size();
    if (n <= kInPlaceSortLimit) {
        // Insertion: stable and without a buffer.
        for (size_t i = 1; i < n; ++i) {
            const int32_t v = values[i];
            size_t j = i;
            while (j > 0 && values[j - 1] > v) {
                values[j] = values[j - 1];
                --j;
            }
            values[j] = v;
        }
        return;
    }
    // Bottom-up merge through a buffer of the same size; equal values keep their order (left run first).
    std::vector<int32_t> buffer(n);
    std::vector<int32_t>* from = &values;
    std::vector<int32_t>* to = &buffer;
    // Each pass merges neighbouring sorted runs of width values into runs twice as long, then the
    // two buffers swap roles. The min calls shorten the last runs; a left run without a partner is
    // still copied, since the next pass reads from the other buffer.
    for (size_t width = 1; width < n; width *= 2) {
        for (size_t left = 0; left < n; left += 2 * width) {
            const size_t mid = std::min(left + width, n);
            const size_t right = std::min(left + 2 * width, n);
            size_t a = left;
            size_t b = mid;
            size_t k = left;
            while (a < mid && b < right) {
                (*to)[k++] = (*from)[b] < (*from)[a] ? (*from)[b++] : (*from)[a++];
            }
            while (a < mid) (*to)[k++] = (*from)[a++];
            while (b < right) (*to)[k++] = (*from)[b++];
        }
        std::swap(from, to);
    }
    // An odd number of passes leaves the result in the buffer: 200 values take 8 passes and end in
    // values, 300 take 9 and need this copy.
    if (from != &values) {
        values = *from;
    }
}

} // namespace ql
