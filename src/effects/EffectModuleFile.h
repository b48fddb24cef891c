#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

// Effect files of their own, beside the effect library: the module file of an effect (its modules by type
// name) and the reference-list definition file. Both are read from "<base>.flexz" (compressed FlexBuffers),
// else "<base>.flex"; without either, the module file is the JSON document "<base>.json" that the resource
// registry holds (loaded beforehand by whoever loads the effect's files), the definition file
// "<base>.json" on disk.

namespace ql {

class JsonNode;
class JsonObject;
class ParticleModule;
class RefListEffectDefinition;

// The module file's document: one object whose members are named by the modules' type names, in list
// order, each holding the module's fields (defaults left out); a module whose save test (isSaved) is false is
// left out. A second module of a type already in the
// file is stored under "<type>#2" (then "#3", ...), so no module is lost; null modules are left out.
std::unique_ptr<JsonObject> effectModulesToJson(const std::vector<std::shared_ptr<ParticleModule>>& modules);
// Replaces the list by the document's modules in member order. A member whose type is unknown, or that is
// not an object, is reported and skipped; the rest is kept. False when the document is not an object or
// holds more modules than an emitter may.
bool effectModulesFromJson(const JsonNode& document, std::vector<std::shared_ptr<ParticleModule>>& modules);

// Writes "<base>.json" (formatted) at the real path the virtual file system gives it. False (reported)
// when it cannot be written.
bool saveEffectModules(const std::vector<std::shared_ptr<ParticleModule>>& modules, const std::string& basePath);
// Reads the first binary file found, else the registered "<base>.json" (waited for, read, then unloaded
// from the registry; not registered, or not a JSON object: nothing loaded). False when there is none or it
// does not read; the list is then left as it was.
bool loadEffectModules(const std::string& basePath, std::vector<std::shared_ptr<ParticleModule>>& modules);

// The modules of one effect kept with the effect's module file: its base path (the file names are the base
// with the suffixes above), its modules in order and whether they were loaded from the file. Loading reads
// the file once: a loaded set keeps its modules on a second load. Saving writes "<base>.json" from the
// modules, except for a set loaded from its file, whose file stays as it is (nothing changed it). Main
// thread only.
class EffectModuleSet {
public:
    explicit EffectModuleSet(std::string basePath) : basePath_(std::move(basePath)) {}

    // True when written, and for a loaded set (nothing to write); false (reported) when the file cannot
    // be written.
    bool saveModules();
    // Unless they were loaded already: empties the set, then reads the modules from the first file found
    // (none found: the set stays empty). The set.
    EffectModuleSet& loadModules();
    bool isLoaded() const { return loaded_; }
    const std::string& basePath() const { return basePath_; }
    std::vector<std::shared_ptr<ParticleModule>>& modules() { return modules_; }

private:
    std::string basePath_;
    std::vector<std::shared_ptr<ParticleModule>> modules_;
    bool loaded_ = false;
};

// A reference-list definition from its file (the document written by writeRefListEffectDefinition).
bool loadRefListEffectFile(const std::string& basePath, RefListEffectDefinition& definition);

} // namespace ql
