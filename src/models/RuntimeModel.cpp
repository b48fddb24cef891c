/*
 * Builds and runs the run-time model: a list of nodes whose transform records sit in one array of
 * the model, with cameras, skins, mesh entries and components beside them. A node reaches its
 * record by index, so the array can grow or be reordered without touching the node objects.
 * Setting a parent only clears the ordered flag; the next transform update sorts parents before
 * children, computes world matrices in one forward pass and then refreshes the cameras. Cloning
 * gives the copy its own nodes, transforms and materials while mesh geometry and skins stay
 * shared. The last part turns the animation channels of a model file into one keyframe track per
 * model node, within a key budget.
 */
#include "models/RuntimeModel.h"

#include <algorithm>
#include <cstring>
#include <set>

#include "models/AccessorView.h"
#include "models/ModelImporter.h"
#include "models/ModelMaterial.h"
#include "models/ModelObjectFactory.h"
#include "models/ModelResource.h"

namespace ql {

// ---- animation ----

std::shared_ptr<ModelAnimation> ModelAnimation::create(std::vector<uint64_t> nodeHashes,
                                                       std::vector<std::vector<AnimationKeyframe>> tracks, float start,
                                                       float end, float frameRate) {
    // The two lists run in parallel: tracks[i] holds the keyframes of the node whose name hash is
    // nodeHashes[i]. buildModelAnimation gives start and end in frames, as key time multiplied by
    // frame rate.
    auto animation = std::make_shared<ModelAnimation>();
    animation->nodeHashes = std::move(nodeHashes);
    animation->tracks = std::move(tracks);
    animation->start = start;
    animation->end = end;
    animation->frameRate = frameRate;
    return animation;
}

// Linear search that returns the first match, so of two nodes with the same name hash the earlier
// track is the one found; -1 means no track.
int32_t ModelAnimation::findTrack(uint64_t nameHash) const {
    for (size_t i = 0; i < nodeHashes.size(); ++i) {
        if (nodeHashes[i] == nameHash) {
            return static_cast<int32_t>(i);
        }
    }
    return -1;
}

// ---- components and nodes ----

uint64_t ModelComponent::baseKindHash() {
    // A function static is hashed once, on the first call, and C++ makes that first call
    // thread-safe.
    static const uint64_t hash = modelNameHash("ModelComponent");
    return hash;
}

// Kinds are told apart by name hash. An override accepts its own hash and then asks its base
// class, so a component answers to each kind on that chain.
bool ModelComponent::isKind(uint64_t kindHash) const { return kindHash == baseKindHash(); }

uint64_t ModelComponent::updatableKindHash() {
    static const uint64_t hash = modelNameHash("AnimatedModelComponent");
    return hash;
}

uint64_t ModelVisibilityComponent::kindHashOfClass() {
    static const uint64_t hash = modelNameHash("ModelVisibilityComponent");
    return hash;
}

// Falls back to the base class, so a search by the base kind also matches this component.
bool ModelVisibilityComponent::isKind(uint64_t hash) const {
    return hash == kindHashOfClass() || ModelComponent::isKind(hash);
}

// The copy is bound to the target model, and only the flag is carried over.
std::unique_ptr<ModelComponent> ModelVisibilityComponent::clone(RuntimeModel& target) const {
    auto copy = std::make_unique<ModelVisibilityComponent>(target);
    copy->visible = visible;
    return copy;
}

ModelVisibilityComponent& ensureVisibilityComponent(RuntimeModel& model) {
    // The static_cast rests on isKind: a component of another class must not answer to this hash.
    if (auto* found = static_cast<ModelVisibilityComponent*>(model.findComponent(ModelVisibilityComponent::kindHashOfClass()))) {
        return *found;
    }
    auto component = std::make_unique<ModelVisibilityComponent>(model);
    // The reference is taken before the move, because the unique_ptr is empty afterwards while the
    // object itself stays where it is.
    ModelVisibilityComponent& made = *component;
    model.addComponent(std::move(component));
    return made;
}

// Copies only what is the same in both models. RuntimeModel::clone sets the model pointer, the
// index and the attachments itself. The transform index stays valid because clone copies the
// transform array in the same order.
void RuntimeNode::copyTo(RuntimeNode& target) const {
    target.name = name;
    target.nameHash = nameHash;
    target.transformIndex = transformIndex;
}

// Looked up on each call because the array moves when nodes are added and changes order in
// orderTransforms. Do not keep the reference across either. There is no range check: the node
// needs a model and a valid transform index.
NodeTransform& RuntimeNode::transform() { return model->transforms[static_cast<size_t>(transformIndex)]; }
const NodeTransform& RuntimeNode::transform() const { return model->transforms[static_cast<size_t>(transformIndex)]; }

// Writes the parts of the local transform; the matrices are computed from them in
// NodeTransform::update when the model's transforms are next updated.
void RuntimeNode::setPose(const NodePose& pose) {
    NodeTransform& record = transform();
    record.setTranslation(pose.translation);
    record.setRotation(pose.rotation);
    record.setScale(pose.scale);
}

// ---- transforms and cameras ----

void NodeTransform::update(const NodeTransform* parentTransform) {
    // The parent's world matrix must already be current, which is why updateTransforms visits
    // parents first. For example, with no rotation or scale, a parent at x = 10 and a local x of 2
    // give a world x of 12.
    local = Matrix4::fromRotationScale(translation, rotation, scale);
    if (parentTransform != nullptr) {
        world = parentTransform->world;
        world.multiplyAffine(local);
    } else {
        world = local;
    }
}

void RuntimeCamera::update() {
    // The projection depends only on the lens values, so it is rebuilt just when they are marked
    // dirty. The view follows the node and is computed on each update.
    if (dirty) {
        projection = Matrix4::perspective(fovY, aspect, nearPlane, farPlane);
        dirty = false;
    }
    // A camera without a model or node keeps an identity view. Otherwise the view is the inverse
    // of the node's world matrix, so the node transforms have to be updated before the cameras.
    RuntimeNode* onNode = model != nullptr && node >= 0 ? model->node(static_cast<size_t>(node)) : nullptr;
    view = onNode != nullptr ? onNode->transform().world : Matrix4::identity();
    invertMatrix4(view);
    frustumOfViewProjection(projection * view, corners, planes);
}

// ---- mesh instances ----

std::shared_ptr<MeshInstance> MeshInstance::create(std::shared_ptr<const MeshGeometry> geometry) {
    auto instance = std::make_shared<MeshInstance>();
    instance->self_ = instance;
    // One empty material slot per geometry record, or none for null geometry. The size has to be
    // read before the next line moves the geometry away.
    instance->materials.assign(geometry != nullptr ? geometry->size() : 0, nullptr);
    instance->geometry = std::move(geometry);
    return instance;
}

namespace {

// A material of its own for a clone: the same description and textures; its draw state is built again
// on the device the first time it is prepared.
std::shared_ptr<ModelMaterial> runtimeModelDuplicateMaterial(const ModelMaterial& source) {
    std::shared_ptr<ModelMaterial> copy = makeModelMaterial(source.owner); // the installed factory's class
    copy->copyFrom(source);
    return copy;
}

} // namespace

std::shared_ptr<MeshInstance> MeshInstance::copyWithOwnMaterials() const {
    // The geometry is shared and the materials are duplicated, so changing a material on a clone
    // leaves the source model as it was. Slots without a material stay null.
    auto copy = create(geometry);
    // create sizes the list from the geometry; the source's list may have another length, so its
    // length is taken here.
    copy->materials.resize(materials.size());
    for (size_t i = 0; i < materials.size(); ++i) {
        copy->materials[i] = materials[i] != nullptr ? runtimeModelDuplicateMaterial(*materials[i]) : nullptr;
    }
    return copy;
}

// ---- the model ----

std::shared_ptr<RuntimeModel> RuntimeModel::create(const String& name) {
    std::shared_ptr<RuntimeModel> model(new RuntimeModel());
    model->self_ = model;
    model->name = name;
    enter(model); // the process-wide table of live models gives it its id
    return model;
}

RuntimeModel::~RuntimeModel() = default;

// Adds the node and its transform record together. The returned pointer stays good as the model
// grows, since each node is its own allocation owned by the model, but a reference to its
// transform record does not.
RuntimeNode* RuntimeModel::addNode(const String& nodeName) {
    auto created = std::make_unique<RuntimeNode>();
    created->name = nodeName;
    created->nameHash = modelNameHash(nodeName.view());
    created->model = this;
    created->index = static_cast<int32_t>(nodes.size());
    NodeTransform record;
    record.model = this;
    record.node = created->index;
    // Taken from the transform array and not from the node count, as resizeTransforms can make the
    // two lengths differ.
    created->transformIndex = static_cast<int32_t>(transforms.size());
    transforms.push_back(record);
    nodes.push_back(std::move(created));
    return nodes.back().get();
}

RuntimeCamera* RuntimeModel::addCamera(const RuntimeNode& onNode) {
    auto camera = std::make_unique<RuntimeCamera>();
    camera->model = this;
    camera->node = onNode.index;
    cameras.push_back(std::move(camera));
    return cameras.back().get();
}

RuntimeSkin* RuntimeModel::addSkin(std::vector<int32_t>& joints, std::vector<Matrix4>& inverseBindMatrices) {
    auto created = std::make_shared<RuntimeSkin>();
    created->joints = std::move(joints);
    created->inverseBindMatrices = std::move(inverseBindMatrices);
    // A moved-from vector has an unspecified content, so both are cleared to leave the caller with
    // empty lists.
    joints.clear();
    inverseBindMatrices.clear();
    skins.push_back(created);
    return created.get();
}

MeshEntry* RuntimeModel::addMeshEntry(const RuntimeNode& onNode, std::shared_ptr<MeshInstance> instance, int32_t skinIndex) {
    auto entry = std::make_unique<MeshEntry>();
    entry->instance = std::move(instance);
    entry->skinIndex = skinIndex;
    entry->model = this;
    entry->node = onNode.index;
    meshes.push_back(std::move(entry));
    return meshes.back().get();
}

// Returns the first component, in list order, that accepts the hash; asking for a base kind can
// therefore give a component of a derived class.
ModelComponent* RuntimeModel::findComponent(uint64_t kindHash) const {
    for (const auto& component : components) {
        if (component->isKind(kindHash)) {
            return component.get();
        }
    }
    return nullptr;
}

void RuntimeModel::updateComponents(float dt) {
    for (const auto& component : components) {
        component->update(dt);
    }
}

void RuntimeModel::setParent(NodeTransform& child, const NodeTransform& parentTransform) {
    // Only records of this model's array can be parents.
    const auto* begin = transforms.data();
    // The parent is stored as an index into this array, so a record from elsewhere has no index to
    // store and the call changes nothing.
    if (&parentTransform < begin || &parentTransform >= begin + transforms.size()) {
        return;
    }
    child.parent = static_cast<int32_t>(&parentTransform - begin);
    // The child may now sit before its parent; the next updateTransforms sorts the array again.
    transformsOrdered = false;
}

// Places each record exactly once with its parent ahead of it, then rewrites the indices that
// pointed into the old order. For example, parents {2, -1, 1} give the chain 0, 2, 1, which is
// placed as 1, 2, 0; newIndex becomes {2, 0, 1} and the parents in the new order are {-1, 0, 1}.
void RuntimeModel::orderTransforms() {
    const size_t count = transforms.size();
    std::vector<uint8_t> visited(count, 0);
    std::vector<int32_t> newIndex(count, -1);
    std::vector<NodeTransform> ordered;
    ordered.reserve(count);
    std::vector<size_t> chain;
    for (size_t i = 0; i < count; ++i) {
        // Walks up to the first placed (or missing) ancestor, then places the chain from the top down; a
        // parent loop ends where the walk meets a record it already marked.
        size_t at = i;
        while (at < count && visited[at] == 0) {
            visited[at] = 1;
            chain.push_back(at);
            const int32_t parent = transforms[at].parent;
            // Using count as the next position ends the walk at a root or at a parent index
            // outside the array.
            at = parent >= 0 && static_cast<size_t>(parent) < count ? static_cast<size_t>(parent) : count;
        }
        for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
            newIndex[*it] = static_cast<int32_t>(ordered.size());
            ordered.push_back(transforms[*it]);
        }
        chain.clear();
    }
    // Done after all records are placed, because in a parent loop a record can be placed before
    // its parent, whose new index is not known until then.
    for (NodeTransform& record : ordered) {
        if (record.parent >= 0 && static_cast<size_t>(record.parent) < count) {
            record.parent = newIndex[static_cast<size_t>(record.parent)];
        } else {
            record.parent = -1;
        }
    }
    // Nodes keep their own order and index; only the link to the transform record changes. After
    // this a node's index and its transform index can differ.
    for (const auto& each : nodes) {
        if (each->transformIndex >= 0 && static_cast<size_t>(each->transformIndex) < count) {
            each->transformIndex = newIndex[static_cast<size_t>(each->transformIndex)];
        }
    }
    transforms = std::move(ordered);
    transformsOrdered = true;
}

