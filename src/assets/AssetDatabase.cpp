/*
 * Keeps assets in a tree of named nodes and, beside it, a map from asset id to node, so that an
 * asset is reached by path, by id or by a short id hash. A scan of a folder parses its meta files,
 * perhaps on several threads, creates nodes for them, registers their ids and fills a queue; the
 * finished tree is then mounted in the database. The queue gives each node its object through an
 * importer or a document reader, then follows the ids that object refers to. Changes to the tree
 * take the tree lock during a scan, and the id maps and kind lists take their own recursive lock
 * inside it. The map holds plain pointers, so a node notes where it is registered and withdraws
 * those entries when it is destroyed.
 */
#include "assets/AssetDatabase.h"
#include "assets/AssetDatabaseResolver.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string_view>
#include <unordered_set>

#include "assets/AssetCollection.h"
#include "assets/AssetDatabaseResolver.h"
#include "assets/AssetDocument.h"
#include "assets/AssetPaths.h"
#include "assets/TableCollectionAsset.h"
#include "core/ByteStream.h"
#include "files/VirtualFileSystem.h"
#include "reflection/BasicStreamReader.h"
#include "assets/JsonDocuments.h"
#include "core/Log.h"
#include "reflection/AssetIdRef.h"
#include "core/Task.h"
#include "data/ResourceRegistry.h"
#include "files/DirectoryListing.h"
#include "json/JsonNode.h"
#include "json/JsonParser.h"
#include "reflection/JsonRecordReader.h"
#include "reflection/JsonRecordWriter.h"

namespace ql {

namespace {

constexpr long kMaxMetaFileBytes = 1 << 20; // meta records are small; larger files are refused
// The member of a meta record without a kind that tells why its import failed.
constexpr const char* kAssetMetaErrorKey = "error";

// A function-local static is built on first use, so the holder is ready however early instance()
// is called. The pointer in it stays null until then, and becomes null again after
// destroyInstance().
std::unique_ptr<AssetDatabase>& instanceHolder() {
    static std::unique_ptr<AssetDatabase> holder;
    return holder;
}

// "dir/name" pieces; every piece, empty ones included, names a child.
std::vector<std::string> splitPath(const std::string& path) {
    // "a//b" gives "a", "" and "b", and an empty path gives one empty piece. createPath() and
    // findPath() therefore test for an empty path before they split, or they would look for a
    // child without a name.
    std::vector<std::string> pieces;
    size_t start = 0;
    while (true) {
        const size_t slash = path.find('/', start);
        if (slash == std::string::npos) {
            pieces.push_back(path.substr(start));
            return pieces;
        }
        pieces.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
}

std::string directoryOf(const std::string& path) { return assetPathDirectory(path); }

std::string fileNameOf(const std::string& path) { return assetPathFileName(path); }

// Looks at the file name alone, so a dot in a folder does not count: "v1.2/readme" gives nothing,
// "a.tar.gz" gives ".gz" with its dot, and ".config" gives the whole name.
std::string extensionOf(const std::string& path) {
    const std::string name = fileNameOf(path);
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

// Names a node for error messages by the nearest file. For a node "b" below "a", neither with a
// file, inside a node whose file is "x.json", the loop puts "a -> " before "b" and then returns
// "x.json: a -> b".
std::string describeNode(const AssetNode& node) {
    if (!node.filePath().empty()) {
        return node.filePath();
    }
    std::string text = node.name();
    for (auto parent = node.parent(); parent != nullptr; parent = parent->parent()) {
        if (!parent->filePath().empty()) {
            return parent->filePath() + ": " + text;
        }
        text = parent->name() + " -> " + text;
    }
    return text;
}

// listFilesRecursive gives paths that begin with the folder; the part below the folder.
std::string relativeTo(const std::string& folder, const std::string& listed) {
    // With the folder "res", "res/ui/a.png" gives "ui/a.png"; the slashes after the folder go too,
    // so the result can be joined to a folder again. A path that does not begin with the folder
    // comes back unchanged.
    if (listed.compare(0, folder.size(), folder) == 0) {
        size_t start = folder.size();
        while (start < listed.size() && listed[start] == '/') {
            ++start;
        }
        return listed.substr(start);
    }
    return listed;
}

bool lessCaseInsensitive(const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        // Folds ASCII letters alone and does not depend on the locale. The casts to unsigned char
        // keep bytes above 127, as in UTF-8 names, after the ASCII ones whether char is signed or
        // not.
        auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; };
        return lower(static_cast<unsigned char>(x)) < lower(static_cast<unsigned char>(y));
    });
}

// Gives source() a null pointer with static lifetime, since that method returns a reference.
const std::shared_ptr<AssetSource>& noSource() {
    static const std::shared_ptr<AssetSource> kNone;
    return kNone;
}

} // namespace

std::string assetPathFileName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "a/b/c" gives "a/b". A path without a slash gives an empty text, which createPath() takes as the
// node it is called on.
std::string assetPathDirectory(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash);
}

// An empty first part adds no slash. Because the database root has an empty name, its child "ui"
// gets the path "ui" and not "/ui".
std::string joinAssetPath(const std::string& a, const std::string& b) {
    if (a.empty()) {
        return b;
    }
    if (a.back() == '/' || (!b.empty() && b.front() == '/')) {
        return a + b;
    }
    return a + "/" + b;
}

// The lock ends with this statement, so the pointer keeps nothing alive: it is good as long as
// something else, such as the tree, owns the node. The methods below hold lockNode() while they
// work.
AssetNode* AssetObject::node() const { return nodeLink_.lock().get(); }

std::shared_ptr<AssetMeta> AssetObject::meta() const {
    const auto owner = lockNode();
    return owner != nullptr ? owner->meta() : nullptr;
}

std::string AssetObject::name() const {
    const auto owner = lockNode();
    return owner != nullptr ? owner->name() : std::string();
}

int32_t AssetObject::idHash() const {
    const auto record = meta();
    return record != nullptr ? record->idHash : 0;
}

// Tells that a base id is recorded, not that the base can be found: baseObject() may still return
// null when that id is not registered or the base is not loaded.
bool AssetObject::hasBase() const {
    const auto record = meta();
    return record != nullptr && !record->baseId.isNull();
}

// The base is looked up on each call in the database above the object's node, so a detached node
// has no base object even when its record names one.
AssetObject* AssetObject::baseObject() const {
    const auto owner = lockNode();
    if (owner == nullptr || owner->meta() == nullptr || owner->meta()->baseId.isNull() || owner->database() == nullptr) {
        return nullptr;
    }
    AssetNode* base = owner->database()->findById(owner->meta()->baseId);
    return base != nullptr ? base->object().get() : nullptr;
}

// Writes the id into the node's record and nothing else; the base's list of derived nodes is not
// changed. On an object without a node or record the call has no effect.
void AssetObject::setBaseId(const AssetId& id) {
    if (const auto record = meta()) {
        record->baseId = id;
    }
}

void AssetObject::setBaseFromReference(const AssetIdRef& reference) {
    AssetId id;
    id.bytes = reference.id;
    setBaseId(id);
}

std::string AssetObject::pathWithoutScheme() const {
    const auto owner = lockNode();
    if (owner == nullptr) {
        return std::string();
    }
    // A reference into the node, valid here because owner holds the node until the return value
    // has been made.
    const std::string& path = owner->filePath();
    constexpr std::string_view kScheme = "file://";
    return path.compare(0, kScheme.size(), kScheme) == 0 ? path.substr(kScheme.size()) : path;
}

ResourcePayload* AssetObject::loadedData() const {
    const std::string path = pathWithoutScheme();
    return path.empty() ? nullptr : ResourceRegistry::instance().getLoadedData(path);
}

std::vector<std::string> AssetObject::distinctDataItems() const {
    std::vector<std::string> items;
    const std::string path = pathWithoutScheme();
    if (path.empty() || !ResourceRegistry::instance().hasFile(path)) {
        return items;
    }
    const ResourcePayload* payload = ResourceRegistry::instance().getLoadedData(path);
    if (payload == nullptr) {
        return items;
    }
    // The set filters repeats while the vector keeps the payload's order, so "b", "a", "b" gives
    // "b", "a".
    std::unordered_set<std::string> seen;
    for (const String& name : payload->itemNames()) {
        std::string text(name.view());
        if (seen.insert(text).second) items.push_back(std::move(text));
    }
    return items;
}

// Records the parent but does not enter the node among the parent's children; addChild() does
// that.
AssetNode::AssetNode(std::string name, const std::shared_ptr<AssetNode>& parent)
    : parent_(parent), name_(std::move(name)) {}

AssetNode::~AssetNode() {
    // A node may go while still registered (detached without unregistering, or dropped with its tree):
    // its ids leave the maps with it.
    while (!registrations_.empty()) {
        // Copied out of the vector, because dropRegistration() erases this very entry. That erase
        // is also what brings the loop to its end.
        const auto [database, id] = registrations_.back();
        database->dropRegistration(*this, id);
    }
}

