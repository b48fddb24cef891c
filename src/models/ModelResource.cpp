/*
 * Holds a loaded model's parts, meshes, materials and cameras, and answers lookups by name on
 * them. Parts go through addNode, which also fills the name map that skeleton binding, bone
 * merging and pose ordering search. Material and camera lookups try the resource itself first and
 * then the resources it links to, which are resolved on first need through an installed lookup
 * function. Skeleton bindings, pose names and links are cached, and reset drops them together with
 * the objects. Every live resource is also listed in a process-wide set under its own lock.
 */
#include "models/ModelResource.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <set>

namespace ql {

namespace {

std::recursive_mutex& modelResourceSetLock() {
    static auto* lock = new std::recursive_mutex(); // never destroyed, like the set below
    return *lock;
}

// Never destroyed: resources still held by other statics (the resource registry's loaded payloads) leave
// it during the process's exit, after a function-local set would already be gone.
std::set<const ModelResource*>& modelResourceSet() {
    static auto* resources = new std::set<const ModelResource*>();
    return *resources;
}

// Null until setModelResourceLookup is called; resolveLinks then finds no links at all.
std::atomic<ModelResourceLookup>& modelResourceLookupSlot() {
    static std::atomic<ModelResourceLookup> slot{nullptr};
    return slot;
}

// Links deeper than this are not followed (a cycle of links ends here too).
constexpr int32_t kModelLinkDepthLimit = 16;

} // namespace

// Builds the index from its bytes, lowest first: with two bytes per index, 0x34 0x12 gives 0x1234.
// An unsupported width or an index past the end of the data gives 0, so a caller cannot tell that
// from a real index 0.
uint32_t IndexGroup::indexAt(size_t i) const {
    const size_t width = static_cast<size_t>(bytesPerIndex);
    if (width == 0 || width > 4 || (i + 1) * width > data.size()) {
        return 0;
    }
    uint32_t value = 0;
    for (size_t b = 0; b < width; ++b) {
        value |= static_cast<uint32_t>(data[i * width + b]) << (8 * b);
    }
    return value;
}

const VertexStream* ModelMesh::findStream(const char* streamName) const {
    for (const auto& stream : streams) {
        if (stream->name == streamName) {
            return stream.get();
        }
    }
    return nullptr;
}

// An index past the end is ignored; the keyframe list never grows here.
void ModelPart::setKeyframe(size_t index, const Keyframe& keyframe) {
    if (index < keyframes.size()) {
        keyframes[index] = keyframe;
    }
}

const PartComponent* ModelPart::findComponent(int32_t kind) const {
    for (const auto& component : components) {
        if (component->kind == kind) {
            return component.get();
        }
    }
    return nullptr;
}

// The 64-bit FNV-1a hash: each byte is xored in before the multiplication, which wraps modulo
// 2^64. Empty text gives the starting value.
uint64_t modelNameHash(std::string_view text) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (const char c : text) {
        // Without the cast, a char above 127 could be sign-extended and change the upper bits of
        // the hash as well.
        hash ^= static_cast<uint8_t>(c);
        hash *= 0x100000001b3ull;
    }
    return hash;
}

void setModelResourceLookup(ModelResourceLookup lookup) { modelResourceLookupSlot().store(lookup); }

ModelResource::ModelResource() {
    partsByName_.max_load_factor(1.0f);
    std::lock_guard<std::recursive_mutex> guard(modelResourceSetLock());
    modelResourceSet().insert(this);
}

ModelResource::~ModelResource() {
    {
        // Leaves the set before the contents are destroyed, so the set never lists a half-emptied
        // resource. The lock is released before reset runs.
        std::lock_guard<std::recursive_mutex> guard(modelResourceSetLock());
        modelResourceSet().erase(this);
    }
    reset();
}

size_t ModelResource::liveCount() {
    std::lock_guard<std::recursive_mutex> guard(modelResourceSetLock());
    return modelResourceSet().size();
}

namespace {
// Destroys the newest object first; clearing the vector would not promise an order.
template <typename T>
void destroyModelObjectsBackwards(std::vector<std::unique_ptr<T>>& objects) {
    while (!objects.empty()) {
        objects.pop_back();
    }
}
} // namespace

