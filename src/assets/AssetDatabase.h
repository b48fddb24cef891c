#pragma once

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "assets/AssetId.h"
#include "assets/AssetMeta.h"
#include "assets/AssetType.h"
#include "reflection/AssetIdRef.h"

// The asset tree and its database: nodes addressed by '/'-separated paths, registered by their meta ids;
// folders of source files with meta files scanned into the tree on the worker pool; references between
// assets walked without looping on cycles; the queue that loads the nodes' objects.

namespace ql {

class AssetNode;
class AssetDatabase;
class AssetSource;
class FieldVisitor;
class JsonObject;
class ResourceLoadQueue;
class ResourcePayload;
struct AssetIdRef;
struct AssetIdRefList;
class WorkerPool;

// A loaded runtime resource of an asset (a texture, a program); the generation rises whenever its content
// is replaced in place (a reload).
class AssetResource {
public:
    virtual ~AssetResource() = default;
    int generation = 0;
    // A texture's sampling configuration (min filter, mag filter, address S, T, R, compare function, mip
    // filter, flag); reconfigure replaces it (a texture resource passes it on to its GPU texture).
    std::array<uint32_t, 8> config{0, 0, 0, 0, 0, 0, 0, 1};
    virtual void reconfigure(const std::array<uint32_t, 8>& settings) { config = settings; }
};

class AssetReferenceList;
struct ParticleTextureHandle;

// The object an asset node holds. Kinds that refer to other assets list their references.
class AssetObject {
public:
    explicit AssetObject(const AssetType& kind) : kind_(kind) {}
    virtual ~AssetObject() = default;

    const AssetType& kind() const { return kind_; }
    void setNode(const std::shared_ptr<AssetNode>& node) { nodeLink_ = node; }
    AssetNode* node() const;
    std::shared_ptr<AssetNode> lockNode() const { return nodeLink_.lock(); }
    // Services through the node; null, 0 or empty once the node is gone.
    std::shared_ptr<AssetMeta> meta() const;
    std::string name() const;
    int32_t idHash() const;
    // The asset this one is derived from (its meta's baseId).
    bool hasBase() const;
    AssetObject* baseObject() const;
    void setBaseId(const AssetId& id);
    void setBaseFromReference(const AssetIdRef& reference);
    // The node's file path without the resource scheme prefix ("file://").
    std::string pathWithoutScheme() const;
    // The loaded payload of that path in the resource registry, after waiting for its load; null when the
    // path is not registered there or its load failed.
    ResourcePayload* loadedData() const;
    // The distinct entries of the item table of that payload (first occurrences, in table order) when the
    // resource registry holds the node's file; empty otherwise.
    std::vector<std::string> distinctDataItems() const;
    virtual void onAttached() {}
    virtual void onLoaded() {}
    // Reads or writes the object's stored fields (kinds kept as documents); nothing in the base.
    virtual void visitFields(FieldVisitor& /*visitor*/) {}
    // Adds the files the object needs loaded to the batch; answers whether it added (or stands for) work.
    // Nothing in the base.
    virtual bool queueResources(ResourceLoadQueue& /*batch*/) { return false; }
    // The ids this object refers to (empty for kinds without references).
    virtual std::vector<AssetId> references() const { return {}; }
    // The loaded runtime resource; null for kinds without one or while not loaded.
    virtual std::shared_ptr<AssetResource> resource() { return nullptr; }
    // The object as a reference list, or null for kinds that hold none.
    virtual AssetReferenceList* asReferenceList() { return nullptr; }
    // The texture handle particle instances share when they draw with this asset (image assets hold
    // one); null for other kinds.
    virtual std::shared_ptr<ParticleTextureHandle> particleTexture() { return nullptr; }

private:
    AssetType kind_;
    std::weak_ptr<AssetNode> nodeLink_;
};

// An asset that holds an ordered list of references (a collection, a clip's exports, ...).
class AssetReferenceList : public AssetObject {
public:
    using AssetObject::AssetObject;
    std::vector<AssetId> items;
    std::vector<AssetId> references() const override { return items; }
    AssetReferenceList* asReferenceList() override { return this; }
};

// Told of every child added below the node that holds it (unless a nearer node below holds one too).
class AssetNodeObserver {
public:
    virtual ~AssetNodeObserver() = default;
    // holder: the node the observer is set on; child: the node just added (its parent is set already).
    virtual void childAdded(const std::shared_ptr<AssetNode>& holder, const std::shared_ptr<AssetNode>& child) = 0;
};

// Path texts of the asset tree: the part after the last '/' (the whole path without one), the part before
// it (empty without one), and two parts joined by one '/' (b alone when a is empty; no '/' added when a
// ends with one or b begins with one).
std::string assetPathFileName(const std::string& path);
std::string assetPathDirectory(const std::string& path);
std::string joinAssetPath(const std::string& a, const std::string& b);

// Members of the JSON form a node reads with readJson: its meta record and its object's fields.
inline constexpr const char* kAssetNodeMetaKey = "meta";
inline constexpr const char* kAssetNodeObjectKey = "object";

class AssetNode : public std::enable_shared_from_this<AssetNode> {
public:
    AssetNode(std::string name, const std::shared_ptr<AssetNode>& parent);
    ~AssetNode();

    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    std::shared_ptr<AssetNode> parent() const { return parent_.lock(); }
    void setParent(const std::shared_ptr<AssetNode>& parent);
    const std::string& filePath() const { return filePath_; }
    void setFilePath(std::string path) { filePath_ = std::move(path); }

