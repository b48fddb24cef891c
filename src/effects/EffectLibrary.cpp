/*
 * Keeps effect definitions in a tree of named nodes and carries whole libraries between memory and
 * files. Folders own their child nodes, but a library belongs to whoever constructed it, and the
 * definitions are deleted by the library rather than by the nodes that wrap them. All stored forms
 * pass through one JSON document: toJson and fromJson do the real work, and the FlexBuffer and
 * zstd forms are conversions around them. Loading replaces the contents, so the old entries are
 * cleared before a document is read. Files are read through the virtual file system but written
 * straight to the given path.
 */
#include "effects/EffectLibrary.h"

#include <flatbuffers/flexbuffers.h>

#include <cstdio>
#include <cstring>
#include <strings.h>
#include <zstd.h>

#include "core/Log.h"
#include "core/String.h"
#include "core/StringBuilder.h"
#include "core/ZstdStream.h"
#include "files/VirtualFileSystem.h"
#include "effects/ParticleModules.h"
#include "json/JsonFormatter.h"
#include "json/JsonNode.h"
#include "json/JsonParser.h"
#include "render/device/TextUtilities.h"

namespace ql {

// Orders by the common length ignoring case, then puts the shorter name first. "Fire" and "fire"
// are equivalent, each being not less than the other, while "fire" comes before "Fire2".
bool CaseInsensitiveLess::operator()(const std::string& a, const std::string& b) const {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    const int c = n > 0 ? strncasecmp(a.data(), b.data(), n) : 0;
    if (c != 0) {
        return c < 0;
    }
    return a.size() < b.size();
}

// --- nodes ---

EffectNode::~EffectNode() {
    clearChildren();
}

// The list is emptied before the deletions because a child's destructor may call detachChild on
// its parent, as a library's does; it then finds nothing, and the loop runs over a copy that
// cannot change under it.
void EffectNode::clearChildren() {
    const auto copy = children;
    children.clear();
    for (const auto& entry : copy) {
        delete entry.second;
    }
}

// On success the node belongs to this parent, which deletes it later. On false, for a null child
// or a name already taken, it still belongs to the caller. Name and parent are set before the hook
// runs, so the hook sees a finished child.
bool EffectNode::addChild(const std::string& childName, EffectNode* child) {
    if (child == nullptr) {
        return false;
    }
    const auto found = children.find(childName);
    if (found != children.end()) {
        reportError(String::format("Effects: '%s' clashes with '%s' (names differ only in case or not at all)",
                                   childName.c_str(), found->first.c_str())
                        .c_str(),
                    false);
        return false;
    }
    children.emplace(childName, child);
    child->name = childName;
    child->parent = this;
    onChildAdded(childName, child);
    return true;
}

void EffectNode::removeChild(const std::string& childName) {
    const auto found = children.find(childName);
    if (found == children.end()) {
        return;
    }
    EffectNode* child = found->second;
    // The hook runs while the entry is still in the list, as it is handed the stored key.
    onChildRemoved(found->first, child);
    // childName may be a reference to the stored key itself (removeObject passes it that way), so
    // it must not be used after this erase.
    children.erase(found);
    delete child;
}

// Takes the child out without deleting it, and ownership passes to the caller. The child's parent
// pointer is left as it was; a caller that keeps the child alive has to clear it.
void EffectNode::detachChild(EffectNode* child) {
    for (auto it = children.begin(); it != children.end(); ++it) {
        if (it->second == child) {
            onChildRemoved(it->first, child);
            children.erase(it);
            return;
        }
    }
}

EffectNode* EffectNode::findChild(const std::string& childName) const {
    const auto found = children.find(childName);
    return found != children.end() ? found->second : nullptr;
}

void EffectNode::onChildAdded(const std::string&, EffectNode*) {}
void EffectNode::onChildRemoved(const std::string&, EffectNode*) {}

// Searches depth first. A plain folder matches nothing itself and only asks its subfolders; the
// match is made in the override of the object node.
EffectFolder* EffectFolder::findNodeForObject(const void* object) {
    for (const auto& entry : children) {
        if (EffectFolder* folder = entry.second->asFolder()) {
            if (EffectFolder* found = folder->findNodeForObject(object)) {
                return found;
            }
        }
    }
    return nullptr;
}

EffectObjectNode::EffectObjectNode(EffectLibrary* owner, std::shared_ptr<ObjectHandle> objectHandle)
    : collection(owner), handle(std::move(objectHandle)) {
    if (handle) {
        // The callback keeps a bare pointer to this node, so the handle may report changes only as
        // long as the node exists.
        handle->addChangeCallback([this](bool changed) { changed ? setModified() : clearModified(); });
    }
}

EffectFolder* EffectObjectNode::findNodeForObject(const void* object) {
    if (handle && handle->object == object) {
        return this;
    }
    return EffectFolder::findNodeForObject(object);
}

// --- registry ---

namespace {
EffectFolder* gRoot = nullptr;
}

// The root is created on first use, so a call after shutdown starts a new, empty tree.
EffectFolder& EffectRegistry::instance() {
    if (gRoot == nullptr) {
        gRoot = new EffectFolder();
    }
    return *gRoot;
}

namespace {

// Libraries belong to whoever constructed them: the tree lets go of them instead of deleting them.
void releaseLibraries(EffectNode& node) {
    // Works on a copy, since detachChild erases from the list being walked.
    const auto copy = node.children;
    for (const auto& entry : copy) {
        if (EffectLibrary* library = entry.second->asLibrary()) {
            node.detachChild(library);
            // Without this the library's destructor would later call detachChild on a folder that
            // shutdown has already deleted.
            library->parent = nullptr;
        } else {
            releaseLibraries(*entry.second);
        }
    }
}

} // namespace

// Releasing the libraries has to come first: deleting the root deletes every node still attached
// to it.
void EffectRegistry::shutdown() {
    if (gRoot != nullptr) {
        releaseLibraries(*gRoot);
    }
    delete gRoot;
    gRoot = nullptr;
}

// "fx.fire.big" gives "big"; a path without a dot is returned whole.
std::string leafName(const std::string& path) {
    const size_t dot = path.rfind('.');
    return dot == std::string::npos ? path : path.substr(dot + 1);
}

// For "fx.fire.big" this finds or creates fx and, inside it, fire, and returns fire. A path
// without dots gives the start folder itself. When a component is taken by something that is not a
// folder, the walk ends at the folder reached so far.
EffectFolder* EffectRegistry::getOrCreateFolders(EffectFolder* start, const std::string& path) {
    EffectFolder* folder = start;
    // Every dotted component but the last (the leaf) names a folder.
    for (const std::string& component : splitOnDotsDropLast(path)) {
        EffectNode* found = folder->findChild(component);
        EffectFolder* next = found != nullptr ? found->asFolder() : nullptr;
        if (next == nullptr) {
            if (folder->findChild(component) != nullptr) {
                return folder; // a non-folder under that name: stay here
            }
            next = new EffectFolder();
            folder->addChild(component, next);
        }
        folder = next;
    }
    return folder;
}

// False means the leaf name is taken in its folder, and the node still belongs to the caller.
// Folders created on the way stay.
bool EffectRegistry::addAtPath(EffectFolder* start, const std::string& path, EffectNode* node) {
    return getOrCreateFolders(start, path)->addChild(leafName(path), node);
}

// --- library ---

namespace {
EffectObjectNode* objectNodeOf(EffectNode* node) {
    return node != nullptr ? node->asObjectNode() : nullptr;
}
} // namespace

EffectLibrary::EffectLibrary(bool backedByAssets, std::string path, std::string registryPath)
    : assetBacked(backedByAssets) {
    EffectDefinition::getTypeDescriptor();
    const bool registered = EffectRegistry::addAtPath(&EffectRegistry::instance(), registryPath, this);
    if (assetBacked) {
        // An asset-backed library does not stay in the tree: it is added and taken out again at
        // once. The folder that held it is deleted if it is now empty, but only that one level,
        // and the root is kept because it has no parent.
        if (registered && parent != nullptr) {
            EffectNode* folder = parent;
            folder->detachChild(this);
            parent = nullptr;
            if (folder->children.empty() && folder->parent != nullptr) {
                EffectNode* above = folder->parent;
                above->detachChild(folder);
                delete folder;
            }
        }
    } else {
        filePath = std::move(path);
        // After a name clash the library still works, only outside the tree; the null parent tells
        // the destructor that there is nothing to detach from.
        if (!registered) {
            parent = nullptr;
        }
    }
}

// The definitions have to be deleted here, through this class's removeChild. The base destructor
// that follows deletes child nodes alone.
EffectLibrary::~EffectLibrary() {
    if (!assetBacked) {
        clearObjects();
    }
    if (parent != nullptr) {
        parent->detachChild(this);
    }
}

bool EffectLibrary::isModified() const {
    if (modified) {
        return true;
    }
    bool any = false;
    for (const auto& entry : children) {
        if (const EffectFolder* folder = entry.second->asFolder()) {
            // The call stands in front of the "or" so that each folder is asked, even after one
            // has reported a change.
            any = folder->isModified() || any;
        }
    }
    return any;
}

// Puts a node around the definition and adds it under the name. Null means the name was taken, and
// the definition then still belongs to the caller.
EffectObjectNode* EffectLibrary::wrap(EffectDefinition* definition, const std::string& entryName) {
    auto handle = std::make_shared<ObjectHandle>();
    handle->object = definition;
    handle->type = EffectDefinition::getTypeDescriptor();
    auto* node = new EffectObjectNode(this, handle);
    if (!addChild(entryName, node)) {
        // The handle lets go of the definition before the node is deleted, as the caller goes on
        // to use or delete it.
        node->handle->object = nullptr;
        delete node;
        return nullptr;
    }
    return node;
}

// Null when the name is taken, which addChild has reported. The library owns the returned
// definition.
EffectDefinition* EffectLibrary::createEmptyObject(const std::string& entryName) {
    auto* definition = new EffectDefinition();
    if (wrap(definition, entryName) == nullptr) {
        delete definition;
        return nullptr;
    }
    return definition;
}

// Adds the default modules to an empty definition. Loading and duplicating use createEmptyObject
// instead, so that they start from an empty module list.
EffectDefinition* EffectLibrary::createObject(const std::string& entryName) {
    EffectDefinition* definition = createEmptyObject(entryName);
    if (definition != nullptr) {
        definition->emitterSettings.modules = defaultEffectModules();
    }
    return definition;
}

void EffectLibrary::removeChild(const std::string& entryName) {
    auto* node = objectNodeOf(findChild(entryName));
    // The definition is looked up before the base call, which deletes the node that leads to it. A
    // child that is not an object node gives null here, and deleting null does nothing.
    EffectDefinition* definition = node != nullptr ? node->definition() : nullptr;
    EffectNode::removeChild(entryName);
    delete definition;
}

// The definition is deleted in either case, whether an entry of this library holds it or not, so
// the pointer must not be used afterwards.
void EffectLibrary::removeObject(EffectDefinition* definition) {
    for (auto it = children.begin(); it != children.end(); ++it) {
        auto* node = it->second->asObjectNode();
        if (node != nullptr && node->handle && node->handle->object == definition) {
            removeChild(it->first); // destroys the definition too
            // Has to leave at once: the removal erased the entry that the iterator stands on.
            return;
        }
    }
    delete definition;
}

// Null for a node without a definition or for a name already taken. The new entry has its own
// modules, independent of the source.
EffectObjectNode* EffectLibrary::duplicateObject(EffectObjectNode* node, const std::string& newName) {
    if (node == nullptr || node->definition() == nullptr) {
        return nullptr;
    }
    EffectDefinition* copy = createEmptyObject(newName);
    if (copy == nullptr) {
        return nullptr;
    }
    // Through the JSON form, as a save and load would.
    JsonObject form;
    writeEffectDefinition(*node->definition(), form);
    readEffectDefinition(*copy, form);
    return objectNodeOf(findChild(newName));
}

EffectDefinition* EffectLibrary::find(const std::string& entryName) const {
    auto* node = objectNodeOf(findChild(entryName));
    return node != nullptr ? node->definition() : nullptr;
}

// Removes object nodes only; other children stay. The copy keeps the loop valid while entries are
// erased, and it also keeps each key alive while removeChild uses it by reference.
void EffectLibrary::clearObjects() {
    const auto copy = children;
    for (const auto& entry : copy) {
        if (entry.second->asObjectNode() != nullptr) {
            removeChild(entry.first);
        }
    }
}

std::vector<std::string> EffectLibrary::names() const {
    std::vector<std::string> out;
    for (const auto& entry : children) {
        if (entry.second->asObjectNode() != nullptr) {
            out.push_back(entry.first);
        }
    }
    return out;
}

// The caller owns the returned document. An asset-backed library has none and gives null, which
// toFlexBuffer turns into an empty byte list.
JsonNode* EffectLibrary::toJson() {
    if (assetBacked) {
        return nullptr;
    }
    auto* document = new JsonObject();
    auto* effects = new JsonObject();
    for (const auto& entry : children) {
        auto* node = entry.second->asObjectNode();
        if (node == nullptr || node->definition() == nullptr) {
            continue;
        }
        auto* object = new JsonObject();
        writeEffectDefinition(*node->definition(), *object);
        effects->add(JsonKey(entry.first.c_str()), object);
    }
    document->add("effects", effects);
    return document;
}

// The old entries go first, so a rejected document leaves the library empty. A bad entry does not
// stop the rest: of three entries with a damaged second one, the other two are loaded and the
// result is false.
bool EffectLibrary::fromJson(const JsonNode& document) {
    clearObjects();
    const JsonObject* effects = document.isObject() ? static_cast<const JsonObject&>(document).getObject("effects") : nullptr;
    if (effects == nullptr) {
        reportError("Effects: the library document has no 'effects' object", false);
        return false;
    }
    // Checked before any definition is created, so a document over the limit is refused as a whole
    // rather than cut short.
    if (effects->count() > kMaxEffectDefinitions) {
        reportError(String::format("Effects: %d definitions (at most %d)", effects->count(), kMaxEffectDefinitions).c_str(),
                    false);
        return false;
    }
    bool ok = true;
    for (int i = 0; i < effects->count(); ++i) {
        JsonNode* child = effects->childAt(i);
        const std::string key(effects->keyAt(i).c_str());
        if (child == nullptr || !child->isObject()) {
            reportError(String::format("Effects: entry '%s' is not an object", key.c_str()).c_str(), false);
            ok = false;
            continue;
        }
        EffectDefinition* definition = createEmptyObject(key);
        if (definition == nullptr) {
            ok = false; // a name clash, reported
            continue;
        }
        if (!readEffectDefinition(*definition, static_cast<JsonObject&>(*child))) {
            // A definition that did not read completely is taken out again, so no partly filled
            // entry stays in the library.
            removeObject(definition);
            ok = false;
        }
    }
    return ok;
}

std::vector<uint8_t> EffectLibrary::toFlexBuffer() {
    std::unique_ptr<JsonNode> document(toJson());
    return document ? jsonToFlexBuffer(*document) : std::vector<uint8_t>();
}

bool EffectLibrary::fromFlexBuffer(const uint8_t* data, size_t size) {
    std::unique_ptr<JsonNode> document(flexBufferToJson(data, size));
    if (!document) {
        // Clears here because fromJson, which otherwise does so, is not reached; a failed read
        // ends with an empty library either way.
        clearObjects();
        return false;
    }
    return fromJson(*document);
}

// An empty result stands both for empty input and for a failure, so callers need only test for
// empty.
std::vector<uint8_t> compressEffectFrame(const std::vector<uint8_t>& plain) {
    if (plain.empty()) {
        return {};
    }
    // The bound is the largest size zstd can need for this input, so the single compression call
    // cannot run out of room.
    std::vector<uint8_t> packed(ZSTD_compressBound(plain.size()));
    // With the content size (the reader requires it) and a checksum (damage is found, not loaded).
    ZSTD_CCtx* context = ZSTD_createCCtx();
    // zstd returns its errors as small negative numbers cast to size_t, so -1 makes a missing
    // context fail the same ZSTD_isError check as a failed compression.
    size_t size = context == nullptr ? static_cast<size_t>(-1) : 0;
    if (context != nullptr) {
        ZSTD_CCtx_setParameter(context, ZSTD_c_compressionLevel, 9);
        ZSTD_CCtx_setParameter(context, ZSTD_c_checksumFlag, 1);
        ZSTD_CCtx_setParameter(context, ZSTD_c_contentSizeFlag, 1);
        size = ZSTD_compress2(context, packed.data(), packed.size(), plain.data(), plain.size());
        ZSTD_freeCCtx(context);
    }
    if (ZSTD_isError(size) != 0) {
        reportError("Effects: the library could not be compressed", false);
        return {};
    }
    packed.resize(size);
    return packed;
}

// Unpacks one frame and accepts it only if its length is exactly the declared one. On false, plain
// is empty.
bool decompressEffectFrame(const uint8_t* data, size_t size, std::vector<uint8_t>& plain) {
    plain.clear();
    if (data == nullptr || size == 0) {
        reportError("Effects: the compressed library is empty", false);
        return false;
    }
    MappedBuffer source = MappedBuffer::createAnonymous(size);
    if (source.data() == nullptr) {
        return false;
    }
    // The stream reads from a MappedBuffer, so the bytes are copied into an anonymous one.
    std::memcpy(source.data(), data, size);
    ZstdStream stream(source, ZstdStream::kDefaultMaxWindowLog, false);
    const int64_t declared = stream.getUncompressedSize();
    // The declared size comes from the data itself, so it is held to the limit before it decides
    // how much memory is allocated. Zero or a negative value is refused here too.
    if (declared <= 0 || static_cast<uint64_t>(declared) > kMaxEffectLibraryFileSize) {
        reportError("Effects: the compressed library does not declare a usable size", false);
        return false;
    }
    plain.resize(static_cast<size_t>(declared));
    const uint64_t got = stream.readAvailable(plain.data(), plain.size());
    // The frame must end there, its checksum included.
    uint8_t beyond = 0;
    // Asks for one byte past the declared size. Getting none shows that the frame holds no more
    // than it declared.
    const uint64_t more = got == plain.size() ? stream.readAvailable(&beyond, 1) : 0;
    if (stream.hasFailed() || got != plain.size() || more != 0) {
        reportError("Effects: the compressed library is truncated or damaged", false);
        plain.clear();
        return false;
    }
    return true;
}

std::vector<uint8_t> EffectLibrary::toCompressedFlexBuffer() { return compressEffectFrame(toFlexBuffer()); }

// Clears before unpacking, so damaged input leaves an empty library instead of the previous
// entries.
bool EffectLibrary::fromCompressedFlexBuffer(const uint8_t* data, size_t size) {
    clearObjects();
    std::vector<uint8_t> plain;
    if (!decompressEffectFrame(data, size, plain)) {
        return false;
    }
    return fromFlexBuffer(plain.data(), plain.size());
}

namespace {

// The bytes of an effect file, opened through the virtual file system: a downloaded copy in a mounted
// folder is read in place of the bundle's, and a path no mount serves is opened as it is.
bool readFile(const std::string& path, std::vector<uint8_t>& out) {
    StreamPtr stream(VirtualFileSystem::instance()->open(path, StreamMode::kRead));
    if (!Stream::isOpen(stream)) {
        // Not reported, because loadEffectDocument tries several endings and a missing file is an
        // ordinary outcome there.
        return false;
    }
    out.clear();
    if (stream->size() > kMaxEffectLibraryFileSize) {
        reportError(String::format("Effects: '%s' is larger than %zu bytes", path.c_str(), kMaxEffectLibraryFileSize).c_str(),
                    false);
        return false;
    }
    uint8_t buffer[65536];
    uint64_t got = 0;
    while ((got = stream->read(buffer, sizeof(buffer))) > 0) {
        // The limit is tested again while reading, so it holds even if the stream delivers more
        // bytes than its size announced.
        if (out.size() + got > kMaxEffectLibraryFileSize) {
            reportError(String::format("Effects: '%s' is larger than %zu bytes", path.c_str(), kMaxEffectLibraryFileSize).c_str(),
                        false);
            return false;
        }
        out.insert(out.end(), buffer, buffer + got);
    }
    return true;
}

bool writeFile(const std::string& path, const void* data, size_t size) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        reportError(String::format("Effects: cannot write '%s'", path.c_str()).c_str(), false);
        return false;
    }
    const bool ok = std::fwrite(data, 1, size, file) == size;
    // Closing flushes the buffered bytes, so a write can fail as late as here and the result has
    // to count. The file is closed after a failed fwrite as well.
    const bool closed = std::fclose(file) == 0;
    if (!ok || !closed) {
        reportError(String::format("Effects: writing '%s' failed", path.c_str()).c_str(), false);
    }
    return ok && closed;
}

} // namespace