// Finds the part of each joint and the nearest ancestor that is a joint too, once per list of
// names. Entries run parallel to the names, so the same names in another order make another cache
// entry: "hip", "knee" has the key "hip#knee#". The returned reference ends when reset or
// purgePartCaches clears the cache.
const std::vector<SkeletonBindingEntry>& SkeletonBindingCache::bind(const ModelResource& resource,
                                                                   const std::vector<String>& jointNames) {
    std::string key;
    for (const String& name : jointNames) {
        key.append(name.view());
        key.push_back('#');
    }
    auto [slot, made] = entries_.try_emplace(std::move(key));
    if (!made) {
        return slot->second;
    }
    std::vector<SkeletonBindingEntry>& entries = slot->second;
    entries.resize(jointNames.size());
    for (size_t i = 0; i < jointNames.size(); ++i) {
        entries[i].part = resource.findByName(jointNames[i]);
    }
    // Needs every part resolved by the loop above, because a joint's ancestor may come later in
    // the list. Joints without a part keep a null part and get no ancestor.
    for (SkeletonBindingEntry& entry : entries) {
        if (entry.part == nullptr) {
            continue;
        }
        // Ends the walk if the parent links form a loop.
        int guard = 0;
        for (const ModelPart* ancestor = entry.part->parent; ancestor != nullptr && guard < 65536;
             ancestor = ancestor->parent, ++guard) {
            // Parts that are not joints are stepped over: in hip > spine > chest with only hip and
            // chest listed, chest is bound to hip.
            const bool isJoint = std::any_of(entries.begin(), entries.end(),
                                             [ancestor](const SkeletonBindingEntry& e) { return e.part == ancestor; });
            if (isJoint) {
                entry.boundAncestor = ancestor;
                break;
            }
        }
    }
    return entries;
}

size_t ModelResource::purgePartCaches() const {
    const size_t freed = skeletonBindings_.entryCount();
    skeletonBindings_.clear();
    return freed;
}

void ModelResource::reset() {
    destroyModelObjectsBackwards(meshes_);
    destroyModelObjectsBackwards(materials_);
    destroyModelObjectsBackwards(cameras_);
    // The bindings and the name map hold plain pointers into the parts, so both are emptied before
    // the parts are destroyed.
    skeletonBindings_.clear();
    partsByName_.clear();
    destroyModelObjectsBackwards(parts_);
    dependencies_.clear();
    poseNames_.clear();
    skeletonUnified_ = false;
    skeletonUnifyFailed_ = false;
    linkedResources_.clear();
    // -1 means the links are not resolved yet, while 0 means they were resolved and none was
    // found.
    linkedCount_ = -1;
    name_ = String();
    range_ = AnimationRange();
}

void ModelResource::setAnimationRange(const AnimationRange& range) {
    range_ = range;
    linkedCount_ = -1; // the link names may have changed
    linkedResources_.clear();
}

void ModelResource::addNode(std::unique_ptr<ModelPart> part) {
    // Taken before the move, which leaves the unique pointer null. A later part with a name
    // already used is still stored, but findByName does not return it.
    ModelPart* raw = part.get();
    parts_.push_back(std::move(part));
    partsByName_.emplace(raw->name, raw); // keeps the first part of a name
}

ModelPart* ModelResource::findByName(const String& partName) const {
    const auto found = partsByName_.find(partName);
    return found == partsByName_.end() ? nullptr : found->second;
}

// Records the file only, without a part mark: "a.gltf#wheel" is stored as "a.gltf", and adding
// "a.gltf" afterwards returns false. Empty paths and the no-file text are refused too.
bool ModelResource::addDependency(const String& path) {
    std::string text(path.view());
    const size_t marker = text.find(kSubResourceMark);
    if (marker != std::string::npos) {
        text.resize(marker);
    }
    if (text.empty() || text == kModelNoFileText) {
        return false;
    }
    const String cut = String::fromBytes(text.data(), static_cast<int>(text.size()), -1);
    for (const String& existing : dependencies_) {
        if (existing == cut) {
            return false;
        }
    }
    dependencies_.push_back(cut);
    return true;
}

// The position at which a part must be inserted so that it precedes its descendants in the list.
// With knee and foot listed, both below hip, hip gets 0; a null part, or one with no descendant
// listed, gets the count and so goes at the end. The callback lets bone lists and name lists share
// this search.
template <typename NameAt>
size_t ModelResource::beforeFirstDescendant(const ModelPart* part, size_t count, NameAt nameAt) const {
    if (part == nullptr) {
        return count;
    }
    for (size_t i = 0; i < count; ++i) {
        const ModelPart* listed = findByName(nameAt(i));
        // No valid parent chain is longer than the number of parts, so this count stops the walk
        // on a looped one.
        size_t steps = 0;
        for (const ModelPart* up = listed != nullptr ? listed->parent : nullptr; up != nullptr && steps <= parts_.size();
             up = up->parent, ++steps) {
            if (up == part) {
                return i;
            }
        }
    }
    return count;
}

// True for an empty list.
bool ModelResource::hasParts(const std::vector<String>& boneNames) const {
    for (const String& boneName : boneNames) {
        if (findByName(boneName) == nullptr) {
            return false;
        }
    }
    return true;
}