    std::shared_ptr<AssetNode> findChild(const std::string& name) const;
    // The stored pointer of the named child, or one process-wide empty pointer.
    const std::shared_ptr<AssetNode>& childRef(const std::string& name) const;
    const std::vector<std::pair<std::string, std::shared_ptr<AssetNode>>>& children() const { return children_; }
    size_t childCount() const { return children_.size(); }
    std::shared_ptr<AssetNode> addChild(const std::shared_ptr<AssetNode>& child);
    std::shared_ptr<AssetNode> insertChild(const std::shared_ptr<AssetNode>& child, int index);
    // Removes the named child; with unregister set, the ids of the child and of every node below it leave
    // the database (the child keeps its own children).
    void removeChild(const std::string& name, bool unregister);
    void removeChild(const AssetNode& child, bool unregister) { removeChild(child.name(), unregister); }
    void removeFromParent();
    // Removes the node at path (below this one) from its parent; false when there is none.
    bool removeAtPath(const std::string& path, bool unregister);
    std::shared_ptr<AssetNode> createPath(const std::string& path);
    std::shared_ptr<AssetNode> findPath(const std::string& path);
    bool hasPath(const std::string& path) { return findPath(path) != nullptr; }
    // Inserts child (keeping its own name) at index among the children of the folder of path, made as
    // needed; returns the child.
    std::shared_ptr<AssetNode> insertPath(const std::string& path, const std::shared_ptr<AssetNode>& child, int index);
    std::string path() const;
    void dropCachedPaths();
    void sortChildrenCaseInsensitive();
    void sortChildrenByName(); // byte-wise

    const std::shared_ptr<AssetObject>& object() const { return object_; }
    void setObject(const std::shared_ptr<AssetObject>& object);
    const std::shared_ptr<AssetMeta>& meta() const { return meta_; }
    void setMeta(const std::shared_ptr<AssetMeta>& meta);
    const AssetType& kind() const { return meta_ != nullptr ? meta_->type : AssetType::empty(); }
    bool isOfKind(const AssetType& kind) const { return this->kind().isKindOf(kind); }

    // The source this node was mounted from: its own, else its nearest ancestor's; the process-wide empty
    // pointer when none has one.
    const std::shared_ptr<AssetSource>& source() const;
    void setSource(std::shared_ptr<AssetSource> source) { source_ = std::move(source); }
    AssetNodeObserver* observer() const { return observer_; }
    void setObserver(AssetNodeObserver* observer) { observer_ = observer; }

