#pragma once

#include <vector>

// A float member of the last record of a list, as the visitors of described records read it.

namespace ql {

// The member of the list's last record; 0.0 for an empty list.
template <typename Record>
float lastRecordValue(const std::vector<Record>& list, float Record::*member) {
    return list.empty() ? 0.0f : list.back().*member;
}

} // namespace ql