// Adding a node again moves it to the end instead of listing it twice, and entries whose nodes are
// gone are cleared out on the way.
void AssetNode::addDerived(const std::weak_ptr<AssetNode>& node) {
    const std::shared_ptr<AssetNode> added = node.lock();
    if (added == nullptr) {
        return;
    }
    std::erase_if(derived_, [&](const std::weak_ptr<AssetNode>& held) {
        const auto other = held.lock();
        return other == nullptr || other == added;
    });
    derived_.push_back(added);
}

std::vector<std::shared_ptr<AssetNode>> AssetNode::derivedNodes() const {
    std::vector<std::shared_ptr<AssetNode>> nodes;
    for (const auto& held : derived_) {
        if (auto node = held.lock()) nodes.push_back(std::move(node));
    }
    return nodes;
}

// Drops the cached path of this node alone. Nodes below may have cached paths that contain the old
// parent, so moveNode() and mountAt() call dropCachedPaths() after attaching a subtree.
void AssetNode::setParent(const std::shared_ptr<AssetNode>& parent) {
    parent_ = parent;
    cachedPath_.reset();
}

// Climbs to the nearest node that carries a database pointer, which AssetDatabase sets on its
// root. A tree that is not attached to such a root gives null, and setMeta() then registers
// nothing.
AssetDatabase* AssetNode::database() const {
    const AssetNode* node = this;
    std::shared_ptr<AssetNode> keep;
    while (node != nullptr) {
        if (node->database_ != nullptr) {
            return node->database_;
        }
        // Holds the ancestor while the raw pointer uses it; children do not own their parents.
        keep = node->parent();
        node = keep.get();
    }
    return nullptr;
}

std::shared_ptr<AssetNode> AssetNode::findChild(const std::string& name) const {
    auto it = childrenByName_.find(name);
    return it != childrenByName_.end() ? it->second : nullptr;
}

// Returns a reference into the map, without a change of the reference count. It holds until that
// child is removed; a missing name gives a reference to a static null.
const std::shared_ptr<AssetNode>& AssetNode::childRef(const std::string& name) const {
    static const std::shared_ptr<AssetNode> kNone;
    auto it = childrenByName_.find(name);
    return it != childrenByName_.end() ? it->second : kNone;
}

// Uses just the folder part of the path; the child keeps its own name. With the path "ui/x" and a
// child called "button", the child ends up at "ui/button".
std::shared_ptr<AssetNode> AssetNode::insertPath(const std::string& path, const std::shared_ptr<AssetNode>& child,
                                                 int index) {
    if (child == nullptr) {
        return nullptr;
    }
    return createPath(directoryOf(path))->insertChild(child, index);
}

void AssetNode::removeDerived(const std::shared_ptr<AssetNode>& node) {
    for (auto it = derived_.begin(); it != derived_.end(); ++it) {
        const std::shared_ptr<AssetNode> held = it->lock();
        if (held == node) { // an expired entry is null: it matches a null node only
            derived_.erase(it);
            return;
        }
    }
}

// The node it is called on is not a candidate itself. A child with the right name but the wrong
// kind does not end the search.
std::shared_ptr<AssetNode> AssetNode::findByName(const AssetType& kind, const std::string& name) {
    if (name.empty()) {
        return nullptr;
    }
    // Breadth by level as the lookup goes: the named child of a node first, then that node's subtrees.
    std::vector<AssetNode*> stack{this};
    // The last node pushed is taken first, so the whole subtree of the first child is searched
    // before the second child's. With "a/x/k" and "b/k" in the tree, a search for "k" from the
    // root finds "a/x/k", although "b/k" is less deep.
    while (!stack.empty()) {
        AssetNode* node = stack.back();
        stack.pop_back();
        const auto named = node->childrenByName_.find(name);
        if (named != node->childrenByName_.end() && named->second->isOfKind(kind)) {
            return named->second;
        }
        // Pushed in reverse so that children are searched in map order.
        std::vector<AssetNode*> below;
        for (const auto& [childName, child] : node->childrenByName_) {
            // A childless node has no names to offer, and it was itself covered by the lookup in
            // its parent, so nothing is lost by leaving it out.
            if (!child->children_.empty()) below.push_back(child.get());
        }
        stack.insert(stack.end(), below.rbegin(), below.rend());
    }
    return nullptr;
}

AssetObject* AssetNode::objectByName(const AssetType& kind, const std::string& name) {
    const std::shared_ptr<AssetNode> node = findByName(kind, name);
    return node != nullptr ? node->object().get() : nullptr;
}

// The set is ordered by pointer, so its order says nothing about the tree and may differ from run
// to run.
std::set<std::shared_ptr<AssetNode>> AssetNode::allByName(const AssetType& kind, const std::string& name) {
    std::set<std::shared_ptr<AssetNode>> found;
    if (name.empty()) {
        return found;
    }
    for (const auto& node : allOfKind(kind)) {
        if (node->name() == name) found.insert(node);
    }
    return found;
}

std::set<AssetObject*> AssetNode::objectsByName(const AssetType& kind, const std::string& name) {
    std::set<AssetObject*> objects;
    for (const auto& node : allByName(kind, name)) {
        if (node->object() != nullptr) objects.insert(node->object().get());
    }
    return objects;
}

// Nodes that match but hold no object yet are left out, so the result depends on what has been
// loaded so far.
std::set<AssetObject*> AssetNode::objectsOfKind(const AssetType& kind) {
    std::set<AssetObject*> objects;
    for (const auto& node : allOfKind(kind)) {
        if (node->object() != nullptr) objects.insert(node->object().get());
    }
    return objects;
}

// A different child of the same name is replaced and its whole subtree loses its ids, while adding
// the same child again changes nothing. The child's former parent is not touched here, so a node
// that moves must first be taken out of it, as moveNode() does.
std::shared_ptr<AssetNode> AssetNode::addChild(const std::shared_ptr<AssetNode>& child) {
    if (child == nullptr || child.get() == this) {
        return child;
    }
    auto existing = childrenByName_.find(child->name());
    if (existing != childrenByName_.end()) {
        if (existing->second == child) {
            return child;
        }
        removeChild(child->name(), true);
    }
    const std::shared_ptr<AssetNode> self = shared_from_this();
    // Set before the observer is called, so that the path and database of the child can be found
    // from inside childAdded().
    child->setParent(self);
    // A child stands both in the map, for lookup, and in the vector, for order; the two must
    // change together. Both copy the name as key, so a node has to be renamed while it is
    // detached.
    childrenByName_[child->name()] = child;
    children_.emplace_back(child->name(), child);
    // The nearest observer from here up to the root hears of it.
    for (std::shared_ptr<AssetNode> holder = self; holder != nullptr; holder = holder->parent()) {
        if (holder->observer_ != nullptr) {
            holder->observer_->childAdded(holder, child);
            break;
        }
    }
    return child;
}

// addChild() appends and the rotation then moves the new child into place: with a, b, c present,
// inserting d at 1 gives a, d, b, c. The index is clamped, so a negative one means the front and
// one that is too large means the end.
std::shared_ptr<AssetNode> AssetNode::insertChild(const std::shared_ptr<AssetNode>& child, int index) {
    addChild(child);
    if (child == nullptr || children_.empty()) {
        return child;
    }
    const int last = static_cast<int>(children_.size()) - 1;
    const int target = std::clamp(index, 0, last);
    // A child that was already here and is not the last one keeps its old place, since addChild()
    // did not append it.
    if (children_.back().second == child && target < last) {
        std::rotate(children_.begin() + target, children_.end() - 1, children_.end());
    }
    return child;
}

void AssetNode::removeChild(const std::string& name, bool unregister) {
    auto it = childrenByName_.find(name);
    if (it == childrenByName_.end()) {
        return;
    }
    // The two containers may be its last owners, so this copy keeps the child alive for the steps
    // below. It also protects the caller in removeFromParent(), where the child is the object
    // whose method is running.
    std::shared_ptr<AssetNode> child = it->second;
    childrenByName_.erase(it);
    children_.erase(std::remove_if(children_.begin(), children_.end(),
                                   [&](const auto& entry) { return entry.second == child; }),
                    children_.end());
    // With false the ids of the subtree stay registered, and the caller must attach it again or
    // see to the ids itself.
    if (unregister) {
        child->unregisterWithSubtree();
    }
    child->setParent(nullptr);
}

// False when the path leads nowhere or to a node without a parent, since a root cannot be removed.
// An empty path means this node itself.
bool AssetNode::removeAtPath(const std::string& path, bool unregister) {
    std::shared_ptr<AssetNode> node = findPath(path);
    std::shared_ptr<AssetNode> parent = node != nullptr ? node->parent() : nullptr;
    if (parent == nullptr) {
        return false;
    }
    parent->removeChild(node->name(), unregister);
    return true;
}

void AssetNode::removeFromParent() {
    if (auto parent = this->parent()) {
        parent->removeChild(name_, true);
    }
}

// Finds or creates each piece in turn, so calling it twice gives the same node. Nodes created on
// the way have no meta and no object. A leading slash counts: "/a" is a child with an empty name
// that holds "a". The node must be owned by a shared_ptr, as shared_from_this() is used.
std::shared_ptr<AssetNode> AssetNode::createPath(const std::string& path) {
    std::shared_ptr<AssetNode> node = shared_from_this();
    if (path.empty()) {
        return node;
    }
    for (const std::string& piece : splitPath(path)) {
        std::shared_ptr<AssetNode> child = node->findChild(piece);
        if (child == nullptr) {
            child = node->addChild(std::make_shared<AssetNode>(piece, node));
        }
        node = child;
    }
    return node;
}