    // Fills the meta from the kAssetNodeMetaKey member (an empty meta is set first when there is none) and
    // the object's fields from the kAssetNodeObjectKey member, each when present.
    void readJson(const JsonObject& object);
    // Same name, meta and object present alike, equal ids and objects (kind and JSON form) when both have
    // objects, and the same child names in the same order.
    bool equals(const AssetNode& other) const;

    // Typed operations on the subtree (paths relative to this node).
    // The node at path when it is of the kind (or a kind derived from it), else null.
    std::shared_ptr<AssetNode> findTyped(const std::string& path, const AssetType& kind);
    AssetObject* objectAt(const std::string& path, const AssetType& kind);
    // The node at path when its own kind is exactly kind (ancestors not considered), else createTyped.
    std::shared_ptr<AssetNode> findOrCreateTyped(const std::string& path, const AssetType& kind);
    // createPath, a meta of the kind with the id (derived from the kind and the node's path when null; a
    // random one when the derived id is taken), and a new object from the kind's factory.
    std::shared_ptr<AssetNode> createTyped(const std::string& path, const AssetType& kind, const AssetId& id = {});
    // createPath, then an empty meta (no id, so nothing is registered).
    std::shared_ptr<AssetNode> createFolder(const std::string& path);
    std::shared_ptr<AssetNode> createWith(const std::string& path, const std::shared_ptr<AssetObject>& object,
                                          const std::shared_ptr<AssetMeta>& meta);

    bool isGenerated = false;
    bool isSubAsset = false;
    bool hasSubAssets = false; // the node's file declares sub-assets
    bool needsLoad = true; // cleared by an importer before it fills the node

    void setDatabase(AssetDatabase* database) { database_ = database; }
    AssetDatabase* database() const;

    // Nodes whose documents patch this node's object (each once; expired ones are dropped as they are met).
    void addDerived(const std::weak_ptr<AssetNode>& node);
    std::vector<std::shared_ptr<AssetNode>> derivedNodes() const;
    // Drops the first entry that points at node (an expired entry matches only a null node).
    void removeDerived(const std::shared_ptr<AssetNode>& node);

    // Subtree queries (the node itself is not a candidate).
    std::vector<std::shared_ptr<AssetNode>> allOfKind(const AssetType& kind);
    // The first node with the name that is of the kind: at each level the child of that name first, then
    // the search goes down into each child that has children. Null for an empty name or no match.
    std::shared_ptr<AssetNode> findByName(const AssetType& kind, const std::string& name);
    AssetObject* objectByName(const AssetType& kind, const std::string& name);
    // Every such node of the subtree (empty for an empty name), and the objects of those that have one.
    std::set<std::shared_ptr<AssetNode>> allByName(const AssetType& kind, const std::string& name);
    std::set<AssetObject*> objectsByName(const AssetType& kind, const std::string& name);
    // The objects of the nodes of the kind.
    std::set<AssetObject*> objectsOfKind(const AssetType& kind);

private:
    std::weak_ptr<AssetNode> parent_;
    std::string name_;
    mutable std::optional<std::string> cachedPath_;
    std::string filePath_;
    std::unordered_map<std::string, std::shared_ptr<AssetNode>> childrenByName_;
    std::vector<std::pair<std::string, std::shared_ptr<AssetNode>>> children_;
    std::shared_ptr<AssetObject> object_;
    std::shared_ptr<AssetMeta> meta_;
    AssetDatabase* database_ = nullptr;
    std::shared_ptr<AssetSource> source_; // set on a source's root only
    AssetNodeObserver* observer_ = nullptr;
    std::vector<std::weak_ptr<AssetNode>> derived_;
    // The ids this node is registered under, and where: the destructor takes them out of those maps, so
    // that no map keeps a node that is gone.
    friend class AssetDatabase;
    std::vector<std::pair<AssetDatabase*, AssetId>> registrations_;
    // Unregisters this node and every node below it wherever they are registered.
    void unregisterWithSubtree();
};

// Told of every id registered with or unregistered from the database.
class IAssetDatabaseListener {
public:
    virtual ~IAssetDatabaseListener() = default;
    virtual void nodeAdded(AssetNode& node) = 0;
    virtual void nodeRemoved(AssetNode& node) = 0;
};

// The database watches its tree: a subtree attached below the root (a mounted source) brings nodes the
// kind cache has not seen.
class AssetDatabase : private AssetNodeObserver {
public:
    AssetDatabase();
    ~AssetDatabase();
    AssetDatabase(const AssetDatabase&) = delete;
    AssetDatabase& operator=(const AssetDatabase&) = delete;

