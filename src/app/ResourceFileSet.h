#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/String.h"

// The users of loaded resource files, counted by file name (names compared byte-wise).
//
// acquire loads a file the resource registry does not hold yet and adds one reference; release removes
// one, and the last release unloads the file (with its companion file, as the registry's unloadResource
// does) and forgets the name. A file the registry already held when the set first counted it was loaded
// by other code (the main UI file, say), which still holds it: its last release only forgets the name. A HeldName is the name under which one owner acquired a file: replacing it or
// destroying the owner releases it. Main thread only; the set has no lock.

namespace ql {

class HeldName;
class ResourceLoadBatch;

namespace resource_names {
// A clip file name ends with kPlainSuffix; its sharp edition replaces those three characters with
// kSharpSuffix, and the soft edition of a sharp file ends with kSoftSuffix instead.
inline constexpr char kPlainSuffix[] = ".qc";
inline constexpr char kSharpSuffix[] = "_hd.qc";
inline constexpr char kSoftSuffix[] = "_sd.qc";
// The waiting panel's backdrop, and the (key, name) pairs whose files acquireMappedResourceFile takes.
inline constexpr char kWaitingBackdropFile[] = "ui/main.qc";
struct MappedFile {
    const char* key;
    const char* name;
    const char* file;
};
inline constexpr MappedFile kMappedFiles[] = {
    {"backdrop", "waiting", kWaitingBackdropFile},
    {"battle", "warning", "ui/battle_warning.qc"},
};
} // namespace resource_names

// A name that ends with the sharp suffix, with the soft suffix in its place; any other name unchanged.
String resourceNameVariant(const String& name);
// The name of the waiting panel's backdrop file.
const char* getWaitingBackdropFileName();

class ResourceFileSet {
public:
    static ResourceFileSet& instance();

    // Loads the file when the registry lacks it, then adds one reference. False (no reference) for an
    // empty name or a file that cannot be loaded.
    bool acquire(const String& name);
    // The holder takes the file of the name: nothing when it holds that name already (letter case aside);
    // else its file is released first. A name in the set, or for a plain clip file name its sharp edition
    // or the name's own variant (resourceNameVariant of the asked name, which is the name itself unless it
    // is a sharp one) in the set, is taken with one more reference; otherwise the file is
    // queued on the batch (or, without one, loaded now) and enters with one reference. False (the holder
    // empty) for an empty name or a file that cannot be loaded now.
    bool acquire(const String& name, HeldName& holder, ResourceLoadBatch* batch);
    // One reference less; a name not in the set is left alone.
    void release(const String& name);
    // Whether the set counts the name and loaded its file itself (its last release unloads it).
    bool loadedBySet(const String& name) const;
    // The references of the name (0 when it is not in the set).
    int32_t count(const String& name) const;
    // One more reference of a name whose file its caller knows to be loaded (the name enters with 0 first).
    void addReference(const String& name);

private:
    std::map<std::string, int32_t> counts_;
    std::set<std::string> borrowed_; // counted names whose files were loaded before the set counted them
};

// The name under which its owner acquired a file, or empty.
class HeldName {
public:
    HeldName() = default;
    ~HeldName() { release(); }
    HeldName(const HeldName&) = delete;
    HeldName& operator=(const HeldName&) = delete;

    // Acquires the file and holds its name, releasing the one held before; with a batch a file not in the
    // set is queued on it instead of loaded now. False when it cannot be acquired (the held name is then
    // empty).
    bool acquire(const String& name, ResourceLoadBatch* batch = nullptr);
    // Releases the held name (nothing when empty) and empties it.
    void release();
    const String& name() const { return name_; }

private:
    friend class ResourceFileSet;
    friend void holdName(HeldName& held, const String& name);
    String name_;
};

// For a (key, name) pair of resource_names::kMappedFiles: a new held name that acquired the pair's file
// (no batch); null for an empty name, a pair not in the list or a file that cannot be loaded.
std::unique_ptr<HeldName> acquireMappedResourceFile(const String& key, const String& name);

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

    // When the name has no entry yet: a new held name acquires it (through the batch when one is given)
    // and enters the map, acquired or not (a file that could not be loaded then stays empty until
    // reacquire). True when the name is held.
    bool acquireOnce(const String& name, ResourceLoadBatch* batch = nullptr);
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