// Unlike createPath() it creates nothing and stops with null at the first piece that is missing.
std::shared_ptr<AssetNode> AssetNode::findPath(const std::string& path) {
    std::shared_ptr<AssetNode> node = shared_from_this();
    if (path.empty()) {
        return node;
    }
    for (const std::string& piece : splitPath(path)) {
        node = node->findChild(piece);
        if (node == nullptr) {
            return nullptr;
        }
    }
    return node;
}

std::string AssetNode::path() const {
    if (cachedPath_) {
        return *cachedPath_;
    }
    const auto parent = this->parent();
    // The recursion fills the cache of every ancestor too. For the unnamed root, "ui" and "button"
    // this yields "", then "ui", then "ui/button".
    std::string result = joinAssetPath(parent != nullptr ? parent->path() : std::string(), name_);
    cachedPath_ = result;
    return result;
}

// Goes through the whole subtree, because each node caches its full path and not just its own
// part.
void AssetNode::dropCachedPaths() {
    cachedPath_.reset();
    for (auto& entry : children_) {
        entry.second->dropCachedPaths();
    }
}

void AssetNode::sortChildrenCaseInsensitive() {
    // Changes the order of the list, not the lookup by name. "Button" and "button" compare equal
    // here and std::sort is not stable, so their order between themselves is not fixed.
    std::sort(children_.begin(), children_.end(),
              [](const auto& a, const auto& b) { return lessCaseInsensitive(a.first, b.first); });
}