    static AssetDatabase& instance();
    static void destroyInstance();

    // A cell that holds this database while it lives and null once it is gone: holders that may outlive
    // the database (links in graphs, layout sources) keep the cell and never a plain reference.
    using Handle = std::shared_ptr<AssetDatabase* const>;
    Handle handle() const { return handle_; }

    const std::shared_ptr<AssetNode>& root() const { return root_; }

    void registerNode(AssetNode& node);
    void unregisterNode(AssetNode& node);

    AssetNode* findById(const AssetId& id) const;
    std::shared_ptr<AssetNode> nodeById(const AssetId& id) const;
    bool hasId(const AssetId& id) const { return findById(id) != nullptr; }
    AssetObject* objectById(const AssetId& id) const;
    std::shared_ptr<AssetNode> findPath(const std::string& path) { return root_->findPath(path); }
    AssetMeta* metaAtPath(const std::string& path);
    AssetObject* objectAtPath(const std::string& path);
    // The meta of findTyped.
    AssetMeta* metaTyped(const std::string& path, const AssetType& kind);
    std::shared_ptr<AssetNode> findOrCreateTyped(const std::string& path, const AssetType& kind) {
        return root_->findOrCreateTyped(path, kind);
    }
    // The subtree queries of AssetNode on the root.
    std::shared_ptr<AssetNode> findByName(const AssetType& kind, const std::string& name) { return root_->findByName(kind, name); }
    AssetObject* objectByName(const AssetType& kind, const std::string& name) { return root_->objectByName(kind, name); }
    AssetMeta* metaByName(const AssetType& kind, const std::string& name);
    std::set<std::shared_ptr<AssetNode>> allByName(const AssetType& kind, const std::string& name) {
        return root_->allByName(kind, name);
    }
    std::set<AssetObject*> objectsByName(const AssetType& kind, const std::string& name) {
        return root_->objectsByName(kind, name);
    }
    std::vector<std::shared_ptr<AssetNode>> allOfKind(const AssetType& kind) { return root_->allOfKind(kind); }
    std::set<AssetObject*> objectsOfKind(const AssetType& kind) { return root_->objectsOfKind(kind); }
    bool hasPath(const std::string& path) { return findPath(path) != nullptr; }
    // The typed operations of AssetNode on the root.
    std::shared_ptr<AssetNode> findTyped(const std::string& path, const AssetType& kind) {
        return root_->findTyped(path, kind);
    }
    AssetObject* objectAt(const std::string& path, const AssetType& kind) { return root_->objectAt(path, kind); }
    std::shared_ptr<AssetNode> createFolder(const std::string& path) { return root_->createFolder(path); }
    std::shared_ptr<AssetNode> createTyped(const std::string& path, const AssetType& kind, const AssetId& id = {}) {
        return root_->createTyped(path, kind, id);
    }
    std::shared_ptr<AssetNode> createWith(const std::string& path, const std::shared_ptr<AssetObject>& object,
                                          const std::shared_ptr<AssetMeta>& meta) {
        return root_->createWith(path, object, meta);
    }
    bool removeAtPath(const std::string& path, bool unregister) { return root_->removeAtPath(path, unregister); }
    AssetNode* findByIdHash(int32_t idHash);
    std::shared_ptr<AssetNode> lockByIdHash(int32_t idHash);
    AssetObject* objectByIdHash(int32_t idHash);
    AssetMeta* metaByIdHash(int32_t idHash);
    bool hasIdHash(int32_t idHash) { return findByIdHash(idHash) != nullptr; }
    bool hasObjectByIdHash(int32_t idHash) { return objectByIdHash(idHash) != nullptr; }
    AssetMeta* metaById(const AssetId& id) const;
    bool hasObjectById(const AssetId& id) const { return objectById(id) != nullptr; }