void RuntimeModel::updateTransforms() {
    if (!transformsOrdered) {
        orderTransforms();
    }
    for (NodeTransform& record : transforms) {
        // After ordering a parent sits before its child; a parent at or after its child (a loop) is not used.
        const bool hasParent = record.parent >= 0 && &transforms[static_cast<size_t>(record.parent)] < &record;
        record.update(hasParent ? &transforms[static_cast<size_t>(record.parent)] : nullptr);
    }
    // Cameras come last because their views are read from the world matrices just computed.
    for (const auto& camera : cameras) {
        camera->update();
    }
}

// updateTransforms alone leaves transformsUpdated as it is; this variant raises it after the pass.
void RuntimeModel::updateTransformsAndMark() {
    updateTransforms();
    transformsUpdated = true;
}

// Added records belong to this model but are not tied to a node here. Resizing can move the array,
// so references to records must be fetched again.
void RuntimeModel::resizeTransforms(size_t n) {
    NodeTransform initial;
    initial.model = this;
    transforms.resize(n, initial);
}

RuntimeNode* RuntimeModel::findNodeByHash(uint64_t hash) const {
    for (const auto& candidate : nodes) {
        if (candidate->nameHash == hash) {
            return candidate.get();
        }
    }
    return nullptr;
}

// Goes from the node to its transform record, to the parent record, and back to that record's
// node. Parent links hold transform indices, which must not be used as node indices. A node of
// another model or a root gives null.
RuntimeNode* RuntimeModel::parentNode(const RuntimeNode& child) const {
    if (child.model != this || child.transformIndex < 0 || static_cast<size_t>(child.transformIndex) >= transforms.size()) {
        return nullptr;
    }
    const int32_t parent = transforms[size_t(child.transformIndex)].parent;
    if (parent < 0 || static_cast<size_t>(parent) >= transforms.size()) {
        return nullptr;
    }
    return node(static_cast<size_t>(std::max<int32_t>(transforms[size_t(parent)].node, -1)));
}

