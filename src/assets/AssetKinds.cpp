/*
 * Defines the descriptors of a set of asset kinds, the behaviour of their objects, and
 * registerDataAssetKinds, which enters them into the AssetTypeRegistry. Document kinds are filled
 * through visitFields, while file kinds mostly keep a path; queueResources adds what an object
 * needs to a load batch and returns whether it queued anything. resolveInlineIcon turns a named
 * icon into measurements for a text size. The accepted-kind lists are shared through a cache
 * behind a mutex, and the other lasting state here is the function-local descriptors.
 */
#include "assets/AssetKinds.h"

#include <cmath>
#include <utility>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "assets/AssetDocument.h"
#include "core/Log.h"
#include "core/String.h"
#include "data/ResourceRegistry.h"
#include "reflection/FieldVisitor.h"
#include "reflection/ResourceLoadQueue.h"
#include "reflection/ResourceNamePair.h"

namespace ql {

namespace {

String toText(const std::string& text) { return String::fromBytes(text.data(), static_cast<int>(text.size()), -1); }

// An array of another length is opened and closed without reading an element, so the values stay
// as they were: two stored numbers for a count of four change nothing. With n below 1 the array
// counts as not opened, and endArray is not called.
void visitFloatPairOrVector(FieldVisitor& visitor, float* values, int count, const char* name) {
    const int32_t n = visitor.beginArray(count, name);
    if (n < 1) return;
    for (int i = 0; n == count && i < count; ++i) {
        values[i] = visitor.visitFloatElement(values[i]);
    }
    visitor.endArray();
}

// Indexed by layer position in TextStyleAsset::visitFields, so the order decides which layer a key
// fills.
constexpr const char* kLayerKeys[4] = {"fill", "outline", "shadow", "glow"};

} // namespace

namespace assetkinds {
// Like the other kinds here, a function-local static: built at the first call, which avoids any
// dependence on initialisation order between source files, and kept at one address, so pointers
// and references to it can be stored in importers and factories. A kind with a parent builds the
// parent first.
const AssetType& dataAsset() {
    static const AssetType kind("DataAsset");
    return kind;
}
const AssetType& assetKind04() {
    static const AssetType kind(&fileAsset(), "AssetKind04");
    return kind;
}
const AssetType& assetKind16() {
    static const AssetType kind("AssetKind16");
    return kind;
}
const AssetType& assetKind05() {
    static const AssetType kind(&fileAsset(), "AssetKind05");
    return kind;
}
const AssetType& resourcePath() {
    static const AssetType kind("ResourcePathAsset");
    return kind;
}
const AssetType& inlineIcon() {
    static const AssetType kind(&dataAsset(), "InlineIconAsset");
    return kind;
}
const AssetType& textStyle() {
    static const AssetType kind(&dataAsset(), "TextStyleAsset");
    return kind;
}
const AssetType& clipReference() {
    static const AssetType kind("ClipReferenceAsset");
    return kind;
}
const AssetType& rawFile() {
    static const AssetType kind("RawFileAsset");
    return kind;
}
// A separate descriptor from plainFileObject although both carry the name "PlainFileAsset": their
// addresses differ, but the name alone does not tell them apart.
const AssetType& plainFile() {
    static const AssetType kind("PlainFileAsset", "PlainFile");
    return kind;
}
const AssetType& plainFileObject() {
    static const AssetType kind("PlainFileAsset");
    return kind;
}
const AssetType& soundBank() {
    static const AssetType kind("SoundBankAsset");
    return kind;
}
const AssetType& assetKind10() {
    static const AssetType kind("AssetKind10");
    return kind;
}
const AssetType& assetKind26() {
    static const AssetType kind("AssetKind26");
    return kind;
}
const AssetType& assetKind27() {
    static const AssetType kind("AssetKind27");
    return kind;
}
} // namespace assetkinds

const AssetType& PlainFileImporter::objectKindFor(const std::string& path) {
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    // A dot counts only after the last slash: in "banks.v2/main" the dot is at 5 and the slash at
    // 8, so the file has no extension and gets the plain kind. The comparison is case-sensitive
    // and includes the dot.
    const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
    if (hasExtension && path.compare(dot, std::string::npos, kSoundBankExtension) == 0) {
        return assetkinds::soundBank();
    }
    return assetkinds::plainFileObject();
}

void PlainFileImporter::import(AssetNode& node) {
    node.needsLoad = false;
    // The object's kind follows from the file path, not from the kind this importer was registered
    // with, so both registered instances act alike here.
    auto object = std::make_shared<PlainFileAsset>(objectKindFor(node.filePath()));
    object->path = node.filePath();
    node.setObject(object);
}

bool RawFileAsset::queueResources(ResourceLoadQueue& batch) {
    const std::string path = pathWithoutScheme();
    if (path.empty()) return false; // nothing to load
    batch.addPath(toText(path), -1, -1, -1, -1, false);
    return true;
}

void RawFileImporter::import(AssetNode& node) {
    node.needsLoad = false;
    node.setObject(std::make_shared<RawFileAsset>());
}

bool FileBackedAsset::queueResources(ResourceLoadQueue& batch) {
    const std::string path = pathWithoutScheme();
    // A file the resource registry holds already needs no load.
    if (path.empty() || ResourceRegistry::instance().hasFile(path)) {
        return false;
    }
    batch.addPath(toText(path), -1, -1, -1, -1, false);
    return true;
}

void ResourcePathAsset::visitFields(FieldVisitor& visitor) {
    path = std::string(visitor.visitString(toText(path), "path", String()).view());
}

bool ResourcePathAsset::queueResources(ResourceLoadQueue& batch) {
    // The stripped path is written back, so the object holds it without the prefix from then on.
    // Unlike the other kinds here, this one queues without testing for an empty path or asking the
    // ResourceRegistry, and it always returns true.
    const String stripped = ResourceNamePair::stripFilePrefix(toText(path));
    path.assign(stripped.view());
    batch.addPath(stripped, -1, -1, -1, -1, false);
    return true;
}

void ClipReferenceAsset::visitFields(FieldVisitor& visitor) {
    ref.setFile(visitor.visitString(ref.getFile(), "file", String()));
    ref.setName(visitor.visitString(ref.getName(), "name", String()));
}

bool ClipReferenceAsset::queueResources(ResourceLoadQueue& batch) {
    // Both texts are needed, and a file the resource registry holds already needs no load.
    if (ref.getFile().isEmpty() || ref.getName().isEmpty() ||
        ResourceRegistry::instance().isRegistered(ref.getFile())) {
        return false;
    }
    batch.addPath(ref.getFile(), -1, -1, -1, -1, false);
    return true;
}

// Limits the clip field to clip exports through the shared list of name hashes. resolveInlineIcon
// still checks the node's kind itself before using the clip.
InlineIconAsset::InlineIconAsset() : AssetObject(assetkinds::inlineIcon()) {
    clip.allowedTypes = *acceptedKindList({&assetkinds::clipExport()});
}

void InlineIconAsset::visitFields(FieldVisitor& visitor) {
    visitor.visitAssetIdRef(clip, "clip");
    advance = visitor.visitFloat(advance, "advance", 0.0f);
    ascent = visitor.visitFloat(ascent, "ascent", 0.0f);
    descent = visitor.visitFloat(descent, "descent", 0.0f);
    visitFloatPairOrVector(visitor, offset.data(), 2, "offset");
    referenceSize = visitor.visitFloat(referenceSize, "referenceSize", 72.0f);
}

std::vector<AssetId> InlineIconAsset::references() const {
    if (clip.isNull()) {
        return {};
    }
    // The reference keeps bare id bytes, so they are copied into an AssetId for the caller.
    AssetId id;
    id.bytes = clip.id;
    return {id};
}

void TextStyleAsset::visitFields(FieldVisitor& visitor) {
    for (size_t i = 0; i < layers.size(); ++i) {
        // A layer whose object does not open is skipped with its values untouched, and without an
        // endObject call, since there is nothing to close.
        if (!visitor.beginObject(kLayerKeys[i], nullptr)) continue;
        TextStyleLayer& layer = layers[i];
        // Carried as 64 bits because a colour with its top byte set does not fit a signed 32-bit
        // number: 0xFF404040 is 4282400832.
        layer.colour = static_cast<uint32_t>(visitor.visitInt64(layer.colour, "colour", 0xFF404040u)) ;
        visitFloatPairOrVector(visitor, layer.values.data(), 4, "values");
        visitor.endObject();
    }
}

// Measures the first inline icon node with this name. The result has found unset when no node
// matches or the matching node holds no InlineIconAsset object; the function does not start a load
// for it. A missing or unsuitable clip does not count as a failure: found stays true and only the
// clip is left unset.
InlineIconPlacement resolveInlineIcon(AssetDatabase& database, const std::string& name, float textSize,
                                      float scaleFactor) {
    InlineIconPlacement placement;
    const auto nodes = database.nodesOfKind(assetkinds::inlineIcon());
    const AssetNode* found = nullptr;
    // The conditional produces a temporary vector, empty for a null list, so the loop walks a copy
    // that lasts until it ends. found points at the node itself, and this function takes no share
    // in its ownership.
    for (const auto& node : nodes != nullptr ? *nodes : std::vector<std::shared_ptr<AssetNode>>()) {
        if (node != nullptr && node->name() == name) {
            found = node.get();
            break;
        }
    }
    const auto* icon = found != nullptr ? dynamic_cast<const InlineIconAsset*>(found->object().get()) : nullptr;
    if (icon == nullptr) {
        return placement;
    }
    placement.found = true;
    // A style without a usable reference size draws the icon at its own size (no division by zero).
    const bool usable = icon->referenceSize > 0.0f && std::isfinite(icon->referenceSize);
    // Text size 36 with reference size 72 gives 0.5. The finite test is needed beside the
    // comparison because infinity is also greater than zero.
    placement.scale = usable ? textSize / icon->referenceSize : 1.0f;
    if (!usable) {
        reportError(("Inline icon " + name + " has no usable reference size").c_str(), true);
    }
    // With scale 0.5, an advance of 40 and a scaleFactor of 2 the width is 40. scaleFactor applies
    // to width, ascent and descent only: an offset of 10 becomes 5, and placement.scale does not
    // include it either.
    placement.width = placement.scale * icon->advance * scaleFactor;
    placement.ascent = scaleFactor * placement.scale * icon->ascent;
    placement.descent = scaleFactor * placement.scale * icon->descent;
    placement.position = {icon->offset[0] * placement.scale, icon->offset[1] * placement.scale};
    if (!icon->clip.isNull()) {
        AssetId id;
        id.bytes = icon->clip.id;
        AssetNode* clip = database.findById(id);
        // An id that names no node, or a node of another kind, leaves the placement without a
        // clip.
        if (clip != nullptr && clip->isOfKind(assetkinds::clipExport())) {
            placement.clip = clip;
        }
    }
    return placement;
}

// FNV-1a over the four bytes of each name hash, lowest byte first. Order counts, so the same kinds
// listed the other way round normally give another key; a null kind enters as hash 0.
uint64_t acceptedKindListKey(const std::vector<const AssetType*>& kinds) {
    uint64_t h = 0xCBF29CE484222325ull;
    for (const AssetType* kind : kinds) {
        const uint32_t hash = kind != nullptr ? kind->nameHash : 0;
        for (int i = 0; i < 4; ++i) {
            h = (h ^ ((hash >> (8 * i)) & 0xFFu)) * 0x100000001B3ull;
        }
    }
    return h;
}

// Returns one shared list for equal inputs, with the hashes as signed words, the form
// AssetDatabaseResolver::assetType gives. Lists are equal only with the same hashes in the same
// order, duplicates included. The static map keeps a share of each list, so none is freed while
// the program runs, and the const element type stops one holder from changing it for the others.
std::shared_ptr<const std::vector<int32_t>> acceptedKindList(const std::vector<const AssetType*>& kinds) {
    static std::mutex mutex;
    static std::unordered_map<uint64_t, std::vector<std::shared_ptr<const std::vector<int32_t>>>> lists;
    std::vector<int32_t> hashes;
    hashes.reserve(kinds.size());
    for (const AssetType* kind : kinds) {
        hashes.push_back(kind != nullptr ? static_cast<int32_t>(kind->nameHash) : 0);
    }
    // Held from the bucket lookup to the return, so two threads asking for the same new list
    // cannot both add it.
    std::lock_guard<std::mutex> lock(mutex);
    // Equal keys of different lists (a hash clash) keep their own copies.
    auto& bucket = lists[acceptedKindListKey(kinds)];
    for (const auto& list : bucket) {
        // The key only picks the bucket; this full comparison decides whether a list can be
        // shared.
        if (*list == hashes) return list;
    }
    bucket.push_back(std::make_shared<const std::vector<int32_t>>(std::move(hashes)));
    return bucket.back();
}

void registerDataAssetKinds() {
    static std::once_flag once;
    // Later calls do nothing, and a call made while another thread is registering waits until that
    // has finished.
    std::call_once(once, [] {
        AssetTypeRegistry& registry = AssetTypeRegistry::instance();
        // The base of the described data kinds: abstract, so only type tests use it.
        registry.registerType(assetkinds::dataAsset());
        // Two further file kinds, each with its own standard importer: file-backed objects of their kind, ids
        // derived as FileAsset's.
        for (const auto& [kind, extension] : {std::pair{&assetkinds::assetKind04(), ".kind04"},
                                              std::pair{&assetkinds::assetKind05(), ".kind05"}}) {
            // The factory outlives this loop, so it captures a plain copy of the pointer rather
            // than the loop's binding. The descriptor behind it is a function-local static and
            // stays valid.
            const AssetType* made = kind;
            registry.registerType(*made);
            registry.registerFactory(*made, [made] { return std::make_shared<FileBackedAsset>(*made); });
            registry.registerImporter(extension, *made, std::make_shared<AssetImporter>(*made, assetkinds::fileAsset()));
        }
        // A collection kind named by meta records alone: a factory, no importer of its own.
        registry.registerType(assetkinds::assetKind16());
        registry.registerFactory(assetkinds::assetKind16(),
                                 [] { return std::make_shared<AssetReferenceList>(assetkinds::assetKind16()); });
        // Registers a kind that is read from a JSON document: the descriptor, a factory for its
        // empty object, and a DocumentImporter for the extension, which fills the object through
        // visitFields. A new document kind needs one more call below and a visitFields of its own.
        auto add = [&](const AssetType& kind, AssetFactory factory, const char* extension) {
            registry.registerType(kind);
            registry.registerFactory(kind, std::move(factory));
            registry.registerImporter(extension, kind, std::make_shared<DocumentImporter>(kind));
        };
        add(assetkinds::resourcePath(), [] { return std::make_shared<ResourcePathAsset>(); }, ".res");
        add(assetkinds::inlineIcon(), [] { return std::make_shared<InlineIconAsset>(); }, ".icon");
        add(assetkinds::textStyle(), [] { return std::make_shared<TextStyleAsset>(); }, ".style");
        add(assetkinds::clipReference(), [] { return std::make_shared<ClipReferenceAsset>(); }, ".clipref");
        // Files kept by path: the raw kind attaches its objects itself; the plain-file kinds share one
        // importer class (two instances) and one name (the first descriptor stays, the second factory wins).
        registry.registerType(assetkinds::rawFile());
        registry.registerFactory(assetkinds::rawFile(), [] { return std::make_shared<RawFileAsset>(); });
        registry.registerImporter(".bytes", assetkinds::rawFile(), std::make_shared<RawFileImporter>());
        registry.registerType(assetkinds::plainFile());
        registry.registerType(assetkinds::plainFileObject());
        registry.registerType(assetkinds::soundBank());
        registry.registerFactory(assetkinds::plainFile(),
                                 [] { return std::make_shared<PlainFileAsset>(assetkinds::plainFile()); });
        registry.registerFactory(assetkinds::plainFileObject(),
                                 [] { return std::make_shared<PlainFileAsset>(assetkinds::plainFileObject()); });
        registry.registerFactory(assetkinds::soundBank(),
                                 [] { return std::make_shared<PlainFileAsset>(assetkinds::soundBank()); });
        // The kind passed here is the one the importer is registered under; the object's own kind
        // is chosen at import by objectKindFor.
        registry.registerImporter(".wav", assetkinds::plainFile(), std::make_shared<PlainFileImporter>());
        registry.registerImporter(kSoundBankExtension, assetkinds::soundBank(), std::make_shared<PlainFileImporter>());
        // Kinds without a role of their own yet: named, so documents that carry them load.
        registry.registerType(assetkinds::assetKind10()); // abstract: no factory
        for (const auto& [kind, extension] : {std::pair{&assetkinds::assetKind26(), ".kind26"},
                                              std::pair{&assetkinds::assetKind27(), ".kind27"}}) {
            const AssetType* made = kind;
            registry.registerType(*made);
            // The objects are plain AssetObject instances that carry only their kind, so both
            // kinds can share this loop.
            registry.registerFactory(*made, [made] { return std::make_shared<AssetObject>(*made); });
            registry.registerImporter(extension, *made,
                                      std::make_shared<DescribedImporter>(
                                          *made, made->name + ": an empty object (standard import)"));
        }
    });
}

} // namespace ql