    void addListener(IAssetDatabaseListener* listener);
    void removeListener(IAssetDatabaseListener* listener);
    // Every node of the kind below the root, pre-order; cached until an id is registered or unregistered.
    std::shared_ptr<const std::vector<std::shared_ptr<AssetNode>>> nodesOfKind(const AssetType& kind);
    size_t registeredCount() const;
    // Every node, the root first, in forEach order.
    std::vector<std::shared_ptr<AssetNode>> allNodes() const;
    // The id hashes of the assets that keep their ids from run to run, in forEach order: nodes with a
    // kind, without sub-assets, and not generated images (their ids are made anew each run).
    std::vector<int32_t> assetIntIds() const;

    // The derived id of the kind and path; when a node already holds it, a random id (randomOnCollision)
    // or the derived id anyway.
    AssetId makeAssetId(const AssetType& kind, const std::string& path, bool randomOnCollision) const;
    std::shared_ptr<AssetMeta> defaultAssetMeta(const std::string& path, const AssetType& kind) const;

    // Moves the node at oldPath to newPath (created as needed) at index among its new siblings; its id,
    // meta and object stay, so references by id follow it. Null when oldPath names no node.
    std::shared_ptr<AssetNode> moveNode(const std::string& oldPath, const std::string& newPath, int index);

    // Pre-order walk from the root; stops everywhere as soon as the visitor answers false.
    void forEach(const std::function<bool(const std::shared_ptr<AssetNode>&)>& visitor) const;

    // Every asset reached from the start asset through references, each once, in walk order (the start
    // asset first). Cycles end the walk along that branch.
    std::vector<AssetNode*> referenceClosure(const AssetId& start) const;
    // Lets every object of the reference closure of `start` queue its files; the number that added work.
    int queueResources(const AssetId& start, ResourceLoadQueue& batch) const;

    std::mutex& treeLock() { return treeLock_; }

private:
    void childAdded(const std::shared_ptr<AssetNode>& holder, const std::shared_ptr<AssetNode>& child) override;

