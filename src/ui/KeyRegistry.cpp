#include "ui/KeyRegistry.h"

#include <algorithm>

namespace ql {

KeyRegistry& KeyRegistry::instance() {
    static KeyRegistry registry;
    return registry;
}

void KeyRegistry::add(const String& key) {
    if (key.isEmpty() || contains(key)) {
        return;
    }
    keys_.push_back(key);
}

bool KeyRegistry::contains(const String& key) const {
    return std::find(keys_.begin(), keys_.end(), key) != keys_.end();
}

} // namespace ql