namespace {

// Whether a vertex of the mesh weights joint `joint` (its pairs read from the first while the weight is
// not 0).
bool modelMeshUsesJoint(const ModelMesh& mesh, uint32_t joint) {
    // Each vertex has one word with four joint numbers, the first in the top byte, and four
    // weights. The word 0x05020000 with only its first two weights nonzero uses joints 5 and 2,
    // not 0. Vertices without a full set of weights are not examined.
    for (size_t v = 0; v < mesh.jointWords.size() && v * 4 + 3 < mesh.weights.size(); ++v) {
        for (int k = 0; k < 4 && mesh.weights[v * 4 + static_cast<size_t>(k)] != 0; ++k) {
            if (((mesh.jointWords[v] >> (24 - 8 * k)) & 0xFFu) == joint) {
                return true;
            }
        }
    }
    return false;
}

bool modelBoneMatricesAgree(const Matrix4& a, const Matrix4& b) {
    for (int i = 0; i < 16; ++i) {
        float difference = std::fabs(a.m[i] - b.m[i]);
        if (std::fabs(a.m[i]) > 1.0f) {
            difference /= std::fabs(a.m[i]);
        }
        // Written as a negation so that a NaN counts as a disagreement.
        if (!(difference <= 0.001f)) {
            return false;
        }
    }
    return true;
}

} // namespace

// Gives every mesh the same bone list, parents before children, and renumbers the vertex joints to
// match. The outcome is kept until reset: later calls return it whatever their arguments. A strict
// mismatch returns before any mesh has been changed, since merging works on copies.
bool ModelResource::unifySkeletons(const std::vector<String>& requiredBoneNames, bool strict) {
    if (skeletonUnifyFailed_) {
        return false;
    }
    if (skeletonUnified_) {
        return true;
    }
    std::vector<Bone> merged;
    auto mergedIndex = [&merged](const String& boneName) -> int {
        for (size_t i = 0; i < merged.size(); ++i) {
            if (merged[i].name == boneName) return static_cast<int>(i);
        }
        return -1;
    };
    bool anyBones = false;
    for (const auto& mesh : meshes_) {
        for (size_t j = 0; j < mesh->bones.size(); ++j) {
            anyBones = true;
            const Bone& bone = *mesh->bones[j];
            const int existing = mergedIndex(bone.name);
            // The first mesh to bring in a bone name supplies its matrix; the others are only
            // compared with it, and only when strict.
            if (existing >= 0) {
                if (strict && !modelBoneMatricesAgree(merged[static_cast<size_t>(existing)].inverseBindMatrix, bone.inverseBindMatrix)) {
                    skeletonUnifyFailed_ = true;
                    return false;
                }
                continue;
            }
            // A bone that no counted weight uses is dropped unless the caller requires it. Another
            // mesh that does use it can still add it.
            const bool required = std::find(requiredBoneNames.begin(), requiredBoneNames.end(), bone.name) != requiredBoneNames.end();
            if (!required && !modelMeshUsesJoint(*mesh, static_cast<uint32_t>(j))) {
                continue;
            }
            const size_t insertAt = beforeFirstDescendant(findByName(bone.name), merged.size(),
                                                          [&merged](size_t i) -> const String& { return merged[i].name; });
            merged.insert(merged.begin() + static_cast<std::ptrdiff_t>(insertAt), bone);
        }
    }
    if (anyBones) {
        if (!merged.empty()) {
            // Parts that carry a mesh but are not bones join at the end with a default bone, so
            // they have an index in the shared list as well.
            for (const auto& part : parts_) {
                if (part->findComponent(PartComponent::kMesh) != nullptr && mergedIndex(part->name) < 0) {
                    Bone rigid;
                    rigid.name = part->name;
                    merged.push_back(rigid);
                }
            }
        }
        // Starts only after merging is complete, because each insertion above can shift the
        // indexes of bones already in the list.
        for (const auto& mesh : meshes_) {
            // A joint number is one byte, so 256 entries cover every value a word can hold. For
            // mesh bones arm, hip and merged bones hip, arm, the table begins 1, 0 and the word
            // 0x00010000 becomes 0x01000101: unused slots are renumbered too.
            std::vector<uint32_t> table(256, 0);
            bool changed = false;
            for (size_t j = 0; j < mesh->bones.size() && j < table.size(); ++j) {
                const int index = mergedIndex(mesh->bones[j]->name);
                // A dropped bone maps to 0, which does no harm because no counted weight refers to
                // it.
                table[j] = index < 0 ? 0u : static_cast<uint32_t>(index);
                changed = changed || table[j] != j;
            }
            if (changed) {
                for (uint32_t& word : mesh->jointWords) {
                    uint32_t renumbered = 0;
                    for (int k = 0; k < 4; ++k) {
                        const uint32_t joint = (word >> (24 - 8 * k)) & 0xFFu;
                        renumbered |= (table[joint] & 0xFFu) << (24 - 8 * k);
                    }
                    word = renumbered;
                }
            }
            // The old list goes only now, since the table above was built from its names. Each
            // mesh gets its own copies of the merged bones.
            mesh->bones.clear();
            for (const Bone& bone : merged) {
                mesh->bones.push_back(std::make_unique<Bone>(bone));
            }
        }
    }
    skeletonUnified_ = true;
    return true;
}