void AssetNode::sortChildrenByName() {
    std::sort(children_.begin(), children_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
}

void AssetNode::setObject(const std::shared_ptr<AssetObject>& object) {
    object_ = object;
    if (object_ != nullptr) {
        // The link comes first, so that onAttached() can already ask the object for its node, name
        // and meta. For the same reason createTyped() and createWith() set the meta before the
        // object.
        object_->setNode(shared_from_this());
        object_->onAttached();
    }
}

// Registers the node when the record has an id and there is a database above. An id registered
// earlier stays in the map and in registrations_, from which the destructor gives it back.
void AssetNode::setMeta(const std::shared_ptr<AssetMeta>& meta) {
    meta_ = meta;
    if (meta_ != nullptr && !meta_->id.isNull()) {
        if (AssetDatabase* db = database()) {
            db->registerNode(*this);
        }
    }
}

// A source is set on the root of a scanned folder; the nodes below it find it by climbing, so they
// need no copy of their own.
const std::shared_ptr<AssetSource>& AssetNode::source() const {
    const AssetNode* node = this;
    std::shared_ptr<AssetNode> keep;
    while (node != nullptr) {
        if (node->source_ != nullptr) {
            return node->source_;
        }
        keep = node->parent();
        node = keep.get();
    }
    return noSource();
}

void AssetNode::readJson(const JsonObject& object) {
    if (const JsonObject* metaObject = object.getObject(kAssetNodeMetaKey)) {
        if (meta_ == nullptr) {
            // The blank record is set before it is read, so setMeta() has no id from the JSON to
            // register yet; the check after fromJson() makes up for that.
            setMeta(std::make_shared<AssetMeta>());
        }
        meta_->fromJson(*metaObject);
        // A record that now names an id is found by it.
        if (!meta_->id.isNull()) {
            if (AssetDatabase* db = database()) {
                db->registerNode(*this);
            }
        }
    }
    // Fields are read into an object that exists already. None is created here, so for a node
    // without one the stored fields are ignored.
    if (JsonNode* fields = object.find(kAssetNodeObjectKey); fields != nullptr && object_ != nullptr) {
        JsonRecordReader reader(fields);
        object_->visitFields(reader);
        if (reader.hasFailed()) {
            reportError(("Asset " + path() + ": object fields read with errors").c_str(), true);
        }
    }
}

namespace {
// The object's stored fields as one JSON object (every value written, defaults included).
std::unique_ptr<JsonObject> objectJsonForm(AssetObject& object) {
    auto form = std::make_unique<JsonObject>();
    JsonRecordWriter writer(form.get());
    writer.setMode(2);
    object.visitFields(writer);
    return form;
}
} // namespace

// A shallow comparison: it covers this node's name, object content and id, and the names of its
// children in their order, but not what the children hold. Ids count only when there is an object.
// The same children sorted differently make two nodes unequal.
bool AssetNode::equals(const AssetNode& other) const {
    if (name_ != other.name_ || (meta_ == nullptr) != (other.meta_ == nullptr) ||
        (object_ == nullptr) != (other.object_ == nullptr) || children_.size() != other.children_.size()) {
        return false;
    }
    if (object_ != nullptr) {
        const AssetId mine = meta_ != nullptr ? meta_->id : AssetId{};
        const AssetId theirs = other.meta_ != nullptr ? other.meta_->id : AssetId{};
        // The id and the kind are compared first, so the two JSON forms are built only for objects
        // that may still be equal.
        if (mine != theirs || object_->kind().nameHash != other.object_->kind().nameHash ||
            !objectJsonForm(*object_)->equals(objectJsonForm(*other.object_).get())) {
            return false;
        }
    }
    for (size_t i = 0; i < children_.size(); ++i) {
        if (children_[i].first != other.children_[i].first) {
            return false;
        }
    }
    return true;
}

std::shared_ptr<AssetNode> AssetNode::findTyped(const std::string& path, const AssetType& kind) {
    std::shared_ptr<AssetNode> node = findPath(path);
    return node != nullptr && node->isOfKind(kind) ? node : nullptr;
}

AssetObject* AssetNode::objectAt(const std::string& path, const AssetType& kind) {
    const std::shared_ptr<AssetNode> node = findTyped(path, kind);
    return node != nullptr ? node->object().get() : nullptr;
}

// Wants exactly this kind, where findTyped() asks isOfKind(). A node of another kind at the path
// is not replaced in the tree: createTyped() gives the same node a new record and object.
std::shared_ptr<AssetNode> AssetNode::findOrCreateTyped(const std::string& path, const AssetType& kind) {
    std::shared_ptr<AssetNode> node = findPath(path);
    if (node != nullptr && node->kind().nameHash == kind.nameHash) {
        return node;
    }
    return createTyped(path, kind);
}

std::shared_ptr<AssetNode> AssetNode::createTyped(const std::string& path, const AssetType& kind, const AssetId& id) {
    // The node is created first because the next steps need its place in the tree: the full path
    // enters the derived id, and the database is found through its parents.
    std::shared_ptr<AssetNode> node = createPath(path);
    AssetId assigned = id;
    if (assigned.isNull()) {
        // Below a database the derived id must be free; a detached tree has nothing to clash with yet.
        const AssetDatabase* db = node->database();
        assigned = db != nullptr ? db->makeAssetId(kind, node->path(), true) : derivedAssetId(kind.nameHash, node->path());
    }
    node->setMeta(newAssetMeta(kind, assigned));
    std::shared_ptr<AssetObject> object = AssetTypeRegistry::instance().createObject(kind);
    if (object == nullptr) {
        reportError(("Asset kind without factory: " + kind.name).c_str(), true);
        // The node stays in the tree with its record and id but without a new object, so a caller
        // must check object() and not just the returned node.
        return node;
    }
    node->setObject(object);
    // The factory may return an object of another kind than the one asked for; the record then
    // follows the object.
    node->meta()->setType(object->kind());
    return node;
}

std::shared_ptr<AssetNode> AssetNode::createFolder(const std::string& path) {
    std::shared_ptr<AssetNode> node = createPath(path);
    node->setMeta(std::make_shared<AssetMeta>());
    return node;
}

std::shared_ptr<AssetNode> AssetNode::createWith(const std::string& path, const std::shared_ptr<AssetObject>& object,
                                                 const std::shared_ptr<AssetMeta>& meta) {
    std::shared_ptr<AssetNode> node = createPath(path);
    node->setMeta(meta);
    node->setObject(object);
    return node;
}

// Does not test the node it is called on, and lists by levels of siblings, not in tree order. If
// "a" holds "x" and "b" holds "y", all of the kind, the result is a, b, y, x, because the last
// child pushed is opened first. forEach() gives tree order.
std::vector<std::shared_ptr<AssetNode>> AssetNode::allOfKind(const AssetType& kind) {
    std::vector<std::shared_ptr<AssetNode>> found;
    std::vector<AssetNode*> stack{this};
    while (!stack.empty()) {
        AssetNode* node = stack.back();
        stack.pop_back();
        for (auto& entry : node->children_) {
            if (entry.second->isOfKind(kind)) {
                found.push_back(entry.second);
            }
            stack.push_back(entry.second.get());
        }
    }
    return found;
}

// The database pointer on the root is what database() finds from any node below. The shared handle
// holds the database's address and is set to null in the destructor, so whoever keeps a copy of
// the handle can tell that the database is gone.
AssetDatabase::AssetDatabase()
    : root_(std::make_shared<AssetNode>(std::string(), nullptr)), handle_(std::make_shared<AssetDatabase*>(this)) {
    root_->setDatabase(this);
    root_->setObserver(this);
    nodesById_.max_load_factor(1.0f);
    nodesByIdHash_.max_load_factor(1.0f);
}

AssetDatabase::~AssetDatabase() {
    *handle_ = nullptr;
    // The root itself may be held by others and live on, so it must stop leading to this database
    // and this observer.
    root_->setDatabase(nullptr);
    root_->setObserver(nullptr);
    {
        // Nodes that outlive the database must not reach back into it.
        std::lock_guard<std::recursive_mutex> lock(mapLock_);
        // Without this a surviving node's destructor would call dropRegistration() on a database
        // that no longer exists. Entries that belong to other databases stay.
        for (const auto& [id, node] : nodesById_) {
            std::erase_if(node->registrations_, [this](const auto& entry) { return entry.first == this; });
        }
        nodesById_.clear();
        nodesByIdHash_.clear();
        listeners_.clear();
    }
    // The cached lists own their nodes, so they would keep parts of the tree alive after the root
    // is let go.
    kindCache_.clear();
    // A mounted source and its root hold each other; the tree lets go of its sources.
    forEach([](const std::shared_ptr<AssetNode>& node) {
        node->setSource(nullptr);
        return true;
    });
    root_.reset();
}

void AssetDatabase::childAdded(const std::shared_ptr<AssetNode>& /*holder*/, const std::shared_ptr<AssetNode>& child) {
    // A node made here registers (and so empties the cache) when it gets its meta; a subtree attached
    // whole keeps the ids it registered while detached, so the lists of kinds are made again.
    if (!child->children().empty() || child->meta() != nullptr) {
        dropKindCache();
    }
}

void AssetDatabase::dropKindCache() {
    std::lock_guard<std::recursive_mutex> lock(mapLock_);
    // Freeing the lists can destroy nodes, whose destructors come back through dropRegistration().
    // Moving the map out first means that such a call meets an empty cache and not one that is
    // half cleared. The clear that follows is needed because a moved-from map need not be empty.
    const auto released = std::move(kindCache_);
    kindCache_.clear();
}

// Always takes the note off the node, but removes the map entry only when it points to this node,
// and returns whether it did. If A and B share an id and A came first, erasing for B returns false
// and A can still be found.
bool AssetDatabase::eraseRegistration(AssetNode& node, const AssetId& id) {
    std::lock_guard<std::recursive_mutex> lock(mapLock_);
    const auto entry = std::find(node.registrations_.begin(), node.registrations_.end(), std::make_pair(this, id));
    if (entry != node.registrations_.end()) {
        node.registrations_.erase(entry);
    }
    auto it = nodesById_.find(id);
    if (it == nodesById_.end() || it->second != &node) {
        return false;
    }
    nodesById_.erase(it);
    // Marks the index by id hash as out of date; findByIdHash() rebuilds it on the next lookup.
    changed_ = true;
    return true;
}

// Called while the node is being destroyed, so a listener can read the node but cannot take shared
// ownership of it. The kind lists need no clearing: they own their nodes, so a node that is going
// away is in none of them.
void AssetDatabase::dropRegistration(AssetNode& node, const AssetId& id) {
    std::lock_guard<std::recursive_mutex> lock(mapLock_);
    if (eraseRegistration(node, id)) {
        for (IAssetDatabaseListener* listener : listeners_) {
            listener->nodeRemoved(node);
        }
    }
}

void AssetNode::unregisterWithSubtree() {
    std::vector<AssetNode*> stack{this};
    std::vector<AssetDatabase*> databases;
    while (!stack.empty()) {
        AssetNode* node = stack.back();
        stack.pop_back();
        // Wherever the node is registered (a tree scanned before it was mounted has no database above it).
        databases.clear();
        for (const auto& [database, id] : node->registrations_) {
            if (std::find(databases.begin(), databases.end(), database) == databases.end()) {
                databases.push_back(database);
            }
        }
        // A separate pass, because unregisterNode() erases from registrations_ and would disturb
        // the loop above. A database is called once even if the node has several entries in it.
        for (AssetDatabase* database : databases) {
            database->unregisterNode(*node);
        }
        for (const auto& entry : node->children_) {
            stack.push_back(entry.second.get());
        }
    }
}

AssetDatabase& AssetDatabase::instance() {
    auto& holder = instanceHolder();
    if (holder == nullptr) {
        holder = std::make_unique<AssetDatabase>();
    }
    return *holder;
}

// Ends the shared database; references obtained from instance() before are invalid afterwards. The
// next call of instance() starts with a new, empty one.
void AssetDatabase::destroyInstance() { instanceHolder().reset(); }

// The first node to claim an id keeps it. A second node is reported and stays in the tree without
// being found by that id, while registering the same node again does nothing, so callers may
// repeat the call after setMeta().
void AssetDatabase::registerNode(AssetNode& node) {
    if (node.meta() == nullptr || node.meta()->id.isNull()) {
        return;
    }
    std::lock_guard<std::recursive_mutex> lock(mapLock_);
    auto [it, inserted] = nodesById_.emplace(node.meta()->id, &node);
    if (inserted) {
        node.registrations_.emplace_back(this, node.meta()->id);
        changed_ = true;
        // Listeners run with the map lock held. It is recursive, so they may look things up from
        // the same thread, but they must not remove a listener during the call, as this loop is
        // walking the set.
        for (IAssetDatabaseListener* listener : listeners_) {
            listener->nodeAdded(node);
        }
        dropKindCache();
        return;
    }
    if (it->second != &node) {
        reportError(("Asset id registered twice: " + describeNode(node) + " clashes with " + describeNode(*it->second))
                        .c_str(),
                    true);
    }
}

void AssetDatabase::unregisterNode(AssetNode& node) {
    std::lock_guard<std::recursive_mutex> lock(mapLock_);
    const std::shared_ptr<AssetMeta> meta = node.meta();
    if (meta != nullptr && !meta->id.isNull()) {
        // Only the node's own entry goes: a node that lost an id clash must not take the winner's entry.
        eraseRegistration(node, meta->id);
    }
    // A derived asset that leaves is no longer patched from its base.
    if (!node.isGenerated && meta != nullptr && !meta->baseId.isNull()) {
        // Null when the node is no longer owned by a shared_ptr, in which case it cannot be
        // matched against the base's list.
        const std::shared_ptr<AssetNode> self = node.weak_from_this().lock();
        auto base = nodesById_.find(meta->baseId);
        if (self != nullptr && base != nodesById_.end()) {
            base->second->removeDerived(self);
        }
    }
    // Sent even when the node owned no entry in the map, for instance after it lost an id clash,
    // so a listener may hear of the removal of a node whose addition it never heard of.
    for (IAssetDatabaseListener* listener : listeners_) {
        listener->nodeRemoved(node);
    }
    dropKindCache();
}

// Nodes registered before this call are not announced to the new listener; it has to walk the tree
// itself if it needs them.
void AssetDatabase::addListener(IAssetDatabaseListener* listener) {
    std::lock_guard<std::recursive_mutex> lock(mapLock_);
    if (listener != nullptr) {
        listeners_.insert(listener);
    }
}

void AssetDatabase::removeListener(IAssetDatabaseListener* listener) {
    std::lock_guard<std::recursive_mutex> lock(mapLock_);
    listeners_.erase(listener);
}

// Builds the list for a kind once and hands out the same one until a change empties the cache. A
// caller's list stays intact after that and keeps its nodes alive, but it no longer follows the
// tree, so it should be fetched again rather than stored.
std::shared_ptr<const std::vector<std::shared_ptr<AssetNode>>> AssetDatabase::nodesOfKind(const AssetType& kind) {
    std::lock_guard<std::recursive_mutex> lock(mapLock_);
    auto it = kindCache_.find(kind.nameHash);
    if (it != kindCache_.end()) {
        return it->second;
    }
    auto list = std::make_shared<std::vector<std::shared_ptr<AssetNode>>>();
    // The walk gives tree order and includes the root, unlike allOfKind().
    forEach([&](const std::shared_ptr<AssetNode>& node) {
        if (node->isOfKind(kind)) {
            list->push_back(node);
        }
        return true;
    });
    kindCache_[kind.nameHash] = list;
    return list;
}

AssetMeta* AssetDatabase::metaById(const AssetId& id) const {
    AssetNode* node = findById(id);
    return node != nullptr ? node->meta().get() : nullptr;
}

// Returns shared ownership, where the other lookups by hash give plain pointers that last only as
// long as the node and its record or object do.
std::shared_ptr<AssetNode> AssetDatabase::lockByIdHash(int32_t idHash) {
    AssetNode* node = findByIdHash(idHash);
    return node != nullptr ? node->shared_from_this() : nullptr;
}

AssetObject* AssetDatabase::objectByIdHash(int32_t idHash) {
    AssetNode* node = findByIdHash(idHash);
    return node != nullptr ? node->object().get() : nullptr;
}

AssetMeta* AssetDatabase::metaByIdHash(int32_t idHash) {
    AssetNode* node = findByIdHash(idHash);
    return node != nullptr ? node->meta().get() : nullptr;
}

AssetMeta* AssetDatabase::metaAtPath(const std::string& path) {
    const std::shared_ptr<AssetNode> node = findPath(path);
    return node != nullptr ? node->meta().get() : nullptr;
}

AssetObject* AssetDatabase::objectAtPath(const std::string& path) {
    const std::shared_ptr<AssetNode> node = findPath(path);
    return node != nullptr ? node->object().get() : nullptr;
}

AssetMeta* AssetDatabase::metaTyped(const std::string& path, const AssetType& kind) {
    const std::shared_ptr<AssetNode> node = findTyped(path, kind);
    return node != nullptr ? node->meta().get() : nullptr;
}

AssetMeta* AssetDatabase::metaByName(const AssetType& kind, const std::string& name) {
    const std::shared_ptr<AssetNode> node = findByName(kind, name);
    return node != nullptr ? node->meta().get() : nullptr;
}

std::vector<std::shared_ptr<AssetNode>> AssetDatabase::allNodes() const {
    std::vector<std::shared_ptr<AssetNode>> nodes;
    forEach([&](const std::shared_ptr<AssetNode>& node) {
        nodes.push_back(node);
        return true;
    });
    return nodes;
}

// Collects the id hashes of nodes with a typed record. Nodes marked as having sub-assets are left
// out, while the nodes below them are visited and judged on their own.
std::vector<int32_t> AssetDatabase::assetIntIds() const {
    std::vector<int32_t> ids;
    ids.reserve(10000);
    const uint32_t excluded = assetKindNameHash("GeneratedImageAsset");
    forEach([&](const std::shared_ptr<AssetNode>& node) {
        const auto& meta = node->meta();
        if (meta != nullptr && !meta->type.isEmpty() && meta->type.nameHash != excluded && !node->hasSubAssets) {
            ids.push_back(meta->idHash);
        }
        return true;
    });
    return ids;
}

// Null when nothing is at the path, so a resolver made here has a node; its methods use that node
// without a check.
std::unique_ptr<AssetReferenceResolver> AssetReferenceResolver::fromPath(AssetDatabase& database, const std::string& path) {
    std::shared_ptr<AssetNode> node = database.findPath(path);
    return node != nullptr ? std::make_unique<AssetReferenceResolver>(database, std::move(node)) : nullptr;
}

namespace {
// The node's meta settings document (null when absent or not JSON) and its "references" array.
const JsonArray* referenceEntries(const AssetNode& node, std::unique_ptr<JsonNode>& document) {
    const std::shared_ptr<AssetMeta>& meta = node.meta();
    if (meta == nullptr) {
        return nullptr;
    }
    {
        // Settings need not be JSON, so a failed parse is an ordinary case here and is kept out of
        // the error reports.
        JsonQuietErrorsScope quiet;
        document.reset(parseJsonBytes(meta->settings.data(), meta->settings.size()));
    }
    const JsonObject* settings = document != nullptr ? document->asObject() : nullptr;
    // The array is part of the document, so the caller must keep the document for as long as it
    // reads the entries.
    return settings != nullptr ? settings->getArray("references") : nullptr;
}
} // namespace

std::vector<std::string> AssetReferenceResolver::names() const {
    std::vector<std::string> list;
    std::unique_ptr<JsonNode> document;
    const JsonArray* entries = referenceEntries(*node_, document);
    for (int i = 0; entries != nullptr && i < entries->size(); ++i) {
        const JsonNode* element = entries->get(i);
        const JsonObject* entry = element != nullptr ? element->asObject() : nullptr;
        const JsonString* name = entry != nullptr ? entry->getString("name") : nullptr;
        if (name != nullptr && name->getValue() != nullptr) list.emplace_back(name->getValue()->view());
    }
    return list;
}

// Takes the first entry of that name whose id can be read and is registered. An entry that fails
// does not end the search: with two entries "play", the first naming an unregistered id, the
// second one is used.
std::shared_ptr<AssetNode> AssetReferenceResolver::resolve(const std::string& name) const {
    std::unique_ptr<JsonNode> document;
    const JsonArray* entries = referenceEntries(*node_, document);
    if (entries == nullptr) {
        return nullptr;
    }
    for (int i = 0; i < entries->size(); ++i) {
        const JsonNode* element = entries->get(i);
        const JsonObject* entry = element != nullptr ? element->asObject() : nullptr;
        const JsonString* entryName = entry != nullptr ? entry->getString("name") : nullptr;
        if (entryName == nullptr || entryName->getValue() == nullptr || entryName->getValue()->view() != name) continue;
        const JsonString* idText = entry->getString("id");
        if (idText == nullptr || idText->getValue() == nullptr) continue;
        AssetId id;
        if (!parseAssetId(idText->getValue()->view(), id)) continue;
        if (std::shared_ptr<AssetNode> found = database_.nodeById(id)) {
            return found;
        }
        debugLog(("Reference " + formatAssetId(id) + " of " + node_->name() + " for " + name + " is not registered").c_str());
    }
    return nullptr;
}

// Targets that are not registered are left out, and a node named by several entries appears once.
AssetIdRefList AssetReferenceResolver::resolvedTargets() const {
    AssetIdRefList list;
    // One pass over the entries (the document is parsed once, however many names it holds).
    std::unique_ptr<JsonNode> document;
    const JsonArray* entries = referenceEntries(*node_, document);
    for (int i = 0; entries != nullptr && i < entries->size(); ++i) {
        const JsonNode* element = entries->get(i);
        const JsonObject* entry = element != nullptr ? element->asObject() : nullptr;
        const JsonString* idText = entry != nullptr ? entry->getString("id") : nullptr;
        AssetId id;
        if (idText == nullptr || idText->getValue() == nullptr || !parseAssetId(idText->getValue()->view(), id)) continue;
        const std::shared_ptr<AssetNode> node = database_.nodeById(id);
        if (node == nullptr || node->meta() == nullptr || containsNode(list, *node)) continue;
        // Kept in tree-path order: before the first element whose path sorts after the node's.
        const std::string path = node->path();
        int at = 0;
        // Inserting one by one keeps the list sorted: targets met as "ui/c", "ui/a", "ui/b" give
        // c, then a c, then a b c. The comparison is by bytes, so capitals come before small
        // letters.
        while (at < list.count()) {
            AssetId id;
            id.bytes = list.items[static_cast<size_t>(at)].id;
            const AssetNode* other = database_.findById(id);
            if (other != nullptr && other->path() > path) break;
            ++at;
        }
        insertNode(list, at, *node);
    }
    return list;
}

AssetNode* AssetDatabase::findById(const AssetId& id) const {
    // A null id means that there is none, so it finds nothing and nodes without an id are never
    // mistaken for one another.
    if (id.isNull()) {
        return nullptr;
    }
    std::lock_guard<std::recursive_mutex> lock(mapLock_);
    auto it = nodesById_.find(id);
    return it != nodesById_.end() ? it->second : nullptr;
}

// The map holds plain pointers; this is the lookup for callers that must keep the node alive
// beyond the next change of the tree.
std::shared_ptr<AssetNode> AssetDatabase::nodeById(const AssetId& id) const {
    AssetNode* node = findById(id);
    return node != nullptr ? node->shared_from_this() : nullptr;
}

AssetObject* AssetDatabase::objectById(const AssetId& id) const {
    AssetNode* node = findById(id);
    return node != nullptr ? node->object().get() : nullptr;
}

size_t AssetDatabase::registeredCount() const {
    std::lock_guard<std::recursive_mutex> lock(mapLock_);
    return nodesById_.size();
}

AssetNode* AssetDatabase::findByIdHash(int32_t idHash) {
    std::lock_guard<std::recursive_mutex> lock(mapLock_);
    // Rebuilt on the first lookup after a change, so registering a thousand nodes costs one
    // rebuild and not a thousand. A hash changed in a record without any registration is not
    // noticed until then.
    if (changed_) {
        nodesByIdHash_.clear();
        for (const auto& [id, node] : nodesById_) {
            if (node->meta() == nullptr) {
                continue; // its meta was taken away after it registered
            }
            auto [it, inserted] = nodesByIdHash_.emplace(node->meta()->idHash, node);
            // Two ids may share one hash. The entry met first stays, and since the order of the id
            // map is not defined, that need not be the older asset.
            if (!inserted && it->second != node) {
                reportError(("Asset id hash shared by " + formatAssetId(id) + " and " +
                             formatAssetId(it->second->meta()->id))
                                .c_str(),
                            true);
            }
        }
        changed_ = false;
    }
    auto it = nodesByIdHash_.find(idHash);
    return it != nodesByIdHash_.end() ? it->second : nullptr;
}

// Looks whether the derived id is free but does not reserve it: two calls with the same kind and
// path before either node is registered give the same id. On a collision the flag chooses between
// a random id and the id that is already taken.
AssetId AssetDatabase::makeAssetId(const AssetType& kind, const std::string& path, bool randomOnCollision) const {
    const AssetId id = derivedAssetId(kind.nameHash, path);
    if (findById(id) == nullptr) {
        return id;
    }
    if (randomOnCollision) {
        return randomAssetId(kind.nameHash);
    }
    debugLog(("Derived asset id already in use: " + kind.name + " " + path).c_str());
    return id;
}

// The record is not attached to a node and its id is not registered; that happens when it is
// passed to setMeta() on a node below the database.
std::shared_ptr<AssetMeta> AssetDatabase::defaultAssetMeta(const std::string& path, const AssetType& kind) const {
    return newAssetMeta(kind, makeAssetId(kind, path, true));
}

// Moves a node with its subtree and may rename it: "ui/old/play" to "hud/start" detaches the node,
// names it "start" and inserts it below "hud". Null, with a report, for a missing node and for the
// root.
std::shared_ptr<AssetNode> AssetDatabase::moveNode(const std::string& oldPath, const std::string& newPath, int index) {
    std::shared_ptr<AssetNode> node = root_->findPath(oldPath);
    if (node == nullptr || node == root_) {
        reportError(("No asset to move at " + oldPath).c_str(), true);
        return nullptr;
    }
    // The node's source (a mounted folder whose root may be the node itself) lives until the move is done.
    const std::shared_ptr<AssetSource> source = node->source();
    if (auto parent = node->parent()) {
        // The ids of the nodes below stay registered during the move. The node itself is
        // unregistered and registered again, so listeners hear of its removal and its return.
        parent->removeChild(node->name(), false);
    }
    unregisterNode(*node);
    // Done between detaching and attaching, since the parent files its children under their names.
    node->setName(fileNameOf(newPath));
    // The node is detached by now, so moving "a" to "a/b" works: a new "a" is created and the old
    // node becomes its child "b". Another node already at the new path is replaced and loses its
    // ids.
    root_->createPath(directoryOf(newPath))->insertChild(node, index);
    // The nodes below still have their old full paths cached.
    node->dropCachedPaths();
    registerNode(*node);
    return node;
}

// Visits a node before its children and siblings in order: a root with "a", which holds "x", and
// "b" gives root, a, x, b. A visitor that returns false ends the whole walk, not just that branch.
// The stack owns its nodes, so a visitor may detach them, but one already on the stack is still
// visited.
void AssetDatabase::forEach(const std::function<bool(const std::shared_ptr<AssetNode>&)>& visitor) const {
    std::vector<std::shared_ptr<AssetNode>> stack{root_};
    while (!stack.empty()) {
        std::shared_ptr<AssetNode> node = stack.back();
        stack.pop_back();
        if (!visitor(node)) {
            return;
        }
        // Read after the visitor has run, so children that it adds to this node are visited too.
        const auto& children = node->children();
        for (auto it = children.rbegin(); it != children.rend(); ++it) {
            stack.push_back(it->second);
        }
    }
}

// Lists the start node and what it reaches, depth first and in the order of each object's
// references. Ids that are not registered are skipped, and a node without an object is listed but
// leads no further, so the result depends on what is loaded.
std::vector<AssetNode*> AssetDatabase::referenceClosure(const AssetId& start) const {
    std::vector<AssetNode*> order;
    std::unordered_set<AssetNode*> visited;
    std::vector<AssetNode*> stack;
    if (AssetNode* first = findById(start)) {
        stack.push_back(first);
    }
    while (!stack.empty()) {
        AssetNode* node = stack.back();
        stack.pop_back();
        // A node can be on the stack twice. If A refers to B and C, and B to C, then C is pushed
        // by both; the first pop lists it, giving A, B, C, and the second one stops here.
        if (!visited.insert(node).second) {
            continue; // already reached: a cycle or a shared target
        }
        order.push_back(node);
        if (node->object() == nullptr) {
            continue;
        }
        std::vector<AssetId> refs = node->object()->references();
        for (auto it = refs.rbegin(); it != refs.rend(); ++it) {
            AssetNode* target = findById(*it);
            if (target != nullptr && visited.count(target) == 0) {
                stack.push_back(target);
            }
        }
    }
    return order;
}

// Counts the assets whose object reported that it queued something, not the resources put into the
// batch.
int AssetDatabase::queueResources(const AssetId& start, ResourceLoadQueue& batch) const {
    int added = 0;
    for (AssetNode* node : referenceClosure(start)) {
        if (node->object() != nullptr && node->object()->queueResources(batch)) {
            ++added;
        }
    }
    return added;
}

// Several threads may call this with the same root and queue, since both are touched only under
// the tree lock. The path must end with the meta suffix, whose length is cut off unchecked. A
// recorded import failure returns true with the flag set and creates no node; false means an
// unreadable file or one outside the folder.
bool scanMetaFile(AssetDatabase& database, const std::shared_ptr<AssetNode>& root, const std::string& folderPath,
                  const std::string& metaPath, std::vector<std::shared_ptr<AssetNode>>* queue, bool* importError) {
    std::string failure;
    std::unique_ptr<JsonNode> document = loadDescriptorDocument(metaPath, kMaxMetaFileBytes, &failure);
    if (document == nullptr) {
        reportError(("Cannot read asset meta file " + failure).c_str(), true);
        return false;
    }
    // The parsed document goes to the worker pool to be freed once the meta has been read from it.
    struct Release {
        std::unique_ptr<JsonNode>& document;
        ~Release() { releaseJsonDocument(std::move(document)); }
    } release{document};
    auto meta = std::make_shared<AssetMeta>();
    meta->fromJson(*document->asObject());
    if (meta->type.isEmpty()) {
        const String& error = document->asObject()->getStringRef(kAssetMetaErrorKey);
        if (!error.isEmpty()) {
            debugLog(("Asset meta file " + metaPath + " records a failed import: " + std::string(error.view())).c_str());
            if (importError != nullptr) *importError = true;
            return true;
        }
    }
    // For the asset "res/ui/button.png" in the folder "res", the source path is
    // "res/ui/button.png", the relative path "ui/button.png" and the tree path "ui/button".
    std::string sourcePath = metaPath.substr(0, metaPath.size() - std::char_traits<char>::length(kAssetMetaSuffix));
    std::string relative = sourcePath;
    if (relative.compare(0, folderPath.size(), folderPath) == 0) {
        relative = relative.substr(folderPath.size());
    }
    while (!relative.empty() && relative.front() == '/') {
        relative.erase(0, 1);
    }
    if (relative.empty()) {
        reportError(("Asset meta file outside its folder: " + metaPath).c_str(), true);
        return false;
    }
    // The tree path drops the file's extension: "ui/button.png" is the asset "ui/button".
    const std::string extension = extensionOf(relative);
    std::string treePath = relative.substr(0, relative.size() - extension.size());
    // A name that is all extension would leave nothing to call the node by: ".config" gives an
    // empty path and "ui/.config" gives "ui/". Both keep the full name.
    if (treePath.empty() || treePath.back() == '/') {
        treePath = relative;
    }
    meta->sourcePath = sourcePath;
    // Taken after the file has been read and parsed, so threads wait for each other just for the
    // insertion. Registration takes the map lock inside this one, so code that needs both must
    // take them in the same order.
    std::lock_guard<std::mutex> lock(database.treeLock());
    std::shared_ptr<AssetNode> node = root->createPath(treePath);
    // A node without a record, such as a folder made on the way to another asset, is free to use,
    // so "ui.json" and the folder "ui" share one node. The same source file scanned again gets its
    // own node back with a new record.
    if (node->meta() != nullptr && node->filePath() != sourcePath && treePath != relative) {
        // Two source files with one stem ("main.json", "main.qc"): the later keeps its extension, so that
        // neither record replaces the other. References go by id and do not depend on which one it is.
        debugLog(("Asset path " + treePath + " taken; " + sourcePath + " keeps its extension").c_str());
        node = root->createPath(relative);
    }
    node->setFilePath(sourcePath);
    node->setMeta(meta);
    database.registerNode(*node); // the source's root may not be mounted yet
    // A record without a kind has nothing that could load it, so its node exists in the tree but
    // is not queued.
    if (queue != nullptr && !meta->type.isEmpty()) {
        queue->push_back(node);
    }
    return true;
}

namespace {

// Writes text to a new file at path through a temporary file beside it, renamed into place only when no
// file is there: an existing file is never replaced and a reader never sees a half-written one.
// 1 written, 0 a file was already there, -1 failed.
int assetDatabaseWriteNewFile(const std::string& path, const std::string& text) {
    // The process id keeps two processes from writing to one temporary file, and the same folder
    // keeps the rename within one file system. O_EXCL makes the open fail if a file of that name
    // is still there.
    const std::string temporary = path + ".tmp" + std::to_string(static_cast<long>(::getpid()));
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) return -1;
    size_t done = 0;
    // write() may accept a part of the text or be interrupted by a signal; the loop goes on from
    // where it stopped.
    while (done < text.size()) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<size_t>(n);
    }
    // The content is flushed to disk before the rename, so that a crash cannot leave the final
    // name on an empty or cut file.
    const bool written = done == text.size() && ::fsync(fd) == 0;
    // close() stands first in the condition so that the descriptor is closed on the failing path
    // too, and because it can itself report a write error.
    if (::close(fd) != 0 || !written) {
        ::unlink(temporary.c_str());
        return -1;
    }
    int result = 1;
    if (::renameat2(AT_FDCWD, temporary.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) != 0) {
        if (errno == EEXIST) {
            result = 0;
        } else if (errno == EINVAL || errno == ENOSYS) {
            // A file system without the no-replace rename: a hard link also refuses an existing name.
            result = ::link(temporary.c_str(), path.c_str()) == 0 ? 1 : (errno == EEXIST ? 0 : -1);
        } else {
            result = -1;
        }
        ::unlink(temporary.c_str());
    }
    return result;
}

} // namespace