// Compares name hashes only; order, hierarchy and extra nodes in this model do not matter. An
// other model without nodes gives true.
bool RuntimeModel::hasAllNodesOf(const RuntimeModel& other) const {
    for (const auto& candidate : other.nodes) {
        if (findNodeByHash(candidate->nameHash) == nullptr) {
            return false;
        }
    }
    return true;
}

RuntimeNode* RuntimeModel::findNode(const String& nodeName) const {
    for (const auto& candidate : nodes) {
        if (candidate->name == nodeName) {
            return candidate.get();
        }
    }
    return nullptr;
}

std::shared_ptr<RuntimeModel> RuntimeModel::clone() const {
    std::shared_ptr<RuntimeModel> copy = create(name);
    RuntimeModel& target = *copy;
    target.nodes.reserve(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) {
        const RuntimeNode& from = *nodes[i];
        auto made = std::make_unique<RuntimeNode>();
        made->model = &target;
        made->index = static_cast<int32_t>(i);
        // Attachments are cloned while the target has no transforms, meshes or skins yet, so their
        // clone must not read those from it. One that returns null is left out of the copy.
        for (const auto& attachment : from.attachments) {
            if (auto cloned = attachment->clone(target)) {
                made->attachments.push_back(std::move(cloned));
            }
        }
        from.copyTo(*made);
        target.nodes.push_back(std::move(made));
    }
    for (const auto& entry : meshes) {
        auto made = std::make_unique<MeshEntry>();
        made->instance = entry->instance != nullptr ? entry->instance->copyWithOwnMaterials() : nullptr;
        made->skinIndex = entry->skinIndex;
        made->model = &target;
        made->node = entry->node;
        target.meshes.push_back(std::move(made));
    }
    for (const auto& camera : cameras) {
        auto made = std::make_unique<RuntimeCamera>();
        made->model = &target;
        made->node = camera->node;
        made->aspect = camera->aspect;
        made->fovY = camera->fovY;
        made->nearPlane = camera->nearPlane;
        made->farPlane = camera->farPlane;
        // The dirty flag and the projection travel together, so a camera that was up to date does
        // not rebuild it. View, corners and planes are not copied; they come from the copy's next
        // transform update.
        made->dirty = camera->dirty;
        made->projection = camera->projection;
        target.cameras.push_back(std::move(made));
    }
    target.transforms = transforms;
    // The copied records still point to the source model until this loop.
    for (NodeTransform& record : target.transforms) {
        record.model = &target;
    }
    target.transformsOrdered = transformsOrdered;
    // Copies the shared pointers, so both models use the same skin objects and a change to a skin
    // shows in both.
    target.skins = skins;
    // Components are cloned last, when the target already has its nodes, meshes, cameras,
    // transforms and skins to look things up in.
    for (const auto& component : components) {
        if (auto cloned = component->clone(target)) {
            target.components.push_back(std::move(cloned));
        }
    }
    target.source = self_;
    return copy;
}