// Collects the names of all bones and mesh-carrying parts, each once, with ancestors before
// descendants. A non-empty list is kept until reset, so it reflects the meshes and parts as they
// were when it was built.
const std::vector<String>& ModelResource::getPoseNames() {
    if (!poseNames_.empty()) {
        return poseNames_;
    }
    std::set<std::string> names;
    for (const auto& mesh : meshes_) {
        for (const auto& bone : mesh->bones) {
            names.insert(std::string(bone->name.view()));
        }
    }
    for (const auto& part : parts_) {
        if (part->findComponent(PartComponent::kMesh) != nullptr) {
            names.insert(std::string(part->name.view()));
        }
    }
    poseNames_.reserve(names.size());
    // The set yields names in byte order and the insertion then corrects the hierarchy: elbow
    // comes before shoulder, but shoulder, its ancestor, is inserted at 0. Names without a part go
    // at the end.
    for (const std::string& text : names) {
        const String name = String::fromBytes(text.data(), static_cast<int>(text.size()), -1);
        const size_t insertAt = beforeFirstDescendant(findByName(name), poseNames_.size(),
                                                      [this](size_t i) -> const String& { return poseNames_[i]; });
        poseNames_.insert(poseNames_.begin() + static_cast<std::ptrdiff_t>(insertAt), name);
    }
    return poseNames_;
}

void ModelResource::resolveLinks() {
    linkedResources_.clear();
    // No longer -1, so even a model whose links all fail is not resolved again until reset or
    // setAnimationRange.
    linkedCount_ = 0;
    const ModelResourceLookup lookup = modelResourceLookupSlot().load();
    const std::string_view names = range_.linkedResourceNames.view();
    size_t start = 0;
    // Empty pieces are skipped, so "a||b" gives two names. After the last piece, start is one past
    // the size and the loop ends.
    while (start <= names.size()) {
        size_t end = names.find('|', start);
        if (end == std::string_view::npos) {
            end = names.size();
        }
        if (end > start) {
            // Only the links that resolve to another resource count.
            const String piece = String::fromBytes(names.data() + start, static_cast<int>(end - start), -1);
            ModelResource* linked = lookup != nullptr ? lookup(piece) : nullptr;
            if (linked != nullptr && linked != this) {
                linkedResources_.push_back(linked);
                ++linkedCount_;
            }
        }
        start = end + 1;
    }
}

// Searches this resource and then its links depth first, in their listed order; the first match
// wins. If A and B link to each other, a search from A checks B, and B skips A because A's search
// depth is above 0.
template <typename T, typename Local>
T* ModelResource::findThroughLinks(const String& key, Local local) {
    if (T* found = local(*this)) {
        return found;
    }
    if (linkedCount_ == -1) {
        resolveLinks();
    }
    if (searchDepth_ > 0) {
        return nullptr; // this resource is being searched already: a cycle of links
    }
    static thread_local int32_t chainDepth = 0;
    // Tested after the local search, so a resource reached at the limit still has its own objects
    // checked; only its links are left out.
    if (chainDepth >= kModelLinkDepthLimit) {
        return nullptr;
    }
    ++searchDepth_;
    ++chainDepth;
    T* result = nullptr;
    for (ModelResource* linked : linkedResources_) {
        if (linked->searchDepth_ > 0) {
            continue;
        }
        result = linked->findThroughLinks<T>(key, local);
        if (result != nullptr) {
            // Leaves by break, not return, so that both counters below are always restored.
            break;
        }
    }
    --chainDepth;
    --searchDepth_;
    return result;
}

// The material may belong to a linked resource, which keeps ownership. The lambda takes the
// resource as a parameter because it runs on each one visited.
ModelMaterial* ModelResource::findMaterial(const String& materialName) {
    return findThroughLinks<ModelMaterial>(materialName, [&materialName](ModelResource& resource) -> ModelMaterial* {
        for (const auto& material : resource.materials_) {
            if (material->name == materialName) {
                return material.get();
            }
        }
        return nullptr;
    });
}

ModelCamera* ModelResource::findCamera(const String& cameraName) {
    return findThroughLinks<ModelCamera>(cameraName, [&cameraName](ModelResource& resource) -> ModelCamera* {
        for (const auto& camera : resource.cameras_) {
            if (camera->name == cameraName) {
                return camera.get();
            }
        }
        return nullptr;
    });
}

} // namespace ql
