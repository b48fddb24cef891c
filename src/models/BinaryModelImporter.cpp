/*
 * Turns the bytes of a model file into the parts, meshes, cameras, materials and keyframes of a
 * ModelResource. importFile opens and size-checks the file, makes sure its bytes are aligned, and
 * passes them to importBytes, which sorts them into scene files, glTF documents for
 * importGltfModel, and the FlatBuffers layout read here. For that layout the indices are checked
 * first, then external buffers, materials, nodes, parent links and animations follow in that
 * order, because later steps look up what earlier ones stored. One ModelKeyBudget is shared by the
 * meshes and animations, and a failure once the resource is being filled resets it.
 */
#include <cstring>
#include <set>

#include "core/Log.h"
#include "core/MappedBuffer.h"
#include "json/gltf/GltfLoader.h"
#include "models/GltfModelImporter.h"
#include "models/ModelFileOpener.h"
#include "models/ModelImporter.h"
#include "models/ModelMaterialDescription.h"
#include "models/ModelObjectFactory.h"
#include "models/SceneFileReader.h"

namespace ql {

namespace {

// Every import failure reads "<kModelImportFailedPrefix><path>': <what went wrong>"; a file that does not
// open gives kModelOpenFailedText as what went wrong.
constexpr const char kModelImportFailedPrefix[] = "model file '";
constexpr const char kModelOpenFailedText[] = "the file could not be opened";

String binaryModelText(const std::string& text) {
    return String::fromBytes(text.data(), static_cast<int>(text.size()), -1);
}

ImportResult binaryModelFailure(const String& path, const std::string& what) {
    ImportResult result;
    result.ok = false;
    result.message = binaryModelText(kModelImportFailedPrefix + std::string(path.view()) + "': " + what);
    return result;
}

// A missing string becomes an empty String, so callers can pass optional table fields such as a
// name straight in and test only isEmpty().
String binaryModelString(const flatbuffers::String* text) {
    return text == nullptr ? String() : String::fromBytes(text->data(), static_cast<int>(text->size()), -1);
}

// A missing vector counts as 0. Loops bounded by this count then never touch the null vector, and
// an index of 0 or more into a missing list fails the range checks.
template <typename T>
uint32_t binaryModelCount(const flatbuffers::Vector<flatbuffers::Offset<T>>* vector) {
    return vector == nullptr ? 0 : vector->size();
}

// -1 is the one negative value accepted and stands for "none". With a count of 3, the values -1 to
// 2 pass while -2 and 3 fail; the sign is tested before the cast, which would turn a negative
// index into a huge one.
bool binaryModelIndexOk(int32_t index, uint32_t count) { return index == -1 || (index >= 0 && static_cast<uint32_t>(index) < count); }

// Every index the import follows, checked before anything is made: nodes, meshes, cameras, skins, their
// joints, the nodes' children and the animations' samplers and targets.
bool checkBinaryModelIndices(const modelfile::Gltf& root, std::string& problem) {
    // The counts are taken once up front because nodes refer forward to meshes, cameras and skins,
    // and skins refer back to nodes.
    const uint32_t nodes = binaryModelCount(root.nodes());
    const uint32_t meshes = binaryModelCount(root.meshes());
    const uint32_t cameras = binaryModelCount(root.cameras());
    const uint32_t skins = binaryModelCount(root.skins());
    const uint32_t materials = binaryModelCount(root.materials());
    const uint32_t accessors = binaryModelCount(root.accessors());
    if (nodes > ModelImportLimits::kMaxNodes) {
        problem = "too many nodes";
        return false;
    }
    for (uint32_t i = 0; i < nodes; ++i) {
        const modelfile::Node* node = root.nodes()->Get(i);
        if (!binaryModelIndexOk(node->mesh(), meshes) || !binaryModelIndexOk(node->camera(), cameras) ||
            !binaryModelIndexOk(node->skin(), skins)) {
            problem = "node " + std::to_string(i) + " names a mesh, camera or skin that does not exist";
            return false;
        }
        // Children have no "none" value: -1 is refused here, although it is accepted for a node's
        // mesh, camera and skin. With 4 nodes a child has to be 0 to 3.
        if (const auto* children = node->children()) {
            for (const int32_t child : *children) {
                if (child < 0 || static_cast<uint32_t>(child) >= nodes) {
                    problem = "node " + std::to_string(i) + " has a child that does not exist";
                    return false;
                }
            }
        }
    }
    for (uint32_t s = 0; s < skins; ++s) {
        const modelfile::Skin* skin = root.skins()->Get(s);
        if (!binaryModelIndexOk(skin->inverseBindMatrices(), accessors)) {
            problem = "skin " + std::to_string(s) + " names inverse bind matrices that do not exist";
            return false;
        }
        if (const auto* joints = skin->joints()) {
            // The limit is tested before the joints are walked. The number in the message is
            // literal text and does not follow kMaxJointsPerSkin if that changes.
            if (joints->size() > ModelImportLimits::kMaxJointsPerSkin) {
                problem = "skin " + std::to_string(s) + " has more than 256 joints";
                return false;
            }
            for (const int32_t joint : *joints) {
                if (joint < 0 || static_cast<uint32_t>(joint) >= nodes) {
                    problem = "skin " + std::to_string(s) + " names a joint node that does not exist";
                    return false;
                }
            }
        }
    }
    for (uint32_t m = 0; m < meshes; ++m) {
        if (const auto* primitives = root.meshes()->Get(m)->primitives()) {
            for (const modelfile::Primitive* primitive : *primitives) {
                // The second half of the test lets any negative material through, not just -1, so
                // only an index at or past the end is refused. With 2 materials, -5 passes and 2
                // fails. That fits the mesh step, which looks a material up only when the index is
                // 0 or more.
                if (!binaryModelIndexOk(primitive->material(), materials) && primitive->material() >= 0) {
                    problem = "mesh " + std::to_string(m) + " names a material that does not exist";
                    return false;
                }
            }
        }
    }
    if (const auto* animations = root.animations()) {
        for (const modelfile::Animation* animation : *animations) {
            const uint32_t samplers = binaryModelCount(animation->samplers());
            if (const auto* channels = animation->channels()) {
                for (const modelfile::AnimationChannel* channel : *channels) {
                    // A channel must have a real sampler and a target table, since the animation
                    // step follows both without testing them again. The target's node may be -1.
                    // The null test on target() has to stay ahead of the node() call in this
                    // condition.
                    if (channel->sampler() < 0 || static_cast<uint32_t>(channel->sampler()) >= samplers ||
                        channel->target() == nullptr || !binaryModelIndexOk(channel->target()->node(), nodes)) {
                        problem = "an animation channel names a sampler or node that does not exist";
                        return false;
                    }
                }
            }
        }
    }
    return true;
}

// Gives null unless the vector holds at least the needed number of floats, so a rotation with 3
// values counts as absent, while one with 5 is accepted and its first 4 are used. The pointer
// leads into the file's bytes and is valid only as long as they are.
const float* binaryModelFloats(const flatbuffers::Vector<float>* vector, uint32_t needed) {
    return vector != nullptr && vector->size() >= needed ? vector->data() : nullptr;
}

} // namespace

// The buffers whose uri names a file (not a "data:" uri), read from the auxiliary files: entry i holds
// buffer i's bytes (no data for the file's own chunk). False with a problem when one does not open or all of
// them together pass the file size limit.
static bool readExternalBuffers(const modelfile::Gltf& root, const ModelAuxiliaryFiles& auxiliary,
                                std::vector<std::unique_ptr<ModelByteReader>>& readers, std::vector<BinaryChunk>& buffers,
                                uint64_t& total, std::string& problem) {
    const auto* list = root.buffers();
    if (list == nullptr) return true;
    for (uint32_t i = 0; i < list->size(); ++i) {
        const modelfile::Buffer* buffer = list->Get(i);
        const flatbuffers::String* uri = buffer != nullptr ? buffer->uri() : nullptr;
        if (uri == nullptr || uri->size() == 0 || uri->string_view().substr(0, 5) == "data:") continue;
        const std::string name(uri->string_view());
        // The limit is shared by the external buffers together: each open is handed only what the
        // earlier ones left. After buffers of 100 and 50 bytes, the next one gets kMaximumSize -
        // 150.
        const uint64_t left = ModelFileLimits::kMaximumSize - total;
        std::unique_ptr<ModelByteReader> reader = auxiliary.open(name, left);
        if (reader == nullptr || reader->data() == nullptr) {
            problem = "the external buffer '" + name + "' could not be read from '" + auxiliary.root() + "'";
            return false;
        }
        total += reader->size();
        // The list grows only as far as the last external buffer, so that entry i keeps matching
        // buffer i. If only buffer 2 is external, the list ends up with three entries and the
        // first two stay as resize made them.
        if (buffers.size() <= i) buffers.resize(i + 1);
        buffers[i].data = reader->data();
        buffers[i].size = reader->size();
        // buffers holds plain pointers into the reader's bytes, so the reader has to be kept.
        // Moving the unique_ptr hands over ownership without moving the reader itself, and the
        // pointers stored above stay good.
        readers.push_back(std::move(reader));
    }
    return true;
}

// Makes the index check available outside this file, since checkBinaryModelIndices is local to it.
// On false, problem says what was wrong.
bool checkModelFileIndices(const modelfile::Gltf& root, std::string& problem) {
    return checkBinaryModelIndices(root, problem);
}

// Gets the bytes of the file at path and leaves the recognition of its format to importBytes. The
// bytes stay alive only for that call, held by either the reader or the local copy.
ImportResult ModelImporter::importFile(const String& path, ModelResource& resource, MaterialSource* materialSource,
                                      const ModelAuxiliaryFiles* auxiliary) {
    // The file record keeps its contents only when they are within the size limit; the importer reads
    // them through the process-wide opener's reader.
    OpenedModelFile file;
    if (!file.open(path, ModelFileLimits::kMaximumSize)) {
        return binaryModelFailure(path, kModelOpenFailedText);
    }
    const uint64_t size = file.size;
    if (size < ModelFileLimits::kMinimumSize) {
        return binaryModelFailure(path, "the file is too small");
    }
    if (size > ModelFileLimits::kMaximumSize) {
        return binaryModelFailure(path, "the file is too large");
    }
    const std::unique_ptr<ModelByteReader> reader = modelFileOpener()->open(file);
    // The reader must report exactly the size that passed the limits above, because that size, not
    // the reader's own, is what bounds the copy and the import below.
    if (reader == nullptr || reader->size() != size || reader->data() == nullptr) {
        return binaryModelFailure(path, "the file could not be read");
    }
    // The FlatBuffers data is read in place, which needs aligned addresses. An address with either
    // of its two low bits set, say one ending in 2, is not a multiple of 4, so the bytes are
    // copied into a vector, whose storage is aligned. The vector lives until importBytes has
    // returned.
    if ((reinterpret_cast<uintptr_t>(reader->data()) & 3u) != 0) {
        std::vector<uint8_t> aligned(reader->data(), reader->data() + size);
        return importBytes(aligned.data(), size, path, resource, materialSource, auxiliary);
    }
    return importBytes(reader->data(), size, path, resource, materialSource, auxiliary);
}

// Chooses the format from the bytes alone; path is used for messages, the resource's name and the
// texture directory. FlatBuffers tables are read where they lie, so bytes must stay unchanged for
// the whole call and be aligned, which importFile sees to for files it opens.
ImportResult ModelImporter::importBytes(const uint8_t* bytes, uint64_t size, const String& path, ModelResource& resource,
                                        MaterialSource* materialSource, const ModelAuxiliaryFiles* auxiliary) {
    // Scene files are recognised before classifyModelFile runs, so they need an upper size test of
    // their own. This branch uses neither materialSource nor auxiliary.
    if (isSceneFile(bytes, size)) {
        if (size > ModelFileLimits::kMaximumSize) {
            return binaryModelFailure(path, "the file is too large");
        }
        SceneFileReader reader(path, bytes, static_cast<size_t>(size));
        readSceneFile(resource, reader);
        // readSceneFile returns nothing that is looked at here; whether it worked is asked of the
        // reader afterwards, which also holds the text for the message.
        if (reader.failed()) {
            return binaryModelFailure(path, reader.problem());
        }
        ImportResult result;
        result.ok = true;
        return result;
    }
    switch (classifyModelFile(bytes, size)) {
    case ModelFileKind::kTooSmall: return binaryModelFailure(path, "the file is too small");
    case ModelFileKind::kTooLarge: return binaryModelFailure(path, "the file is too large");
    case ModelFileKind::kOldLayout:
        return binaryModelFailure(path, "refused model file signature '" + modelFileSignatureText(bytes, size) + "'");
    // Whatever is neither a known layout nor out of the size range is tried as a glTF document.
    // The auxiliary files are not handed on.
    case ModelFileKind::kOther: return importGltfModel(bytes, size, path, resource, materialSource);
    case ModelFileKind::kModel: break;
    }
    ModelFileView file;
    std::string problem;
    // The order matters: file.root is followed only once openModelFileView has succeeded. Both
    // calls write to the same problem, so the failure text is that of whichever one refused. The
    // unchecked lookups below rely on the index check having passed.
    if (!openModelFileView(bytes, size, file, problem) || !checkBinaryModelIndices(*file.root, problem)) {
        return binaryModelFailure(path, problem);
    }
    const modelfile::Gltf& root = *file.root;
    // External buffers, read from the auxiliary files and kept for the import.
    std::vector<std::unique_ptr<ModelByteReader>> externalReaders;
    // file.chunk points at this vector and its entries point into externalReaders, so both have to
    // stay in scope until the last AccessorView made from file.chunk has been read, which is in
    // the animation step.
    std::vector<BinaryChunk> externalBuffers;
    uint64_t externalBytes = 0;
    // Without auxiliary files this step is skipped and external buffers raise no error here.
    if (auxiliary != nullptr && !readExternalBuffers(root, *auxiliary, externalReaders, externalBuffers, externalBytes,
                                                     problem)) {
        return binaryModelFailure(path, problem);
    }
    if (!externalBuffers.empty()) {
        file.chunk.buffers = &externalBuffers;
    }
    // The resource is first touched here. Refusals of this layout above this point leave it as the
    // caller passed it, which is why they return without a reset.
    resource.setName(path);
    const String directory = directoryOfPath(path);
    const std::string modelName(path.view());

    // Materials.
    std::set<std::string> texturePaths;
    // This document serves only to carry texture records, so that the texture lookup can be shared
    // with the glTF importer, which passes its whole parsed document.
    GltfDocument textureRecords;
    modelFileTextureRecords(root, textureRecords);
    // A material is looked for in three places: materialSource by name, then the description in
    // the table's extensions, then a default built from the base colour texture. Primitives find
    // theirs through resource.materialAt with the file's index, so one material has to be added
    // per table entry, in file order, even when the first two give nothing.
    for (uint32_t i = 0; i < binaryModelCount(root.materials()); ++i) {
        const modelfile::Material& table = *root.materials()->Get(i);
        const String name = binaryModelString(table.name());
        std::unique_ptr<ModelMaterial> material;
        if (materialSource != nullptr && !name.isEmpty()) {
            material = materialSource->findMaterial(resource, name);
        }
        if (material == nullptr && table.extensions() != nullptr) {
            std::string descriptionProblem;
            material = buildDescribedMaterial(&resource, table.extensions()->data(), table.extensions()->size(),
                                              std::string(name.view()), textureRecords, std::string(directory.view()),
                                              modelName, texturePaths, descriptionProblem);
            // A null material with no problem text falls through to the default silently; only a
            // description that reports a problem is logged. Neither case ends the import.
            if (material == nullptr && !descriptionProblem.empty()) {
                warningLog(binaryModelText(modelName + ": material '" + std::string(name.view()) + "': " + descriptionProblem).c_str());
            }
        }
        if (material == nullptr) {
            const modelfile::PbrMetallicRoughness* pbr = table.pbrMetallicRoughness();
            // -1 stands for "no base colour texture" and covers both a missing PBR table and one
            // without that texture.
            const int32_t baseTexture = pbr != nullptr && pbr->baseColorTexture() != nullptr ? pbr->baseColorTexture()->index() : -1;
            const std::string texture = textureUriForIndex(baseTexture, textureRecords, std::string(directory.view()),
                                                           modelName, std::string(name.view()));
            const String texture0 = binaryModelText(texture);
            if (!texture.empty()) {
                // A path goes into the set once however many materials share it, and an empty one
                // is kept out so that it does not become a dependency.
                texturePaths.insert(texture);
            }
            material = makeDefaultModelMaterial(resource, name, texture0);
        }
        addImportedMaterial(resource, std::move(material));
    }
    addModelTextureDependencies(resource, texturePaths);

    // Parts, one per node but the orthographic cameras; their meshes and the animations draw on what a file
    // of this size can hold.
    ModelKeyBudget budget(size + externalBytes);
    const uint32_t nodeCount = binaryModelCount(root.nodes());
    NodePartMap partMap;
    // Node and part numbers drift apart once a node makes no part. If node 1 of 3 is an
    // orthographic camera and the resource starts without parts, the map ends as 0, -1, 1.
    partMap.partOfNode.assign(nodeCount, -1);
    std::vector<Keyframe> nodeRest(nodeCount);
    std::vector<std::vector<int32_t>> children(nodeCount);
    for (uint32_t i = 0; i < nodeCount; ++i) {
        const modelfile::Node& node = *root.nodes()->Get(i);
        // The children are recorded before the camera test below can skip the node, so a node
        // without a part still has its list for linkModelParents.
        if (node.children() != nullptr) {
            children[i].assign(node.children()->begin(), node.children()->end());
        }
        const float* translation = binaryModelFloats(node.translation(), 3);
        const float* rotation = binaryModelFloats(node.rotation(), 4);
        const float* scale = binaryModelFloats(node.scale(), 3);
        // The rest pose used for the animations comes from translation, rotation and scale only,
        // hence the null matrix. The part's own keyframe further down does take the node's matrix
        // into account.
        nodeRest[i] = restKeyframeOf(nullptr, translation, rotation, scale);
        auto part = std::make_unique<ModelPart>();
        part->name = binaryModelString(node.name());
        // A mesh takes precedence: a node naming both a mesh and a camera gets only the mesh.
        if (node.mesh() >= 0) {
            const modelfile::Mesh& mesh = *root.meshes()->Get(static_cast<uint32_t>(node.mesh()));
            const modelfile::Skin* skin = node.skin() >= 0 ? root.skins()->Get(static_cast<uint32_t>(node.skin())) : nullptr;
            std::vector<String> jointNames;
            if (skin != nullptr && skin->joints() != nullptr) {
                // A joint without a name still adds an empty entry, so positions in jointNames
                // match those in the skin's joint list and the count passed to fillModelMesh stays
                // right.
                for (const int32_t joint : *skin->joints()) {
                    jointNames.push_back(binaryModelString(root.nodes()->Get(static_cast<uint32_t>(joint))->name()));
                }
            }
            if (mesh.primitives() != nullptr) {
                for (const modelfile::Primitive* primitive : *mesh.primitives()) {
                    if (primitive->attributes() == nullptr) {
                        continue;
                    }
                    std::unique_ptr<ModelMesh> modelMesh = makeModelMesh(&resource);
                    modelMesh->name = part->name;
                    const PrimitiveViews views = PrimitiveViews::make(file.chunk, root, *primitive);
                    String materialName;
                    if (views.materialIndex >= 0) {
                        materialName = resource.materialAt(static_cast<size_t>(views.materialIndex))->name;
                    } else if (views.indices.isPresent()) {
                        // Only a primitive with indices is worth the warning; one without indices
                        // goes on with an empty material name and no message.
                        warningLog(binaryModelText(modelName + ": node '" + std::string(part->name.view()) +
                                                   "' has a primitive without material").c_str());
                    }
                    const uint32_t joints = skin != nullptr ? static_cast<uint32_t>(jointNames.size()) : 0;
                    // One bad primitive ends the whole import. The materials and any earlier parts
                    // are already in the resource by now, so it is reset before the failure is
                    // returned.
                    if (!fillModelMesh(*modelMesh, views, materialName, joints, problem, &budget)) {
                        resource.reset();
                        return binaryModelFailure(path, "node " + std::to_string(i) + ": " + problem);
                    }
                    if (skin != nullptr) {
                        addModelBones(*modelMesh, jointNames, AccessorView::make(file.chunk, root, skin->inverseBindMatrices()));
                    }
                    auto component = std::make_unique<MeshComponent>(skin != nullptr ? PartComponent::kSkinnedMesh : PartComponent::kMesh);
                    // The component borrows the mesh and the resource owns it. The pointer must be
                    // taken before the move into addMesh below, since modelMesh is null
                    // afterwards.
                    component->mesh = modelMesh.get();
                    part->addComponent(std::move(component));
                    resource.addMesh(std::move(modelMesh));
                }
            }
        } else if (node.camera() >= 0) {
            const modelfile::Camera& camera = *root.cameras()->Get(static_cast<uint32_t>(node.camera()));
            // Skipping here drops the part built so far and leaves partOfNode at -1 for this node.
            if (camera.type() != 0) {
                continue; // orthographic cameras make no part
            }
            std::unique_ptr<ModelCamera> modelCamera = makeModelCamera(&resource);
            const modelfile::Perspective* perspective = camera.perspective();
            modelCamera->aspectRatio = perspective != nullptr ? perspective->aspectRatio() : 0.0f;
            // The file gives the angle in radians and the model wants degrees: 0.7854 times
            // 57.295826 is about 45. A camera without a perspective table gets zeros in all four
            // fields.
            modelCamera->fovDegrees = perspective != nullptr ? perspective->yfov() * 57.295826f : 0.0f;
            modelCamera->nearPlane = perspective != nullptr ? perspective->znear() : 0.0f;
            modelCamera->farPlane = perspective != nullptr ? perspective->zfar() : 0.0f;
            auto component = std::make_unique<CameraComponent>();
            component->camera = modelCamera.get();
            part->addComponent(std::move(component));
            resource.addCamera(std::move(modelCamera));
        } else {
            part->addComponent(std::make_unique<GroupComponent>());
        }
        part->resetKeyframes(1);
        // The matrix is passed only when it has 16 floats; otherwise restKeyframeOf gets null for
        // it, as in the rest pose above.
        part->setKeyframe(0, restKeyframeOf(binaryModelFloats(node.matrix(), 16), translation, rotation, scale));
        // Read before addNode, so the current number of parts is the index the new part receives.
        partMap.partOfNode[i] = static_cast<int32_t>(resource.parts().size());
        resource.addNode(std::move(part));
    }
    // Linking waits until the node loop is done because a node may name a child that comes later:
    // if node 0 has child 5, that part does not exist while node 0 is handled.
    linkModelParents(resource, partMap, children);

    // Animations.
    std::vector<std::vector<float>> samplerTimes;
    // This first pass only gathers key times. The resource gets a single frame rate, so the
    // samplers of every animation have to be seen before any keys are applied.
    if (const auto* animations = root.animations()) {
        for (const modelfile::Animation* animation : *animations) {
            if (const auto* samplers = animation->samplers()) {
                for (const modelfile::AnimationSampler* sampler : *samplers) {
                    samplerTimes.push_back(modelKeyTimes(AccessorView::make(file.chunk, root, sampler->input()), budget));
                }
            }
        }
    }
    const int32_t frameRate = detectFrameRate(samplerTimes);
    // These three are declared outside the loop and go into each applyModelAnimation call, so the
    // time range can span several animations instead of starting afresh with each.
    float firstTime = 0.0f, lastTime = 0.0f;
    bool anyKey = false;
    if (const auto* animations = root.animations()) {
        for (const modelfile::Animation* animation : *animations) {
            std::vector<ModelChannelKeys> channels;
            if (animation->channels() == nullptr) {
                continue;
            }
            for (const modelfile::AnimationChannel* channel : *animation->channels()) {
                // samplers() needs no null test: a channel passes the index check only if its
                // sampler number is below the sampler count, and that count is 0 for a missing
                // list.
                const modelfile::AnimationSampler* sampler = animation->samplers()->Get(static_cast<uint32_t>(channel->sampler()));
                ModelChannelKeys keys;
                keys.node = channel->target()->node();
                keys.path = channel->target()->path();
                keys.times = modelKeyTimes(AccessorView::make(file.chunk, root, sampler->input()), budget);
                // The times must be read first, because their number and the path are what
                // modelKeyValues is given to size the values by.
                keys.values = modelKeyValues(AccessorView::make(file.chunk, root, sampler->output()), keys.path,
                                             keys.times.size(), budget);
                channels.push_back(std::move(keys));
            }
            applyModelAnimation(resource, partMap, nodeRest, channels, frameRate, firstTime, lastTime, anyKey, budget);
            if (budget.exhausted()) {
                break;
            }
        }
    }
    // Asked again after the loop because the sampler pass can use up the budget by itself, and an
    // animation without channels skips the test inside the loop. Running out fails the import
    // rather than leaving it with part of its keys.
    if (budget.exhausted()) {
        resource.reset();
        return binaryModelFailure(path, kModelKeysOverBudgetText);
    }
    return finishModelImport(resource, frameRate, firstTime, lastTime);
}

} // namespace ql
