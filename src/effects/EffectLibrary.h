#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "effects/EffectDefinition.h"
#include "json/FlexBufferJson.h"

// Effect definitions live in a tree of named nodes: a process-wide root folder (EffectRegistry) holds
// folders addressed by dotted paths; an EffectLibrary registers itself below it and holds one
// EffectObjectNode per definition. Child names are compared without regard to case; a second child whose
// name differs from an existing one only in case is refused.

namespace ql {

class EffectFolder;
class EffectLibrary;
class EffectObjectNode;
class JsonNode;

// Byte-wise, case-insensitive ordering of names (the names Fire and fire are one key).
struct CaseInsensitiveLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

class EffectNode {
public:
    EffectNode() = default;
    virtual ~EffectNode();
    EffectNode(const EffectNode&) = delete;
    EffectNode& operator=(const EffectNode&) = delete;

    virtual void clearChildren();
    // Takes ownership of the child; false (reported, child not taken) when an equal name is present.
    virtual bool addChild(const std::string& name, EffectNode* child);
    virtual void removeChild(const std::string& name);
    // Takes the child out without deleting it.
    virtual void detachChild(EffectNode* child);
    virtual EffectNode* findChild(const std::string& name) const;
    bool hasChild(const std::string& name) const { return findChild(name) != nullptr; }
    virtual void onChildAdded(const std::string& name, EffectNode* child);
    virtual void onChildRemoved(const std::string& name, EffectNode* child);
    // The node as its kind, or null when it is not of that kind.
    virtual EffectFolder* asFolder() { return nullptr; }
    virtual EffectObjectNode* asObjectNode() { return nullptr; }
    virtual EffectLibrary* asLibrary() { return nullptr; }

    std::string name;
    EffectNode* parent = nullptr;
    std::map<std::string, EffectNode*, CaseInsensitiveLess> children;
};

class EffectFolder : public EffectNode {
public:
    virtual bool isObjectNode() const { return false; }
    EffectFolder* asFolder() override { return this; }
    virtual bool save() { return false; }
    virtual void load() {}
    void setModified() { modified = true; }
    void clearModified() { modified = false; }
    virtual bool isModified() const { return modified; }
    virtual EffectFolder* findNodeForObject(const void* object);

    bool modified = false;
};

// The wrapped object and its described type; reports changes to whoever listens.
struct ObjectHandle {
    void* object = nullptr;
    const TypeDescriptor* type = nullptr;
    // Every callable added hears each change, in the order added.
    std::vector<std::function<void(bool)>> changeCallbacks;
    void addChangeCallback(std::function<void(bool)> callback) { changeCallbacks.push_back(std::move(callback)); }
    void reportChanged(bool changed) {
        for (const auto& callback : changeCallbacks) {
            if (callback) {
                callback(changed);
            }
        }
    }
};

class EffectObjectNode final : public EffectFolder {
public:
    EffectObjectNode(EffectLibrary* owner, std::shared_ptr<ObjectHandle> objectHandle);
    bool isObjectNode() const override { return true; }
    EffectObjectNode* asObjectNode() override { return this; }
    EffectFolder* findNodeForObject(const void* object) override;
    EffectDefinition* definition() const { return static_cast<EffectDefinition*>(handle->object); }

    EffectLibrary* collection = nullptr;
    std::shared_ptr<ObjectHandle> handle;
};

class EffectRegistry {
public:
    static EffectFolder& instance();
    // Deletes the tree; libraries still registered are let go of (their owners delete them).
    static void shutdown();
    // Creates the folders of every path component but the last; returns the last folder reached.
    static EffectFolder* getOrCreateFolders(EffectFolder* start, const std::string& path);
    static bool addAtPath(EffectFolder* start, const std::string& path, EffectNode* node);
};

std::string leafName(const std::string& path);

// The library of effect definitions: file-backed (persistent) or resolved elsewhere (asset-backed, holds
// nothing). Files: the JSON document at filePath + ".json"; loading prefers the compressed FlexBuffers form
// at filePath + ".flexz" (one Zstandard frame that declares its size), then the FlexBuffers form at
// filePath + ".flex", whichever exists first.
class EffectLibrary final : public EffectFolder {
public:
    static constexpr const char* kRegistryPath = "effects.library";

    EffectLibrary(bool assetBacked, std::string filePath, std::string registryPath = kRegistryPath);
    ~EffectLibrary() override;
    EffectLibrary* asLibrary() override { return this; }

    bool isModified() const override;
    // Removing an entry also destroys its definition (the library owns the definitions it wraps).
    void removeChild(const std::string& name) override;

    EffectDefinition* createObject(const std::string& name); // with the three default modules
    EffectDefinition* createEmptyObject(const std::string& name);
    void removeObject(EffectDefinition* definition);
    EffectObjectNode* duplicateObject(EffectObjectNode* node, const std::string& newName);
    EffectDefinition* find(const std::string& name) const;
    void clearObjects();
    std::vector<std::string> names() const;

    // The definitions as one JSON document ({"effects": {name: definition, ...}}); null for an asset-backed
    // library.
    JsonNode* toJson();
    // Replaces the definitions with those of the document; false (reported) on a malformed document
    // (entries read before the fault stay).
    bool fromJson(const JsonNode& document);
    // The same through the FlexBuffers form of the document.
    bool fromFlexBuffer(const uint8_t* data, size_t size);
    std::vector<uint8_t> toFlexBuffer();
    // The same through the compressed form: a Zstandard frame of the FlexBuffers bytes that declares their
    // size (at most kMaxEffectLibraryFileSize); anything else is refused (reported), leaving no entries.
    bool fromCompressedFlexBuffer(const uint8_t* data, size_t size);
    std::vector<uint8_t> toCompressedFlexBuffer();

    bool save() override;       // writes the JSON document (and the FlexBuffers form when wanted)
    bool saveFlexBuffer();
    bool saveCompressedFlexBuffer();
    void load() override;

    bool assetBacked = false;
    std::string filePath;

private:
    EffectObjectNode* wrap(EffectDefinition* definition, const std::string& name);
};

// Size cap of an effect library file.
constexpr size_t kMaxEffectLibraryFileSize = 64u << 20;
constexpr int32_t kMaxEffectDefinitions = 100000;

// FlexBuffers <-> JSON trees: jsonToFlexBuffer and flexBufferToJson (json/FlexBufferJson.h).

// The compressed form of effect files: one checksummed Zstandard frame that declares its size (at most
// kMaxEffectLibraryFileSize); anything else is refused (reported).
std::vector<uint8_t> compressEffectFrame(const std::vector<uint8_t>& plain);
bool decompressEffectFrame(const uint8_t* data, size_t size, std::vector<uint8_t>& plain);
// The document of an effect file by its path without suffix: "<base>.flexz" when it exists, else
// "<base>.flex", else "<base>.json" (each at most kMaxEffectLibraryFileSize); null (reported) when the file
// found does not read (a binary one that is there but unreadable is not replaced by the JSON text), null
// silently when there is none.
std::unique_ptr<JsonNode> loadEffectDocument(const std::string& basePath);
// Writes a document as formatted JSON text, or bytes, to the path (reported on failure).
bool writeEffectDocumentJson(const JsonNode& document, const std::string& path);
bool writeEffectFile(const std::string& path, const std::vector<uint8_t>& bytes);

} // namespace ql