// Writes a meta file for each listed file that lacks one and returns the paths written in this
// call. Files without an importer become plain file assets; files that their importer does not
// accept are passed over.
std::vector<std::string> exportAssetDescriptors(const std::string& folderPath, const std::vector<std::string>& paths) {
    // Needed before the loop, which asks the registry for importers by extension.
    registerBuiltInAssetKinds();
    std::vector<std::string> written;
    for (const std::string& listed : paths) {
        const std::string relative = relativeTo(folderPath, listed);
        if (relative.empty() || isMetaFilePath(relative)) {
            continue;
        }
        std::shared_ptr<AssetImporter> importer = AssetTypeRegistry::instance().importerForExtension(extensionOf(relative));
        if (importer != nullptr && !importer->accepts(relative)) {
            continue;
        }
        const std::string metaPath = folderPath + "/" + metaFilePathOf(relative);
        // A quick way past the usual case. If another process creates the file after this check,
        // the write below returns 0 and the file is neither replaced, reported nor listed.
        struct stat info {};
        if (::stat(metaPath.c_str(), &info) == 0) {
            continue; // the asset has its meta file
        }
        const AssetType& kind = importer != nullptr ? importer->type() : assetkinds::fileAsset();
        const AssetType& idKind = importer != nullptr ? importer->idKind() : assetkinds::fileAsset();
        AssetMeta meta;
        meta.setType(kind);
        // Derived from the path below the folder, so an asset's id does not depend on where the
        // folder lies. The kind used for the id is the importer's idKind(), which may differ from
        // the kind written to the record.
        meta.setId(derivedAssetId(idKind.nameHash, relative));
        const int outcome = assetDatabaseWriteNewFile(metaPath, meta.toJsonText());
        if (outcome < 0) {
            reportError(("Cannot write asset meta file " + metaPath).c_str(), true);
        } else if (outcome > 0) {
            written.push_back(metaPath);
        }
    }
    return written;
}