// Tries the endings .flexz, .flex and .json in that order and uses the first file that can be
// read. Once the bytes of a form are in, its outcome is final: a damaged .flexz gives null even if
// a good .flex lies beside it.
std::unique_ptr<JsonNode> loadEffectDocument(const std::string& basePath) {
    std::vector<uint8_t> bytes;
    if (readFile(basePath + ".flexz", bytes)) {
        std::vector<uint8_t> plain;
        if (!decompressEffectFrame(bytes.data(), bytes.size(), plain)) {
            return nullptr;
        }
        return std::unique_ptr<JsonNode>(flexBufferToJson(plain.data(), plain.size()));
    }
    if (readFile(basePath + ".flex", bytes)) {
        return std::unique_ptr<JsonNode>(flexBufferToJson(bytes.data(), bytes.size()));
    }
    // A binary form that is there but does not read is the effect's file all the same: the JSON text
    // beside it is not read in its place.
    VirtualFileSystem* files = VirtualFileSystem::instance();
    // Tells a binary file that exists but failed to read from one that is absent; only in the
    // second case is the JSON tried.
    if (files->exists(basePath + ".flexz") || files->exists(basePath + ".flex")) {
        reportError(String::format("Effects: the binary file of '%s' does not read", basePath.c_str()).c_str(), false);
        return nullptr;
    }
    if (!readFile(basePath + ".json", bytes)) {
        debugLog(String::format("Effects: no file at '%s'", basePath.c_str()).c_str());
        return nullptr;
    }
    std::unique_ptr<JsonNode> document(parseJsonBytes(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    if (!document) {
        reportError(String::format("Effects: '%s.json' is not a JSON document", basePath.c_str()).c_str(), false);
    }
    return document;
}

// The path is used as given, ending included, whereas the save methods of the library add the
// ending themselves.
bool writeEffectDocumentJson(const JsonNode& document, const std::string& path) {
    StringBuilder text;
    writeJsonFormatted(&document, text, String(""));
    return writeFile(path, text.c_str(), static_cast<size_t>(text.length()));
}

bool writeEffectFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    return writeFile(path, bytes.data(), bytes.size());
}

// An asset-backed library has nothing to write and reports success. loadEffectDocument prefers the
// binary forms, so a .flexz or .flex under the same path is still what load reads after this save.
bool EffectLibrary::save() {
    if (assetBacked) {
        return true;
    }
    std::unique_ptr<JsonNode> document(toJson());
    StringBuilder text;
    writeJsonFormatted(document.get(), text, String(""));
    const bool ok = writeFile(filePath + ".json", text.c_str(), static_cast<size_t>(text.length()));
    if (ok) {
        // Only after a complete write, so a failed save leaves the library marked as modified.
        clearModified();
    }
    return ok;
}

// Leaves the modified mark alone; of the three save methods only save clears it.
bool EffectLibrary::saveFlexBuffer() {
    if (assetBacked) {
        return true;
    }
    const std::vector<uint8_t> bytes = toFlexBuffer();
    return writeFile(filePath + ".flex", bytes.data(), bytes.size());
}

bool EffectLibrary::saveCompressedFlexBuffer() {
    if (assetBacked) {
        return true;
    }
    const std::vector<uint8_t> bytes = toCompressedFlexBuffer();
    // An empty result means the compression failed, and testing it first keeps an existing file
    // from being replaced by an empty one.
    return !bytes.empty() && writeFile(filePath + ".flexz", bytes.data(), bytes.size());
}

// The entries are dropped before the file is looked for, so a missing or unreadable file leaves an
// empty library. An asset-backed library is left untouched.
void EffectLibrary::load() {
    if (assetBacked) {
        return;
    }
    clearObjects();
    if (std::unique_ptr<JsonNode> document = loadEffectDocument(filePath)) {
        fromJson(*document);
    }
}

} // namespace ql
