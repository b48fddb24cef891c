/*
 * Keeps the entries in the order they were added, next to a count per name that answers membership
 * without scanning them. Each change leaves the selection at -1 for an empty list or at a valid
 * index.
 */
#include "data/RowList.h"

namespace ql {

namespace {
const String& emptyName() {
    static const String empty;
    return empty;
}
} // namespace

bool RowList::addByName(const String& name, int32_t argument, bool onlyNew) {
    if (name.isEmpty()) {
        return false;
    }
    // Indexing creates a zero count for a new name, but the early return needs a positive one, so
    // no zero count stays behind to mislead contains.
    int& count = nameCounts_[std::string(name.view())];
    if (onlyNew && count > 0) {
        return false;
    }
    ++count;
    entries_.push_back(Entry{name, argument});
    refreshSelection();
    return true;
}

bool RowList::contains(const String& name) const {
    return nameCounts_.count(std::string(name.view())) != 0;
}

const String& RowList::nameAt(int i) const {
    return i >= 0 && i < count() ? entries_[static_cast<size_t>(i)].name : emptyName();
}

int32_t RowList::argumentAt(int i) const {
    return i >= 0 && i < count() ? entries_[static_cast<size_t>(i)].argument : 0;
}

void RowList::select(int i) {
    selection_ = i;
    refreshSelection();
}

void RowList::clear() {
    entries_.clear();
    nameCounts_.clear();
    selection_ = -1;
}

void RowList::refreshSelection() {
    if (entries_.empty()) {
        selection_ = -1;
    } else if (selection_ < 0) {
        // With three entries, select(-5) gives 0 and select(7) gives 2.
        selection_ = 0;
    } else if (selection_ >= count()) {
        selection_ = count() - 1;
    }
}

} // namespace ql