int generateMissingMetaFiles(const std::string& folderPath) {
    return static_cast<int>(exportAssetDescriptors(folderPath, listFilesRecursive(folderPath)).size());
}

AssetSource::AssetSource(AssetDatabase& database, std::string folderPath)
    : database_(database), folderPath_(std::move(folderPath)) {
    // A trailing slash would leave the root without a name: "res/ui/" is cut to "res/ui" and the
    // root is called "ui". A lone "/" is kept.
    while (folderPath_.size() > 1 && folderPath_.back() == '/') {
        folderPath_.pop_back();
    }
    root_ = std::make_shared<AssetNode>(fileNameOf(folderPath_), nullptr);
}

std::shared_ptr<AssetSource> AssetSource::create(AssetDatabase& database, std::string folderPath) {
    auto source = std::make_shared<AssetSource>(database, std::move(folderPath));
    // Cannot be done in the constructor, where no shared_ptr to the source exists yet. Source and
    // root now own each other, so they live until the root's source is cleared, as the database's
    // destructor does for its tree.
    source->root_->setSource(source);
    return source;
}

// Scans once. Later calls return the first result whatever number of threads they pass, and do not
// see files added since.
const AssetScanResult& AssetSource::ensureScanned(int threads) {
    if (!scanned_) {
        result_ = scan(threads);
        scanned_ = true;
    }
    return result_;
}

