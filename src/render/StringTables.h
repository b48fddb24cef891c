#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// Process-wide string services beside the renderer: names interned to 1-based numbers (shader-source
// generation, device code) and the file-name suffixes the model importer strips from names.

namespace ql {

// Safe from any thread.
class InternedNames {
public:
    static constexpr const char* kFallbackName = "(unknown name)";
    static InternedNames& instance();

    // The number of an equal name interned before, else the name's new number (the first name gets 1).
    uint32_t intern(const std::string& name);
    // A copy of the name with that number; the fallback name for 0 or a number beyond the count.
    std::string nameOf(uint32_t number) const;
    uint32_t count() const;

private:
    mutable std::recursive_mutex mutex_;
    std::vector<std::string> names_;
};

// Used by one thread (the importer's set-up); starts with ".mesh".
class ModelNameSuffixes {
public:
    static const std::vector<std::string>& get();
    static void set(const std::vector<std::string>& suffixes);
    // The name without the first listed suffix it ends with.
    static std::string strip(const std::string& name);
};

} // namespace ql
