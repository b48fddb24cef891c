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
    // One more reference of a name whose file its caller knows to be loaded (the name enters with 0 first).
    void addReference(const String& name);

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
    friend void holdName(HeldName& held, const String& name);
    String name_;
};

// The held name takes the name, for one more reference of it in the set (the name enters with 0 first);
// the name held before is released. For a file its caller knows to be loaded: nothing is loaded here.
void holdName(HeldName& held, const String& name);

// An owner's held names by file name, each acquired once. Destroying the map releases every held name.
class HeldNameMap {
public:
    HeldNameMap() = default;
    ~HeldNameMap() { clear(); }
    HeldNameMap(const HeldNameMap&) = delete;
    HeldNameMap& operator=(const HeldNameMap&) = delete;

    // When the name has no entry yet: a new held name acquires it and enters the map, acquired or not (a
    // file that could not be loaded then stays empty until reacquire). True when the name is held.
    bool acquireOnce(const String& name);
    // The name's entry is released and dropped, then acquired again as acquireOnce does.
    bool reacquire(const String& name);
    // Whether the name has an entry that holds its file.
    bool holds(const String& name) const;
    size_t size() const { return held_.size(); }
    // Releases every held name and forgets them.
    void clear();

private:
    std::map<std::string, std::unique_ptr<HeldName>> held_;
};
// The files a screen acquired one by one (theme files, popup resources), each under its own held name.
using LoadedFiles = std::vector<std::unique_ptr<HeldName>>;
// Acquires the file into the list (a new held name at its end); false, the list unchanged, when it cannot
// be acquired.
bool acquireInto(LoadedFiles& files, const String& name);
// Releases every held name of the list, then empties it and frees its storage.
void deleteNamedRecords(LoadedFiles& files);

} // namespace ql
