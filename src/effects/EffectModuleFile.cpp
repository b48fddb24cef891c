/*
 * Converts lists of particle modules to and from JSON objects, one entry per module, and moves
 * those objects between memory and effect files. Saving writes JSON text only, while loading
 * prefers a binary form on disk and otherwise takes the JSON document already held by the resource
 * registry. Both load routes meet in the same JSON reader, which builds each module from its key
 * and fills its fields through the type description used for writing. A module set adds a loaded
 * flag on top, which decides whether its load and save calls do any work.
 */
#include "effects/EffectModuleFile.h"

#include <map>
#include <string_view>

#include "core/Log.h"
#include "core/String.h"
#include "data/ResourceFactory.h"
#include "data/ResourceRegistry.h"
#include "effects/EffectDefinition.h"
#include "effects/EffectLibrary.h"
#include "effects/ParticleModule.h"
#include "files/VirtualFileSystem.h"
#include "json/JsonNode.h"
#include "json/JsonParser.h"
#include "reflection/FieldWalker.h"
#include "reflection/JsonRecordReader.h"
#include "reflection/JsonRecordWriter.h"

namespace ql {

namespace {

// Separates a type name from its repeat number in a key. Type names must not contain it, since
// reading cuts the key at the first one.
constexpr char kRepeatMark = '#';

// "Type#3" -> "Type"; a key without the mark is the type name itself.
std::string typeOfKey(std::string_view key) {
    const size_t mark = key.find(kRepeatMark);
    return std::string(mark == std::string_view::npos ? key : key.substr(0, mark));
}

} // namespace

std::unique_ptr<JsonObject> effectModulesToJson(const std::vector<std::shared_ptr<ParticleModule>>& modules) {
    auto document = std::make_unique<JsonObject>();
    JsonRecordWriter writer(document.get());
    std::map<std::string, int> written;
    for (const auto& module : modules) {
        if (!module || !module->isSaved()) continue;
        const std::string type = module->typeName();
        // Counts per type, and only modules that are saved, so skipped ones leave no gap. Three
        // modules of type Spin get the keys Spin, Spin#2 and Spin#3, which keeps the keys of one
        // object distinct.
        const int n = ++written[type];
        const std::string key = n == 1 ? type : type + kRepeatMark + std::to_string(n);
        if (writer.beginObject(key.c_str(), module->describeType())) {
            FieldWalker(module->describeType()).walk(module.get(), writer);
            writer.endObject();
        }
    }
    writer.reset();
    return document;
}

bool effectModulesFromJson(const JsonNode& document, std::vector<std::shared_ptr<ParticleModule>>& modules) {
    if (document.getType() != kJsonObject) {
        reportError("Effect modules: the document is not an object", false);
        return false;
    }
    const auto& object = static_cast<const JsonObject&>(document);
    // Checked before any module is created. The count covers every entry, including those the loop
    // would skip, and a file with exactly the maximum passes.
    if (object.count() > kMaxModulesPerEmitter) {
        reportError(String::format("Effect modules: %d modules in one file (at most %d)", object.count(),
                                   kMaxModulesPerEmitter).c_str(),
                    false);
        return false;
    }
    // Modules gather in a local list, so the early returns above leave the caller's list as it
    // was; on success that list is replaced, not extended.
    std::vector<std::shared_ptr<ParticleModule>> read;
    JsonRecordReader reader(const_cast<JsonObject*>(&object));
    for (int i = 0; i < object.count(); ++i) {
        const String key = object.keyAt(i);
        const JsonNode* child = object.childAt(i);
        // An entry that is not an object and a key of unknown type both give null here, so one bad
        // entry is skipped without giving up the others.
        std::shared_ptr<ParticleModule> module =
            child != nullptr && child->getType() == kJsonObject ? createModuleByName(typeOfKey(key.view())) : nullptr;
        if (!module) {
            reportError(String::format("Effect modules: '%s' names no module kind; skipped", key.c_str()).c_str(), true);
            continue;
        }
        // The lookup uses the full key with its repeat number; only the choice of type ignores the
        // number.
        if (!reader.beginObject(key.c_str(), module->describeType())) continue;
        FieldWalker(module->describeType()).walk(module.get(), reader);
        reader.endObject();
        // A reader failure drops the current module and ends the loop; modules finished earlier
        // are kept and still handed over.
        if (reader.hasFailed()) break;
        read.push_back(std::move(module));
    }
    reader.reset();
    modules = std::move(read);
    return true;
}

bool saveEffectModules(const std::vector<std::shared_ptr<ParticleModule>>& modules, const std::string& basePath) {
    const std::unique_ptr<JsonObject> document = effectModulesToJson(modules);
    // Written where the virtual path leads (a path no mount has is taken as it is).
    return writeEffectDocumentJson(*document, VirtualFileSystem::instance()->getRealPath(basePath + ".json"));
}

bool loadEffectModules(const std::string& basePath, std::vector<std::shared_ptr<ParticleModule>>& modules) {
    VirtualFileSystem* files = VirtualFileSystem::instance();
    // Once a binary form exists its outcome is final: if it fails to read, the registry's JSON is
    // not tried.
    if (files->exists(basePath + ".flexz") || files->exists(basePath + ".flex")) {
        const std::unique_ptr<JsonNode> document = loadEffectDocument(basePath);
        return document != nullptr && effectModulesFromJson(*document, modules);
    }
    // No binary form: the JSON document the registry holds under the effect's name, once it is loaded.
    // It is read once and let go.
    const std::string name = basePath + ".json";
    ResourceRegistry& registry = ResourceRegistry::instance();
    if (registry.find(name) == nullptr) {
        return false; // find wrote its debug line
    }
    const std::shared_ptr<ResourcePayload> payload = registry.getPayload(name);
    // The cast gives null both for a missing payload and for one of another kind, so the single
    // null test below covers both. The shared pointer keeps the payload alive while its document
    // is read.
    const auto* held = dynamic_cast<const JsonDocumentPayload*>(payload.get());
    const JsonNode* document = held != nullptr ? held->document() : nullptr;
    bool loaded = false;
    if (document == nullptr || document->getType() != kJsonObject) {
        debugLog(String::format("Effects: '%s' holds no module document", name.c_str()).c_str());
    } else {
        loaded = effectModulesFromJson(*document, modules);
    }
    // Reached whether or not the modules were read, so a document of the wrong shape is released
    // too.
    unloadResource(name);
    return loaded;
}

bool EffectModuleSet::saveModules() {
    // A set filled from its file is not written again: the call returns true without touching the
    // disk.
    return loaded_ || saveEffectModules(modules_, basePath_);
}

EffectModuleSet& EffectModuleSet::loadModules() {
    if (!loaded_) {
        modules_.clear(); // ready for loading: what the set held goes, found in the file or not
        // The flag is set only on success, so a failed load is tried again on the next call, while
        // later calls after a success keep the modules as they are.
        loaded_ = loadEffectModules(basePath_, modules_);
    }
    return *this;
}

bool loadRefListEffectFile(const std::string& basePath, RefListEffectDefinition& definition) {
    // Unlike the module loader, this reads the JSON form straight from the file too, without going
    // through the registry.
    const std::unique_ptr<JsonNode> document = loadEffectDocument(basePath);
    if (document == nullptr) return false;
    if (document->getType() != kJsonObject) {
        reportError(String::format("Effects: '%s' is not an object", basePath.c_str()).c_str(), false);
        return false;
    }
    // The cast is unchecked and relies on the type test above.
    return readRefListEffectDefinition(definition, static_cast<JsonObject&>(*document));
}

} // namespace ql
