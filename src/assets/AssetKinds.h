#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "assets/AssetDatabase.h"
#include "reflection/AssetIdRef.h"
#include "reflection/ResourceNamePair.h"

// Object classes of the asset kinds that carry data of their own: file-backed assets, resource-path assets,
// inline icons and text styles; the process-wide interned lists of kinds a typed reference accepts.

namespace ql {

namespace assetkinds {
const AssetType& dataAsset();    // abstract base of the described data kinds (icons, text styles, particles)
const AssetType& assetKind04();  // file kinds of their own extensions (".kind04", ".kind05"), file-backed objects
const AssetType& assetKind05();
const AssetType& assetKind16();  // a collection kind that meta records name; its objects are reference lists
const AssetType& resourcePath(); // a resource named by path (".res": one path text)
const AssetType& inlineIcon();   // an icon placed inside text (".icon")
const AssetType& textStyle();    // a layered text style (".style")
const AssetType& clipReference(); // a named export inside a clip file (".clipref")
const AssetType& rawFile();       // a file queued for loading whenever its asset is (".bytes")
const AssetType& plainFile();     // a file its user opens later (".wav"); its objects are plainFileObject()
const AssetType& plainFileObject(); // the objects' kind: one name with plainFile(), so one hash
const AssetType& soundBank();     // a plain file with the sound-bank extension (".bank")
// Kinds registered for the documents that name them, with no behaviour of their own yet: kind 10 is
// abstract (no factory); kinds 26 and 27 make empty objects through the standard import of their
// extensions (".kind26", ".kind27").
const AssetType& assetKind10();
const AssetType& assetKind26();
const AssetType& assetKind27();
} // namespace assetkinds

// The standard import with a line for logs.
class DescribedImporter : public AssetImporter {
public:
    DescribedImporter(const AssetType& kind, std::string line) : AssetImporter(kind), line_(std::move(line)) {}
    std::string logDescription() const override { return line_; }

private:
    std::string line_;
};

// The extension (from the last '.' on, the '.' included) that makes a plain file a sound bank.
inline constexpr const char* kSoundBankExtension = ".bank";

// Any kind whose object loads its node's file as a resource: queues the file.
class FileBackedAsset : public AssetObject {
public:
    using AssetObject::AssetObject;
    bool queueResources(ResourceLoadQueue& batch) override;
};

// A resource named by its path; the resource scheme prefix ("file://") is dropped before it is queued.
class ResourcePathAsset : public AssetObject {
public:
    ResourcePathAsset() : AssetObject(assetkinds::resourcePath()) {}
    explicit ResourcePathAsset(const AssetType& kind) : AssetObject(kind) {}
    void visitFields(FieldVisitor& visitor) override;
    bool queueResources(ResourceLoadQueue& batch) override;

    std::string path;
};

// A file that is not read when it is imported: the object records the path it was imported from, and
// the code that needs the file opens it later (queueing the path loads it).
class PlainFileAsset : public ResourcePathAsset {
public:
    explicit PlainFileAsset(const AssetType& kind) : ResourcePathAsset(kind) {}
    void visitFields(FieldVisitor& /*visitor*/) override {} // nothing stored: the path is the file's
    const std::string& filePath() const { return path; }
};

// Makes plain-file objects: a sound bank for a path whose extension is exactly kSoundBankExtension, a
// plain file otherwise; the object's path is the node's file path. Its kind is plainFile().
class PlainFileImporter : public AssetImporter {
public:
    PlainFileImporter() : AssetImporter(assetkinds::plainFile()) {}
    void import(AssetNode& node) override;
    std::string logDescription() const override { return "plain file: its path kept, opened by its user later"; }
    // The kind import gives a path.
    static const AssetType& objectKindFor(const std::string& path);
};

// A file queued whenever its asset is: the object is attached by its importer without the kind's factory.
class RawFileAsset : public AssetObject {
public:
    RawFileAsset() : AssetObject(assetkinds::rawFile()) {}
    bool queueResources(ResourceLoadQueue& batch) override;
};

class RawFileImporter : public AssetImporter {
public:
    RawFileImporter() : AssetImporter(assetkinds::rawFile()) {}
    void import(AssetNode& node) override;
    std::string logDescription() const override { return "raw file: loaded whenever its asset is"; }
};

// An icon placed inside text: a clip export drawn at the text's size.
class InlineIconAsset : public AssetObject {
public:
    InlineIconAsset();
    void visitFields(FieldVisitor& visitor) override;
    std::vector<AssetId> references() const override;

    AssetIdRef clip; // accepts clip exports
    float advance = 0.0f;
    float ascent = 0.0f;
    float descent = 0.0f;
    std::array<float, 2> offset{};
    float referenceSize = 72.0f;
};

// Names a resource file and a name inside it; queues the file when both are set.
class ClipReferenceAsset : public AssetObject {
public:
    ClipReferenceAsset() : AssetObject(assetkinds::clipReference()) {}
    void visitFields(FieldVisitor& visitor) override;
    bool queueResources(ResourceLoadQueue& batch) override;

    ResourceNamePair ref;
};

// One layer of a text style: a packed colour and four floats.
struct TextStyleLayer {
    uint32_t colour = 0xFF404040u; // opaque dark grey
    std::array<float, 4> values{0.0f, 1.0f, 0.0f, 1.0f};
};

class TextStyleAsset : public AssetObject {
public:
    TextStyleAsset() : AssetObject(assetkinds::textStyle()) {}
    void visitFields(FieldVisitor& visitor) override;

    std::array<TextStyleLayer, 4> layers{};
};

// The placement of an inline icon found by name: its metrics at the text's size and the clip export to
// draw (null when the icon has none); found is false when no icon has the name.
struct InlineIconPlacement {
    bool found = false;
    float width = 0.0f;
    float ascent = 0.0f;
    float descent = 0.0f;
    float scale = 1.0f;
    std::array<float, 2> position{};
    AssetNode* clip = nullptr;
};
InlineIconPlacement resolveInlineIcon(AssetDatabase& database, const std::string& name, float textSize,
                                      float scaleFactor);

// The accepted-kind list of these kinds, interned: equal lists (same kinds in the same order) share one
// stored copy. The list holds the kinds' name hashes, the form references keep (AssetIdRef::allowedTypes).
std::shared_ptr<const std::vector<int32_t>> acceptedKindList(const std::vector<const AssetType*>& kinds);
// The interning key: 64-bit FNV-1a over the kinds' 32-bit name hashes in order, 4 bytes each.
uint64_t acceptedKindListKey(const std::vector<const AssetType*>& kinds);

// Registers these kinds with their factories and importers (once).
void registerDataAssetKinds();

} // namespace ql