// ---- building the animation from a binary model file ----

std::shared_ptr<ModelAnimation> buildModelAnimation(const RuntimeModel& model, const modelfile::Gltf& root,
                                                    const BinaryChunk& chunk, float frameRate, ModelKeyBudget& budget,
                                                    const std::vector<int32_t>& modelNodeOfFileNode) {
    const size_t nodeCount = model.nodes.size();
    // Which file node each model node came from, and the model node of a channel's target.
    std::vector<int32_t> fileNodeOf(nodeCount);
    for (size_t i = 0; i < nodeCount; ++i) {
        // An empty map means file nodes and model nodes have the same indices. With a map, {1, -1,
        // 0} puts file node 0 on model node 1, skips file node 1 and puts file node 2 on model
        // node 0, so fileNodeOf becomes {2, 0}.
        fileNodeOf[i] = modelNodeOfFileNode.empty() ? static_cast<int32_t>(i) : -1;
    }
    for (size_t f = 0; f < modelNodeOfFileNode.size(); ++f) {
        const int32_t m = modelNodeOfFileNode[f];
        if (m >= 0 && static_cast<size_t>(m) < nodeCount) {
            fileNodeOf[static_cast<size_t>(m)] = static_cast<int32_t>(f);
        }
    }
    // Without a map the index is passed through unchecked, so the uses of the result test its
    // range again.
    auto modelNodeOf = [&](int32_t fileNode) -> int32_t {
        if (modelNodeOfFileNode.empty()) {
            return fileNode;
        }
        return fileNode >= 0 && static_cast<size_t>(fileNode) < modelNodeOfFileNode.size()
                   ? modelNodeOfFileNode[static_cast<size_t>(fileNode)]
                   : -1;
    };
    std::vector<uint64_t> nodeHashes(nodeCount, 0);
    std::vector<std::vector<AnimationKeyframe>> tracks(nodeCount);
    float start = 3.4028235e38f;
    float end = 0.0f;
    const auto* animations = root.animations();
    const auto* fileNodes = root.nodes();
    if (animations != nullptr) {
        for (const modelfile::Animation* animation : *animations) {
            const auto* channels = animation->channels();
            const auto* samplers = animation->samplers();
            // One channel as read from the file: path 0 is translation, 1 rotation and 2 scale.
            // Channels are collected first because tracks can only be laid out once the key times
            // of all of them are known.
            struct ChannelData {
                int32_t node = -1;
                int32_t path = 0;
                std::vector<float> times;
                std::vector<float> values;
            };
            std::vector<ChannelData> read;
            std::set<int32_t> animated;
            // The set merges the times of all channels, sorted and without repeats, which gives
            // each track its ascending order.
            std::set<float> keyTimes;
            if (channels != nullptr) {
                for (const modelfile::AnimationChannel* channel : *channels) {
                    ChannelData data;
                    const modelfile::ChannelTarget* target = channel->target();
                    if (target == nullptr || samplers == nullptr || channel->sampler() < 0 ||
                        static_cast<uint32_t>(channel->sampler()) >= samplers->size()) {
                        continue;
                    }
                    data.node = modelNodeOf(target->node());
                    data.path = target->path();
                    const modelfile::AnimationSampler* sampler = samplers->Get(static_cast<uint32_t>(channel->sampler()));
                    data.times = modelKeyTimes(AccessorView::make(chunk, root, sampler->input()), budget);
                    if (data.node >= 0 && static_cast<size_t>(data.node) < nodeCount) {
                        animated.insert(data.node);
                    }
                    // Times count even when the channel's node is not in the model or its path is
                    // not used, so they still add keys to the animated nodes.
                    keyTimes.insert(data.times.begin(), data.times.end());
                    // Translation and scale values are taken as floats whatever the stored type.
                    AccessorView output = AccessorView::make(chunk, root, sampler->output());
                    if (data.path == 1) {
                        data.values = modelKeyValues(output, 1, data.times.size(), budget);
                    } else if ((data.path == 0 || data.path == 2) && output.isPresent()) {
                        const size_t available = static_cast<size_t>(output.byteLength()) / 4;
                        // Limited to the whole floats the file holds. With 5 keys and 40 bytes, 15
                        // floats are wanted and 10 are there, so 10 are copied; the write loop
                        // below then fills keys 0 to 2, which need 9, and stops at key 3, which
                        // needs 12.
                        const size_t n = std::min(available, data.times.size() * 3);
                        // The budget is charged before the memory is taken; a refusal drops the
                        // whole animation.
                        if (!budget.takeValues(n)) {
                            return nullptr;
                        }
                        data.values.resize(n);
                        if (n > 0) {
                            std::memcpy(data.values.data(), output.data(), n * 4);
                        }
                    }
                    read.push_back(std::move(data));
                }
            }
            // Every animated node takes a keyframe at every key time of the animation.
            if (budget.exhausted() || !budget.takeKeyframes(static_cast<uint64_t>(animated.size()) * keyTimes.size())) {
                return nullptr;
            }
            for (size_t i = 0; i < nodeCount; ++i) {
                nodeHashes[i] = model.nodes[i]->nameHash;
                tracks[i].clear();
                // A node that no channel targets keeps an empty track, so track indices still
                // equal node indices.
                if (animated.count(static_cast<int32_t>(i)) == 0) {
                    continue;
                }
                // Each key starts from the node's pose in the file, so a part that no channel
                // writes keeps that pose. Arrays that are missing or too short leave the
                // keyframe's default values.
                AnimationKeyframe rest;
                const int32_t fileIndex = fileNodeOf[i];
                if (fileNodes != nullptr && fileIndex >= 0 && static_cast<uint32_t>(fileIndex) < fileNodes->size()) {
                    const modelfile::Node* fileNode = fileNodes->Get(static_cast<uint32_t>(fileIndex));
                    const auto* t = fileNode->translation();
                    const auto* r = fileNode->rotation();
                    const auto* s = fileNode->scale();
                    if (t != nullptr && t->size() >= 3) {
                        rest.translation = {t->Get(0), t->Get(1), t->Get(2)};
                    }
                    if (r != nullptr && r->size() >= 4) {
                        rest.rotation = {r->Get(0), r->Get(1), r->Get(2), r->Get(3)};
                    }
                    if (s != nullptr && s->size() >= 3) {
                        rest.scale = {s->Get(0), s->Get(1), s->Get(2)};
                    }
                }
                tracks[i].reserve(keyTimes.size());
                for (const float t : keyTimes) {
                    // Seconds become frames here: 0.5 at 30 frames per second is stored as 15.
                    rest.time = t * frameRate;
                    end = std::max(end, rest.time);
                    start = std::min(start, rest.time);
                    tracks[i].push_back(rest);
                }
            }
            for (const ChannelData& data : read) {
                if (data.node < 0 || static_cast<size_t>(data.node) >= nodeCount || data.path < 0 || data.path > 2) {
                    continue;
                }
                std::vector<AnimationKeyframe>& track = tracks[static_cast<size_t>(data.node)];
                const size_t width = data.path == 1 ? 4 : 3;
                // The cursor only moves forward, so channel times are expected to ascend. Each
                // channel time is also in the track and went through the same multiplication, so
                // the two floats compare equal and the cursor stops on the exact key. Over a track
                // of 0, 15, 30, a channel time of 1 second at 30 frames per second moves it past
                // 15 to 30.
                size_t cursor = 0;
                for (size_t j = 0; j < data.times.size(); ++j) {
                    const float time = data.times[j] * frameRate;
                    while (cursor < track.size() && track[cursor].time < time) {
                        ++cursor;
                    }
                    // Ends the channel when the values run out; keys not reached keep what they
                    // already hold.
                    if (cursor >= track.size() || (j + 1) * width > data.values.size()) {
                        break;
                    }
                    const float* v = data.values.data() + j * width;
                    AnimationKeyframe& key = track[cursor];
                    if (data.path == 0) {
                        key.translation = {v[0], v[1], v[2]};
                    } else if (data.path == 1) {
                        key.rotation = {v[0], v[1], v[2], v[3]};
                    } else {
                        key.scale = {v[0], v[1], v[2]};
                    }
                }
            }
        }
    }
    // If no keyframe was made, start is still the largest float and end is 0, so start above end
    // marks an animation without keys.
    return ModelAnimation::create(std::move(nodeHashes), std::move(tracks), start, end, frameRate);
}

} // namespace ql