    std::shared_ptr<AssetNode> root_;
    std::shared_ptr<AssetDatabase*> handle_;
    mutable std::recursive_mutex mapLock_;
    std::unordered_map<AssetId, AssetNode*, AssetIdHasher> nodesById_;
    std::unordered_map<int32_t, AssetNode*> nodesByIdHash_;
    bool changed_ = true;
    // Empties the kind cache; the lists it held are released last (a node they were keeping may unregister
    // itself as it goes).
    void dropKindCache();
    // Takes the map entry of id when it is the node's and forgets the registration on the node.
    bool eraseRegistration(AssetNode& node, const AssetId& id);
    // eraseRegistration, and the listeners are told when an entry went (a node that goes while registered).
    friend class AssetNode;
    void dropRegistration(AssetNode& node, const AssetId& id);
    std::set<IAssetDatabaseListener*> listeners_;
    std::map<uint32_t, std::shared_ptr<const std::vector<std::shared_ptr<AssetNode>>>> kindCache_;
    std::mutex treeLock_;
};

// Counts of one folder scan.
struct AssetScanResult {
    int metaFiles = 0;   // meta files found
    int assets = 0;      // nodes registered from them
    int failures = 0;    // meta files that could not be read or parsed
    int generated = 0;   // meta files written for source files that had none
    int importErrors = 0; // meta files without a kind that record why their import failed: nothing registered
};

// Reads one meta file into the tree below root: the node for the source file the meta file sits beside
// (its path relative to folderPath), its meta record registered by id. The node joins queue when the meta
// names a kind. False when the file cannot be read or is not a meta record. A meta record without a kind
// whose "error" member says why its import failed registers nothing: a debug line names the file and the
// error, and *importError is set.
bool scanMetaFile(AssetDatabase& database, const std::shared_ptr<AssetNode>& root, const std::string& folderPath,
                  const std::string& metaPath, std::vector<std::shared_ptr<AssetNode>>* queue,
                  bool* importError = nullptr);

// Writes a meta file beside every source file below the folder that has none: the kind from the file's
// extension (registered importers; other files are plain file assets), the id derived from the kind and
// the file's path relative to the folder. Returns how many were written.
int generateMissingMetaFiles(const std::string& folderPath);
// The same for the listed files of the folder (paths below it, or relative to it): a meta file of the kind
// of each file's importer (a file its importer does not accept is skipped) for every file that has none.
// Each is written whole under a temporary name and renamed into place; an existing file is never
// replaced. Returns the meta files written (a file that could not be written is reported, not listed).
std::vector<std::string> exportAssetDescriptors(const std::string& folderPath, const std::vector<std::string>& paths);

// A folder of source files mounted into the asset tree. A source made by create is shared: its root node
// holds it (AssetNode::source), and it holds its root; the database lets go of the sources mounted in its
// tree when it goes.
class AssetSource : public std::enable_shared_from_this<AssetSource> {
public:
    AssetSource(AssetDatabase& database, std::string folderPath);
    // A shared source whose root node names it as the source of every node below.
    static std::shared_ptr<AssetSource> create(AssetDatabase& database, std::string folderPath);

    // Scans the folder's meta files once (on a pool of that many threads when threads > 0, on this thread
    // otherwise), or on the given pool (never from one of that pool's own threads: the call waits for them).
    const AssetScanResult& ensureScanned(int threads);
    const AssetScanResult& ensureScanned(WorkerPool& pool);
    AssetScanResult scan(int threads);
    AssetScanResult scan(WorkerPool* pool);
    // Mounts the source's root below the database's root at path (its last piece names the root).
    void mountAt(const std::string& path);
    const std::shared_ptr<AssetNode>& root() const { return root_; }
    const std::vector<std::shared_ptr<AssetNode>>& loadQueue() const { return queue_; }
    // The root's tree path (the mount path once mounted).
    std::string rootPath() const;
    // A tree path below the root, relative to it ("content/ui/main" -> "ui/main"); empty for a path that
    // is not below the root (or the root itself).
    std::string relativePath(const std::string& fullPath) const;

private:
    AssetDatabase& database_;
    std::string folderPath_;
    std::shared_ptr<AssetNode> root_;
    std::vector<std::shared_ptr<AssetNode>> queue_;
    AssetScanResult result_;
    bool scanned_ = false;
};

// Loads a node whose kind has no importer: makes its object when it has none (the meta record takes the
// made object's kind when it differs), reports a missing file, then reads the file by the node's kind
// (table collection, object collection) or else by the path's ending (JSON or object document, a
// compact byte document; any other ending reads nothing). False when nothing could be loaded.
bool loadNodeWithoutImporter(AssetNode& node, bool force);

// Loads the objects of queued nodes through their kinds' importers, one node per step, nodes without a base
// asset before nodes derived from one; skips sub-assets, generated nodes and nodes already loaded unless
// `force`. The references of each loaded object that are not loaded yet are loaded after it (level by level
// in loadAll, appended to this queue in stepAndEnqueue). References resolve through the given database, the
// process database when none is given.
class AssetLoadQueue {
public:
    explicit AssetLoadQueue(AssetDatabase* database = nullptr) : database_(database) {}
    virtual ~AssetLoadQueue() = default;

