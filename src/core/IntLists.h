#pragma once

#include <cstdint>
#include <vector>

#include "core/Array.h"

// Appending to lists of ints that code keeps as members or as process-wide lists: entries of two or three
// ints, grid cell entries, whole-list copies and a list that passes new values on to its parent's.

namespace ql {

// Appends both values, or neither when the list cannot grow (false).
bool appendInts(Array<int32_t>& list, int32_t a, int32_t b);
bool appendInts(Array<int32_t>& list, int32_t a, int32_t b, int32_t c);

// The index of cell (x, y) of a grid width cells wide: x + y * width. False (reported) when it does not fit
// in 32 bits, and out is left as it was.
bool cellIndex(int32_t x, int32_t y, int32_t width, int32_t& out);

// Appends the cell index of (x, y) and value, or the cell index and both values. A cell index that does
// not fit is reported and nothing is appended (false).
bool appendCell(Array<int32_t>& list, int32_t x, int32_t y, int32_t width, int32_t value);
bool appendCell(Array<int32_t>& list, int32_t x, int32_t y, int32_t width, int32_t value1, int32_t value2);

// to becomes a copy of from, keeping to's room; copying a list onto itself changes nothing.
bool copyIntList(Array<int32_t>& to, const Array<int32_t>& from);
// Appends the count ints of a list to out; a null list or a count below 1 appends nothing.
void listFromInts(const int32_t* list, int count, Array<int32_t>& out);

// A list of ints with five values beside it. takeOver appends another record's list to this one's (this
// list's values first) and takes over its five values; the other record is left as it was. Taking over
// from itself changes nothing. False when the list could not grow (the values are taken all the same).
struct IntListRecord {
    static constexpr int kValueCount = 5;
    Array<int32_t> list;
    int32_t values[kValueCount] = {};

    bool takeOver(const IntListRecord& other);
};

// A list of distinct ints in a tree of lists: a value added to a node is also added to its parent, its
// parent's parent and so on, up to the first list that already holds it. Parents are not owned.
class IntListNode {
public:
    explicit IntListNode(IntListNode* parent = nullptr) : parent_(parent) {}

    // Adds value here and upward as described; false when this list already held it. Stops in a cycle of
    // parents, since every list of the cycle then holds the value.
    bool addUpward(int32_t value);
    bool contains(int32_t value) const { return values_.indexOf(value) >= 0; }

    const Array<int32_t>& values() const { return values_; }
    IntListNode* getParent() const { return parent_; }
    void setParent(IntListNode* parent) { parent_ = parent; }

private:
    Array<int32_t> values_;
    IntListNode* parent_ = nullptr;
};

// A set of distinct ints kept sorted ascending: adding a value already there or removing one that is not
// changes nothing; after every change the values are sorted again (stably: in place for up to
// kInPlaceSortLimit values, through a temporary buffer above). contains() is a linear search.
class IntSet {
public:
    static constexpr size_t kInPlaceSortLimit = 128;

    // False when the value was already there.
    bool add(int32_t value);
    // False when the value was not there.
    bool remove(int32_t value);
    bool contains(int32_t value) const;
    void clear() { values_.clear(); }
    size_t count() const { return values_.size(); }
    bool empty() const { return values_.empty(); }
    const std::vector<int32_t>& values() const { return values_; }

    // The stable sort the set runs after each change, on any list of ints.
    static void sortInts(std::vector<int32_t>& values);

private:
    std::vector<int32_t> values_;
};

} // namespace ql
