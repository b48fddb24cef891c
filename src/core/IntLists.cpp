#include "core/IntLists.h"

#include <limits>

#include "core/Log.h"

namespace ql {

namespace {
constexpr const char* kCellIndexOverflow = "cell index out of range";
} // namespace

bool appendInts(Array<int32_t>& list, int32_t a, int32_t b) {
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
    if (&to == &from) {
        return true;
    }
    to.resize(0);
    return to.addAll(from);
}

bool IntListNode::addUpward(int32_t value) {
    if (contains(value)) {
        return false;
    }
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

} // namespace ql