    // Appends the node unless it is queued already; after the first step it is reported (and still added).
    void add(const std::shared_ptr<AssetNode>& node);
    void addAll(const std::vector<std::shared_ptr<AssetNode>>& nodes);
    // Queues the node of the id when it is registered and has no object yet.
    void addReference(const AssetId& id);
    void addReference(const std::vector<AssetId>& ids);
    // The same for the references records hold (a list: each element in order).
    void addReference(const AssetIdRef& ref);
    void addReference(const AssetIdRefList& refs);
    // Puts nodes without a base asset first, keeping the order within both groups.
    void sort();
    // Loads at most one node (sorting the queue on the first step); the references of its object go to
    // `found`. Returns true when a node was loaded.
    bool step(AssetLoadQueue& found);
    // One step; the references it found join the end of this queue. Returns true when a node was loaded.
    bool stepAndEnqueue();
    bool finished() const { return position_ >= 0 && static_cast<size_t>(position_) >= nodes_.size(); }
    // Steps to the end, then loads the references found, level by level; the queue is emptied afterwards
    // and can be filled again. Returns how many nodes were loaded.
    int loadAll(bool force = false);
    size_t size() const { return nodes_.size(); }
    int position() const { return position_; }
    const std::vector<std::shared_ptr<AssetNode>>& nodes() const { return nodes_; }
    void setForce(bool force) { force_ = force; }
    // Every reference the loaded objects named, each id once, in the order first met (kept across loadAll).
    const AssetIdRefList& followedReferences() const;

protected:
    // Loads one node through its kind's importer; false when the kind has none.
    virtual bool loadNode(const std::shared_ptr<AssetNode>& node);

private:
    bool loadable(const AssetNode& node) const;
    // A step whose node is loaded by loader (the queue whose references these are).
    bool stepWith(AssetLoadQueue& found, AssetLoadQueue& loader);
    void append(const std::shared_ptr<AssetNode>& node);

    AssetDatabase* database_;
    std::vector<std::shared_ptr<AssetNode>> nodes_;
    std::unordered_set<const AssetNode*> members_;
    int position_ = -1;
    bool force_ = false;
    AssetIdRefList followed_;
    std::unordered_set<AssetId, AssetIdHasher> followedIds_; // the ids of followed_, for the membership test
};

// Resolves names through a node's meta settings: the array "references" of {"name", "id"} objects maps a
// name to an asset id, found by id in the database.
class AssetReferenceResolver {
public:
    // Null when no node is at path.
    static std::unique_ptr<AssetReferenceResolver> fromPath(AssetDatabase& database, const std::string& path);
    AssetReferenceResolver(AssetDatabase& database, std::shared_ptr<AssetNode> node)
        : database_(database), node_(std::move(node)) {}
    virtual ~AssetReferenceResolver() = default;
    // The node of the first entry with the name whose id is registered; an entry whose id is not is
    // noted in the debug log and skipped. Null when none resolves.
    virtual std::shared_ptr<AssetNode> resolve(const std::string& name) const;
    // The names of the entries, in order (repeats included).
    std::vector<std::string> names() const;
    // The distinct registered nodes the entries name, in tree-path order.
    AssetIdRefList resolvedTargets() const;

private:
    AssetDatabase& database_;
    std::shared_ptr<AssetNode> node_;
};

// The id a path text names in the process database ("content:" prefix, "#part" and extension dropped).
AssetId assetRefFromText(const std::string& text);

// Cuts a UTF-8 name to at most maxBytes bytes without splitting a character.
std::string cutNameAtCharacter(const std::string& name, size_t maxBytes);

// The name of the asset registered under the id in the database (its node's name), empty when the id is
// not registered.
String assetIdName(const AssetDatabase& database, const AssetId& id);

} // namespace ql
