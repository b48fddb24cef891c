#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/String.h"

// The users of loaded resource files, counted by file name (names compared byte-wise).
//
// acquire loads a file the resource registry does not hold yet and adds one reference; release removes
// one, and the last release unloads the file (with its companion file, as the registry's unloadResource
// does) and forgets the name. A HeldName is the name under which one owner acquired a file: replacing it or
// destroying the owner releases it. Main thread only; the set has no lock.

namespace ql {

class ResourceFileSet {
public:
    static ResourceFileSet& instance();

    // Loads the file when the registry lacks it, then adds one reference. False (no reference) for an
    // empty name or a file that cannot be loaded.
    bool acquire(const String& name);
    // One reference less; a name not in the set is left alone.
    void release(const String& name);
    // The references of the name (0 when it is not in the set).
    int32_t count(const String& name) const;

private:
    std::map<std::string, int32_t> counts_;
};

// The name under which its owner acquired a file, or empty.
class HeldName {
public:
    HeldName() = default;
    ~HeldName() { release(); }
    HeldName(const HeldName&) = delete;
    HeldName& operator=(const HeldName&) = delete;

    // Acquires the file and holds its name, releasing the one held before. False when it cannot be acquired
    // (the held name is then empty).
    bool acquire(const String& name);
    // Releases the held name (nothing when empty) and empties it.
    void release();
    const String& name() const { return name_; }

private:
    String name_;
};

// The files a screen acquired one by one (theme files, popup resources), each under its own held name.
using LoadedFiles = std::vector<std::unique_ptr<HeldName>>;
// Acquires the file into the list (a new held name at its end); false, the list unchanged, when it cannot
// be acquired.
bool acquireInto(LoadedFiles& files, const String& name);
// Releases every held name of the list, then empties it and frees its storage.
void deleteNamedRecords(LoadedFiles& files);

} // namespace ql
