#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/String.h"

// A list of data-row names picked by name (from a document, or by a screen), each with the argument it was
// added with, and one selected entry. Names are found in O(1).
//
// Main thread only.

namespace ql {

class RowList {
public:
    // With onlyNew false, or when the name is not in the list yet: appends the name with the argument and
    // refreshes the selection. An empty name adds nothing. True when added.
    bool addByName(const String& name, int32_t argument, bool onlyNew = false);

    int count() const { return static_cast<int>(entries_.size()); }
    bool isEmpty() const { return entries_.empty(); }
    bool contains(const String& name) const;
    // Name and argument of entry i; the shared empty String and 0 outside the list.
    const String& nameAt(int i) const;
    int32_t argumentAt(int i) const;

    // The selected entry: -1 for an empty list; the first entry once anything is added; kept within the list.
    int getSelection() const { return selection_; }
    // Selects entry i (an index outside the list is clamped into it).
    void select(int i);
    void clear();

private:
    void refreshSelection();

    struct Entry {
        String name;
        int32_t argument;
    };
    std::vector<Entry> entries_;
    std::unordered_map<std::string, int> nameCounts_;
    int selection_ = -1;
};

} // namespace ql
