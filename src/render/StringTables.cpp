/*
 * Keeps two process-wide lists: names numbered by position, and suffixes cut from name ends. Names
 * are only appended, so a number keeps its meaning once given; the suffix list is replaced whole
 * and has no lock.
 */
#include "render/StringTables.h"

namespace ql {

InternedNames& InternedNames::instance() {
    static InternedNames names;
    return names;
}

uint32_t InternedNames::intern(const std::string& name) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // The search is linear, so its cost grows with the table. Index plus one leaves 0 free to mean
    // no name.
    for (size_t i = 0; i < names_.size(); ++i) {
        if (names_[i] == name) return static_cast<uint32_t>(i + 1);
    }
    names_.push_back(name);
    return static_cast<uint32_t>(names_.size());
}

std::string InternedNames::nameOf(uint32_t number) const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (number == 0 || number > names_.size()) return kFallbackName;
    return names_[number - 1];
}

uint32_t InternedNames::count() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return static_cast<uint32_t>(names_.size());
}

namespace {
std::vector<std::string>& suffixes() {
    static std::vector<std::string> list{".mesh"};
    return list;
}
} // namespace

const std::vector<std::string>& ModelNameSuffixes::get() { return suffixes(); }

void ModelNameSuffixes::set(const std::vector<std::string>& list) {
    if (&list == &suffixes()) return;
    suffixes() = list;
}

std::string ModelNameSuffixes::strip(const std::string& name) {
    // List order decides, and one suffix at most is cut: "a.mesh.mesh" becomes "a.mesh".
    for (const std::string& suffix : suffixes()) {
        if (!suffix.empty() && name.size() >= suffix.size() &&
            name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0) {
            return name.substr(0, name.size() - suffix.size());
        }
    }
    return name;
}

} // namespace ql
