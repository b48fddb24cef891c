#pragma once

#include <cstdint>
#include <vector>

#include "core/String.h"

// The process-wide registry of widget keys: a named widget made with a key registers it here. A key is kept
// once (registering it again changes nothing); an empty key is not kept. Main thread only.

namespace ql {

class KeyRegistry {
public:
    static KeyRegistry& instance();

    void add(const String& key);
    bool contains(const String& key) const;
    int count() const { return static_cast<int>(keys_.size()); }
    // Forgets every key (tests).
    void clear() { keys_.clear(); }

private:
    std::vector<String> keys_;
};

} // namespace ql
