#include "render/device/ScopeNameRegistry.h"

#include <cstring>
#include <mutex>
#include <vector>

namespace ql {

namespace {

struct ScopeNameRegistry {
    std::recursive_mutex mutex;
    std::vector<std::string> names;
};

ScopeNameRegistry& registry() {
    static ScopeNameRegistry instance;
    return instance;
}

} // namespace

uint32_t registerScopeName(const char* name) {
    const std::string text = name != nullptr ? std::string(name, std::strlen(name)) : std::string();
    ScopeNameRegistry& r = registry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    for (size_t i = 0; i < r.names.size(); ++i) {
        if (r.names[i] == text) {
            return static_cast<uint32_t>(i + 1);
        }
    }
    r.names.push_back(text);
    return static_cast<uint32_t>(r.names.size());
}

std::string scopeName(uint32_t id) {
    ScopeNameRegistry& r = registry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    if (id == 0 || id > r.names.size()) {
        return kUnknownScopeName;
    }
    return r.names[id - 1];
}

uint32_t scopeNameCount() {
    ScopeNameRegistry& r = registry();
    std::lock_guard<std::recursive_mutex> lock(r.mutex);
    return static_cast<uint32_t>(r.names.size());
}

} // namespace ql