const AssetScanResult& AssetSource::ensureScanned(WorkerPool& pool) {
    if (!scanned_) {
        result_ = scan(&pool);
        scanned_ = true;
    }
    return result_;
}

AssetScanResult AssetSource::scan(int threads) {
    if (threads <= 0) {
        return scan(nullptr);
    }
    // The pool lives just for this call, which works because scan() returns only after every task
    // has finished.
    WorkerPool pool(threads, "asset-scan");
    return scan(&pool);
}

AssetScanResult AssetSource::scan(WorkerPool* pool) {
    AssetScanResult result;
    std::vector<std::string> metaPaths;
    for (const std::string& listed : listFilesRecursive(folderPath_)) {
        if (isMetaFilePath(listed)) {
            metaPaths.push_back(folderPath_ + "/" + relativeTo(folderPath_, listed));
        }
    }
    result.metaFiles = static_cast<int>(metaPaths.size());
    // Atomic because scanOne runs on several threads at once.
    std::atomic<int> failures{0};
    std::atomic<int> importErrors{0};
    auto scanOne = [&](const std::string& path) {
        bool importError = false;
        if (!scanMetaFile(database_, root_, folderPath_, path, &queue_, &importError)) {
            failures.fetch_add(1);
        } else if (importError) {
            importErrors.fetch_add(1);
        }
    };
    const int threads = pool != nullptr ? std::max(1, pool->threadCount()) : 0;
    // Without a pool, or with fewer than two files, the work is done on the calling thread.
    if (pool == nullptr || pool->threadCount() <= 0 || metaPaths.size() < 2) {
        for (const std::string& path : metaPaths) {
            scanOne(path);
        }
    } else {
        std::mutex doneLock;
        std::condition_variable doneSignal;
        size_t done = 0;
        // One task per slice of files keeps the queue short; the tree insertion is the only locked step.
        const size_t slices = std::min(metaPaths.size(), static_cast<size_t>(threads) * 8);
        for (size_t s = 0; s < slices; ++s) {
            // The slice number is copied and the rest is captured by reference, so this function
            // must not return before the last task has finished.
            pool->post([&, s] {
                for (size_t i = s; i < metaPaths.size(); i += slices) {
                    scanOne(metaPaths[i]);
                }
                std::lock_guard<std::mutex> lock(doneLock);
                ++done;
                // Sent while the lock is held. Otherwise the waiting thread could see the final
                // count, return and destroy the signal while this task is still using it.
                doneSignal.notify_all();
            });
        }
        std::unique_lock<std::mutex> lock(doneLock);
        doneSignal.wait(lock, [&] { return done == slices; });
    }
    result.failures = failures.load();
    result.importErrors = importErrors.load();
    // Ten meta files with one unreadable and two recorded import errors give seven assets.
    result.assets = result.metaFiles - result.failures - result.importErrors;
    // Threads insert in a varying order; sorting gives the top level a fixed one. The levels below
    // keep the order of insertion.
    root_->sortChildrenCaseInsensitive();
    return result;
}

std::string AssetSource::rootPath() const { return root_->path(); }

// For a root at "ui", "ui/button" gives "button". The character after the root must be a slash, so
// "uikit/x" gives an empty text, as do "ui" and "ui/". For a root with an empty path, a path
// without a leading slash is returned whole.
std::string AssetSource::relativePath(const std::string& fullPath) const {
    const std::string root = rootPath();
    if (root.empty()) return fullPath.empty() || fullPath.front() == '/' ? std::string() : fullPath;
    if (fullPath.size() <= root.size() + 1 || fullPath.compare(0, root.size(), root) != 0 ||
        fullPath[root.size()] != '/') {
        return {};
    }
    return fullPath.substr(root.size() + 1);
}

void AssetSource::mountAt(const std::string& path) {
    std::shared_ptr<AssetNode> parent = database_.root()->createPath(directoryOf(path));
    // The name must be set before addChild(), which files the node under it. Mounted at "game/ui",
    // the root is called "ui" and its "button" becomes "game/ui/button"; another node already at
    // that path is replaced.
    root_->setName(fileNameOf(path));
    // The nodes were registered against the scanning database; attaching keeps their ids.
    parent->addChild(root_);
    // Paths asked for before mounting were cached without the part above the root.
    root_->dropCachedPaths();
}

// Keeps each node once. The set holds plain pointers, which stay valid because the list beside it
// owns the same nodes.
void AssetLoadQueue::append(const std::shared_ptr<AssetNode>& node) {
    if (node != nullptr && members_.insert(node.get()).second) {
        nodes_.push_back(node);
    }
}

void AssetLoadQueue::add(const std::shared_ptr<AssetNode>& node) {
    if (position_ != -1) {
        // Reported, but the node is still appended below and will be loaded. stepAndEnqueue()
        // calls append() directly, since adding during loading is its purpose.
        reportError("Asset added to a load queue that has started loading", true);
    }
    append(node);
}

void AssetLoadQueue::addAll(const std::vector<std::shared_ptr<AssetNode>>& nodes) {
    for (const std::shared_ptr<AssetNode>& node : nodes) {
        add(node);
    }
}

void AssetLoadQueue::addReference(const AssetId& id) {
    // A queue made without a database uses the shared one, which this call creates if it does not
    // exist yet.
    AssetDatabase& database = database_ != nullptr ? *database_ : AssetDatabase::instance();
    AssetNode* node = database.findById(id);
    if (node == nullptr || node->object() != nullptr) {
        return; // unknown ids are skipped; loaded nodes need nothing
    }
    add(node->shared_from_this());
}

void AssetLoadQueue::addReference(const std::vector<AssetId>& ids) {
    for (const AssetId& id : ids) {
        addReference(id);
    }
}

void AssetLoadQueue::addReference(const AssetIdRef& ref) {
    AssetId id;
    id.bytes = ref.id;
    addReference(id);
}

void AssetLoadQueue::addReference(const AssetIdRefList& refs) {
    for (const AssetIdRef& ref : refs.items) {
        addReference(ref);
    }
}

// Nodes without a base go first, so that they are loaded before the nodes that may build on them:
// with bases on d1 and d2, the order d1, a, d2, b becomes a, b, d1, d2. Nodes that have a base
// keep their order among themselves, even if one is the base of another.
void AssetLoadQueue::sort() {
    std::stable_partition(nodes_.begin(), nodes_.end(), [](const std::shared_ptr<AssetNode>& node) {
        return node->meta() == nullptr || node->meta()->baseId.isNull();
    });
}

// A node that holds an object (imported, or put there in memory) is loaded again only when forced, so an
// object made in memory is not replaced by its file's.
bool AssetLoadQueue::loadable(const AssetNode& node) const {
    static const uint32_t excluded = assetKindNameHash("GeneratedImageAsset");
    const auto& meta = node.meta();
    return meta != nullptr && !meta->type.isEmpty() && meta->type.nameHash != excluded &&
           (node.object() == nullptr || force_) && !node.isSubAsset && !node.isGenerated;
}

// True as soon as an importer has run, because import() returns nothing; stepWith() therefore
// checks the object as well before it goes on.
bool AssetLoadQueue::loadNode(const std::shared_ptr<AssetNode>& node) {
    std::shared_ptr<AssetImporter> importer = AssetTypeRegistry::instance().importerForType(node->kind());
    if (importer != nullptr) {
        // A reload replaces the object whole, so nothing of the previous content survives it.
        importer->import(*node);
        return true;
    }
    return loadNodeWithoutImporter(*node, force_);
}

namespace {
// The bytes of a binary asset document; false for a file that does not open, cannot be read whole or is
// larger than a stream can hold.
bool assetDatabaseReadFileBytes(const std::string& path, std::vector<char>& bytes) {
    // 64 MiB, or 67108864 bytes, which also keeps the size within the int32_t that ByteStream is
    // given.
    constexpr long kLargest = 64L << 20;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(file) : -1;
    ok = ok && size >= 0 && size <= kLargest && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize(static_cast<size_t>(size));
        // An empty file counts as read: there is nothing to fetch, and the empty vector may have
        // no storage to read into.
        ok = size == 0 || std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    std::fclose(file);
    return ok;
}
} // namespace

// False when there is no record, no factory for the kind or no file. Once the object and the file
// are there, a document that cannot be read is reported and the result is still true, so the
// caller goes on with the object as it stands.
bool loadNodeWithoutImporter(AssetNode& node, bool force) {
    if (node.meta() == nullptr) {
        return false;
    }
    if (node.object() == nullptr) {
        std::shared_ptr<AssetObject> object = AssetTypeRegistry::instance().createObject(node.meta()->type);
        if (object == nullptr) {
            return false;
        }
        if (object->kind().nameHash != node.meta()->type.nameHash) {
            node.meta()->type = object->kind();
        }
        // Attached before the file is looked for, so a node whose file is missing keeps a default
        // object. loadable() then passes it over unless loading is forced.
        node.setObject(object);
    }
    const std::string& path = node.filePath();
    std::error_code error;
    VirtualFileSystem* files = VirtualFileSystem::instance();
    // The file may lie on disk or in the virtual file system. The overload with an error code is
    // used so that a path that cannot be examined counts as absent instead of throwing.
    if (path.empty() || !(std::filesystem::exists(path, error) || (files != nullptr && files->exists(path)))) {
        reportError(("Asset file not found: " + (path.empty() ? node.path() : path)).c_str(), true);
        return false;
    }
    const uint32_t kindHash = node.kind().nameHash;
    // The two collection kinds are chosen by kind before the suffix is looked at, since a
    // collection is a JSON file too and would otherwise be read as a single object.
    if (kindHash == assetkinds::tableCollection().nameHash) {
        return loadTableCollection(node);
    }
    if (kindHash == assetkinds::collection().nameHash) {
        return loadObjectCollection(node);
    }
    if (endsWith(path, kJsonDocumentSuffix) || endsWith(path, kObjectDocumentSuffix)) {
        loadObjectDocument(node, force);
        return true;
    }
    if (endsWith(path, kBinaryDocumentSuffix)) {
        std::vector<char> bytes;
        if (!assetDatabaseReadFileBytes(path, bytes)) {
            reportError(("Cannot read asset document " + path).c_str(), true);
            return true;
        }
        ByteStream stream(bytes.data(), static_cast<int32_t>(bytes.size()));
        BasicStreamReader<StreamForm::Compact> reader(&stream);
        node.object()->visitFields(reader);
        if (reader.hasFailed()) {
            reportError(("Asset document " + path + " read with errors").c_str(), true);
        }
        return true;
    }
    // For other files the object just stands for the file; there are no stored fields to read.
    return true;
}

const AssetIdRefList& AssetLoadQueue::followedReferences() const { return followed_; }

bool AssetLoadQueue::step(AssetLoadQueue& found) { return stepWith(found, *this); }

// Loads at most one node, passing over those that need no loading. This queue gives the nodes and
// the position, while the loader gives the way of loading and collects the followed ids. False
// means that a load failed or that nothing was left, so callers use finished() to tell when to
// stop.
bool AssetLoadQueue::stepWith(AssetLoadQueue& found, AssetLoadQueue& loader) {
    if (position_ == -1) {
        position_ = 0;
        // Done once, at the first step; sorting later would move nodes across the position already
        // reached.
        sort();
    }
    while (static_cast<size_t>(position_) < nodes_.size()) {
        // A copy: loading may add to this queue and move its storage.
        const std::shared_ptr<AssetNode> node = nodes_[static_cast<size_t>(position_)];
        if (!loadable(*node)) {
            ++position_;
            continue;
        }
        const bool loaded = loader.loadNode(node);
        if (const std::shared_ptr<AssetObject> object = node->object(); loaded && object != nullptr) {
            object->onLoaded();
            // Asked after onLoaded(), so references that the object sets up there are included.
            const std::vector<AssetId> references = object->references();
            for (const AssetId& id : references) {
                // Each id is noted once, in the order met, and also when it is unknown to the
                // database; addReference() below is what drops unknown ids and nodes that are
                // loaded.
                if (!id.isNull() && loader.followedIds_.insert(id).second) addId(loader.followed_, id);
            }
            found.addReference(references);
        }
        ++position_;
        return loaded;
    }
    return false;
}

// Puts the references found at the end of this same queue, so that repeated calls work through
// everything reachable, one node at a time. The new nodes are sorted among themselves and do not
// move those already queued.
bool AssetLoadQueue::stepAndEnqueue() {
    AssetLoadQueue found(database_);
    const bool loaded = step(found);
    found.sort();
    for (const std::shared_ptr<AssetNode>& node : found.nodes_) {
        append(node);
    }
    return loaded;
}

// If A refers to B and C, and B to D, this queue loads A, the next level holds B and C, and the
// one after it D. A cycle ends by itself: references are followed only from a node that has its
// object, and addReference() skips such nodes.
int AssetLoadQueue::loadAll(bool force) {
    force_ = force;
    int loaded = 0;
    auto found = std::make_unique<AssetLoadQueue>(database_);
    while (!finished()) {
        loaded += step(*found) ? 1 : 0;
    }
    // The references found, level by level (a loop, so long chains of references need no deep stack).
    while (found->size() > 0) {
        auto next = std::make_unique<AssetLoadQueue>(database_);
        while (!found->finished()) {
            // Passing this queue as the loader keeps the force flag and the list of followed ids
            // in one place for all levels.
            loaded += found->stepWith(*next, *this) ? 1 : 0;
        }
        found = std::move(next);
    }
    // Leaves the queue ready for another round of add() and loadAll(). The followed references are
    // kept and go on growing over the rounds.
    nodes_.clear();
    members_.clear();
    position_ = -1;
    force_ = false;
    return loaded;
}

AssetId assetRefFromText(const std::string& text) {
    return assetIdFromPathText(AssetDatabase::instance(), text);
}

// Shortens to at most maxBytes bytes without splitting a UTF-8 character, so the result may be
// shorter than the limit.
std::string cutNameAtCharacter(const std::string& name, size_t maxBytes) {
    if (name.size() <= maxBytes) {
        return name;
    }
    size_t end = maxBytes;
    // Bytes of the form 10xxxxxx continue a character, so the cut moves back until it stands
    // before a first byte. For the bytes 6E C3 A9 ("n" and an accented "e") and a limit of 2, the
    // byte at 2 is A9, a continuation; the cut moves to 1 and "n" is left.
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) {
        --end;
    }
    return name.substr(0, end);
}

// An id that is not registered gives an empty text, the same as a node whose name is empty.
String assetIdName(const AssetDatabase& database, const AssetId& id) {
    const AssetNode* node = database.findById(id);
    return node != nullptr ? String(node->name().c_str()) : String();
}

} // namespace ql
